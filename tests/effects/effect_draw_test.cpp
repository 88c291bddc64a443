// The effect runtime on the real device: effect textures and meshes by name, and a
// headless picture of billboards in the draw passes.
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "effects/runtime/beam.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_view.h"
#include "graphics/d3d_object.h"
#include "olib/file_ids.h"
#include "puppet/field_model.h"
#include "tests/effects/recording_device.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/x_writer.h"

namespace effects_test {
namespace effect_draw_test {

namespace d3d = platform::d3d;

// Visits depth first: the loop walks the siblings and the recursion goes into their children, so
// the stack grows with the depth of the tree, not with its width. A null frame ends the loop, so a
// leaf needs no check.
void WalkFrames(MeshFrame* frame, const std::function<void(MeshContainer*)>& visit) {
    for (; frame; frame = frame->sibling_frame()) {
        for (MeshContainer* c = frame->container(); c; c = c->next_container()) visit(c);
        WalkFrames(frame->child_frame(), visit);
    }
}

// Field maps straight from .x files, shared by path.
class FakeFieldMap : public puppet::field_map_i {
public:
    // Takes over the caller's reference without adding one. The destructor releases it, so the
    // caller must not, and the object may not be null.
    explicit FakeFieldMap(D3DObject* object) : object_(object) {}
    ~FakeFieldMap() override { object_->Release(); }
    D3DObject* mesh_object() override { return object_; }
    // Widens the box it is given: min and max are read before they are written, so the caller must
    // fill them first. A map without vertices leaves both as they came.
    void compute_bounding_box(d3d::Vector3* min, d3d::Vector3* max) override {
        walk_mesh_containers([&](MeshContainer* c) {
            // Looked up per container, since each mesh can have its own vertex layout.
            const int32_t at = GetVertexElementOffset(c->mesh.get(), d3d::DeclUsage::Position, 0);
            for (uint32_t v = 0; v < c->mesh->vertex_count(); ++v) {
                d3d::Vector3 p;
                // Vertices are raw bytes, so the position is copied out instead of cast. The index
                // is widened to size_t before the multiplication, which keeps the byte offset from
                // wrapping at 32 bits.
                std::memcpy(&p, c->mesh->vertices() + size_t{v} * c->mesh->stride() + at, sizeof p);
                *min = {std::min(min->x, p.x), std::min(min->y, p.y), std::min(min->z, p.z)};
                *max = {std::max(max->x, p.x), std::max(max->y, p.y), std::max(max->z, p.z)};
            }
        });
    }
    void walk_mesh_containers(const std::function<void(MeshContainer*)>& visit) override {
        WalkFrames(object_->root_frame(), visit);
    }

private:
    D3DObject* object_;
};

// Holds its maps weakly: a map lives as long as some mesh uses it, and afterwards find_by_path
// gives null although the path is still a key.
class FakeFieldModels : public puppet::field_model_service_i {
public:
    std::shared_ptr<puppet::field_map_i> find_by_path(const char* path) override {
        auto it = maps.find(path);
        return it == maps.end() ? nullptr : it->second.lock();
    }
    std::shared_ptr<puppet::field_map_i> load(const char* path) override {
        D3DObject* o = nullptr;
        // A file that fails to load returns here, before the count goes up or an entry is made.
        if (D3DObject::NewFromFile(&o, path) != S_OK || !o) return nullptr;
        ++loads;
        auto map = std::make_shared<FakeFieldMap>(o);
        // A second load of the same path replaces the entry. Holders of the earlier map keep it,
        // but later lookups find the new one.
        maps[path] = map;
        return map;
    }
    std::map<std::string, std::weak_ptr<puppet::field_map_i>> maps;
    int loads = 0;
};

class EffectDrawTest : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ResetEffectRuntime();
        // The setting is a global that tests change, so it is put back both here and in TearDown.
        effect_settings::field_reduce = 0;
    }
    // Runs in the reverse order of SetUp: effects let go of their textures and meshes before the
    // mesh objects are shut down, and the base fixture goes last.
    void TearDown() override {
        ResetEffectRuntime();
        effect_settings::field_reduce = 0;
        ShutdownMeshObjects();
        GraphicsTest::TearDown();
    }
    // Writes a picture of one colour to the folder where a bare effect name is looked up, so
    // "ball" becomes program/bmp/effect/ball.png.
    void WriteEffectPicture(const std::string& name, uint32_t w, uint32_t h, uint32_t argb) {
        const auto png = Png(w, h, std::vector<uint32_t>(size_t{w} * h, argb), true);
        sandbox_.WriteFile("program/bmp/effect/" + name + ".png", std::string(png.begin(), png.end()));
    }
};

