// Drawing on the real device: the render context's saved states, stencil references
// and camera generation; two overlapping articulated figures with mix, add, sub and
// mul parts through one context; a sprite puppet with its round shadow; and the draw
// step's colour, alpha, pull and shadow arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/has_3d.h"
#include "graphics/render_scopes.h"
#include "platform/d3d/counters.h"
#include "platform/d3d/device.h"
#include "platform/d3d/resources.h"
#include "puppet/articulated/articulated.h"
#include "tests/graphics/d3d/device_probe.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/sprite_fixture.h"
#include "tests/puppet/articulated_fixture.h"
#include "tests/puppet/puppet_fakes.h"

namespace puppet_test {
namespace puppet_draw_test {

using namespace quenlow::puppet;
namespace art = quenlow::articulated;

// A scene that draws its puppets through a render list.
class ListScene : public FakeScene {
public:
    void add_render(const std::shared_ptr<quenlow::render::node_t>& n) override { list.add(n); }
    void count_resort() override { list.count_resort(); }
    quenlow::render::list_t list;
};

class PuppetDrawTest : public graphics_test::SpriteTest {
protected:
    PuppetDrawTest() {
        width_ = 96;
        height_ = 64;
    }
    void SetUp() override {
        g_present_template.auto_depth_stencil_format = d3d::Format::D24S8;
        SpriteTest::SetUp();
    }
    void TearDown() override {
        SpriteTest::TearDown();
        g_present_template.auto_depth_stencil_format = d3d::Format::D16;
    }
    void Scene(uint32_t background) {
        D3D_SetViewport({0, 0, width_, height_, 0, 1});
        D3D_SetView({0, 1.5f, -6}, {0, 0.5f, 0}, {0, 1, 0});
        D3D_SetProjection(d3d::kPi / 4, static_cast<float>(width_) / static_cast<float>(height_), 1, 20);
        D3D_UpdateScreenTransform();
        device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer | d3d::kClearStencil, background,
                        1.0f, 0);
        Prepare2D();
        device()->SetRenderState(d3d::rs::kZEnable, 1);
        device()->SetRenderState(d3d::rs::kZWriteEnable, 1);
        device()->SetRenderState(d3d::rs::kZFunc, d3d::cmp::kLessEqual);
    }
    uint32_t Rs(uint32_t state) {
        uint32_t v = 0;
        device()->GetRenderState(state, &v);
        return v;
    }
    void WriteArticulated(const std::string& relative, const std::string& text) {
        sandbox_.WriteFile("program/articulated/" + relative, text);
    }
    // A project "<name>" whose picture (16 × 8, beside the project) holds cells a and b.
    void WriteTwoCellProject(const std::string& name, const std::vector<uint32_t>& pixels) {
        const auto png = Png(16, 8, pixels, true);
        WriteArticulated(name + ".png", std::string(png.begin(), png.end()));
        WriteArticulated(name + ".sspj", ProjectXml({name + "/parts.ssce"}, {name + "/pack.ssae"}));
        WriteArticulated(name + "/parts.ssce",
                         CellMap("parts", name + ".png", Cell("a", "0 0", "8 8") + Cell("b", "8 0", "8 8")));
    }
    // A part showing a cell at a place and priority from the first frame on.
    static std::string Shown(const char* part, const char* cell, int x, int y, int prio) {
        return PartAnime(part, Attr("CELL", CellKey(0, cell)) + Attr("HIDE", Key(0, "0", "none")) +
                                   Attr("POSX", Key(0, std::to_string(x))) +
                                   Attr("POSY", Key(0, std::to_string(y))) +
                                   Attr("PRIO", Key(0, std::to_string(prio))));
    }
};

TEST_F(PuppetDrawTest, AContextPutsBackEveryStateAndGivesEachFigureItsStencilReference) {
    Scene(0xFF000000);
    EXPECT_EQ(art::StencilMaskOf(d3d::Format::D24S8), 0xFFu);
    EXPECT_EQ(art::StencilMaskOf(d3d::Format::D24X4S4), 0x0Fu);
    EXPECT_EQ(art::StencilMaskOf(d3d::Format::D16), 1u);

    const std::pair<uint32_t, uint32_t> states[] = {
        {d3d::rs::kZFunc, d3d::cmp::kGreaterEqual},
        {d3d::rs::kSrcBlend, d3d::blend::kOne},
        {d3d::rs::kDestBlend, d3d::blend::kZero},
        {d3d::rs::kStencilEnable, 0},
        {d3d::rs::kStencilRef, 9},
        {d3d::rs::kColorWriteEnable, 0x7},
        {d3d::rs::kCullMode, d3d::cull::kClockwise},
        {d3d::rs::kAlphaRef, 33},
    };
    for (const auto& [state, value] : states) device()->SetRenderState(state, value);
    device()->SetSamplerState(0, d3d::ss::kMagFilter, d3d::filter::kPoint);
    device()->SetFVF(d3d::fvf::kXyz | d3d::fvf::kDiffuse);
    std::shared_ptr<d3d::Texture> texture;
    ASSERT_EQ(device()->CreateTexture(4, 4, 1, 0, d3d::Format::A8R8G8B8, d3d::Pool::Managed, &texture), S_OK);
    device()->SetTexture(0, texture);

    art::ViewSnapshot view;
    view.Capture();
    {
        art::CExternalTransformRenderPreprocess3D context(&view, 0x80);
        EXPECT_EQ(Rs(d3d::rs::kCullMode), d3d::cull::kNone);
        std::vector<uint32_t> refs;
        for (int i = 0; i < 257; ++i) {
            context.BeginInstance();
            refs.push_back(Rs(d3d::rs::kStencilRef));
        }
        EXPECT_EQ(refs[0], 1u);
        EXPECT_EQ(refs[2], 3u);
        EXPECT_EQ(refs[254], 255u);
        EXPECT_EQ(refs[255], 1u);  // the counter wrapped: cleared again
        EXPECT_EQ(refs[256], 2u);
        device()->SetRenderState(d3d::rs::kZFunc, d3d::cmp::kAlways);
        device()->SetRenderState(d3d::rs::kSrcBlend, d3d::blend::kDestColor);
        device()->SetSamplerState(0, d3d::ss::kMagFilter, d3d::filter::kLinear);
        device()->SetTexture(0, nullptr);
    }
    for (const auto& [state, value] : states) EXPECT_EQ(Rs(state), value) << state;
    uint32_t v = 0, fvf = 0;
    device()->GetSamplerState(0, d3d::ss::kMagFilter, &v);
    EXPECT_EQ(v, d3d::filter::kPoint);
    device()->GetFVF(&fvf);
    EXPECT_EQ(fvf, d3d::fvf::kXyz | d3d::fvf::kDiffuse);
    std::shared_ptr<d3d::BaseTexture> bound;
    device()->GetTexture(0, &bound);
    EXPECT_EQ(bound, texture);

    const uint32_t generation = art::CameraGeneration();
    { art::CExternalTransformRenderPreprocess3D same(&view, 0); }
    EXPECT_EQ(art::CameraGeneration(), generation);  // the same camera
    D3D_SetView({1, 1.5f, -6}, {0, 0.5f, 0}, {0, 1, 0});
    D3D_UpdateScreenTransform();
    { art::CExternalTransformRenderPreprocess3D moved(&view, 0); }
    EXPECT_NE(art::CameraGeneration(), generation);
    EXPECT_NE(art::CameraGeneration(), 0u);
}

TEST_F(PuppetDrawTest, TwoOverlappingFiguresKeepTheirOwnSilhouettes) {
    // Cell a: opaque orange; cell b: its left half opaque cyan, its right half white at
    // half alpha (the mul part fades that toward white, so it darkens only half).
    std::vector<uint32_t> pixels(16 * 8);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            pixels[y * 16 + x] = x < 8 ? 0xFFFF8000u : x < 12 ? 0xFF00C0FFu : 0x80404040u;
    WriteTwoCellProject("duo", pixels);
    const std::string parts = Part("root", 0, -1, "<type>null</type>") + Part("mix", 1, 0) +
                              Part("add", 2, 0, "<alphaBlendType>add</alphaBlendType>") +
                              Part("sub", 3, 0, "<alphaBlendType>sub</alphaBlendType>") +
                              Part("mul", 4, 0, "<alphaBlendType>mul</alphaBlendType>");
    const std::string animes = Shown("mix", "a", 0, 0, 0) + Shown("add", "a", 6, 4, 1) +
                               Shown("sub", "b", -6, 4, 2) + Shown("mul", "b", 0, 8, 3);
    WriteArticulated("duo/pack.ssae",
                     Pack("pack", parts, Values({"parts.ssce"}), Anime("go", 10, 10, animes)));

    Scene(0xFF808080);
    std::shared_ptr<art::CArticulated> figures[2] = {art::CArticulated::Create("duo"),
                                                     art::CArticulated::Create("duo")};
    ASSERT_TRUE(figures[0] && figures[1]);
    ASSERT_TRUE(figures[0]->project()->cell_maps[0].texture);
    const d3d::Vector3 anchors[2] = {{-0.4f, 0, 0}, {0.4f, 0.2f, 1}};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(figures[i]->Play(figures[i]->FindAnimation("go"), true, 0));
        figures[i]->SetWorldAnchor(anchors[i]);
        figures[i]->SetWorldExtent(14, 14);
    }
    art::ViewSnapshot view;
    view.Capture();
    {
        art::CExternalTransformRenderPreprocess3D context(&view, 0);
        for (auto& f : figures) {
            const art::Bounds b = f->GetBounds(view, {});
            EXPECT_LT(b.left, b.right);
            context.SetScreenRect(b.left, b.top, b.right, b.bottom);
            f->Draw(context, {});
        }
    }
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "articulated_duo.png", 3, 12));

    // Behind the camera: neither drawn nor measured beyond its position.
    figures[0]->SetWorldAnchor({0, 0, -20});
    const art::Bounds behind = figures[0]->GetBounds(view, {});
    EXPECT_EQ(behind.left, behind.right);
}

