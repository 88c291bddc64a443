// The backlog: what a page leaves as an entry, the view's navigation, the modes it
// switches off, and the view against a golden picture.
#include "scenario/windows/backlog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "olib/time_utils.h"
#include "scenario/layers/layer_commands.h"
#include "scenario/layers/scene_draw.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/message/speaker_voices.h"
#include "scenario/windows/script_window.h"
#include "sound/volume_settings.h"
#include "tests/graphics/golden.h"
#include "tests/scenario/message_fixture.h"
#include "tests/scenario/state_input.h"
#include "tests/support/log_capture.h"

namespace backlog_test {

namespace sc = quenlow::scenario;

class BacklogTest : public scenario_test::MessageTest {
protected:
    void SetUp() override {
        MessageTest::SetUp();
        sc::GetBacklog().Reset();
        sc::settings::adv_effect_enable = 0;
        sc::settings::msg_skip_low_cancel = 0;
        sc::ResetVoiceClasses();
    }
    void TearDown() override {
        sc::GetBacklog().Reset();
        sc::settings::msg_skip_low_cancel = 0;
        MessageTest::TearDown();
    }
    static void Record(int n) {
        for (int i = 0; i < n; ++i)
            sc::GetBacklog().RecordEntry("line " + std::to_string(i), "", nullptr, "");
    }
    static std::vector<int64_t> Slots() {
        const sc::CBacklogView* v = sc::GetBacklog().view();
        return {v->slots[0], v->slots[1], v->slots[2], v->slots[3]};
    }
    static size_t Top() { return sc::GetBacklog().view()->top; }
    static int32_t Cursor() { return sc::GetBacklog().view()->cursor; }
};

TEST_F(BacklogTest, WhatAPageLeaves) {
    sc::CBacklog& b = sc::GetBacklog();
    b.AddLine("\x81\x40\x81\x40");  // full-width spaces
    b.AddLine(" \t\r\n");
    b.Commit();
    EXPECT_TRUE(b.entries().empty()) << "a page of spaces leaves nothing";
    b.AddVoice("Mi_0001");
    b.Commit();
    ASSERT_EQ(b.entries().size(), 1u) << "a voiced page without text is kept";
    EXPECT_TRUE(b.current().voices.empty()) << "the next page starts empty";
    // System flag 6 turns recording off.
    sc::SceneState().system_flags[6] = 1;
    b.AddLine("unrecorded");
    b.Commit();
    EXPECT_EQ(b.entries().size(), 1u);
    sc::SceneState().system_flags[6] = 0;
    // A page typed through the scene's functions becomes an entry once it is drawn.
    ASSERT_EQ(Run("_name('Aya') _text('The cave lies open.') _page(1, 0, false)"), "");
    Frame();
    Frame();
    ASSERT_EQ(b.entries().size(), 2u);
    EXPECT_EQ(b.entries().back().name, "Aya");
    EXPECT_EQ(b.entries().back().lines, std::vector<std::string>{"The cave lies open."});
}

// A page that cannot be laid out writes the backlog to the log beside its text.
TEST_F(BacklogTest, APageThatCannotBeLaidOutDumpsTheBacklog) {
    Record(1);
    // A window wider than any texture cannot be laid out.
    sc::scene_screen.right = sc::scene_screen.client_width = 1 << 16;
    testing_support::LogCapture log;
    ASSERT_EQ(Run("_text('Too wide.') _page(2, 0, false)"), "");
    EXPECT_TRUE(log.contains("script:_text: warning. Too wide."));
    EXPECT_TRUE(log.contains(" msg   : line 0")) << "the newest entry";
}

TEST_F(BacklogTest, TenEntriesOpenAtTheNewestAndPageUpward) {
    Record(10);
    sc::CBacklog& b = sc::GetBacklog();
    b.Open(false);
    EXPECT_EQ(Slots(), (std::vector<int64_t>{6, 7, 8, 9}));
    EXPECT_EQ(Cursor(), 3);
    EXPECT_TRUE(b.view()->up_enabled);
    EXPECT_FALSE(b.view()->down_enabled);
    EXPECT_EQ(b.view()->scroll_range, 6);
    EXPECT_TRUE(b.ScrollUp(3));  // Home
    EXPECT_EQ(Slots(), (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(Cursor(), 0);
    ASSERT_TRUE(b.ScrollTo(5));
    b.ScrollUp(2);
    EXPECT_EQ(Top(), 2u);
    ASSERT_TRUE(b.ScrollTo(1));
    b.ScrollUp(2);
    EXPECT_EQ(Top(), 0u);
    // A wheel line at the top with the cursor below moves the cursor; a key line too.
    b.ScrollDown(3);
    EXPECT_EQ(Top(), 6u);
    EXPECT_EQ(Cursor(), 3);
    b.ScrollUp(1);
    EXPECT_EQ(Top(), 5u) << "the wheel scrolls the list";
    b.ScrollUp(0);
    EXPECT_EQ(Cursor(), 2) << "a key moves the cursor";
    // Entries recorded while the view is open are dropped.
    Record(1);
    EXPECT_EQ(b.entries().size(), 10u);
}

TEST_F(BacklogTest, ThreeEntriesCloseOnALineDownPastTheNewest) {
    Record(3);
    sc::CBacklog& b = sc::GetBacklog();
    b.Open(true);
    EXPECT_EQ(Slots(), (std::vector<int64_t>{0, 1, 2, -1}));
    EXPECT_EQ(Cursor(), 0);
    EXPECT_FALSE(b.view()->up_enabled || b.view()->down_enabled);
    b.ScrollDown(0);
    b.ScrollDown(0);
    EXPECT_EQ(Cursor(), 2);
    EXPECT_TRUE(b.IsOpen());
    b.ScrollDown(0);
    EXPECT_FALSE(b.IsOpen());
    b.Draw();  // without scene effects the closed view goes at once
    EXPECT_EQ(b.view(), nullptr);
}

TEST_F(BacklogTest, OpeningEndsAutoModeAndSkipUnlessLowCancel) {
    Record(2);
    sc::CBacklog& b = sc::GetBacklog();
    sc::SceneState().auto_mode = 1;
    sc::SceneState().skip_requested = 1;
    b.Open(false);
    EXPECT_EQ(sc::SceneState().auto_mode, 0);
    EXPECT_EQ(sc::SceneState().skip_requested, 0);
    b.Close();
    sc::settings::msg_skip_low_cancel = 1;
    sc::SceneState().skip_requested = 1;
    b.Open(false);
    EXPECT_EQ(sc::SceneState().skip_requested, 1);
    // Switching auto mode on closes the view.
    sc::ToggleAutoMode();
    EXPECT_EQ(sc::SceneState().auto_mode, 1);
    EXPECT_FALSE(b.IsOpen());
    // Flag 5 locks the backlog; setting it while open closes the view.
    b.Open(false);
    ASSERT_EQ(Run("_SetSystemFlag(5, true)"), "");
    EXPECT_FALSE(b.IsOpen());
    EXPECT_FALSE(sc::BacklogMayOpen());
}

TEST_F(BacklogTest, TheViewOverTheScene) {
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF708090u, -1, 480.0f, 270.0f), S_OK);
    sc::CBacklog& b = sc::GetBacklog();
    b.RecordEntry("The moon is up.", "Aya", "Me_0001", "");
    b.RecordEntry("Stay close behind me.", "Aya", nullptr, "");
    b.RecordEntry("Yes", "Ruri", nullptr, "");
    b.Open(false);
    b.ScrollUp(0);
    EXPECT_TRUE(b.SlotHasPlayableVoice(0));
    EXPECT_FALSE(b.SlotHasPlayableVoice(1));
    EXPECT_TRUE(graphics_test::MatchesGolden(Frame(), "backlog_view.png", 2, 40));
    // A voice whose class is switched off shows no mark.
    sc::ApplyVoiceSwitch(1191, false);
    EXPECT_FALSE(b.SlotHasPlayableVoice(0));
}

// An entry kept in a font twice the window's keeps its lines apart: each line goes
// lower by the line height and the font's extra height.
TEST_F(BacklogTest, AnEntryInALargerFontKeepsItsLinesApart) {
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF000000u, -1, 480.0f, 270.0f), S_OK);
    sc::MessageWindow& w = sc::CurrentWindow();
    w.use_default_desc = false;  // as `_font` leaves the window
    w.text_desc = sc::DefaultMessageFontDesc();
    w.text_desc.lf.lfHeight *= 2;
    sc::CBacklog& b = sc::GetBacklog();
    b.Commit();  // the next entry takes the window's font
    b.AddLine("\x81\x79\x82\xA0\x82\xA0\x81\x7A");  // 「ああ」
    b.AddLine("\x81\x79\x82\xA2\x82\xA2\x81\x7A");  // 「いい」
    b.Commit();
    sc::ResetMessageWindows();
    b.Open(false);
    const d3d::ArgbImage image = Frame();
    const sc::scene_screen_t& screen = sc::scene_screen;
    // Bands of rows holding the words' light grey and white (a gap of three rows or more
    // between two), from the first slot down.
    int32_t bands = 0, blank = 3;
    for (int32_t y = screen.top; y < screen.bottom; ++y) {
        bool ink = false;
        for (int32_t x = screen.left; x < screen.right && !ink; ++x) {
            const uint32_t p = At(image, x, y);
            ink = (p & 0xFF) > 0xA0 && (p >> 8 & 0xFF) > 0xA0 && (p >> 16 & 0xFF) > 0xA0;
        }
        if (ink && blank >= 3) ++bands;
        blank = ink ? 0 : blank + 1;
    }
    EXPECT_EQ(bands, 2) << "two lines, one above the other";
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "backlog_large_font.png", 2, 40));
}

