/*
 * Keeps the camera, lights, fog and 3D objects of one scene and draws them around an optional
 * field map. Callers write the target camera and perspective; `advance` glides the copies in
 * `view` toward them, ages the shakes, and steps the field and the effects. `draw` turns `view`
 * into device state through `apply_view`, then runs the object layers, either from the field map's
 * stage callbacks or, without a field, in a fixed sequence. Transforms, viewport, lights and
 * vertex format are captured before the passes and put back after them. Objects and shadows are
 * held weakly, so their owners decide how long they live.
 */
#include "engine/has_3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "engine/core.h"
#include "engine/process.h"
#include "graphics/d3d_app.h"
#include "graphics/draw_device.h"
#include "graphics/render_scopes.h"
#include "olib/log.h"

namespace quenlow::core {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kWideAspect = 16.0 / 9.0;
constexpr float kDegrees = 57.29578f;
// Largest gap between a camera field and its target that still counts as standing still. The same
// number serves world units and radians.
constexpr float kMoving = 0.01f;
constexpr int32_t kLastEffectCategory = 8;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// The zero-filled defaults every new layer shares as its targets until the first
// write; never written and never freed.
std::shared_ptr<graphic::raw_camera_t> default_target_camera() {
    static graphic::raw_camera_t zero = [] {
        graphic::raw_camera_t c;
        std::memset(static_cast<void*>(&c), 0, sizeof c);
        return c;
    }();
    // The aliasing constructor with an empty owner gives a pointer that is not null but whose
    // `use_count()` is 0. `writable` tests for exactly 1, so this shared zero record is copied
    // before its first write.
    return std::shared_ptr<graphic::raw_camera_t>(std::shared_ptr<graphic::raw_camera_t>(), &zero);
}

std::shared_ptr<_FLDPERS> default_target_perspective() {
    static _FLDPERS zero = [] {
        _FLDPERS p;
        std::memset(static_cast<void*>(&p), 0, sizeof p);
        return p;
    }();
    return std::shared_ptr<_FLDPERS>(std::shared_ptr<_FLDPERS>(), &zero);
}

// Copy on write: the held instance when its holder is the only one, a copy when it is
// shared (the defaults count as shared), a zero-filled one when none is held.
template <class T>
T& writable(std::shared_ptr<T>& holder) {
    // The returned reference belongs to the instance held now. If someone else takes a share of
    // the holder later, the next call moves the holder to a copy, so callers should fetch the
    // reference anew for each write.
    if (!holder) {
        auto fresh = std::make_shared<T>();
        // Zero-fills over whatever initial values T gives its own members, so a fresh record
        // equals the shared defaults.
        std::memset(static_cast<void*>(fresh.get()), 0, sizeof(T));
        holder = fresh;
    } else if (holder.use_count() != 1) {
        holder = std::make_shared<T>(*holder);
    }
    return *holder;
}

float* camera_fields(graphic::raw_camera_t& c) {
    // Views the camera as six floats so that one loop can pair it with `camera_follow`. The
    // assertion checks only the size: reordering the members would still compile but would give
    // each follow factor to the wrong field.
    static_assert(sizeof(graphic::raw_camera_t) == 6 * sizeof(float));
    return reinterpret_cast<float*>(&c);
}
float* perspective_fields(_FLDPERS& p) {
    static_assert(sizeof(_FLDPERS) == 4 * sizeof(float));
    return reinterpret_cast<float*>(&p);
}

// Device state the passes may change, read before the draw and written back after.
struct device_snapshot_t {
    d3d::Matrix world, view, projection;
    bool world_ok = false, view_ok = false, projection_ok = false;
    d3d::Viewport viewport;
    bool viewport_ok = false;
    d3d::Light lights[d3d::kMaxLights];
    bool light_ok[d3d::kMaxLights] = {};
    int32_t light_enabled[d3d::kMaxLights] = {};
    bool light_enabled_ok[d3d::kMaxLights] = {};
    uint32_t fvf = 0;
    bool fvf_ok = false;