// The two-pass alpha as the field draws it (alpha test greater-or-equal): texels above
// the reference hide what lies behind, clearer texels let a figure behind show through,
// and a strip of the scene in front hides both figures. The picture is exact: the
// parts are drawn in runs, and runs must paint what one draw a part paints.
TEST_F(PuppetDrawTest, TwoPassAlphaHidesBehindOpaqueTexelsOnlyAndTheSceneInFrontHidesBoth) {
    // Cell a: left half opaque red, right half green at a quarter alpha; cell b: top half
    // opaque blue, bottom half clear.
    std::vector<uint32_t> pixels(16 * 8);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            pixels[y * 16 + x] =
                x < 8 ? (x < 4 ? 0xFFE02020u : 0x4020E020u) : (y < 4 ? 0xFF2040F0u : 0x00FFFFFFu);
    WriteTwoCellProject("tri", pixels);
    const std::string parts = Part("root", 0, -1, "<type>null</type>") + Part("body", 1, 0) +
                              Part("glow", 2, 0, "<alphaBlendType>add</alphaBlendType>") + Part("cap", 3, 0) +
                              Part("tail", 4, 0);
    const std::string animes = Shown("body", "a", 0, 0, 0) + Shown("glow", "b", 5, 3, 1) +
                               Shown("cap", "b", -4, 6, 2) + Shown("tail", "a", 3, -5, 3);
    WriteArticulated("tri/pack.ssae",
                     Pack("pack", parts, Values({"parts.ssce"}), Anime("go", 10, 10, animes)));

    Scene(0xFF808080);
    // The scene in front: a dark strip across both figures, written to depth.
    struct ScreenVertex {
        float x, y, z, rhw;
        uint32_t colour;
    };
    const ScreenVertex strip[4] = {{0, 36, 0.1f, 1, 0xFF202020u},
                                   {96, 36, 0.1f, 1, 0xFF202020u},
                                   {0, 42, 0.1f, 1, 0xFF202020u},
                                   {96, 42, 0.1f, 1, 0xFF202020u}};
    device()->SetTexture(0, nullptr);
    device()->SetFVF(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse);
    device()->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, strip, sizeof(ScreenVertex));
    device()->SetRenderState(d3d::rs::kAlphaTestEnable, 1);
    device()->SetRenderState(d3d::rs::kAlphaFunc, d3d::cmp::kGreaterEqual);

    std::shared_ptr<art::CArticulated> figures[2] = {art::CArticulated::Create("tri"),
                                                     art::CArticulated::Create("tri")};
    ASSERT_TRUE(figures[0] && figures[1]);
    const d3d::Vector3 anchors[2] = {{-0.6f, 0.2f, 0}, {0.1f, 0.4f, 1.0f}};  // the second behind
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(figures[i]->Play(figures[i]->FindAnimation("go"), true, 0));
        figures[i]->SetWorldAnchor(anchors[i]);
        figures[i]->SetWorldExtent(9, 9);
    }
    art::ViewSnapshot view;
    view.Capture();
    const d3d::frame_counters_t before = d3d::DeviceCounters(*device());
    {
        art::CExternalTransformRenderPreprocess3D context(&view, 0x80);
        for (auto& f : figures) {
            const art::Bounds b = f->GetBounds(view, {});
            context.SetScreenRect(b.left, b.top, b.right, b.bottom);
            f->Draw(context, {});
        }
    }
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "articulated_two_pass.png", 0, 0));
    // A figure: its quads' stencil, its opaque texels' depth, then its colours in runs
    // of one blend mode (body; glow; cap and tail).
    EXPECT_EQ(d3d::CountersSince(d3d::DeviceCounters(*device()), before).draw_calls, 2u * (1 + 1 + 3));
}

