/*
 * Emits, ages and draws a field of billboard particles under a camera of its own. Scripts fill the
 * shared `SceneSettings` and `SceneCamera` records first; `Start` then loads the texture and
 * switches the scene on, while `Update` and `Draw` read the records afresh on each call. `Update`
 * turns elapsed scene time into a number of emissions, steps the particles in use and marks
 * finished ones for reuse. Both `Update` and `Draw` work between `ApplyCamera` and
 * `RestoreCamera`, so the rest of the frame gets its own view back. An early return between those
 * two calls would leave the scene's camera on the device.
 */
#include "effects/runtime/particle_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/runtime/easing.h"
#include "effects/runtime/effect_random.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_view.h"
#include "effects/runtime/scene_link.h"
#include "olib/log.h"
#include "olib/trace.h"
#include "olib/xorshift.h"

namespace d3d = platform::d3d;

namespace {

constexpr float kPi = d3d::kPi;
// The design screen the scene's projection is shaped for.
constexpr float kAspect = 1280.0f / 720.0f;
constexpr float kNear = 1.0f, kFar = 2000.0f;
// More waiting vertices than this are drawn at once.
constexpr size_t kDrawAfter = 1023;

// The scene's own quad index list, in the batchers' pattern, filled on first use.
const uint16_t* SceneQuadIndices() {
    // Quad q uses vertices 4q to 4q + 3, so quad 1 becomes 4, 5, 6, 6, 5, 7. The indices are 16
    // bits wide, so `kBatchVertexLimit` must not exceed 65536. The list is built once and then
    // shared by later draws.
    static const std::vector<uint16_t> indices = [] {
        std::vector<uint16_t> list(kBatchVertexLimit / 4 * 6);
        for (uint16_t q = 0; q < kBatchVertexLimit / 4; ++q) {
            const auto v = static_cast<uint16_t>(q * 4);
            const uint16_t quad[6] = {v,
                                      static_cast<uint16_t>(v + 1),
                                      static_cast<uint16_t>(v + 2),
                                      static_cast<uint16_t>(v + 2),
                                      static_cast<uint16_t>(v + 1),
                                      static_cast<uint16_t>(v + 3)};
            std::copy(quad, quad + 6, list.begin() + q * 6);
        }
        return list;
    }();
    return indices.data();
}

// A weak handle does not keep the scene alive: once the last owner drops it, `Current` gives null
// without any further bookkeeping here.
std::weak_ptr<CSceneMgr>& CurrentScene() {
    static std::weak_ptr<CSceneMgr> scene;
    return scene;
}

float R01() {
    return EffectRandomFloat();
}

// A name a script may hand over: a plain file name, no folders, no way up.
bool PlainFileName(const char* name) {
    // The colon is refused as well as the slashes because on Windows it can introduce a drive. The
    // ".." test matches anywhere in the name, so "a..b" is refused too.
    if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strchr(name, ':')) return false;
    return std::strstr(name, "..") == nullptr;
}

bool Finite(double v) {
    return std::isfinite(v);
}

d3d::Quaternion FromAngles(const float angles[3]) {
    d3d::Matrix m;
    d3d::MatrixRotationYawPitchRoll(&m, angles[0], angles[1], angles[2]);
    d3d::Quaternion q;
    d3d::QuaternionRotationMatrix(&q, m);
    return q;
}

// `alpha` must be at most 255, since higher bits are shifted out and 256 would come out as 0. The
// callers here stay within 102 to 254.
uint32_t SceneWithAlpha(uint32_t rgb, uint32_t alpha) {
    return (alpha << 24) | (rgb & 0xFFFFFFu);
}

std::unique_ptr<CBillboard> NewParticle(const d3d::Vector3& at, float width, float height, uint32_t colour,
                                        double life) {
    BillboardDesc desc;
    static constexpr float kUv[4] = {0, 0, 1, 1};
    desc.Set(at, width, height, colour, kUv, 0);
    return std::make_unique<CBillboard>(life, desc, 5);
}

