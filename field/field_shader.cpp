/*
 * Keeps one shared effect for drawing field subsets and fills its parameters from the state the
 * device holds at that moment. CreateFieldShader must have succeeded first, since begin,
 * parameters and end all look up the same process-wide state and return E_FAIL without an effect.
 * BeginFieldTechnique records the technique type, and SetFieldShaderParameters reads it back to
 * decide which maps to pass, so the parameters belong between begin and end. The picking ray and
 * the two bounding boxes use none of that state; they work from the application's matrices and
 * from locked vertex data.
 */
#include "field/field_shader.h"

#include <cstring>
#include <memory>

#include "graphics/d3d_effect.h"
#include "graphics/d3d_texture.h"
#include "olib/file_ids.h"
#include "platform/d3d/mesh.h"

namespace quenlow::field {

namespace {

namespace d3d = platform::d3d;

constexpr int kShaderFileId = 13;  // "shader\%s" with ".fxo", falling back to ".fx"
// Written as the type word of a light slot with no usable light, in place of a d3d::LightType
// value.
constexpr uint32_t kDisabledLight = 0x7FFFFFFFu;
// One 4-byte type word and 25 floats: 4 + 25 * 4 = 104. It must change together with the value
// list in put_light.
constexpr size_t kLightBytes = 104;
// The largest finite float. A box that starts at +kBig for its minimum and -kBig for its maximum
// takes the first point for both corners.
constexpr float kBig = 3.4028235e38f;

// Returns the owning pointer by reference, so that CreateFieldShader can fill it and
// ReleaseFieldShader can empty it.
std::unique_ptr<SFieldShader>& shader_state() {
    static std::unique_ptr<SFieldShader> state;
    return state;
}

// Folds "no state" and "state without an effect" into one null, so callers need a single test.
d3d::Effect* effect_of(SFieldShader* state) {
    return state && state->effect ? state->effect->effect.get() : nullptr;
}

// Render states travel as 32-bit words even when they hold a float, such as the fog distances.
// Copying the bits keeps the value (0x3F800000 becomes 1.0), where a cast would convert the
// integer.
float as_float(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// A light in the shader's record layout.
void put_light(uint8_t* out, uint32_t type, const d3d::Light& l) {
    // The order of these values is the record layout itself; moving one shifts the ones after it
    // for the shader.
    const float values[25] = {l.diffuse.r,    l.diffuse.g,    l.diffuse.b,    l.diffuse.a,  l.specular.r,
                              l.specular.g,   l.specular.b,   l.specular.a,   l.ambient.r,  l.ambient.g,
                              l.ambient.b,    l.ambient.a,    l.position.x,   l.position.y, l.position.z,
                              l.direction.x,  l.direction.y,  l.direction.z,  l.range,      l.falloff,
                              l.attenuation0, l.attenuation1, l.attenuation2, l.theta,      l.phi};
    std::memcpy(out, &type, 4);
    std::memcpy(out + 4, values, sizeof values);
}

d3d::Light disabled_light() {
    d3d::Light l;
    l.diffuse = l.specular = l.ambient = {0, 0, 0, 0};
    l.position = l.direction = {0, 0, 0};
    l.range = l.falloff = l.theta = l.phi = 0;
    // With a constant term of 1 and the others 0, the usual divisor a0 + a1 * d + a2 * d * d stays
    // 1 at any distance instead of becoming 0.
    l.attenuation0 = 1;
    l.attenuation1 = l.attenuation2 = 0;
    return l;
}

d3d::Vector4 colour_vector(const d3d::ColorValue& c, float w) {
    return {c.r, c.g, c.b, w};
}

void widen(d3d::Vector3& minimum, d3d::Vector3& maximum, const d3d::Vector3& p) {
    minimum = {std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z)};
    maximum = {std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z)};
}

// Takes the position to be the first 12 bytes of a vertex and does no range check: callers keep
// the index below the vertex count.
d3d::Vector3 position_at(const uint8_t* vertices, uint32_t stride, uint32_t index) {
    d3d::Vector3 p;
    std::memcpy(&p, vertices + size_t{index} * stride, sizeof p);
    return p;
}

// Starts an empty box and locks the mesh's vertices for reading.
HRESULT open_box(d3d::Mesh* mesh, d3d::Vector3* minimum, d3d::Vector3* maximum, const uint8_t** vertices) {
    if (!mesh || !minimum || !maximum) return E_INVALIDARG;
    *minimum = {kBig, kBig, kBig};
    *maximum = {-kBig, -kBig, -kBig};
    void* data = nullptr;
    // When this succeeds the vertices stay locked, and the caller has to unlock them once it has
    // read them.
    const HRESULT r = mesh->LockVertexBuffer(0, &data);
    *vertices = static_cast<const uint8_t*>(data);
    return r;
}

}  // namespace