TEST_F(PuppetDrawTest, ASpritePuppetDrawsWithItsRoundShadow) {
    WriteCells("hero.png");
    graphics_test::SpriteFile f;
    f.textures = {{"hero.png", 0}};
    f.parts = {{0, 1, 0, 0, 8, 8, -4, -8}};
    f.animations = {{"STAND", "p1"}};
    WriteSprite("hero", f);
    std::vector<uint32_t> blob(8 * 8);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const float dx = static_cast<float>(x) - 3.5f, dy = static_cast<float>(y) - 3.5f;
            blob[y * 8 + x] = dx * dx + dy * dy < 14 ? 0xFF606060u : 0;  // subtracted from the ground
        }
    WritePicture("battle/shadow", 8, 8, blob);

    auto scene = std::make_shared<ListScene>();
    puppet_t handle;
    handle = implement_t::create(&handle, scene, 'S', N("hero"), 8.0f, false, false);
    ASSERT_TRUE(static_cast<sprite_t&>(handle->part()).sprite());
    std::vector<std::shared_ptr<void>> held;
    handle->part().collect(held);  // keeps the data loaded without calling back into the part
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<ISprite>(held[0])->end_callback, nullptr);
    handle->set_shadow(0.25f, {0, 0, 0}, 100);
    ASSERT_TRUE(handle->shadow());
    ASSERT_EQ(scene->batches.size(), 1u);
    handle->base_position = {0.5f, 0, 0};

    Scene(0xFF607040);
    art::ViewSnapshot view;
    view.Capture();
    scene->list.draw({&view});
    // cbrt(8 × 0.25) = 1.26 → alpha 321: two layers of 160 on the same four vertices.
    const auto& batch = *scene->batches[0];
    EXPECT_EQ(batch.vertices.size(), 4u);
    EXPECT_EQ(batch.indices.size(), 12u);
    EXPECT_EQ(batch.vertices[0].colour >> 24, 160u);
    {
        quenlow::core::has_3d_t::implement_t::select_blend_mode(
            quenlow::core::has_3d_t::implement_t::kShadowBlendMode);
        quenlow::graphic::scoped_render_state_t z_write(d3d::rs::kZWriteEnable, 0);
        namespace tss = d3d::tss;
        device()->SetTextureStageState(0, tss::kColorOp, d3d::top::kModulate);
        device()->SetTextureStageState(0, tss::kColorArg1, d3d::ta::kTexture);
        device()->SetTextureStageState(0, tss::kColorArg2, d3d::ta::kDiffuse);
        device()->SetTextureStageState(0, tss::kAlphaArg1, d3d::ta::kTexture);
        device()->SetTextureStageState(0, tss::kAlphaArg2, d3d::ta::kDiffuse);
        device()->SetTransform(d3d::ts::kWorld, d3d::Matrix::Identity());
        scene->batches[0]->draw(1);
        quenlow::core::has_3d_t::implement_t::select_blend_mode(1);
    }
    scene->list.draw({&view}, {1});
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "sprite_puppet_shadow.png", 3, 12));
}

