// Appearances, scopes, the blurred backdrop and the menu text on the device (headless
// OpenGL), with the small test skin of menu_fixture.h.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "graphics/d3d_font.h"
#include "menu/appearance.h"
#include "menu/balloon_sheer.h"
#include "menu/bar_appearances.h"
#include "menu/bokeh.h"
#include "menu/box_text.h"
#include "menu/distribute_cursor.h"
#include "menu/draw_scopes.h"
#include "menu/frame_appearance.h"
#include "olib/text_convert.h"
#include "platform/d3d/counters.h"
#include "tests/graphics/d3d/device_probe.h"
#include "tests/menu/menu_fixture.h"

namespace menu_test {
namespace appearances_test {

namespace rs = d3d::rs;
using menu2::DrawParam;

uint32_t Alpha(uint32_t argb) {
    return argb >> 24;
}

class Scopes : public MenuDeviceTest {
protected:
    uint32_t Rs(uint32_t state) {
        uint32_t v = 0;
        device()->GetRenderState(state, &v);
        return v;
    }
};

TEST_F(Scopes, MenuScopeRestoresInReverseAndLeavesWhatItCouldNotRead) {
    device()->SetRenderState(rs::kCullMode, d3d::cull::kNone);
    device()->SetRenderState(rs::kZFunc, d3d::cmp::kLess);
    device()->SetRenderState(rs::kStencilRef, 7);
    device()->SetSamplerState(0, d3d::ss::kMinFilter, d3d::filter::kAnisotropic);
    {
        menu2::menu_draw_state_scope_t outer(true);
        EXPECT_EQ(Rs(rs::kCullMode), d3d::cull::kCounterClockwise);
        EXPECT_EQ(Rs(rs::kZFunc), d3d::cmp::kAlways);
        device()->SetRenderState(rs::kZFunc, d3d::cmp::kGreater);
        {
            menu2::menu_draw_state_scope_t inner(false);
            uint32_t f = 0;
            device()->GetSamplerState(0, d3d::ss::kMinFilter, &f);
            EXPECT_EQ(f, d3d::filter::kPoint);
        }
        // The inner scope gave back the outer scope's values.
        EXPECT_EQ(Rs(rs::kZFunc), d3d::cmp::kGreater);
        uint32_t f = 0;
        device()->GetSamplerState(0, d3d::ss::kMinFilter, &f);
        EXPECT_EQ(f, d3d::filter::kLinear);
    }
    EXPECT_EQ(Rs(rs::kCullMode), d3d::cull::kNone);
    EXPECT_EQ(Rs(rs::kZFunc), d3d::cmp::kLess);
    EXPECT_EQ(Rs(rs::kStencilRef), 7u);

    // A state whose read fails is set all the same and stays set.
    d3d::Device::read_failures_t failures;
    failures.render_states = {rs::kCullMode, rs::kLighting};
    d3d::FailReads(*device(), failures);
    { menu2::menu_draw_state_scope_t scope(false); }
    { menu2::rs_scope_t single(rs::kLighting, 1); }
    d3d::FailReads(*device(), {});
    EXPECT_EQ(Rs(rs::kCullMode), d3d::cull::kCounterClockwise);
    EXPECT_EQ(Rs(rs::kLighting), 1u);
}

TEST_F(Scopes, ClipByScissorOrByViewportWithoutScissorSupport) {
    d3d::Viewport before;
    device()->GetViewport(&before);
    {
        menu2::clip_scope_t clip({4, 5, 20, 30});
        clip.apply_pending();
        EXPECT_TRUE(clip.scissor_applied());
        d3d::Rect r;
        device()->GetScissorRect(&r);
        EXPECT_EQ(r.left, 4);
        EXPECT_EQ(r.bottom, 30);
        EXPECT_EQ(Rs(rs::kScissorTestEnable), 1u);
        clip.retarget({1, 2, 3, 4});
        device()->GetScissorRect(&r);
        EXPECT_EQ(r.right, 3);
    }
    EXPECT_EQ(Rs(rs::kScissorTestEnable), 0u);

    d3d::SetRasterCaps(*device(), 0);
    {
        menu2::clip_scope_t clip({4, 5, 20, 30});
        clip.apply_pending();
        EXPECT_FALSE(clip.scissor_applied());
        EXPECT_TRUE(clip.viewport_applied());
        d3d::Viewport vp;
        device()->GetViewport(&vp);
        EXPECT_EQ(vp.x, 4u);
        EXPECT_EQ(vp.width, 16u);
        EXPECT_EQ(vp.height, 25u);
    }
    d3d::Viewport after;
    device()->GetViewport(&after);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(Rs(rs::kScissorTestEnable), 0u);
}

class Frames : public MenuDeviceTest {};

// A box of one line of 16-pixel text.
menu2::text_box_t OneLineBox() {
    menu2::text_box_t box;
    box.x = 20;
    box.y = 30;
    box.width = 200;
    box.height = 20;
    return box;
}

// The largest difference of a colour channel between two pictures of one size.
int LargestColourGap(const d3d::ArgbImage& a, const d3d::ArgbImage& b) {
    int largest = 0;
    for (size_t i = 0; i < std::min(a.pixels.size(), b.pixels.size()); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            largest = std::max(largest, std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                                                 static_cast<int>((b.pixels[i] >> shift) & 0xFF)));
    return largest;
}

TEST_F(Frames, MainFrameDataIsReadOnlyAtItsExactSize) {
    WriteMainFrame(MainFrameBytes({5, 6, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}));
    EXPECT_EQ(menu2::GetMainFrameData()[0], 5);
    EXPECT_EQ(menu2::GetMainFrameData()[5], 4);
    EXPECT_EQ(menu2::GetMainFrameData()[15], -1);

    graphics_test::LogCapture log;
    WriteMainFrame(std::string(60, '\x01'));
    for (int32_t v : menu2::GetMainFrameData()) EXPECT_EQ(v, 0);
    EXPECT_EQ(log.count_containing("error: mainFrame size error. 64 != 60"), 1u);
}

TEST_F(Frames, LayoutOfTheNineParts) {
    menu2::CStandardFrameAppearance frame;
    frame.SetSize({0, 0});
    frame.Layout();
    // Without "mainFrame.dat" the margins come from the pictures: half of 16.
    float m[4];
    frame.Margins(m);
    EXPECT_FLOAT_EQ(m[0], 7.0f);
    EXPECT_FLOAT_EQ(m[2], 8.0f);
    EXPECT_EQ(frame.corners.count, 4u);
    EXPECT_EQ(frame.vertical_edges.count, 0u);
    EXPECT_EQ(frame.horizontal_edges.count, 0u);

    frame.SetScale(1.5f);
    frame.SetSize({40, 32});
    EXPECT_EQ(frame.dirty, 1);
    frame.Layout();
    frame.SetSize({40, 32});
    EXPECT_EQ(frame.dirty, 0);
    ASSERT_EQ(frame.vertical_edges.count, 2u);
    const menu2::quad_t& left = frame.vertical_edges.quads[0];
    // 8 × 1.5 = 12 pixels thick, still repeating every 16 picture pixels along the edge.
    EXPECT_FLOAT_EQ(left.positions[2].x - left.positions[0].x, 12.0f);
    EXPECT_FLOAT_EQ(left.vertices[2].v - left.vertices[0].v, 32.0f / 16.0f);
    EXPECT_FLOAT_EQ(left.vertices[2].u - left.vertices[0].u, 0.5f);
    const menu2::quad_t& right = frame.vertical_edges.quads[1];
    EXPECT_FLOAT_EQ(right.vertices[0].u, 0.5f);
    EXPECT_FLOAT_EQ(right.positions[0].x, 39.5f);
}

// The sample game's frame pictures and margins, as its menus draw them.
class SampleFrame : public MenuDeviceTest {
protected:
    void SetUp() override {
        width_ = 200;
        height_ = 120;
        MenuDeviceTest::SetUp();
        for (int i = 0; i < 4; ++i) {
            const std::string name = "frame" + std::to_string(i) + ".png";
            sandbox_.WriteFile("program/bmp/" + name, SampleFile("bmp/" + name));
        }
        sandbox_.WriteFile("program/data/mainFrame.dat", SampleFile("data/mainFrame.dat"));
        menu2::ReleaseFramePictures();
        menu2::ResetMainFrameData();
    }
    static std::string SampleFile(const std::string& path) {
        std::ifstream in(std::string(QUENLOW_SAMPLE_ART) + "/" + path, std::ios::binary);
        EXPECT_TRUE(in) << path;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Menu texts run to the frame's content edge (a question's last "？" ends there), so
// the frame's line must keep clear of that edge, at full size and at half size. The left
// line stands further in: a camp window opens over the right edge of the window it
// came from, and its left line must not reach that window's rows.
TEST_F(SampleFrame, ItsLineStaysClearOfTheTextAtEveryScale) {
    constexpr int kX = 60, kY = 40, kW = 80, kH = 40;
    const struct {
        const char* side;
        int x, y, dx, dy;
        int clear_at_full_size;
    } sides[] = {{"left", kX - 1, kY + kH / 2, -1, 0, 8},
                 {"right", kX + kW, kY + kH / 2, 1, 0, 12},
                 {"top", kX + kW / 2, kY - 1, 0, -1, 12},
                 {"bottom", kX + kW / 2, kY + kH, 0, 1, 12}};
    for (float scale : {1.0f, 0.5f}) {
        menu2::CStandardFrameAppearance frame;
        frame.SetScale(scale);
        frame.SetSize({kW, kH});
        DrawParam param;
        param.SetPosition(kX, kY);
        BeginFrame(0xFF000000);
        frame.Draw(param);
        const d3d::ArgbImage image = EndFrame();
        for (const auto& s : sides) {
            // Pixels between the content edge and the first pixel of the bright line.
            int clear = 0, x = s.x, y = s.y;
            while (clear < 40 && ((At(image, x, y) >> 16) & 0xFF) < 0xC0) {
                ++clear;
                x += s.dx;
                y += s.dy;
            }
            EXPECT_LT(clear, 40) << s.side << " at " << scale << ": no line";
            EXPECT_GE(clear, static_cast<int>(s.clear_at_full_size * scale)) << s.side << " at " << scale;
        }
    }
}

TEST_F(Frames, ScrollBarThumbAndHitAreas) {
    const float anchors[4] = {1, 1, 1, 1};
    menu2::CStandardScrollBarAppearance bar(0, 100, 0, 0, anchors);
    bar.page = 0.25f;
    bar.Layout();
    ASSERT_EQ(bar.quads.count, 3u);
    // At the minimum the top cap begins a quarter picture height above the bar
    // (-4 + 0.5 truncated toward zero, then the pixel-centre shift).
    EXPECT_FLOAT_EQ(bar.quads.quads[1].positions[0].y, -3.5f);
    bar.value = 100;
    bar.Layout();
    EXPECT_FLOAT_EQ(bar.quads.quads[2].positions[2].y, 100.0f + 4 - 0.5f);

    bar.page = 0;
    bar.value = 50;
    bar.Layout();
    ASSERT_EQ(bar.quads.count, 2u);
    EXPECT_FLOAT_EQ(bar.quads.quads[0].positions[2].y, bar.quads.quads[1].positions[0].y);

    DrawParam param;
    float vertical[4];
    bar.GetBarRect(param, vertical);
    EXPECT_FLOAT_EQ(vertical[0], -8);
    EXPECT_FLOAT_EQ(vertical[1], -8);
    EXPECT_FLOAT_EQ(vertical[3], 108);
    EXPECT_TRUE(bar.HitThumb({0, 50}, param));
    EXPECT_FALSE(bar.HitAfterThumb({0, 50}, param));
    EXPECT_TRUE(bar.HitAfterThumb({0, 90}, param));

    menu2::CStandardScrollBarAppearance across(1, 100, 0, 0, anchors);
    float horizontal[4];
    across.GetBarRect(param, horizontal);
    EXPECT_NEAR(horizontal[0], -8, 1e-4);
    EXPECT_NEAR(horizontal[1], -8, 1e-4);
    EXPECT_NEAR(horizontal[2], 108, 1e-4);
    EXPECT_NEAR(horizontal[3], 8, 1e-4);
}

TEST_F(Frames, CursorPulsesFromFullToNothingInAQuarterPeriod) {
    menu2::CStandardCursorAppearance cursor;
    cursor.SetSize({20, 10});
    BeginFrame(0xFF000000);
    DrawParam param;
    cursor.Draw(param);
    EXPECT_EQ(Alpha(cursor.corner_colours[0]), 0xFFu);
    cursor.Advance(std::atan(1.0));  // π/4
    cursor.Draw(param);
    EXPECT_EQ(Alpha(cursor.corner_colours[0]), 0u);
    cursor.state = 1;
    cursor.Reset();
    cursor.Draw(param);
    const d3d::ArgbImage image = EndFrame();
    // Only the first draw showed: additive blue over black.
    EXPECT_EQ(At(image, 5, 5) & 0xFFFFFF, 0x0000A0u);
    EXPECT_EQ(At(image, 30, 5) & 0xFFFFFF, 0u);
}

TEST_F(Frames, DistributeCursorReshapesWhenItsStoredPositionMoves) {
    quenlow::camp::distribute_cursor_t cursor;
    EXPECT_EQ(cursor.shaped_column, 0);
    EXPECT_EQ(cursor.shaped_row, 0);
    EXPECT_EQ(cursor.stored_column, -1);
    EXPECT_EQ(cursor.stored_row, -1);
    cursor.SetSize({20, 10});
    std::vector<int32_t> shaped;
    cursor.reshape = [&](quenlow::camp::distribute_cursor_t& c, int32_t column) {
        shaped.push_back(column);
        c.Layout();
        for (auto& p : c.positions) p.x += 10.0f;
    };
    BeginFrame(0xFF000000);
    DrawParam param;
    cursor.Draw(param);  // (-1, -1): copied, full quad
    EXPECT_EQ(cursor.shaped_column, -1);
    EXPECT_EQ(cursor.shaped_row, -1);
    EXPECT_TRUE(shaped.empty());
    cursor.stored_column = 4;
    cursor.stored_row = 2;
    cursor.Draw(param);
    cursor.Draw(param);  // unchanged: shaped once
    EXPECT_EQ(shaped, (std::vector<int32_t>{4}));
    EXPECT_EQ(cursor.positions[0].x, 9.5f);
    cursor.row = 1;  // a row cursor keeps its quad
    cursor.stored_column = 7;
    cursor.Draw(param);
    EXPECT_EQ(cursor.shaped_column, 7);
    EXPECT_EQ(shaped.size(), 1u);
    EndFrame();
}

TEST(BalloonSheer, ViewerTakesTheNewestLivingSheersLevel) {
    auto viewer = std::make_shared<quenlow::camp::sheer_host_t>();
    auto low = viewer->make_sheer(viewer, 0.5);
    EXPECT_EQ(viewer->target_level, 0.5);
    EXPECT_EQ(viewer->make_sheer(viewer, 0.505), low);  // within 0.01: reused
    auto high = viewer->make_sheer(viewer, 0.8);
    EXPECT_NE(high, low);
    EXPECT_EQ(viewer->target_level, 0.8);
    high.reset();  // the sheer's end gives the viewer back the older level
    EXPECT_EQ(viewer->target_level, 0.5);
    low.reset();
    EXPECT_EQ(viewer->target_level, 1.0);
    EXPECT_TRUE(viewer->sheers.empty());

    // A sheer of an empty reference holds nothing; one that outlives its viewer is quiet.
    quenlow::camp::balloon_sheer_t loose(nullptr, 0.3);
    EXPECT_TRUE(loose.viewer.expired());
    auto orphan = viewer->make_sheer(viewer, 0.2);
    viewer.reset();
    orphan.reset();
}

TEST_F(Frames, OutlineAlphaAndHangingPunctuation) {
    EXPECT_EQ(menu2::OutlineAlpha(255), 90u);
    EXPECT_EQ(menu2::OutlineAlpha(128), 14u);
    EXPECT_EQ(menu2::OutlineAlpha(0), 0u);
    const std::string stop = "\x81\x42";  // 。
    const std::string half = "\xA1";      // ｡
    const std::string kana = "\x82\xA0";  // あ
    EXPECT_EQ(menu2::HangPunctuation(kana + stop), kana + half);
    EXPECT_EQ(menu2::HangPunctuation(kana + stop + "  "), kana + half + "  ");
    EXPECT_EQ(menu2::HangPunctuation(stop + kana), stop + kana);
    EXPECT_EQ(menu2::HangPunctuation(kana + "\x81\x41"), kana + "\xA4");
}

TEST_F(Frames, BoxTextMeasuresOncePerBoxAndFont) {
    std::shared_ptr<D3DFont> font = D3DFont::MakeShared(16, 1, false, 0, NAN);
    ASSERT_TRUE(font);
    menu2::text_box_t box;
    box.width = 60;
    box.height = 20;
    box.style.flags = menu2::kAlignCentre;
    BeginFrame(0xFF000000);
    const uint32_t before = menu2::g_box_text_measures;
    menu2::DrawBoxText(box, font.get(), 0xFFFFFFFF, 0xFF000000, nullptr, "Menu", -1);
    menu2::DrawBoxText(box, font.get(), 0xFFFFFFFF, 0xFF000000, nullptr, "Menu", -1);
    EXPECT_EQ(menu2::g_box_text_measures, before + 1);
    ++box.style.revision;
    menu2::DrawBoxText(box, font.get(), 0xFFFFFFFF, 0, nullptr, "Menu", -1);
    EXPECT_EQ(menu2::g_box_text_measures, before + 2);
    menu2::DrawBoxText(box, font.get(), 0x00FFFFFF, 0, nullptr, "Menu", -1);
    menu2::DrawBoxText(box, font.get(), 0xFFFFFFFF, 0, nullptr, "", -1);
    EXPECT_EQ(menu2::g_box_text_measures, before + 2);
    EndFrame();
    EXPECT_FALSE(D3DFont::CreateShared({16, 9, 0, 1, 0, NAN, 0}));
}

// A box's outlined text is drawn glyph by glyph once and then put down as its picture
// while text, colours and states stay; the picture shows what the glyphs would, give
// or take the rounding of the layers.
TEST_F(Frames, BoxTextPutsItsPictureDownWhileItStays) {
    std::shared_ptr<D3DFont> font = D3DFont::MakeShared(16, 1, false, 0, NAN);
    ASSERT_TRUE(font);
    menu2::text_box_t box = OneLineBox();
    box.style.flags = menu2::kAlignCentre;
    const auto frame = [&](uint32_t colour, bool separate_alpha) {
        BeginFrame(0xFF406080);
        menu2::menu_draw_state_scope_t state(false);
        device()->SetRenderState(d3d::rs::kSeparateAlphaBlendEnable, separate_alpha ? 1 : 0);
        device()->SetRenderState(d3d::rs::kSrcBlendAlpha, d3d::blend::kSrcAlpha);
        device()->SetRenderState(d3d::rs::kDestBlendAlpha, d3d::blend::kInvSrcAlpha);
        const uint32_t before = menu2::g_box_text_glyph_draws;
        menu2::DrawBoxText(box, font.get(), colour, 0xFF101830u, nullptr, "[ffe080]Item 7[] Potion", -1);
        device()->SetRenderState(d3d::rs::kSeparateAlphaBlendEnable, 0);
        return std::make_pair(menu2::g_box_text_glyph_draws - before, EndFrame());
    };
    const auto glyphs = frame(0xFFFFFFFFu, true);  // separate alpha blending: glyph by glyph
    EXPECT_EQ(glyphs.first, 1u);
    const struct {
        uint32_t colour;
        uint32_t glyph_draws;
    } frames[] = {{0xFFFFFFFFu, 1}, {0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}, {0xC0FFFFFFu, 1}, {0xFFFFFFFFu, 1}};
    for (const auto& f : frames) {
        const auto drawn = frame(f.colour, false);
        EXPECT_EQ(drawn.first, f.glyph_draws) << std::hex << f.colour;
        if (f.colour != 0xFFFFFFFFu) continue;
        EXPECT_LE(LargestColourGap(drawn.second, glyphs.second), 5);
    }
}

// Under an alpha test that passes every pixel, the glyphs' clear pixels write stencil
// and depth where the picture, which covers the ink only, would not: the picture
// stands in only where neither is written.
TEST_F(Frames, BoxTextUnderAnAlphaTestPassingAllIsAPictureOnlyWithoutStencilOrDepthWrites) {
    std::shared_ptr<D3DFont> font = D3DFont::MakeShared(16, 1, false, 0, NAN);
    ASSERT_TRUE(font);
    menu2::text_box_t box = OneLineBox();
    const struct {
        const char* name;
        uint32_t alpha_func, stencil_pass, z_write;
        bool picture;
    } cases[] = {
        {"always, nothing written", d3d::cmp::kAlways, d3d::stencilop::kKeep, 0, true},
        {"always, stencil written", d3d::cmp::kAlways, d3d::stencilop::kReplace, 0, false},
        {"always, depth written", d3d::cmp::kAlways, d3d::stencilop::kKeep, 1, false},
        {"above 0, stencil written", d3d::cmp::kGreater, d3d::stencilop::kReplace, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t glyph_draws = 0;
        for (int frame = 0; frame < 2; ++frame) {
            BeginFrame(0xFF406080);
            menu2::menu_draw_state_scope_t state(false);
            device()->SetRenderState(rs::kAlphaTestEnable, 1);
            device()->SetRenderState(rs::kAlphaFunc, c.alpha_func);
            device()->SetRenderState(rs::kAlphaRef, 0);
            device()->SetRenderState(rs::kStencilEnable, 1);
            device()->SetRenderState(rs::kStencilPass, c.stencil_pass);
            device()->SetRenderState(rs::kZEnable, 1);
            device()->SetRenderState(rs::kZWriteEnable, c.z_write);
            const uint32_t before = menu2::g_box_text_glyph_draws;
            menu2::DrawBoxText(box, font.get(), 0xFFFFFFFFu, 0xFF101830u, nullptr, c.name, -1);
            glyph_draws = menu2::g_box_text_glyph_draws - before;
            device()->SetRenderState(rs::kStencilEnable, 0);
            device()->SetRenderState(rs::kZWriteEnable, 0);
            device()->SetRenderState(rs::kAlphaTestEnable, 0);
            EndFrame();
        }
        // The second frame puts the first one's picture down, or draws the glyphs again.
        EXPECT_EQ(glyph_draws, c.picture ? 0u : 1u);
    }
}

// Pictures of boxes scrolled away give their textures up past a budget.
TEST_F(Frames, BoxTextPicturesStayWithinABudget) {
    std::shared_ptr<D3DFont> font = D3DFont::MakeShared(24, 1, false, 0, NAN);
    ASSERT_TRUE(font);
    const std::string line(60, 'W');
    std::vector<menu2::text_box_t> boxes(150);
    for (size_t i = 0; i < boxes.size(); ++i) {
        BeginFrame(0xFF000000);
        menu2::menu_draw_state_scope_t state(false);
        boxes[i].x = 4;
        boxes[i].y = 4;
        boxes[i].width = 600;
        boxes[i].height = 30;
        menu2::DrawBoxText(boxes[i], font.get(), 0xFFFFFFFFu, 0xFF000000u, nullptr,
                           (line + std::to_string(i)).c_str(), -1);
        EndFrame();
        EXPECT_LE(menu2::BoxTextPictureBytes(), uint64_t{32} << 20);
    }
    EXPECT_GT(menu2::BoxTextPictureBytes(), uint64_t{8} << 20);
}

class Blur : public MenuDeviceTest {
protected:
    void SetUp() override {
        // Tall enough for a box whose sampled region is squeezed both ways.
        width_ = 640;
        height_ = 600;
        MenuDeviceTest::SetUp();
    }
};

TEST_F(Blur, SharedTextureGrowsFromFiveHundredTwelve) {
    menu2::bokeh_t blur;
    menu2::bokeh_t other;
    EXPECT_EQ(blur.shared(), other.shared());
    BeginFrame(0xFF000000);
    const int32_t thin[4] = {10, 10, 11, 100};
    EXPECT_FALSE(blur.Draw(thin, 1.0f));
    EXPECT_FALSE(blur.shared()->texture);
    const int32_t box[4] = {20, 40, 620, 440};
    EXPECT_TRUE(blur.Draw(box, 0.5f));
    EXPECT_EQ(blur.shared()->side, 512u);
    EndFrame();
    EXPECT_EQ(menu2::bokeh_t::PassColour(0xFFB2B2B2u, 0.5f), 0x7FB2B2B2u);
    EXPECT_EQ(menu2::bokeh_t::PassColour(0x3FFFFFFFu, 0.5f), 0x1FFFFFFFu);
}

TEST_F(Blur, SamplesAroundTheBoxButDrawsOnlyInsideIt) {
    menu2::bokeh_t blur;
    const int32_t box[4] = {100, 100, 200, 200};
    for (bool scissor : {true, false}) {
        if (!scissor) d3d::SetRasterCaps(*device(), 0);
        BeginFrame(0xFFFFFFFF);
        EXPECT_TRUE(blur.Draw(box, 1.0f));
        const d3d::ArgbImage image = EndFrame();
        EXPECT_EQ(At(image, 99, 150) & 0xFFFFFF, 0xFFFFFFu) << scissor;
        EXPECT_EQ(At(image, 201, 150) & 0xFFFFFF, 0xFFFFFFu) << scissor;
        // Inside, the darkened centre pass shows; without scissor support the copy
        // keeps 4 pixels off the box's sides.
        EXPECT_NE(At(image, 150, 150) & 0xFFFFFF, 0xFFFFFFu) << scissor;
        EXPECT_EQ(At(image, 101, 150) & 0xFFFFFF, scissor ? At(image, 150, 150) & 0xFFFFFF : 0xFFFFFFu)
            << scissor;
    }
}

// Over a backdrop that stays, the second draw puts the first one's picture down again;
// a change in what the picture depends on draws the passes anew.
TEST_F(Blur, KeepsItsPictureWhileTheBackdropStays) {
    const int32_t box[4] = {100, 100, 300, 220};
    const auto backdrop = [&](uint32_t margin_colour) {
        BeginFrame(0xFF204060);
        // A pattern under the box, and a mark in the margin the blur samples beyond it.
        const d3d::Rect inside{150, 120, 250, 200}, margin{100, 96, 300, 98};
        device()->Clear(1, &inside, d3d::kClearTarget, 0xFFE0C020, 1.0f, 0);
        device()->Clear(1, &margin, d3d::kClearTarget, margin_colour, 1.0f, 0);
    };
    const auto fresh = [&](uint32_t margin_colour, float alpha) {
        menu2::bokeh_t blur;
        backdrop(margin_colour);
        EXPECT_TRUE(blur.Draw(box, alpha));
        EXPECT_FALSE(blur.reused_last());
        return EndFrame();
    };
    const d3d::ArgbImage first = fresh(0xFF000000, 1.0f);
    const d3d::ArgbImage other_margin = fresh(0xFFFFFFFF, 1.0f);
    const d3d::ArgbImage half = fresh(0xFF000000, 0.5f);
    ASSERT_NE(first.pixels, other_margin.pixels);

    menu2::bokeh_t blur;
    const struct {
        uint32_t margin;
        float alpha;
        bool reused;
        const d3d::ArgbImage* expected;
    } frames[] = {{0xFF000000, 1.0f, false, &first},       {0xFF000000, 1.0f, true, &first},
                  {0xFF000000, 1.0f, true, &first},        {0xFFFFFFFF, 1.0f, false, &other_margin},
                  {0xFFFFFFFF, 1.0f, true, &other_margin}, {0xFF000000, 0.5f, false, &half}};
    for (const auto& f : frames) {
        backdrop(f.margin);
        const uint64_t draws = d3d::DeviceCounters(*device()).draw_calls;
        EXPECT_TRUE(blur.Draw(box, f.alpha));
        EXPECT_EQ(blur.reused_last(), f.reused);
        // The passes in one draw, and the picture put down in another.
        EXPECT_EQ(d3d::DeviceCounters(*device()).draw_calls - draws, f.reused ? 1u : 2u);
        const d3d::ArgbImage image = EndFrame();
        EXPECT_TRUE(image.pixels == f.expected->pixels) << f.margin << " " << f.alpha << " " << f.reused;
    }
}

// On a GPU the blur reads nothing back, which would stall its pipeline every frame: the
// passes are drawn each time, and show what a renderer in software shows.
TEST_F(Blur, OnAGpuDrawsItsPassesEachFrameWithoutReadingBack) {
    const int32_t box[4] = {100, 100, 300, 220};
    const auto frame = [&](menu2::bokeh_t& blur) {
        BeginFrame(0xFF204060);
        const d3d::Rect inside{150, 120, 250, 200};
        device()->Clear(1, &inside, d3d::kClearTarget, 0xFFE0C020, 1.0f, 0);
        const d3d::frame_counters_t before = d3d::DeviceCounters(*device());
        EXPECT_TRUE(blur.Draw(box, 1.0f));
        const d3d::frame_counters_t c = d3d::CountersSince(d3d::DeviceCounters(*device()), before);
        return std::make_pair(c, EndFrame());
    };
    menu2::bokeh_t in_software;
    const d3d::ArgbImage software = frame(in_software).second;
    d3d::SetDrawsInSoftware(*device(), false);
    menu2::bokeh_t on_gpu;
    for (int i = 0; i < 3; ++i) {
        const auto [counts, image] = frame(on_gpu);
        EXPECT_FALSE(on_gpu.reused_last());
        EXPECT_EQ(counts.read_backs, 0u);
        EXPECT_EQ(counts.draw_calls, 1u);
        ASSERT_EQ(image.pixels.size(), software.pixels.size());
        EXPECT_LE(LargestColourGap(image, software), 2);
    }
    d3d::SetDrawsInSoftware(*device(), true);
}

// A box taller and wider than the shared texture samples a squeezed copy: a small
// change in the backdrop still draws the passes anew only near it, and the picture is
// the one a fresh blur draws, wherever the change falls against the squeeze.
TEST_F(Blur, ASqueezedCopyRedrawsOnlyNearAChange) {
    const int32_t box[4] = {16, 12, 624, 588};
    const auto backdrop = [&](const d3d::Rect* mark) {
        BeginFrame(0xFF204060);
        for (int32_t x = 20; x < 640; x += 37) {
            const d3d::Rect stripe{x, 0, x + 9, 600};
            device()->Clear(1, &stripe, d3d::kClearTarget, 0xFFE0C020, 1.0f, 0);
        }
        if (mark) device()->Clear(1, mark, d3d::kClearTarget, 0xFFFFFFFF, 1.0f, 0);
    };
    menu2::bokeh_t kept;
    backdrop(nullptr);
    ASSERT_TRUE(kept.Draw(box, 1.0f));
    EndFrame();
    ASSERT_EQ(kept.shared()->side, 512u);
    const d3d::Rect marks[] = {{300, 300, 306, 303}, {301, 301, 302, 302}, {8, 4, 14, 20},
                               {610, 580, 640, 600}, {17, 590, 30, 600},   {455, 133, 457, 140}};
    for (const d3d::Rect& mark : marks) {
        for (const d3d::Rect* shown : {&mark, static_cast<const d3d::Rect*>(nullptr)}) {
            backdrop(shown);
            ASSERT_TRUE(kept.Draw(box, 1.0f));
            const d3d::Rect redrawn = kept.last_redrawn();
            const d3d::ArgbImage image = EndFrame();
            EXPECT_GT(redrawn.right, redrawn.left) << mark.left << "," << mark.top;
            EXPECT_LT((redrawn.right - redrawn.left) * (redrawn.bottom - redrawn.top), 60 * 60)
                << mark.left << "," << mark.top;
            menu2::bokeh_t fresh;
            backdrop(shown);
            ASSERT_TRUE(fresh.Draw(box, 1.0f));
            EXPECT_TRUE(EndFrame().pixels == image.pixels) << mark.left << "," << mark.top;
        }
    }
}

}  // namespace appearances_test
}  // namespace menu_test
