// Lightning strips, bolts and balls, and the random helpers they draw with.
#include "effects/runtime/lightning.h"

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "effects/runtime/effect_random.h"
#include "effects/runtime/effect_view.h"
#include "olib/xorshift.h"
#include "tests/effects/recording_device.h"

namespace effects_test {
namespace lightning_test {

namespace d3d = platform::d3d;
using d3d::Vector3;

// The generator's state is global, so whoever calls this must save the state first and put it back
// afterwards. The seed must not be all zeros, because a xorshift generator would then return zero
// for ever.
void Seed() {
    xorshift128_state() = {0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, 0x4B5A6978u};
}

// Comparing bit patterns demands the exact float, down to the last bit and the sign of zero, where
// a tolerance would hide a small change in the arithmetic.
uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// The draws of a fixed seed, worked out apart from this code.
TEST(EffectRandomTest, HelpersFollowTheSeededDraws) {
    // This is a copy, written back once the draws are done. The checks in between are all EXPECT,
    // since a failing ASSERT would return early and leave the seeded state to later tests.
    const xorshift128_state_t saved = xorshift128_state();
    Seed();
    EXPECT_DOUBLE_EQ(EffectRandomUnit(), 0.5287243870511042);
    EXPECT_DOUBLE_EQ(EffectRandomUnit(), 0.8802856689961367);
    EXPECT_DOUBLE_EQ(EffectRandomUnit(), 0.14842266227165626);
    for (uint32_t want : {0x3f4242a7u, 0x3f701cc2u, 0x3f4109f8u}) EXPECT_EQ(Bits(EffectRandomFloat()), want);
    struct Dir {
        uint32_t x, y, z;
    };
    for (const Dir want :
         {Dir{0x3e613411u, 0x3f22c6e0u, 0xbf3d64beu}, Dir{0xbe9e451du, 0xbf3e5716u, 0x3f17cdacu}}) {
        // The expected values depend on every draw made before them, so the calls in this test
        // can't be reordered or added to without shifting all that follow.
        const Vector3 d = RandomUnitDirection();
        EXPECT_EQ(Bits(d.x), want.x);
        EXPECT_EQ(Bits(d.y), want.y);
        EXPECT_EQ(Bits(d.z), want.z);
    }
    for (const Dir want : {Dir{0x3edb45bfu, 0, 0xbf6755c5u}, Dir{0x3e4916bfu, 0, 0x3f7b03eeu}}) {
        const Vector3 d = RandomHorizontalDirection();
        EXPECT_EQ(Bits(d.x), want.x);
        EXPECT_EQ(d.y, 0.0f);
        EXPECT_EQ(Bits(d.z), want.z);
    }
    // The sum reads as three units at two draws each, three floats at one, two free directions at
    // two and two horizontal ones at one, 15 in all. Checking the state afterwards catches a
    // helper that takes an extra draw without changing its own result.
    const xorshift128_state_t after = xorshift128_state();  // 6 + 3 + 4 + 2 draws in all
    EXPECT_EQ(after.x, 0xddd81316u);
    EXPECT_EQ(after.w, 0x37f253f4u);
    xorshift128_state() = saved;

    // The second angle is the elevation, so a quarter turn points straight up. The tolerance is
    // needed because kPi / 2 is rounded, which leaves the cosine slightly off zero.
    const Vector3 up = DirectionFromAngles(0.0f, d3d::kPi / 2);
    EXPECT_NEAR(up.y, 1.0f, 1e-7);
    EXPECT_NEAR(up.x, 0.0f, 1e-7);
}

TEST(EffectRandomTest, ThunderEasingCurves) {
    struct Case {
        float (*ease)(double);
        double t;
        float want;
    };
    // The first curve reaches 1 at 0.5, holds to 0.85 and falls over the last 0.15, so 0.925 is
    // halfway down. The second rises within 0.05 and falls from 0.9. The third is not linear: a
    // quarter of the way to 0.15 it is already at 0.5, as a square root would be, and beyond 0.15
    // it stays at 1.
    const Case cases[] = {
        {EaseRampHalfHoldTo85, 0.25, 0.5f},       {EaseRampHalfHoldTo85, 0.6, 1.0f},
        {EaseRampHalfHoldTo85, 0.85, 1.0f},       {EaseRampHalfHoldTo85, 0.925, 0.5f},
        {EaseRampTwentiethHoldTo90, 0.025, 0.5f}, {EaseRampTwentiethHoldTo90, 0.5, 1.0f},
        {EaseRampTwentiethHoldTo90, 0.95, 0.5f},  {EaseRiseThreeTwentieths, 0.0375, 0.5f},
        {EaseRiseThreeTwentieths, 0.15, 1.0f},    {EaseRiseThreeTwentieths, 2.0, 1.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.ease(c.t), c.want, 1e-6) << c.t;
}

// Each test starts from the same seed and the same camera, ten units in front of the origin and
// looking along positive z, so a point with z = 0 lies at depth 10. The view is refreshed only
// after the camera is placed, and the generator's state is put back at the end.
class LightningTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        saved_ = xorshift128_state();
        Seed();
        device_.LookAt({0, 0, -10}, {0, 0, 0});
        EffectView::Refresh();
    }
    void TearDown() override {
        xorshift128_state() = saved_;
        EffectTest::TearDown();
    }
    // The pointers are borrowed from the effect list, so they must not be kept across an update
    // that may end a bolt.
    static std::vector<CLightningVolt*> Volts() {
        std::vector<CLightningVolt*> out;
        for (const EffectSlot& s : EffectList())
            if (auto* v = dynamic_cast<CLightningVolt*>(s.raw)) out.push_back(v);
        return out;
    }
    xorshift128_state_t saved_{};
};

TEST_F(LightningTest, BoltDefaultsAndSegmentClamps) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Vector3 end;
        float half_width, jitter;
        int32_t segments;
        float want_jitter;
        int32_t want_segments, want_last;
    };
    // A jitter of 0 becomes a tenth of the length, and a segment count of 0 becomes one segment
    // for every five half widths: 10 / 5 = 2, while 4 / 5 rounds down to 0. The count is then held
    // between 1 and 32 for building, but last_drawn keeps the number from before the clamp, such
    // as 40 or -3.
    const Case cases[] = {
        {"defaults from the length", {0, 10, 0}, 1, 0, 0, 1.0f, 2, 2},
        {"under five half widths", {0, 4, 0}, 1, 0, 0, 0.4f, 1, 0},
        {"given values", {0, 10, 0}, 1, 0.5f, 7, 0.5f, 7, 7},
        {"too many segments", {0, 10, 0}, 1, 0.5f, 40, 0.5f, 32, 40},
        {"negative segments", {0, 10, 0}, 1, 0.5f, -3, 0.5f, 1, -3},
        // No width or an endless length: no division reaches a conversion.
        {"zero half width", {0, 10, 0}, 0, 0, 0, 0.0f, 1, 0},
        {"endless length", {0, inf, 0}, 1, 0, 0, 0.0f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 mid = c.end * 0.5f;
        auto v =
            NewEffect<CLightningVolt>(Vector3{0, 0, 0}, mid, c.end, c.half_width, c.jitter, c.segments, 1.0);
        EXPECT_FLOAT_EQ(v->jitter, c.want_jitter);
        EXPECT_EQ(v->segments, c.want_segments);
        EXPECT_EQ(v->built_count, c.want_segments);
        EXPECT_EQ(v->last_drawn, c.want_last);
        EXPECT_EQ(v->category, 5);
        device_.draws.clear();
        // Draw must also cope with a last_drawn of 40 when only 32 segments were built, and with
        // end points at infinity.
        EXPECT_TRUE(v->Draw());
        EXPECT_EQ(device_.draws.empty(), c.want_last <= 0) << "nothing drawn without a drawn range";
        // Taking the bolt off the list here keeps it from lingering into the next case.
        v->Unregister();
    }
}

