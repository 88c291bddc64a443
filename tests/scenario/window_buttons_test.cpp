// The message window's buttons: when each is enabled, what a click runs, the walk
// along the row by keys with their repeat, the slide-out,
// the wait mark's mode animations, and the window with its buttons against a golden
// picture.
#include "scenario/windows/window_buttons.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/shell_services.h"
#include "menu/menu2.h"
#include "olib/time_utils.h"
#include "scenario/process/script_process.h"
#include "scenario/windows/script_window.h"
#include "tests/graphics/golden.h"
#include "tests/scenario/message_fixture.h"
#include "tests/scenario/state_input.h"

namespace window_buttons_test {

namespace sc = quenlow::scenario;

using ButtonInput = scenario_test::StateInput;

// A constant clock: SetUp installs it and TearDown removes it. Time passes in a test through the
// steps it hands over, such as the 0.1 given to UpdateButtonAutoHide or the 0.15 given to Advance.
double ClockAtZero() {
    return 0.0;
}
// Together with NoQuickSave, the two answers a test can plug into
// SystemMenuLink().quick_save_exists; no save file is needed for either.
bool QuickSaveThere() {
    return true;
}
bool NoQuickSave() {
    return false;
}
// Global, so it outlives each test: SetUp empties it, or the empty() check after a dropped press
// could see commands from an earlier test.
std::vector<uint32_t> g_commands;
// Plugged in as save_load_command. It keeps the command number, drops the second argument and
// reports success, so tests can check which command ran but not what argument came with it.
bool RecordCommand(uint32_t command, int32_t) {
    g_commands.push_back(command);
    return true;
}

class ButtonsTest : public scenario_test::MessageTest {
protected:
    // The base goes first because WriteButtonSprite writes into the inherited sandbox_. Backlog,
    // menu link and settings are globals, so they are put back to a known start here and again in
    // TearDown.
    void SetUp() override {
        MessageTest::SetUp();
        SetClockOverride(&ClockAtZero);
        sc::GetBacklog().Reset();
        sc::SystemMenuLink() = {};
        sc::settings::adv_effect_enable = 0;
        // With auto-hide off the row stays fully out; only the slide-out test turns it on.
        sc::settings::msg_btn_auto_hide = 0;
        g_commands.clear();
        WriteButtonSprite();
    }
    void TearDown() override {
        sc::GetBacklog().Reset();
        sc::SystemMenuLink() = {};
        sc::settings::msg_btn_auto_hide = 0;
        SetClockOverride(nullptr);
        MessageTest::TearDown();
    }
    // "message": a strip for the frame and, for each of the eight buttons, a 24 × 12
    // cell per state (rows: enable blue, over yellow, down orange, disable grey) with
    // a light bar as wide as the button's number, in a row at the window's bottom right.
    void WriteButtonSprite() {
        static const uint32_t kRows[4] = {0xFF3060A0u, 0xFFE0C040u, 0xFFE06020u, 0xFF505050u};
        // 192 is eight cells of 24, and 52 is four state rows of 12 plus the 4 lines of the frame
        // strip.
        std::vector<uint32_t> p(192 * 52, 0);
        for (uint32_t y = 0; y < 48; ++y)
            for (uint32_t x = 0; x < 192; ++x) {
                const uint32_t col = x / 24, cx = x % 24, cy = y % 12;
                // The bar starts at cx 2 and is 2 + 2 * col wide: 2 pixels for column 0, 16 for
                // column 7, which ends at cx 17 and stays clear of the right edge at 23.
                const bool bar = cy >= 4 && cy < 8 && cx >= 2 && cx < 4 + 2 * col;
                const bool edge = cx == 0 || cx == 23 || cy == 0 || cy == 11;
                // The black edge wins over the bar, and the bar over the state colour. Pixel (50,
                // 17) has col 2, cx 2, cy 5, so it is bar; (60, 17) has cx 12, past the bar's end
                // at 8, so it takes row 1's yellow.
                p[y * 192 + x] = edge ? 0xFF000000u : bar ? 0xFFF0F0F0u : kRows[y / 12];
            }
        for (uint32_t y = 48; y < 52; ++y)
            for (uint32_t x = 0; x < 192; ++x) p[y * 192 + x] = 0xC0A0E0FFu;
        const auto png = Png(192, 52, p, true);
        sandbox_.WriteFile("program/sprite/buttons.png", std::string(png.begin(), png.end()));
        // The order must match the columns painted above, since kNames[col] ties a cell to its
        // button; kStates follows kRows in the same way.
        static const char* kNames[8] = {"SKIP", "AUTO", "LOG", "MENU", "SAVE", "QSAVE", "LOAD", "QLOAD"};
        static const char* kStates[4] = {"ENABLE", "OVER", "DOWN", "DISABLE"};
        graphics_test::SpriteFile f;
        f.textures = {{"buttons.png", 0}};
        // Frame number 40 keeps the strip's part clear of the buttons, which use 1 to 32.
        f.parts.push_back({0, 40, 0, 48, 192, 4, 144, -52});
        f.animations.push_back({"FRAME", "s100 p40"});
        for (int16_t row = 0; row < 4; ++row)
            for (int16_t col = 0; col < 8; ++col) {
                // Numbers run along a row, then down: AUTO (col 1) in DOWN (row 2) gets 1 + 16 + 1
                // = 18, and its animation AUTO_DOWN shows p18.
                const auto frame = static_cast<uint16_t>(1 + row * 8 + col);
                // The last two values depend on the column alone, so a button stays in place when
                // its state changes. A step of 26 for cells 24 wide leaves a gap of 2 between
                // neighbours.
                f.parts.push_back({0, frame, static_cast<int16_t>(col * 24), static_cast<int16_t>(row * 12),
                                   24, 12, static_cast<int16_t>(262 + col * 26), -16});
                f.animations.push_back(
                    {std::string(kNames[col]) + "_" + kStates[row], "s100 p" + std::to_string(frame)});
            }
        WriteSprite("message", f);
    }
    // A page on screen with the buttons cut from the frame.
    void Page() {
        // The ASSERT macros return from the function they stand in, which is why Page returns
        // void.
        ASSERT_EQ(sc::ShowPicture("", "", 0xFF506070u, -1, 480.0f, 270.0f), S_OK);
        ASSERT_EQ(Run("_text('The cave waits.') _page(1, 0, false)"), "");
        Frame();
        // Tests set their flags and menu links before calling Page, so that these passes already
        // see them.
        for (int i = 0; i < 8; ++i) sc::UpdateButtonEnables();
    }
    static d3d::Rect Rect(int i) { return sc::ButtonBar().buttons[i].rect; }
    // The middle keeps a pointer off the borders, where right and bottom count as outside: edges
    // 10 and 34 give 22.
    static int32_t MidX(int i) { return (Rect(i).left + Rect(i).right) / 2; }
    static int32_t MidY(int i) { return (Rect(i).top + Rect(i).bottom) / 2; }
};

TEST_F(ButtonsTest, WhenEachButtonIsEnabled) {
    auto flag = [](int n, int on) { sc::SceneState().system_flags[n] = static_cast<uint8_t>(on); };
    // One case: setup makes only the changes that differ from a cleared state with a scene on top,
    // and enabled is the expected answer.
    struct row_t {
        const char* what;
        std::function<void()> setup;
        int32_t index;
        bool enabled;
    };
    const std::vector<row_t> rows = {
        {"skip in a plain scene", [] {}, sc::kSkip, true},
        {"skip refused", [] { sc::SceneState().skip_disabled = 1; }, sc::kSkip, false},
        {"a running skip can be switched off",
         [] { sc::SceneState().skip_disabled = 1, sc::SceneState().skip_requested = 1; }, sc::kSkip, true},
        {"input locked", [] { sc::SceneState().input_locked = 1; }, sc::kAuto, false},
        {"a running auto mode", [] { sc::SceneState().input_locked = 1, sc::SceneState().auto_mode = 1; },
         sc::kAuto, true},
        {"log without entries", [] {}, sc::kLog, false},
        {"log with an entry", [] { sc::GetBacklog().RecordEntry("a", "", nullptr, ""); }, sc::kLog, true},
        {"log locked", [&] { sc::GetBacklog().RecordEntry("a", "", nullptr, ""), flag(5, 1); }, sc::kLog,
         false},
        {"menu without a system menu", [] {}, sc::kMenu, false},
        {"menu", [] { sc::SystemMenuLink().can_toggle_system_menu = [] { return true; }; }, sc::kMenu, true},
        {"quick save needs flag 1",
         [&] { sc::SystemMenuLink().save_load_command = &RecordCommand, flag(1, 0); }, sc::kQuickSave, false},
        {"quick save", [&] { sc::SystemMenuLink().save_load_command = &RecordCommand, flag(1, 1); },
         sc::kQuickSave, true},
        {"quick load without a quick save",
         [&] {
             // This case and the next differ only in quick_save_exists, so the refusal comes from
             // the missing quick save and not from the link or flag 0.
             sc::SystemMenuLink().save_load_command = &RecordCommand;
             sc::SystemMenuLink().quick_save_exists = &NoQuickSave;
             flag(0, 1);
         },
         sc::kQuickLoad, false},
        {"quick load",
         [&] {
             sc::SystemMenuLink().save_load_command = &RecordCommand;
             sc::SystemMenuLink().quick_save_exists = &QuickSaveThere;
             flag(0, 1);
         },
         sc::kQuickLoad, true},
        {"a script window shows", [] {}, sc::kSkip, false},
    };
    for (const row_t& row : rows) {
        // Clearing comes before setup, so no case inherits from the one before and the order of
        // the table does not matter.
        sc::SceneState() = {};
        sc::GetBacklog().Reset();
        sc::SystemMenuLink() = {};
        // Lives for one pass of the loop. The buttons need a scene on top, as the check after the
        // loop shows once the last one is gone.
        sc::CScriptProcess scene;
        row.setup();
        std::unique_ptr<sc::ScriptWindow> window;
        // The window must still exist when IsButtonEnabled is asked, so it is made here and not in
        // setup, where a local would be gone on return. The case is found by its text: change the
        // text in both places.
        if (std::string(row.what) == "a script window shows") window = std::make_unique<sc::ScriptWindow>();
        EXPECT_EQ(sc::IsButtonEnabled(row.index), row.enabled) << row.what;
    }
    sc::SceneState() = {};
    EXPECT_FALSE(sc::IsButtonEnabled(sc::kSkip)) << "no scene on top";
}

TEST_F(ButtonsTest, AClickRunsTheButtonUnderThePointer) {
    ButtonInput input;
    sc::CScriptProcess scene;
    sc::SceneState().system_flags[1] = 1;
    // quick_save_exists and flag 0 stay unset, which leaves quick load disabled for the last click
    // of this test.
    sc::SystemMenuLink().save_load_command = &RecordCommand;
    Page();
    // MidX and MidY mean nothing until the button has a rectangle, so this stops the test before
    // any click.
    ASSERT_TRUE(sc::ButtonBar().buttons[sc::kAuto].rect_known());
    EXPECT_EQ(sc::ButtonBar().side, 2) << "a row at the bottom";
    // Set back to false before each call, so that a true can only come from that call.
    bool consumed = false;
    input.Mouse(true);
    sc::HandleButtonInput(consumed, MidX(sc::kAuto), MidY(sc::kAuto));
    EXPECT_TRUE(consumed);
    EXPECT_EQ(sc::ButtonBar().buttons[sc::kAuto].state, 2);
    EXPECT_EQ(sc::SceneState().auto_mode, 0) << "nothing runs before the release";
    input.Mouse(false);
    consumed = false;
    sc::HandleButtonInput(consumed, MidX(sc::kAuto), MidY(sc::kAuto));
    EXPECT_TRUE(consumed);
    EXPECT_EQ(sc::SceneState().auto_mode, 1);
    EXPECT_EQ(sc::ButtonBar().buttons[sc::kAuto].state, 3) << "the running mode's button stays down";
    // Moving off a pressed button lets it go without running it.
    input.Mouse(true);
    consumed = false;
    sc::HandleButtonInput(consumed, MidX(sc::kQuickSave), MidY(sc::kQuickSave));
    // The mouse button is still held while the pointer goes to (5, 5), away from the row. That
    // move drops the press, so the release back over quick save below is no click.
    input.Mouse(true);
    consumed = false;
    sc::HandleButtonInput(consumed, 5, 5);
    input.Mouse(false);
    consumed = false;
    sc::HandleButtonInput(consumed, MidX(sc::kQuickSave), MidY(sc::kQuickSave));
    EXPECT_TRUE(g_commands.empty());
    // The same button with an unbroken press and release: it shows that the empty list above was
    // due to the move, not to a command that could not run.
    input.Mouse(true);
    consumed = false;
    sc::HandleButtonInput(consumed, MidX(sc::kQuickSave), MidY(sc::kQuickSave));
    input.Mouse(false);
    consumed = false;
    sc::HandleButtonInput(consumed, MidX(sc::kQuickSave), MidY(sc::kQuickSave));
    EXPECT_EQ(g_commands, std::vector<uint32_t>{40400}) << "the quick save writes slot 0 without asking";
    // A disabled button takes the click and does nothing.
    input.Mouse(true);
    consumed = false;
    sc::HandleButtonInput(consumed, MidX(sc::kQuickLoad), MidY(sc::kQuickLoad));
    EXPECT_TRUE(consumed);
    // The click is consumed, yet no button is recorded as pressed, so a later release has nothing
    // to run.
    EXPECT_EQ(sc::ButtonBar().pressed, -1);
    EXPECT_FALSE(sc::RunButtonCommand(sc::kQuickLoad + 2, true)) << "no such command";
}

// Right and Left walk along the row from the button under the pointer, round its
// ends; a held key acts at once, again after the repeat delay, then every interval,
// and a key let go and pressed again acts at once and waits the delay again.
TEST_F(ButtonsTest, LeftAndRightWalkTheRowWithTheKeyRepeat) {
    ButtonInput input;
    // The delay runs out halfway between two frames, so small rounding errors in the summed time
    // cannot shift the step to another frame.
    input.state.repeat_delay = 0.075;    // 4.5 frames of 1/60 s: the fifth frame after
    input.state.repeat_interval = 0.05;  // 3 frames
    sc::CScriptProcess scene;
    // Every button enabled: the keys walk only between enabled ones.
    sc::GetBacklog().RecordEntry("a", "", nullptr, "");
    sc::SystemMenuLink().can_toggle_system_menu = [] { return true; };
    sc::SystemMenuLink().save_load_command = &RecordCommand;
    sc::SystemMenuLink().quick_save_exists = &QuickSaveThere;
    sc::SystemMenuLink().open_save_menu = sc::SystemMenuLink().open_load_menu = [] {};
    sc::SceneState().system_flags[0] = sc::SceneState().system_flags[1] = 1;
    Page();
    for (int32_t b = 0; b < 8; ++b) ASSERT_TRUE(sc::IsButtonEnabled(b)) << b;
    int32_t x = MidX(sc::kSkip), y = MidY(sc::kSkip);
    // The walk moves the pointer through the menu2::pointer hooks. Writing the target into x and y
    // makes the next HandleButtonInput call start from the new button; both hooks share this, so a
    // glide lands at once too.
    const auto moved_to = [&](int32_t to_x, int32_t to_y) { x = to_x, y = to_y; };
    menu2::pointer::glide_to = moved_to;
    menu2::pointer::set_at_once = moved_to;
    constexpr uint8_t kLeft = 0xCB, kRight = 0xCD;
    // The button under the pointer (enabled or not) after each frame with `key` held
    // (0: none).
    const auto frames = [&](uint8_t key, int n) {
        std::vector<int32_t> at;
        for (int i = 0; i < n; ++i) {
            input.Next();
            // Both arrows are cleared first, so a key of 0 gives a frame with neither held, which
            // ends the repeat.
            input.state.keys[kLeft] = input.state.keys[kRight] = 0;
            if (key) input.state.keys[key] = 0x80;
            bool consumed = false;
            sc::HandleButtonInput(consumed, x, y);
            // Stays -1 if the pointer is over no button, for instance in a gap. The place is read
            // after the input is handled, so a step shows up in the frame that made it.
            at.push_back(-1);
            for (int32_t b = 0; b < 8; ++b)
                if (x >= Rect(b).left && x < Rect(b).right && y >= Rect(b).top && y < Rect(b).bottom)
                    at.back() = b;
        }
        return at;
    };
    const int32_t S = sc::kSkip, A = sc::kAuto, L = sc::kLog, M = sc::kMenu, Q = sc::kQuickLoad;
    // Steps fall on frames 1, 6, 9 and 12: at once, five frames later for the delay, then every
    // three.
    EXPECT_EQ(frames(kRight, 12), (std::vector<int32_t>{A, A, A, A, A, L, L, L, M, M, M, sc::kSave}));
    frames(0, 1);
    EXPECT_EQ(frames(kLeft, 7), (std::vector<int32_t>{M, M, M, M, M, L, L})) << "the delay again";
    frames(0, 1);
    // Three frames are shorter than the delay, so only the first press moves.
    EXPECT_EQ(frames(kLeft, 3), (std::vector<int32_t>{A, A, A}));
    frames(0, 1);
    EXPECT_EQ(frames(kLeft, 1), std::vector<int32_t>{S});
    frames(0, 1);
    EXPECT_EQ(frames(kLeft, 1), std::vector<int32_t>{Q}) << "round the left end";
    frames(0, 1);
    EXPECT_EQ(frames(kRight, 1), std::vector<int32_t>{S}) << "round the right end";
    // The hooks are global and hold references to this test's x and y, so they must be cleared
    // before it returns. Only EXPECT checks stand between setting and clearing; an ASSERT there
    // could leave early and skip this.
    menu2::pointer::glide_to = nullptr;
    menu2::pointer::set_at_once = nullptr;
}

TEST_F(ButtonsTest, TheRowSlidesOutWhileThePointerIsAway) {
    sc::CScriptProcess scene;
    Page();
    sc::settings::msg_btn_auto_hide = 1;
    sc::ButtonBar().visibility = 1.0;
    sc::UpdateButtonAutoHide(10, 10, 0.1);
    // A step of 0.1 moves the visibility by 0.5, so the whole slide takes 0.2.
    EXPECT_DOUBLE_EQ(sc::ButtonBar().visibility, 0.5);
    sc::UpdateButtonAutoHide(10, 10, 0.1);
    EXPECT_DOUBLE_EQ(sc::ButtonBar().visibility, 0.0);
    // The zone reaches the bottom edge: below the buttons counts as near them.
    sc::UpdateButtonAutoHide(MidX(sc::kLog), 269, 0.1);
    EXPECT_DOUBLE_EQ(sc::ButtonBar().visibility, 0.5);
    EXPECT_EQ(sc::UpdateButtonHover(MidX(sc::kSkip), MidY(sc::kSkip), false), sc::kNoButton)
        << "a half-hidden row takes no hover";
    sc::settings::msg_btn_auto_hide = 0;
    sc::UpdateButtonAutoHide(10, 10, 0.1);
    // The pointer is still away at (10, 10), yet the row comes back: with the setting off its
    // place no longer counts.
    EXPECT_DOUBLE_EQ(sc::ButtonBar().visibility, 1.0);
    // The same point that was refused at 0.5 is accepted now, so the refusal came from the
    // visibility alone.
    EXPECT_EQ(sc::UpdateButtonHover(MidX(sc::kSkip), MidY(sc::kSkip), false), sc::kSkip);
}

TEST_F(ButtonsTest, TheWaitMarkShowsTheMode) {
    graphics_test::SpriteFile mark = TwoCells({{"STANDARD", "s100 p1"},
                                               {"AUTO_BEGIN", "s100 p2"},
                                               {"AUTO", "s100 p1-2"},
                                               {"AUTO_END", "s100 p2"},
                                               {"SKIP_BEGIN", "s100 p2"},
                                               {"SKIP", "s100 p1-2"},
                                               {"SKIP_END", "s100 p2"}});
    WriteSprite("dibo", mark);
    // The mark's sprite can be fetched after this draw, even without ShowWaitMark, as the backlog
    // test does; the sprite file has to be written first.
    sc::DrawWaitMark();
    sc::ShowWaitMark(true);
    ISprite* sprite = sc::WaitMarkSprite();
    ASSERT_NE(sprite, nullptr);
    sc::UpdateModeMark();
    EXPECT_EQ(sprite->animation_name, "STANDARD");
    sc::SceneState().auto_mode = 1;
    sc::UpdateModeMark();
    EXPECT_EQ(sprite->animation_name, "AUTO_BEGIN");
    // AUTO_BEGIN is a single picture at s100, so 0.15 runs past its end.
    sprite->Advance(0.15);
    EXPECT_EQ(sprite->animation_name, "AUTO") << "the begin goes on into the loop";
    // A second update in an unchanged mode must leave the loop alone and not start AUTO_BEGIN
    // again.
    sc::UpdateModeMark();
    EXPECT_EQ(sprite->animation_name, "AUTO");
    sc::SceneState().auto_mode = 0;
    sc::UpdateModeMark();
    EXPECT_EQ(sprite->animation_name, "AUTO_END");
    sprite->Advance(0.15);
    // The end animation falls back to STANDARD by itself, with no further UpdateModeMark.
    EXPECT_EQ(sprite->animation_name, "STANDARD");
}

// Opening the backlog ends auto mode and a requested skip: the mark stops showing
// the mode that ended.
TEST_F(ButtonsTest, OpeningTheBacklogEndsTheModesMark) {
    // The looping AUTO and SKIP are left out, since this test never advances the sprite past a
    // begin.
    graphics_test::SpriteFile mark = TwoCells({{"STANDARD", "s100 p1"},
                                               {"AUTO_BEGIN", "s100 p2"},
                                               {"AUTO_END", "s100 p2"},
                                               {"SKIP_BEGIN", "s100 p2"},
                                               {"SKIP_END", "s100 p2"}});
    WriteSprite("dibo", mark);
    sc::DrawWaitMark();
    ISprite* sprite = sc::WaitMarkSprite();
    ASSERT_NE(sprite, nullptr);
    sc::GetBacklog().RecordEntry("a line", "", nullptr, "");
    for (const bool autom : {true, false}) {
        sc::ShowWaitMark(true);
        if (autom)
            sc::SceneState().auto_mode = 1;
        else
            sc::SceneState().skip_requested = 1, quenlow::app::skip_mode = 1;
        // The mark has to be in the mode's begin before the backlog opens, or there would be no
        // mode for it to end.
        sc::UpdateModeMark();
        ASSERT_EQ(sprite->animation_name, autom ? "AUTO_BEGIN" : "SKIP_BEGIN");
        // Nothing calls UpdateModeMark between this and the check, so Open itself has to bring the
        // mark up to date.
        sc::GetBacklog().Open(false);
        EXPECT_EQ(sprite->animation_name, autom ? "AUTO_END" : "SKIP_END");
        EXPECT_EQ(quenlow::app::skip_mode, 0);
        // Closed again so that the skip pass opens it afresh; auto_mode was already ended by the
        // first Open.
        sc::GetBacklog().Close();
    }
}

TEST_F(ButtonsTest, TheWindowWithItsButtons) {
    sc::CScriptProcess scene;
    // With this flag and the link below quick save is enabled, while log, menu and quick load stay
    // disabled, so the picture holds both kinds.
    sc::SceneState().system_flags[1] = 1;
    sc::SystemMenuLink().save_load_command = &RecordCommand;
    Page();
    // Needs the rectangles from Page and must come before the Frame below, so that auto is drawn
    // as hovered.
    sc::UpdateButtonHover(MidX(sc::kAuto), MidY(sc::kAuto), false);
    EXPECT_TRUE(graphics_test::MatchesGolden(Frame(), "message_window_buttons.png", 2, 40));
}

}  // namespace window_buttons_test