TEST_F(PuppetDrawTest, ColoursAlphaPullAndShadowOpacity) {
    Scene(0xFF000000);
    auto scene = std::make_shared<ListScene>();
    auto make = [&](puppet_t* h) {
        auto part = std::make_unique<FakePart>(std::map<std::string, double>{{"STAND", 1.0}});
        FakePart* raw = part.get();
        *h = implement_t::create(h, scene, 'S', N("U"), 1.0f, false, false, std::move(part));
        return raw;
    };
    art::ViewSnapshot view;
    view.Capture();
    puppet_t a;
    FakePart* part = make(&a);
    a->colour = 0xFF808080u;
    a->brightness = 0.5f;
    a->alpha_factor = 0.5f;
    a->draw({&view});
    EXPECT_EQ(part->drawn_colour, 0x80404040u);

    auto red = std::make_shared<std::array<float, 4>>(std::array<float, 4>{1, 0.5f, 1, 1});
    auto half = std::make_shared<std::array<float, 4>>(std::array<float, 4>{0.5f, 1, 1, 0.5f});
    a->add_colour_modifier(red);
    a->add_colour_modifier(half);
    a->brightness = 1;
    a->alpha_factor = 1;
    a->draw({&view});
    EXPECT_EQ(a->colour, 0x808080FFu);
    red.reset();
    half.reset();
    a->draw({&view});
    EXPECT_EQ(a->colour, 0xFFFFFFFFu);  // every modifier gone: white again

    // Fading out: no figure and no shadow, then back as soon as the factor rises.
    a->set_shadow(1, {0, 0, 0}, 50);
    auto alpha = std::make_shared<double>(0.0);
    a->add_alpha_modifier(alpha);
    const int before = part->draws;
    a->draw({&view});
    a->draw({&view});
    EXPECT_FALSE(a->visible());
    EXPECT_EQ(part->draws, before + 1);  // the frame it faded out in, then none
    *alpha = 0.5;
    a->draw({&view});
    EXPECT_EQ(part->draws, before + 2);
    EXPECT_EQ(a->drawn_alpha(), 128);
    EXPECT_EQ(a->shadow()->colour >> 24, 64u);  // factor cbrt(1) × 50 %

    // The pull: 20 units from the eye with a front offset of 4 → 16 units, scales 0.8.
    puppet_t b;
    FakePart* far = make(&b);
    const d3d::Vector3 eye = g_d3d_app->eye;
    b->base_position = {eye.x, eye.y, eye.z + 20};
    b->set_front_offset(4, NAN);
    b->draw({&view});
    EXPECT_NEAR(far->drawn_at.z, eye.z + 16, 1e-4);
    EXPECT_NEAR(far->drawn_v, 0.8f, 1e-5);
    b->base_position = {eye.x, eye.y, eye.z + 3};  // nearer than 5: no pull
    b->draw({&view});
    EXPECT_NEAR(far->drawn_at.z, eye.z + 3, 1e-4);
    EXPECT_FALSE(b->has_override());
    b->set_front_offset(NAN, 2);
    b->draw({&view});
    ASSERT_TRUE(b->has_override());
    placement_t alt;
    b->get_override(&alt);
    EXPECT_NEAR(alt.position.z, eye.z + 3, 1e-4);  // 6 units of pull cannot go below 3
    EXPECT_GT(scene->list.size(), 1u);
}