TEST_F(BacklogTest, TheScrollPartsMoveTheView) {
    WritePicture("frame4", 32, 32, std::vector<uint32_t>(1024, 0xFFC0C0C0u));
    Record(10);
    sc::CBacklog& b = sc::GetBacklog();
    sc::ScriptWindow menu;
    b.Open(false);
    EXPECT_TRUE(menu.flags & sc::ScriptWindow::kHidden) << "the view hides the script windows";
    scenario_test::StateInput input;
    double step = 0.02;
    bool consumed = false;
    auto click = [&](int32_t x, int32_t y) {
        input.Mouse(true);
        consumed = false;
        b.HandleInput(x, y, step, consumed);
        input.Mouse(false);
        b.HandleInput(x, y, step, consumed);
    };
    sc::backlog_scroll_parts_t parts = sc::BacklogScrollParts(*b.view());
    ASSERT_GT(parts.thumb.right, parts.thumb.left);
    EXPECT_EQ(parts.down.right, parts.down.left) << "no down button at the newest entries";
    click(parts.up.left + 2, parts.up.top + 2);
    EXPECT_EQ(Top(), 5u) << "the up button moves the list, not the cursor";
    EXPECT_EQ(Cursor(), 3);
    parts = sc::BacklogScrollParts(*b.view());
    click(parts.thumb.left + 2, parts.track_start + 1);
    EXPECT_EQ(Top(), 2u) << "the bar above the thumb pages up";
    // Dragging the thumb to the end of the track shows the newest entries.
    parts = sc::BacklogScrollParts(*b.view());
    input.Mouse(true);
    consumed = false;
    b.HandleInput(parts.thumb.left + 2, parts.thumb.top + 2, step, consumed);
    input.Mouse(true);
    consumed = false;
    b.HandleInput(parts.thumb.left + 2, parts.thumb.top + 2 + parts.track_length, step, consumed);
    EXPECT_EQ(Top(), 6u);
    input.Mouse(false);
    b.HandleInput(0, 0, step, consumed);
    b.Close();
    EXPECT_FALSE(menu.flags & sc::ScriptWindow::kHidden);
    EXPECT_EQ(sc::ScriptWindow::Active(), &menu) << "the last hidden window leads again";
}

}  // namespace backlog_test
