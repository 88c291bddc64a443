// The dungeon screen's controller under scripted input frames: commands from keys,
// latches, the walk of several steps, readiness and the two ends of a battle. The
// turn step, the attack turn and the HUD are recording fakes; the floor and the
// player are real.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/ai/ai_services.h"
#include "battle/ai/special_ranges.h"
#include "battle/base/logic_serial.h"
#include "battle/screen/cursor_pick.h"
#include "battle/screen/floor_turn_state.h"
#include "battle/screen/key_config.h"
#include "battle/screen/main.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/unit/create.h"
#include "battle/unit/hidden.h"
#include "data/game_data.h"
#include "data/run_state.h"
#include "engine/core.h"
#include "engine/debugdraw.h"
#include "engine/has_3d.h"
#include "engine/process.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "olib/tagged_writer.h"
#include "platform/d3d/math.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace screen_main_test {

using battle::command_t;
using battle::main_t;
using battle::screen_services;
namespace d3d = platform::d3d;

constexpr uint8_t kEnter = 0x1C, kEscape = 0x01, kShift = 0x2A, kInsert = 0xD2, kDelete = 0xD3;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The input layer's state as the test writes it, one frame at a time.
class ScriptedInput : public DIApplication {
public:
    ScriptedInput() { DIApplication::current = this; }
    ~ScriptedInput() override { DIApplication::current = nullptr; }
    uint32_t Poll(uint32_t) override { return 0; }
    void Refresh() override {}
    bool IsKeyDown(uint32_t key) const override { return s.key_down(key); }
    bool IsPadButtonDown(uint32_t button) const override { return s.pad_down(button); }
    bool IsPadButtonTriggered(uint32_t button) const override { return s.pad_triggered(button); }
    uint32_t GetPadTriggers() const override { return 0; }
    const DIApplicationState* DeviceState() const override { return &s; }

    // The next frame: what was down moves to the previous state.
    void keys(const std::vector<uint8_t>& down) {
        s.previous_keys = s.keys;
        s.previous_mouse = s.mouse;
        s.mouse.buttons[0] = left ? 0x80 : 0;
        s.mouse.buttons[3] = fourth ? 0x80 : 0;
        s.keys.fill(0);
        for (uint8_t k : down) s.keys[k] = 0x80;
    }
    DIApplicationState s;
    bool left = false;    // the left mouse button, from the next frame on
    bool fourth = false;  // the fourth mouse button, from the next frame on
};

class ScreenMainTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        // Tables first: the units point into them.
        WriteUnits();
        Table("btSkill", 88, {SkillRecord(0x10000050, 2)});
        data::KEYCFG::assign_key_config(data::KEYCFG::make_default_key_config());
        ASSERT_TRUE(battle::btl_initialize(false, true));
        bs = battle::battle_system();
        DrawFloor({
            "#########",
            "#1111111#",
            "#1111111#",
            "#1111111#",
            "#########",
        });
        bs->floor = floor_.get();
        player = battle::unit::create_player(*bs, UnitInfo(400), {3, 2}, 4);
        bs->units.insert_or_assign(player->id, player);
        bs->active_player = player;

        auto& s = screen_services();
        s.now = [this] { return now; };
        s.play_sound = [this](const char* name, float) { sounds.push_back(name); };
        s.turn_step = [this](battle::unit::unit_t& unit, const battle::logic::turn_command& command, bool,
                             bool) {
            ++turns;
            battle::act::order_list_t orders;
            std::shared_ptr<battle::act::action_t> action;
            int32_t flick = 0;
            EXPECT_EQ(&unit, player.get());
            command(orders, action, flick);
            return orders;
        };
        s.player_attack_turn = [this](battle::unit::player_unit_t&, bool) {
            ++attacks;
            return battle::act::order_list_t{};
        };
        s.open_camp = [this](int32_t command, int32_t parameter) {
            camp_opened.push_back(command * 100 + parameter);
            window = std::make_shared<int>(0);
            return window;
        };
        s.query_box = [this](const std::string&, const std::string&, std::function<void(bool)> on_answer) {
            window = std::make_shared<int>(0);
            answer = std::move(on_answer);
            return window;
        };
        s.open_log_history = [this](int32_t, std::function<void()> on_close) {
            history = std::make_shared<int>(0);
            history_closed = std::move(on_close);
            return history;
        };
        s.schedule_win_event = [this](double wait, std::function<void()> after) {
            win_waits.push_back(wait);
            win_after = std::move(after);
        };
        s.run_menu_skill = [this](main_t&, battle::unit::player_unit_t&, const info::skillinf_t& record,
                                  inputter::state_t&) { skills_run.push_back(record.read_i32(0)); };

        main = battle::make_main(*bs);
        bs->main = main;
        // The shown turn is caught up: no after-turn pass runs before the first command.
        bs->state.turn.seen_turns = {bs->step_count, bs->turn_number};
        frame.window_active = frame.is_top = frame.accepts_input = 1;
        frame.cursor = &direction;
    }
    void TearDown() override {
        // The hover deadline is shared by every controller: no request leaves it unset.
        Request(-1, input_info::kEventNone);
        if (!main->ended()) Step(now + 1.0);
        main.reset();
        bs->floor = nullptr;
        battle::btl_release();
        screen_services() = {};
        battle::logic::turn_services().pick_up_at_cell = nullptr;
        data::KEYCFG::assign_key_config(data::KEYCFG::make_default_key_config());
        RangeTest::TearDown();
    }

    // One core sub-step at a time; input is free again at each.
    void Step(double at, std::initializer_list<uint8_t> keys = {}) {
        now = at;
        input.keys(keys);
        frame.input_allowed = 1;
        frame.step = frame.raw_step = 1.0 / 60.0;
        main->on_input(frame);
    }
    void Request(int32_t dir, int32_t event) {
        direction.combined.dir8 = dir;
        direction.combined.event = event;
        direction.combined.angle = kNaN;
    }

    ScriptedInput input;
    input_info::input_direction_t direction{[this] { return now; }};
    inputter::state_t frame;
    battle::battle_system_t* bs = nullptr;
    std::shared_ptr<battle::unit::player_unit_t> player;
    std::shared_ptr<main_t> main;
    double now = 1.0;
    int turns = 0, attacks = 0;
    std::vector<std::string> sounds;
    std::vector<int32_t> camp_opened, skills_run;
    std::vector<double> win_waits;
    std::shared_ptr<int> window, history;
    std::function<void(bool)> answer;
    std::function<void()> history_closed, win_after;
};