void SetPosition(CBillboard& p, ChannelFn function, const float a[3], const float b[3]) {
    p.SetChannel(CBillboard::kPosition, function, EaseLinear, a, b);
}

}  // namespace

// ---- settings and camera -----------------------------------------------------------------

SceneSettings& SceneSettings::Get() {
    static SceneSettings settings;
    return settings;
}

// The checks come before the first assignment, which is what keeps a refused call from leaving the
// settings half changed.
bool SceneSettings::SetInfo(int32_t new_kind, float speed, float size, double new_rate, const char* name) {
    // A rate of 0 or below made the emission interval endless or negative and the
    // emission loop run nearly forever; a size or speed of 0 divides by zero.
    if (!Finite(new_rate) || new_rate <= 0) {
        WriteLogLine("%s: refused rate %g", "SceneSetInfo", new_rate);
        return false;
    }
    if (!Finite(size) || size == 0 || !Finite(speed) || speed == 0) {
        WriteLogLine("%s: refused speed %g or size %g", "SceneSetInfo", static_cast<double>(speed),
                     static_cast<double>(size));
        return false;
    }
    if (!name) name = "";
    // A name starting with "*" is settled here and skips the file name test, because it is
    // replaced below and does not become part of a path.
    const bool own_texture = name[0] == '\0' || name[0] == '*';
    if (!own_texture && !PlainFileName(name)) {
        WriteLogLine("%s: refused texture name \"%s\"", "SceneSetInfo", name);
        return false;
    }
    kind = new_kind;
    speed_factor = speed;
    size_factor = size;
    rate = new_rate;
    // Only the particle kinds have a box of their own; any other keeps the one set.
    if (kind >= kFlakes && kind <= kStreaks) {
        // For a particle kind this overwrites a box given earlier through `SetArea`, so a custom
        // box has to be set after `SetInfo`. Lights get a box 100 wide and 40 high, the other
        // particle kinds a cube of 100.
        half_width = half_depth = 50;
        top = kind == kLights ? 20 : 50;
        bottom = -top;
    }
    // Must follow the assignment of `kind`, which selects the name. Kinds other than lights get
    // "ball_02", including those outside 0..3.
    if (own_texture)
        texture = kind == kLights ? "firefly" : "ball_02";
    else
        texture = name;
    return true;
}

void SceneSettings::SetArea(float half_extent, float new_top, float new_bottom) {
    half_width = half_depth = half_extent;
    top = new_top;
    bottom = new_bottom;
}

SceneCamera& SceneCamera::Get() {
    static SceneCamera camera;
    return camera;
}

// `start` has to be filled before `end` is overwritten, since a timed turn begins at the old end.
// With an old end yaw of 90 degrees, a call for 0 degrees over 2 turns from 90 to 0. With a
// duration of 0 both ends take the new angles.
void SceneCamera::Set(float yaw_degrees, float pitch_degrees, float roll_degrees, double new_duration) {
    const float k = kPi / 180;
    const float angles[3] = {yaw_degrees * k, pitch_degrees * k, roll_degrees * k};
    for (int i = 0; i < 3; ++i) start[i] = new_duration != 0 ? end[i] : angles[i];
    for (int i = 0; i < 3; ++i) end[i] = angles[i];
    duration = new_duration;
    elapsed = 0;
}

void SceneCamera::Advance(double dt) {
    elapsed += dt;
    // Holding `elapsed` at the duration keeps the fraction in `Rotation` from passing 1, where the
    // interpolation would run beyond the end rotation.
    if (elapsed > duration) elapsed = duration;
}

