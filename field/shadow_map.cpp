/*
 * Draws a light's shadows in two passes: pass 0 stores depth as seen from the light in a float
 * texture, and pass 1 redraws the receivers, darkening the screen where that texture holds
 * something nearer the light. One static pass_state_t owns the record and keeps what must be put
 * back on the device. A scene runs BeginShadowScene, BeginShadowMapPass, EndShadowMapPass,
 * BeginShadowReceivePass, EndShadowReceivePass, EndShadowScene, with SetShadowObjectMatrices
 * called for an object inside either pass. BeginShadowScene derives the light matrices from the
 * camera, and both passes use them, so caster and receiver depths can be compared.
 */
#include "field/shadow_map.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>

#include "graphics/d3d_effect.h"
#include "graphics/d3d_texture.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "platform/d3d/device.h"

namespace quenlow::field {

namespace shadow_map_local {

constexpr int kShaderFileId = 13;  // "shader\%s" with ".fxo", falling back to ".fx"
// build_program binds "ShadowTex" to this unit and BeginShadowReceivePass sets the filters on it,
// so both must go on using the same number.
constexpr uint32_t kShadowSampler = 5;
// A larger value raises n in ComputeLightMatrices and so weakens the warp.
constexpr float kWarpNear = 10.0f;  // the near distance of the warp

// Index i here matches saved[i] in pass_state_t. The list covers the ten states that
// set_pass_states changes, plus the cull mode; a state added there has to be added here too, or it
// stays changed after EndShadowScene.
constexpr uint32_t kSavedStates[11] = {
    d3d::rs::kFogEnable, d3d::rs::kSpecularEnable, d3d::rs::kLighting,        d3d::rs::kDitherEnable,
    d3d::rs::kZEnable,   d3d::rs::kZWriteEnable,   d3d::rs::kAlphaTestEnable, d3d::rs::kAlphaBlendEnable,
    d3d::rs::kSrcBlend,  d3d::rs::kDestBlend,      d3d::rs::kCullMode};

struct pass_state_t {
    std::unique_ptr<SShadowMap> record;
    uint32_t saved[11] = {};
    // Keeps EndShadowScene from writing the zeros of saved to the device when no BeginShadowScene
    // came before it.
    bool states_saved = false;
    // While pass 0 runs.
    std::shared_ptr<d3d::Surface> target, depth;
    d3d::Viewport viewport;
    // True from the moment the game's target, depth surface and viewport are held above until
    // EndShadowMapPass has put them back.
    bool pass_open = false;
};

// Built on the first call, so it does not depend on the order in which statics of other sources
// are initialised.
pass_state_t& state() {
    static pass_state_t s;
    return s;
}

// Gives null when the record, its effect or the inner effect is missing, so callers need one test.
d3d::Effect* effect_of(const SShadowMap* record) {
    return record && record->effect ? record->effect->effect.get() : nullptr;
}

d3d::Vector3 cross(const d3d::Vector3& a, const d3d::Vector3& b) {
    d3d::Vector3 r;
    d3d::Vec3Cross(&r, a, b);
    return r;
}

d3d::Vector3 normalised(const d3d::Vector3& v) {
    d3d::Vector3 r;
    d3d::Vec3Normalize(&r, v);
    return r;
}

bool finite(const d3d::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Starts inverted, so the first point added sets both lo and hi. While empty is true the two hold
// no usable range.
struct bounds_t {
    d3d::Vector3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    bool empty = true;
    void add(const d3d::Vector3& p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        empty = false;
    }
};

bounds_t transformed_bounds(const std::vector<d3d::Vector3>& points, const d3d::Matrix& m) {
    bounds_t b;
    for (const d3d::Vector3& p : points) {
        d3d::Vector3 q;
        d3d::Vec3TransformCoord(&q, p, m);
        // Vec3TransformCoord divides by w; a point with w of zero comes out infinite or NaN and
        // would spoil the whole range, so it is left out.
        if (finite(q)) b.add(q);
    }
    return b;
}

// The orthographic box of the bounds, never of zero size.
d3d::Matrix ortho_of(bounds_t b) {
    // An empty range becomes the origin, which open then widens to -0.5..0.5 on the three axes.
    if (b.empty) b.lo = b.hi = {0, 0, 0};
    const auto open = [](float& lo, float& hi) {
        // The projection divides by these extents. A flat range such as z 3..3 becomes 2.5..3.5
        // and keeps its centre.
        if (hi - lo < 1e-4f) {
            lo -= 0.5f;
            hi += 0.5f;
        }
    };
    open(b.lo.x, b.hi.x);
    open(b.lo.y, b.hi.y);
    open(b.lo.z, b.hi.z);
    d3d::Matrix o;
    d3d::MatrixOrthoOffCenterLH(&o, b.lo.x, b.hi.x, b.lo.y, b.hi.y, b.lo.z, b.hi.z);
    return o;
}

std::vector<d3d::Vector3> box_corners(const d3d::Vector3& lo, const d3d::Vector3& hi) {
    std::vector<d3d::Vector3> c;
    // Bits 0, 1 and 2 of i pick hi over lo for x, y and z: i = 5 gives hi.x, lo.y, hi.z.
    for (int i = 0; i < 8; ++i) c.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    return c;
}

// The half space kept by clipping: a point p is inside when n·p <= w.
struct plane_t {
    d3d::Vector3 n;
    float w;
};

// The test is strict, so a point lying on the plane counts as inside.
bool outside(const plane_t& plane, const d3d::Vector3& p) {
    return d3d::Vec3Dot(plane.n, p) - plane.w > 0.0f;
}

// Walks the edges a to b, emitting b when it is inside and the crossing point where an edge
// changes side. Crossings also go to cut, where a convex polygon that is cut through leaves two
// points, one edge of the hole. The square (0,0) (2,0) (2,2) (0,2) cut at x <= 1 gives (1,0) (1,2)
// (0,2) (0,0), with (1,0) (1,2) in cut.
body_polygon_t clip_polygon(const body_polygon_t& polygon, const plane_t& plane, body_polygon_t* cut) {
    body_polygon_t out;
    if (polygon.size() < 3) return out;
    const auto crossing = [&](const d3d::Vector3& a, const d3d::Vector3& b) {
        const d3d::Vector3 d = b - a;
        const float denominator = d3d::Vec3Dot(plane.n, d);
        // An edge parallel to the plane has no single crossing, and the division below would fail.
        if (denominator == 0.0f) return;
        const float t = (plane.w - d3d::Vec3Dot(plane.n, a)) / denominator;
        if (t < 0.0f || t > 1.0f) return;
        const d3d::Vector3 p = a + d * t;
        out.push_back(p);
        cut->push_back(p);
    };
    for (size_t i = 0; i < polygon.size(); ++i) {
        const d3d::Vector3& a = polygon[i];
        const d3d::Vector3& b = polygon[(i + 1) % polygon.size()];
        const bool a_out = outside(plane, a), b_out = outside(plane, b);
        if (a_out && b_out) continue;
        // Entering the half space: the crossing has to come before b to keep the vertices in order
        // around the outline.
        if (a_out) {
            crossing(a, b);
            out.push_back(b);
        } else if (b_out) {
            crossing(a, b);
        } else {
            out.push_back(b);
        }
    }
    return out;
}

// The tolerance is 0.1% of b but at least 0.001: for b = 500 it accepts 499.5 to 500.5, for b =
// 0.2 it accepts 0.199 to 0.201. It is needed because neighbouring faces compute their shared
// crossing separately and may round differently.
bool alike(float a, float b) {
    if (a == b) return true;
    const float e = std::max(std::fabs(b) * 0.001f, 0.001f);
    return b - e <= a && a <= b + e;
}

bool alike(const d3d::Vector3& a, const d3d::Vector3& b) {
    return alike(a.x, b.x) && alike(a.y, b.y) && alike(a.z, b.z);
}

// Finds a segment with an end at point and swaps it to the back, where the caller reads and pops
// it. Returns which end matched, 0 or 1, so the other end is 1 - k; -1 means no match and leaves
// the order as it was.
int find_cut_edge_endpoint(std::vector<body_polygon_t>& segments, const d3d::Vector3& point) {
    for (size_t i = segments.size(); i-- > 0;) {
        // A face that did not leave exactly two crossings gives no usable edge.
        if (segments[i].size() != 2) continue;
        for (int k = 0; k < 2; ++k)
            if (alike(point, segments[i][static_cast<size_t>(k)])) {
                std::swap(segments[i], segments.back());
                return k;
            }
    }
    return -1;
}

// Chains the cut edges end to end into the face that covers the hole. With AB, BC, CA it starts
// from C, A, finds AB and appends B, then finds BC and appends C. The segments are taken by value
// because the search reorders and consumes them.
void close_cut_polygon(std::vector<body_polygon_t>& body, std::vector<body_polygon_t> segments) {
    // Fewer than three edges cannot enclose a face.
    if (segments.size() < 3) return;
    while (!segments.empty() && segments.back().size() != 2) segments.pop_back();
    if (segments.empty()) return;
    body_polygon_t polygon = segments.back();
    segments.pop_back();
    while (!segments.empty()) {
        const int k = find_cut_edge_endpoint(segments, polygon.back());
        if (k >= 0) polygon.push_back(segments.back()[static_cast<size_t>(1 - k)]);
        // Runs without a match too, dropping whatever segment is at the back, so the loop shortens
        // the list on each turn and ends.
        segments.pop_back();
    }
    // The chain ends on the vertex it began with: C, A, B, C becomes C, A, B.
    polygon.pop_back();
    body.push_back(std::move(polygon));
}

// Cuts the faces one by one, then adds a new face over the opening. Without that face the body
// would be open, and the next plane would miss the edges lying on this cut.
void clip_body(std::vector<body_polygon_t>& body, const plane_t& plane) {
    std::vector<body_polygon_t> kept, segments;
    for (const body_polygon_t& polygon : body) {
        body_polygon_t cut;
        body_polygon_t clipped = clip_polygon(polygon, plane, &cut);
        if (!cut.empty()) segments.push_back(std::move(cut));
        if (!clipped.empty()) kept.push_back(std::move(clipped));
    }
    body = std::move(kept);
    close_cut_polygon(body, std::move(segments));
}

// Narrows the range of t for which q * t <= r. A negative q raises the lower end, a positive q
// reduces the upper end, and a zero q means the ray runs parallel, so the sign of r alone decides.
// False means that no t is left.
bool slab_clip(double q, double r, double& t_lower, double& t_upper) {
    if (q < 0) {
        const double t = r / q;
        if (t > t_upper) return false;
        t_lower = std::max(t_lower, t);
    } else if (q > 0) {
        const double t = r / q;
        if (t < t_lower) return false;
        t_upper = std::min(t_upper, t);
    } else if (r < 0) {
        return false;
    }
    return true;
}

// Any direction perpendicular to l.
d3d::Vector3 perpendicular(const d3d::Vector3& l) {
    // An axis almost parallel to l would give a cross product near zero, so x takes over once l is
    // steep in y. The double cross product leaves the part of the axis that is perpendicular to l.
    const d3d::Vector3 axis = std::fabs(l.y) < 0.9f ? d3d::Vector3{0, 1, 0} : d3d::Vector3{1, 0, 0};
    return normalised(cross(cross(l, axis), l));
}

// Light looking along l from the eye, projecting the whole scene box.
void plain_projection(SShadowMap& record, const d3d::Vector3& eye, const d3d::Vector3& l,
                      const d3d::Vector3& up) {
    d3d::Matrix view;
    const d3d::Vector3 at = eye + l;
    d3d::MatrixLookAtLH(&view, eye, at, up);
    record.light_view = view;
    // Fits the corners of the box, not the focus body, so this also works when the body is empty.
    record.light_projection = ortho_of(transformed_bounds(box_corners(record.box_min, record.box_max), view));
}

// The states of both passes: no fog, specular, lighting, dither or alpha test, depth
// tested, blended with the given factors.
void set_pass_states(d3d::Device* device, uint32_t depth_write, uint32_t source, uint32_t destination) {
    const uint32_t states[10][2] = {{d3d::rs::kFogEnable, 0},       {d3d::rs::kSpecularEnable, 0},
                                    {d3d::rs::kLighting, 0},        {d3d::rs::kDitherEnable, 0},
                                    {d3d::rs::kZEnable, 1},         {d3d::rs::kZWriteEnable, depth_write},
                                    {d3d::rs::kAlphaTestEnable, 0}, {d3d::rs::kAlphaBlendEnable, 1},
                                    {d3d::rs::kSrcBlend, source},   {d3d::rs::kDestBlend, destination}};
    // Goes straight to the device; the earlier values survive only in saved, filled by
    // BeginShadowScene.
    for (const auto& state : states) device->SetRenderState(state[0], state[1]);
}

}  // namespace shadow_map_local

// The record holds one reference on each of these, and members may still be null when creation
// stopped half way.
SShadowMap::~SShadowMap() {
    if (shadow_map) shadow_map->Release();
    if (depth) depth->Release();
    if (effect) effect->Release();
}

SShadowMap* ShadowMap() {
    return shadow_map_local::state().record.get();
}

// The order matters: the open pass is ended while the record and its effect still exist, then the
// effect if it is the current one, and the record goes last. Clearing states_saved means that a
// later EndShadowScene writes nothing back.
void ReleaseShadowMap() {
    auto& s = shadow_map_local::state();
    if (s.pass_open) EndShadowMapPass();
    if (s.record && s.record->effect && D3DEffect::Current() == s.record->effect) s.record->effect->End();
    s.states_saved = false;
    s.record.reset();
}

// The old record goes first, so a failure leaves ShadowMap() null. An effect already loaded under
// this path is shared by taking a reference; otherwise a new one is made.
SShadowMap* CreateShadowMap(uint32_t side) {
    ReleaseShadowMap();
    auto record = std::make_unique<SShadowMap>();
    const char* path = GetDataPathA(g_data_file_table, shadow_map_local::kShaderFileId, "ShadowMap");
    D3DEffect* effect = D3DEffect::Find(path);
    if (effect) {
        effect->AddRef();
    } else if (d3d::Failed(D3DEffect::New(&effect, path))) {
        return nullptr;
    }
    // From here the record's destructor gives the reference back, which covers the early return
    // below.
    record->effect = effect;
    if (d3d::Failed(CreateShadowMapTargets(*record, side, side))) return nullptr;
    shadow_map_local::state().record = std::move(record);
    return ShadowMap();
}

// Makes a float colour target and a 16-bit depth surface of the same size, releasing those the
// record already has. R16F is preferred, with R32F as the fallback.
HRESULT CreateShadowMapTargets(SShadowMap& record, uint32_t width, uint32_t height) {
    d3d::Device* device = D3DDevice();
    if (!device || !g_d3d_app || !g_d3d_app->direct3d) return E_FAIL;
    d3d::DisplayMode mode;
    g_d3d_app->direct3d->GetAdapterDisplayMode(0, &mode);
    d3d::Format format = d3d::Format::R16F;
    HRESULT r =
        g_d3d_app->direct3d->CheckDeviceFormat(0, d3d::DeviceType::Hal, mode.format, d3d::kUsageRenderTarget,
                                               d3d::ResourceType::Texture, d3d::Format::R16F);
    if (d3d::Failed(r)) {
        format = d3d::Format::R32F;
        r = g_d3d_app->direct3d->CheckDeviceFormat(0, d3d::DeviceType::Hal, mode.format,
                                                   d3d::kUsageRenderTarget, d3d::ResourceType::Texture,
                                                   d3d::Format::R32F);
        if (d3d::Failed(r)) return r;
    }
    // Reached once a format is known to work, so an unsupported device leaves the old map in
    // place.
    if (record.shadow_map) record.shadow_map->Release();
    record.shadow_map = nullptr;
    r = D3DTexture::New(width, height, d3d::kUsageRenderTarget, format, d3d::Pool::Default,
                        &record.shadow_map);
    if (d3d::Failed(r)) {
        record.shadow_map = nullptr;
        return r;
    }
    record.shadow_map->SetName("SHADOWMAP");
    if (record.depth) record.depth->Release();
    record.depth = D3DSurface::Make();
    if (!record.depth) return E_OUTOFMEMORY;
    r = device->CreateDepthStencilSurface(width, height, d3d::Format::D16, 0, 0, true,
                                          &record.depth->surface);
    if (d3d::Failed(r)) {
        LogGraphicsFailure("D3DSurface::CreateDepthStencilSurface", r);
        record.depth->Release();
        // Cleared so that the destructor does not release it twice and BeginShadowMapPass refuses
        // to start.
        record.depth = nullptr;
        return r;
    }
    record.depth->Describe();
    record.depth->discard = 1;
    record.depth->lockable = -1;
    record.depth->name = "SHADOWDEPTH";
    return S_OK;
}

// ---- the light's view -------------------------------------------------------------------------

bool RayBoxExit(const d3d::Vector3& p, const d3d::Vector3& d, const d3d::Vector3& lo, const d3d::Vector3& hi,
                d3d::Vector3* exit) {
    using shadow_map_local::slab_clip;
    // Starting at 0 limits the search to the ray's forward side. The two tests for an axis express
    // p + t * d >= lo and p + t * d <= hi. For p.x = 2, d.x = 1 and a box of 0..10 they leave t in
    // 0..8, so the exit on x is at 10.
    double t_lower = 0, t_upper = DBL_MAX;
    if (!slab_clip(-d.z, p.z - lo.z, t_lower, t_upper) || !slab_clip(d.z, hi.z - p.z, t_lower, t_upper) ||
        !slab_clip(-d.y, p.y - lo.y, t_lower, t_upper) || !slab_clip(d.y, hi.y - p.y, t_lower, t_upper) ||
        !slab_clip(-d.x, p.x - lo.x, t_lower, t_upper) || !slab_clip(d.x, hi.x - p.x, t_lower, t_upper))
        return false;
    // The far end is the exit. An upper end still at DBL_MAX means that d is zero on the three
    // axes, and then t = 0 returns p itself.
    double t;
    if (t_upper >= 0 && t_upper != DBL_MAX)
        t = t_upper;
    else if (t_lower >= 0)
        t = t_lower;
    else
        return false;
    *exit = {static_cast<float>(p.x + t * d.x), static_cast<float>(p.y + t * d.y),
             static_cast<float>(p.z + t * d.z)};
    return true;
}

// Collects the points the light must cover. The camera's view volume is clipped by six planes
// built from lo and hi, then a ray from each remaining vertex towards the light adds its exit from
// the box, so that casters between the light and the visible part are included. The result is
// empty when clipping leaves nothing.
std::vector<d3d::Vector3> FocusBodyPoints(const d3d::Matrix& inverse_vp, const d3d::Vector3& lo,
                                          const d3d::Vector3& hi, const d3d::Vector3& l) {
    using namespace shadow_map_local;
    d3d::Vector3 c[8];
    // Takes the corners of clip space, x and y at -1 or 1 and z at 0 or 1, back to the world; i =
    // 3 is (1, 1, 0), on the near plane.
    for (int i = 0; i < 8; ++i) {
        const d3d::Vector3 p{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : 0.0f};
        d3d::Vec3TransformCoord(&c[i], p, inverse_vp);
    }
    // Neighbouring corners in a face differ in one bit of their index, so they follow the outline;
    // another order would make the face cross itself.
    std::vector<body_polygon_t> body = {{c[0], c[1], c[3], c[2]}, {c[4], c[6], c[7], c[5]},
                                        {c[0], c[2], c[6], c[4]}, {c[1], c[5], c[7], c[3]},
                                        {c[0], c[4], c[5], c[1]}, {c[2], c[3], c[7], c[6]}};
    const plane_t planes[6] = {{{0, -1, 0}, std::fabs(lo.y)}, {{0, 1, 0}, std::fabs(hi.y)},
                               {{-1, 0, 0}, std::fabs(lo.x)}, {{1, 0, 0}, std::fabs(hi.x)},
                               {{0, 0, 1}, std::fabs(hi.z)},  {{0, 0, -1}, std::fabs(lo.z)}};
    for (const plane_t& plane : planes) clip_body(body, plane);
    std::vector<d3d::Vector3> points;
    for (const body_polygon_t& polygon : body) points.insert(points.end(), polygon.begin(), polygon.end());
    // Fixed before the loop, which appends to points: the exits are not extended again.
    const size_t n = points.size();
    const d3d::Vector3 towards_light{-l.x, -l.y, -l.z};
    for (size_t i = 0; i < n; ++i) {
        d3d::Vector3 exit;
        if (RayBoxExit(points[i], towards_light, lo, hi, &exit)) points.push_back(exit);
    }
    return points;
}

// Builds a light view and projection whose perspective runs across the light's direction, giving
// ground near the camera more texels. It falls back to plain_projection where that cannot be
// computed.
void ComputeLightMatrices(SShadowMap& record, const d3d::Vector3& eye, const d3d::Vector3& target,
                          const d3d::Matrix& inverse_vp) {
    using namespace shadow_map_local;
    d3d::Vector3 v = normalised(target - eye);
    d3d::Vector3 l = normalised(record.light.direction);
    // A zero vector stays short after normalising, and NaN fails finite; either way a fixed
    // direction replaces it.
    if (d3d::Vec3Length(l) < 0.5f || !finite(l)) l = {0, -1, 0};
    if (d3d::Vec3Length(v) < 0.5f || !finite(v)) v = {0, 0, 1};
    // The box in the record itself grows to hold the eye and stays that way after the call.
    record.box_min = {std::min(record.box_min.x, eye.x), std::min(record.box_min.y, eye.y),
                      std::min(record.box_min.z, eye.z)};
    record.box_max = {std::max(record.box_max.x, eye.x), std::max(record.box_max.y, eye.y),
                      std::max(record.box_max.z, eye.z)};
    const std::vector<d3d::Vector3> body = FocusBodyPoints(inverse_vp, record.box_min, record.box_max, l);

    // Rounding can push the dot product of unit vectors slightly past 1, which would make the
    // square root below NaN.
    const double cos_gamma = std::clamp(static_cast<double>(d3d::Vec3Dot(v, l)), -1.0, 1.0);
    const double sin_gamma = std::sqrt(1.0 - cos_gamma * cos_gamma);
    // The part of the view direction perpendicular to the light, so y in the light's view runs
    // away from the camera.
    d3d::Vector3 up = normalised(cross(cross(l, v), l));
    // A camera along the light has no direction to warp towards, and a view that
    // misses the box no body: both take the whole box from the light, unwarped.
    if (body.empty() || sin_gamma < 1e-3 || !finite(up) || d3d::Vec3Length(up) < 0.5f) {
        if (!finite(up) || d3d::Vec3Length(up) < 0.5f) up = perpendicular(l);
        plain_projection(record, eye, l, up);
        return;
    }
    d3d::Matrix view;
    d3d::MatrixLookAtLH(&view, eye, eye + l, up);
    const bounds_t b = transformed_bounds(body, view);
    // Depth of the body along up, the range to be warped. With the light square to the view (sine
    // 1) and d = 30: z_n = 10, z_f = 40, n = 10 + sqrt(400) = 30, f = 60. As the light nears the
    // view axis the sine shrinks, n grows and the warp fades.
    const double d = std::fabs(static_cast<double>(b.hi.y) - b.lo.y);
    const double z_n = kWarpNear / sin_gamma;
    const double z_f = z_n + d * sin_gamma;
    const double n = (z_n + std::sqrt(z_f * z_n)) / sin_gamma;
    const double f = n + d;
    // Written as a negated comparison so that NaN is caught as well; f - n is a divisor below.
    if (!(f - n > 1e-6) || !std::isfinite(n) || !std::isfinite(f)) {
        plain_projection(record, eye, l, up);
        return;
    }
    // Steps back against up so that the eye lies at y = n - kWarpNear in the new view, 20 in the
    // example.
    const d3d::Vector3 pos = eye - up * static_cast<float>(n - kWarpNear);
    d3d::MatrixLookAtLH(&view, pos, pos + l, up);
    d3d::Matrix p = d3d::Matrix::Identity();
    // A perspective along y instead of z: w becomes y, and y from n to f maps to -1..1. With n =
    // 30 and f = 60 the terms are 3 and -120, so y = 30 gives (90 - 120) / 30 = -1 and y = 60
    // gives (180 - 120) / 60 = 1.
    p.m[1][1] = static_cast<float>((f + n) / (f - n));
    p.m[1][3] = 1.0f;
    p.m[3][1] = static_cast<float>(-2.0 * f * n / (f - n));
    p.m[3][3] = 0.0f;
    // The warp changes the body's extents, so they are measured again for the box to fill the map.
    const bounds_t warped = transformed_bounds(body, view * p);
    if (warped.empty) {
        plain_projection(record, eye, l, up);
        return;
    }
    record.light_view = view;
    // Vectors are rows here, so the left matrix applies first: warp, then fit.
    record.light_projection = p * ortho_of(warped);
}

// ---- the passes -------------------------------------------------------------------------------

HRESULT BeginShadowScene() {
    using namespace shadow_map_local;
    // Saves the states before either pass changes them, computes the light matrices from the
    // current camera and opens the effect. EndShadowScene is its counterpart.
    pass_state_t& s = state();
    SShadowMap* record = s.record.get();
    d3d::Effect* effect = effect_of(record);
    d3d::Device* device = D3DDevice();
    if (!effect || !device || !g_d3d_app) return E_FAIL;
    for (size_t i = 0; i < 11; ++i) device->GetRenderState(kSavedStates[i], &s.saved[i]);
    s.states_saved = true;
    effect->SetTechnique("RenderShadowScene");
    d3d::Matrix inverse;
    const d3d::Matrix vp = g_d3d_app->view * g_d3d_app->projection;
    // A camera matrix without an inverse is replaced by identity, so the corners of clip space
    // themselves serve as the view volume.
    if (!d3d::MatrixInverse(&inverse, nullptr, vp)) inverse = d3d::Matrix::Identity();
    ComputeLightMatrices(*record, g_d3d_app->eye, g_d3d_app->at, inverse);
    return record->effect->Begin();
}

// Redirects drawing to the shadow map. The matrices must already have been computed by
// BeginShadowScene.
HRESULT BeginShadowMapPass() {
    using namespace shadow_map_local;
    pass_state_t& s = state();
    SShadowMap* record = s.record.get();
    d3d::Device* device = D3DDevice();
    if (!record || !record->shadow_map || !record->depth || !device) return E_FAIL;
    // Closes a pass left open, otherwise the shadow map itself would be saved below as the game's
    // target. Failing is normal when none is open, so the result is ignored.
    EndShadowMapPass();
    // Read before the target changes, because Direct3D resets the viewport when a render target is
    // set.
    device->GetViewport(&s.viewport);
    HRESULT r = device->GetRenderTarget(0, &s.target);
    if (d3d::Succeeded(r)) r = device->GetDepthStencilSurface(&s.depth);
    if (d3d::Failed(r)) {
        s.target.reset();
        s.depth.reset();
        return r;
    }
    s.pass_open = true;
    D3D_SetRenderTarget(record->shadow_map);
    device->SetDepthStencilSurface(record->depth->surface);
    d3d::Viewport vp;
    vp.width = record->shadow_map->width;
    vp.height = record->shadow_map->height;
    D3D_SetViewport(vp);
    // White puts 1, the farthest depth, in the red channel, so texels no caster touches leave
    // receivers lit.
    device->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0x00FFFFFFu, 1.0f, 0);
    set_pass_states(device, 1, d3d::blend::kSrcAlpha, d3d::blend::kInvSrcAlpha);
    d3d::Effect* effect = effect_of(record);
    // SetShadowObjectMatrices reads the pass_ matrices: the light's during this pass, the camera's
    // once BeginShadowReceivePass replaces them.
    record->pass_projection = record->light_projection;
    record->pass_view = record->light_view;
    record->pass_view_projection = record->light_view * record->light_projection;
    // pass_open is already set, so EndShadowMapPass can still restore the game's target after this
    // failure.
    if (!effect) return E_FAIL;
    effect->SetMatrix("mP", record->pass_projection);
    return effect->BeginPass(0);
}

// Call it inside a pass, after the object's world transform is on the device, since that is where
// it is read from. The receive pass sets "mLVP" without a world matrix, so an object with a
// transform of its own needs set_light_matrix.
HRESULT SetShadowObjectMatrices(bool use_view_projection, bool set_light_matrix) {
    SShadowMap* record = ShadowMap();
    d3d::Effect* effect = shadow_map_local::effect_of(record);
    d3d::Device* device = D3DDevice();
    if (!effect || !device) return E_FAIL;
    d3d::Matrix world = d3d::Matrix::Identity();
    device->GetTransform(d3d::ts::kWorld, &world);
    if (set_light_matrix) effect->SetMatrix("mLVP", world * record->light_view * record->light_projection);
    if (use_view_projection)
        effect->SetMatrix("mWVP", world * record->pass_view_projection);
    else
        effect->SetMatrix("mWV", world * record->pass_view);
    uint32_t flags = 0;
    d3d::Matrix texture = d3d::Matrix::Identity();
    device->GetTextureStageState(0, d3d::tss::kTextureTransformFlags, &flags);
    // With the flags at zero the stage transforms no coordinates, so identity stands in for
    // whatever matrix is set there.
    if (flags != 0) device->GetTransform(d3d::ts::kTexture0, &texture);
    effect->SetMatrix("mTex0", texture);
    return S_OK;
}

// The viewport is restored after the target, which would reset it. Without an open pass this
// changes nothing and returns E_FAIL.
HRESULT EndShadowMapPass() {
    using namespace shadow_map_local;
    pass_state_t& s = state();
    d3d::Device* device = D3DDevice();
    if (!s.pass_open || !device) return E_FAIL;
    device->SetRenderTarget(0, s.target);
    device->SetDepthStencilSurface(s.depth);
    D3D_SetViewport(s.viewport);
    // Drops the references taken by BeginShadowMapPass, so the surfaces are not kept alive between
    // passes.
    s.target.reset();
    s.depth.reset();
    s.pass_open = false;
    if (d3d::Effect* effect = effect_of(s.record.get())) effect->EndPass();
    return S_OK;
}

// Sets up pass 1, which reads the map as a texture, so EndShadowMapPass must have taken it off the
// device as a target first. Depth writes are off because receivers are drawn over what is already
// there.
HRESULT BeginShadowReceivePass() {
    using namespace shadow_map_local;
    SShadowMap* record = ShadowMap();
    d3d::Effect* effect = effect_of(record);
    d3d::Device* device = D3DDevice();
    if (!record || !record->shadow_map || !effect || !device) return E_FAIL;
    // The receivers multiply the colour already on screen.
    set_pass_states(device, 0, d3d::blend::kZero, d3d::blend::kSrcColor);
    // The map is read point by point, clamped at its edges.
    device->SetSamplerState(kShadowSampler, d3d::ss::kAddressU, d3d::address::kClamp);
    device->SetSamplerState(kShadowSampler, d3d::ss::kAddressV, d3d::address::kClamp);
    device->SetSamplerState(kShadowSampler, d3d::ss::kMinFilter, d3d::filter::kPoint);
    device->SetSamplerState(kShadowSampler, d3d::ss::kMagFilter, d3d::filter::kPoint);
    device->SetSamplerState(kShadowSampler, d3d::ss::kMipFilter, d3d::filter::kNone);
    effect->SetTexture("ShadowTex", record->shadow_map->texture);
    // One size serves both axes, as CreateShadowMap makes the map square.
    effect->SetFloat("TexSize", static_cast<float>(record->shadow_map->width));
    // Fetches the camera's matrices from the device, so the game's own must be set there by now.
    device->GetTransform(d3d::ts::kView, &record->pass_view);
    device->GetTransform(d3d::ts::kProjection, &record->pass_projection);
    effect->SetMatrix("mLVP", record->light_view * record->light_projection);
    effect->SetMatrix("mP", record->pass_projection);
    record->pass_view_projection = record->pass_view * record->pass_projection;
    effect->SetFloat("Bias", record->bias);
    return effect->BeginPass(1);
}

HRESULT EndShadowReceivePass() {
    d3d::Effect* effect = shadow_map_local::effect_of(ShadowMap());
    return effect ? effect->EndPass() : E_FAIL;
}

// Writes the saved states back even if the record is gone, then closes the effect.
HRESULT EndShadowScene() {
    using namespace shadow_map_local;
    pass_state_t& s = state();
    d3d::Device* device = D3DDevice();
    if (s.states_saved && device)
        for (size_t i = 0; i < 11; ++i) device->SetRenderState(kSavedStates[i], s.saved[i]);
    s.states_saved = false;
    SShadowMap* record = s.record.get();
    return record && record->effect ? record->effect->End() : E_FAIL;
}

// ---- the program ------------------------------------------------------------------------------

namespace shadow_map_local {

// Pass 0: the depth seen from the light (0 near, 1 far) into the red channel. The
// game's clip space becomes OpenGL's as the device does it: y flips, z 0..w → −w..w.
constexpr const char* kDepthVertex = R"(#version 120
uniform mat4 mWVP;
uniform mat4 mTex0;
varying vec2 vUv;
varying float vDepth;
void main() {
    vec4 p = mWVP * gl_Vertex;
    vDepth = p.z / p.w;
    vUv = (mTex0 * vec4(gl_MultiTexCoord0.xy, 1.0, 0.0)).xy;
    gl_Position = vec4(p.x, -p.y, 2.0 * p.z - p.w, p.w);
}
)";
// Alpha 1 makes the source-alpha blend of pass 0 replace the target, so depths are stored unmixed.
constexpr const char* kDepthFragment = R"(#version 120
varying vec2 vUv;
varying float vDepth;
void main() {
    gl_FragColor = vec4(vDepth, vDepth, vDepth, 1.0);
}
)";