// The names stand in the order of field_technique_t, so type 5 (kWaterMap) gives "WaterMap". A new
// technique needs its place in both and a new upper bound here.
const char* FieldTechniqueName(int32_t type) {
    static const char* const names[] = {"DefaultMap", "DefaultMap2", "NormalMap", "ParallaxMap",
                                        "ReflectMap", "WaterMap",    "UnderMap",  "WaterUnderMap"};
    return type >= 0 && type < 8 ? names[type] : nullptr;
}

SFieldShader* CreateFieldShader() {
    auto& state = shader_state();
    if (state) return state.get();
    const char* path = GetDataPathA(g_data_file_table, kShaderFileId, "NormalMap");
    D3DEffect* effect = D3DEffect::Find(path);
    if (effect) {
        // An effect that is already loaded gets a reference of its own for this state, which
        // ReleaseFieldShader gives back.
        effect->AddRef();
    } else if (d3d::Failed(D3DEffect::New(&effect, path))) {
        return nullptr;
    }
    // The state is made only once an effect is in hand, so a failed load leaves none behind and
    // the next call tries again.
    state = std::make_unique<SFieldShader>();
    state->effect = effect;
    return state.get();
}

SFieldShader* FieldShader() {
    return shader_state().get();
}

void ReleaseFieldShader() {
    auto& state = shader_state();
    // The state holds a plain pointer, so its reference must be given back before the state is
    // destroyed.
    if (state && state->effect) state->effect->Release();
    state.reset();
}

HRESULT BeginFieldTechnique(int32_t type) {
    const char* name = FieldTechniqueName(type);
    SFieldShader* state = FieldShader();
    d3d::Effect* effect = effect_of(state);
    if (!name || !effect) return E_FAIL;
    // Remembered for SetFieldShaderParameters, which skips the map parameters for the two default
    // techniques.
    state->type = type;
    if (d3d::Failed(effect->SetTechnique(name))) return E_FAIL;
    HRESULT r = state->effect->Begin();
    if (d3d::Failed(r)) return r;
    r = effect->BeginPass(0);
    return d3d::Failed(r) ? r : S_OK;
}

HRESULT EndFieldTechnique() {
    SFieldShader* state = FieldShader();
    d3d::Effect* effect = effect_of(state);
    if (!effect) return E_FAIL;
    // The pass closes before the effect does, the reverse of the order in BeginFieldTechnique. The
    // result is that of End alone.
    effect->EndPass();
    return state->effect->End();
}

