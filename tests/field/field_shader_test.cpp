/*
 * Checks what the field shader code sends to its effect and what it finally draws. The parameter
 * tests put a recording effect in place of the real program, run a technique between
 * BeginFieldTechnique and EndFieldTechnique, and read back the names and values that arrived. Much
 * of that input comes from device state (lights, material, transforms, fog), so a test must set
 * the state before it calls SetFieldShaderParameters. The golden test goes through the real
 * program and a loaded model, whose per-subset draw callbacks choose the technique. The remaining
 * tests cover bounding boxes, the pick ray and compilation of the techniques.
 */
#include "field/field_shader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "field/model.h"
#include "field/normal_map_program.h"
#include "graphics/d3d_effect.h"
#include "graphics/d3d_texture.h"
#include "platform/d3d/mesh.h"
#include "tests/field/field_mesh.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace field_shader_test {

namespace d3d = platform::d3d;
namespace field = quenlow::field;

// Records what the field shader sets.
class RecordingEffect : public d3d::Effect {
public:
    // One pass is reported so that a caller looping over the passes has exactly one to run.
    d3d::Result Begin(uint32_t* passes, uint32_t) override {
        if (passes) *passes = 1;
        return d3d::kOk;
    }
    d3d::Result BeginPass(uint32_t) override { return d3d::kOk; }
    d3d::Result CommitChanges() override { return d3d::kOk; }
    d3d::Result EndPass() override { return d3d::kOk; }
    d3d::Result End() override { return d3d::kOk; }
    d3d::Result SetTechnique(const char* name) override {
        technique = name;
        return d3d::kOk;
    }
    // Maps keep the last value for a name, so a second run overwrites the first. A value the
    // shader code did not send keeps its old content until the test clears the map.
    d3d::Result SetFloat(const char* name, float value) override {
        floats[name] = value;
        return d3d::kOk;
    }
    d3d::Result SetVector(const char* name, const d3d::Vector4& value) override {
        vectors[name] = value;
        return d3d::kOk;
    }
    d3d::Result SetMatrix(const char* name, const d3d::Matrix&) override {
        // Matrix and texture names are appended in call order with repeats, so a test can compare
        // the whole sequence. The values themselves are not kept.
        matrices.push_back(name);
        return d3d::kOk;
    }
    d3d::Result SetTexture(const char* name, std::shared_ptr<d3d::BaseTexture>) override {
        textures.push_back(name);
        return d3d::kOk;
    }
    d3d::Result SetValue(const char* name, const void* data, size_t bytes) override {
        const auto* p = static_cast<const uint8_t*>(data);
        // The bytes are copied because the caller's buffer need not outlive the call.
        values[name].assign(p, p + bytes);
        return d3d::kOk;
    }
    d3d::Result OnLostDevice() override { return d3d::kOk; }
    d3d::Result OnResetDevice() override { return d3d::kOk; }

    // LightObj is an array of 104-byte records with the layout of a Direct3D 9 light and the type
    // in its first four bytes. at() throws if the lights were never set, and the copy avoids
    // reading a byte buffer through a cast pointer.
    uint32_t LightType(int i) const {
        uint32_t t;
        std::memcpy(&t, values.at("LightObj").data() + i * 104, 4);
        return t;
    }
    // The offset counts bytes within one light: 4 is the diffuse colour, 20 the specular, 64 the
    // direction, 84 the attenuation, 96 theta and 100 phi.
    float LightFloat(int i, int offset) const {
        float f;
        std::memcpy(&f, values.at("LightObj").data() + i * 104 + offset, 4);
        return f;
    }

    std::string technique;
    std::map<std::string, float> floats;
    std::map<std::string, d3d::Vector4> vectors;
    std::vector<std::string> matrices, textures;
    std::map<std::string, std::vector<uint8_t>> values;
};