TEST_F(ScreenMainTest, OneArrowPressRunsExactlyOneStepTurn) {
    const uint64_t serial = battle::logic_serial;
    battle::autosave_pending = false;
    Request(2, input_info::kEventPressed);
    Step(1.0);  // within the window in which a second key could still join
    EXPECT_EQ(turns, 0);
    Request(2, input_info::kEventHeld);
    Step(1.1, {kInsert});  // the skill key in the same step must not act
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(battle::logic_serial, serial + 1);
    EXPECT_TRUE(battle::autosave_pending);
    EXPECT_EQ(main->last_turn_kind, battle::kCommandStep);
    EXPECT_EQ(player->area().begin, (stratum::cell_t{4, 2}));
    EXPECT_EQ(frame.input_allowed, 0);
    EXPECT_TRUE(skills_run.empty());
    EXPECT_TRUE(bs->walk_token != nullptr);
    Request(-1, input_info::kEventNone);
    Step(1.2);
    EXPECT_EQ(turns, 1);
}

TEST_F(ScreenMainTest, AStepOrTurnByKeyEndsMouseMode) {
    core::enter_mouse_mode();
    Request(2, input_info::kEventPressed);
    Step(1.0);
    EXPECT_TRUE(core::in_mouse_mode()) << "not yet stepped";
    Request(2, input_info::kEventHeld);
    Step(1.1);
    ASSERT_EQ(turns, 1);
    EXPECT_FALSE(core::in_mouse_mode());

    // Against a wall the key turns the player without a step.
    Request(-1, input_info::kEventNone);
    Step(2.0);
    player->place_at({3, 1});
    player->set_dir(4);
    core::enter_mouse_mode();
    Request(0, input_info::kEventPressed);
    Step(3.0);
    Request(0, input_info::kEventHeld);
    Step(3.1);
    Request(-1, input_info::kEventNone);
    Step(3.2);
    EXPECT_EQ(player->dir(), 0);
    EXPECT_EQ(turns, 1);
    EXPECT_FALSE(core::in_mouse_mode());
    core::reset_registry();
}

TEST_F(ScreenMainTest, TwoDirectionKeysCloseTogetherMakeOneDiagonalStep) {
    Request(2, input_info::kEventPressed);
    Step(1.0);
    Request(3, input_info::kEventPressed);  // the second key joins the first
    Step(1.03);
    Request(3, input_info::kEventHeld);
    Step(1.1);
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(player->area().begin, (stratum::cell_t{4, 3}));
    EXPECT_EQ(player->dir(), 3);
}