// Pass 1: each receiver multiplies the screen by 1 where the light reaches it and by
// "LightAmbient" where a caster is nearer the light; four taps soften the edge.
constexpr const char* kReceiveVertex = R"(#version 120
uniform mat4 mLVP;
varying vec4 vLight;
void main() {
    gl_Position = ftransform();
    vLight = mLVP * gl_Vertex;
}
)";
// Points behind the warp's origin, outside the map or beyond its depth count as lit. The v axis is
// flipped: p = (-1, 1) reads uv (0, 0). Bias keeps a surface from shading itself: 0.5003 against a
// stored 0.5 passes with a Bias of 0.001. Three lit taps of four with LightAmbient 0.4 give 0.4 +
// 0.6 * 0.75 = 0.85.
constexpr const char* kReceiveFragment = R"(#version 120
uniform sampler2D ShadowTex;
uniform float TexSize;
uniform float Bias;
uniform float LightAmbient;
varying vec4 vLight;
void main() {
    if (vLight.w <= 0.0) { gl_FragColor = vec4(1.0); return; }
    vec3 p = vLight.xyz / vLight.w;
    vec2 uv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0 || p.z > 1.0) { gl_FragColor = vec4(1.0); return; }
    float texel = 1.0 / max(TexSize, 1.0);
    float lit = 0.0;
    lit += (p.z - Bias <= texture2D(ShadowTex, uv + vec2(-0.5, -0.5) * texel).r) ? 1.0 : 0.0;
    lit += (p.z - Bias <= texture2D(ShadowTex, uv + vec2(0.5, -0.5) * texel).r) ? 1.0 : 0.0;
    lit += (p.z - Bias <= texture2D(ShadowTex, uv + vec2(-0.5, 0.5) * texel).r) ? 1.0 : 0.0;
    lit += (p.z - Bias <= texture2D(ShadowTex, uv + vec2(0.5, 0.5) * texel).r) ? 1.0 : 0.0;
    float level = mix(LightAmbient, 1.0, lit * 0.25);
    gl_FragColor = vec4(level, level, level, 1.0);
}
)";

// Both entries share the technique name that BeginShadowScene selects; the last number is the pass
// given to BeginPass.
d3d::GlslProgram build_program() {
    d3d::GlslProgram p;
    p.techniques.push_back({"RenderShadowScene", kDepthVertex, kDepthFragment, 0});
    p.techniques.push_back({"RenderShadowScene", kReceiveVertex, kReceiveFragment, 1});
    p.samplers = {{"SceneTex", 0}, {"ShadowTex", kShadowSampler}};
    return p;
}

}  // namespace shadow_map_local

const d3d::GlslProgram& ShadowMapProgram() {
    static const d3d::GlslProgram program = shadow_map_local::build_program();
    return program;
}

// The name is the one CreateShadowMap builds its effect path from, so the two must change
// together.
void RegisterShadowMapProgram() {
    d3d::RegisterGlslProgram("ShadowMap", ShadowMapProgram());
}

}  // namespace quenlow::field
