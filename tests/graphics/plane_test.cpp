// Planes: transform, colour and blend on screen, vertex formats, the frame passes.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/d3d_plane.h"
#include "tests/graphics/graphics_fixture.h"

namespace graphics_test {
namespace plane_test {

// Drives D3DPlane on the fixture's device and checks it through back-buffer pixels, vertex-buffer
// bytes, flags and logged lines. Several tests share one small textured plane: they write its
// public fields, set the matching dirty bit by hand, draw it on a black target and sample single
// pixels just inside or outside its edges. The frame-pass tests go through the static UpdateAll
// and DrawAll, with update callbacks that record into a log whose address travels as an integer.
// Planes are released by hand, so a plane must not be used after its Release, including one
// released from inside a callback.
class PlaneTest : public GraphicsTest {
protected:
    static bool Near(uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d > 1 || d < -1) return false;
        }
        return true;
    }
    // A 4 × 2 texture plane: left half red, right half green, second row blue-ish.
    D3DPlane* MakePlane() {
        // Pixels run row by row as ARGB. The second row has alpha 0x80, so blended over black its
        // blue 0xFF comes out as 0x80, which is the 0xFF000080 that tests expect from it.
        const std::string path = WritePicture(
            "quad", 4, 2,
            {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0x800000FF, 0x800000FF, 0x800000FF, 0x800000FF});
        D3DPlane* plane = nullptr;
        // ASSERT_EQ needs a function that returns void, so a failed load is recorded here without
        // ending the test.
        EXPECT_EQ(
            D3DPlane::NewFromFile(path.c_str(), true, 0, d3d::Format::Unknown, d3d::Pool::Managed, &plane),
            S_OK);
        return plane;
    }
    d3d::ArgbImage DrawOnBlack(D3DPlane* plane) {
        device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
        Prepare2D();
        EXPECT_EQ(plane->Draw(true), S_OK);
        return BackBuffer();
    }
};

TEST_F(PlaneTest, TexturePlaneDrawsAtItsPositionPixelExact) {
    D3DPlane* plane = MakePlane();
    EXPECT_EQ(plane->surface_width, 4u);
    EXPECT_EQ(plane->name, "quad.png");
    plane->position = {10, 20, 0};
    // The position is a plain field that records no change by itself, hence the dirty bit set
    // before drawing.
    plane->flags |= D3DPlane::kDirtyPosition;
    const auto image = DrawOnBlack(plane);
    EXPECT_EQ(At(image, 10, 20), 0xFFFF0000u);
    EXPECT_EQ(At(image, 13, 20), 0xFF00FF00u);
    // The plane covers x 10 to 13 and y 20 to 21. These three samples lie one pixel outside its
    // left, right and bottom edges, so an offset or a stretch by one pixel shows.
    EXPECT_EQ(At(image, 9, 20), 0xFF000000u);
    EXPECT_EQ(At(image, 14, 20), 0xFF000000u);
    EXPECT_EQ(At(image, 10, 22), 0xFF000000u);
    // Bounds are shifted half a pixel so that texels fall on pixel centres: left is 10 - 0.5,
    // bottom is 20 + 2 - 0.5.
    EXPECT_FLOAT_EQ(plane->bounds[0], 9.5f);
    EXPECT_FLOAT_EQ(plane->bounds[3], 21.5f);
    plane->Release();
}

TEST_F(PlaneTest, NegativeScalesMirrorAboutThePivot) {
    D3DPlane* plane = MakePlane();
    // Pivot (2, 1) is the quad's centre once positions count from pixel edges.
    plane->flags |= D3DPlane::kHalfPixelCentre;
    plane->pivot = {2, 1};
    plane->position = {20, 20, 0};
    struct Case {
        float sx, sy;
        uint32_t top_left, bottom_right;  // at (18, 19) and (21, 20)
    };
    // With the pivot at (20, 20) the quad covers x 18 to 21 and y 19 to 20, so the two samples are
    // opposite corners. Mirroring x brings green to the left; mirroring y as well puts the blue
    // row on top and red at the bottom right. A single negative scale also reverses the triangles'
    // winding, so the second case would stay black if those faces were culled.
    const Case cases[] = {
        {1, 1, 0xFFFF0000, 0xFF000080},
        {-1, 1, 0xFF00FF00, 0xFF000080},
        {-1, -1, 0xFF000080, 0xFFFF0000},
    };
    for (const Case& c : cases) {
        // Gives each case its own number in a failure message: 11, -9 and -11.
        SCOPED_TRACE(c.sx * 10 + c.sy);
        plane->scale = {c.sx, c.sy};
        plane->flags |= D3DPlane::kDirtyPosition;
        const auto image = DrawOnBlack(plane);
        EXPECT_TRUE(Near(At(image, 18, 19), c.top_left)) << std::hex << At(image, 18, 19);
        EXPECT_TRUE(Near(At(image, 21, 20), c.bottom_right)) << std::hex << At(image, 21, 20);
    }
    plane->Release();
}

