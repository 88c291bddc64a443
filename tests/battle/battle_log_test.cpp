// The cockpit's message log: the log window's rows, lives and fades, the history and
// its text dump, the click wait; and the log window drawn on the real device.
#include <gtest/gtest.h>

#include <sstream>

#include "battle/hud/click_wait.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/log_text.h"
#include "graphics/d3d_app.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "tests/battle/actors_fixture.h"
#include "tests/battle/fake_keys.h"
#include "tests/engine/fakes.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace quenlow::battle_testing {
namespace battle_log_test {

using Interface::cockpit_t;
using Interface::dynamic_log_t;

class BattleLog : public ActorsTest {
protected:
    void SetUp() override {
        Interface::install_cockpit();
        ActorsTest::SetUp();
        cockpit = static_cast<cockpit_t*>(facade->implement->cockpit.get());
    }
    void TearDown() override {
        ActorsTest::TearDown();
        Interface::cockpit_maker() = nullptr;
    }
    void Log(uint64_t serial, const char* text, std::weak_ptr<void> guard = {}) {
        // As the battle code asks for it: through the interface.
        const Interface::interface_t& f = *facade;
        Main(f.log_guarded(serial, counted_string_t::from_cstr(text), nullptr, std::move(guard)));
    }
    std::shared_ptr<dynamic_log_t> Window() { return cockpit->log_window.lock(); }
    std::vector<double> Rows() {
        std::vector<double> rows;
        for (const auto& line : Window()->lines) rows.push_back(line.row);
        return rows;
    }
    cockpit_t* cockpit = nullptr;
};

TEST_F(BattleLog, WindowKeepsFiveLinesThatRiseAndFade) {
    for (int i = 0; i < 6; ++i) Log(i, ("line " + std::to_string(i)).c_str());
    ASSERT_TRUE(Window());
    EXPECT_EQ(Rows(), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Window()->lines.front().text->text, "line 1");

    // A new line while the others live gives them two seconds again.
    Run(1.0, 0.25);
    Log(6, "line 6");
    for (const auto& line : Window()->lines) EXPECT_EQ(line.life, 2.0);

    // The window fades in at 5 a second.
    EXPECT_NEAR(Window()->alpha, 1.0, 1e-9);
    Run(10.0, 0.25);
    EXPECT_FALSE(Window());
    Log(7, "again");
    Step(0.1);
    EXPECT_NEAR(Window()->alpha, 0.5, 1e-9);
}

TEST_F(BattleLog, GuardedLinesStayAndBlankOnesTakeASlot) {
    auto guard = std::make_shared<int>(0);
    Log(1, "kept", guard);
    Log(2, "   ", guard);  // a blank slot, not in the history
    Log(3, "\x81\x40 ");   // all wide and plain blanks, no guard: ignored
    EXPECT_EQ(Window()->lines.size(), 2u);
    Run(5.0, 0.25);
    ASSERT_EQ(Window()->lines.size(), 2u);
    EXPECT_EQ(Rows(), (std::vector<double>{4, 5}));
    std::shared_ptr<bool> skip = std::make_shared<bool>(true);
    Main(facade->log_guarded(4, counted_string_t::from_cstr("skipped"), skip, {}));
    EXPECT_EQ(cockpit->history.size(), 1u);
    guard.reset();
    Run(10.0, 0.25);
    EXPECT_FALSE(Window());
}

// A hit line comes at its action's hit, which may be after the next unit's action
// began: the window still shows the turn's order. Unknown serials and fading lines
// stay where they came.
TEST_F(BattleLog, ALateLineOfAnEarlierStepGoesAboveTheLaterOnes) {
    Log(5, "Ruri attacks.");
    Log(7, "Slime attacks.");
    Log(8, "Aya takes 2 damage.");
    Log(6, "Slime takes 4 damage.");
    Log(0, "unstamped");
    std::vector<std::string> texts;
    for (const auto& line : Window()->lines) texts.push_back(line.text->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Ruri attacks.", "Slime takes 4 damage.", "Slime attacks.",
                                               "Aya takes 2 damage.", "unstamped"}));
    EXPECT_EQ(Rows(), (std::vector<double>{1, 2, 3, 4, 5}));

    Run(2.5, 0.25);  // all five fade: a late line no longer climbs past them
    Log(1, "late");
    EXPECT_EQ(Window()->lines.back().text->text, "late");
}

