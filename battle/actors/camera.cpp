/*
 * Turns camera, light and music requests into writes on the scene's 3D layer and calls on the
 * music service. `regard` picks the actor to follow, and `update_regard` turns its drawn position
 * into look-at requests, with `camera` holding the state between calls. The view setters share
 * that state and the stored defaults, which have to be read from the layer before a setter changes
 * it. Lights run on their own through `advance`, writing their slot as they fade.
 */
#include "battle/actors/camera.h"

#include <algorithm>
#include <cmath>

#include "battle/actors/implement.h"
#include "battle/stratum/area_geometry.h"
#include "engine/core.h"

namespace quenlow::Interface {

namespace d3d = platform::d3d;

namespace {

// Look-at distance below which the camera counts as being on its target.
constexpr float kLocked = 0.001f;
constexpr float kNearRange = 5.0f;
constexpr float kLead = 2.5f;

float distance(const vec3& a, const vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Exact comparison: the smallest change of one coordinate counts as a move.
bool differs(const vec3& a, const vec3& b) {
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

// Trims expired entries from the end only. That is enough for an emptiness test: if anything
// remains, its last entry was alive, while dead entries may linger below it.
void prune_back(std::vector<std::weak_ptr<void>>& holders) {
    while (!holders.empty() && holders.back().expired()) holders.pop_back();
}

void request_look_at(core::has_3d_t::implement_t& layer, const vec3& at, const std::array<float, 3>& speeds) {
    layer.look_at(at, speeds);
}

d3d::ColorValue scaled(const d3d::ColorValue& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}

}  // namespace

// ---- regard and focus -------------------------------------------------------------------------

camera_defaults_t& implement_t::camera_defaults() {
    camera_defaults_t& d = camera.defaults;
    if (d.known) return d;
    // Set before the layer is looked up, so a call without a layer also ends the search and later
    // calls keep the values as they are. The callers here therefore check for a layer first.
    d.known = true;
    if (auto* layer = layer_3d()) {
        const auto& view = layer->view;
        d.yaw = view.camera.yaw;
        d.pitch = view.camera.pitch;
        d.distance = view.camera.distance;
        d.fov = view.perspective.fov_y;
        d.aspect = view.perspective.aspect;
        std::copy(view.camera_follow, view.camera_follow + 6, d.far_speeds.begin());
        // The near speeds start equal to the far look-at speeds; the slowing at close range comes
        // from the factor in `update_regard`.
        std::copy(view.camera_follow, view.camera_follow + 3, d.near_speeds.begin());
        d.perspective_speeds = {view.perspective_follow[0], view.perspective_follow[1]};
    }
    return d;
}

void implement_t::regard(int32_t unit) {
    auto a = find_actor(unit);
    if (!a) {
        // The follow state is left as it is: `update_regard` stops at the missing target, and the
        // next actor resets it.
        camera.regard_target.reset();
        return;
    }
    if (camera.regard_target.lock() != a) {
        camera.regard_target = a;
        // Starts the movement history at the new actor; otherwise the jump from the previous
        // actor's position would be read as a walking direction.
        camera.regard_last = a->drawn_position;
        camera.lead_offset = {0, 0, 0};
        camera.lead_active = false;
        camera.regard_state = 0;
    } else if (camera.regard_state > 0) {
        return;
    }
    auto* layer = layer_3d();
    const bool at = layer && distance(a->drawn_position, layer->view.camera.at) < kLocked;
    camera.regard_state = at ? 1 : -1;
}

bool implement_t::is_regarding() {
    if (!camera.regard_target.lock()) return false;
    prune_back(camera.regard_holders);
    return camera.regard_holders.empty();
}

void implement_t::update_regard() {
    auto a = camera.regard_target.lock();
    auto* layer = layer_3d();
    if (!a || !layer) return;
    prune_back(camera.regard_holders);
    if (!camera.regard_holders.empty()) {
        // Back to undecided, so that when the last holder goes the lock is judged again from where
        // the camera then stands.
        camera.regard_state = 0;
        return;
    }
    const vec3 look = layer->view.camera.at;
    const vec3 p = a->drawn_position;
    if (camera.regard_state == 0) camera.regard_state = distance(p, look) < kLocked ? 1 : -1;
    while (!a->moving_tokens.empty() && a->moving_tokens.back().expired()) a->moving_tokens.pop_back();

    vec3 aim = p;
    if (a->moving_tokens.empty()) {
        if (camera.lead_active) {
            // The walk has ended: the lead is dropped and the aim falls back to the actor itself.
            camera.lead_offset = {0, 0, 0};
            camera.lead_active = false;
            camera.regard_last = p;
        }
    } else if (differs(p, camera.regard_last)) {
        const float dx = p.x - camera.regard_last.x, dz = p.z - camera.regard_last.z;
        camera.regard_last = p;
        // Only the ground direction counts, scaled to the fixed lead length: a step of dx 0.3, dz
        // 0.4 has length 0.5 and gives a lead of (1.5, 0, 2.0), however fast the actor walks.
        const float horizontal = stratum::vector_length(dx, dz);
        // A purely vertical move gives no direction: no lead then.
        camera.lead_offset = horizontal > 0.0f ? vec3{dx / horizontal * kLead, 0.0f, dz / horizontal * kLead}
                                               : vec3{0, 0, 0};
        camera.lead_active = true;
        aim = p + camera.lead_offset;
    } else if (camera.lead_active) {
        // Still walking but not displaced since the last call: the previous lead is kept, so the
        // aim does not snap back for one tick.
        aim = p + camera.lead_offset;
    }

    // A locked camera takes the actor's own position and leaves the lead out.
    if (camera.regard_state >= 1) {
        request_look_at(*layer, p, {0, 0, 0});
        return;
    }
    if (!differs(aim, look)) return;
    const float dist = distance(aim, look);
    const camera_defaults_t& d = camera_defaults();
    if (dist < kLocked) {
        request_look_at(*layer, aim, {0, 0, 0});
    } else if (dist < kNearRange) {
        // Slows the camera as it closes in: at distance 1.25 the factor is sqrt(0.25) = 0.5. The
        // floor of 0.25 applies below 0.3125, so the approach does not fade to a standstill.
        const float k = std::max(std::sqrt(dist / kNearRange), 0.25f);
        request_look_at(*layer, aim, {d.near_speeds[0] * k, d.near_speeds[1] * k, d.near_speeds[2] * k});
    } else {
        request_look_at(*layer, aim, {d.far_speeds[0], d.far_speeds[1], d.far_speeds[2]});
    }
}

// Screen distance from the looked-at point to the focus actor; zero also stands for no focus, no
// layer or a point that cannot be projected.
std::array<float, 2> implement_t::focus_screen_offset() {
    auto f = camera.focus.lock();
    auto* layer = layer_3d();
    if (!f || !layer) return {0, 0};
    const vec3 look = layer->view.camera.at;
    const vec3 at = f->drawn_position;
    if (!differs(look, at)) return {0, 0};
    vec3 a, b;
    if (!project_to_screen(at, a) || !project_to_screen(look, b)) return {0, 0};
    return {a.x - b.x, a.y - b.y};
}

// ---- direct requests ------------------------------------------------------------------------------

void implement_t::look_at_point(float x, float y, float z, float speed) {
    auto* layer = layer_3d();
    if (!layer || std::isnan(x) || std::isnan(y) || std::isnan(z)) return;
    // A NaN speed selects the default far speeds, whereas a NaN coordinate drops the whole
    // request.
    if (std::isnan(speed)) {
        const auto& far = camera_defaults().far_speeds;
        layer->look_at({x, y, z}, {far[0], far[1], far[2]});
    } else {
        layer->look_at({x, y, z}, speed);
    }
}

namespace {

// The override rule of one value: a number sets it; NaN restores the default once
// after a set value and otherwise leaves the camera alone.
bool resolve(float& v, bool& overridden, float fallback) {
    if (!std::isnan(v)) {
        overridden = true;
        return true;
    }
    if (!overridden) return false;
    overridden = false;
    v = fallback;
    return true;
}

}  // namespace

void implement_t::set_view(float yaw, float pitch, float dist, float speed) {
    auto* layer = layer_3d();
    if (!layer) return;
    // Fetched before any write below, so on first use the defaults hold the loaded view and not
    // the values being set.
    const camera_defaults_t& d = camera_defaults();
    float values[3] = {yaw, pitch, dist};
    const float defaults[3] = {d.yaw, d.pitch, d.distance};
    for (int i = 0; i < 3; ++i) {
        if (!resolve(values[i], camera.view_overridden[i], defaults[i])) continue;
        graphic::raw_camera_t& cam = layer->writable_camera();
        float* field = i == 0 ? &cam.yaw : i == 1 ? &cam.pitch : &cam.distance;
        *field = values[i];
        // The first three follow speeds belong to the look-at point, hence the shift: distance (i
        // = 2) uses entry 5. The speed is chosen apart from the value, so a restored default can
        // still travel at a given speed.
        layer->view.camera_follow[3 + i] = std::isnan(speed) ? d.far_speeds[3 + i] : speed;
    }
}

void implement_t::set_perspective(float fov, float aspect, float speed) {
    auto* layer = layer_3d();
    if (!layer) return;
    const camera_defaults_t& d = camera_defaults();
    float values[2] = {fov, aspect};
    const float defaults[2] = {d.fov, d.aspect};
    for (int i = 0; i < 2; ++i) {
        if (!resolve(values[i], camera.perspective_overridden[i], defaults[i])) continue;
        _FLDPERS& p = layer->writable_perspective();
        (i == 0 ? p.fov_y : p.aspect) = values[i];
        layer->view.perspective_follow[i] = std::isnan(speed) ? d.perspective_speeds[i] : speed;
    }
}

// ---- lights -----------------------------------------------------------------------------------------

light_t::light_t(core::has_3d_t::implement_t* owner_layer, std::weak_ptr<void> light_owner,
                 const d3d::Light& light, double in, double out)
    : owner(std::move(light_owner)), base(light), current(light), fade_in(in), fade_out(out) {
    // Without a layer or a free slot the light still runs through its phases but writes nothing.
    if (owner_layer) {
        layer = owner_layer->shared_from_this();
        slot = owner_layer->first_free_light();
    }
    slot_valid = slot >= 0;
    // A fading light starts black, so the write below does not flash it at full brightness. With
    // no fade-in it starts steady, which also keeps `advance` from dividing by a zero `fade_in`.
    if (fade_in > 0)
        current.diffuse = current.specular = current.ambient = {};
    else
        phase = 0;
    if (slot_valid) write();
}

void light_t::write() {
    auto l = layer.lock();
    if (!l || !slot_valid) return;
    // The NaN parts are replaced in this copy only; `base` and `current` keep them.
    core::light_slot_t entry;
    entry.light = current;
    if (base.type == d3d::LightType::Point) {
        if (std::isnan(base.position.x)) entry.light.position.x = 0.0f;
        if (std::isnan(base.position.y)) entry.light.position.y = 0.0f;
        if (std::isnan(base.position.z)) entry.light.position.z = 0.0f;
    }
    entry.enabled = 1;
    l->set_light(static_cast<uint32_t>(slot), entry);
}

void light_t::advance(const inputter::state_t& state) {
    if (!state.running) return;
    const double dt = state.step;
    if (!owner.expired()) {
        // A steady light needs no further writes until its owner is gone.
        if (phase != -1) return;
        elapsed += dt;
        if (elapsed < fade_in) {
            const float k = static_cast<float>(elapsed / fade_in);
            current.diffuse = scaled(base.diffuse, k);
            current.specular = scaled(base.specular, k);
            current.ambient = scaled(base.ambient, k);
        } else {
            phase = 0;
            current = base;
        }
    } else {
        if (phase != 1) {
            // The fade-out starts from the present brightness, also in mid fade-in.
            base = current;
            elapsed = 0;
            phase = 1;
        }
        elapsed += dt;
        // Tested before the division, so a `fade_out` of 0 ends the light on this tick.
        if (elapsed >= fade_out) {
            suicide();
            return;
        }
        const float k = static_cast<float>(1.0 - elapsed / fade_out);
        current.diffuse = scaled(base.diffuse, k);
        current.specular = scaled(base.specular, k);
        current.ambient = scaled(base.ambient, k);
    }
    // The qualified name is required: plain `owner` is the light's own weak pointer, which hides
    // the node's.
    if (suicider::node_t::owner) write();
}

void light_t::on_suicide(bool) {
    auto l = layer.lock();
    if (!l || !slot_valid) return;
    // Starts from the slot's present entry, so only the enabled flag changes.
    core::light_slot_t entry = l->view.lights[slot];
    entry.enabled = 0;
    l->set_light(static_cast<uint32_t>(slot), entry);
}

// A null `owner` counts as already gone: the light begins to fade out on its first running tick.
std::shared_ptr<light_t> implement_t::light(const std::shared_ptr<void>& owner, const d3d::Light& l,
                                            double fade_in, double fade_out) {
    return std::make_shared<light_t>(layer_3d(), owner, l, fade_in, fade_out);
}

// ---- music ------------------------------------------------------------------------------------------

music_service_i*& music_service() {
    static music_service_i* service = nullptr;
    return service;
}

void music_control(int32_t mode) {
    music_service_i* music = music_service();
    if (!music) return;
    switch (mode) {
        case 0: {
            const int32_t n = music->music_variable();
            // Zero is not stored, so an earlier saved number survives for mode 2.
            if (n != 0) music->store_saved_music(n);
            music->fade_music_volume(0, 0.3);
            return;
        }
        case 1:
            music->stop_scenario_music();
            return;
        case 2: {
            music->stop_scenario_music();
            int32_t saved = 0;
            // The scenario music is stopped in either case; without a section or with a saved 0
            // nothing follows it.
            if (music->saved_music(saved) && saved != 0) music->play_music_number(saved, 2, 100);
            return;
        }
        default:
            return;
    }
}

}  // namespace quenlow::Interface