// Arrow keys tapped as a player taps them, each down over [down, up) seconds. A frame
// sees a key held at its time or pressed since the frame before (the keyboard keeps
// presses between polls), so at 10 frames a second each tap is a single frame.
TEST_F(ScreenMainTest, EveryTapOfTheArrowKeysStepsOnceAtAnyFrameRate) {
    constexpr uint8_t kUp = 0xC8, kRight = 0xCD, kDown = 0xD0, kLeft = 0xCB;
    struct tap_t {
        uint8_t key;
        double down, up;
    };
    const tap_t taps[] = {
        {kRight, 0.01, 0.09},                        // 80 ms
        {kRight, 0.61, 0.71},                        // 100 ms
        {kDown, 1.21, 1.35},                         // 140 ms
        {kUp, 1.81, 1.91},    {kRight, 1.83, 1.93},  // nearly together: one diagonal step
        {kLeft, 2.41, 2.49},                         //
        {kDown, 2.61, 2.69},                         // let go while the step before still plays
    };
    const std::vector<stratum::cell_t> expected = {{4, 2}, {5, 2}, {5, 3}, {6, 2}, {5, 2}, {5, 3}};
    // A step's move plays this long; the screen takes no command meanwhile.
    constexpr double kMovePlays = 0.25;
    input.s.repeat_delay = 0.4;
    input.s.repeat_interval = 0.05;
    double base = 10.0;
    for (const int rate : {10, 20, 60}) {
        SCOPED_TRACE(std::to_string(rate) + " frames a second");
        player->place_at({3, 2});
        player->set_dir(4);
        turns = 0;
        std::vector<stratum::cell_t> walk;
        const double step = 1.0 / rate;
        for (int k = 1; k <= 4 * rate; ++k) {
            const double t = k * step, before = (k - 1) * step;
            std::vector<uint8_t> down;
            for (const tap_t& tap : taps)
                if ((tap.down <= t && t < tap.up) || (before < tap.down && tap.down <= t))
                    down.push_back(tap.key);
            now = base + t;
            input.keys(down);
            direction.update();
            frame.input_allowed = 1;
            frame.step = frame.raw_step = step;
            const stratum::cell_t at = player->area().begin;
            main->on_input(frame);
            if (player->area().begin != at) {
                walk.push_back(player->area().begin);
                main->deadline = now + kMovePlays;
            }
        }
        EXPECT_EQ(walk, expected);
        EXPECT_EQ(turns, static_cast<int>(expected.size()));
        base += 10.0;
    }
}

TEST_F(ScreenMainTest, TheDiagonalLockWallsAndTheFacingFollowTheRequest) {
    struct Case {
        const char* what;
        stratum::cell_t at;
        int32_t dir;
        bool lock;
        int32_t turns;
        stratum::cell_t after;
        int32_t facing;
    };
    const Case cases[] = {
        {"a straight step", {3, 2}, 2, false, 1, {4, 2}, 2},
        {"the lock refuses a straight direction and does not turn", {3, 2}, 2, true, 0, {3, 2}, 4},
        {"the lock lets a diagonal step", {3, 2}, 3, true, 1, {4, 3}, 3},
        {"a wall turns the player without a turn", {3, 1}, 0, false, 0, {3, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->place_at(c.at);
        player->set_dir(4);
        turns = 0;
        const std::initializer_list<uint8_t> lock = {kShift};
        const std::initializer_list<uint8_t> none = {};
        Request(c.dir, input_info::kEventPressed);
        Step(now + 1.0, c.lock ? lock : none);
        Request(c.dir, input_info::kEventHeld);
        Step(now + 0.1, c.lock ? lock : none);
        Request(-1, input_info::kEventNone);
        Step(now + 0.2);
        EXPECT_EQ(turns, c.turns);
        EXPECT_EQ(player->area().begin, c.after);
        EXPECT_EQ(player->dir(), c.facing);
    }
}

TEST_F(ScreenMainTest, AHeldActKeyAttacksOnEveryReadyStepAndAStayModifierStays) {
    Step(1.0, {kEnter});
    Step(1.1, {kEnter});
    main->deadline = 1.25;  // the screen is busy for this step
    Step(1.2, {kEnter});
    Step(1.3, {kEnter});
    EXPECT_EQ(attacks, 3);
    EXPECT_EQ(turns, 0);
    Step(1.4, {kEnter, 0x1D});  // with stay modifier 1: a stay, facing kept
    EXPECT_EQ(attacks, 3);
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(main->last_turn_kind, battle::kCommandStay);
    EXPECT_EQ(player->dir(), 4);
}

// Words typed for the debug overlay while its text shows (the Application key held)
// are no commands; with the overlay off, or the key released, the act key acts.
TEST_F(ScreenMainTest, KeysTypedForTheShownDebugTextAreNoCommands) {
    const auto overlay = debugdraw::debug_t::of(*bs);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "text shown" : "overlay off");
        attacks = 0;
        overlay->controller->on = on;
        overlay->controller->evaluate_all();
        Step(now + 0.5, {kEnter, debugdraw::kApplicationKey});
        EXPECT_EQ(attacks, on ? 0 : 1);
    }
    overlay->controller->on = true;
    overlay->controller->evaluate_all();
    Step(now + 0.5);
    Step(now + 0.5, {kEnter});
    EXPECT_EQ(attacks, 2) << "the text shows, but its key is not held";
    overlay->controller->on = false;
    overlay->controller->evaluate_all();
}

TEST_F(ScreenMainTest, AnActKeyReboundWhileTheCampIsOpenActsAtOnceAndTheOldKeyNoLonger) {
    constexpr uint8_t kKeyC = 0x2E;  // bound to nothing by default
    Step(1.0, {kEscape});
    ASSERT_EQ(camp_opened, std::vector<int32_t>{100});
    frame.is_top = 0;  // the camp's window is over the dungeon
    Step(1.1);
    // The camp's key configuration writes the one record the dungeon reads.
    ASSERT_TRUE(data::KEYCFG::get_key_config().assign_key(2, kKeyC));
    window.reset();
    frame.is_top = 1;
    Step(1.5);
    Step(2.0, {kEnter});
    Step(2.1);
    EXPECT_EQ(attacks, 0);
    Step(2.5, {kKeyC});
    EXPECT_EQ(attacks, 1);
    EXPECT_EQ(turns, 0);
}