d3d::Quaternion SceneCamera::Rotation() const {
    // A duration of 0 is taken as a finished turn, which avoids dividing 0 by 0. Otherwise 0.5
    // elapsed of 2 gives a quarter of the turn.
    const float f = duration != 0 ? static_cast<float>(elapsed / duration) : 1.0f;
    d3d::Quaternion q;
    d3d::QuaternionSlerp(&q, FromAngles(start), FromAngles(end), f);
    return q;
}

// ---- particles ---------------------------------------------------------------------------

std::unique_ptr<CBillboard> MakeSceneParticle(const SceneSettings& s, const d3d::Vector3& t) {
    // Turned away before a random number is drawn, so an unknown kind does not disturb the random
    // sequence. Below, each draw that feeds a particle has its own statement or a fixed place in
    // one; moving them changes what a given seed produces.
    if (s.kind < 0 || s.kind > 3) return nullptr;
    const float x = t.x + (2 * R01() - 1) * s.half_width;
    const float z = t.z + (2 * R01() - 1) * s.half_depth;
    const float span = std::fabs(s.top - s.bottom);
    switch (s.kind) {
        case SceneSettings::kFlakes: {
            const float speed = (0.8f + 0.2f * R01()) * s.speed_factor;
            const float w = (0.1f + 0.1f * R01()) * s.size_factor;
            const uint32_t n = xorshift128_next();
            // Dividing by `speed_factor` leaves only the random part of `speed`, so the script's
            // speed does not change the spin value.
            const float spin = (kPi / 3 * R01() + kPi / 6) * speed / s.speed_factor;
            const float heading = 2 * kPi * R01();
            // Life follows from the distance: a span of 100 at speed 1 lasts 100 / 1 * 0.25 = 25.
            // A doubled speed halves it. The alpha falls between 102 and 203.
            auto p = NewParticle({x, t.y + s.top, z}, w, w, SceneWithAlpha(0xFFFFFF, 102 + n % 102),
                                 span / speed * 0.25);
            // The end lies `w + 1` below the box, so the flake has passed the bottom by its own
            // size before it is recycled.
            const float to[3] = {x, t.y + s.bottom - (w + 1), z};
            // The second value grows as the flake gets smaller: at size factor 1 it is 0.625 for a
            // width of 0.2 and 1.25 for a width of 0.1.
            const float turn[3] = {spin, s.size_factor * s.size_factor / (8 * w), heading};
            SetPosition(*p, TweenVec3LerpSpin, to, turn);
            return p;
        }
        case SceneSettings::kLights: {
            const float height = R01();
            const float speed = (0.8f + 0.2f * R01()) * s.speed_factor;
            const double unit = EffectRandomUnit();
            const float w = (0.3f + 0.3f * R01()) * s.size_factor;
            const uint32_t n = xorshift128_next();
            const float e1 = 2 * kPi * R01();
            const float a1 = 2 * kPi * R01();
            const float v = s.speed_factor * (0.7f + 0.6f * R01());
            const float e2 = 2 * kPi * R01();
            const float a2 = 2 * kPi * R01();
            const float g = s.speed_factor * (1 + 0.6f * R01());
            const d3d::Vector3 d1 = DirectionFromAngles(a1, e1), d2 = DirectionFromAngles(a2, e2);
            // Lights may begin at any height in the box, with `height` 0 at the bottom and 1 at
            // the top. Their life does not depend on the box: with `unit` 0.5 and speed 1 it is 3.
            auto p = NewParticle({x, t.y + s.bottom + height * (s.top - s.bottom), z}, w, w,
                                 SceneWithAlpha(0xFFFFFF, 160 + n % 95), (2 + 2 * unit) / speed);
            // Velocity and gravity get independent random directions and strengths, so a light's
            // path bends instead of running straight. Both scale with the speed factor.
            const float velocity[3] = {d1.x * v, d1.y * v, d1.z * v};
            const float gravity[3] = {d2.x * g, d2.y * g, d2.z * g};
            SetPosition(*p, TweenVec3Ballistic, velocity, gravity);
            // The particle's own alpha is where the fade peaks.
            p->base_alpha = static_cast<float>(p->start.colour >> 24) / 255.0f;
            const float fade_in = 0.3f, fade_out = 0.7f;
            p->SetChannel(CBillboard::kAlpha, TweenScalarFadeInOut, EaseLinear, &fade_in, &fade_out);
            return p;
        }
        case SceneSettings::kSparks: {
            const float speed = (0.8f + 0.2f * R01()) * s.speed_factor;
            const float w = (0.2f + 0.2f * R01()) * s.size_factor;
            const uint32_t n = xorshift128_next();
            const float spin = (kPi / 3 * R01() + kPi / 6) * speed / s.speed_factor;
            const float heading = 2 * kPi * R01();
            const float h = (1.3f + 0.4f * R01()) * w;
            // Sparks run the flakes' course upside down, starting `h + 1` below the box and ending
            // at its top. The factor 0.1 gives a life of 10 for a span of 100 at speed 1.
            auto p = NewParticle({x, t.y + s.bottom - (h + 1), z}, w, h,
                                 SceneWithAlpha(0xC86428, 128 + n % 127), span / speed * 0.1);
            const float to[3] = {x, t.y + s.top, z};
            const float turn[3] = {spin, s.size_factor * s.size_factor / (6 * w), heading};
            SetPosition(*p, TweenVec3LerpSpin, to, turn);
            return p;
        }
        // The guard at the top leaves streaks as the one kind that gets here; being the default,
        // it also makes every path through the switch return.
        default: {
            const float speed = (0.8f + 0.2f * R01()) * s.speed_factor;
            const float w = (0.025f + 0.025f * R01()) * s.size_factor;
            const uint32_t n = xorshift128_next();
            // Streaks are far taller than wide: a width of 0.0375 with `R01()` at 0.5 gives a
            // height of 60 * 0.0375 = 2.25. They also live shortest, 1 for a span of 100 at speed
            // 1.
            const float h = (40 + 40 * R01()) * w;
            auto p = NewParticle({x, t.y + s.top, z}, w, h, SceneWithAlpha(0x6464C8, 102 + n % 102),
                                 span / speed * 0.01);
            const float to[3] = {x, t.y + s.bottom - (h + 1), z};
            SetPosition(*p, TweenVec3Lerp, to, nullptr);
            return p;
        }
    }
}