TEST_F(PlaneTest, ColourAndAlphaBitsWriteTheVertices) {
    D3DPlane* plane = MakePlane();
    // Reads the colour from the vertex buffer itself, not from the plane's own vertex array. The
    // colour follows four position floats, so it starts at byte 16 of a vertex; for vertex 1 with
    // a stride of 28 that is byte 44.
    auto vertex_colour = [&](uint32_t i) {
        void* data = nullptr;
        plane->vertex_buffer->Lock(0, 0, &data, 0);
        uint32_t c;
        std::memcpy(&c, static_cast<uint8_t*>(data) + i * plane->stride + 16, 4);
        plane->vertex_buffer->Unlock();
        return c;
    };
    // Vertex RGB that differs from white, so that keeping it shows.
    D3DPlane::Vertex1 v[4];
    // Starting from the plane's own vertices keeps its geometry and texture coordinates, so only
    // one colour differs.
    std::memcpy(v, plane->vertices.data(), sizeof v);
    v[1].colour = 0xFF102030;
    ASSERT_EQ(
        plane->CreateVB(d3d::Primitive::TriangleStrip, D3DPlane::kFvfTex1, v, 4, 0, d3d::Pool::SystemMem),
        S_OK);
    plane->colour = 0x40FFFFFF;
    plane->flags |= D3DPlane::kDirtyAlpha;
    auto image = DrawOnBlack(plane);
    // The alpha bit replaces the top byte alone: 0xFF102030 becomes 0x40102030.
    EXPECT_EQ(vertex_colour(1), 0x40102030u);
    EXPECT_EQ(vertex_colour(0), 0x40FFFFFFu);
    EXPECT_EQ(plane->flags & D3DPlane::kDirtyAlpha, 0u);
    plane->colour = 0x80FF00FF;
    plane->flags |= D3DPlane::kDirtyColour;
    image = DrawOnBlack(plane);
    // The colour bit replaces all four bytes, so the vertex's own RGB is gone.
    EXPECT_EQ(vertex_colour(1), 0x80FF00FFu);
    // Red texel × magenta at alpha 0.5 on black.
    EXPECT_NEAR(static_cast<int>((At(image, 0, 0) >> 16) & 0xFF), 128, 1);
    // Additive blend through the plane's own factors.
    plane->colour = 0xFFFFFFFF;
    plane->flags |= D3DPlane::kDirtyColour;
    plane->src_blend = d3d::blend::kOne;
    plane->dest_blend = d3d::blend::kOne;
    // Cleared to blue so that the destination adds something visible: red plus blue must give
    // magenta, where ordinary alpha blending of an opaque texel would leave red.
    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF0000FF, 1.0f, 0);
    ASSERT_EQ(plane->Draw(true), S_OK);
    EXPECT_EQ(At(BackBuffer(), 0, 0), 0xFFFF00FFu);
    plane->Release();
}

TEST_F(PlaneTest, SetAlphaKeepsTheColourAndTheLastAlphaApplies) {
    D3DPlane* plane = MakePlane();
    plane->colour = 0x20123456;
    // The argument is wider than a byte. It must end as 0xFF in the top byte without disturbing
    // the RGB below.
    plane->SetAlpha(0x1FF);
    EXPECT_EQ(plane->colour, 0xFF123456u);
    EXPECT_NE(plane->flags & D3DPlane::kDirtyAlpha, 0u);
    plane->SetAlpha(0x80);  // before the transform pass: this one counts
    DrawOnBlack(plane);
    void* data = nullptr;
    plane->vertex_buffer->Lock(0, 0, &data, 0);
    uint32_t c;
    std::memcpy(&c, static_cast<uint8_t*>(data) + 16, 4);
    plane->vertex_buffer->Unlock();
    EXPECT_EQ(c >> 24, 0x80u);
    EXPECT_EQ(plane->flags & D3DPlane::kDirtyAlpha, 0u);
    plane->Release();
}