TEST_F(LightningTest, CurvePassesItsThreePointsAndJitterStaysWithinReach) {
    const Vector3 start{0, 0, 0}, middle{4, 4, 0}, end{8, 0, 0};
    CEffectThunder plain(start, middle, end, 0.5f, 0.0f, 0.0f);
    plain.segments = 4;
    plain.Rebuild();
    EXPECT_FLOAT_EQ(plain.base_points[2].x, 4);
    EXPECT_FLOAT_EQ(plain.base_points[2].y, 4);
    // t = 1/4 on the first piece, u = 1/2, control point middle − (end − start) / 4.
    EXPECT_FLOAT_EQ(plain.base_points[1].x, 2.0f);
    // The control point is (2, 4), so weights of 1/4, 1/2 and 1/4 over (0, 0), (2, 4) and (4, 4)
    // give x = 1 + 1 = 2 and y = 2 + 1 = 3.
    EXPECT_FLOAT_EQ(plain.base_points[1].y, 3.0f);
    // The second piece mirrors the first with its control point at (6, 4): x = 1 + 3 + 2 = 6 and y
    // = 1 + 2 + 0 = 3.
    EXPECT_FLOAT_EQ(plain.base_points[3].x, 6.0f);
    EXPECT_FLOAT_EQ(plain.base_points[3].y, 3.0f);
    EXPECT_FLOAT_EQ(plain.jittered[1].x, 2.0f);  // no jitter: on the curve

    plain.jitter = 1.0f;
    const float v_span = plain.uv[3] - plain.uv[1];
    for (int round = 0; round < 20; ++round) {
        plain.Rebuild();
        // Only the inner points may move. Points 0 and 4 are checked below to stay fixed, so a
        // bolt keeps touching what it joins.
        for (int i = 1; i < 4; ++i)
            EXPECT_LE(d3d::Vec3Length(plain.jittered[i] - plain.base_points[i]), 1.0f);
        EXPECT_FLOAT_EQ(plain.jittered[0].x, 0);
        EXPECT_FLOAT_EQ(plain.jittered[4].x, 8);
    }
    EXPECT_NEAR(plain.uv[3] - plain.uv[1], v_span, 1e-4);  // slides, keeps its span
    EXPECT_EQ(plain.uv[0], 0.0f);
    EXPECT_EQ(plain.uv[2], 0.25f);
}