// The first battle on the first floor as the game logs it: each turn's lines come at
// once, and the next turn's a few seconds later. By then the earlier lines have
// expired and risen towards the top, and the new one enters at the bottom row: the
// rows between stay empty (one, then two, as they rise on), with every line that is
// shown in the history and no line without text.
TEST_F(BattleLog, TheNextTurnsLineEntersBelowTheRisenLinesOfTheLastTurn) {
    Log(237, "[80ffff]Aya[] attacks.");
    Log(237, "[ff8000]Cave Bat[] takes 8 damage.");
    Run(3.75, 0.25);  // shown for two seconds, then rising a row a second from the last of them
    EXPECT_EQ(Rows(), (std::vector<double>{2, 3}));
    Log(254, "[80ffff]Aya[] attacks.");
    EXPECT_EQ(Rows(), (std::vector<double>{2, 3, 5}));
    // The risen lines stay expired: only live lines get their two seconds back.
    EXPECT_LE(Window()->lines[0].life, 0.0);
    EXPECT_LE(Window()->lines[1].life, 0.0);
    Run(1.0, 0.25);
    EXPECT_EQ(Rows(), (std::vector<double>{1, 2, 5}));
    for (const auto& line : Window()->lines) EXPECT_FALSE(line.text->text.empty());
    EXPECT_EQ(cockpit->history.size(), 3u);

    // The turn that beats the bat: five lines at once fill the window from row 1 to 5,
    // the oldest lines giving way.
    for (const char* text : {"[ff8000]Cave Bat[] takes 8 damage.", "[ff8000]Cave Bat[] is defeated.",
                             "[80ffff]Aya[] gains 2 experience.", "[80ffff]Ruri[] gains 2 experience."})
        Log(254, text);
    EXPECT_EQ(Rows(), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Window()->lines.front().text->text, "[80ffff]Aya[] attacks.");
    EXPECT_EQ(cockpit->history.size(), 7u);
}

TEST_F(BattleLog, HistoryIsSortedBySerialAndDumpedAsPlainText) {
    Log(7, "  [FF4040]Slime[] was beaten.  ");
    Log(5, "<0:-4>Hero{3} attacks.");
    Log(7, "Second of seven.");
    std::ostringstream out;
    facade->log_history_text(out);
    EXPECT_EQ(out.str(), "5: Hero attacks.\r\n7: Slime was beaten.\r\n7: Second of seven.\r\n");
    // Equal texts share one buffer.
    Log(9, "Second of seven.");
    EXPECT_EQ(cockpit->history[2].text, cockpit->history[3].text);

    EXPECT_TRUE(cockpit->open_log_history(1, nullptr).lock());
    const auto saved = Interface::history_header_format();
    Interface::history_header_format() = [] { return std::string("%d lines"); };
    bool closed = false;
    auto window = cockpit->open_log_history(-1, [&] { closed = true; }).lock();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->menu->pending_row, 4);
    window->suicide();
    EXPECT_TRUE(closed);
    Interface::history_header_format() = saved;
}

TEST_F(BattleLog, PlainTextDropsMarkUpButNotTrailBytes) {
    struct row_t {
        std::string in, out;
    };
    for (const row_t& row : std::vector<row_t>{
             {"a<1,-2:3>b", "ab"},
             {"a<x>b", "a<x>b"},
             {"[FF0000]red[]", "red"},
             {"{1A}icon", "icon"},
             {"\\[kept\\]", "[kept]"},
             {std::string("nul\0byte", 8), "nulbyte"},
             {"\x83\x5B\x83\x7B", "\x83\x5B\x83\x7B"},  // trail bytes '[' and '{'
         }) {
        EXPECT_EQ(Interface::plain_log_text(row.in), row.out) << row.in;
    }
    EXPECT_EQ(Interface::trim_log_text("\x81\x40 a\x81\x40"), "a");
    EXPECT_EQ(Interface::trim_log_text("\x82\x20"), "\x82\x20");  // a trail byte 0x20 is no space
}