    void capture(d3d::Device& device) {
        // Each read keeps its own success flag, because a failed Get leaves nothing worth writing
        // back; `restore` skips those values.
        world_ok = d3d::Succeeded(device.GetTransform(d3d::ts::kWorld, &world));
        view_ok = d3d::Succeeded(device.GetTransform(d3d::ts::kView, &view));
        projection_ok = d3d::Succeeded(device.GetTransform(d3d::ts::kProjection, &projection));
        viewport_ok = d3d::Succeeded(device.GetViewport(&viewport));
        for (uint32_t i = 0; i < d3d::kMaxLights; ++i) {
            light_ok[i] = d3d::Succeeded(device.GetLight(i, &lights[i]));
            light_enabled_ok[i] = d3d::Succeeded(device.GetLightEnable(i, &light_enabled[i]));
        }
        fvf_ok = d3d::Succeeded(device.GetFVF(&fvf));
    }
    void restore(d3d::Device& device) const {
        if (fvf_ok) device.SetFVF(fvf);
        for (uint32_t i = d3d::kMaxLights; i-- > 0;) {
            if (light_ok[i]) device.SetLight(i, lights[i]);
            // A light never set before reads as an error: it goes back to off.
            device.LightEnable(i, light_enabled_ok[i] && light_enabled[i] != 0);
        }
        if (viewport_ok) device.SetViewport(viewport);
        if (projection_ok) device.SetTransform(d3d::ts::kProjection, projection);
        if (view_ok) device.SetTransform(d3d::ts::kView, view);
        if (world_ok) device.SetTransform(d3d::ts::kWorld, world);
    }
};

// Render states travel as 32-bit integers, and the fog distances are expected as the raw bits of a
// float. 1.0f becomes 0x3F800000, whereas a cast would give 1.
uint32_t float_bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

void set_identity_world() {
    if (d3d::Device* device = D3DDevice()) {
        d3d::Matrix identity;
        d3d::MatrixIdentity(&identity);
        device->SetTransform(d3d::ts::kWorld, identity);
    }
}

// The blend triple of a mode, restored when the guard ends.
class blend_guard_t {
public:
    explicit blend_guard_t(int32_t mode) {
        // The current blend must be captured before the mode is selected, or the destructor would
        // reapply the new mode. When the capture fails, the destructor leaves the selected mode in
        // place.
        captured_ = graphic::raw_blend_t::capture(saved_);
        has_3d_t::implement_t::select_blend_mode(mode);
    }
    ~blend_guard_t() {
        if (captured_ && saved_) saved_->apply();
    }
    blend_guard_t(const blend_guard_t&) = delete;
    blend_guard_t& operator=(const blend_guard_t&) = delete;

private:
    std::shared_ptr<const graphic::raw_blend_t> saved_;
    bool captured_ = false;
};

std::string point_text(const d3d::Vector3& p) {
    std::ostringstream s;
    s << std::fixed << '(' << p.x << ',' << p.y << ',' << p.z << ')';
    return s.str();
}

}  // namespace

// ---- helpers ---------------------------------------------------------------------------------

d3d::Vector3 camera_eye(const graphic::raw_camera_t& camera) {
    // Starts `distance` behind the look-at point on the z axis, tilts by pitch, then turns by yaw.
    // With row vectors `pitch * yaw` applies pitch first; swapped, the tilt would no longer follow
    // the camera's own side axis. With distance 100, yaw 0 and pitch 30 degrees the offset is
    // about (0, 50, -86.6), so a positive pitch raises the eye.
    d3d::Matrix pitch, yaw;
    d3d::MatrixRotationX(&pitch, camera.pitch);
    d3d::MatrixRotationY(&yaw, camera.yaw);
    const d3d::Matrix turn = pitch * yaw;
    d3d::Vector3 offset;
    d3d::Vec3TransformCoord(&offset, d3d::Vector3{0.0f, 0.0f, -camera.distance}, turn);
    return camera.at + offset;
}