TEST_F(ScreenMainTest, APressLatchedWhileBusyActsWhenReadyOnlyWhileFresh) {
    for (const auto& [delay, opens] : {std::pair{0.2, true}, std::pair{0.31, false}}) {
        SCOPED_TRACE(delay);
        camp_opened.clear();
        const double pressed = now + 1.0;
        main->deadline = pressed + delay - 0.01;
        Step(pressed, {kEscape});
        EXPECT_TRUE(camp_opened.empty());
        Step(pressed + delay);
        EXPECT_EQ(camp_opened, opens ? std::vector<int32_t>{100} : std::vector<int32_t>{});
        window.reset();
    }
}

TEST_F(ScreenMainTest, TheMenuKeyOpensTheCampAndTheScreenWaitsForIt) {
    Step(1.0, {kEscape});
    ASSERT_EQ(camp_opened, std::vector<int32_t>{100});
    EXPECT_EQ(sounds, std::vector<std::string>{"se001"});
    EXPECT_TRUE(main->input_taken);
    Step(1.1, {kEnter});
    EXPECT_EQ(attacks, 0);  // the camp is open
    window.reset();
    Step(1.2, {kEnter});
    EXPECT_EQ(attacks, 1);
}

TEST_F(ScreenMainTest, ASkillShortcutReachesTheSkillUseOrIsRefusedWithASound) {
    const uint64_t serial = battle::logic_serial;
    Step(1.0, {kInsert});
    EXPECT_EQ(skills_run, std::vector<int32_t>{0x10000050});
    EXPECT_EQ(battle::logic_serial, serial + 1);
    EXPECT_TRUE(sounds.empty());
    Step(1.1, {kDelete});  // 0x10000051 has no record
    EXPECT_EQ(skills_run.size(), 1u);
    EXPECT_EQ(battle::logic_serial, serial + 1);
    EXPECT_EQ(sounds, std::vector<std::string>{"se003"});
}

TEST_F(ScreenMainTest, ASkillWalkRunsOneMoveTurnPerReadyStep) {
    Step(0.9);  // the screen has caught up with the turns before a skill starts a walk
    player->set_dir(2);
    auto walk = std::make_unique<battle::walk_t>();
    walk->remaining = 3;
    walk->last_cell = player->area().begin;
    main->start_walk(std::move(walk));
    Step(1.0);
    main->deadline = 1.15;
    Step(1.1);  // busy: no step
    Step(1.2);
    Step(1.3);
    EXPECT_EQ(turns, 3);
    EXPECT_EQ(player->area().begin, (stratum::cell_t{6, 2}));
    EXPECT_EQ(main->trail.size(), 2u);  // the cells entered before the second and third steps
    EXPECT_TRUE(battle::is_walking(*bs));
    Step(1.4);
    EXPECT_FALSE(battle::is_walking(*bs));
    EXPECT_EQ(turns, 3);
}

TEST_F(ScreenMainTest, LosingThePlayerOpensTheReviewBoxAndTheControllerEnds) {
    for (const bool review : {false, true}) {
        SCOPED_TRACE(review);
        if (review) {
            main = battle::make_main(*bs);
            bs->main = main;
        }
        bs->active_player.reset();
        Step(now + 1.0);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(main->ended());
        Step(now + 0.1);  // the box is open: nothing more happens
        EXPECT_FALSE(main->ended());
        std::exchange(answer, {})(review);
        if (review) {
            EXPECT_FALSE(main->ended());  // the history is read first
            std::exchange(history_closed, {})();
        }
        EXPECT_TRUE(main->ended());
        EXPECT_TRUE(bs->main.expired() || bs->main.lock() == main);
        window.reset();
        history.reset();
    }
}

TEST_F(ScreenMainTest, FinishingAsSoonAsPossibleEndsWithoutABoxAndWinsAfterAWait) {
    bs->state.finish_asap = true;
    bs->state.win_event = 2;
    Step(1.0);
    EXPECT_EQ(win_waits, std::vector<double>{2.0});
    EXPECT_FALSE(main->ended());
    ASSERT_TRUE(win_after);
    win_after();
    EXPECT_TRUE(main->ended());

    main = battle::make_main(*bs);
    bs->main = main;
    bs->active_player.reset();
    Step(2.0);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(main->ended());
}