TEST_F(EffectDrawTest, TexturesLoadReducedAndShared) {
    WriteEffectPicture("ball", 256, 256, 0xFFFFFFFF);
    struct Case {
        int32_t reduce;
        uint32_t width;
    };
    // Each step of field_reduce halves the width: 256, 128, 64. Both references end with the loop
    // body, so the next round loads the picture anew and does not share the size of the round
    // before.
    for (const Case c : {Case{0, 256}, Case{1, 128}, Case{2, 64}}) {
        effect_settings::field_reduce = c.reduce;
        TextureRef t;
        ASSERT_TRUE(LoadEffectTexture(t, "ball"));
        EXPECT_EQ(t->width, c.width);
        // The load may change this global for its own use, but it has to be 1 again afterwards, or
        // later textures would be reduced too.
        EXPECT_EQ(texture_reduction, 1u);
        TextureRef again;
        ASSERT_TRUE(LoadEffectTexture(again, "ball"));
        EXPECT_EQ(again.get(), t.get());
        // Just the two references here are counted, so the table of shared textures holds none of
        // its own and cannot keep a picture alive.
        EXPECT_EQ(t->refcount, 2);
    }
    // The failing path must restore texture_reduction as well. It is tried with a reduction
    // switched on, and the reference has to stay empty.
    effect_settings::field_reduce = 1;
    TextureRef missing;
    EXPECT_FALSE(LoadEffectTexture(missing, "nothing"));
    EXPECT_FALSE(missing);
    EXPECT_EQ(texture_reduction, 1u);
}

TEST_F(EffectDrawTest, PathNamesStayInsideTheGameFolder) {
    WriteEffectPicture("ring", 4, 4, 0xFFFFFFFF);
    TextureRef t;
    // A leading backslash makes the name a path from the program folder, with its extension
    // written out.
    EXPECT_TRUE(LoadEffectTexture(t, "\\bmp\\effect\\ring.png"));
    graphics_test::LogCapture log;
    // One name has a drive; the other two climb out. In the last, bmp/effect goes two folders down
    // and three ".." go up, which ends one above the game folder. It also mixes both kinds of
    // slash.
    for (const char* name :
         {"C:\\bmp\\effect\\ring.png", "\\bmp\\..\\..\\ring.png", "\\bmp/effect/../../../x.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(LoadEffectTexture(t, name));
    }
    EXPECT_EQ(log.count_containing("refused path"), 3u);
}

TEST(EffectFormatTest, FormatFollowsTheDisplay) {
    using F = d3d::Format;
    struct Case {
        F display, image, chosen;
    };
    // A 16-bit display brings A8R8G8B8 down to A4R4G4B4, which still has alpha, and X8R8G8B8 to
    // R5G6B5, which needs none. A 32-bit display leaves an R5G6B5 picture as it is, and an unknown
    // display gives A8R8G8B8 in both of its rows.
    const Case cases[] = {
        {F::X8R8G8B8, static_cast<F>(41), F::A8R8G8B8}, {F::X8R8G8B8, F::R5G6B5, F::R5G6B5},
        {F::R5G6B5, static_cast<F>(41), F::A1R5G5B5},   {F::R5G6B5, F::A8R8G8B8, F::A4R4G4B4},
        {F::X1R5G5B5, F::X8R8G8B8, F::R5G6B5},          {F::Unknown, static_cast<F>(40), F::A8R8G8B8},
        {F::Unknown, F::A8R8G8B8, F::A8R8G8B8},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseEffectTextureFormatFor(c.display, c.image), c.chosen);
}

TEST_F(EffectDrawTest, MeshesComeFromObjOrEnemyAndAreSharedByName) {
    const auto bytes = xwriter::GridModel(1, 1, 0).Write(xwriter::Encoding::Text, false);
    // Written to the enemy folder alone, so the first load succeeds only if the search goes on
    // there.
    sandbox_.WriteFile("program/mesh/enemy/slime.x", std::string(bytes.begin(), bytes.end()));
    EffectMeshRef first, second;
    ASSERT_TRUE(LoadEffectMesh(first, "slime", "slime_fx"));
    // The shared name is looked up before the file: "no_such_file" does not exist, yet the load
    // succeeds because "slime_fx" is already held by first.
    ASSERT_TRUE(LoadEffectMesh(second, "no_such_file", "slime_fx"));
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first.get()->refcount.load(), 2);
    EffectMeshRef none;
    // With no shared name to find, the missing file decides and the load fails.
    EXPECT_FALSE(LoadEffectMesh(none, "no_such_file", nullptr));
    EXPECT_EQ(texture_reduction, 1u);
    // Without a field-model service no map mesh loads.
    EffectMapMesh map;
    EXPECT_FALSE(LoadEffectMapMesh(map, "stage", 27, false));
    EXPECT_FALSE(map.map);
}