// ---- the scene ---------------------------------------------------------------------------

CSceneMgr::CSceneMgr() : CEffect(5, kGroupParticle, 0x80000000u, 0.0, 1) {
    WriteTraceLine("the particle scene starts");
}

CSceneMgr::~CSceneMgr() {
    WriteTraceLine("the particle scene ends");
}

std::shared_ptr<CSceneMgr> CSceneMgr::Create() {
    auto scene = NewEffect<CSceneMgr>();
    // Repoints the handle without unregistering an earlier scene. `Release` reaches just the scene
    // the handle names, so call it before making a replacement. The new scene neither steps nor
    // draws until `Start` sets its two flags.
    CurrentScene() = scene;
    return scene;
}

std::shared_ptr<CSceneMgr> CSceneMgr::Current() {
    return CurrentScene().lock();
}

void CSceneMgr::Release() {
    // The locked pointer holds the scene through `Unregister`, even if the effect list had the
    // last other reference.
    if (auto scene = Current()) scene->Unregister();
    CurrentScene().reset();
}

void CSceneMgr::Start(bool pre_run) {
    // Cleared first, so that an empty name or a failed load leaves the scene without a texture
    // instead of with the one from an earlier start. Particles already in the field are kept.
    texture.reset();
    const SceneSettings& s = SceneSettings::Get();
    if (!s.texture.empty()) {
        const std::string path = EffectTexturePath(s.texture.c_str());
        D3DTexture* made = nullptr;
        if (!path.empty() && D3DTexture::NewFromFile(path.c_str(), 0, 0, d3d::Format::Unknown,
                                                     d3d::Pool::Managed, &made) == S_OK)
            texture = TextureRef::Adopt(made);
    }
    // Has to be set before the pre-run below, because `Update` returns at once for an inactive
    // scene.
    active = true;
    visible = true;
    if (!pre_run) return;
    // At 0.1 a step these run 15, 5, 15 and 1 units of scene time, for flakes, lights, sparks and
    // streaks. The kind is checked before it indexes the table.
    static constexpr int32_t kPreRunSteps[4] = {150, 50, 150, 10};
    if (s.kind < 0 || s.kind > 3) return;
    for (int32_t i = 0; i < kPreRunSteps[s.kind]; ++i) {
        // Stepped as the effect list would: the scene's time first.
        time += 0.1;
        // `Update` counts emissions between `time - dt` and `time`, so without the addition above
        // each step would examine the same interval again. The steps also move the `SceneCamera`
        // turn forward.
        Update(0.1);
    }
}