TEST_F(ScreenMainTest, AClearedFloorSchedulesTheWinEventOnlyWithoutHostileUnits) {
    auto enemy = battle::unit::create_enemy(*bs, UnitInfo(500), {6, 3}, 2, battle::unit::kTypeEnemy, 1);
    bs->units.insert_or_assign(enemy->id, enemy);
    bs->state.win_event = 2;
    Step(1.0);
    EXPECT_EQ(bs->state.win_event, 1);
    EXPECT_TRUE(win_waits.empty());
    bs->units.erase(enemy->id);
    Step(1.1);  // a counter of 1 is tested only when the screen has just become ready
    EXPECT_TRUE(win_waits.empty());
    main->deadline = 1.25;
    Step(1.2);
    Step(1.3);
    EXPECT_EQ(win_waits, std::vector<double>{0.0});
    EXPECT_EQ(bs->state.win_event, 0);
    EXPECT_FALSE(main->ended());
}

TEST_F(ScreenMainTest, AResultSetWhileThePlayerMayActEndsTheController) {
    Step(1.0);
    EXPECT_FALSE(main->ended());
    data::modify_result_section().result = 3;
    Step(1.1);
    EXPECT_TRUE(main->ended());
    data::modify_result_section().result = -1;
}

TEST_F(ScreenMainTest, AClickStillTrackedByTheMenusDelaysReadinessByOneStep) {
    auto tracked = std::make_shared<int>(1);
    screen_services().take_tracked_press = [tracked] {
        const bool held = *tracked != 0;
        *tracked = 0;
        return held;
    };
    Step(1.0);
    EXPECT_FALSE(main->ready);
    EXPECT_EQ(*tracked, 0);  // dropped
    Step(1.1);
    EXPECT_TRUE(main->ready);
    // A screen that is ready already does not ask.
    *tracked = 1;
    Step(1.2);
    EXPECT_TRUE(main->ready);
    EXPECT_EQ(*tracked, 1);
}

TEST_F(ScreenMainTest, RadarKeysCycleTheRadarModeAndTakeTheInput) {
    constexpr uint8_t kHome = 0xC7, kEnd = 0xCF;
    int32_t shown = 1;
    screen_services().open_radar = [&](int32_t mode) { shown = mode; };
    screen_services().radar_mode = [&] { return shown; };
    struct Case {
        int32_t from;
        uint8_t key;
        int32_t to;
    };
    const Case cases[] = {{1, kEnd, 2},  {2, kEnd, 3},  {3, kEnd, 1},
                          {1, kHome, 3}, {3, kHome, 2}, {2, kHome, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " key " << int(c.key));
        Step(now + 0.5);  // every key up
        ASSERT_TRUE(data::set_ivalue(5, c.from));
        shown = c.from;
        sounds.clear();
        Step(now + 0.5, {c.key});
        EXPECT_EQ(data::get_ivalue(5), c.to);
        EXPECT_EQ(shown, c.to);
        EXPECT_EQ(sounds, std::vector<std::string>{"se001"});
        EXPECT_TRUE(main->input_taken);
    }
}

