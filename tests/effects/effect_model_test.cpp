/*
 * Builds grid meshes and the effects that carry them against a recording device, then reads back
 * buffers, draws and render states to check them. The two copy helpers lock a model's buffers and
 * return plain vectors, and a third picks out one colour per row, so the tests compare numbers
 * rather than device memory. Plain model tests come first, and a derived fixture then wraps a
 * one-stack cylinder in a timed effect. Those tests drive time through UpdateAll, with a zero step
 * first to start the clock, and look at vertices, write counters or recorded draws afterwards.
 */
#include "effects/runtime/effect_model.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "effects/runtime/billboard.h"
#include "effects/runtime/effect_view.h"
#include "olib/xorshift.h"
#include "tests/effects/recording_device.h"

namespace effects_test {
namespace effect_model_test {

namespace d3d = platform::d3d;

// Copies the vertices out while the buffer is locked, so the result stays usable after the unlock.
// The model must hold buffers: the pointer is followed without a check, so a test asserts that the
// build succeeded first.
std::vector<GridVertex> Vertices(C3DModel& m) {
    const GridVertex* v = m.buffers->LockVertices();
    std::vector<GridVertex> out(v, v + m.buffers->vertices.count);
    m.buffers->UnlockVertices();
    return out;
}

// Same pattern as Vertices, for the 16-bit index buffer: lock, copy count entries, unlock.
std::vector<uint16_t> Indices(C3DModel& m) {
    const uint16_t* i = m.buffers->LockIndices();
    std::vector<uint16_t> out(i, i + m.buffers->indices.count);
    m.buffers->UnlockIndices();
    return out;
}

// The alpha bytes of the first vertex of each row.
std::vector<uint32_t> RowColours(C3DModel& m) {
    const auto v = Vertices(m);
    std::vector<uint32_t> out;
    // A row has slices + 1 vertices, because the seam column is stored twice, and there are stacks
    // + 1 rows. With 32 slices the second row therefore starts at vertex 33. The value pushed is
    // the whole packed colour, alpha in the top byte.
    for (uint32_t r = 0; r <= m.stacks; ++r) out.push_back(v[r * (m.slices + 1)].diffuse);
    return out;
}

using ModelTest = EffectTest;

// 32 slices and 1 stack give 33 × 2 = 66 vertices, and 32 quads of two triangles give 32 × 6 = 192
// indices.
TEST_F(ModelTest, GridsHaveTheirCountsAndIndexOrder) {
    C3DModel model;
    ASSERT_TRUE(model.CreateGrid(32, 1));
    EXPECT_EQ(model.buffers->vertices.count, 66u);
    EXPECT_EQ(model.buffers->indices.count, 192u);
    const auto i = Indices(model);
    // The first quad has corners 0 and 1 in the top row and 33 and 34 below them. It is split into
    // (0, 1, 33) and (1, 34, 33), which fixes the winding that culling depends on.
    EXPECT_EQ(std::vector<uint16_t>(i.begin(), i.begin() + 6), (std::vector<uint16_t>{0, 1, 33, 1, 34, 33}));
    // The highest index is the last vertex, 66 − 1, so the final quad is reached and nothing
    // points past the buffer.
    EXPECT_EQ(*std::max_element(i.begin(), i.end()), 65);

    // 16-bit indices cannot reach past 65536 vertices; a failed buffer leaves no grid.
    EXPECT_FALSE(model.CreateGrid(256, 256));
    // 257 × 257 = 66049 vertices is over the limit. The buffers of the earlier 32 by 1 grid are
    // gone as well, so a refused grid does not leave the old one in place.
    EXPECT_FALSE(model.buffers);
    device_.fail_buffers = true;
    EXPECT_FALSE(model.BuildCylinder(8, 1, 1));
    EXPECT_FALSE(model.buffers);
    // Drawing a model without buffers has to be harmless: it sends nothing to the device.
    model.Draw();
    EXPECT_TRUE(device_.draws.empty());
}

TEST_F(ModelTest, SpheresAndCylindersSpanTheirHeightsAndRadii) {
    struct Case {
        float start, end;
        float lowest, highest;
    };
    const float pi = 3.1415927f;
    // The two angles bound the sweep from pole to pole. From −π to 0 the sphere is whole and y
    // runs from −1 to 1; from −π/2 it starts at the equator, so y runs from 0 to 1.
    for (const Case c : {Case{-pi, 0, -1, 1}, Case{-pi / 2, 0, 0, 1}}) {
        C3DModel sphere;
        ASSERT_TRUE(sphere.BuildSphere(16, 8, c.start, c.end));
        const auto v = Vertices(sphere);
        const auto [lo, hi] =
            std::minmax_element(v.begin(), v.end(), [](auto& a, auto& b) { return a.y < b.y; });
        EXPECT_NEAR(lo->y, c.lowest, 1e-5f);
        EXPECT_NEAR(hi->y, c.highest, 1e-5f);
        // x² + y² + z² = 1 holds for a unit sphere whatever part of it is built, so this covers
        // the half sphere too.
        for (const GridVertex& p : v) EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f, 1e-5f);
        // Compared exactly, not within a tolerance: the last vertex must land on texture
        // coordinate 1 in both directions.
        EXPECT_EQ(v.back().u, 1.0f);
        EXPECT_EQ(v.back().v, 1.0f);
    }
    // A ring between radius 0.5 (top row, y 1) and 1.0 (bottom row, y 0); column 0 at −π/2.
    C3DModel ring;
    // Set before the build, because building writes this colour into the vertices; the check on
    // vertex 40 reads it back from the second row.
    ring.colour = 0x80FF8000;
    ASSERT_TRUE(ring.BuildCylinder(32, 0.5f, 1.0f));
    const auto v = Vertices(ring);
    ASSERT_EQ(v.size(), 66u);
    EXPECT_NEAR(v[0].z, -0.5f, 1e-6f);
    EXPECT_EQ(v[0].y, 1.0f);
    EXPECT_NEAR(v[33].z, -1.0f, 1e-6f);
    EXPECT_EQ(v[33].y, 0.0f);
    // 8 of 32 slices is 90 degrees, which takes column 0 at −π/2 round to angle 0, where x equals
    // the top radius of 0.5.
    EXPECT_NEAR(v[8].x, 0.5f, 1e-6f);  // a quarter turn on
    EXPECT_EQ(v[33].v, 1.0f);
    EXPECT_EQ(v[40].diffuse, 0x80FF8000u);
}

// Four stacks give five rows at 0, ¼, ½, ¾ and 1 of the way. Channels are rounded to the nearest
// byte: in row 1 alpha and red are 0.75 × 255 = 191.25, giving 0xBF, and blue is 63.75, giving
// 0x40.
TEST_F(ModelTest, GradientsRunFromTheFirstRowToTheLast) {
    C3DModel model;
    ASSERT_TRUE(model.BuildSphere(4, 4, -3.1415927f, 0));
    const float first[4] = {1, 0, 0, 1}, last[4] = {0, 0, 1, 0};
    model.SetColorGradient(first, last, EaseLinear);
    EXPECT_EQ(RowColours(model),
              (std::vector<uint32_t>{0xFFFF0000, 0xBFBF0040, 0x80800080, 0x404000BF, 0x000000FF}));
    // The model's own colour follows the first row of the gradient.
    EXPECT_EQ(model.colour, 0xFFFF0000u);
    // Only the alpha byte is replaced and the colours of the previous gradient stay. Row 1 gets
    // 200 − 50 = 150 = 0x96 over the old BF0040.
    model.SetAlphaGradient(200, 0, EaseLinear);  // 200 + truncate(f × −200)
    EXPECT_EQ(RowColours(model),
              (std::vector<uint32_t>{0xC8FF0000, 0x96BF0040, 0x64800080, 0x324000BF, 0x000000FF}));
    model.SetAlphaGradient(100, 400, EaseLinear);  // clamped to 255
    EXPECT_EQ(RowColours(model)[4] >> 24, 255u);
}

class ModelEffectTest : public EffectTest {
protected:
    // The model's colour is set before building so the vertices start out with the first colour in
    // both rows. The cylinder has 8 slices and one stack, so RowColours returns two entries, and
    // the build itself leaves vertex_writes at 0. The effect sits on layer 5, the pass the draw
    // test asks for.
    std::shared_ptr<CEffectModel> Make(uint32_t first, uint32_t last, double life = 1.0) {
        ModelDesc desc;
        desc.first_colour = first;
        desc.last_colour = last;
        auto e = NewEffect<CEffectModel>(life, desc, 5);
        e->model.colour = first;
        EXPECT_TRUE(e->model.BuildCylinder(8, 1, 1));
        return e;
    }
};

TEST_F(ModelEffectTest, OnlyChangedColoursTouchTheVertices) {
    // Both rows fade to the same colour: one colour for every vertex, written once.
    auto same = Make(0xFFFFFFFF, 0xFFFFFFFF);
    const float blue[4] = {0, 0, 1, 1};
    // The fade runs from the colour the effect has now to blue over its life of 1 second, so a
    // time of 0.5 is half way.
    same->SetChannel(CEffectModel::kFirstColour, TweenVec4Lerp, EaseLinear, blue, nullptr);
    same->SetChannel(CEffectModel::kLastColour, TweenVec4Lerp, EaseLinear, blue, nullptr);
    // Rows that part: a gradient each time the colours change, nothing when they do not.
    auto parting = Make(0xFFFFFFFF, 0xFFFFFFFF);
    parting->SetChannel(CEffectModel::kLastColour, TweenVec4Lerp, EaseLinear, blue, nullptr);
    // A still model is never rewritten.
    auto still = Make(0xFFFFFFFF, 0xFF000000);

    CEffect::UpdateAll(0);  // first update, time 0: nothing changed yet
    EXPECT_EQ(same->model.vertex_writes, 0u);
    EXPECT_EQ(parting->model.vertex_writes, 0u);
    CEffect::UpdateAll(0.5);
    // Half way from 255 to 0 is 127.5. When both rows share a colour the truncated value, 0x7F, is
    // what reaches the vertices.
    EXPECT_EQ(RowColours(same->model), (std::vector<uint32_t>{0xFF7F7FFF, 0xFF7F7FFF}));
    // The first row has no channel and stays white. The gradient path rounds 127.5 up, so the
    // second row shows 0x80 although last_colour holds 0x7F.
    EXPECT_EQ(RowColours(parting->model), (std::vector<uint32_t>{0xFFFFFFFF, 0xFF8080FF}));  // rounded
    EXPECT_EQ(same->model.vertex_writes, 1u);
    EXPECT_EQ(parting->model.vertex_writes, 1u);
    EXPECT_EQ(parting->last_colour, 0xFF7F7FFFu);  // truncated
    CEffect::UpdateAll(0.0);                       // paused: the same colours
    EXPECT_EQ(parting->model.vertex_writes, 1u);
    // Time reaches 0.75, the colour moves again and the gradient is written a second time.
    CEffect::UpdateAll(0.25);
    EXPECT_EQ(parting->model.vertex_writes, 2u);
    // This effect's first and last colours differ, yet nothing was written: a change since the
    // last update triggers the write, not a difference between the rows.
    EXPECT_EQ(still->model.vertex_writes, 0u);
}

// One alpha channel drives both rows, and each scales from its own starting alpha. At half time
// 0xFF gives 127.5, cut to 0x7F, and 0x80 gives 64 = 0x40, so the ratio between the rows is kept.
TEST_F(ModelEffectTest, AlphaFadesBothRowsFromTheirStartAlphas) {
    auto e = Make(0xFFFFFFFF, 0x80FFFFFF);
    const float zero = 0;
    e->SetChannel(CEffectModel::kAlpha, TweenScalarLerp, EaseLinear, &zero, nullptr);
    CEffect::UpdateAll(0);
    CEffect::UpdateAll(0.5);
    EXPECT_EQ(RowColours(e->model), (std::vector<uint32_t>{0x7FFFFFFF, 0x40FFFFFF}));
    EXPECT_EQ(e->first_colour >> 24, 0x7Fu);
    EXPECT_EQ(e->last_colour >> 24, 0x40u);
}

TEST_F(ModelEffectTest, PastItsLifeTheEndFunctionDecides) {
    auto kept = Make(0xFFFFFFFF, 0xFFFFFFFF, 0.5);
    int asked = 0;
    // Returning true keeps the effect alive for another update. The counter makes the first two
    // answers true and the third false.
    kept->end_function = [&] { return ++asked < 3; };
    // Held weakly, so it expires as soon as the effect list lets go of it; kept is held strongly
    // so it can still be inspected after its removal.
    std::weak_ptr<CEffect> plain = Make(0xFFFFFFFF, 0xFFFFFFFF, 0.5);
    CEffect::UpdateAll(0);
    // Time now equals the life of 0.5, which already counts as the end: plain goes, and kept is
    // asked for the first time.
    CEffect::UpdateAll(0.5);
    EXPECT_TRUE(plain.expired());
    EXPECT_TRUE(kept->registered());
    CEffect::UpdateAll(0.1);
    EXPECT_EQ(asked, 2);
    CEffect::UpdateAll(0.1);
    EXPECT_FALSE(kept->registered());
}

TEST_F(ModelEffectTest, DrawSetsItsStatesForTheCallOnly) {
    auto e = Make(0xFFFFFFFF, 0xFFFFFFFF);
    // The rectangle runs from (0.25, 0.5) to (0.75, 1.0). Its size, 0.5 by 0.5, becomes the scale
    // of the texture matrix and its corner the offset in the third row, as checked below.
    e->uv[0] = 0.25f;
    e->uv[2] = 0.75f;
    e->uv[1] = 0.5f;
    e->uv[3] = 1.0f;
    e->cull = true;
    e->depth_test = false;
    e->clip = true;
    e->clip_plane[1] = 1;
    e->address_mode = d3d::address::kClamp;
    e->position[0] = 3;
    e->scale[1] = 0;  // flat
    CEffect::UpdateAll(0);
    // Cleared after the update so that the count of one belongs to the pass alone.
    device_.draws.clear();
    CEffect::DrawPass(5, 0xFFFFFFFF);
    ASSERT_EQ(device_.draws.size(), 1u);
    const RecordedDraw& d = device_.draws[0];
    EXPECT_EQ(d.fvf, kGridFvf);
    // 8 slices of one stack make 16 triangles and 48 indices, even with the height scaled to 0.
    EXPECT_EQ(d.primitives, 16u);
    EXPECT_EQ(d.index_list.size(), 48u);
    EXPECT_EQ(d.cull, d3d::cull::kCounterClockwise);
    EXPECT_EQ(d.z_enable, 0u);
    EXPECT_EQ(d.clip_enable, 1u);
    EXPECT_EQ(d.lighting, 0u);
    EXPECT_EQ(device_.clip_planes[0], (std::vector<float>{0, 1, 0, 0}));
    const d3d::Matrix& t = device_.transforms[d3d::ts::kTexture0];
    EXPECT_EQ(t.m[0][0], 0.5f);
    EXPECT_EQ(t.m[1][1], 0.5f);
    EXPECT_EQ(t.m[2][0], 0.25f);
    EXPECT_EQ(t.m[2][1], 0.5f);
    // Restored after the draw.
    EXPECT_EQ(device_.render_states[d3d::rs::kClipPlaneEnable], 0u);
    EXPECT_EQ(device_.render_states[d3d::rs::kZEnable], 1u);
    EXPECT_EQ(device_.render_states[d3d::rs::kLighting], 1u);
    EXPECT_EQ((device_.stage_states[{0, d3d::tss::kTextureTransformFlags}]), 0u);
    EXPECT_EQ((device_.sampler_states[{0, d3d::ss::kAddressU}]), 0u);
}

TEST_F(ModelEffectTest, WorldMatrixSpinsAlignsAndFacesTheCamera) {
    ModelDesc desc;
    CEffectModel e(1.0, desc, 5);
    // Sends a model-space point through the effect's current world matrix, so each step below can
    // change one field and ask where an axis ends up.
    const auto moved = [&](d3d::Vector3 p) {
        d3d::Matrix m;
        e.WorldMatrix(&m);
        d3d::Vec3TransformCoord(&p, p, m);
        return p;
    };
    e.scale[0] = 2;
    e.position[2] = 5;
    e.rotation = 3.1415927f / 2;  // about y: x goes to −z
    d3d::Vector3 p = moved({1, 0, 0});
    EXPECT_NEAR(p.x, 0, 1e-5f);
    // Scale comes first, then rotation, then position: x = 1 is doubled to 2, turned to z = −2,
    // then moved by 5 to z = 3.
    EXPECT_NEAR(p.z, 5 - 2, 1e-5f);
    e.rotation = 0;
    e.align_axis = true;
    e.axis = {1, 0, 0};  // y turned onto x
    p = moved({0, 1, 0});
    // The length stays 1 although x is scaled by 2, because scaling happens along the model's own
    // axes before y is turned onto the axis.
    EXPECT_NEAR(p.x, 1, 1e-5f);
    EXPECT_NEAR(p.y, 0, 1e-5f);
    // Facing the camera: the model's y axis points back along the view.
    e.align_axis = false;
    e.face_camera = true;
    device_.LookAt({0, 0, -10}, {0, 0, 5});
    // The view is cached, so a moved camera counts for facing only after a refresh. The camera
    // looks along +z, so the model's y axis maps to −z and the point lands at 5 − 1 = 4.
    EffectView::Refresh();
    p = moved({0, 1, 0});
    EXPECT_NEAR(p.z, 5 - 1, 1e-5f);
}

// Each face becomes one triangle on the layer; they fly apart from the mesh centre.
TEST_F(ModelEffectTest, AShatteredGridFliesApartOneTrianglePerFace) {
    // A fixed seed makes the scatter, and so the distances measured below, the same in each run.
    xorshift128_state() = {1, 2, 3, 4};
    device_.LookAt({0, 30, -1}, {0, 0, 0});
    EffectView::Refresh();
    C3DModel model;
    ASSERT_TRUE(model.BuildCylinder(6, 1, 2));
    d3d::Matrix squash;
    d3d::MatrixScaling(&squash, 1, 0, 1);                              // a flat ring in the ground plane
    ASSERT_TRUE(model.Shatter(nullptr, 2, &squash, nullptr, 2.0, 5));  // no picture to miss
    ASSERT_NE(CVertexMgr::ForLayer(2), nullptr);
    // 6 slices of one stack are 12 triangles, so 12 pieces wait on layer 2.
    EXPECT_EQ(CVertexMgr::ForLayer(2)->held(), 12u);
    // Redraws the layer and returns how far the outermost vertex is from the screen centre (640,
    // 360), where the camera's target falls. The count of 48, four vertices for each of the 12
    // pieces, shows that no piece went missing between two measurements.
    const auto spread = [&] {
        device_.draws.clear();
        CEffect::DrawPass(2, 0xFFFFFFFF);
        float far = 0;
        size_t vertices = 0;
        for (const auto& d : device_.draws) {
            vertices += d.screen.size();
            for (const auto& v : d.screen) far = std::max(far, std::hypot(v.x - 640, v.y - 360));
        }
        EXPECT_EQ(vertices, 48u);
        return far;
    };
    CEffect::UpdateAll(0);
    const float at_start = spread();
    CEffect::UpdateAll(0.5);
    EXPECT_GT(spread(), at_start + 50);
}

TEST_F(ModelTest, ResizingKeepsWhatFits) {
    MeshBuffers b;
    ASSERT_TRUE(b.Resize(4, 6));
    GridVertex* v = b.LockVertices();
    v[1].u = 7;
    v[3].u = 9;
    b.UnlockVertices();
    ASSERT_TRUE(b.Resize(2, 6));
    // Two vertices of 24 bytes. The entry at index 1 survives the shrink and the one at index 3 is
    // cut off.
    EXPECT_EQ(b.vertices.buffer->length(), 48u);
    EXPECT_EQ(b.LockVertices()[1].u, 7.0f);
    b.UnlockVertices();
    // A count of 0 releases that buffer and leaves the other alone.
    ASSERT_TRUE(b.Resize(0, 6));
    EXPECT_FALSE(b.vertices.buffer);
    EXPECT_TRUE(b.indices.buffer);
    device_.fail_buffers = true;
    // Growing from no vertices to 3 needs a new buffer, so the device's refusal has to come back
    // as false.
    EXPECT_FALSE(b.Resize(3, 6));
}

}  // namespace effect_model_test
}  // namespace effects_test