void CSceneMgr::EmitParticle() {
    const SceneSettings& s = SceneSettings::Get();
    // `Update` calls this while the scene camera is applied, so the target is the point that
    // camera looks at, one unit from the origin. Called at another moment, it would centre the box
    // on whatever target the device then holds.
    const d3d::Vector3 target = EffectDevice().Camera().at;
    std::unique_ptr<CBillboard> fresh = MakeSceneParticle(s, target);
    if (!fresh) return;
    fresh->flags |= kInUse;
    fresh->texture = texture;  // the scene's texture sizes the particle's image area
    // Finished slots are reused first, then empty ones, and only then does the vector grow. It
    // therefore settles at the largest number alive at once. The `push_back` may move the
    // elements, which is why `Update` emits before it walks the vector.
    for (auto& p : particles)
        if (p && !(p->flags & kInUse)) {
            p = std::move(fresh);
            return;
        }
    for (auto& p : particles)
        if (!p) {
            p = std::move(fresh);
            return;
        }
    particles.push_back(std::move(fresh));
}

CSceneMgr::SavedCamera CSceneMgr::ApplyCamera() {
    IEffectDevice& device = EffectDevice();
    SavedCamera saved;
    // The camera and world have to be read before `SetView` changes the device. `world_read`
    // remembers whether the world matrix is real, so a failed read does not put back the identity
    // placeholder.
    saved.camera = device.Camera();
    saved.world_read = device.GetTransform(d3d::ts::kWorld, &saved.world) == S_OK;
    const SceneCamera& camera = SceneCamera::Get();
    d3d::Matrix turn;
    d3d::MatrixRotationQuaternion(&turn, camera.Rotation());
    // With row vectors, row 2 of a rotation is the turned z axis and row 1 the turned y axis. They
    // serve as target and up for an eye at the origin, so the scene camera turns but does not
    // travel.
    const d3d::Vector3 forward{turn.m[2][0], turn.m[2][1], turn.m[2][2]};
    const d3d::Vector3 up{turn.m[1][0], turn.m[1][1], turn.m[1][2]};
    device.SetView({0, 0, 0}, forward, up);
    d3d::Matrix projection;
    d3d::MatrixPerspectiveFovLH(&projection, camera.fov != 0 ? camera.fov : kPi / 3, kAspect, kNear, kFar);
    device.SetTransform(d3d::ts::kProjection, projection);
    // Comes after both the view and the projection are set, since the refresh takes over what the
    // device holds. The light step follows so that it runs against the refreshed view.
    EffectView::Refresh();
    quenlow::effects::RunEffectLightStep();
    return saved;
}