float follow(float current, float target, float factor, double dt) {
    // A factor of 1 or less snaps to the target even when no time passes, so this test must stay
    // ahead of the one on `dt`.
    if (factor <= 1.0f) return target;
    if (!(dt > 0.0)) return current;
    // Covers a share of the remaining gap that depends on the step. Factor 9 at one 60 Hz frame
    // gives 1 / (9 + 1): from 0 toward 100 the value goes to 10, then 19. A step of two frames
    // gives 1 / (4.5 + 1), about 18.2, close to the two single steps. The value nears the target
    // without overshooting it.
    return static_cast<float>(current + (target - current) / (factor / (dt / kFrame) + 1.0));
}

float fit_field_of_view(float fov, double screen_aspect) {
    // Widens the vertical angle on screens narrower than 16:9, in proportion to the angle itself.
    // At 4:3 the ratio is 1.333, so 0.6 radians becomes 0.8. Wider screens and a non-positive
    // aspect keep the angle as given.
    if (screen_aspect > 0.0 && screen_aspect < kWideAspect)
        return static_cast<float>(fov * (kWideAspect / screen_aspect));
    return fov;
}

uint32_t scale_ambient(uint32_t argb, float brightness) {
    // Brightness 1 returns the colour untouched, bypassing the float round trip. Otherwise alpha
    // is kept and each colour byte is scaled, rounded and clamped: 0xFF804020 at 0.5 gives
    // 0xFF402010, and a byte of 200 at 2.0 stops at 255.
    if (brightness == 1.0f) return argb;
    uint32_t out = argb & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double channel = static_cast<double>((argb >> shift) & 0xFFu);
        double scaled = channel / 255.0 * brightness * 255.0 + 0.5;
        scaled = std::clamp(scaled, 0.0, 255.0);
        out |= static_cast<uint32_t>(scaled) << shift;
    }
    return out;
}

void activate_field_part(const std::weak_ptr<field_part_i>& weak, bool on, int32_t kind) {
    auto part = weak.lock();
    if (!part) return;
    const bool wanted_kind = kind == 1 || kind == 2 || kind == 3 || (kind >= 8 && kind <= 11);
    if (on && wanted_kind) {
        // A part that is already active is switched off first, so every activation starts from the
        // inactive state. The `active` flag is kept here, not by the part's own methods.
        if (part->active) part->deactivate();
        part->activate();
        part->active = true;
    } else if (part->active) {
        part->deactivate();
        part->active = false;
    }
}

// ---- blob shadows ------------------------------------------------------------------------------

void ROUND_SHADOW::shadow_t::draw(uint32_t frame) {
    d3d::Device* device = D3DDevice();
    // Draws at most once per frame number. Geometry is handed over from user memory, so nothing
    // has to stay in a device buffer.
    if (device && !indices.empty() && frame != last_frame) {
        last_frame = frame;
        graphic::scoped_texture_bind_t bind(texture);
        graphic::scoped_fvf_t fvf(d3d::fvf::kXyz | d3d::fvf::kDiffuse | d3d::fvf::Tex(1));
        device->DrawIndexedPrimitiveUP(d3d::Primitive::TriangleList, 0,
                                       static_cast<uint32_t>(vertices.size()),
                                       static_cast<uint32_t>(indices.size() / 3), indices.data(),
                                       d3d::Format::Index16, vertices.data(), sizeof(vertex_t));
    }
    // The geometry is emptied even when nothing was drawn, without a device or on a second call in
    // the same frame, so it must be filled again before the next draw. `draw_counter` therefore
    // counts calls, not actual draws.
    vertices.clear();
    indices.clear();
    ++draw_counter;
}

// ---- has_3d_t -----------------------------------------------------------------------------------

has_3d_t::has_3d_t() : implement_(std::make_shared<implement_t>()) {}

has_3d_t::~has_3d_t() = default;

void has_3d_t::attach(core_t& core) {
    implement_->attach(core);
}

void has_3d_t::draw(core_t& core, const draw_request_t& request) {
    implement_->draw(core, request);
}

// ---- implement_t --------------------------------------------------------------------------------