TEST_F(EffectDrawTest, MapMeshesShareAndFadeAlongTheirHeight) {
    const auto bytes = xwriter::GridModel(1, 2, 0).Write(xwriter::Encoding::Text, false);  // y from 0 to 2
    sandbox_.WriteFile("program/mesh/effect/tower.x", std::string(bytes.begin(), bytes.end()));
    FakeFieldModels models;
    // The service is a plain pointer to a local of this test, so it is cleared again at the end,
    // before models goes out of scope.
    puppet::field_model_service = &models;
    EffectMapMesh shared, again, own;
    ASSERT_TRUE(LoadEffectMapMesh(shared, "tower", 27, false));
    ASSERT_TRUE(LoadEffectMapMesh(again, "tower", 27, false));
    // The last argument asks for a map of its own. The first call loads, the second finds that map
    // by path, and this one loads again, hence two loads for three meshes.
    ASSERT_TRUE(LoadEffectMapMesh(own, "tower", 27, true));
    EXPECT_EQ(shared.map, again.map);
    EXPECT_NE(shared.map, own.map);
    EXPECT_EQ(models.loads, 2);
    EXPECT_EQ(shared.box_min.y, 0);
    EXPECT_EQ(shared.box_max.y, 2);

    // Reads the vertex colours back as one alpha per height. Vertices at the same height share a
    // key and the last one wins, so the map shows one value for each row of the grid.
    auto alphas = [&] {
        std::map<float, uint32_t> by_height;
        shared.map->walk_mesh_containers([&](MeshContainer* c) {
            d3d::Mesh* m = c->mesh.get();
            const int32_t colour = GetVertexElementOffset(m, d3d::DeclUsage::Color, 0);
            const int32_t position = GetVertexElementOffset(m, d3d::DeclUsage::Position, 0);
            for (uint32_t v = 0; v < m->vertex_count(); ++v) {
                uint32_t argb;
                d3d::Vector3 p;
                std::memcpy(&argb, m->vertices() + size_t{v} * m->stride() + colour, 4);
                std::memcpy(&p, m->vertices() + size_t{v} * m->stride() + position, sizeof p);
                by_height[p.y] = argb >> 24;
            }
        });
        return by_height;
    };
    // Alpha follows the height within the box from the first value to the second. At y = 1 in a
    // box from 0 to 2 it is 0.5 * 255 = 127.5, cut to 127.
    shared.SetAlphaGradient(0, 1);
    EXPECT_EQ(alphas(), (std::map<float, uint32_t>{{0.0f, 0}, {1.0f, 127}, {2.0f, 255}}));
    // Replaces the gradient and does not scale it: the bottom row, at 0 before, comes up to 127
    // like the others.
    shared.SetAlpha(0.5f);
    EXPECT_EQ(alphas(), (std::map<float, uint32_t>{{0.0f, 127}, {1.0f, 127}, {2.0f, 127}}));
    shared.SetAlphaGradient(1, 0);
    EXPECT_EQ(alphas(), (std::map<float, uint32_t>{{0.0f, 255}, {1.0f, 127}, {2.0f, 0}}));
    puppet::field_model_service = nullptr;
}

