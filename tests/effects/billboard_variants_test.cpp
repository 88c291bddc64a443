#include "effects/runtime/billboard_variants.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "effects/runtime/effect_view.h"
#include "tests/effects/recording_device.h"

namespace effects_test {
namespace billboard_variants_test {

namespace d3d = platform::d3d;

BillboardDesc Desc(float x, float y, float z, float w, float h, uint32_t colour = 0xFFFFFFFF) {
    BillboardDesc d;
    const float uv[4] = {0, 0, 1, 1};
    d.Set({x, y, z}, w, h, colour, uv, 0);
    return d;
}

d3d::Vector3 Turned(const d3d::Matrix& m, const d3d::Vector3& v) {
    d3d::Vector3 out;
    d3d::Vec3TransformNormal(&out, v, m);
    return out;
}

void ExpectNear(const d3d::Vector3& got, const d3d::Vector3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

TEST(SpriteSheetTest, FramesFollowTheCurveAndTheEndMode) {
    SpriteSheet sheet;  // "explo_16": 4 × 4 cells of 0.25, 16 frames
    sheet.duration = 1;
    sheet.cell_width = sheet.cell_height = 0.25f;
    sheet.columns = sheet.rows = 4;
    sheet.frames = 16;
    struct Case {
        int32_t end_mode;
        double time;
        int32_t frame;
    };
    const Case cases[] = {
        {2, 0.0, 0},  {2, 0.5, 8},   {2, 0.99, 15}, {2, 1.0, 15},  // the last frame shows twice as long
        {2, 1.5, 15}, {2, 7.0, 15},                                // held
        {1, 1.5, 7},  {1, 2.99, 15},                               // loop: truncate(f × 15.5)
        {0, 1.5, 0},  {3, 1.01, 0},                                // the first frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.end_mode << " time " << c.time);
        sheet.end_mode = c.end_mode;
        EXPECT_EQ(sheet.Frame(c.time), c.frame);
    }
    sheet.first_frame = 2;
    sheet.end_mode = 2;
    float uv[4];
    sheet.FrameUV(0.5, uv);  // frame 8, cell 10: column 2, row 2
    EXPECT_FLOAT_EQ(uv[0], 0.5f);
    EXPECT_FLOAT_EQ(uv[1], 0.5f);
    EXPECT_FLOAT_EQ(uv[2], 0.75f);
    EXPECT_FLOAT_EQ(uv[3], 0.75f);
}

TEST(TurnOntoTest, TurnsAOntoTWithFallbackAxes) {
    struct Case {
        d3d::Vector3 a, t, probe, probe_turned;
    };
    const float r = std::sqrt(0.5f);
    const Case cases[] = {
        {{0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}},
        {{0, 1, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {r, r, 0}, {0, 1, 0}, {r, r, 0}},
        {{0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}},  // no turn
        // Opposite: π about (0, 0, 1) × (0, 1, 0) = (−1, 0, 0), which flips z too.
        {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
        // Opposite, off the y axis: π about (0, 1, 0) × a = (0, 0, −1).
        {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        d3d::Matrix m;
        TurnOnto(&m, c.a, c.t);
        ExpectNear(Turned(m, c.a), c.t);
        ExpectNear(Turned(m, c.probe), c.probe_turned);
    }
    // Align: a onto t1, then the turned b onto t2.
    d3d::Matrix m;
    BuildAlignMatrix(&m, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0});
    ExpectNear(Turned(m, {0, 0, 1}), {0, 1, 0});
    ExpectNear(Turned(m, {0, 1, 0}), {1, 0, 0});

    d3d::Vector3 out;
    OrthonormalizeAgainst(&out, {0, 1, 0}, {3, 4, 0});
    ExpectNear(out, {1, 0, 0});
    OrthonormalizeAgainst(&out, {1, 0, 0}, {2, 0, 0});  // nothing left: (0, 1, 0) against n
    ExpectNear(out, {0, 1, 0});
    OrthonormalizeAgainst(&out, {0, 1, 0}, {0, -2, 0});  // and then (0, 0, 1)
    ExpectNear(out, {0, 0, 1});
}

class VariantTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        EffectView::Refresh();
    }
};

TEST_F(VariantTest, WorldQuadsLieFlatTurnOntoUpOrFaceTheCamera) {
    struct Case {
        const char* name;
        d3d::Vector3 up;
        bool align, face_camera;
        d3d::Vector3 eye;
        d3d::Vector3 corner_a;  // top left, about the position (1, 2, 3)
    };
    const Case cases[] = {
        {"flat", {0, 1, 0}, false, false, {0, 0, -10}, {-2, 0, 1}},
        {"upside down", {0, -1, 0}, true, false, {0, 0, -10}, {-2, 0, -1}},
        {"along x", {1, 0, 0}, true, false, {0, 0, -10}, {0, 2, 1}},
        // Upright, its face towards the eye, turning about y as the eye circles it.
        {"facing -z", {0, 1, 0}, false, true, {1, 2, -10}, {-2, 1, 0}},
        {"facing +x", {0, 1, 0}, false, true, {20, 2, 3}, {0, 1, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device_.LookAt(c.eye, {1, 2, 3});
        CPrimitive quad(Desc(1, 2, 3, 2, 1, 0x80FF0000), 6, c.align, c.up, 1.0);
        quad.face_camera = c.face_camera;
        EffectWorldVertex v[4];
        ASSERT_EQ(quad.WriteVertices(v), 4);
        ExpectNear({v[0].x - 1, v[0].y - 2, v[0].z - 3}, c.corner_a);
        // D is the opposite corner; layer 6 premultiplies; no fog term.
        ExpectNear({v[3].x - 1, v[3].y - 2, v[3].z - 3}, {-c.corner_a.x, -c.corner_a.y, -c.corner_a.z});
        EXPECT_EQ(v[1].diffuse, 0x80800000u);
        EXPECT_EQ(v[1].specular, 0u);
        EXPECT_EQ(v[3].u, 1.0f);
        EXPECT_EQ(v[3].v, 1.0f);
    }
    CPrimitive quad(Desc(0, 0, 0, 1, 1), 2, false, {0, 1, 0}, 1.0);
    EXPECT_EQ(quad.GetFVF(), 0x1C2u);
    EXPECT_EQ(quad.GetStride(), 28);
}

TEST_F(VariantTest, TrianglesWriteThreeVerticesOrNothingBehindTheNearPlane) {
    CTriangle tri(1.0, Desc(0, 0, 0, 0, 0, 0x80FFFFFF), 2);
    tri.local[0] = {-1, 0, 0};
    tri.local[1] = {1, 0, 0};
    tri.local[2] = {0, 1, 0};
    tri.vertex_colour[0] = 0xFFFF0000;
    tri.vertex_colour[1] = 0x80FF0000;
    tri.uv_offset[2][0] = 0.5f;
    EffectScreenVertex v[4];
    ASSERT_EQ(tri.WriteVertices(v), 4);
    EXPECT_EQ(v[0].diffuse, 0x80FF0000u);  // floor(255 × 128 / 255)
    EXPECT_EQ(v[1].diffuse, 0x40FF0000u);  // floor(128 × 128 / 255)
    EXPECT_EQ(v[2].u, 0.5f);
    EXPECT_EQ(std::memcmp(&v[3], &v[2], sizeof v[2]), 0);  // a second triangle of no area
    EXPECT_NEAR(v[0].x, 640 - TheEffectView().projection_scale / 10, 0.01f);
    EXPECT_NEAR(v[2].y, 360 - TheEffectView().projection_scale / 10, 0.01f);

    // A vertex nearer than the near plane (the eye is at z = −10, near 1) drops it all.
    tri.local[1] = {0, 0, -9.5f};
    EXPECT_EQ(tri.WriteVertices(v), 0);
    EXPECT_FALSE(tri.DrawImmediate());
    EXPECT_TRUE(device_.draws.empty());
    tri.local[1] = {1, 0, 0};
    EXPECT_TRUE(tri.DrawImmediate());
    ASSERT_EQ(device_.draws.size(), 1u);
    EXPECT_EQ(device_.draws[0].type, d3d::Primitive::TriangleList);
    EXPECT_EQ(device_.draws[0].primitives, 1u);
}

TEST_F(VariantTest, ScreenPlanesArePixels) {
    C2DPlane plane(1.0, Desc(100, 50, 0.25f, 10, 5, 0x80FFFFFF), 6);
    plane.current.pivot[0] = -1;  // the centre at the left edge
    EffectScreenVertex v[4];
    ASSERT_EQ(plane.WriteVertices(v), 4);
    const float want[4][2] = {{100, 45}, {120, 45}, {100, 55}, {120, 55}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, want[i][0]);
        EXPECT_EQ(v[i].y, want[i][1]);
        EXPECT_EQ(v[i].z, 0.25f);
        EXPECT_EQ(v[i].rhw, 1.0f);
        EXPECT_EQ(v[i].diffuse, 0x80808080u);
    }
}

// An after-image every second frame at an interval of two frames (times exact in
// binary); each one stays where its parent was when it was made.
TEST_F(VariantTest, AfterImagesStayWhereTheyWereLeft) {
    auto parent = std::make_shared<CBBAfter>(Desc(-3, 0, 0, 0.1f, 0.1f), 0, 10.0);
    const float velocity[3] = {1, 0, 0};
    parent->SetChannel(CBillboard::kPosition, TweenVec3Velocity, EaseLinear, velocity, nullptr);
    parent->interval = 0.125;
    CVertexMgr::AddPrimitive(parent);
    const auto quad_centres = [&] {
        device_.draws.clear();
        CEffect::DrawPass(0, 0xFFFFFFFF);
        std::multiset<int> xs;
        for (const auto& d : device_.draws)
            for (size_t q = 0; q + 3 < d.screen.size(); q += 4)
                xs.insert(static_cast<int>(std::lround((d.screen[q].x + d.screen[q + 3].x) * 50)));
        return xs;
    };
    CEffect::UpdateAll(0);  // the first update gets 0
    for (int frame = 1; frame <= 8; ++frame) {
        CEffect::UpdateAll(0.0625);
        EXPECT_EQ(CVertexMgr::ForLayer(0)->held(), 1u + frame / 2) << frame;
    }
    auto before = quad_centres();
    EXPECT_EQ(before.size(), 5u);
    CEffect::UpdateAll(0.0625);
    auto after = quad_centres();
    // The parent moved on; the four after-images did not.
    std::vector<int> kept;
    std::set_intersection(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(kept));
    EXPECT_EQ(kept.size(), 4u);
    EXPECT_EQ(after.size(), 5u);
}

// Times summed in binary: 0.1 s stepped by 0.05 s still leaves an after-image at
// every second step, and a short interval one at each step that crosses it.
TEST_F(VariantTest, AfterImagesFollowTheIntervalOnASummedClock) {
    const struct {
        double interval, step;
        int frames_per_image;
    } cases[] = {{0.1, 0.05, 2}, {0.1, 0.025, 4}, {0.2, 0.1, 2}, {0.033, 1.0 / 60.0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        auto parent = std::make_shared<CBBAfter>(Desc(0, 0, 0, 0.1f, 0.1f), 0, 100.0);
        parent->interval = c.interval;
        parent->after_life = 10.0;
        CVertexMgr::AddPrimitive(parent);
        CEffect::UpdateAll(0);
        for (int frame = 1; frame <= 60; ++frame) {
            CEffect::UpdateAll(c.step);
            const int images = c.frames_per_image ? frame / c.frames_per_image
                                                  : static_cast<int>(frame * c.step / c.interval + 1e-9);
            ASSERT_EQ(CVertexMgr::ForLayer(0)->held(), 1u + static_cast<size_t>(images)) << frame;
        }
        parent->life = 0;  // the case ends with its parent and its images
        CEffect::UpdateAll(20);
        const CVertexMgr* layer = CVertexMgr::ForLayer(0);  // an empty batcher may go
        ASSERT_TRUE(layer == nullptr || layer->held() == 0u);
    }
}

TEST_F(VariantTest, SpritesShowThePartOfTheCurrentCell) {
    SpriteSheet sheet;  // 2 × 2 cells, 4 frames over one second
    sheet.cell_width = sheet.cell_height = 0.5f;
    sheet.columns = sheet.rows = 2;
    sheet.frames = 4;
    sheet.end_mode = SpriteSheet::kHoldLast;
    BillboardDesc desc = Desc(0, 0, 0, 1, 1);
    const float right_half[4] = {0.5f, 0, 1, 1};
    std::copy(right_half, right_half + 4, desc.uv);
    CBBSprite screen(1.0, desc, 2, sheet);
    CPRSprite world(desc, 2, false, {0, 1, 0}, 1.0, sheet);
    for (CBillboard* b : {static_cast<CBillboard*>(&screen), static_cast<CBillboard*>(&world)}) {
        // Frame 2 (truncate(0.5 × 5)): column 0, row 1; the right half of that cell.
        b->time = 0.5;
        ASSERT_TRUE(b->Update(0));
        EXPECT_FLOAT_EQ(b->current.uv[0], 0.25f);
        EXPECT_FLOAT_EQ(b->current.uv[1], 0.5f);
        EXPECT_FLOAT_EQ(b->current.uv[2], 0.5f);
        EXPECT_FLOAT_EQ(b->current.uv[3], 1.0f);
        b->time = 0.1;  // again from the start rectangle, not from the last result
        ASSERT_TRUE(b->Update(0));
        EXPECT_FLOAT_EQ(b->current.uv[0], 0.25f);
        EXPECT_FLOAT_EQ(b->current.uv[1], 0.0f);
        b->time = 2.0;
        EXPECT_FALSE(b->Update(0));
    }
}

}  // namespace billboard_variants_test
}  // namespace effects_test