// The late pass draws an articulated figure at the alternative placement for that call
// only: the instance keeps its own anchor and extent for the next pass and frame.
TEST_F(PuppetDrawTest, TheAlternativePlacementHoldsForTheLatePassOnly) {
    std::vector<uint32_t> pixels(16 * 8, 0xFFFF8000u);
    WriteTwoCellProject("solo", pixels);
    WriteArticulated("solo/pack.ssae",
                     Pack("pack", Part("root", 0, -1, "<type>null</type>") + Part("a", 1, 0),
                          Values({"parts.ssce"}), Anime("stand_0", 10, 10, Shown("a", "a", 0, 0, 0))));
    Scene(0xFF000000);
    auto scene = std::make_shared<ListScene>();
    puppet_t h = implement_t::create(&h, scene, 'A', N("solo"), 1.0f, false, false);
    auto* part = dynamic_cast<articulated_t*>(&h->part());
    ASSERT_TRUE(part && part->instance());
    h->base_position = {0, 0, 0};
    h->set_front_offset(NAN, 2);  // an extra front offset: the override exists
    art::ViewSnapshot view;
    view.Capture();
    h->draw({&view});
    ASSERT_TRUE(h->has_override());
    const d3d::Vector3 anchor = part->instance()->world_anchor();
    const float ex = part->instance()->world_extent_x();
    placement_t alt;
    h->get_override(&alt);
    ASSERT_NE(alt.position.z, anchor.z);
    h->draw_pass({5, false});
    EXPECT_EQ(part->instance()->world_anchor().z, anchor.z);
    EXPECT_EQ(part->instance()->world_extent_x(), ex);
}

}  // namespace puppet_draw_test
}  // namespace puppet_test

