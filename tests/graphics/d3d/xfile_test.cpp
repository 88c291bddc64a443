// The .x reader, the hierarchy loader, skinning and the animation controller.
#include "platform/d3d/xfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/d3d/animation.h"
#include "platform/d3d/mesh.h"
#include "platform/d3d/mesh_hierarchy.h"
#include "tests/graphics/x_writer.h"
#include "tests/support/decimal_comma_locale.h"

namespace xfile_test {

namespace d3d = platform::d3d;
using xwriter::Encoding;

// One row for each way the sample model is written to bytes: the encoding, whether reals are
// 64-bit, and a short name that goes into failure traces and into the file names of the fuzz
// corpus.
struct EncodingCase {
    Encoding encoding;
    bool doubles;
    const char* name;
};
const EncodingCase kEncodings[] = {
    {Encoding::Text, false, "txt32"},      {Encoding::Text, true, "txt64"},
    {Encoding::Binary, false, "bin32"},    {Encoding::Binary, true, "bin64"},
    {Encoding::TextZip, false, "tzip32"},  {Encoding::BinaryZip, false, "bzip32"},
    {Encoding::BinaryZip, true, "bzip64"},
};

// Frames and containers that only count themselves.
struct CountingAllocator : d3d::HierarchyAllocator {
    // The create calls count up and the destroy calls count down, so zero after a teardown means
    // that as many objects came back through this allocator as were made by it.
    int frames = 0, containers = 0;
    d3d::Result CreateFrame(const std::string& name, std::unique_ptr<d3d::FrameBase>* out) override {
        *out = std::make_unique<d3d::FrameBase>();
        (*out)->name = name;
        ++frames;
        return d3d::kOk;
    }
    // Materials arrive as a borrowed pointer and a count, so they are copied into the container; a
    // count of 0 leaves the list empty. The mesh and the skin are shared pointers, which the
    // container then co-owns. The unnamed pointer argument is not used.
    d3d::Result CreateMeshContainer(const std::string& name, const std::shared_ptr<d3d::Mesh>& mesh,
                                    const d3d::MeshMaterial* materials, uint32_t count, const uint32_t*,
                                    const std::shared_ptr<d3d::SkinInfo>& skin,
                                    std::unique_ptr<d3d::MeshContainerBase>* out) override {
        auto c = std::make_unique<d3d::MeshContainerBase>();
        c->name = name;
        c->mesh = mesh;
        c->materials.assign(materials, materials + count);
        c->skin_info = skin;
        *out = std::move(c);
        ++containers;
        return d3d::kOk;
    }
    // The frame is taken by value, so it is freed when the parameter goes out of scope. The body
    // has just the counter to keep; the container version below works the same way.
    d3d::Result DestroyFrame(std::unique_ptr<d3d::FrameBase>) override {
        --frames;
        return d3d::kOk;
    }
    d3d::Result DestroyMeshContainer(std::unique_ptr<d3d::MeshContainerBase>) override {
        --containers;
        return d3d::kOk;
    }
};
// Accepts all user data and keeps just the template names of top-level objects, in the order the
// loader offers them, so that a test can check which objects were passed on.
struct IgnoringUserData : d3d::HierarchyUserDataLoader {
    std::vector<std::string> top_level;
    d3d::Result LoadTopLevelData(const d3d::XObject& o) override {
        top_level.push_back(o.template_name());
        return d3d::kOk;
    }
    d3d::Result LoadFrameChildData(d3d::FrameBase*, const d3d::XObject&) override { return d3d::kOk; }
    d3d::Result LoadMeshChildData(d3d::MeshContainerBase*, const d3d::XObject&) override { return d3d::kOk; }
};

// Parses the 32-bit text form once as the reference, then checks the other forms against it. The
// fixed indexes follow the order of the sample model's top-level objects: 1 is the frame Root, 3
// the animation set Walk, 5 the object of the file's own template. Adding or moving an object in
// the sample means changing them here.
TEST(XFile, EveryEncodingReadsTheSameObjects) {
    const xwriter::Writer model = xwriter::SampleModel();
    d3d::XDocument reference;
    const auto text = model.Write(Encoding::Text, false);
    ASSERT_TRUE(reference.Parse(text.data(), text.size(), {}, nullptr));
    for (const EncodingCase& c : kEncodings) {
        SCOPED_TRACE(c.name);
        const auto bytes = model.Write(c.encoding, c.doubles);
        d3d::XDocument doc;
        std::string why;
        ASSERT_TRUE(doc.Parse(bytes.data(), bytes.size(), {}, &why)) << why;
        // The real size is a property of the file's header, not of the encoding, so text and
        // binary both have to report it.
        EXPECT_EQ(doc.float_bits(), c.doubles ? 64u : 32u);
        ASSERT_EQ(doc.objects().size(), reference.objects().size());
        // The frame "Root" with its matrix, child frame and skinned mesh.
        const d3d::XObject& root = *doc.objects()[1];
        EXPECT_EQ(root.template_name(), "Frame");
        EXPECT_EQ(root.name(), "Root");
        ASSERT_EQ(root.children().size(), 3u);
        const d3d::XObject& mesh = *root.children()[2];
        EXPECT_EQ(mesh.name(), "Body");
        const auto& want = reference.objects()[1]->children()[2]->values();
        ASSERT_EQ(mesh.values().size(), want.size());
        // The comparison is exact, with no tolerance, so the mesh's numbers must come through both
        // 32-bit and 64-bit forms unchanged. A value such as 0.5 does; one such as 0.1 has
        // different nearest values in the two sizes.
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(mesh.values()[i].number, want[i].number) << i;
        // A reference resolves to the frame it names.
        const d3d::XObject& walk = *doc.objects()[3];
        EXPECT_EQ(walk.name(), "Walk");
        ASSERT_EQ(walk.children()[0]->references().size(), 1u);
        // Compared by address: the reference has to lead to the very object in this document's
        // tree, not to a copy of it.
        EXPECT_EQ(walk.children()[0]->references()[0], root.children()[1].get());
        // A data object of a file's own template packs as the template lays it out.
        std::vector<uint8_t> packed;
        ASSERT_TRUE(doc.objects()[5]->PackedData(&packed));
        // The parts follow one another without padding, 37 bytes in all. The first 5 are the four
        // letters of "Walk" and their terminating zero, which is also what ends the string built
        // on the next line.
        ASSERT_EQ(packed.size(), 5u + 8u + 24u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(packed.data())), "Walk");
    }
}