TEST_F(PlaneTest, VertexBufferFormatsAndSecondTextureSet) {
    D3DPlane* plane = D3DPlane::Make();
    LogCapture log;
    const D3DPlane::Vertex1 v[4] = {};
    EXPECT_EQ(plane->CreateVB(d3d::Primitive::TriangleStrip, 0x142, v, 4, 0, d3d::Pool::SystemMem),
              E_INVALIDARG);
    EXPECT_EQ(log.count_containing("D3DPlane::CreateVB"), 2u);
    EXPECT_EQ(log.count_containing("invalid fvf format."), 1u);
    EXPECT_EQ(plane->RemakeVB_TVertex2(), E_FAIL);  // no vertices
    // Only the first vertex carries distinct texture coordinates, as it is the only one read back
    // below.
    D3DPlane::Vertex1 quad[4] = {{0, 0, 0, 1, 1, 0.25f, 0.5f}, {}, {}, {}};
    ASSERT_EQ(
        plane->CreateVB(d3d::Primitive::TriangleStrip, D3DPlane::kFvfTex1, quad, 4, 0, d3d::Pool::SystemMem),
        S_OK);
    ASSERT_EQ(plane->RemakeVB_TVertex2(), S_OK);
    EXPECT_EQ(plane->fvf, D3DPlane::kFvfTex2);
    // The second pair of texture coordinates adds two floats: 28 + 8 = 36 bytes.
    EXPECT_EQ(plane->stride, 36u);
    D3DPlane::Vertex2 two;
    std::memcpy(&two, plane->vertices.data(), sizeof two);
    EXPECT_EQ(two.su, 0.25f);
    EXPECT_EQ(two.sv, 0.5f);
    EXPECT_EQ(plane->RemakeVB_TVertex2(), S_OK);  // already two sets
    plane->Release();
}

// Shared by the test and its callbacks through update_user, so it must outlive every update of the
// planes that point to it. A null spawned or non-null victim means that step is still to be done.
struct UpdateLog {
    std::vector<D3DPlane*> updated;
    D3DPlane* spawned = nullptr;
    D3DPlane* victim = nullptr;
};

// The first call creates a plane and releases the victim in the middle of the pass; the null
// checks make later calls only record themselves.
int Spawner(D3DPlane* self, double, uintptr_t user) {
    auto* log = reinterpret_cast<UpdateLog*>(user);
    log->updated.push_back(self);
    if (!log->spawned) {
        log->spawned = D3DPlane::Make();
        // The new plane gets the same callback, so it would show up in the log if the running pass
        // reached it.
        log->spawned->update_callback = &Spawner;
        log->spawned->update_user = user;
    }
    if (log->victim) {
        log->victim->Release();
        log->victim = nullptr;
    }
    return 1;
}

int Failing(D3DPlane*, double, uintptr_t) {
    return 0;
}

TEST_F(PlaneTest, FramePassUpdatesOnlyThePlanesMarkedAtItsStart) {
    UpdateLog log;
    D3DPlane* first = D3DPlane::Make();
    D3DPlane* victim = D3DPlane::Make();
    victim->update_callback = &Spawner;
    victim->update_user = reinterpret_cast<uintptr_t>(&log);
    first->update_callback = &Spawner;
    first->update_user = reinterpret_cast<uintptr_t>(&log);
    log.victim = victim;  // the first update releases the second plane before it runs
    D3DPlane::UpdateAll(1.0 / 60);
    // The victim was present when the pass began but is gone before its turn, and the spawned
    // plane came too late, so only the first plane is logged.
    EXPECT_EQ(log.updated, std::vector<D3DPlane*>{first});
    ASSERT_NE(log.spawned, nullptr);
    log.updated.clear();
    D3DPlane::UpdateAll(1.0 / 60);
    EXPECT_EQ(log.updated, (std::vector<D3DPlane*>{first, log.spawned}));
    first->update_callback = &Failing;
    LogCapture lines;
    // A callback that returns 0 makes Update fail and log one line.
    EXPECT_EQ(first->Update(0.1), E_FAIL);
    EXPECT_EQ(lines.count_containing("D3DPlane::Update"), 1u);
    log.spawned->Release();
    first->Release();
}

TEST_F(PlaneTest, FrameDrawsFlaggedPlanesOnly) {
    D3DPlane* plane = MakePlane();
    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
    Prepare2D();
    D3DPlane::DrawAll();
    EXPECT_EQ(At(BackBuffer(), 0, 0), 0xFF000000u);
    plane->flags |= D3DPlane::kFrameDraws;
    // The target is not cleared between the two passes, so the flag alone accounts for the pixel
    // turning red.
    D3DPlane::DrawAll();
    EXPECT_EQ(At(BackBuffer(), 0, 0), 0xFFFF0000u);
    plane->Release();
}

TEST_F(PlaneTest, RenderTexturePlane) {
    D3DPlane* target = D3DPlane::Make();
    ASSERT_EQ(target->CreateTexture(8, 4, d3d::Format::A8R8G8B8), S_OK);
    EXPECT_TRUE(target->flags & D3DPlane::kRenderTexture);
    // The fill is opaque, so blending over black leaves it unchanged and the pixels can be
    // compared exactly.
    ASSERT_EQ(target->texture->ColorFill(nullptr, 0xFF00FFFF), S_OK);
    const auto drawn = DrawOnBlack(target);
    // (7, 3) is the last pixel of the 8 × 4 plane, and (8, 3) is the first one past its right
    // edge.
    EXPECT_EQ(At(drawn, 7, 3), 0xFF00FFFFu);
    EXPECT_EQ(At(drawn, 8, 3), 0xFF000000u);
    target->Release();
}

}  // namespace plane_test
}  // namespace graphics_test