TEST_F(EffectDrawTest, BillboardsInThePasses) {
    WriteEffectPicture("flat", 4, 4, 0xFFFFFFFF);
    // The camera stands 10 in front of the origin, so a point at z has depth z + 10: the pieces at
    // z = 0 lie at 10 and the one at z = 20 lies at 30.
    D3D_SetView({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    D3D_SetProjection(d3d::kPi / 4, 64.0f / 48.0f, 1.0f, 100.0f);
    Prepare2D();
    device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF202020, 1.0f, 0);
    // Linear fog from 10 to 40 in a purple: the far billboard fades into it.
    const float fog_start = 10, fog_end = 40;
    uint32_t bits;
    // The share of its own colour a piece keeps is (40 - w) / (40 - 10). At w = 10 that is 1, so
    // the near pieces show no fog; at w = 30 it is 1/3.
    device()->SetRenderState(d3d::rs::kFogEnable, 1);
    device()->SetRenderState(d3d::rs::kFogTableMode, d3d::fog::kLinear);
    // Render states are 32-bit words, so a float is passed as its bit pattern. A plain conversion
    // would send the integer 10 instead.
    std::memcpy(&bits, &fog_start, 4);
    device()->SetRenderState(d3d::rs::kFogStart, bits);
    std::memcpy(&bits, &fog_end, 4);
    device()->SetRenderState(d3d::rs::kFogEnd, bits);
    device()->SetRenderState(d3d::rs::kFogColor, 0xFFC040FF);

    struct Piece {
        int32_t layer;
        float x, y, z, size, rotation;
        uint32_t colour;
    };
    // Near pieces sit side by side so that the blending of each pass shows against the clear
    // colour.
    const Piece pieces[] = {
        {0, -3.0f, 2.0f, 0, 0.8f, 0, 0xFFFF0000},             // pass 0
        {2, -1.0f, 2.0f, 0, 0.8f, d3d::kPi / 4, 0xFF00FF00},  // pass 2, turned
        {3, 1.0f, 2.0f, 0, 0.8f, 0, 0xFF0000FF},              // pass 2 after layer 2
        {5, 3.0f, 2.0f, 0, 0.8f, 0, 0xFF606060},              // pass 5, doubled
        {6, -2.0f, -1.5f, 0, 0.8f, 0, 0x80FFFFFF},            // pass 6, premultiplied
        {8, 0.0f, -1.5f, 0, 0.8f, 0, 0xFFFFFF00},             // pass 8
        {2, 6.0f, -4.5f, 20, 2.4f, 0, 0xFFFFFFFF},            // pass 2, half fogged (w = 30)
    };
    for (const auto& p : pieces) {
        BillboardDesc desc;
        const float uv[4] = {0, 0, 1, 1};
        desc.Set({p.x, p.y, p.z}, p.size, p.size, p.colour, uv, p.rotation);
        AddPrimitiveWithTexture("flat", std::make_shared<CBillboard>(10.0, desc, p.layer));
    }
    EffectView::Refresh();
    // An effect is drawn only after its first step, so one update has to come before the passes.
    CEffect::UpdateAll(1.0 / 30);
    // No call is made for pass 3: pass 2 draws layer 3 after its own.
    for (int32_t pass : {0, 2, 5, 6, 8}) CEffect::DrawPass(pass, 0xFFFFFFFF);
    const auto image = BackBuffer();
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "billboards.png", 3, 12));
    // The far billboard (w = 30) keeps a third of its white against the fog colour.
    const uint32_t fogged = At(image, 44, 33);
    // Green is (255 + 2 * 64) / 3 = 127 and, below, red is (255 + 2 * 192) / 3 = 213. Blue is 255
    // in both colours and would prove nothing.
    EXPECT_NEAR(static_cast<int>((fogged >> 8) & 0xFF), (0xFF + 2 * 0x40) / 3, 4);
    EXPECT_NEAR(static_cast<int>((fogged >> 16) & 0xFF), (0xFF + 2 * 0xC0) / 3, 4);
}