TEST_F(LightningTest, VoltFadesFreezesAndEnds) {
    auto v =
        NewEffect<CLightningVolt>(Vector3{-4, 0, 0}, Vector3{0, 0, 0}, Vector3{4, 0, 0}, 0.5f, 0.5f, 8, 1.0);
    std::weak_ptr<CLightningVolt> weak = v;
    // With only a weak pointer left here, the effect list alone keeps the bolt alive, and expiry
    // at the end proves that the list let it go.
    v.reset();
    CEffect::UpdateAll(0);
    struct Step {
        double time;
        uint32_t alpha;
        bool rejitters;
    };
    // Alpha is 255 times the life left, with the fraction dropped: at 0.75 it is 63.75, so 63. At
    // exactly 1.0 the bolt is fully transparent but still present, and the next update removes it.
    for (const Step s :
         {Step{0.5, 127, true}, Step{0.75, 63, true}, Step{0.9, 25, true}, Step{1.0, 0, false}}) {
        SCOPED_TRACE(s.time);
        auto volt = weak.lock();
        ASSERT_TRUE(volt);
        const Vector3 before = volt->jittered[3];
        const double dt = s.time - volt->time;
        // The strong pointer is dropped before the update so that the test itself never keeps the
        // bolt alive.
        volt.reset();
        CEffect::UpdateAll(dt);
        volt = weak.lock();
        ASSERT_TRUE(volt);
        EXPECT_EQ(volt->colour >> 24, s.alpha);
        EXPECT_EQ(volt->end_colour >> 24, s.alpha);
        // The step past 0.8 still re-jitters; from then on the shape stays.
        EXPECT_EQ(volt->jittered[3].x != before.x || volt->jittered[3].y != before.y, s.rejitters);
    }
    CEffect::UpdateAll(0.05);
    EXPECT_TRUE(weak.expired());
}

TEST_F(LightningTest, RunShowsAWindowThatTravelsAlongTheBolt) {
    auto run = CLightningRun::Create(nullptr, Vector3{-5, 0, 0}, 0.5f, Vector3{0, 0, 0}, Vector3{5, 0, 0},
                                     0.5f, 0.0f, 10, 1.0);
    EXPECT_TRUE(run->tapered_ends);
    CEffect::UpdateAll(0);
    // A window that starts and ends on the same point has no segment in it, so nothing is drawn.
    EXPECT_EQ(run->first_drawn, 0);
    EXPECT_EQ(run->last_drawn, 0);
    device_.draws.clear();
    run->Draw();
    EXPECT_TRUE(device_.draws.empty());

    CEffect::UpdateAll(0.4);
    EXPECT_EQ(run->first_drawn, 1);
    EXPECT_EQ(run->last_drawn, 6);
    run->Draw();
    ASSERT_EQ(device_.draws.size(), 1u);
    EXPECT_EQ(device_.draws[0].type, d3d::Primitive::TriangleStrip);
    // Points 1 to 6 give two vertices each, and a strip of 12 vertices makes 10 triangles.
    EXPECT_EQ(device_.draws[0].primitives, 10u);
    EXPECT_EQ(device_.draws[0].fvf, 0x1C4u);
    // The total of 1.01 passes the life of 1.0. The run is still held here, so it can be asked
    // whether it is registered.
    CEffect::UpdateAll(0.61);
    EXPECT_FALSE(run->registered());
}