TEST_F(ScreenMainTest, ARequestedTurnPlaysNoSoundAndLeavesTheInputFree) {
    Step(1.0);
    const uint64_t serial = battle::logic_serial;
    frame.input_allowed = 1;
    main->run_scripted_turn(*player, false, true);
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(battle::logic_serial, serial + 1);
    EXPECT_EQ(main->last_turn_kind, battle::kTurnRequested);
    EXPECT_EQ(frame.input_allowed, 1);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(ScreenMainTest, TheBattleAsksItsControllerWhetherItWaitsOrWalks) {
    bs->state.turn.seen_turns = {};  // the shown turn lags until the first step
    screen_services() = {};
    battle::install_screen_services();
    EXPECT_FALSE(battle::unit::hidden_services().is_end_condition_met());
    Step(1.0);
    EXPECT_TRUE(battle::unit::hidden_services().is_end_condition_met());
    EXPECT_TRUE(main->waiting_for_command());
    EXPECT_FALSE(battle::logic::ai_services().screen_has_pending());
    main->start_walk(std::make_unique<battle::walk_t>());
    EXPECT_TRUE(battle::logic::ai_services().screen_has_pending());
    bs->main.reset();
    EXPECT_FALSE(battle::is_walking(*bs));
    EXPECT_FALSE(battle::is_end_condition_met(*bs));
    battle::battle_services().make_controller = nullptr;
    battle::unit::hidden_services() = {};
    battle::logic::ai_services() = {};
}

TEST_F(ScreenMainTest, TheFourthButtonFacesTheNextTargetClockwise) {
    struct Case {
        const char* what;
        std::vector<stratum::cell_t> enemies;
        int32_t facing;
    };
    // The bare hand reaches the cell in front; the player stands at (3, 2) facing
    // south (4), so the search starts at south-west.
    WriteRanges({{battle::logic::kRangeSingleCell, 1, Shape(0, {0, -1}, {{1, -1}})}});
    const Case cases[] = {
        {"one enemy to the east", {{4, 2}}, 2},
        {"east and west: west comes first clockwise", {{4, 2}, {2, 2}}, 6},
        {"nobody: the facing stays", {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> ids;
        for (const stratum::cell_t cell : c.enemies) {
            auto enemy = battle::unit::create_enemy(*bs, UnitInfo(500), cell, 2, battle::unit::kTypeEnemy, 1);
            bs->units.insert_or_assign(enemy->id, enemy);
            ids.push_back(enemy->id);
        }
        player->set_dir(4);
        Step(now + 0.5);
        input.fourth = true;  // goes down: held and pressed
        Step(now + 0.1);
        EXPECT_EQ(player->dir(), c.facing);
        EXPECT_EQ(turns, 0) << "facing costs no turn";
        input.fourth = false;
        Step(now + 0.1);
        for (int32_t id : ids) bs->units.erase(id);
    }
}

TEST_F(ScreenMainTest, APendingAlertPopsTheExclamationOnlyInACorridorAndHoldsTheScreen) {
    std::vector<stratum::cell_t> popped;
    screen_services().pop_exclamation = [&](stratum::cell_t cell) { popped.push_back(cell); };
    // In a room: the sets are cleared, nothing pops.
    bs->sighted_enemies = {7};
    bs->unseen_enemies = {8};
    Step(1.0);
    EXPECT_TRUE(popped.empty());
    EXPECT_TRUE(bs->sighted_enemies.empty());
    EXPECT_TRUE(bs->unseen_enemies.empty());
    // While the reveal that carries the exclamation token has not run, the alert waits.
    DrawFloor({"#########", "#1111111#", "#11.1111#", "#1111111#", "#########"});
    bs->floor = floor_.get();
    auto watcher = std::make_shared<int>(0);
    bs->exclamation_token = watcher;
    bs->sighted_enemies = {7};
    Step(1.1);
    EXPECT_EQ(bs->sighted_enemies.size(), 1u);
    watcher.reset();
    Step(1.2);
    EXPECT_EQ(popped, std::vector<stratum::cell_t>{player->area().begin});
    EXPECT_DOUBLE_EQ(main->deadline, 1.2 + 0.8);
    Step(1.9);
    EXPECT_FALSE(main->ready) << "the exclamation holds the screen";
    Step(2.1);
    EXPECT_TRUE(main->ready);
}

TEST_F(ScreenMainTest, ConditionIconsFollowAQuarterSecondAfterTheTurnMoved) {
    std::vector<int32_t> queued;
    screen_services().set_conditions = [&](int32_t unit, const std::vector<int32_t>&) {
        queued.push_back(unit);
    };
    bs->condition_advance_count = 5;
    Step(1.0);  // the serial moved: counting starts
    double t = 1.0;
    for (int i = 0; i < 14; ++i) Step(t += 1.0 / 60.0);  // 0.233 s
    EXPECT_TRUE(queued.empty());
    for (int i = 0; i < 2; ++i) Step(t += 1.0 / 60.0);
    EXPECT_EQ(queued, std::vector<int32_t>{player->id});
    for (int i = 0; i < 60; ++i) Step(t += 1.0 / 60.0);
    EXPECT_EQ(queued.size(), 1u) << "once per turn";
}

TEST_F(ScreenMainTest, OverlaysAndTheFrontHintFollowTheHeldKeysAndTheFacing) {
    Step(1.0, {kShift});
    ASSERT_TRUE(main->ready);
    EXPECT_TRUE(main->grid_overlay[0] && main->grid_overlay[1]) << "grid and diagonals";
    EXPECT_FALSE(main->facing_overlay[0]);
    input.fourth = true;
    Step(1.1);
    EXPECT_FALSE(main->grid_overlay[0]);
    EXPECT_TRUE(main->facing_overlay[0] && main->facing_overlay[1]) << "grid and facing";
    input.fourth = false;
    Step(1.2);
    EXPECT_FALSE(main->facing_overlay[0]);

    // The hint arms, then after 0.1 s shows the attack cells when a foe stands in front.
    WriteRanges({{battle::logic::kRangeSingleCell, 1, Shape(0, {0, -1}, {{1, -1}})}});
    auto enemy = battle::unit::create_enemy(*bs, UnitInfo(500), {3, 3}, 2, battle::unit::kTypeEnemy, 1);
    bs->units.insert_or_assign(enemy->id, enemy);
    main->front_hint = {};
    Step(2.0);
    EXPECT_DOUBLE_EQ(main->front_hint.time, 2.1);
    EXPECT_FALSE(main->front_hint.marker);
    Step(2.15);
    EXPECT_TRUE(main->front_hint.marker);
    EXPECT_EQ(main->front_hint.direction, 4);
    player->set_dir(0);  // facing away: the hint goes
    Step(2.2);
    EXPECT_FALSE(main->front_hint.marker);
    main->deadline = 2.5;  // not ready: disarmed
    Step(2.3);
    EXPECT_EQ(main->front_hint.time, 0.0);
    bs->units.erase(enemy->id);
}

TEST_F(ScreenMainTest, TheReviewBoxTellsOfTheBoxAndOfTheHistoryAYesOpens) {
    std::vector<std::shared_ptr<void>> told;
    int done = 0;
    auto box = main->open_review_box(
        "a", "b", [&] { ++done; }, [&](const std::shared_ptr<void>& window) { told.push_back(window); });
    ASSERT_TRUE(box);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], box);
    answer(true);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1], history);
    EXPECT_EQ(done, 0);
    history_closed();
    EXPECT_EQ(done, 1);
}