class FieldShaderTest : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        // The size has to be chosen before the base SetUp runs. The tests depend on it: the aspect
        // is 48 / 96 and the centre of the screen is (48, 24).
        width_ = 96;
        height_ = 48;
        GraphicsTest::SetUp();
        // The file only has to exist under this name. Its text is not shader source, because the
        // program registered for NormalMap.fx supplies the effect.
        sandbox_.WriteFile("program/shader/NormalMap.fx", "our program");
    }
    void TearDown() override {
        // The shader is released first, then the real program takes back the name that a recorder
        // may have occupied, so the next test does not create its shader from an old recorder.
        field::ReleaseFieldShader();
        field::RegisterNormalMapProgram();
        GraphicsTest::TearDown();
    }
    RecordingEffect* UseRecorder() {
        // The registered factory holds a shared pointer to the recorder, which keeps the returned
        // raw pointer valid until another program is registered under the name. Registration has
        // to come before CreateFieldShader, which asks for the effect.
        auto recorder = std::make_shared<RecordingEffect>();
        RecordingEffect* raw = recorder.get();
        d3d::RegisterEffectProgram("NormalMap.fx",
                                   [recorder](d3d::Device*, const void*, size_t) { return recorder; });
        EXPECT_NE(field::CreateFieldShader(), nullptr);
        return raw;
    }
    TextureRef Picture(const char* name, uint32_t argb) {
        // A picture of one colour, since these tests look at which texture slots are filled and
        // not at the texels.
        const std::string path = WritePicture(name, 4, 4, std::vector<uint32_t>(16, argb));
        D3DTexture* t = nullptr;
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns one. The pointer stays null if loading fails.
        EXPECT_EQ(D3DTexture::NewFromFile(path.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &t),
                  S_OK);
        return TextureRef::Adopt(t);
    }
};

