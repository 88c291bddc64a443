// Balloons: line counting, placement around the anchor, clamping into the viewport,
// and the end-of-frame pass that leaves owner-drawn balloons alone.
#include "engine/balloon.h"

#include <gtest/gtest.h>

#include "tests/graphics/golden.h"
#include "tests/menu/menu_fixture.h"

namespace menu_test {
namespace balloon_test {

TEST(BalloonLines, SlashesBreakUnlessNewlinesOnlyAndTagsDoNotCount) {
    struct Case {
        std::string text;
        bool newline_only;
        int32_t longest, lines;
    };
    const std::string kanji = "\x95\x5C";  // its trail byte is a backslash
    const std::string slash_trail = "\x83\x2F";
    const Case cases[] = {
        {"Fire/Ice", false, 4, 2},  {"Fire/Ice", true, 8, 1},
        {"a\nbcd", true, 3, 2},     {"[ff0000]Red[] and", false, 7, 1},
        {"Hot//Cold", false, 4, 3}, {kanji + "[" + kanji + "]" + kanji, false, 4, 1},
        {"[unclosed", false, 0, 1},
    };
    for (const Case& c : cases) {
        int32_t longest = -1, lines = -1;
        CountBalloonLines(c.text, c.newline_only, &longest, &lines);
        EXPECT_EQ(longest, c.longest) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    // A lead byte followed by a "/" is one character, never a break.
    int32_t longest = 0, lines = 0;
    CountBalloonLines(std::string("\x81") + "/", false, &longest, &lines);
    EXPECT_EQ(lines, 1);
    (void)slash_trail;
}

class Balloons : public MenuDeviceTest {
protected:
    void SetUp() override {
        width_ = 200;
        height_ = 120;
        MenuDeviceTest::SetUp();
    }
};

TEST_F(Balloons, LaysOutAroundItsTextAboveOrBelowTheAnchor) {
    auto high = CBalloon::CreateText(100, 100, "Fire/Ice");
    ASSERT_TRUE(high);
    const int32_t w = high->right - high->left, h = high->bottom - high->top;
    EXPECT_EQ(high->content_height, 2);
    EXPECT_GT(w, 2 * 16);
    EXPECT_EQ(h, 2 * high->line_height + 2 * 16);
    EXPECT_EQ(high->left, 100 - w / 2);
    // Room above: it sits above the anchor, its tail below it.
    EXPECT_EQ(high->bottom, 100 - 16);
    auto low = CBalloon::CreateText(100, 10, "Fire/Ice");
    ASSERT_TRUE(low);
    EXPECT_EQ(low->top, 10 + low->line_height);
    EXPECT_EQ(CBalloon::List().size(), 2u);
    low.reset();
    EXPECT_EQ(CBalloon::List().size(), 1u);
}

TEST_F(Balloons, NearTheRightEdgeItIsShiftedInAndTheTailStaysOnTheAnchor) {
    auto b = CBalloon::CreateText(190, 110, "Edge of it");
    ASSERT_TRUE(b);
    BeginFrame(0xFF404040);
    CBalloon::DrawAll();
    const d3d::ArgbImage image = EndFrame();
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "balloon_edge.png", 8, 40));
    // The frame's right border reaches the last column but not beyond it...
    EXPECT_EQ(At(image, 199, 80) & 0xFFFFFF, 0u);
    // ...and the rectangle itself is left as placed.
    EXPECT_GT(b->right, 200);
    EXPECT_GE(b->left, 0);
    // The tail's tip points at the anchor.
    EXPECT_NE(At(image, 190, 110 - 8) & 0xFFFFFF, 0x404040u);
    EXPECT_EQ(At(image, 190, 110 + 2) & 0xFFFFFF, 0x404040u);
}

int32_t g_before_draws = 0;
int32_t CountDraws(CBalloon*, int event, const void*, uintptr_t) {
    if (event == CBalloon::kEventBeforeDraw) ++g_before_draws;
    return 0;
}
int32_t Refuse(CBalloon*, int event, const void*, uintptr_t) {
    return event == CBalloon::kEventCreated ? 1 : 0;
}

TEST_F(Balloons, OwnerDrawnBalloonsAreNotDrawnAgainAtTheEndOfTheFrame) {
    g_before_draws = 0;
    auto owned = CBalloon::CreateCustom(60, 60, 30, 10, &CountDraws, 0, 0);
    auto left = CBalloon::CreateCustom(120, 60, 30, 10, &CountDraws, 0, 0);
    ASSERT_TRUE(owned && left);
    BeginFrame(0xFF000000);
    CBalloon::ClearDrawnFlags();
    owned->Draw();
    CBalloon::DrawAll();
    EXPECT_EQ(g_before_draws, 2);
    left->flags |= CBalloon::kHidden;
    CBalloon::ClearDrawnFlags();
    CBalloon::DrawAll();
    EXPECT_EQ(g_before_draws, 3);
    EndFrame();
    EXPECT_FALSE(CBalloon::CreateCustom(0, 0, 10, 10, &Refuse, 0, 0));
}

}  // namespace
}  // namespace menu_test
