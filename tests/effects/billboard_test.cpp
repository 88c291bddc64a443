/*
 * Billboards are handed to a batcher, one per layer, which steps them, writes each as four screen
 * vertices and draws them in shared batches. The tests add billboards through
 * CVertexMgr::AddPrimitive, advance them with CEffect::UpdateAll and draw one layer with
 * CEffect::DrawPass. What reaches the device is read back from the recording device. The first
 * step after a batcher appears has a dt of zero, so timed tests begin with UpdateAll(0) or allow
 * for it. The effect list and the run mask are shared by all effects, so a test that changes the
 * mask sets it back.
 */
#include "effects/runtime/billboard.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effects/runtime/effect_view.h"
#include "graphics/d3d_texture.h"
#include "tests/effects/recording_device.h"
#include "tests/graphics/graphics_fixture.h"

namespace effects_test {
namespace billboard_test {

namespace d3d = platform::d3d;

// A texture record with a path and no device texture, enough for batching.
TextureRef FakeTexture(const std::string& path) {
    D3DTexture* t = D3DTexture::Construct();
    // The path is what identifies the texture in the recorded draws, so different paths let a test
    // tell the batches apart.
    t->path = path;
    t->width = t->content_width = t->image_width = 64;
    t->height = t->content_height = t->image_height = 64;
    return TextureRef::Adopt(t);
}

// Covers the whole texture. The size of 1 is a half extent: the corners lie one unit to each side
// of the centre.
BillboardDesc Desc(float x = 0, float y = 0, float z = 0, uint32_t colour = 0xFFFFFFFF) {
    BillboardDesc d;
    const float uv[4] = {0, 0, 1, 1};
    d.Set({x, y, z}, 1, 1, colour, uv, 0);
    return d;
}

struct Counting : CBillboard {
    using CBillboard::CBillboard;
    // Notes dt and time on entry, before the base class runs. An empty list therefore means that
    // Update was not called at all, which differs from a call with dt 0.
    bool Update(double dt) override {
        dts.push_back(dt);
        times.push_back(time);
        return CBillboard::Update(dt);
    }
    std::vector<double> dts, times;
};

class BillboardTest : public EffectTest {
protected:
    // The life of 10 s is longer than the tests that use this helper run, so none of these
    // billboards ends by itself.
    std::shared_ptr<CBillboard> Add(const TextureRef& texture, int32_t layer = 2, double life = 10) {
        auto b = std::make_shared<CBillboard>(life, Desc(), layer);
        b->texture = texture;
        return CVertexMgr::AddPrimitive(b);
    }
    // Earlier draws are dropped between the step and the pass, so device_.draws holds the given
    // layer of this frame only.
    void Frame(double dt, int32_t pass) {
        CEffect::UpdateAll(dt);
        device_.draws.clear();
        CEffect::DrawPass(pass, 0xFFFFFFFF);
    }
};

// A batch takes 256 quads, which is 1024 vertices and 512 triangles. Of 300 billboards 44 are left
// for a second draw, with 44 * 4 = 176 vertices.
TEST_F(BillboardTest, BatchesBreakAt256QuadsAndOnTextureOrDepthChanges) {
    const TextureRef spark = FakeTexture("spark.png"), ring = FakeTexture("ring.png");
    for (int i = 0; i < 300; ++i) Add(spark);
    Frame(0, 2);
    ASSERT_EQ(device_.draws.size(), 2u);
    EXPECT_EQ(device_.draws[0].vertices, 1024u);
    EXPECT_EQ(device_.draws[0].primitives, 512u);
    EXPECT_EQ(device_.draws[1].vertices, 176u);
    EXPECT_EQ(device_.draws[0].texture, "spark.png");
    // 0x1C4 is the Direct3D vertex format with a transformed position, diffuse and specular
    // colours and one set of texture coordinates.
    EXPECT_EQ(device_.draws[0].fvf, 0x1C4u);
    EXPECT_EQ(device_.draws[0].type, d3d::Primitive::TriangleList);

    // Removes the 300 billboards before the second half counts its own draws.
    ResetEffectRuntime();
    // The textures alternate and the quads keep the order in which they were added. They are not
    // sorted by texture, since that would change what lies on top, so each change costs a draw.
    for (int i = 0; i < 4; ++i) Add(i % 2 ? ring : spark, 5);
    auto flat = Add(spark, 5);
    flat->depth_test = false;
    Frame(0, 5);
    std::vector<std::string> textures;
    std::vector<uint32_t> z;
    for (const auto& d : device_.draws) {
        textures.push_back(d.texture);
        z.push_back(d.z_enable);
    }
    EXPECT_EQ(textures,
              (std::vector<std::string>{"spark.png", "ring.png", "spark.png", "ring.png", "spark.png"}));
    EXPECT_EQ(z, (std::vector<uint32_t>{1, 1, 1, 1, 0}));
}

TEST_F(BillboardTest, DrawSetsItsStatesAndPutsThemBack) {
    const TextureRef t = FakeTexture("a.png");
    Add(t, 0);
    // Known values are planted before the pass, so that the checks after it compare with something
    // the test itself has set.
    device_.render_states[d3d::rs::kZEnable] = 1;
    device_.render_states[d3d::rs::kLighting] = 1;
    device_.sampler_states[{0, d3d::ss::kAddressU}] = d3d::address::kClamp;
    device_.transforms[d3d::ts::kWorld].m[3][0] = 7;
    Frame(0, 0);
    ASSERT_EQ(device_.draws.size(), 1u);
    EXPECT_EQ(device_.render_states[d3d::rs::kZEnable], 1u);
    EXPECT_EQ(device_.render_states[d3d::rs::kLighting], 1u);
    EXPECT_EQ((device_.sampler_states[{0, d3d::ss::kAddressU}]), d3d::address::kClamp);
    EXPECT_EQ(device_.transforms[d3d::ts::kWorld].m[3][0], 7);  // the pass puts the world back
}

// A negative time is a delay. The 0.25 runs down at twice the speed: a step of 0.1 leaves -0.05,
// and the next of 0.05 brings the time to +0.05, when Update is called for the first time.
TEST_F(BillboardTest, DelayCountsDownAtItsSpeedEvenWhilePaused) {
    auto b = std::make_shared<Counting>(10, Desc(), 2);
    b->time = -0.25;
    b->speed = 2;
    CVertexMgr::AddPrimitive(b);
    CEffect::UpdateAll(0.1);  // the batcher's own first step: dt 0
    // Only the interface group runs from here on. This billboard is not in it, yet its delay goes
    // on counting.
    EffectRunMask = CEffect::kGroupInterface;
    CEffect::UpdateAll(0.1);
    EXPECT_TRUE(b->dts.empty());
    CEffect::UpdateAll(0.05);
    ASSERT_EQ(b->dts.size(), 1u);
    // The first call has dt 0, although time already holds the overshoot of 0.05.
    EXPECT_EQ(b->dts[0], 0.0);
    EXPECT_NEAR(b->times[0], 0.05, 1e-12);  // the overshoot carries over
    CEffect::UpdateAll(0.1);                // paused group: no time
    EXPECT_EQ(b->dts.back(), 0.0);
    EffectRunMask = 0xFFFFFFFFu;
    CEffect::UpdateAll(0.1);
    // With all groups running again, the step is scaled by the speed: 0.1 * 2 = 0.2.
    EXPECT_NEAR(b->dts.back(), 0.2, 1e-12);
}

// A channel function that moves x by the elapsed time and returns false once a[0] seconds are
// reached, which ends the channel.
bool StopAfter(float* out, const float* start, double time, double, EaseFn, const float* a, const float*) {
    out[0] = start[0] + static_cast<float>(time);
    return time < a[0];
}

// After the life of 1 s only the channels named in linger_mask go on, and the billboard ends when
// they have finished. The steps of 0.125 are exact in binary, so the limits are met without
// rounding.
TEST_F(BillboardTest, LingeringChannelsRunPastTheLife) {
    auto b = std::make_shared<CBillboard>(1.0, Desc(), 2);
    const float stop[3] = {1.5f, 0, 0};
    b->SetChannel(CBillboard::kPosition, StopAfter, EaseLinear, stop, nullptr);
    const float big[2] = {5, 5};
    b->SetChannel(CBillboard::kSize, TweenVec2Lerp, EaseLinear, big, nullptr);
    // Bit 1 keeps the position channel running. The size channel is not in the mask and stops with
    // the life.
    b->linger_mask = 1u << 1;
    std::weak_ptr<CBillboard> weak = CVertexMgr::AddPrimitive(b);
    auto forever = CVertexMgr::AddPrimitive(std::make_shared<CBillboard>(0.1, Desc(), 2));
    // With bit 0 set, this billboard is still held after 1.5 s although its life is only 0.1 s.
    forever->linger_mask = 1;
    b.reset();
    CEffect::UpdateAll(0);
    for (int i = 0; i < 9; ++i) CEffect::UpdateAll(0.125);  // time 1.125
    ASSERT_FALSE(weak.expired());
    EXPECT_FLOAT_EQ(weak.lock()->current.position[0], 1.125f);
    // The size goes from 1 to 5 over the life, so at 0.875 it is 1 + 4 * 0.875 = 4.5. The step at
    // 1.0 no longer runs it, so it never quite reaches 5.
    EXPECT_FLOAT_EQ(weak.lock()->current.size[0], 4.5f);    // its last run at 0.875 s
    for (int i = 0; i < 3; ++i) CEffect::UpdateAll(0.125);  // the position channel ends at 1.5 s
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(forever->flags & CBillboard::kHeld);
}

// Both billboards have the same colour, but layer 6 halves red, green and blue and leaves the
// alpha alone: 0x80FF0000 becomes 0x80800000.
TEST_F(BillboardTest, VerticesOfLayerSixRotationAndFog) {
    device_.LookAt({0, 0, -10}, {0, 0, 0});
    auto plain = std::make_shared<CBillboard>(10, Desc(0, 0, 0, 0x80FF0000), 6);
    auto turned = std::make_shared<CBillboard>(10, Desc(0, 0, 0, 0x80FF0000), 2);
    turned->current.rotation = turned->start.rotation = d3d::kPi / 2;
    EffectView::Refresh();
    const EffectView& v = TheEffectView();
    EffectScreenVertex a[4], b[4];
    ASSERT_EQ(plain->WriteVertices(a), 4);
    ASSERT_EQ(turned->WriteVertices(b), 4);
    EXPECT_EQ(a[0].diffuse, 0x80800000u);
    EXPECT_EQ(b[0].diffuse, 0x80FF0000u);
    // The camera is 10 units away, so one unit covers projection_scale / 10 pixels around the
    // screen centre at (640, 360).
    const float s = v.projection_scale / 10.0f;
    EXPECT_NEAR(a[0].x, 640 - s, 1e-3);
    EXPECT_NEAR(a[0].y, 360 - s, 1e-3);
    EXPECT_NEAR(a[3].x, 640 + s, 1e-3);
    EXPECT_EQ(a[1].u, 1);
    EXPECT_EQ(a[2].v, 1);
    EXPECT_NEAR(b[0].x, 640 + s, 1e-3);  // (−sx, −sy) turned a quarter: (sy, −sx)
    EXPECT_NEAR(b[0].y, 360 - s, 1e-3);
    EXPECT_EQ(a[0].specular, 0u);

    device_.render_states[d3d::rs::kFogEnable] = 1;
    // Mode 3 is linear fog in Direct3D. At distance 10 between 0 and 20 the factor is (20 - 10) /
    // 20 = 0.5, stored as 0x7F in the alpha of the specular colour.
    device_.render_states[d3d::rs::kFogTableMode] = 3;
    const float start = 0, end = 20;
    // Render states are 32-bit integers, and Direct3D expects the bits of the float in them. A
    // plain assignment would convert the value instead.
    std::memcpy(&device_.render_states[d3d::rs::kFogStart], &start, 4);
    std::memcpy(&device_.render_states[d3d::rs::kFogEnd], &end, 4);
    EffectView::Refresh();
    ASSERT_EQ(plain->WriteVertices(a), 4);
    EXPECT_EQ(a[0].specular, 0x7F000000u);  // w = 10 of 20

    auto behind = std::make_shared<CBillboard>(10, Desc(0, 0, -20), 2);
    // A billboard behind the camera writes no vertices, so the caller must go by the returned
    // count.
    EXPECT_EQ(behind->WriteVertices(a), 0);
}

TEST_F(BillboardTest, BatcherGoesWithItsLastBillboardAndComesBack) {
    auto b = std::make_shared<CBillboard>(0.05, Desc(), 4);
    CVertexMgr::AddPrimitive(b);
    CVertexMgr* first = CVertexMgr::ForLayer(4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->category, 4);
    EXPECT_EQ(first->group_mask, CEffect::kGroupAlways);
    CEffect::UpdateAll(0);
    CEffect::UpdateAll(0.1);  // the billboard ends: the batcher holds none and goes
    // The layer has no batcher any more, so the pointer in first must not be used from here on.
    EXPECT_EQ(CVertexMgr::ForLayer(4), nullptr);
    EXPECT_EQ(EffectCategoryCount(4), 0);
    auto again = std::make_shared<CBillboard>(1, Desc(), 4);
    CVertexMgr::AddPrimitive(again);
    ASSERT_NE(CVertexMgr::ForLayer(4), nullptr);
    EXPECT_EQ(CVertexMgr::ForLayer(4)->index, 0);  // the freed slot
    EXPECT_EQ(EffectCategoryCount(4), 1);
}

// The second billboard is there to keep the batcher alive once the tracker's life is over. The
// tracker is then no longer held, but the test's own pointer keeps the object and its started
// flag.
TEST_F(BillboardTest, KeptBillboardsStayWithTheirOwner) {
    auto tracker = std::make_shared<CBillboard>(0.05, Desc(), 2);
    tracker->flags |= CBillboard::kKeptByOwner;
    CVertexMgr::AddPrimitive(tracker);
    auto other = CVertexMgr::AddPrimitive(std::make_shared<CBillboard>(10, Desc(), 2));
    CEffect::UpdateAll(0);
    CEffect::UpdateAll(0.1);
    EXPECT_FALSE(tracker->flags & CBillboard::kHeld);
    EXPECT_TRUE(tracker->flags & CBillboard::kStarted);
    // DestroyAll also releases billboards whose life is not over, and the batcher goes with them.
    CEffect::DestroyAll();
    EXPECT_FALSE(other->flags & CBillboard::kHeld);
    EXPECT_EQ(CVertexMgr::ForLayer(2), nullptr);
}

TEST_F(BillboardTest, FailedTextureBindingIsLogged) {
    const TextureRef t = FakeTexture("x.png");
    Add(t, 2);
    // Makes each SetTexture call on the device fail. The error is logged once, and the quad is
    // still drawn rather than dropped.
    device_.set_texture_result = d3d::kInvalidCall;
    graphics_test::LogCapture log;
    Frame(0, 2);
    EXPECT_EQ(device_.draws.size(), 1u);  // drawn with whatever the device keeps
    EXPECT_EQ(log.count_containing("D3D_SetTexture: "), 1u);
}

}  // namespace billboard_test
}  // namespace effects_test