// Every number of a document, its objects' and their children's, in file order.
void CollectNumbers(const d3d::XObject& object, std::vector<double>* out) {
    // An object's own values go in before those of its children, depth first. Every value adds its
    // number field, whatever kind of value it is.
    for (const d3d::XValue& v : object.values()) out->push_back(v.number);
    for (const auto& child : object.children()) CollectNumbers(*child, out);
}
std::vector<double> Numbers(const d3d::XDocument& doc) {
    std::vector<double> out;
    for (const auto& object : doc.objects()) CollectNumbers(*object, &out);
    return out;
}

// A desktop language that writes "1,5" must not change what a text file's reals read
// as (they stopped at the point: "bad number").
TEST(XFile, TextRealsReadTheSameUnderADecimalCommaLocale) {
    // Reals stand directly against separating commas, as in "1.5,0.0", so a comma taken for a
    // decimal point would run two numbers together. The third from the end uses an exponent:
    // 3.125e1 has to read as 31.25.
    const std::string text =
        "xof 0303txt 0032\n"
        "Frame Root {\n"
        " FrameTransformMatrix {\n"
        "  1.5,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.25,-2.75,3.125e1,1.0;;\n"
        " }\n"
        "}\n";
    // Has to stand before the parse, since it is the parse that must run under the comma locale.
    // Where the locale cannot be made active the test is skipped, because a pass would then prove
    // nothing.
    testing_support::DecimalCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.why();
    d3d::XDocument doc;
    std::string why;
    ASSERT_TRUE(doc.Parse(text.data(), text.size(), {}, &why)) << why;
    EXPECT_EQ(Numbers(doc),
              (std::vector<double>{1.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25, -2.75, 31.25, 1}));
}

