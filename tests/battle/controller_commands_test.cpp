// The dungeon screen controller's slots as the program installs them, over a battle
// with the real presentation: what they queue reaches the actors, the log, the
// script queue and the residua.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "battle/actors/cockpit_service.h"
#include "battle/actors/facade.h"
#include "battle/ai/ai_services.h"
#include "battle/hud/battle_presentation.h"
#include "battle/hud/cockpit.h"
#include "battle/logic/turn_step.h"
#include "battle/screen/main.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/unit/create.h"
#include "battle/unit/hidden.h"
#include "engine/script/has_adv.h"
#include "tests/battle/actors_fixture.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace {

namespace bt = quenlow::battle;

constexpr int32_t kLook = 1;

class ControllerCommandsTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        WriteUnits();
        WriteData("btActor", data_testing::Fld1(96, {ActorRecord(With([](auto& a) { a.id = kLook; }))}));
        // As the program starts; every table these installs fill is put back afterwards.
        bt::install_screen_services();
        Interface::install_battle_presentation();
        ASSERT_TRUE(bt::btl_initialize(false, true));
        bs = bt::battle_system();
        facade = Interface::current_facade();
        ASSERT_NE(facade, nullptr);
        DrawFloor({
            "#########",
            "#1111111#",
            "#1111111#",
            "#1111111#",
            "#########",
        });
        bs->floor = floor_.get();
        player = bt::unit::create_player(*bs, UnitInfo(400), {3, 2}, 4);
        bs->units[player->id] = player;
        bs->active_player = player;
    }
    void TearDown() override {
        if (bs != nullptr) bs->floor = nullptr;
        player.reset();
        bt::btl_release();
        bt::screen_services() = saved_screen_;
        bt::battle_services() = saved_battle_;
        bt::unit::hidden_services() = saved_hidden_;
        bt::logic::ai_services() = saved_ai_;
        bt::logic::turn_services() = saved_turn_;
        Interface::cockpit_maker() = saved_cockpit_;
        RangeTest::TearDown();
    }

    std::shared_ptr<Interface::actor_t> AddActor(int32_t unit, stratum::cell_t cell, int32_t direction = 0) {
        Interface::unit_actor_init_t init;
        init.unit = unit;
        init.record_key = kLook;
        init.cell = cell;
        init.direction = direction;
        init.cells = 1;
        return facade->implement->add_actor(&init);
    }
    // Running sub-steps of the battle core's per-frame pass: the containers and the
    // commands that last.
    void Steps(double seconds, double dt = 1.0 / 60.0) {
        for (double t = 0; t < seconds - 1e-9; t += dt) {
            inputter::state_t s;
            s.raw_step = s.step = dt;
            s.running = s.is_top = 1;
            static_cast<core::core_t*>(bs)->advancers.for_each(s);
        }
    }
    // Until both containers are idle (or the time runs out).
    void Drive(double seconds = 5.0) {
        for (double t = 0; t < seconds && !bs->interface->driver_empty(); t += 1.0 / 60.0) Steps(1.0 / 60.0);
    }
    // The facing angle of a direction 0..7.
    static float Angle(int32_t direction) { return static_cast<float>(direction) * 6.2831855f * 0.125f; }
    std::string History() {
        std::ostringstream out;
        facade->log_history_text(out);
        return out.str();
    }

    bt::screen_services_t saved_screen_ = bt::screen_services();
    bt::battle_services_t saved_battle_ = bt::battle_services();
    bt::unit::hidden_services_t saved_hidden_ = bt::unit::hidden_services();
    bt::logic::ai_services_t saved_ai_ = bt::logic::ai_services();
    bt::logic::turn_services_t saved_turn_ = bt::logic::turn_services();
    Interface::cockpit_maker_t saved_cockpit_ = Interface::cockpit_maker();
    bt::battle_system_t* bs = nullptr;
    Interface::facade_t* facade = nullptr;
    std::shared_ptr<bt::unit::player_unit_t> player;
};

TEST_F(ControllerCommandsTest, TheProgramsInstallsFillTheSlotsWhoseOwnersExist) {
    const auto& s = bt::screen_services();
    const std::vector<std::pair<const char*, bool>> slots = {
        {"emit_orders", bool(s.emit_orders)},
        {"turn_actor", bool(s.turn_actor)},
        {"relocate_actor", bool(s.relocate_actor)},
        {"schedule_win_event", bool(s.schedule_win_event)},
        {"reset_actor_motion", bool(s.reset_actor_motion)},
        {"log_guarded", bool(s.log_guarded)},
        {"wait_after", bool(s.wait_after)},
        {"open_log_history", bool(s.open_log_history)},
        {"notice_box", bool(s.notice_box)},
        {"query_box", bool(s.query_box)},
        {"age_residua", bool(s.age_residua)},
        {"reaction_motion", bool(s.reaction_motion)},
        {"log", bool(s.log)},
        {"pop_exclamation", bool(s.pop_exclamation)},
        {"set_conditions", bool(s.set_conditions)},
        {"facade", bool(s.facade)},
        {"update_markers", bool(s.update_markers)},
        {"drop_motion", bool(s.drop_motion)},
        {"once_per_turn", bool(s.once_per_turn)},
        {"floor_state_orders", bool(s.floor_state_orders)},
        {"run_device_skill", bool(s.run_device_skill)},
        {"run_menu_skill", bool(s.run_menu_skill)},
    };
    for (const auto& [name, filled] : slots) EXPECT_TRUE(filled) << name;
}