has_3d_t::implement_t::implement_t()
    : target_camera(default_target_camera()), target_perspective(default_target_perspective()) {
    // Both base classes have a `priority`, so each needs its qualified name.
    advancer::node_t::priority = kAdvanceOrder;
    inputter::node_t::priority = kInputOrder;
    std::fill(camera_fields(second_camera), camera_fields(second_camera) + 6, 1.0f);
    std::fill(perspective_fields(second_perspective), perspective_fields(second_perspective) + 4, 1.0f);
    const random_seed_t seed = make_random_seed();
    // Gives the shake a generator state of its own, which `apply_view` swaps in while it draws the
    // offsets.
    shake_random = {seed[0], seed[1], seed[2], seed[3]};
}

has_3d_t::implement_t::~implement_t() {
    if (field) field->release_objects();
}

void has_3d_t::implement_t::attach(core_t& owner) {
    // Attaching again to the same core does nothing, which keeps the layer from being registered
    // twice.
    if (core == &owner) return;
    core = &owner;
    // Needs an owning shared pointer, so registration cannot happen in the constructor. `has_3d_t`
    // makes the layer with `make_shared`, which meets this.
    auto self = shared_from_this();
    owner.advancers.add(std::static_pointer_cast<advancer::node_t>(self));
    owner.inputters.add(std::static_pointer_cast<inputter::node_t>(self));
    debugdraw::debug_t::of(owner)->add_supplier(std::static_pointer_cast<debugdraw::supplier_t>(self));
}

bool has_3d_t::implement_t::load_field(std::shared_ptr<field_map_i> map, const field_loader_t& loader) {
    // The old field goes before the loader runs, so a failed load leaves the layer with no field
    // at all. The view and the targets are changed only after the loader succeeds.
    if (field) field->release_objects();
    field.reset();
    if (!map || !loader) return false;
    field_description_t description;
    if (!loader(*map, description)) {
        map->release_objects();
        return false;
    }
    graphic::draw_device_i* device = graphic::draw_device;
    const double width = device ? device->screen_width() : 1280.0;
    const double height = device ? device->screen_height() : 720.0;
    // The angle is fitted while still in the description, so that the current perspective and its
    // target below receive the same value. Fitting only one would make the view glide between the
    // two.
    if (height > 0.0)
        description.perspective.fov_y = fit_field_of_view(description.perspective.fov_y, width / height);
    view = description;
    object_stage = description.object_stage;
    // The targets take the same values as `view`, so a new field opens with the camera in place
    // instead of gliding in from the previous one.
    writable_camera() = description.camera;
    writable_perspective() = description.perspective;
    field = std::move(map);
    // Failed animations are only logged; the field stays loaded and the call still returns true.
    for (const auto& failure : field->start_animations())
        WriteLogLine("D3DObject::SetAnimation: %s \"%s\"", failure.error_text.c_str(),
                     failure.object_name.empty() ? "(no name)" : failure.object_name.c_str());
    return true;
}

void has_3d_t::implement_t::look_at(const d3d::Vector3& point, float factor) {
    look_at(point, {factor, factor, factor});
}

void has_3d_t::implement_t::look_at(const d3d::Vector3& point, const std::array<float, 3>& factors) {
    writable_camera().at = point;
    // Fills only the first three follow factors, those of the look-at point. Yaw, pitch and
    // distance keep their own lag.
    std::copy(factors.begin(), factors.end(), view.camera_follow);
}

graphic::raw_camera_t& has_3d_t::implement_t::writable_camera() {
    return writable(target_camera);
}

_FLDPERS& has_3d_t::implement_t::writable_perspective() {
    return writable(target_perspective);
}

int32_t has_3d_t::implement_t::first_free_light() const {
    for (int32_t i = 0; i < 8; ++i)
        if (view.lights[i].enabled == 0) return i;
    // All eight slots are in use. A caller must test for -1: passed on to `set_light` it becomes a
    // huge unsigned index, which is refused.
    return -1;
}

