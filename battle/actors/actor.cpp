/*
 * Builds an actor's figure from its record and keeps it in step with the actor's own placement,
 * scale and holds. The constructor requests the figure, configures it and starts floating; later
 * moves, offset changes and the floating motion all pass through write_position, which leaves the
 * figure alone while it is carried. Scale factors, radar overrides and hold requesters are weak
 * references, so an effect ends through its owner letting go, and expired entries are pruned when
 * the list is next used. The destructor records the last placement for effects that still ask
 * about the unit.
 */
#include "battle/actors/actor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "battle/actors/hug.h"
#include "battle/actors/implement.h"
#include "battle/stratum/grid.h"
#include "data/record_tables.h"
#include "engine/core.h"
#include "graphics/d3d_app.h"
#include "olib/xorshift.h"

namespace quenlow::Interface {

namespace d3d = platform::d3d;

namespace {

// One NaN coordinate is enough to count the position as not given.
bool any_nan(const vec3& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

// Fixed-orientation figures face 270 degrees plus or minus 60 in steps of 10.
float random_yaw_base() {
    static Xorshift::xorshift_t<64> engine;
    // r runs from 0 to 12, so r - 6 gives -6 to 6 steps of 10 degrees (0.17453292 rad) around 270
    // degrees (4.712389 rad): 0 gives 210 degrees, 6 gives 270 and 12 gives 330.
    const int32_t r = Xorshift::uniform_int<int32_t>(engine, 0, 12);
    return static_cast<float>(r - 6) * 0.17453292f + 4.712389f;
}

// Record names are ASCII: only the letters a to z change.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

const actorinf_t* find_actorinf(int32_t id) {
    return btActor.find(id);
}

const std::string& anime_state_name(int32_t state) {
    static const std::string names[10] = {"",     "STAND",  "HUNGRY", "FREEZE", "DAMAGE",
                                          "DEAD", "CHARGE", "CAST",   "DAMAGE", "RUN"};
    static const std::string none;
    // The unsigned cast lets one comparison reject negatives too: -1 becomes 4294967295 and yields
    // the empty name. Both strings are static, so the returned reference stays valid.
    const auto index = static_cast<uint32_t>(state);
    return index < 10 ? names[index] : none;
}

vec3 cell_world(stratum::cell_t cell) {
    return stratum::cell_to_world3(cell);
}

std::shared_ptr<figure_t> make_actor_puppet(const actor_record_t& record, bool pause_group, float size,
                                            bool other_byte, bool option,
                                            const std::shared_ptr<puppet::scene_i>& scene) {
    figure_request_t request;
    request.scene = scene;
    request.size = size * record.base_size();
    request.pause_group = pause_group;
    request.kind = static_cast<char>(record.kind());
    // Numbered models are described by number and two model values alone, so this branch returns
    // before any path is built; other_byte has no effect on them.
    if (record.kind() == 'E') {
        request.model_number = record.number();
        request.model_a = record.model_a();
        request.model_b = record.model_b();
        request.flag_a = !option;
        return make_figure(request);
    }
    if (record.kind() == 'M') {
        // The name comes from the record, bounded by its field; the file layer confines
        // the resulting path to the game's folders.
        request.path = upper((record.model_a() < 0.0f ? "OBJ\\" : "ENEMY\\") + record.name());
    } else if (record.kind() == 'S' && record.number() == -1) {
        request.path = "BATTLE\\ITEM";
    } else {
        char path[32];
        // Number 7 gives UNIT\CH007. Even an eleven-character int fits the buffer with its prefix
        // and terminator.
        std::snprintf(path, sizeof path, "UNIT\\CH%03d", record.number());
        request.path = path;
    }
    request.flag_a = !other_byte;
    request.flag_b = !option;
    return make_figure(request);
}

void set_up_figure(figure_t& figure, const actor_record_t& record, float size, double shadow_value) {
    // The height offset grows with the size, the depth offset does not.
    figure.pivot = {0.0f, record.height_offset() * size, record.depth_offset()};
    figure.floor_clip = 0.01f;
    // NaN means the record sets no pull, and the figure keeps the one it has.
    if (!std::isnan(record.camera_pull())) figure.camera_pull = record.camera_pull();
    if (record.shadow_size() > 0.0f) {
        figure.shadow_size = record.shadow_size();
        figure.shadow_value = static_cast<float>(shadow_value);
        // The opposite sign cancels the depth offset put into the pivot above.
        figure.shadow_offset = {0.0f, 0.0f, -record.depth_offset()};
    }
}

// Initialisers read members set before them: drawn_position uses placement_offset, marker_kind
// uses record_ and creation_marker_kind uses marker_kind, so the declaration order in the class
// matters. The offset shifts larger units by 2.5 per extra cell: 1 cell gives 0, 2 cells give
// (2.5, 0, -2.5), 3 cells give (5, 0, -5).
actor_t::actor_t(const std::shared_ptr<actor_t>& self, implement_t& owner, const unit_actor_init_t& init,
                 const actorinf_t* record, vec3 position, float angle)
    : implement(owner.weak_from_this()),
      core(owner.core),
      other_byte(init.other_byte),
      shadow_value(init.shadow_value),
      placement_offset{static_cast<float>(init.cells - 1) * 2.5f, 0.0f,
                       -static_cast<float>(init.cells - 1) * 2.5f},
      drawn_position(placement_offset),
      can_hide(init.can_hide),
      record_key(init.record_key),
      record_{record},
      size_at_creation(init.size),
      current_size(init.size),
      unit(init.unit),
      cells(init.cells),
      marker_kind(record_.has(kNoGauge) ? 3 : init.marker_kind),
      creation_marker_kind(marker_kind),
      pause_group(init.pause_group) {
    marker_remembered = marker_kind == 13;
    // Set before anything below needs weak_from_this, as set_floating does.
    _weak_this = self;
    figure = make_actor_puppet(record_, pause_group, init.size, other_byte, true, owner.puppet_scene);
    figure->lies_on_floor = init.lies_on_floor;
    if (record_.has(kFixedOrientation)) yaw_base = random_yaw_base();
    const std::string passive = record_.passive_name();
    if (!passive.empty())
        creation_keep.push_back(
            figure->request_passive(upper(passive), static_cast<int32_t>(0x80007FFFu), 1));
    // Without a position, ground stays at the origin and the figure is not placed here; a later
    // set_position does it.
    if (!any_nan(position)) {
        ground = position;
        drawn_position = ground + placement_offset;
        figure->position = drawn_position;
    }
    if (!std::isnan(angle))
        figure->facing = yaw_base + angle;
    else if (yaw_base != 0.0f)
        figure->facing = yaw_base;
    set_up_figure(*figure, record_, init.size, init.shadow_value);
    if (record_.kind() == 'M' || record_.kind() == 'm') {
        // The actor owns the figure and the figure owns this hook, so a strong capture would be a
        // cycle that keeps both alive.
        std::weak_ptr<actor_t> weak = self;
        figure->draw_hook = [weak](int32_t phase) {
            auto a = weak.lock();
            return a && a->dark_hook(phase);
        };
    }
    figure->apply();
    direction_angle = figure->facing;
    tilt = figure->tilt;
    set_floating(record_.has(kFloating));
    // A cell left unset equals the initial last_cell, so the call returns at once and cell_link
    // stays -2.
    set_cell(init.cell);
}

actor_t::~actor_t() {
    // A carry of this actor lowers and lets go; the carrier keeps no reference to it.
    if (auto h = hug.lock()) h->end(false);
    // A residuum is left only while the implement object and its map exist, and an entry already
    // there for the unit is not replaced.
    if (auto owner = implement.lock(); owner && owner->residua) {
        auto& map = *owner->residua;
        if (map.find(unit) == map.end()) {
            residuum_t r;
            r.record_ = record_.record;
            r.drawn_ = drawn_position;
            r.ground_ = ground;
            r.scale_ = {figure->horizontal, figure->vertical};
            r.pull_ = figure->effective_pull();
            map.emplace(unit, r);
        }
    }
    while (!creation_keep.empty()) creation_keep.pop_back();
    // The figure is shared and may outlive the actor, so it must not keep the actor's hook.
    figure->draw_hook = nullptr;
}

// The two phases must come as a pair around one draw. Phase 0 saves and changes the device state,
// setting a flag for each change; the other phase restores just what is flagged, so it does
// nothing if the darkness was inactive.
bool actor_t::dark_hook(int32_t phase) {
    d3d::Device* device = D3DDevice();
    if (!device) return false;
    if (phase == 0) {
        auto owner = implement.lock();
        const dark_light_t dark = owner && owner->cockpit ? owner->cockpit->dark_light() : dark_light_t{};
        if (!dark.active) return false;
        int32_t enabled = 0;
        if (d3d::Succeeded(device->GetLightEnable(static_cast<uint32_t>(dark.slot), &enabled)) && enabled) {
            saved_light_slot = dark.slot;
            device->LightEnable(static_cast<uint32_t>(dark.slot), false);
            light_switched_off = true;
        }
        if (d3d::Succeeded(device->GetRenderState(d3d::rs::kAmbient, &saved_ambient)) &&
            saved_ambient != dark.base_ambient) {
            ambient_changed = true;
            device->SetRenderState(d3d::rs::kAmbient, dark.base_ambient);
        }
        return false;
    }
    if (ambient_changed) {
        device->SetRenderState(d3d::rs::kAmbient, saved_ambient);
        ambient_changed = false;
    }
    if (light_switched_off) {
        // Uses the slot saved in phase 0, not the current dark light, which may have changed or
        // ended in between.
        device->LightEnable(static_cast<uint32_t>(saved_light_slot), true);
        light_switched_off = false;
    }
    return false;
}

const float* actor_t::scale() const {
    // The pointer leads into a cache that the next call overwrites; copy the two values to keep
    // them.
    scale_cache_ = {figure->horizontal, figure->vertical};
    return scale_cache_.data();
}

void actor_t::remove_attachment(const std::shared_ptr<void>& attachment) {
    auto it = std::find(attachments.begin(), attachments.end(), attachment);
    if (it != attachments.end()) attachments.erase(it);
}

void actor_t::adopt_pending_node(std::shared_ptr<void> node) {
    if (node) attachments.push_back(std::move(node));
}

// ---- placement ------------------------------------------------------------------

void actor_t::write_position() {
    // drawn_position is updated even during a carry, so position queries follow the ground while
    // the carry places the figure. With ground (10, 0, 10) and a two-cell offset it becomes (12.5,
    // 0, 7.5).
    drawn_position = ground + placement_offset;
    if (!is_carried()) {
        figure->position = drawn_position;
        figure->apply();
    }
}

void actor_t::set_position(const vec3& p) {
    // NaN never compares equal, so it would pass this test and be written; callers must give real
    // coordinates.
    if (p.x == ground.x && p.y == ground.y && p.z == ground.z) return;
    ground = p;
    write_position();
}

void actor_t::apply_offset() {
    // For use after changing placement_offset: set_position would return early because the ground
    // is the same.
    write_position();
}

void actor_t::set_cell(stratum::cell_t cell) {
    // This looks up the cell link again only when the cell changes; it does not move the figure.
    if (cell.x == last_cell.x && cell.z == last_cell.z) return;
    last_cell = cell;
    if (auto owner = implement.lock()) cell_link = owner->cell_link_at(cell);
}

void actor_t::set_direction(int32_t direction, float tilt_sign, bool set_tilt, bool refresh) {
    // For a fixed or carried figure the tilt and direction are still stored in the actor, but the
    // figure is not turned.
    const bool fixed = record_.has(kFixedOrientation) || is_carried();
    if (set_tilt) {
        // The factor is one degree in radians, so a sign of 1 tilts by one degree.
        tilt = tilt_sign * 0.017453292f;
        if (!fixed) {
            figure->tilt = tilt;
            if (refresh) figure->refresh();
        }
    }
    // The cast turns negative directions into large numbers, which leave the facing alone. Each
    // step is 45 degrees: direction 2 gives pi/2.
    if (static_cast<uint32_t>(direction) < 8u) {
        direction_angle = static_cast<float>(direction) * (2.0f * std::numbers::pi_v<float>)*0.125f;
        if (!fixed) {
            figure->facing = direction_angle + yaw_base;
            if (refresh) figure->refresh();
        }
    }
}

// ---- scale --------------------------------------------------------------------

void actor_t::apply_scale() {
    // The result is the product of base_scale and every live factor, for example 1.0 * 0.5 * 1.2 =
    // 0.6; expired factors are erased on the way.
    float s = base_scale;
    for (auto it = scale_factors.begin(); it != scale_factors.end();) {
        if (auto f = it->lock()) {
            s *= *f;
            ++it;
        } else {
            it = scale_factors.erase(it);
        }
    }
    figure->horizontal = figure->vertical = s;
    figure->apply();
}

// The list holds the factor weakly, so it counts while the caller keeps the pointer. Changing or
// dropping it shows at the next apply_scale; a value of 1 changes nothing and skips that work.
std::shared_ptr<float> actor_t::add_scale_factor(float value) {
    auto factor = std::make_shared<float>(value);
    scale_factors.push_back(factor);
    if (value != 1.0f) apply_scale();
    return factor;
}

float actor_t::height() const {
    const float h = record_.height_factor();
    // A record without a height value gives a plain 1, whatever the scale.
    if (std::isnan(h)) return 1.0f;
    return figure->vertical * h * height_factor;
}

// ---- floating -----------------------------------------------------------------

void actor_t::set_floating(bool on) {
    if (!on) {
        floating.reset();
        return;
    }
    // A new node starts at t = 0, so the motion begins at its lowest point each time.
    floating = std::make_shared<floating_t>(weak_from_this());
    if (core) core->advancers.add(floating);
}

void actor_t::floating_t::advance(const inputter::state_t& state) {
    if (!state.running) return;
    auto a = actor.lock();
    if (!a) return;
    t += state.step;
    // The height swings between 0.1 (t = 0) and 2.1 (t = pi), so a floating figure stays above its
    // ground position.
    a->placement_offset.y = static_cast<float>(1.0 - std::cos(t) + 0.1);
    a->apply_offset();
}

// ---- take-along holders ------------------------------------------------------------

void actor_t::take_along_holder_t::update() {
    while (!entries.empty() && entries.back().requester.expired()) entries.pop_back();
}

namespace {

template <class MakeToken>
void hold_entry(core::core_t* core, std::weak_ptr<actor_t::take_along_holder_t>& slot,
                const std::shared_ptr<void>& requester, bool flag, MakeToken make_token) {
    auto holder = slot.lock();
    if (holder) {
        // A holder that is no longer attached is replaced, even if something still keeps it alive.
        // The slot is weak, so the new holder depends on its registration to live past this call.
        auto reg = holder->registration.lock();
        if (!reg || !reg->attached()) holder.reset();
    }
    if (!holder) {
        if (!core) return;
        holder = std::make_shared<actor_t::take_along_holder_t>();
        holder->registration = core::TAKE_ALONG_HOLDER::make_take_along(*core, holder);
        slot = holder;
    } else {
        // Pruning works from the back and stops at the first live requester, so it must happen
        // before the new entry is pushed, which would shield expired ones behind it.
        holder->update();
    }
    // The token is made only once a holder is there, and its reference goes when the entry is
    // popped.
    holder->entries.push_back({requester, flag, make_token()});
}

}  // namespace

void actor_t::hold_invert_color(const std::shared_ptr<void>& requester, bool flag) {
    // A null requester would count as expired at once, so it is turned away here.
    if (!requester) return;
    hold_entry(core, invert_holder, requester, flag, [&] { return figure->add_invert_token(flag); });
}

void actor_t::hold_stop_passive(const std::shared_ptr<void>& requester) {
    if (!requester) return;
    hold_entry(core, stop_passive_holder, requester, false,
               [&] { return figure->request_passive(anime_state_name(3), 3, 0); });
}

void actor_t::hold_parts(const std::shared_ptr<void>& requester, bool freeze) {
    if (!requester) return;
    // The inversion is held in both cases, with freeze as its flag; the animation is stopped only
    // when freezing.
    hold_invert_color(requester, freeze);
    if (freeze) hold_stop_passive(requester);
}

}  // namespace quenlow::Interface

namespace quenlow::Interface {

std::pair<std::shared_ptr<vec3>, vec3> actor_t::radar_position() {
    // Expired overrides are popped from the back until a live one is found. Returning its
    // shared_ptr with the value keeps that override alive for the caller; with none left, the
    // drawn position is used.
    while (!radar_overrides.empty()) {
        if (auto p = radar_overrides.back().lock()) return {p, *p};
        radar_overrides.pop_back();
    }
    return {nullptr, drawn_position};
}

}  // namespace quenlow::Interface
