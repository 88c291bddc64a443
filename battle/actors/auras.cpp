/*
 * Builds the auras of actors, keeps them on their actor and switches them by code. A pulse aura
 * spawns particles at intervals, a resident aura steers one lasting effect, and the comic symbol
 * hands its work to a separate object. Pulse and resident auras ask `locate` on their ticks where
 * the actor is drawn and whether it shows, and hold the actor only weakly, so they go quiet once
 * it is gone. Normal time reaches them through `advance`, which respects pauses; the fast-forward
 * calls `tick` directly on the listed auras of pause-group actors.
 */
#include "battle/actors/auras.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "battle/actors/actor.h"
#include "battle/actors/actor_effects.h"
#include "battle/actors/decorations.h"
#include "battle/actors/implement.h"
#include "data/record_tables.h"
#include "effects/basic/effect_light.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/elements/aura_particles.h"
#include "effects/runtime/effect_view.h"
#include "engine/core.h"
#include "olib/float_utils.h"

namespace quenlow::Interface {

// Returned by reference and looked up again at each spawn, so a replaced function takes effect for
// auras that already exist. The pulse entry reorders its arguments: the particle function takes
// the colour second.
aura_spawners_t& aura_spawners() {
    static aura_spawners_t spawners{
        [](const vec3& c, float r, float s) { SpawnSmokeAuraParticle(c, r, s); },
        [](const vec3& c, float r, float s) { SpawnWateryAuraParticle(c, r, s); },
        [](const vec3& c, float r, float s) { SpawnRedAuraParticle(c, r, s); },
        [](const vec3& c, float r, float s, int32_t colour) { SpawnPulseAuraParticle(c, colour, r, s); }};
    return spawners;
}

std::vector<std::weak_ptr<aura_i>>& aura_i::fast_forward_list() {
    static std::vector<std::weak_ptr<aura_i>> list;
    return list;
}

namespace {

void prune(std::vector<std::weak_ptr<aura_i>>& list) {
    std::erase_if(list, [](const std::weak_ptr<aura_i>& w) { return w.expired(); });
}

// Pruning on each insertion keeps entries of dead auras from piling up between fast-forwards.
void list_for_fast_forward(const std::shared_ptr<aura_i>& aura) {
    auto& list = aura_i::fast_forward_list();
    prune(list);
    list.push_back(aura);
}

// 5 units times the record's width factor, the figure's horizontal factor and the actor's
// resizing: 0.8, 1 and 1.5 give 6. Without an actor, a record or a width factor the size is 5. An
// actor with a record must have its figure set.
float actor_size(const std::shared_ptr<actor_t>& actor) {
    if (!actor || actor->record() == nullptr) return 5.0f;
    const float w = actor->record()->read_f32(76);
    if (std::isnan(w)) return 5.0f;
    return 5.0f * w * actor->figure->horizontal * actor->height_factor;
}

int32_t alpha_byte(float alpha) {
    return std::clamp(float_to_i32(alpha * 255.0f), 0, 255);
}

}  // namespace

base_aura_t::base_aura_t(const std::shared_ptr<actor_t>& actor, float strength_value,
                         const singlyinf_t* record)
    : owner(actor), pause_group(actor && actor->pause_group), strength(strength_value) {
    // The size is taken once, here, so a later resize shows only when the aura is built again, as
    // `actor_t::modify` does. A NaN power factor means that the record's power is an absolute
    // size; otherwise it scales the actor's size.
    const float a = actor_size(actor);
    if (record) {
        size = std::isnan(record->power_factor()) ? record->power() : a * record->power_factor();
        depth = record->depth_offset();
    } else {
        size = a;
    }
}

// Returns 0 when the actor is gone, -1 when its alpha is 0.25 or less, and 1 when it shows. At 0
// no output is written and at -1 only alpha, so callers may use position and scale only at 1.
int32_t base_aura_t::locate(vec3& position, float& scale, float& alpha) const {
    auto actor = owner.lock();
    if (!actor) return 0;
    alpha = static_cast<float>(actor->figure->alpha());
    if (alpha <= 0.25f) return -1;
    position = actor->drawn_position;
    // The actor's resizing is already in `size`; only the figure's own factor is added.
    scale = actor->figure->size * size / 1.75f;
    auto implement = actor->implement.lock();
    if (implement && implement->layer_3d()) {
        const vec3 eye = core::camera_eye(implement->layer_3d()->second_camera);
        // Pulls the aura toward the eye by the figure's own pull plus the record's depth. Without
        // a 3D layer the drawn position stands as it is.
        pull_toward_camera(eye, position, scale, actor->figure->effective_pull() + depth);
    }
    return 1;
}

// Only auras of pause-group actors can be paused. After the holder's update its last entry
// decides; a missing holder or an empty list means not paused.
bool base_aura_t::is_paused() const {
    if (!pause_group) return false;
    auto actor = owner.lock();
    if (!actor) return false;
    auto holder = actor->invert_holder.lock();
    if (!holder) return false;
    holder->update();
    return !holder->entries.empty() && holder->entries.back().flag;
}

// ---- pulse auras -------------------------------------------------------------------------

pulse_aura_t::pulse_aura_t(const std::shared_ptr<actor_t>& actor, float strength_value, int32_t singly_id,
                           double period_value, spawn_t spawn_function)
    : aura_t(actor, strength_value, btSingly.find(singly_id)),
      period(period_value),
      spawn(std::move(spawn_function)) {}

void pulse_aura_t::advance(const inputter::state_t& s) {
    if (s.running && !is_paused()) tick(s.step);
}

// Spawns at most once per tick and restarts the full period, so overshoot is not carried over:
// period 0.1 with steps of 0.04 spawns on every third tick.
void pulse_aura_t::tick(double step) {
    timer -= step;
    if (timer > 0.0) return;
    vec3 position{};
    float scale = 0.0f, alpha = 0.0f;
    const int32_t r = locate(position, scale, alpha);
    if (r == 0) {
        // Subtracting a step from infinity leaves infinity, so the aura never looks for its lost
        // actor again.
        timer = std::numeric_limits<double>::infinity();
        return;
    }
    if (r == 1 && spawn) {
        // Particles of a pause-group actor stay field effects, so that a time stop holds them.
        interface_effect_scope scope(!pause_group);
        spawn(position, scale * strength);
    }
    // Also reached while the actor is hidden, so its visibility is checked again one period later.
    timer = period;
}

// ---- the resident aura ---------------------------------------------------------------------

resident_aura_t::resident_aura_t(const std::shared_ptr<actor_t>& actor, float strength_value,
                                 int32_t singly_id)
    : aura_t(actor, strength_value, btSingly.find(singly_id)), singly_id_(singly_id) {
    start_effect();
}

// Used by the constructor and again by `tick` to relight the effect. With no record, no actor or
// no effect from the runtime, `effect` stays null.
void resident_aura_t::start_effect() {
    const singlyinf_t* record = btSingly.find(singly_id_);
    if (!record) return;
    EffectRequest request;
    request.id = record->effect_id();
    request.power = 0.0f;
    float scale = 0.0f, alpha = 0.0f;
    const int32_t r = locate(request.position, scale, alpha);
    if (r == 0) return;
    hidden_ = r == -1;
    // A hidden actor's effect starts at power 0; `tick` gives it its place and scale once the
    // actor shows.
    request.power = r == 1 ? scale * strength : 0.0f;
    {
        interface_effect_scope scope(!pause_group);
        effect = PlayEffect(request);
    }
    if (!effect) return;
    effect->flags |= CEffect::kKeptByOwner;
    // Remembered because it decides who drives the effect: `tick` updates an unregistered one
    // itself, and takes a registered one that is no longer registered as ended.
    effect_registered = effect->registered();
    effect->SetAlpha(alpha_byte(alpha));
}

resident_aura_t::~resident_aura_t() {
    drop_effect();
}

void resident_aura_t::drop_effect() {
    if (!effect) return;
    // The effect may have left the runtime by itself, so it is unregistered only if still
    // registered. A second call does nothing.
    if (effect->registered()) effect->Unregister();
    effect.reset();
}

void resident_aura_t::advance(const inputter::state_t& s) {
    if (!s.running) return;
    // A paused unregistered effect gets a zero step: it stops ageing but still follows its actor.
    // For a registered effect the step is not used.
    tick(!effect_registered && is_paused() ? 0.0 : s.step);
}

void resident_aura_t::tick(double step) {
    if (!effect) {
        // An effect that its hidden actor's alpha 0 ended (the stairs' flower light, the
        // stairs out of sight) lights again when the actor shows: the stairs found
        // later stand with their light.
        vec3 position{};
        float scale = 0.0f, alpha = 0.0f;
        if (!restart_on_show_ || locate(position, scale, alpha) != 1) return;
        // Cleared before the start, so a failed start is not tried again on each tick.
        restart_on_show_ = false;
        hidden_ = false;
        start_effect();
        return;
    }
    if (effect_registered && !effect->registered()) {
        // `hidden_` still holds the previous tick's state: an effect that ended while hidden may
        // light again, one that ended in view stays off.
        restart_on_show_ = hidden_;
        drop_effect();
        return;
    }
    vec3 position{};
    float scale = 0.0f, alpha = 0.0f;
    const int32_t r = locate(position, scale, alpha);
    if (r == 0) {
        drop_effect();
        return;
    }
    hidden_ = r == -1;
    // Set for a hidden actor too, so that the effect fades with it; position and scale then keep
    // their last values.
    effect->SetAlpha(alpha_byte(alpha));
    if (r == 1) {
        effect->SetPosition(&position);
        effect->SetScale(scale * strength);
    }
    if (!effect_registered) {
        effect->time += step;
        if (!effect->Update(step)) drop_effect();
    }
}

// ---- the comic symbol ---------------------------------------------------------------------------

manpu_aura_t::manpu_aura_t(const std::shared_ptr<actor_t>& actor, float strength_value,
                           std::vector<int32_t> pictures)
    : aura_t(actor, strength_value, nullptr) {
    // Replaces the size that the base took from the actor; the symbol gets its strength as its own
    // size instead.
    size = 1.0f;
    depth = 0.0f;
    manpu = make_manpu(actor, std::move(pictures), strength_value);
}

void manpu_aura_t::set_strength(float value) {
    aura_t::set_strength(value);
    if (manpu) manpu->size = value;
}

// ---- switching ------------------------------------------------------------------------------

std::shared_ptr<aura_t> make_aura(const std::shared_ptr<actor_t>& actor, int32_t code, float strength) {
    struct pulse_row_t {
        int32_t singly;
        double period;
        pulse_aura_t::spawn_t spawn;
    };
    const auto pulse_colour = [](int32_t colour) {
        return [colour](const vec3& p, float s) {
            if (aura_spawners().pulse) aura_spawners().pulse(p, s, s, colour);
        };
    };
    // Binds a spawner member with a fixed size and a shift in world units, which does not grow
    // with the aura's scale.
    const auto with = [](auto member, float size, vec3 shift) {
        return [member, size, shift](const vec3& p, float s) {
            const auto& f = aura_spawners().*member;
            if (f) f({p.x + shift.x, p.y + shift.y, p.z + shift.z}, s, size);
        };
    };
    std::optional<pulse_row_t> row;
    // Only pulse auras have a row. Codes 4 and 8 are handled after the switch, and other codes
    // without a row give null.
    switch (code) {
        case 1:
            row = pulse_row_t{33, 0.1, with(&aura_spawners_t::smoke, 0.7f, {0, 0, 0})};
            break;
        case 2:
            row = pulse_row_t{36, 0.1, with(&aura_spawners_t::watery, 1.2f, {0, 0, 0})};
            break;
        case 3:
            row = pulse_row_t{37, 0.1, with(&aura_spawners_t::smoke, 0.7f, {0, 0, -1})};
            break;
        case 5:
            row = pulse_row_t{90, 0.075, with(&aura_spawners_t::red, 1.2f, {0, 0, 0})};
            break;
        case 6:
            row = pulse_row_t{91, 0.3, pulse_colour(4)};
            break;
        case 7:
            row = pulse_row_t{92, 0.3, pulse_colour(1)};
            break;
        case 9:
            row = pulse_row_t{93, 0.3, pulse_colour(3)};
            break;
        case 10:
            row = pulse_row_t{94, 0.3, pulse_colour(2)};
            break;
        case 11:
            row = pulse_row_t{95, 0.3, pulse_colour(6)};
            break;
        case 12:
            row = pulse_row_t{96, 0.3, pulse_colour(7)};
            break;
        default:
            break;
    }
    // `node` and `ticking` are views of the same object as `aura`. The angry aura sets neither, so
    // it is not added to the advancers or the fast-forward list here.
    std::shared_ptr<aura_t> aura;
    advancer::node_t* node = nullptr;
    std::shared_ptr<aura_i> ticking;
    if (row) {
        auto pulse = std::make_shared<pulse_aura_t>(actor, strength, row->singly, row->period, row->spawn);
        node = pulse.get();
        ticking = pulse;
        aura = pulse;
    } else if (code == 8) {
        aura = std::make_shared<angry_aura_t>(actor, strength);
    } else if (code == 4) {
        auto resident = std::make_shared<resident_aura_t>(actor, strength, 38);
        node = resident.get();
        ticking = resident;
        aura = resident;
    }
    if (!aura) return nullptr;
    // This shared pointer points at the node part but shares ownership with the whole aura, so no
    // second owner count arises.
    if (actor->core && node) actor->core->advancers.add(std::shared_ptr<advancer::node_t>(aura, node));
    if (aura->pause_group && ticking) list_for_fast_forward(ticking);
    return aura;
}

// Codes out of range are ignored. Switching on also stores the strength on the actor, where
// `set_aura_code` reads it for later rebuilds. Code 0 stores the strength but builds nothing.
void set_aura(actor_t& actor, int32_t code, float strength, bool on) {
    if (code < 0 || code >= kAuraCodeCount) return;
    if (!on) {
        actor.auras[static_cast<size_t>(code)].reset();
        return;
    }
    actor.aura_strength = strength;
    auto& slot = actor.auras[static_cast<size_t>(code)];
    slot.reset();  // the old aura goes before the new one starts its effect
    if (code != 0) slot = make_aura(actor.pre_shared_from_this(), code, strength);
}

void set_aura_code(actor_t& actor, int32_t code, bool on) {
    set_aura(actor, code, actor.aura_strength, on);
}

// Gives one entry per code in ascending order, with the largest strength and never less than 0:
// {5, 0.5}, {5, 0.8}, {2, -1} become {2, 0}, {5, 0.8}.
std::vector<std::pair<int32_t, float>> merge_aura_pairs(const std::vector<std::pair<int32_t, float>>& pairs) {
    std::map<int32_t, float> merged;
    for (const auto& [code, strength] : pairs) {
        float& v = merged.try_emplace(code, 0.0f).first->second;
        v = std::max(strength, v);
    }
    return {merged.begin(), merged.end()};
}

void apply_aura_pairs(actor_t& actor, const std::vector<std::pair<int32_t, float>>& pairs) {
    const auto merged = merge_aura_pairs(pairs);
    // Listed codes are built anew even if already on; codes only in the previous map go off. An
    // aura switched on by other means is in neither and stays. From a map of 2 and 5, a list of 5
    // alone rebuilds 5 and drops 2.
    for (int32_t code = 0; code < kAuraCodeCount; ++code) {
        const auto it =
            std::find_if(merged.begin(), merged.end(), [code](const auto& p) { return p.first == code; });
        if (it != merged.end())
            set_aura(actor, code, it->second, true);
        else if (actor.aura_map.count(code))
            set_aura(actor, code, 1.0f, false);
    }
    // Replaced only after the loop, which needs the previous map to know what to switch off.
    actor.aura_map = {merged.begin(), merged.end()};
}

// Runs one second, 30 steps of 1/30, at once. Auras tick before the effects update, so particles
// spawned in a step can already move in it.
void fast_forward_auras() {
    const uint32_t saved = EffectRunMask;
    constexpr double kStep = 1.0 / 30.0;
    auto& list = aura_i::fast_forward_list();
    for (int i = 0; i < 30; ++i) {
        prune(list);
        const auto live = list;  // a tick may add or drop auras
        for (const auto& weak : live)
            if (auto aura = weak.lock()) aura->tick(kStep);
        // Sets all bits of the mask but bit 1 for the update; the caller's mask returns after the
        // last step.
        EffectRunMask = 0xFFFFFFFDu;
        EffectView::Refresh();
        efEffect::CLight::ApplyAll();
        update_effects(kStep);
    }
    EffectRunMask = saved;
}

}  // namespace quenlow::Interface