bool has_3d_t::implement_t::set_light(uint32_t index, const light_slot_t& light) {
    if (index > 7) return false;
    view.lights[index] = light;
    return true;
}

void has_3d_t::implement_t::select_blend_mode(int32_t mode) {
    const auto& presets = graphic::blend_presets();
    // An unknown mode or an empty preset leaves the current blend as it is.
    if (mode < 0 || static_cast<size_t>(mode) >= presets.size() || !presets[mode]) return;
    presets[mode]->apply();
}

void has_3d_t::implement_t::add_rendered(const std::shared_ptr<rendered_t>& rendered) {
    // Expired entries are cleared on every add, so the list does not grow with dead objects
    // between draws.
    rendered_.erase(
        std::remove_if(rendered_.begin(), rendered_.end(), [](const auto& r) { return r.expired(); }),
        rendered_.end());
    if (rendered) rendered_.push_back(rendered);
}

void has_3d_t::implement_t::remove_rendered(const rendered_t* rendered) {
    rendered_.erase(std::remove_if(rendered_.begin(), rendered_.end(),
                                   [rendered](const auto& r) {
                                       auto live = r.lock();
                                       // Drops the named object and, in the same sweep, every
                                       // expired entry. A null argument therefore only clears out
                                       // the dead ones.
                                       return !live || live.get() == rendered;
                                   }),
                    rendered_.end());
}

void has_3d_t::implement_t::add_shadow(const std::shared_ptr<SHADOW::shadow_t>& shadow) {
    if (shadow) shadows.push_back(shadow);
}

// ---- advance -------------------------------------------------------------------------------------

void has_3d_t::implement_t::advance(const inputter::state_t& state) {
    // During a hold the camera glides on the raw step, while shakes, field and effects below take
    // `step`.
    const double follow_dt = state.hold ? state.raw_step : state.step;
    const graphic::raw_camera_t& target = *target_camera;
    float* current = camera_fields(view.camera);
    const float* wanted = reinterpret_cast<const float*>(&target);
    camera_moving = false;
    for (int i = 0; i < 6; ++i) {
        current[i] = follow(current[i], wanted[i], view.camera_follow[i], follow_dt);
        // Measured after the step, so the flag tells whether any gap is left, not whether the
        // camera moved in this advance.
        if (std::fabs(wanted[i] - current[i]) > kMoving) camera_moving = true;
    }
    float* current_p = perspective_fields(view.perspective);
    const float* wanted_p = reinterpret_cast<const float*>(target_perspective.get());
    for (int i = 0; i < 4; ++i)
        current_p[i] = follow(current_p[i], wanted_p[i], view.perspective_follow[i], follow_dt);

    shake_power = 0.0f;
    for (auto it = shakes.begin(); it != shakes.end();) {
        it->elapsed += state.step;
        // Finished shakes are removed before the division below, so a duration of 0 is never
        // divided by.
        if (!(it->elapsed < it->duration)) {
            it = shakes.erase(it);
            continue;
        }
        // Power falls in a straight line to 0: start 4 over 2 seconds stands at 3 after 0.5
        // seconds. Overlapping shakes do not add up; the strongest one sets `shake_power`.
        it->power = it->start == 0.0f
                        ? 0.0f
                        : static_cast<float>(it->start - it->start * (it->elapsed / it->duration));
        shake_power = std::max(shake_power, it->power);
        ++it;
    }

    // A time stop holds the field (its models and their animations) where it stands.
    const bool time_stopped = !effect_hold.expired();
    if (field && !time_stopped) field->advance(state.step);

    if (effect_services_i* effects = effect_services) {
        // No view is stored during the advance, so the effects step against the one left by the
        // last `apply_view`.
        effects->refresh_view();
        effects->apply_lights();
        effect_update_t groups = effect_update_t::normal;
        const CProcess* owner = core ? core->process : nullptr;
        // The time stop is tested first and wins over the script case. All groups advance only
        // when the process named "Script" is on top and this layer belongs to a different process.
        if (time_stopped)
            groups = effect_update_t::group_2;
        else if (owner != GetTopProcess() && IsTopProcess("Script"))
            groups = effect_update_t::all_groups;
        effects->update(state.step, groups);
        effects->clear_one_shot_request();
    }
}