HRESULT SetFieldShaderParameters(D3DTexture* diffuse, D3DTexture* normal_map, D3DTexture* reflect_map,
                                 D3DTexture* cube_map, D3DTexture* under_map, float water_wave,
                                 float under_wave, float height_scale) {
    SFieldShader* state = FieldShader();
    d3d::Effect* effect = effect_of(state);
    d3d::Device* device = D3DDevice();
    if (!effect || !device) return E_FAIL;
    const auto texture_of = [](D3DTexture* t) { return t ? t->texture : nullptr; };

    d3d::Matrix world = d3d::Matrix::Identity(), view = d3d::Matrix::Identity();
    device->GetTransform(d3d::ts::kWorld, &world);
    device->GetTransform(d3d::ts::kView, &view);
    // Vectors are rows here, so the world transform comes first in the product and the view
    // second.
    const d3d::Matrix world_view = world * view;
    effect->SetMatrix("mWV", world_view);
    d3d::Matrix inverse_wv, inverse_world;
    d3d::MatrixInverse(&inverse_wv, nullptr, world_view);
    d3d::MatrixInverse(&inverse_world, nullptr, world);
    // The last row of the inverse is the camera's position in the mesh's space. With an identity
    // world and a view that moves points by (0, 0, 10), the eye is at (0, 0, -10).
    effect->SetVector("vEyePos",
                      {inverse_wv.m[3][0], inverse_wv.m[3][1], inverse_wv.m[3][2], inverse_wv.m[3][3]});

    uint32_t lighting = 0, ambient = 0;
    device->GetRenderState(d3d::rs::kLighting, &lighting);
    device->GetRenderState(d3d::rs::kAmbient, &ambient);
    const bool lit = lighting != 0;
    // The ambient state is a packed colour with red in bits 16 to 23: 0x00FF8000 gives 1.0, about
    // 0.502 and 0.
    effect->SetVector("AmbientColor", lit ? d3d::Vector4{static_cast<float>((ambient >> 16) & 0xFF) / 255.0f,
                                                         static_cast<float>((ambient >> 8) & 0xFF) / 255.0f,
                                                         static_cast<float>(ambient & 0xFF) / 255.0f, 0.0f}
                                          : d3d::Vector4{0, 0, 0, 0});

    uint8_t lights[kLightBytes * d3d::kMaxLights] = {};
    const uint32_t max_lights = g_d3d_app ? g_d3d_app->caps.max_active_lights : d3d::kMaxLights;
    for (uint32_t i = 0; i < d3d::kMaxLights; ++i) {
        int32_t enabled = 0;
        d3d::Light l;
        // The tests run from left to right: a slot past the device's limit is never asked for, and
        // the light is read only when it is enabled.
        const bool usable = i < max_lights && d3d::Succeeded(device->GetLightEnable(i, &enabled)) &&
                            enabled != 0 && d3d::Succeeded(device->GetLight(i, &l));
        if (!usable) {
            put_light(lights + i * kLightBytes, kDisabledLight, disabled_light());
            continue;
        }
        d3d::Vector3 direction, position;
        d3d::Vec3TransformNormal(&direction, l.direction, inverse_world);
        // The inverse world may scale: a world twice as large halves the direction's length, and
        // normalizing brings it back to 1.
        d3d::Vec3Normalize(&l.direction, direction);
        d3d::Vec3TransformCoord(&position, l.position, inverse_world);
        l.position = position;
        // With lighting off, an enabled light still goes out, but as plain white diffuse without
        // specular or ambient.
        if (!lit) {
            l.diffuse = {1, 1, 1, 1};
            l.specular = l.ambient = {0, 0, 0, 0};
        }
        const d3d::Light off = disabled_light();
        // Each kind of light gets fixed values in the fields it does not use, so nothing left in
        // the device's light reaches the shader through them.
        switch (l.type) {
            case d3d::LightType::Point:
                l.direction = {0, 0, 0};
                l.range = 1.0f;
                l.falloff = l.theta = l.phi = 0;
                break;
            case d3d::LightType::Spot:
                l.attenuation0 = 1;
                l.attenuation1 = l.attenuation2 = 0;
                break;
            case d3d::LightType::Directional:
                l.position = {0, 0, 0};
                l.range = l.falloff = 0;
                l.attenuation0 = 1;
                l.attenuation1 = l.attenuation2 = 0;
                // For a directional light these two are no cone angles but a pair of switches: (1,
                // 0) when lit, (0, 1) when not.
                l.theta = lit ? 1.0f : 0.0f;
                l.phi = lit ? 0.0f : 1.0f;
                break;
            default:
                l.position = l.direction = {0, 0, 0};
                l.range = l.falloff = l.theta = l.phi = 0;
                l.attenuation0 = off.attenuation0;
                l.attenuation1 = l.attenuation2 = 0;
                break;
        }
        put_light(lights + i * kLightBytes, static_cast<uint32_t>(l.type), l);
    }
    effect->SetValue("LightObj", lights, sizeof lights);

    d3d::Material material;
    device->GetMaterial(&material);
    const float material_values[17] = {material.diffuse.r,  material.diffuse.g,  material.diffuse.b,
                                       material.diffuse.a,  material.ambient.r,  material.ambient.g,
                                       material.ambient.b,  material.ambient.a,  material.specular.r,
                                       material.specular.g, material.specular.b, material.specular.a,
                                       material.emissive.r, material.emissive.g, material.emissive.b,
                                       material.emissive.a, material.power};
    effect->SetValue("Material", material_values, sizeof material_values);
    // Specular colour and power go out a second time because they drop to zero without lighting,
    // while the "Material" block above keeps the device's values.
    effect->SetVector("LightSpecular",
                      lit ? colour_vector(material.specular, 0.0f) : d3d::Vector4{0, 0, 0, 0});
    effect->SetFloat("Power", lit ? material.power : 0.0f);

    uint32_t fog = 0, fog_start = 0, fog_end = 0;
    device->GetRenderState(d3d::rs::kFogEnable, &fog);
    device->GetRenderState(d3d::rs::kFogStart, &fog_start);
    device->GetRenderState(d3d::rs::kFogEnd, &fog_end);
    // The shader gets the linear fog factor (e - d) / (e - s) as an offset and a slope. For s =
    // 100 and e = 500 they are 1.25 and -0.0025, so depth 300 gives 1.25 - 0.75 = 0.5.
    const float s = as_float(fog_start), e = as_float(fog_end);
    // A fog that starts where it ends has no linear factor: none is given.
    effect->SetVector("vFog", fog != 0 && e != s ? d3d::Vector4{e / (e - s), -1.0f / (e - s), 0, 0}
                                                 : d3d::Vector4{0, 0, 0, 0});

    effect->SetTexture("DecaleTex", texture_of(diffuse));
    for (uint32_t stage = 0; stage < 2; ++stage) {
        uint32_t flags = 0;
        d3d::Matrix m = d3d::Matrix::Identity();
        device->GetTextureStageState(stage, d3d::tss::kTextureTransformFlags, &flags);
        // A stage with its texture transform switched off gets the identity, even if a matrix is
        // still set on the device.
        if (flags != 0) device->GetTransform(d3d::ts::kTexture0 + stage, &m);
        effect->SetMatrix(stage == 0 ? "mTex0" : "mTex1", m);
    }

    if (state->type != kDefaultMap && state->type != kDefaultMap2) {
        if (normal_map) effect->SetTexture("NormalMap", texture_of(normal_map));
        if (reflect_map || cube_map) effect->SetFloat("WaterWave", water_wave);
        if (reflect_map) {
            effect->SetTexture("ReflectMap", texture_of(reflect_map));
            // The viewport's height over width; never 0 / 0.
            uint32_t width = state->width, height = state->height;
            d3d::Viewport viewport;
            if ((width == 0 || height == 0) && d3d::Succeeded(device->GetViewport(&viewport))) {
                width = viewport.width;
                height = viewport.height;
            }
            effect->SetFloat("Aspect",
                             width != 0 ? static_cast<float>(height) / static_cast<float>(width) : 1.0f);
        }
        // The effect is shared and keeps its parameters between subsets, so both enable values are
        // written even when the map is null; otherwise an earlier subset's reflection would stay
        // on.
        effect->SetFloat("ReflectEnable", reflect_map ? 1.0f : 0.0f);
        if (cube_map) effect->SetTexture("CubeMap", texture_of(cube_map));
        effect->SetFloat("CubeEnable", cube_map ? 1.0f : 0.0f);
        if (under_map) {
            effect->SetTexture("UnderMap", texture_of(under_map));
            effect->SetFloat("UnderWave", under_wave);
        }
        effect->SetFloat("HeightScale", height_scale);
    }
    // The pass has already begun at this point, and changes made inside a pass reach the device
    // only when they are committed.
    return effect->CommitChanges();
}