// Points nearer than the near plane end a run; tapered ends pinch to one point.
TEST_F(LightningTest, DrawSplitsRunsAtTheNearPlaneAndPinchesTaperedEnds) {
    CEffectThunder strip(Vector3{-5, 0, 0}, Vector3{0, 0, 0}, Vector3{5, 0, 0}, 0.5f, 0.0f, 0.0f);
    strip.segments = 5;
    strip.Rebuild();
    strip.last_drawn = 5;
    strip.depth_test = false;
    // Draw reads the jittered points, so moving one of them is enough. It cuts the six points into
    // 0 to 1 and 3 to 5: four vertices make 2 triangles and six make 4.
    strip.jittered[2] = {0, 0, -20};  // behind the camera
    EXPECT_TRUE(strip.Draw());
    ASSERT_EQ(device_.draws.size(), 2u);
    EXPECT_EQ(device_.draws[0].primitives, 2u);
    EXPECT_EQ(device_.draws[1].primitives, 4u);
    EXPECT_EQ(device_.draws[0].z_enable, 0u);
    EXPECT_EQ(device_.render_states[d3d::rs::kZEnable], 1u);  // put back

    device_.draws.clear();
    strip.Rebuild();  // back on the line
    // Ending at point 4 shows that the taper follows the drawn range and not the end of the strip.
    // Five points give ten vertices, so the pinched pairs begin at 0 and 8.
    strip.last_drawn = 4;
    strip.tapered_ends = true;
    strip.colour = 0xFF112233;
    strip.Draw();
    ASSERT_EQ(device_.draws.size(), 1u);
    const auto& v = device_.draws[0].screen;
    ASSERT_EQ(v.size(), 10u);
    for (size_t pinched : {size_t{0}, size_t{8}}) {
        EXPECT_EQ(v[pinched].x, v[pinched + 1].x);
        EXPECT_EQ(v[pinched].y, v[pinched + 1].y);
        // Pinched vertices take a colour of their own instead of the strip's, and a u of 0.125,
        // halfway between the edges at 0 and 0.25.
        EXPECT_EQ(v[pinched].diffuse, 0xFF603EFAu);
        EXPECT_FLOAT_EQ(v[pinched].u, 0.125f);
    }
    // Inner points: the strip's full width across a horizontal bolt at depth 10.
    const float width = TheEffectView().projection_scale * 0.5f / 10 * 2;
    EXPECT_NEAR(v[2].y - v[3].y, width, 1e-3);  // vertex A below, B above
    EXPECT_EQ(v[2].diffuse, 0xFF112233u);
    EXPECT_FLOAT_EQ(v[2].u, 0.0f);
    EXPECT_FLOAT_EQ(v[3].u, 0.25f);
    EXPECT_FLOAT_EQ(v[4].v - v[2].v, 0.25f);  // v steps by the rectangle's height a point
}

TEST_F(LightningTest, BallThrowsABoltATickUntilItsCount) {
    auto ball = CThunderBall::Create(Vector3{0, 0, 0}, 18.0f, 1.0f, false, 1.0);
    EXPECT_EQ(ball->category, CEffect::kCategoryNoDraw);
    std::weak_ptr<CThunderBall> weak = ball;
    ball.reset();
    CEffect::UpdateAll(0);
    EXPECT_TRUE(Volts().empty());
    CEffect::UpdateAll(0.05);  // ticks at 0.015, 0.03, 0.045
    const auto volts = Volts();
    ASSERT_EQ(volts.size(), 3u);
    // Width and segment count are drawn at random for each bolt, so only their ranges can be
    // checked.
    for (const CLightningVolt* v : volts) {
        EXPECT_TRUE(v->tapered_ends);
        EXPECT_FALSE(v->depth_test);
        EXPECT_EQ(v->life, 0.7);
        EXPECT_GE(v->segments, 5);
        EXPECT_LE(v->segments, 8);
        EXPECT_GE(v->half_width, 0.6f);
        EXPECT_LE(v->half_width, 1.0f);
    }
    ASSERT_NE(CVertexMgr::ForLayer(5), nullptr);
    EXPECT_EQ(CVertexMgr::ForLayer(5)->held(), 6u);  // two sparks a bolt

    // At 0.015 seconds a tick, ten seconds would leave room for more than 600 bolts, so it is the
    // count of 35 that stops the ball. It also leaves the list within this same update.
    CEffect::UpdateAll(10.0);  // one long step: the bolts due, up to 35 in all
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(Volts().size(), 35u);
}

}  // namespace lightning_test
}  // namespace effects_test