TEST_F(BattleLog, ClickWaitTakesPadButtonsOnlyWithoutATrigger) {
    FakeKeys keys;
    testing::FakeShell shell;
    struct row_t {
        uint32_t button;
        uint32_t triggers;
        const char* sound;  // null: the wait goes on
    };
    for (const row_t& row : std::vector<row_t>{
             {0, 0, "se001"},
             {3, 0, "se001"},
             {1, 0, "se002"},
             {2, 0, "se002"},
             {4, 0, nullptr},
             {0, 1, nullptr},
             {2, 2, nullptr},
         }) {
        keys.s.previous_pad = keys.s.pad = {};
        keys.s.pad.joy.buttons[row.button] = 0x80;
        keys.triggers = row.triggers;
        shell.sounds.clear();
        std::weak_ptr<Interface::click_wait_t> weak = Interface::make_click_wait(
            *core, [] {}, nullptr, 10.0);
        inputter::state_t s;
        s.input_allowed = 1;
        core->inputters.run(s);
        core->deferred.clear();
        EXPECT_EQ(weak.expired(), row.sound != nullptr) << row.button << "/" << row.triggers;
        if (row.sound) {
            EXPECT_EQ(shell.sounds, std::vector<std::string>{std::string(row.sound) + "@1.000000"});
        }
        if (auto w = weak.lock()) w->suicide();
    }
}

TEST_F(BattleLog, ClickWaitEndsOnInputTimeOutOrFilter) {
    FakeKeys keys;
    struct row_t {
        const char* name;
        std::vector<uint32_t> press;
        bool filter_passes;
        bool ends, calls_end;
    };
    const std::vector<row_t> rows = {
        {"enter", {0x1C}, true, true, true},          {"space cancels", {0x39}, true, true, true},
        {"escape cancels", {0x01}, true, true, true}, {"filter refuses", {}, false, true, false},
        {"no input", {}, true, false, false},
    };
    for (const auto& row : rows) {
        keys.frame({});
        keys.frame({});
        for (uint32_t k : row.press) keys.s.keys[k] = 0x80;
        int ended = 0;
        const bool pass = row.filter_passes;
        auto wait = Interface::make_click_wait(
            *core, [&] { ++ended; }, [pass](inputter::state_t&) { return pass; }, 10.0);
        std::weak_ptr<Interface::click_wait_t> weak = wait;
        wait.reset();
        inputter::state_t s;
        s.input_allowed = 1;
        core->inputters.run(s);
        core->deferred.clear();
        EXPECT_EQ(weak.expired(), row.ends) << row.name;
        EXPECT_EQ(ended, row.calls_end ? 1 : 0) << row.name;
        if (auto w = weak.lock()) w->suicide();
    }
    // Time-out 0: ends on the first foremost running step, with on_end.
    int ended = 0;
    std::weak_ptr<Interface::click_wait_t> weak = Interface::make_click_wait(
        *core, [&] { ++ended; }, nullptr, 0.0);
    Step(0.01, true, false);
    EXPECT_FALSE(weak.expired());
    Step(0.01);
    core->deferred.clear();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(ended, 1);
}

// The log window on the device: the lower-left corner of the screen.
class BattleLogDrawing : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        width_ = 320;
        height_ = 144;
        GraphicsTest::SetUp();
    }
};

TEST_F(BattleLogDrawing, LinesWithMarkUpOverTheBand) {
    Interface::install_cockpit();
    auto core = make_pre_shared<core::core_t>();
    auto facade = Interface::make_facade(core.get(), nullptr);
    auto* cockpit = static_cast<cockpit_t*>(facade->implement->cockpit.get());
    auto log = [&](const char* text) { cockpit->add_log(1, counted_string_t::from_cstr(text), {}); };
    log("Hero attacks.");
    log("[FF6060]Slime[] takes 12 damage.");
    log("[60C0FF]Hero[] levels up!");
    inputter::state_t s;
    s.step = 0.2;
    s.running = 1;
    core->advancers.for_each(s);
    auto window = cockpit->log_window.lock();
    ASSERT_TRUE(window);
    ASSERT_EQ(window->alpha, 1.0);

    draw::context_t context;
    auto shift = std::make_shared<d3d::Matrix>();
    d3d::MatrixTranslation(shift.get(), 0.0f, -576.0f, 0.0f);
    context.matrix = shift;
    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF406080u, 1.0f, 0);
    device()->BeginScene();
    Prepare2D();
    window->prepare(context);
    window->draw(context);
    device()->EndScene();
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "log_window.png", 24, 80));
    facade.reset();
    core.reset();
    Interface::cockpit_maker() = nullptr;
}

}  // namespace battle_log_test
}  // namespace quenlow::battle_testing