int32_t PickRay(int32_t x, int32_t y, const d3d::Rect* rectangle, d3d::Vector3* origin,
                d3d::Vector3* direction) {
    const uint32_t back_width = g_d3d_app ? g_d3d_app->present.back_buffer_width : 0;
    const uint32_t back_height = g_d3d_app ? g_d3d_app->present.back_buffer_height : 0;
    const d3d::Rect r =
        rectangle ? *rectangle
                  : d3d::Rect{0, 0, static_cast<int32_t>(back_width), static_cast<int32_t>(back_height)};
    const float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
    const d3d::Matrix projection = g_d3d_app ? g_d3d_app->projection : d3d::Matrix::Identity();
    // Maps the pixel to -1..1 and divides by the projection's scale, which gives a view-space
    // point at depth 1. In an 800 wide rectangle x = 400 gives 0 and x = 800 gives 1 / m[0][0].
    // The rectangle's left and top are not subtracted.
    const float px = (2.0f * static_cast<float>(x) / w - 1.0f) / projection.m[0][0];
    // Negated because screen y grows downwards and view y upwards.
    const float py = -(2.0f * static_cast<float>(y) / h - 1.0f) / projection.m[1][1];
    const d3d::Matrix world_view = g_d3d_app ? g_d3d_app->world * g_d3d_app->view : d3d::Matrix::Identity();
    d3d::Matrix m;
    d3d::MatrixInverse(&m, nullptr, world_view);
    // The direction is not normalized: its view-space depth is 1, so origin + t * direction lies
    // at view depth t.
    if (direction)
        *direction = {px * m.m[0][0] + py * m.m[1][0] + m.m[2][0],
                      px * m.m[0][1] + py * m.m[1][1] + m.m[2][1],
                      px * m.m[0][2] + py * m.m[1][2] + m.m[2][2]};
    if (origin) *origin = {m.m[3][0], m.m[3][1], m.m[3][2]};
    return 1;
}