// ---- debug text ---------------------------------------------------------------------------------

const char* has_3d_t::implement_t::line(int32_t index) {
    if (index == 0) {
        const graphic::raw_camera_t& c = view.camera;
        std::ostringstream s;
        s << std::fixed << "At" << point_text(c.at) << "  Axis:" << c.yaw * kDegrees
          << " Angle:" << c.pitch * kDegrees << " Dis:" << c.distance << "  Orth"
          << point_text(camera_eye(c));
        // The text is kept in a member because the caller gets a bare pointer; it stays valid
        // until the same line is asked for again. Angles are shown in degrees, and the last point
        // is the computed eye.
        lines_[0] = s.str();
        return lines_[0].c_str();
    }
    if (index == 1) {
        const _FLDPERS& p = view.perspective;
        std::ostringstream s;
        s << std::fixed << "Fov:" << p.fov_y * kDegrees << " Aspect:" << p.aspect << " Near:" << p.z_near
          << " Far:" << p.z_far;
        lines_[1] = s.str();
        return lines_[1].c_str();
    }
    // Null for any index other than 0 and 1.
    return nullptr;
}

// ---- drawing -------------------------------------------------------------------------------------

void has_3d_t::implement_t::apply_view() {
    d3d::Device* device = D3DDevice();
    const graphic::raw_camera_t& c = view.camera;
    const d3d::Vector3 eye = camera_eye(c);
    d3d::Vector3 target = c.at + view.target_offset;
    // Only the look-at target is moved, each axis by up to `shake_power` either way. The eye stays
    // put, so the picture swings rather than slides. `snapshot.at` below keeps the unshaken point,
    // while the view matrix includes the shake.
    if (shake_power != 0.0f) {
        // The shake draws from the layer's own generator state, so that the game's
        // random sequence is the same with and without shaking.
        std::swap(xorshift128_state(), shake_random);
        const float_range_t range{-shake_power, shake_power};
        target.x += random_float_between(range);
        target.y += random_float_between(range);
        target.z += random_float_between(range);
        std::swap(xorshift128_state(), shake_random);
    }
    d3d::Matrix view_matrix, projection;
    d3d::MatrixLookAtLH(&view_matrix, eye, target, d3d::Vector3{0.0f, 1.0f, 0.0f});
    const _FLDPERS& p = view.perspective;
    d3d::MatrixPerspectiveFovLH(&projection, p.fov_y, p.aspect, p.z_near, p.z_far);
    effect_view_t snapshot;
    snapshot.eye = eye;
    snapshot.at = c.at;
    snapshot.distance = c.distance;
    snapshot.axis = c.yaw;
    snapshot.elevation = c.pitch;
    snapshot.view = view_matrix;
    snapshot.projection = projection;
    if (effect_services) effect_services->store_view(snapshot);
    graphic::draw_device_i* screen = graphic::draw_device;
    d3d::Viewport viewport;
    viewport.width = screen ? screen->screen_width() : 1280;
    viewport.height = screen ? screen->screen_height() : 720;
    projection_.view_projection = view_matrix * projection;
    projection_.viewport = viewport;
    projection_.projection_known = true;
    // The effect view and `projection_` are already filled at this point, so projecting points
    // works without a device too.
    if (!device) return;

    // Through the application's helpers: sprites drawn in the world project with the
    // camera copies and the screen transform they keep.
    D3D_SetView(eye, target, d3d::Vector3{0.0f, 1.0f, 0.0f});
    D3D_SetProjection(p.fov_y, p.aspect, p.z_near, p.z_far);
    D3D_SetViewport(viewport);
    D3D_UpdateScreenTransform();

    device->SetRenderState(d3d::rs::kAmbient, scale_ambient(view.ambient, view.brightness));
    device->SetRenderState(d3d::rs::kSpecularEnable, view.specular ? 1 : 0);
    for (uint32_t i = 0; i < d3d::kMaxLights; ++i) {
        if (view.lights[i].enabled) device->SetLight(i, view.lights[i].light);
        // Written for every light, so one left on by earlier drawing goes off unless this view
        // enables it.
        device->LightEnable(i, view.lights[i].enabled != 0);
    }
    const fog_state_t& fog = view.fog;
    device->SetRenderState(d3d::rs::kFogEnable, fog.enabled ? 1 : 0);
    if (fog.enabled) {
        float start = fog.start, end = fog.end;
        if (fog.distance_offset != 0.0f) {
            // Keeps the fog in place relative to the scene as the camera backs away. With start
            // 100, end 300 and offset 120, a distance of 150 shifts both by 30, to 130 and 330. A
            // distance of 10 shifts by -110: start stops at 0 and end becomes 190.
            const float shift = c.distance - fog.distance_offset;
            start = std::max(0.0f, start + shift);
            end = std::max(0.0f, end + shift);
        }
        device->SetRenderState(d3d::rs::kFogColor, fog.colour);
        device->SetRenderState(d3d::rs::kFogVertexMode, d3d::fog::kLinear);
        device->SetRenderState(d3d::rs::kRangeFogEnable, 1);
        device->SetRenderState(d3d::rs::kFogStart, float_bits(start));
        device->SetRenderState(d3d::rs::kFogEnd, float_bits(end));
    }
}

