// One title item drawn in a state: what its tracks make of it, its drop shadow,
// dimming, hover overlay and help balloon, against pixels and a golden picture.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/settings.h"
#include "menu/settings.h"
#include "system/title/title_drawing.h"
#include "system/title/title_process.h"
#include "system/title/title_state.h"
#include "tests/graphics/golden.h"
#include "tests/menu/menu_fixture.h"

namespace title_item_drawing_test {

namespace t = quenlow::system::title;

t::CTitleTrack Track(int32_t type, float a, float b = 1.0f, float c = 1.0f, float d = 1.0f) {
    t::CTitleTrack track;
    track.state_mask = 3;
    track.duration = 4.0f;
    track.elapsed = 0.5f;
    track.type = type;
    track.curve = 1;
    track.a = a, track.b = b, track.c = c, track.d = d;
    return track;
}

TEST(TitleTracksTest, TracksMoveScaleTurnAndTint) {
    // Progress: the elapsed seconds clamped to 0..1 before the division by the duration.
    t::CTitleTrack move = Track(1, 40.0f, -8.0f);
    t::track_values_t v = t::ApplyTitleTracks({move}, 0);
    EXPECT_FLOAT_EQ(v.dx, 40.0f * 0.125f);
    EXPECT_FLOAT_EQ(v.dy, -1.0f);
    move.elapsed = 3.5f;
    EXPECT_FLOAT_EQ(t::ApplyTitleTracks({move}, 0).dx, 40.0f * 0.25f);
    move.reverse = 1;
    EXPECT_FLOAT_EQ(t::ApplyTitleTracks({move}, 0).dx, 40.0f * 0.75f);

    v = t::ApplyTitleTracks({Track(2, 3.0f, 0.0f), Track(4, 0.0f, 1.0f, 1.0f, 0.0f)}, 2);
    EXPECT_FLOAT_EQ(v.sx, 1.25f);
    EXPECT_FLOAT_EQ(v.sy, 0.875f);
    EXPECT_FLOAT_EQ(v.red, 0.875f);
    EXPECT_FLOAT_EQ(v.alpha, 0.875f);

    t::CTitleTrack turn = Track(3, 1.0f);
    EXPECT_FLOAT_EQ(t::ApplyTitleTracks({turn}, 1).angle, 1.125f * 6.2831855f);
    // Reversed, a root curve takes -p: the angle stays finite.
    turn.reverse = 1;
    turn.curve = 6;
    const float reversed = t::ApplyTitleTracks({turn}, 1).angle;
    EXPECT_TRUE(std::isfinite(reversed));
    EXPECT_NEAR(reversed, (1.0f - std::pow(0.125f, 0.125f)) * 6.2831855f, 1e-5);
}

TEST(TitleTracksTest, WhichTracksCount) {
    t::CTitleTrack over = Track(1, 40.0f);
    over.duration = 0.0f;  // run out: the item snaps back
    EXPECT_EQ(t::ApplyTitleTracks({over}, 0).dx, 0.0f);
    // Of two move tracks in a row the first counts; after another type, a move counts again.
    EXPECT_FLOAT_EQ(t::ApplyTitleTracks({Track(1, 8.0f), Track(1, 80.0f)}, 0).dx, 1.0f);
    EXPECT_FLOAT_EQ(t::ApplyTitleTracks({Track(1, 8.0f), Track(5, 0.0f), Track(1, 80.0f)}, 0).dx, 10.0f);
    // A track that does not apply lets the next of its type count.
    EXPECT_FLOAT_EQ(t::ApplyTitleTracks({over, Track(1, 80.0f)}, 0).dx, 10.0f);
    // The state mask: bit 0 for states 0 and 1, bit 1 for state 2.
    t::CTitleTrack decided_only = Track(1, 8.0f);
    decided_only.state_mask = 2;
    EXPECT_EQ(t::ApplyTitleTracks({decided_only}, 1).dx, 0.0f);
    EXPECT_FLOAT_EQ(t::ApplyTitleTracks({decided_only}, 2).dx, 1.0f);
    // Unknown curves and types have no effect.
    for (int32_t curve : {-1, 23, 1000}) {
        t::CTitleTrack odd = Track(1, 8.0f);
        odd.curve = curve;
        EXPECT_EQ(t::ApplyTitleTracks({odd}, 0).dx, 0.0f) << curve;
    }
    EXPECT_EQ(t::ApplyTitleTracks({Track(6, 8.0f)}, 0).dx, 0.0f);
    EXPECT_EQ(t::TitleColourByte(-2.0f), 0u);
    EXPECT_EQ(t::TitleColourByte(0.5f), 128u);
    EXPECT_EQ(t::TitleColourByte(7.0f), 255u);
}

class TitleDrawingTest : public menu_test::MenuDeviceTest {
protected:
    void SetUp() override {
        width_ = 160, height_ = 120;
        MenuDeviceTest::SetUp();
        t::g_title_state = &state;
        t::TitleBalloonTexts() = {"Gallery", "*locked"};
    }
    void TearDown() override {
        t::g_title_help_balloon.reset();
        t::g_title_state = nullptr;
        state.items.clear();  // the pictures go before the device
        t::TitleBalloonTexts().clear();
        quenlow::graphic::settings::screen_scale = 1.0f;
        MenuDeviceTest::TearDown();
    }
    // A 24 × 16 cell of a picture with two halves: left `a`, right `b`.
    t::CTitleItem& Add(t::title_rect_t rect, uint32_t a, uint32_t b, uint32_t flags) {
        const std::string name = "cell" + std::to_string(state.items.size());
        const std::string path = WritePicture(
            name, 32, 16, Pixels(32, 16, [a, b](uint32_t x, uint32_t) { return x < 12 ? a : b; }));
        D3DTexture* texture = nullptr;
        EXPECT_EQ(
            D3DTexture::NewFromFile(path.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &texture),
            S_OK);
        auto item = std::make_unique<t::CTitleItem>();
        for (auto& picture : item->pictures) picture = TextureRef::Share(texture);
        if (texture) texture->Release();
        for (auto& source : item->sources) source = {0, 0, 24, 16};
        item->screen = rect;
        item->flags = flags;
        state.items.push_back(std::move(item));
        return *state.items.back();
    }
    t::CTitleState state;
};

TEST_F(TitleDrawingTest, AlphaZeroHidesTheItemButNotItsShadow) {
    t::CTitleItem& item = Add({20, 20, 44, 36}, 0xFFFF0000u, 0xFFFF0000u, t::kItemShadow);
    item.tracks = std::make_shared<std::vector<t::CTitleTrack>>(1, Track(4, 1.0f, 1.0f, 1.0f, 0.0f));
    (*item.tracks)[0].curve = 0;  // the constant 1: alpha factor 0
    BeginFrame(0xFFFFFFFFu);
    Prepare2D();
    item.Draw(0, 0);
    const d3d::ArgbImage shown = EndFrame();
    EXPECT_EQ(At(shown, 30, 28) & 0xFFFFFF, 0xFFFFFFu);  // the item: not drawn
    // The strips right of and below the item darken what lies below to 0.625.
    EXPECT_NEAR(static_cast<int>(At(shown, 46, 30) & 0xFF), 159, 2);
    EXPECT_NEAR(static_cast<int>(At(shown, 30, 38) & 0xFF), 159, 2);
    EXPECT_EQ(At(shown, 46, 22) & 0xFFFFFF, 0xFFFFFFu);  // the strip starts d below the top

    // Below a screen scale of 1/6 there is no shadow.
    item.tracks.reset();
    quenlow::graphic::settings::screen_scale = 0.16f;
    BeginFrame(0xFFFFFFFFu);
    Prepare2D();
    item.Draw(0, 0);
    const d3d::ArgbImage small = EndFrame();
    EXPECT_EQ(At(small, 30, 28) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(At(small, 44, 30) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(At(small, 30, 36) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(TitleDrawingTest, TheHelpBalloonWaitsAndSkipsStarTexts) {
    t::CTitleItem& item = Add({20, 60, 44, 76}, 0xFF00FF00u, 0xFF00FF00u, 0);
    const auto draw = [&](int32_t extras, double clock, int32_t draw_state = 1) {
        t::g_title_help_balloon.reset();
        item.extras_index = extras;
        state.clock = clock;
        item.Draw(draw_state, 255);
        return t::g_title_help_balloon != nullptr;
    };
    BeginFrame(0xFF000000u);
    const double wait = menu2::settings::balloon_time / 1000.0;
    EXPECT_FALSE(draw(0, wait - 0.01));
    EXPECT_TRUE(draw(0, wait));
    EXPECT_FALSE(draw(0, wait, 0));
    EXPECT_FALSE(draw(0, wait, 2));
    EXPECT_FALSE(draw(1, wait * 2));   // "*locked"
    EXPECT_FALSE(draw(5, wait * 2));   // outside the table
    EXPECT_FALSE(draw(-1, wait * 2));  // no extras item
    EndFrame();
}

// The title sets its own texture stage: whatever stage an earlier drawing left, a
// cell's alpha is its picture's alpha times the tint of its colour track.
TEST_F(TitleDrawingTest, TheTitleModulatesThePicturesAlphaByTheItemsTint) {
    t::CTitleItem& item = Add({20, 20, 44, 36}, 0xFFFF0000u, 0x80FF0000u, 0);
    item.tracks = std::make_shared<std::vector<t::CTitleTrack>>(1, Track(4, 1.0f, 1.0f, 1.0f, 0.5f));
    (*item.tracks)[0].curve = 0;  // the constant 1: alpha factor 0.5
    for (const uint32_t left_over : {d3d::top::kSelectArg1, d3d::top::kSelectArg2}) {
        BeginFrame(0xFF000000u);
        device()->SetTextureStageState(0, d3d::tss::kAlphaOp, left_over);
        device()->SetTextureStageState(0, d3d::tss::kAlphaArg1, d3d::ta::kTexture);
        device()->SetTextureStageState(0, d3d::tss::kAlphaArg2, d3d::ta::kDiffuse);
        t::DrawTitleState(state);
        const d3d::ArgbImage shown = EndFrame();
        EXPECT_NEAR(static_cast<int>(At(shown, 24, 28) >> 16 & 0xFF), 128, 3) << "opaque texel, tint 0.5";
        EXPECT_NEAR(static_cast<int>(At(shown, 40, 28) >> 16 & 0xFF), 64, 3) << "half texel, tint 0.5";
    }
}

// A page of three items over a backdrop: one dimmed in its normal state, one with a
// drop shadow, and the hovered one with its overlay and help balloon.
TEST_F(TitleDrawingTest, APageWithAHoveredItemAndItsBalloon) {
    t::CTitleItem& dimmed = Add({12, 12, 36, 28}, 0xFFE0C040u, 0xFF4060E0u, t::kItemDimNormal);
    t::CTitleItem& shadowed = Add({60, 12, 84, 28}, 0xFF40C060u, 0xFFC04060u, t::kItemShadow);
    t::CTitleItem& hovered =
        Add({56, 76, 104, 108}, 0xFFF0F0F0u, 0xFF806040u, t::kItemShadow | t::kItemHoverOverlay);
    hovered.extras_index = 0;
    hovered.tracks = std::make_shared<std::vector<t::CTitleTrack>>(1, Track(2, 1.5f, 1.5f));
    (*hovered.tracks)[0].curve = 0;
    state.clock = 1.0;
    BeginFrame(0xFF305070u);
    Prepare2D();
    dimmed.Draw(0, 0);
    shadowed.Draw(0, 0);
    hovered.Draw(1, 128);
    ASSERT_TRUE(t::g_title_help_balloon);
    t::g_title_help_balloon->Draw();
    EXPECT_TRUE(graphics_test::MatchesGolden(EndFrame(), "title_page_hovered.png", 4, 40));
}

}  // namespace title_item_drawing_test