namespace puppet_test {
namespace puppet_draw_test {

// A node that notes when it is drawn.
class OrderNode : public quenlow::render::node_t {
public:
    OrderNode(char name, float depth, bool floor, std::string* drawn) : name_(name), drawn_(drawn) {
        depth_key = depth;
        on_floor = floor;
    }
    void draw(const quenlow::render::draw_context_t&) override { *drawn_ += name_; }
    void draw_pass(const quenlow::render::pass_t&) override {}

private:
    char name_;
    std::string* drawn_;
};

// Farthest first; what lies on the floor goes beneath a figure at its depth, whichever
// joined the list first, but not beneath a figure a cell farther away.
TEST(RenderListTest, FloorNodesDrawBeneathTheFiguresAtTheirDepth) {
    std::string drawn;
    quenlow::render::list_t list;
    const auto heroine = std::make_shared<OrderNode>('H', 0.98f, false, &drawn);
    const auto stone = std::make_shared<OrderNode>('s', 0.98f, true, &drawn);
    const auto far_figure = std::make_shared<OrderNode>('F', 0.99f, false, &drawn);
    const auto near_item = std::make_shared<OrderNode>('i', 0.97f, true, &drawn);
    for (const auto& n : {heroine, near_item, stone, far_figure}) list.add(n);
    list.draw({});
    EXPECT_EQ(drawn, "FsHi");
    // The depths as a projection gives them, a rounding step apart.
    drawn.clear();
    stone->depth_key = std::nextafter(0.98f, 0.0f);
    list.count_resort();
    list.draw({});
    EXPECT_EQ(drawn, "FsHi");
}

}  // namespace puppet_draw_test
}  // namespace puppet_test