TEST_F(ControllerCommandsTest, ActorsTurnAndMoveToTheirNewCells) {
    const auto walker = AddActor(player->id, {3, 2}, 4);
    const auto other = AddActor(90, {5, 2}, 0);
    ASSERT_TRUE(walker && other);
    bt::screen_services().turn_actor(player->id, 2);
    bt::screen_services().relocate_actor(90, 6, {1, 3});
    Drive();
    EXPECT_FLOAT_EQ(walker->direction_angle, Angle(2));
    EXPECT_EQ(walker->last_cell, (stratum::cell_t{3, 2}));
    EXPECT_FLOAT_EQ(other->direction_angle, Angle(6));
    EXPECT_EQ(other->last_cell, (stratum::cell_t{1, 3}));
}

// Lines chain one after another behind the head, a wait holds what follows it, and a
// set skip flag drops its line when its turn comes.
TEST_F(ControllerCommandsTest, LogLinesAndWaitsChainBehindTheHead) {
    auto& s = bt::screen_services();
    auto skip = std::make_shared<bool>(false);
    Interface::node_ptr tail = s.log_guarded(nullptr, 7, "first", {});
    ASSERT_NE(tail, nullptr);
    tail = s.wait_after(tail, 0.5);
    tail = s.log_guarded(tail, 8, "second", skip);
    s.log_guarded(tail, 9, "skipped", skip);
    Steps(0.1);
    EXPECT_EQ(History(), "7: first\r\n");
    // The flag is read when a line's turn comes, not when it was queued.
    *skip = true;
    Drive();
    EXPECT_EQ(History(), "7: first\r\n");

    *skip = false;
    s.log_guarded(nullptr, 10, "again", skip);
    Drive();
    EXPECT_EQ(History(), "7: first\r\n10: again\r\n");
}

TEST_F(ControllerCommandsTest, TheHistoryOpensOnlyOverLines) {
    auto& s = bt::screen_services();
    int closed = 0;
    EXPECT_EQ(s.open_log_history(1, [&closed] { ++closed; }), nullptr);
    s.log(3, "a line");
    Drive();
    const std::shared_ptr<void> window = s.open_log_history(-1, [&closed] { ++closed; });
    ASSERT_NE(window, nullptr);
    std::static_pointer_cast<Interface::stable_log_t>(window)->suicide();
    EXPECT_EQ(closed, 1);
}

TEST_F(ControllerCommandsTest, TheWinEventWaitsThenQueuesTheScriptEvent) {
    auto& queue = static_cast<core::has_adv_t&>(*bs).entries;
    queue.clear();
    int after = 0;
    bt::screen_services().schedule_win_event(2.0, [&after] { ++after; });
    Steps(1.0);
    EXPECT_TRUE(queue.empty());
    Drive();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front().script.to_std_string(), "win_event");
    ASSERT_TRUE(queue.front().on_complete);
    queue.front().on_complete();
    EXPECT_EQ(after, 1);
}

TEST_F(ControllerCommandsTest, ResiduaGoAfterThreeTurns) {
    AddActor(91, {1, 1});
    facade->implement->erase_actor(91);
    ASSERT_NE(facade->implement->find_informer(91), nullptr);
    for (int turn = 1; turn <= 2; ++turn) {
        bt::screen_services().age_residua();
        EXPECT_NE(facade->implement->find_informer(91), nullptr) << turn;
    }
    bt::screen_services().age_residua();
    EXPECT_EQ(facade->implement->find_informer(91), nullptr);
}

TEST_F(ControllerCommandsTest, AReactionMotionGivesTheChainTheDeviceFollows) {
    AddActor(player->id, {3, 2}, 4);
    const Interface::node_ptr node = bt::screen_services().reaction_motion(*player, 0x23000001);
    ASSERT_NE(node, nullptr);
    std::vector<std::string> ran;
    node->push(
        Interface::make_command<Interface::callback_t>(facade->owner, [&ran] { ran.push_back("next"); }));
    Drive();
    EXPECT_EQ(ran, (std::vector<std::string>{"next"}));
}

}  // namespace
}  // namespace quenlow::battle_testing