HRESULT MeshBoundingBox(d3d::Mesh* mesh, const d3d::Matrix* matrix, d3d::Vector3* minimum,
                        d3d::Vector3* maximum) {
    const uint8_t* vertices = nullptr;
    const HRESULT r = open_box(mesh, minimum, maximum, &vertices);
    if (d3d::Failed(r)) return r;
    for (uint32_t i = 0; i < mesh->vertex_count(); ++i) {
        d3d::Vector3 p = position_at(vertices, mesh->stride(), i);
        // Each vertex is transformed before the box grows, which gives a tighter box than
        // transforming the corners of an untransformed one.
        if (matrix) d3d::Vec3TransformCoord(&p, p, *matrix);
        widen(*minimum, *maximum, p);
    }
    // Only the call without a matrix turns an empty mesh into a zero box. With a matrix the
    // minimum stays above the maximum, so callers must check the vertex count or the order of the
    // corners.
    if (!matrix && mesh->vertex_count() == 0) *minimum = *maximum = {0, 0, 0};
    mesh->UnlockVertexBuffer();
    return S_OK;
}

HRESULT IndexedBoundingBox(d3d::Mesh* mesh, const std::vector<uint16_t>& indices, d3d::Vector3* minimum,
                           d3d::Vector3* maximum) {
    const uint8_t* vertices = nullptr;
    const HRESULT r = open_box(mesh, minimum, maximum, &vertices);
    if (d3d::Failed(r)) return r;
    // Indices at or past the vertex count are passed over; if none is left, the box keeps its
    // inverted start values.
    for (const uint16_t index : indices)
        if (index < mesh->vertex_count())
            widen(*minimum, *maximum, position_at(vertices, mesh->stride(), index));
    mesh->UnlockVertexBuffer();
    return S_OK;
}

}  // namespace quenlow::field