// A click goes to what the pointer is on, and the frame shows it there first. Seen
// from the south and above, as the dungeon's camera looks, a figure's upper body
// stands over the cell behind it: a goblin diagonally in front of the heroine covers
// with its head the cell where her companion stands.
struct PointerCase {
    const char* name;
    stratum::cell_t over;  // the unit pointed at
    float height;          // how high on its body, in world units
    bool hidden;           // the goblin is not shown
    bool framed;           // the frame shows on the goblin
    int attacks;
    stratum::cell_t player_after;
    friend void PrintTo(const PointerCase& c, std::ostream* out) { *out << c.name; }
};

class PointerClickTest : public ScreenMainTest, public ::testing::WithParamInterface<PointerCase> {
protected:
    static constexpr stratum::cell_t kPlayer{3, 2}, kGoblin{2, 3}, kCompanion{2, 2};

    void SetUp() override {
        ScreenMainTest::SetUp();
        // The player's bare hand reaches every cell around her.
        WriteRanges({{battle::logic::kRangeSingleCell, 1, Shape(0, {0, -1}, {{1, -1}})}});
        goblin = battle::unit::create_enemy(*bs, UnitInfo(500), kGoblin, 0, battle::unit::kTypeEnemy, 1);
        bs->units.insert_or_assign(goblin->id, goblin);
        companion = battle::unit::create_valet(*bs, UnitInfo(600), kCompanion, 4);
        bs->units.insert_or_assign(companion->id, companion);
        // The dungeon's camera: 70 units from the heroine, 50 degrees above the floor,
        // looking north with a vertical field of 25 degrees.
        const d3d::Vector3 at = World(kPlayer, 0.0f);
        const float pitch = 50.0f * 3.14159265f / 180.0f;
        const d3d::Vector3 eye{at.x, at.y + 70.0f * std::sin(pitch), at.z - 70.0f * std::cos(pitch)};
        d3d::Matrix view, projection;
        d3d::MatrixLookAtLH(&view, eye, at, d3d::Vector3{0.0f, 1.0f, 0.0f});
        d3d::MatrixPerspectiveFovLH(&projection, 25.0f * 3.14159265f / 180.0f, 16.0f / 9.0f, 1.0f, 1000.0f);
        core::has_3d_t::implement_t::projection_t p;
        p.view_projection = view * projection;
        p.viewport = {0, 0, 1280, 720, 0.0f, 1.0f};
        p.projection_known = true;
        bs->layer().set_scene_projection(p);
        core::enter_mouse_mode();
    }
    void TearDown() override {
        core::leave_mouse_mode();
        input.left = false;
        goblin.reset();
        companion.reset();
        ScreenMainTest::TearDown();
    }
    // The centre of a cell, raised.
    d3d::Vector3 World(stratum::cell_t cell, float height) const {
        const auto w = static_cast<float>(floor_->width), h = static_cast<float>(floor_->height);
        return {(static_cast<float>(cell.x) - w * 0.5f) * 5.0f, height,
                ((h - 1.0f) - static_cast<float>(cell.z) - h * 0.5f) * 5.0f};
    }
    // Where a world point shows on the screen.
    std::array<float, 2> Screen(const d3d::Vector3& world) const {
        const auto& p = bs->layer().scene_projection();
        d3d::Vector3 out;
        d3d::Vec3Project(&out, world, &p.viewport, nullptr, nullptr, &p.view_projection);
        return {out.x, out.y};
    }

    std::shared_ptr<battle::unit::enemy_unit_t> goblin;
    std::shared_ptr<battle::unit::valet_unit_t> companion;
};

TEST_P(PointerClickTest, TheFrameAndTheClickGoToTheFigureUnderThePointer) {
    const PointerCase& c = GetParam();
    if (c.hidden) {
        goblin->hidden = 1;
        goblin->get_ai()->hidden = true;
    }
    const std::array<float, 2> at = Screen(World(c.over, c.height));
    if (c.height > 1.0f) {
        const auto& p = bs->layer().scene_projection();
        EXPECT_EQ(
            battle::pick_floor(at[0], at[1], p.view_projection, p.viewport, floor_->width, floor_->height)
                .cell,
            (stratum::cell_t{c.over.x, c.over.z - 1}))
            << "the floor's point under a head lies in the cell behind";
    }
    direction.cursor = {at[0], at[1], true};
    Step(1.0);
    EXPECT_EQ(main->target_valid && !main->target_is_player && main->target_rect == goblin->area() &&
                  !main->target_markers.empty(),
              c.framed);
    input.left = true;
    Step(1.1);
    EXPECT_EQ(attacks, c.attacks);
    EXPECT_EQ(player->area().begin, c.player_after);
}