void CSceneMgr::RestoreCamera(const SavedCamera& saved) {
    IEffectDevice& device = EffectDevice();
    if (saved.world_read) device.SetTransform(d3d::ts::kWorld, saved.world);
    device.SetView(saved.camera.eye, saved.camera.at, saved.camera.up);
    // Set after `SetView`, so the saved matrix replaces the one built from eye, target and up and
    // the view returns exactly as it was.
    device.SetTransform(d3d::ts::kView, saved.camera.view);
    device.SetTransform(d3d::ts::kProjection, saved.camera.projection);
    EffectView::Refresh();
    quenlow::effects::RunEffectLightStep();
}

bool CSceneMgr::Update(double dt) {
    // A step of 0 leaves before the camera is touched. Both exits return true, the value that for
    // a particle below means it is still running, so the scene does not end itself.
    if (!active || dt == 0) return true;
    SceneCamera::Get().Advance(dt);
    const SavedCamera saved = ApplyCamera();

    const SceneSettings& s = SceneSettings::Get();
    double interval;
    // At rate 1 this gives 20 flakes or sparks, 10 lights or 200 streaks per unit of time. The
    // rate divides the interval, so rate 2 doubles those numbers.
    switch (s.kind) {
        case SceneSettings::kFlakes:
        case SceneSettings::kSparks:
            interval = 0.05 / s.rate;
            break;
        case SceneSettings::kLights:
            interval = 0.1 / s.rate;
            break;
        case SceneSettings::kStreaks:
            interval = 0.005 / s.rate;
            break;
        default:
            interval = s.rate;
            break;
    }
    // Kinds without particles emit nothing, so their interval counts nothing either.
    if (s.kind >= 0 && s.kind <= 3 && interval > 0 && std::isfinite(interval)) {
        // Boundaries crossed in this step; never negative, even for a time that went back.
        const double crossed = std::floor(time / interval) - std::floor((time - dt) / interval);
        // With an interval of 0.05, a step of 0.1 ending at 0.12 passes 0.05 and 0.10: floor(2.4)
        // - floor(0.4) = 2 emissions. Since the count comes from the total time, fractions of an
        // interval carry over between steps.
        for (double i = 0; i < crossed; ++i) EmitParticle();
    }

    // The particles are not registered effects, so their time is advanced here by hand. Those
    // emitted just above are stepped too. A finished one loses its flag but stays in its slot for
    // `EmitParticle` to refill.
    for (auto& p : particles) {
        if (!p || !(p->flags & kInUse)) continue;
        p->time += dt;
        if (!p->Update(dt)) p->flags &= ~kInUse;
    }
    RestoreCamera(saved);
    return true;
}

bool CSceneMgr::Draw() {
    if (!visible) return true;
    const SavedCamera saved = ApplyCamera();
    IEffectDevice& device = EffectDevice();
    device.SetFVF(CBillboard::kFvfScreen);
    SetEffectTexture(texture.get());

    // Allocated once and reused by later draws; its contents matter only during the current call.
    static std::vector<EffectScreenVertex> vertices(kBatchVertexLimit + 4);
    size_t waiting = 0;
    auto flush = [&] {
        if (waiting == 0) return;
        const auto count = static_cast<uint32_t>(waiting);
        // Four vertices make two triangles, hence `count / 2`.
        device.DrawIndexedPrimitiveUP(d3d::Primitive::TriangleList, 0, count, count / 2, SceneQuadIndices(),
                                      d3d::Format::Index16, vertices.data(), sizeof(EffectScreenVertex));
        waiting = 0;
    };
    for (auto& p : particles) {
        if (!p || !(p->flags & kInUse)) continue;
        // Each particle writes directly after the vertices already waiting, and the return value
        // moves the position on. At four vertices apiece the batch goes out at 1024 vertices,
        // which is 256 particles.
        waiting += static_cast<size_t>(p->WriteVertices(&vertices[waiting]));
        if (waiting > kDrawAfter) flush();
    }
    // Draws what is left below the threshold; with nothing waiting it makes no draw call.
    flush();
    RestoreCamera(saved);
    return true;
}