void has_3d_t::implement_t::render_layer(int32_t layer) {
    for (const auto& weak : rendered_)
        if (auto r = weak.lock(); r && r->layer == layer) r->render();
}

void has_3d_t::implement_t::draw_effects(int32_t category) {
    if (effect_services) effect_services->draw_pass(category, kAllLayers);
}

void has_3d_t::implement_t::layer_pass(int32_t layer, int32_t category) {
    // The world matrix is reset because earlier drawing may have left its own in the device.
    set_identity_world();
    render_layer(layer);
    draw_effects(category);
}

void has_3d_t::implement_t::shadow_pass() {
    blend_guard_t blend(kShadowBlendMode);
    namespace tss = d3d::tss;
    graphic::scoped_render_state_t lighting(d3d::rs::kLighting, 0);
    // Shadows leave the depth buffer unwritten, so they do not hide what is drawn after them.
    // These scoped objects live to the end of the function, so every shadow in the loop draws
    // under the same states.
    graphic::scoped_render_state_t z_write(d3d::rs::kZWriteEnable, 0);
    graphic::scoped_texture_stage_state_t colour_op(0, tss::kColorOp, d3d::top::kModulate);
    graphic::scoped_texture_stage_state_t colour_1(0, tss::kColorArg1, d3d::ta::kTexture);
    graphic::scoped_texture_stage_state_t colour_2(0, tss::kColorArg2, d3d::ta::kDiffuse);
    graphic::scoped_texture_stage_state_t alpha_op(0, tss::kAlphaOp, d3d::top::kModulate);
    graphic::scoped_texture_stage_state_t alpha_1(0, tss::kAlphaArg1, d3d::ta::kTexture);
    graphic::scoped_texture_stage_state_t alpha_2(0, tss::kAlphaArg2, d3d::ta::kDiffuse);
    set_identity_world();
    for (auto it = shadows.begin(); it != shadows.end();) {
        if (auto shadow = it->lock()) {
            shadow->draw(frame);
            // Dead shadows are erased during the walk; `erase` returns the next entry, so the
            // iterator advances only in the live branch.
            ++it;
        } else {
            it = shadows.erase(it);
        }
    }
}