INSTANTIATE_TEST_SUITE_P(OnTheFloorAndOnTheFigures, PointerClickTest,
                         ::testing::Values(
                             // The goblin's feet: its own cell.
                             PointerCase{"GoblinsFeet", {2, 3}, 0.5f, false, true, 1, {3, 2}},
                             // Its head stands over the companion's cell; it is still the goblin.
                             PointerCase{"GoblinsHead", {2, 3}, 5.0f, false, true, 1, {3, 2}},
                             // Above the goblin's head the companion shows: a step to her changes places.
                             PointerCase{"CompanionsHead", {2, 2}, 5.0f, false, false, 0, {2, 2}},
                             // The heroine's own head stands over the cell behind her: a click on her stays.
                             PointerCase{"PlayersHead", {3, 2}, 5.0f, false, false, 0, {3, 2}},
                             // A goblin not shown hides nothing: the pointer is on the companion's feet.
                             PointerCase{"HiddenGoblinsHead", {2, 3}, 5.0f, true, false, 0, {2, 2}}),
                         [](const ::testing::TestParamInfo<PointerCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace screen_main_test
}  // namespace quenlow::battle_testing

namespace quenlow::battle_testing {
namespace screen_main_test {

// btText with group 2's plain text 6.
std::vector<uint8_t> OpeningText(const std::string& text) {
    tagged_writer_t root = tagged_writer_t::open_root_object();
    root.put_string("2");
    {
        // The group's scope closes with its writer, before the root's.
        tagged_writer_t group = root.open_child_object();
        group.put_string("6");
        group.put_string(text);
    }
    return root.close_scope();
}

TEST_F(ScreenMainTest, TheOpeningNoticeOfAFloorOfKindOneIsLoggedAndHeldOpen) {
    std::vector<std::string> notices, lines;
    screen_services().notice_box = [&](const std::string& text) {
        notices.push_back(text);
        window = std::make_shared<int>(0);
        return window;
    };
    screen_services().log = [&](uint64_t, const std::string& line) { lines.push_back(line); };
    struct kind_case_t {
        uint32_t kind_word;
        std::string text;
        bool shown;
    };
    const kind_case_t cases[] = {
        {0x00010000u, "<wWelcome> below", true},
        {0x00020000u, "Welcome", false},  // another kind of floor
        {0x00010000u, "", false},         // no text
    };
    for (const kind_case_t& c : cases) {
        notices.clear();
        lines.clear();
        WriteData("btText", OpeningText(c.text));
        battle::reset_bt_text();  // the battle read its texts when it was made
        bs->floor_info.kind_word = c.kind_word;
        main->suicide();
        main = battle::make_main(*bs);
        bs->main = main;
        const std::vector<std::string> expected =
            c.shown ? std::vector<std::string>{"Welcome below"} : std::vector<std::string>{};
        EXPECT_EQ(notices, expected) << c.kind_word << c.text;
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(main->is_busy(), c.shown);
        window.reset();
    }
    battle::reset_bt_text();
}

}  // namespace screen_main_test
}  // namespace quenlow::battle_testing

namespace quenlow::battle_testing {
namespace screen_main_test {

TEST_F(ScreenMainTest, TheArrivalVoiceSpeaksOncePerBattleOfKindThree) {
    std::vector<std::vector<std::array<int32_t, 3>>> played;
    screen_services().play_random_voice = [&](const std::vector<std::array<int32_t, 3>>& v) {
        played.push_back(v);
    };
    // The player's own voice was asked for; the player here has no arrival lines.
    {
        data::dungeon_record_t& run = data::get_dungeon_section().modify();
        run.last_voiced_battle = 0x25000007;
        run.arrival_voice_pending = true;
    }
    bs->floor_info.kind_word = 0x00030000u;
    bs->floor_info.floor_id = 0x25000007;  // already voiced: the request is served instead
    Step(1.0);
    EXPECT_TRUE(main->ready);
    EXPECT_FALSE(data::get_dungeon_section().get().arrival_voice_pending);
    EXPECT_EQ(data::get_dungeon_section().get().last_voiced_battle, 0x25000007);

    // A new battle of kind 3 remembers its id even when nobody speaks, and the game's
    // saved run keeps it.
    main->suicide();
    main = battle::make_main(*bs);
    bs->main = main;
    bs->floor_info.floor_id = 0x25000008;
    Step(2.0);
    EXPECT_EQ(data::get_dungeon_section().get().last_voiced_battle, 0x25000008);
    EXPECT_TRUE(played.empty());
    const std::vector<uint8_t> saved = data::get_dungeon_section().stored_bytes();
    data::get_dungeon_section().modify().last_voiced_battle = 0;
    data::get_dungeon_section().assign_bytes(saved.data(), saved.data() + saved.size());
    EXPECT_EQ(data::get_dungeon_section().get().last_voiced_battle, 0x25000008);
    data::get_dungeon_section().modify().last_voiced_battle = 0;
}

}  // namespace screen_main_test
}  // namespace quenlow::battle_testing