// Passes all five maps to techniques that use only the first, then gives the reflecting technique
// some maps and leaves out others. What counts is both what is set and what is left alone.
TEST_F(FieldShaderTest, PlainTechniquesSetNoMaps) {
    RecordingEffect* fx = UseRecorder();
    TextureRef map = Picture("map", 0xFF8080FF);
    // Type 8 is not a technique and is refused, so there is nothing to end afterwards.
    EXPECT_EQ(field::BeginFieldTechnique(8), E_FAIL);
    for (int32_t type : {0, 1}) {
        // The recorder gathers names across runs, so the lists are emptied before each type.
        // Otherwise DecaleTex would appear twice in the second run.
        fx->textures.clear();
        fx->floats.clear();
        ASSERT_EQ(field::BeginFieldTechnique(type), S_OK);
        EXPECT_EQ(fx->technique, field::FieldTechniqueName(type));
        field::SetFieldShaderParameters(map.get(), map.get(), map.get(), map.get(), map.get(), 0.1f, 0.2f,
                                        0.3f);
        EXPECT_EQ(fx->textures, std::vector<std::string>{"DecaleTex"});
        for (const char* name :
             {"WaterWave", "UnderWave", "HeightScale", "ReflectEnable", "CubeEnable", "Aspect"})
            EXPECT_EQ(fx->floats.count(name), 0u) << name;
        field::EndFieldTechnique();
    }
    ASSERT_EQ(field::BeginFieldTechnique(field::kReflectMap), S_OK);
    fx->textures.clear();
    // The last two maps are null: their names must not be set, and CubeEnable must arrive as 0 so
    // the program does not sample a missing texture. The third map is present and turns
    // ReflectEnable on.
    field::SetFieldShaderParameters(map.get(), map.get(), map.get(), nullptr, nullptr, 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(fx->textures, (std::vector<std::string>{"DecaleTex", "NormalMap", "ReflectMap"}));
    EXPECT_FLOAT_EQ(fx->floats["WaterWave"], 0.1f);
    EXPECT_FLOAT_EQ(fx->floats["HeightScale"], 0.3f);
    EXPECT_FLOAT_EQ(fx->floats["ReflectEnable"], 1.0f);
    EXPECT_FLOAT_EQ(fx->floats["CubeEnable"], 0.0f);
    // The viewport's height over width, when the state names no size.
    EXPECT_FLOAT_EQ(fx->floats["Aspect"], 48.0f / 96.0f);
    field::EndFieldTechnique();
}

// Runs the same scene with lighting on and then off. Direction and slot use must agree in both,
// while the colours and exponents differ.
TEST_F(FieldShaderTest, LightsInTheMeshSpaceAndTheDeviceLimit) {
    RecordingEffect* fx = UseRecorder();
    d3d::Light sun;
    sun.type = d3d::LightType::Directional;
    sun.diffuse = {0.5f, 0.5f, 0.5f, 1};
    sun.specular = {0.2f, 0.2f, 0.2f, 1};
    sun.direction = {0, -1, 0};
    // Slot 3 is enabled although the device is about to be limited to two lights, and slots 1 and
    // 2 stay unused. That separates a light that is off from one that is past the limit.
    for (uint32_t i : {0u, 3u}) {
        device()->SetLight(i, sun);
        device()->LightEnable(i, true);
    }
    g_d3d_app->caps.max_active_lights = 2;
    d3d::Matrix turn;
    // A quarter turn about z carries (−1, 0, 0) to (0, −1, 0). The inverse, which takes the light
    // into mesh space, therefore turns the world's downward direction into x = −1, y = 0.
    d3d::MatrixRotationZ(&turn, d3d::kPi / 2);
    device()->SetTransform(d3d::ts::kWorld, turn);
    d3d::Material material;
    material.specular = {0.25f, 0.5f, 0.75f, 1};
    material.power = 8;
    device()->SetMaterial(material);
    device()->SetRenderState(d3d::rs::kAmbient, 0xFF336699u);
    // The lit run comes first on purpose: the recorder still holds its values in the second run,
    // so the zeros expected there prove they were really sent and not just skipped.
    for (uint32_t lighting : {1u, 0u}) {
        device()->SetRenderState(d3d::rs::kLighting, lighting);
        ASSERT_EQ(field::BeginFieldTechnique(field::kNormalMapTechnique), S_OK);
        field::SetFieldShaderParameters(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
        field::EndFieldTechnique();
        // 3 is Direct3D's number for a directional light. Slot 0 keeps this type with lighting off
        // too, since only its colours are replaced.
        EXPECT_EQ(fx->LightType(0), 3u);
        EXPECT_EQ(fx->LightType(1), 0x7FFFFFFFu);      // never enabled
        EXPECT_EQ(fx->LightType(3), 0x7FFFFFFFu);      // past the device's limit
        EXPECT_FLOAT_EQ(fx->LightFloat(3, 84), 1.0f);  // attenuation (1, 0, 0)
        // The world turns a quarter about z: downward light comes along +x in mesh space.
        EXPECT_NEAR(fx->LightFloat(0, 64), -1.0f, 1e-5f);
        EXPECT_NEAR(fx->LightFloat(0, 68), 0.0f, 1e-5f);
        if (lighting) {
            EXPECT_FLOAT_EQ(fx->LightFloat(0, 4), 0.5f);
            // The ambient state is packed as ARGB, so red is the second byte of 0xFF336699, 0x33,
            // scaled to 0 to 1.
            EXPECT_FLOAT_EQ(fx->vectors["AmbientColor"].x, 0x33 / 255.0f);
            EXPECT_FLOAT_EQ(fx->vectors["LightSpecular"].z, 0.75f);
            EXPECT_FLOAT_EQ(fx->floats["Power"], 8.0f);
            EXPECT_FLOAT_EQ(fx->LightFloat(0, 96), 1.0f);  // theta 1, phi 0
        } else {
            EXPECT_FLOAT_EQ(fx->LightFloat(0, 4), 1.0f);   // white diffuse
            EXPECT_FLOAT_EQ(fx->LightFloat(0, 20), 0.0f);  // no specular
            EXPECT_FLOAT_EQ(fx->vectors["AmbientColor"].x, 0.0f);
            EXPECT_FLOAT_EQ(fx->vectors["LightSpecular"].z, 0.0f);
            EXPECT_FLOAT_EQ(fx->floats["Power"], 0.0f);
            EXPECT_FLOAT_EQ(fx->LightFloat(0, 100), 1.0f);  // theta 0, phi 1
        }
    }
    // A Direct3D 9 material is four colours of four floats and a power, 17 floats or 68 bytes,
    // passed as one block.
    EXPECT_EQ(fx->values["Material"].size(), 68u);
}

TEST_F(FieldShaderTest, FogFactorAndBoxes) {
    RecordingEffect* fx = UseRecorder();
    const float start = 10, end = 50;
    uint32_t s, e;
    // Render states are 32-bit integers, and the fog distances travel in them as the raw bits of a
    // float. A numeric conversion would store 10 instead of the bit pattern of 10.0f.
    std::memcpy(&s, &start, 4);
    std::memcpy(&e, &end, 4);
    device()->SetRenderState(d3d::rs::kFogEnable, 1);
    device()->SetRenderState(d3d::rs::kFogStart, s);
    device()->SetRenderState(d3d::rs::kFogEnd, e);
    ASSERT_EQ(field::BeginFieldTechnique(field::kDefaultMap), S_OK);
    field::SetFieldShaderParameters(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    field::EndFieldTechnique();
    // The fog factor is linear in depth, x + y × depth, and equals (end − depth) / (end − start).
    // At depth 30 that is (50 − 30) / 40 = 0.5, for instance as 1.25 − 0.025 × 30.
    EXPECT_FLOAT_EQ(fx->vectors["vFog"].x + fx->vectors["vFog"].y * 30.0f, 0.5f);

    std::shared_ptr<d3d::Mesh> mesh;
    // The format holds a position only, so three vertices take nine tightly packed floats and the
    // copy below fills the buffer exactly.
    ASSERT_EQ(d3d::Mesh::Create(1, 3, d3d::kMeshManaged, d3d::fvf::kXyz, &mesh), d3d::kOk);
    const float corners[9] = {-1, 0, 2, 3, 1, -2, 0, 5, 0};
    std::memcpy(mesh->vertices(), corners, sizeof corners);
    d3d::Vector3 lo, hi;
    d3d::Matrix up;
    d3d::MatrixTranslation(&up, 0, 10, 0);
    ASSERT_EQ(field::MeshBoundingBox(mesh.get(), &up, &lo, &hi), S_OK);
    EXPECT_FLOAT_EQ(lo.x, -1.0f);
    // The matrix is applied to the vertices before they are compared: the highest y is 5, and
    // raised by 10 it becomes 15, while x keeps its −1.
    EXPECT_FLOAT_EQ(hi.y, 15.0f);
    // An empty index list (or indices past the vertices) leaves the box at its start.
    ASSERT_EQ(field::IndexedBoundingBox(mesh.get(), {}, &lo, &hi), S_OK);
    // The search starts with the low corner at the largest float and the high corner at its
    // negative, so the first vertex replaces both. A low corner above the high one thus means that
    // nothing was found, which callers have to expect.
    EXPECT_EQ(lo.y, 3.4028235e38f);
    EXPECT_EQ(hi.z, -3.4028235e38f);
    // The mesh has three vertices, so index 7 is passed over instead of being read from beyond the
    // buffer. The call still succeeds.
    ASSERT_EQ(field::IndexedBoundingBox(mesh.get(), {7}, &lo, &hi), S_OK);
    EXPECT_EQ(lo.x, 3.4028235e38f);
    // Vertex 1 is (3, 1, −2). The box is started afresh on each call, so nothing remains from the
    // earlier ones.
    ASSERT_EQ(field::IndexedBoundingBox(mesh.get(), {1}, &lo, &hi), S_OK);
    EXPECT_FLOAT_EQ(lo.z, -2.0f);
}

TEST_F(FieldShaderTest, PickRayThroughTheScreenCentre) {
    D3D_SetView({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    // The aspect of 2 matches the 96 × 48 viewport. The eye stands on the z axis looking at the
    // origin, so the ray through the centre must run straight along +z.
    D3D_SetProjection(0.8f, 2.0f, 1.0f, 100.0f);
    D3D_SetTransform(d3d::ts::kWorld, d3d::Matrix::Identity());
    d3d::Vector3 origin, direction;
    EXPECT_EQ(field::PickRay(48, 24, nullptr, &origin, &direction), 1);
    // The ray starts at the eye, z = −10, and not on the near plane, which would be at −9. Its
    // direction has unit length.
    EXPECT_NEAR(origin.z, -10.0f, 1e-4f);
    EXPECT_NEAR(direction.x, 0.0f, 1e-5f);
    EXPECT_NEAR(direction.z, 1.0f, 1e-5f);
}

// A textured quad in the plain technique (left) and normal-mapped (right): the map
// tilts the right one's normals away from the light.
TEST_F(FieldShaderTest, DrawsPlainAndNormalMappedGolden) {
    // The real program has to be registered before the shader is created, since creation looks it
    // up by file name.
    field::RegisterNormalMapProgram();
    ASSERT_NE(field::CreateFieldShader(), nullptr);
    const std::string stone = WritePicture("stone", 2, 2, {0xFFC0A080, 0xFFA08060, 0xFFA08060, 0xFFC0A080});
    // Normals leaning left and right in stripes.
    std::vector<uint32_t> normals;
    // Stripes two texels wide. Unpacked as 2c − 1, red 0x33 gives −0.6 and 0xCC gives +0.6, while
    // blue 0xD0 gives about 0.63, so the normals lean left and right by the same amount.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) normals.push_back(x % 4 < 2 ? 0xFF3380D0u : 0xFFCC80D0u);
    const std::string bumps = WritePicture("bumps", 8, 8, normals);
    D3DTexture* normal_map = nullptr;
    ASSERT_EQ(
        D3DTexture::NewFromFile(bumps.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &normal_map),
        S_OK);
    TextureRef normal_ref = TextureRef::Adopt(normal_map);
    sandbox_.WriteFile("program/bmp/quads.x",
                       field_test::QuadMesh({{-2.2f, -1, -0.2f, 1, 0, 1, 1, 1, "stone.png"},
                                             {0.2f, -1, 2.2f, 1, 0, 1, 1, 1, "stone.png"}}));
    auto model = std::make_shared<field::CModel>();
    ASSERT_EQ(model->Load(
                  "bmp\\quads.x",
                  [&](MeshFrame*, MeshContainer*, field::SSubset& s) -> HRESULT {
                      // The callback runs once per subset while loading. Attribute 0, the left
                      // quad, gets the plain technique and the other one the normal map.
                      const int32_t type = s.attribute == 0 ? field::kDefaultMap : field::kNormalMapTechnique;
                      // The type is captured by value because the loading callback has returned
                      // long before drawing starts. The normal map is captured by reference and
                      // must outlive each draw of this model.
                      s.draw = [type, &normal_ref](field::CModel&, MeshFrame*, MeshContainer* c,
                                                   field::SSubset& subset, void*) {
                          D3DTexture* texture = c->textures[subset.attribute].get();
                          // Texture and material go to the device first, because
                          // SetFieldShaderParameters reads the material back from there.
                          D3DDevice()->SetTexture(0, texture ? texture->texture : nullptr);
                          D3DDevice()->SetMaterial(c->materials[subset.attribute].material);
                          EXPECT_EQ(field::BeginFieldTechnique(type), S_OK);
                          // Both quads are handed the normal map; the plain technique ignores it,
                          // so only the technique makes the difference in the picture.
                          field::SetFieldShaderParameters(texture, normal_ref.get(), nullptr, nullptr,
                                                          nullptr, 0, 0, 0);
                          c->mesh->DrawSubset(D3DDevice(), subset.attribute);
                          field::EndFieldTechnique();
                          return true;
                      };
                      return S_OK;
                  },
                  nullptr, false),
              S_OK);
    device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF102030u, 1.0f, 0);
    D3D_SetView({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
    D3D_SetProjection(0.9f, 2.0f, 1.0f, 50.0f);
    device()->SetRenderState(d3d::rs::kLighting, 1);
    // Without culling the result does not depend on the winding of the quads.
    device()->SetRenderState(d3d::rs::kCullMode, d3d::cull::kNone);
    device()->SetRenderState(d3d::rs::kAmbient, 0xFF202020u);
    d3d::Light light;
    light.type = d3d::LightType::Directional;
    light.diffuse = {1, 1, 1, 1};
    // The direction has unit length (0.36 + 0.64 = 1) and is slanted in x, so normals leaning left
    // and right receive different amounts of light. Light straight along z would light both
    // stripes the same.
    light.direction = {0.6f, 0, 0.8f};
    device()->SetLight(0, light);
    device()->LightEnable(0, true);
    device()->BeginScene();
    ASSERT_EQ(field::DrawModels(1, field::kAllLayers, ~0u, nullptr), S_OK);
    device()->EndScene();
    const d3d::ArgbImage image = BackBuffer();
    // The plain quad is lit evenly; the mapped one in stripes.
    EXPECT_NE(At(image, 55, 24), At(image, 60, 24));
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "plain_and_normal_mapped.png", 2, 8));

    // The same light in a later slot, the ones before it off, lights the mapped quad
    // alike; with every light off only the ambient is left.
    const auto draw_with_light_in = [&](int slot) {
        // Switches the other slots off as well, including slot 0, which the first drawing left on.
        for (int i = 0; i < 4; ++i) device()->LightEnable(i, i == slot);
        // A slot of −1 must not reach SetLight, where it would turn into a huge unsigned index.
        if (slot >= 0) device()->SetLight(slot, light);
        device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF102030u, 1.0f, 0);
        device()->BeginScene();
        EXPECT_EQ(field::DrawModels(1, field::kAllLayers, ~0u, nullptr), S_OK);
        device()->EndScene();
        return BackBuffer();
    };
    // Slots 0 to 2 are off here, so a program that stopped at the first unused light would leave
    // the quad dark.
    const d3d::ArgbImage later = draw_with_light_in(3);
    const d3d::ArgbImage none = draw_with_light_in(-1);
    // The quad is about 20 pixels wide for 8 texels, so a stripe covers about 5 pixels and these
    // three columns fall into successive stripes. Both normal directions are compared.
    for (int x : {55, 60, 65}) {
        EXPECT_EQ(At(later, x, 24), At(image, x, 24)) << x;
        EXPECT_NE(At(none, x, 24), At(image, x, 24)) << x;
    }
}

TEST_F(FieldShaderTest, EveryTechniqueCompiles) {
    // EXPECT lets the loop go on after a failure, so one run reports the compiler errors of each
    // broken technique under its name.
    for (const d3d::GlslTechnique& t : field::NormalMapProgram().techniques) {
        std::string errors;
        EXPECT_TRUE(d3d::CheckGlslTechnique(device(), t, &errors)) << t.name << ": " << errors;
    }
}

}  // namespace field_shader_test