// A picture the game lacks must not show as a bare square in the billboard's colour
// (the bat's drain trail once drew pink squares so): a billboard, a plane drawn at
// once and a beam with its glow whose pictures are missing draw nothing, and the
// picture is named in one "File not found" line however often it is asked for; the
// same with their picture, and a billboard made without a picture on purpose, draw.
TEST_F(EffectDrawTest, APrimitiveWhosePictureIsMissingDrawsNothing) {
    WriteEffectPicture("soft", 4, 4, 0xFFFFFFFF);
    D3D_SetView({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    D3D_SetProjection(d3d::kPi / 4, 64.0f / 48.0f, 1.0f, 100.0f);
    const auto desc = [] {
        BillboardDesc d;
        const float uv[4] = {0, 0, 1, 1};
        d.Set({0, 0, 0}, 1.5f, 1.5f, 0xFFFF60C0, uv, 0);
        return d;
    };
    struct Case {
        const char* what;
        const char* picture;  // null: none asked for
        std::function<void(const char*)> draw;
        bool drawn;
    };
    // With a null picture the quad goes straight to the vertex manager and no texture is ever
    // asked for, which is what sets it apart from a quad whose picture was not found.
    const auto batched = [&](const char* picture) {
        auto quad = std::make_shared<CBillboard>(10.0, desc(), 5);
        if (picture)
            AddPrimitiveWithTexture(picture, quad);
        else
            CVertexMgr::AddPrimitive(quad);
        CEffect::UpdateAll(1.0 / 30);
        CEffect::DrawPass(5, 0xFFFFFFFF);
    };
    // The plane is a local that draws itself, without an update or a pass. The result of the load
    // is ignored on purpose: the draw itself has to notice that the picture is missing.
    const auto at_once = [&](const char* picture) {
        CBillboard plane(10.0, desc(), 5);
        LoadEffectTexture(plane.texture, picture);
        plane.DrawImmediate();
    };
    // Asks for the same picture twice, for the trail and for its glow, so the missing case also
    // shows that the second request adds no log line. The glow gets its texture before the trail
    // takes ownership of it.
    const auto beam = [&](const char* picture) {
        auto trail = NewEffect<CEffectBeam>(0xFFFF60C0u, true, 0.2, 0.8f, 0.0f);
        LoadEffectTexture(trail->texture, picture);
        auto glow = std::make_unique<CBillboard>(1.0, desc(), 5);
        LoadEffectTexture(glow->texture, picture);
        trail->AddChild(std::move(glow));
        for (float x : {-2.0f, 0.0f, 2.0f}) trail->AddPoint({x, 1.0f, 0});
        trail->Draw();
    };
    const Case cases[] = {
        {"batched, missing", "no_such_picture", batched, false},
        {"at once, missing", "no_such_picture", at_once, false},
        {"beam and glow, missing", "no_such_picture", beam, false},
        {"batched", "soft", batched, true},
        {"at once", "soft", at_once, true},
        {"beam and glow", "soft", beam, true},
        {"batched, no picture asked for", nullptr, batched, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the effects of the case before, which would light pixels here. The missing cases
        // share one picture name and each expects its own log line, so the reset must also forget
        // which names were reported.
        ResetEffectRuntime();
        EffectView::Refresh();
        Prepare2D();
        device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF202020, 1.0f, 0);
        graphics_test::LogCapture log;
        c.draw(c.picture);
        const auto image = BackBuffer();
        size_t lit = 0;
        // Alpha is masked out, so a pixel counts as lit only when its colour differs from the
        // clear colour.
        for (uint32_t argb : image.pixels) lit += (argb & 0xFFFFFF) != 0x202020;
        if (c.drawn)
            EXPECT_GT(lit, 50u);
        else
            EXPECT_EQ(lit, 0u);
        // The line must name the full path, with the folder and extension added to the bare name.
        if (c.drawn)
            EXPECT_EQ(log.count_containing("File not found"), 0u);
        else
            EXPECT_EQ(log.count_containing("File not found. \"" + sandbox_.root() +
                                           "program/bmp/effect/no_such_picture.png"),
                      1u);
    }
}

}  // namespace effect_draw_test
}  // namespace effects_test
