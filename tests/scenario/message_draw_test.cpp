// The message windows against golden pictures: the lower window with a speaker's
// name, a ruby group and a colour tag over a scene, and two-window mode with the
// page before dimmed in the window that is no longer current.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "olib/time_utils.h"
#include "platform/os/text.h"
#include "scenario/layers/layer_commands.h"
#include "scenario/layers/scene_draw.h"
#include "tests/graphics/golden.h"
#include "tests/scenario/message_fixture.h"

namespace message_draw_test {

namespace sc = quenlow::scenario;

std::string SjisOf(const char* utf8) {
    std::string out;
    EXPECT_TRUE(platform::os::WideToMultiByte(932, platform::os::WideFromUtf8(utf8), out));
    return out;
}

double ClockAtZero() {
    return 0.0;
}

class WindowDrawTest : public scenario_test::MessageTest {
protected:
    void SetUp() override {
        MessageTest::SetUp();
        sc::settings::window_colour = 0xC0102040u;
        SetClockOverride(&ClockAtZero);  // the wait mark's bob at rest
    }
    void TearDown() override {
        SetClockOverride(nullptr);
        MessageTest::TearDown();
    }
    void Call(const char* function, const char* utf8) {
        const std::string text = SjisOf(utf8);
        lua_getglobal(state_, function);
        lua_pushlstring(state_, text.data(), text.size());
        ASSERT_EQ(lua_pcall(state_, 1, 0, 0), 0) << lua_tostring(state_, -1);
    }
};

TEST_F(WindowDrawTest, TheLowerWindowWithANameRubyAndColour) {
    // A dusky backdrop: the band and the darkened outlines must show against it.
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF708090u, -1, 480.0f, 270.0f), S_OK);
    Call("_name", "アヤ");
    Call("_text", "「[ff6060]{洞窟/どうくつ}[]の奥へ、進みましょう。」");
    ASSERT_EQ(Run("_page(1, 0, false)"), "");
    EXPECT_TRUE(graphics_test::MatchesGolden(Frame(), "message_lower_window.png", 2, 40));
}

// The wait mark stands behind the text while it follows the text, else at the window's
// own wait-mark point.
TEST_F(WindowDrawTest, TheWaitMarkFollowsTheTextOnlyWhenTold) {
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF000000u, -1, 480.0f, 270.0f), S_OK);
    const auto white_near_mark_point = [this] {
        const d3d::ArgbImage image = BackBuffer();
        const sc::MessageWindow& w = sc::CurrentWindow();
        const int32_t l = 13, x0 = w.text_points[0].x, y0 = w.text_points[0].y;
        int count = 0;
        for (int32_t y = y0 - l; y < y0 + 2 * l; ++y)
            for (int32_t x = x0 - 2 * l; x < x0 + l; ++x)
                if (x >= 0 && y >= 0 && x < 480 && y < 270 && (At(image, x, y) & 0xFFFFFFu) == 0xFFFFFFu)
                    ++count;
        return count;
    };
    for (const bool follows : {true, false}) {
        SCOPED_TRACE(follows);
        sc::ResetMessageWindows();
        sc::MessagePage().mark_follows = follows;  // as `_SetEnterCursor` sets it
        Call("_text", "「あ」");
        ASSERT_EQ(Run("_page(1, 0, false)"), "");
        Frame();
        if (follows) {
            EXPECT_EQ(white_near_mark_point(), 0);
        } else {
            EXPECT_GT(white_near_mark_point(), 4);
        }
    }
    sc::MessagePage().mark_follows = true;
}

// With a text draw point the page's words (and the wait mark behind them) stand at that
// point of the design screen, away from the window.
TEST_F(WindowDrawTest, TheTextStandsAtTheScriptsDrawPoint) {
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF000000u, -1, 480.0f, 270.0f), S_OK);
    sc::MessagePage().text_point_x = 200;  // as `_SetTextDrawPoint(200, 100)` leaves it
    sc::MessagePage().text_point_y = 100;
    Call("_text", "「ここに」");
    ASSERT_EQ(Run("_page(1, 0, false)"), "");
    const d3d::ArgbImage image = Frame();
    int32_t left = 480, top = 270, bottom = 0;
    for (int32_t y = 0; y < 270; ++y)
        for (int32_t x = 0; x < 480; ++x)
            if ((At(image, x, y) & 0xFFu) > 0xC0u && (At(image, x, y) >> 8 & 0xFFu) > 0xC0u) {
                left = std::min(left, x), top = std::min(top, y), bottom = std::max(bottom, y);
            }
    const sc::scene_screen_t& screen = sc::scene_screen;
    const auto x0 = static_cast<int32_t>(200 * screen.scale + screen.left);
    const auto y0 = static_cast<int32_t>(100 * screen.scale + screen.top);
    EXPECT_GE(left, x0);
    EXPECT_LE(left, x0 + 13) << "the opening bracket inks the right of its cell";
    EXPECT_GE(top, y0 - 2);
    EXPECT_LE(bottom, y0 + 16) << "one line of 13 pixels, nothing in the window below";
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "message_text_at_draw_point.png", 2, 40));
}

TEST_F(WindowDrawTest, TwoWindowsTakeTurns) {
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF405060u, -1, 480.0f, 270.0f), S_OK);
    ASSERT_EQ(Run("_SetSystemFlag(19, true)"), "");
    Call("_text", "「下の窓です。」");
    ASSERT_EQ(Run("_page(1, 0, false)"), "");
    Frame();
    ASSERT_EQ(Run("_SetSystemFlag(17, true)"), "");
    Call("_name", "ルリ");
    Call("_text", "「上の窓が今の窓です。」");
    ASSERT_EQ(Run("_page(2, 0, false)"), "");
    EXPECT_EQ(sc::Window(0).state, 2) << "the first window stays in two-window mode";
    EXPECT_TRUE(graphics_test::MatchesGolden(Frame(), "message_two_windows.png", 2, 40));
}

}  // namespace message_draw_test