// Each case has to fail in the same three ways: Parse returns false, gives a reason, and leaves
// the document without objects, so a caller cannot go on with half a model.
TEST(XFile, BadFilesAreRefusedWithAReason) {
    const auto good = xwriter::SampleModel().Write(Encoding::Binary, false);
    const auto zipped = xwriter::SampleModel().Write(Encoding::BinaryZip, false);
    // Takes the bytes by value, so the good files stay intact for the next case. It overwrites in
    // place and does not grow the vector: the position plus the patch length must lie within the
    // file.
    auto patched = [](std::vector<uint8_t> b, size_t at, std::vector<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    auto text = [](const std::string& body) {
        const std::string s = "xof 0303txt 0032\n" + body;
        return std::vector<uint8_t>(s.begin(), s.end());
    };
    // Frame A { <a list of 2^31 - 1 integers>
    std::vector<uint8_t> long_list(good.begin(), good.begin() + 16);
    // The 16-byte header comes from the good binary file. The list claims 2^31 - 1 entries but
    // just four bytes follow the count, so the reader has to measure the count against what is
    // left of the file. Reserving memory for it as it stands would ask for about 8 GB of 4-byte
    // integers.
    for (int b : {1, 0, 5,    0,  0, 0, 0x46, 0x72, 0x61, 0x6D, 0x65, 1, 0, 1, 0,
                  0, 0, 0x41, 10, 0, 6, 0,    0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0})
        long_list.push_back(static_cast<uint8_t>(b));
    std::string deep;
    // Eighty objects opened one inside another, with none of them closed.
    for (int i = 0; i < 80; ++i) deep += "Frame {";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The patch positions follow the file layout. In the 16-byte header the format stands at byte
    // 8 and the real size at byte 12. In a zipped file the decompressed size follows at 16 as a
    // little-endian 32-bit number, so {0x20, 0, 0, 0} claims 32 bytes; the first block's signature
    // is at 24 and its compressed data starts at 26. A change to the writer's header would move
    // all of these.
    const Case cases[] = {
        {"not a model", {'x', 'o', 'f'}},
        {"64-bit header typo", patched(good, 12, {'0', '0', '1', '6'})},
        {"unknown format", patched(good, 8, {'z', 'i', 'p', ' '})},
        {"truncated binary",
         std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
        {"list longer than the file", long_list},
        {"nested too deep", text(deep)},
        {"unterminated object", text("Frame A { 1; 2;")},
        {"bad id", text("Frame A <not-an-id> { }")},
        {"decompressed size too large", patched(zipped, 16, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"decompressed size short", patched(zipped, 16, {0x20, 0, 0, 0})},
        {"corrupt block", patched(zipped, 26, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"missing block signature", patched(zipped, 24, {'X', 'X'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d3d::XDocument doc;
        std::string why;
        EXPECT_FALSE(doc.Parse(c.bytes.data(), c.bytes.size(), {}, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(doc.objects().empty());
    }
}

// Loads the sample in all seven encodings and expects the same hierarchy from each. The allocator
// and the user-data loader are made anew in each pass, so counts and names do not carry over.
TEST(MeshHierarchy, LoadsFramesMeshesSkinAndAnimation) {
    for (const EncodingCase& c : kEncodings) {
        SCOPED_TRACE(c.name);
        const auto bytes = xwriter::SampleModel().Write(c.encoding, c.doubles);
        CountingAllocator alloc;
        IgnoringUserData user;
        std::unique_ptr<d3d::FrameBase> root;
        std::shared_ptr<d3d::AnimationController> controller;
        std::string why;
        ASSERT_EQ(d3d::LoadMeshHierarchyFromX(bytes.data(), bytes.size(), d3d::kMeshManaged, {}, &alloc,
                                              &user, &root, &controller, &why),
                  d3d::kOk)
            << why;
        ASSERT_TRUE(root);
        EXPECT_EQ(root->name, "Root");
        ASSERT_TRUE(root->first_child);
        EXPECT_EQ(root->first_child->name, "Arm");
        const d3d::MeshContainerBase* mc = root->mesh_container.get();
        ASSERT_NE(mc, nullptr);
        // Two quads fanned into four triangles, one normal: no vertex is split.
        EXPECT_EQ(mc->mesh->face_count(), 4u);
        // The sample's two quads share no corner, which gives 2 * 4 = 8 vertices. A reader that
        // split vertices per triangle corner would report 12.
        EXPECT_EQ(mc->mesh->vertex_count(), 8u);
        EXPECT_EQ(mc->mesh->fvf(), d3d::fvf::kXyz | d3d::fvf::kNormal | d3d::fvf::Tex(1));
        // The table has one row per material in use; the second covers 2 of the 4 triangles, which
        // is one quad.
        ASSERT_EQ(mc->mesh->attribute_table().size(), 2u);
        EXPECT_EQ(mc->mesh->attribute_table()[1].face_count, 2u);
        ASSERT_EQ(mc->materials.size(), 2u);
        // In a text .x file a # outside quotes starts a comment. Inside a quoted name it is an
        // ordinary character, so the name has to arrive whole.
        EXPECT_EQ(mc->materials[0].texture_filename, "wood#floor.png");
        EXPECT_FLOAT_EQ(mc->materials[1].material.diffuse.g, 0.0f);
        ASSERT_TRUE(mc->skin_info);
        EXPECT_EQ(mc->skin_info->bone_count(), 2u);
        EXPECT_EQ(mc->skin_info->bone(1).name, "Arm");
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->animation_set_count(), 2u);
        EXPECT_DOUBLE_EQ(controller->GetAnimationSet(0)->period(), 1.0);
        EXPECT_DOUBLE_EQ(controller->GetAnimationSet(1)->period(), 0.5);
        // Frames and animation sets are consumed by the loader itself. What it has no use for at
        // the top level goes to the user-data loader, here two objects.
        EXPECT_EQ(user.top_level, (std::vector<std::string>{"ObjectBaseTransform", "AnimationEventList"}));
        // The root is moved in and must not be used afterwards. The allocator has to be the one
        // that made the frames, or its counters would not return to zero.
        d3d::DestroyMeshHierarchy(std::move(root), &alloc);
        EXPECT_EQ(alloc.frames, 0);
        EXPECT_EQ(alloc.containers, 0);
    }
}

TEST(MeshHierarchy, OutOfRangeIndexesRefuseTheFile) {
    using xwriter::I;
    // Writes the changed model as text, loads it and returns the result with the reason. No
    // hierarchy is destroyed here, so the counters can be zero only if the loader itself gave back
    // what it had made before it met the bad value. The helper therefore suits models that are
    // expected to fail.
    auto load = [](const xwriter::Writer& w) {
        const auto bytes = w.Write(Encoding::Text, false);
        CountingAllocator alloc;
        IgnoringUserData user;
        std::unique_ptr<d3d::FrameBase> root;
        std::shared_ptr<d3d::AnimationController> controller;
        std::string why;
        const d3d::Result r = d3d::LoadMeshHierarchyFromX(bytes.data(), bytes.size(), 0, {}, &alloc, &user,
                                                          &root, &controller, &why);
        EXPECT_EQ(alloc.frames, 0);  // whatever was made is destroyed again
        EXPECT_EQ(alloc.containers, 0);
        return std::make_pair(r, why);
    };
    struct Case {
        const char* what;
        size_t child;  // of the mesh; -1: the mesh's own values
        size_t value;
        int64_t bad;
    };
    // Positions count through an object's flat list of values. In the mesh, 0 is the vertex count,
    // 1 to 24 are the 8 * 3 coordinates, 25 is the face count, 26 the first face's corner count
    // and 27 its first index. Most bad values sit just past the limit: index 8 with 8 vertices,
    // normal 1 with one normal, material 2 with two materials. Two corners make no polygon, and 7
    // texture coordinates do not match 8 vertices.
    const Case cases[] = {
        {"face index", SIZE_MAX, 27, 8},
        {"face corner count", SIZE_MAX, 26, 2},
        {"vertex count", SIZE_MAX, 0, 1000000},
        {"normal index", 0, 6, 1},
        {"material index", 2, 3, 2},
        {"skin vertex", 4, 2, 9},
        {"texture coordinate count", 1, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so that one wrong value at a time is tested and a refusal can
        // be laid to it.
        xwriter::Writer w = xwriter::SampleModel();
        xwriter::Node& mesh = w.nodes[1].children[2];
        // Must stay a reference: the edit below has to land in w, which is what gets written and
        // loaded.
        auto& values = c.child == SIZE_MAX ? mesh.data : mesh.children[c.child].data;
        values[c.value] = I(c.bad);
        const auto [r, why] = load(w);
        EXPECT_TRUE(d3d::Failed(r));
        EXPECT_FALSE(why.empty());
    }
}

TEST(MeshHierarchy, ReferencesVertexColoursAndMatrixKeys) {
    // A material and a mesh outside any frame, used by reference; matrix keys.
    const std::string file = R"(xof 0303txt 0032
Material Shared { 1.0;1.0;1.0;1.0;; 5.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "skin#body.png"; } }
Mesh Loose {
 4; -1.0;-1.0;0.0;, -1.0;1.0;0.0;, 1.0;1.0;0.0;, 1.0;-1.0;0.0;;
 1; 4;0,1,2,3;;
 MeshMaterialList { 1; 1; 0;; { Shared } }
 MeshVertexColors { 2; 0;1.0;0.0;0.0;1.0;;, 3;0.0;0.0;1.0;0.5;;; }
}
Frame Top { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,2,0,1;; } { Loose } }
AnimationSet Grow { Animation { { Top } AnimationKey { 4; 2;
  0;16;1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;,
  4800;16;2.0,0.0,0.0,0.0,0.0,2.0,0.0,0.0,0.0,0.0,2.0,0.0,1.0,0.0,0.0,1.0;;; } } }
)";
    CountingAllocator alloc;
    IgnoringUserData user;
    std::unique_ptr<d3d::FrameBase> root;
    std::shared_ptr<d3d::AnimationController> controller;
    std::string why;
    ASSERT_EQ(
        d3d::LoadMeshHierarchyFromX(file.data(), file.size(), 0, {}, &alloc, &user, &root, &controller, &why),
        d3d::kOk)
        << why;
    // The frame "Top" first, then the unnamed frame of the loose mesh.
    EXPECT_EQ(root->name, "Top");
    // Matrices use row vectors, so the translation is in the fourth row; the frame's own y of 2
    // stands there until the animation runs.
    EXPECT_FLOAT_EQ(root->transformation.m[3][1], 2.0f);
    // The mesh reaches this frame through the reference { Loose }. The same mesh also stands at
    // the top level, which is why a sibling frame exists as well.
    ASSERT_TRUE(root->mesh_container);
    ASSERT_TRUE(root->sibling);
    EXPECT_EQ(root->sibling->name, "");
    const d3d::Mesh& mesh = *root->mesh_container->mesh;
    // The file gives colours but neither normals nor texture coordinates, and the vertex format
    // holds no room for what is absent.
    EXPECT_EQ(mesh.fvf(), d3d::fvf::kXyz | d3d::fvf::kDiffuse);
    uint32_t colour;
    // The colour follows the position, three floats or 12 bytes into the vertex. It is copied out
    // with memcpy because the buffer is plain bytes.
    std::memcpy(&colour, mesh.vertices() + 3 * mesh.stride() + 12, 4);
    // Blue with alpha 0.5, packed as ARGB: 0.5 * 255 = 127.5 rounds up to 128, which is 0x80.
    EXPECT_EQ(colour, 0x800000FFu);
    std::memcpy(&colour, mesh.vertices() + 1 * mesh.stride() + 12, 4);
    // The colour list names vertices 0 and 3 only. A vertex it leaves out, such as 1, gets opaque
    // white.
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(root->mesh_container->materials[0].texture_filename, "skin#body.png");
    EXPECT_FLOAT_EQ(root->mesh_container->materials[0].material.power, 5.0f);
    // Halfway through, the matrix keys blend to scale 1.5 and x 0.5.
    controller->AdvanceTime(0.5, nullptr);
    // The controller writes straight into the frame's matrix, so the frames must still be alive
    // whenever time is advanced. The keys replace the matrix from the file instead of adding to
    // it.
    EXPECT_NEAR(root->transformation.m[0][0], 1.5f, 1e-5f);
    EXPECT_NEAR(root->transformation.m[3][0], 0.5f, 1e-5f);
    d3d::DestroyMeshHierarchy(std::move(root), &alloc);
}

TEST(Skinning, WeightedBonesMovePositionsAndNormals) {
    std::shared_ptr<d3d::Mesh> bind, out;
    ASSERT_EQ(d3d::Mesh::Create(1, 3, 0, d3d::fvf::kXyz | d3d::fvf::kNormal, &bind), d3d::kOk);
    // Each row is one vertex, a position and then a normal, in the order the vertex format lays
    // them out; this is what allows the copy in one piece.
    const float v[3][6] = {{1, 0, 0, 0, 0, -1}, {0, 1, 0, 0, 0, -1}, {0, 0, 1, 0, 0, -1}};
    std::memcpy(bind->vertices(), v, sizeof v);
    ASSERT_EQ(bind->CloneFvf(0, bind->fvf(), &out), d3d::kOk);
    std::vector<d3d::SkinInfo::Bone> bones(2);
    // The two lists of a bone run in parallel: weights[i] belongs to vertices[i]. Vertex 0 is
    // shared half and half, vertex 1 belongs wholly to the first bone and vertex 2 to none.
    bones[0].vertices = {0, 1};
    bones[0].weights = {0.5f, 1.0f};
    bones[1].vertices = {0};
    bones[1].weights = {0.5f};
    d3d::SkinInfo skin(3, bind->fvf(), bones);
    // One matrix per bone, in the order of the bones above: a move by 10 along y for the first, a
    // quarter turn about y for the second.
    d3d::Matrix m[2];
    d3d::MatrixTranslation(&m[0], 0, 10, 0);
    d3d::MatrixRotationY(&m[1], d3d::kPi / 2);
    d3d::SkinBuffer buffer;
    ASSERT_EQ(skin.UpdateSkinnedMesh(m, *bind, out.get(), &buffer), d3d::kOk);
    const float* r = reinterpret_cast<const float*>(out->vertices());
    // Vertex 0: half of (1, 10, 0) and half of (0, 0, -1).
    EXPECT_NEAR(r[0], 0.5f, 1e-6f);
    EXPECT_NEAR(r[1], 5.0f, 1e-6f);
    EXPECT_NEAR(r[2], -0.5f, 1e-6f);
    // Its normal: the sum of (0, 0, -1) and (1, 0, 0) halves, normalised.
    EXPECT_NEAR(r[3], -0.70710677f, 1e-6f);
    // A translation does not act on a direction, so the first bone leaves the normal at (0, 0,
    // -1); the quarter turn takes it to (-1, 0, 0). The halves add up to (-0.5, 0, -0.5), whose
    // length is 0.7071, and dividing by that gives -0.7071 for both x and z.
    EXPECT_NEAR(r[5], -0.70710677f, 1e-6f);
    // Six floats make a vertex, so this is the y of vertex 1: 1 + 10 at full weight.
    EXPECT_FLOAT_EQ(r[6 + 1], 11.0f);
    // No bone reaches vertex 2: it stays as bound.
    EXPECT_FLOAT_EQ(r[12 + 2], 1.0f);
}

// Makes a set with one channel, for the frame "F", that moves y in a straight line from 0 to to_y.
// At 100 ticks per second it lasts ticks / 100 seconds: LinearSet("Up", 10, 100) is at y = 5 after
// half a second.
std::shared_ptr<d3d::AnimationSet> LinearSet(const std::string& name, float to_y, double ticks,
                                             std::vector<d3d::CallbackKey> keys = {}) {
    auto channels = std::make_shared<d3d::AnimationSet::Channels>(1);
    (*channels)[0].frame = "F";
    (*channels)[0].translation = {{0, {0, 0, 0}}, {ticks, {0, to_y, 0}}};
    return std::make_shared<d3d::AnimationSet>(name, 100, channels, std::move(keys));
}

TEST(AnimationController, TracksBlendByTheirKeyedWeights) {
    d3d::Matrix out = d3d::Matrix::Identity();
    d3d::AnimationController c(1, 2, 2, 8);
    // The name ties the matrix to the channels of the sets, which also say "F". The controller
    // keeps the address, so the matrix is declared first and outlives it.
    ASSERT_EQ(c.RegisterOutput("F", &out), d3d::kOk);
    auto up = LinearSet("Up", 10, 100), flat = LinearSet("Flat", 0, 100);
    c.RegisterAnimationSet(up);
    c.RegisterAnimationSet(flat);
    c.SetTrackAnimationSet(0, up);
    c.SetTrackAnimationSet(1, flat);
    c.SetTrackEnable(0, true);
    c.SetTrackEnable(1, true);
    c.SetTrackWeight(1, 0);
    // Speed 0 freezes the first track at its position. Its pose stays at y = 5, and any change in
    // the result comes from the weights alone.
    c.SetTrackSpeed(0, 0);
    c.SetTrackPosition(0, 0.5);  // y = 5
    // Both ramps start at time 0 and last 1 s: the first track's weight falls to 0 while the
    // second's rises to 1. At 0.25 s the blend is 0.75 * 5 + 0.25 * 0 = 3.75, at 0.75 s it is
    // 1.25.
    c.KeyTrackWeight(0, 0, 0, 1.0);
    c.KeyTrackWeight(1, 1, 0, 1.0);
    c.KeyTrackEnable(0, false, 1.0);
    c.AdvanceTime(0.25, nullptr);
    EXPECT_NEAR(out.m[3][1], 5 * 0.75f, 1e-5f);
    c.AdvanceTime(0.5, nullptr);
    EXPECT_NEAR(out.m[3][1], 5 * 0.25f, 1e-5f);
    // The three steps add up to exactly 1.0, as 0.25 and 0.5 have no rounding error in binary. The
    // events that end at 1.0 must be done by now, including the one that switches the first track
    // off.
    c.AdvanceTime(0.25, nullptr);
    d3d::TrackDesc d;
    c.GetTrackDesc(0, &d);
    EXPECT_FALSE(d.enable);
    EXPECT_EQ(c.pending_event_count(), 0u);
    EXPECT_NEAR(out.m[3][1], 0.0f, 1e-6f);
}

TEST(AnimationController, CallbackKeysFireOncePerPassInOrder) {
    // The key's data pointer merely carries a small number; it is turned back into an integer and
    // not dereferenced.
    struct Recorder : d3d::AnimationCallbackHandler {
        std::vector<intptr_t> seen;
        d3d::Result HandleCallback(uint32_t, const void* data) override {
            seen.push_back(reinterpret_cast<intptr_t>(data));
            return d3d::kOk;
        }
    } recorder;
    d3d::Matrix out;
    d3d::AnimationController c(1, 1, 2, 8);
    c.RegisterOutput("F", &out);
    // A 1 s loop (100 ticks at 100 per second) with keys at 0.0, 0.5 and 0.9 s.
    auto set = LinearSet("Loop", 1, 100,
                         {{90, reinterpret_cast<const void*>(3)},
                          {0, reinterpret_cast<const void*>(1)},
                          {50, reinterpret_cast<const void*>(2)}});
    // The keys were handed over as 90, 0, 50, while the expected order is by time, so their order
    // in the list must not matter.
    c.RegisterAnimationSet(set);
    c.SetTrackAnimationSet(0, set);
    c.SetTrackEnable(0, true);
    // The second pass meets its keys at 1.0, 1.5 and 1.9 s. Stopping at 1.95 keeps clear of 2.0,
    // where the key at 0.0 would fire a third time. The key at 0.0 has to fire in the first step
    // although time starts right on it.
    for (int i = 0; i < 39; ++i) c.AdvanceTime(0.05, &recorder);  // to 1.95 s: two passes
    EXPECT_EQ(recorder.seen, (std::vector<intptr_t>{1, 2, 3, 1, 2, 3}));
    // 0.05 is not exact in binary, so 39 additions leave a small error that the tolerance allows
    // for.
    EXPECT_NEAR(c.GetTime(), 1.95, 1e-9);
}

// Writes the seed corpus of the .x fuzz target when asked to.
TEST(XFile, WritesFuzzCorpusWhenAsked) {
    // An ordinary run skips this. With the variable set, one file per encoding is written, such as
    // sample_txt32.x. The folder must exist already, since opening a stream creates a file but no
    // folder.
    const char* dir = std::getenv("QUENLOW_WRITE_XFILE_CORPUS");
    if (!dir) GTEST_SKIP() << "set QUENLOW_WRITE_XFILE_CORPUS to a folder";
    for (const EncodingCase& c : kEncodings) {
        const auto bytes = xwriter::SampleModel().Write(c.encoding, c.doubles);
        // Binary mode keeps the bytes as they are; text mode would turn line feeds into two
        // characters on Windows and spoil the binary and zipped forms.
        std::ofstream(std::string(dir) + "/sample_" + c.name + ".x", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

}  // namespace xfile_test