void has_3d_t::implement_t::on_stage(int32_t stage, int32_t flag) {
    // The hook runs ahead of the flag test, so it sees every stage with every flag, and only while
    // its owner is alive.
    if (stage_hook && !stage_hook_owner.expired()) stage_hook(stage, flag);
    if (flag != 0 || !request_) return;
    d3d::Device* device = D3DDevice();
    switch (stage) {
        case 1:
        case 5:
            // Stages 1 and 5 share this code, but only the one chosen by the field runs it, so the
            // game's objects draw once per frame. With any other `object_stage`, neither does.
            if (stage != object_stage) return;
            // Blending is on for the shadows, off for layer 1, and on again for the game's own
            // objects. It is left on when the stage ends.
            if (device) device->SetRenderState(d3d::rs::kAlphaBlendEnable, 1);
            if (!shadows.empty()) shadow_pass();
            if (device) device->SetRenderState(d3d::rs::kAlphaBlendEnable, 0);
            set_identity_world();
            render_layer(1);
            draw_effects(0);
            if (device) device->SetRenderState(d3d::rs::kAlphaBlendEnable, 1);
            if (request_->draw_layer) request_->draw_layer(0);
            return;
        case 6:
            render_layer(2);
            return;
        case 9:
            layer_pass(4, 2);
            return;
        case 13:
            layer_pass(5, 5);
            return;
        case 14:
            layer_pass(3, 6);
            return;
        case 15:
            render_layer(6);
            render_layer(7);
            return;
        default:
            return;
    }
}

void has_3d_t::implement_t::draw(core_t&, const draw_request_t& request) {
    d3d::Device* device = D3DDevice();
    // The request is borrowed for this call only. The guard clears the pointer on every way out,
    // and `on_stage` draws nothing while it is null.
    request_ = &request;
    struct request_guard {
        const draw_request_t*& r;
        ~request_guard() { r = nullptr; }
    } guard{request_};

    graphic::draw_3d_scope_t scope;
    device_snapshot_t snapshot;
    if (device) {
        // The capture has to come before `begin_3d_draw` and `apply_view`, so that it holds the
        // state of the surrounding drawing.
        snapshot.capture(*device);
        graphic::begin_3d_draw(scope);
    }
    apply_view();

    // A new number for each draw lets the shadows tell a repeated call from a new frame.
    ++frame;
    rendered_.erase(
        std::remove_if(rendered_.begin(), rendered_.end(), [](const auto& r) { return r.expired(); }),
        rendered_.end());
    for (const auto& weak : rendered_)
        if (auto r = weak.lock()) r->on_frame(frame);
    if (request.prepare) request.prepare();
    uint32_t fog = 0;
    // Read back from the device after `prepare`, so a fog change made there is counted. Without a
    // device, or when the read fails, it is false.
    fog_on = device && d3d::Succeeded(device->GetRenderState(d3d::rs::kFogEnable, &fog)) && fog != 0;
    if (effect_services) {
        // Repeated here because `apply_view` has just stored a new view; the refresh in `advance`
        // worked with the previous one.
        effect_services->refresh_view();
        effect_services->apply_lights();
    }

    if (field) {
        // Holds a reference to the layer while the map's draw calls back into it through a bare
        // `this`.
        auto self = shared_from_this();
        field->draw([this](int32_t stage, int32_t flag) { on_stage(stage, flag); });
        // Stage 0 is not one of the map's own stages; it tells the hook that the map has finished
        // drawing.
        if (stage_hook && !stage_hook_owner.expired()) stage_hook(0, 0);
    } else {
        // Uses the same pairs of layer and effect category as `on_stage`, with layer 0 added in
        // front. Here layer 3 comes before 4 and 5, whereas a map running its stages in rising
        // order draws it after them.
        set_identity_world();
        render_layer(0);
        layer_pass(1, 0);
        if (request.draw_layer) request.draw_layer(0);
        render_layer(2);
        layer_pass(3, 6);
        layer_pass(4, 2);
        layer_pass(5, 5);
        render_layer(6);
        render_layer(7);
    }
    // Runs with or without a field, after all object layers; only the last effect category is
    // drawn over it.
    if (request.draw_layer) request.draw_layer(1);
    draw_effects(kLastEffectCategory);

    if (device) {
        graphic::end_3d_draw(scope);
        // Restored after `end_3d_draw`, so the captured values have the last word.
        snapshot.restore(*device);
    }
}

}  // namespace quenlow::core
