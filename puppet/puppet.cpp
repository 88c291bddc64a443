// The puppet object: construction, the animation timeline with its events and parts,
// passive animations and the per-frame step.
#include "puppet/puppet.h"

#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "graphics/render_scopes.h"
#include "olib/float_utils.h"

namespace quenlow::puppet {

namespace d3d = platform::d3d;

namespace {

// Sub-steps of a 3D part are at most this long, so that turns and cross-fades stay smooth.
constexpr double kLongest3dStep = 0.02;
// How long a follow-up passive outlives its active animation.
constexpr double kFollowHold = 0.1;
// Restarting passives inside their own start nest no deeper than this (a timeline
// that ends at once would otherwise restart itself without end).
constexpr int32_t kMaxPassiveDepth = 4;

// Ignores case, so requests for "Stand" and "STAND" share one passive.
bool SameName(const name_t& a, const name_t& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

// ---- making ----------------------------------------------------------------------------------

implement_t::implement_t(puppet_t* owner, const std::shared_ptr<scene_i>& scene, char letter,
                         const counted_string_t& name, float puppet_scale, bool fast_turn,
                         std::unique_ptr<holder_t> part)
    : scale(puppet_scale), scene_(scene), letter_(letter), owner_(owner) {
    priority = 0x7FFFFFFA;
    table_ = shared_t::get();
    // The definition belongs to the table, so table_ is set first. It must also come before the
    // part, since make_part takes its model flag and style from here.
    definition_ = &table_->definition(letter, table_->intern(name));
    part_ = part ? std::move(part)
                 : make_part(letter, name, fast_turn, definition_->model, definition_->style, this);
    // A plain pointer back to the owner, through which the part asks is_inverted while drawing.
    // The puppet owns the part, so the pointer does not outlive its target.
    part_->invert = this;
}

// Released by hand while the other members still exist: the state points into the table's
// animations, and the part points back to this object.
implement_t::~implement_t() {
    pending_negative_.reset();
    state_.reset();
    part_.reset();
}

puppet_t implement_t::create(puppet_t* owner, const std::shared_ptr<scene_i>& scene, char letter,
                             const counted_string_t& name, float scale, bool fast_turn, bool no_register,
                             std::unique_ptr<holder_t> part) {
    auto p = std::make_shared<implement_t>(owner, scene, letter, name, scale, fast_turn, std::move(part));
    // Requested here and not in the constructor, because starting an animation may call
    // weak_from_this, which yields nothing until a shared_ptr owns the object. The handles are
    // stored because passives_ holds weak references; dropping one would end its passive.
    p->basic_ = p->request_passive(counted_string_t::from_cstr("BASIC"), kBasicPriority, true);
    p->stand_ = p->request_passive(counted_string_t::from_cstr("STAND"), kStandPriority, true);
    if (scene && !no_register) {
        scene->add_render(p);
        scene->add_step(p);
    }
    return {p, p.get()};
}

// Unlike create, it requests no passives, because the effect part starts from its own request when
// drawn. The part is handed in ready-made, so make_part is not used; number 5 gives the name
// ".EFFECT_5".
puppet_t implement_t::create_effect(puppet_t* owner, const std::shared_ptr<scene_i>& scene, int32_t number,
                                    bool world, int32_t element, float scale, float param1, float param2,
                                    bool no_register) {
    counted_string_t name;
    name.format(".EFFECT_%d", number);
    auto part = std::make_unique<effect_t>(number, world, element, param1, param2);
    auto p = std::make_shared<implement_t>(owner, scene, 'E', name, scale, false, std::move(part));
    if (scene && !no_register) {
        scene->add_render(p);
        scene->add_step(p);
    }
    return {p, p.get()};
}

// Builds a second puppet around a clone of the part. An empty handle comes back when the part
// cannot be cloned. If the scene is gone, the copy is still made, but without shadow or
// registration.
puppet_t implement_t::duplicate(puppet_t* owner) {
    std::unique_ptr<holder_t> copy = part_->clone();
    if (!copy) return {};
    auto scene = scene_.lock();
    auto p = std::make_shared<implement_t>(owner, scene, letter_, counted_string_t(), scale, false,
                                           std::move(copy));
    // Replaces the definition that the constructor looked up for the empty name; the locaters and
    // animations used below depend on it.
    p->definition_ = definition_;
    p->priority = 0;
    p->passives_ = passives_;
    p->passives_dirty_ = true;
    p->base_position = base_position;
    p->local_offset = local_offset;
    p->horizontal_scale = horizontal_scale;
    p->vertical_scale = vertical_scale;
    p->colour = colour;
    p->brightness = brightness;
    p->alpha_factor = alpha_factor;
    p->colour_mods_ = colour_mods_;
    p->brightness_mods_ = brightness_mods_;
    p->alpha_mods_ = alpha_mods_;
    p->front_overrides_ = front_overrides_;
    p->current_front_ = current_front_;
    p->default_front_ = default_front_;
    p->anime_front_ = anime_front_;
    p->extra_front_ = extra_front_;
    p->front_in_effect_ = front_in_effect_;
    p->ground_height = ground_height;
    p->stand_ = stand_;
    p->basic_ = basic_;
    if (shadow_ && scene) {
        // Locaters are bound to one puppet, so the copy makes its own from the definition's
        // indices. Those that cannot be made are left out.
        std::vector<std::unique_ptr<locater_t>> locaters;
        for (uint32_t index : definition_->shadows)
            if (auto l = p->make_locater(static_cast<int32_t>(index))) locaters.push_back(std::move(l));
        p->shadow_ = std::make_shared<shadow_t>(shadow_batch(scene.get()), shadow_->offset,
                                                std::move(locaters), shadow_->darkness, shadow_->size);
    }
    // The timeline state is not copied, so a passive has to be started for the copy. It is forced,
    // and comes after passives_ and definition_ are in place, since both are read here. An active
    // animation of the original is not carried over.
    p->update_passive(true);
    if (scene) {
        scene->add_render(p);
        scene->add_step(p);
    }
    return {p, p.get()};
}

// ---- animations ----------------------------------------------------------------------------------

anime_inf_t& implement_t::find_anime(const name_t& name, bool passive) {
    // The table gets a way to ask the part for lengths, as it has no access to sprites or models
    // itself. The reference points into the table.
    return table_->find_anime(letter_, *definition_, name, passive,
                              [this](const name_t& n) { return part_->variant_length(n); });
}

double implement_t::get_anime_length(const name_t& name) {
    const anime_inf_t& anime = find_anime(name, false);
    // The time of the last timeline entry, which is not the same as record.length, the value
    // make_state uses for the end.
    return anime.timeline.empty() ? 0.0 : anime.timeline.rbegin()->first;
}

// Builds the playing copy of a timeline. It holds pointers only and is used up as entries come
// due, so the table's animation stays whole for the next play, and must outlive the state.
std::unique_ptr<anime_state_t> implement_t::make_state(anime_inf_t& anime, double minimum_length) const {
    auto state = std::make_unique<anime_state_t>();
    for (const auto& [time, part] : anime.timeline)
        state->parts.emplace(time, (part.flags & anime_part_t::kEndMarker) ? nullptr : &part);
    for (const auto& [time, event] : anime.events) state->events.emplace(time, event.get());
    const double minimum = std::isnan(minimum_length) ? 0.0 : minimum_length;
    // The minimum can lengthen the run but not shorten it: length 1.2 with minimum 2 ends at 2,
    // and with minimum 1 at 1.2. NaN counts as no minimum.
    state->end_time = std::max(anime.record.length, minimum);
    return state;
}

void implement_t::set_state(std::unique_ptr<anime_state_t> state) {
    state_ = std::move(state);
    // Every replacement changes the serial. advance_state compares it after each call that may
    // start something else, since its own state pointer is dangling by then.
    ++state_serial_;
}

// Makes a state current and applies what is due at time 0. The result tells whether a part
// actually started; on false the callers turn to another animation.
bool implement_t::start(anime_inf_t& anime, std::unique_ptr<anime_state_t> state) {
    anime_front_ = anime.front_offset;
    const float front = std::isnan(anime_front_) ? default_front_ : anime_front_;
    if (front != current_front_) {
        current_front_ = front;
        recompute_front_offset();
    }
    // Read before the move below empties the pointer.
    const bool active = state->active;
    set_state(std::move(state));
    if (active) {
        follow_.reset();
        if (!anime.follow.empty()) {
            // Requested after set_state, so request_passive meets the new active state, not the
            // old one. follow_ holds the handle that keeps this passive alive; step drops it 0.1
            // seconds after the active animation is over.
            if (auto handle = request_passive(anime.follow, nullptr, 0, false))
                follow_ = follow_t{handle, kFollowHold};
        }
    }
    return advance_state(0);
}

// Plays all that has come due, events before parts and each in order of time. A step of 0.5 over
// parts at 0.1 and 0.3 applies both, and the later one remains.
bool implement_t::advance_state(double dt) {
    anime_state_t* st = state_.get();
    if (!st) return false;
    const uint32_t serial = state_serial_;
    st->elapsed += dt;
    while (!st->events.empty() && st->elapsed >= st->events.begin()->first) {
        const event_t* event = st->events.begin()->second;
        // Removed before firing, because an event can replace the state and free the map. The
        // event itself belongs to the table and stays valid.
        st->events.erase(st->events.begin());
        fire(*event);
        if (state_serial_ != serial) return false;
    }
    bool result = false;
    while (!st->parts.empty() && st->elapsed >= st->parts.begin()->first) {
        const anime_part_t* part = st->parts.begin()->second;
        st->parts.erase(st->parts.begin());
        // apply_part stands on the left so that it runs even when an earlier part has already
        // succeeded.
        if (part) result = apply_part(part) || result;
        if (state_serial_ != serial) return result;
        // A random phase is for the first entry alone; later parts must begin where the timeline
        // puts them.
        st->random_phase = false;
        // An entry at DBL_MAX or beyond is never reached, so a timeline with nothing else left
        // already counts as finished.
        st->finished = st->parts.empty() || (st->parts.size() == 1 && st->parts.begin()->first >= DBL_MAX);
    }
    if (!st->parts.empty()) return result;
    // The state may be replaced in this call, so st must not be used after it.
    if (st->elapsed >= st->end_time) apply_part(nullptr);
    return result;
}

// Null stands for the end of the timeline. An active animation hands over to the passives, a
// restarting passive is started afresh, and anything else clears the state and stops the part. It
// needs a state to be present.
bool implement_t::apply_part(const anime_part_t* part) {
    if (!part) {
        if (state_->active) {
            update_passive(false);
        } else if (state_->restart) {
            update_passive(true);
        } else {
            set_state(nullptr);
            part_->stop();
        }
        return false;
    }
    // A part without a name is a deliberate stop and counts as applied, so start reports success.
    if (!(part->flags & anime_part_t::kName)) {
        part_->stop();
        return true;
    }
    const double start = (part->flags & anime_part_t::kStart) ? part->start : 0.0;
    // The count is tested before the start, because a counted play also takes the offset; the
    // other order would lose the count.
    if (part->flags & anime_part_t::kCount) return part_->play_count(part->name, start, part->count());
    if (part->flags & anime_part_t::kStart) return part_->play_from(part->name, part->start);
    return part_->play(part->name, state_->random_phase);
}

// Plays an animation over the passives. The record is returned on failure too, after the passives
// have been given their turn.
std::pair<bool, const anime_inf_t::record_t*> implement_t::play(const name_t& name, bool,
                                                                double minimum_length) {
    anime_inf_t& anime = find_anime(table_->intern(name), false);
    auto state = make_state(anime, minimum_length);
    state->active = true;
    if (!start(anime, std::move(state))) {
        update_passive(false);
        return {false, &anime.record};
    }
    // Forgotten so that the passives are chosen anew when this animation ends. If it already ended
    // inside start, a passive may be running by now, and that one must stay current.
    if (active_playing()) current_passive_.reset();
    return {true, &anime.record};
}

// The returned handle is the request: the passive lasts as long as someone holds it, since
// passives_ keeps only a weak reference. A live request with the same name, priority and flag is
// shared.
std::shared_ptr<passive_t> implement_t::request_passive(const name_t& name,
                                                        const passive_callback_i* callback,
                                                        int32_t priority_value, bool flag) {
    if (name.empty()) return std::make_shared<passive_t>();  // a dummy nobody plays
    for (const auto& weak : passives_) {
        auto p = weak.lock();
        if (p && p->random_phase == flag && p->priority == priority_value && SameName(p->name, name))
            return p;
    }
    auto p = std::make_shared<passive_t>();
    p->name = table_->intern(name);
    if (callback) p->callback = callback->clone();
    p->priority = priority_value;
    p->random_phase = p->restart = flag;
    // Put in front, so that after the stable sort the newest request comes first among those of
    // equal priority.
    passives_.push_front(p);
    passives_dirty_ = true;
    // An active animation is not disturbed; the new passive is considered when that ends.
    if (!active_playing()) update_passive(false);
    return p;
}

// Starts the live passive of highest priority that can play. Without force, the current one runs
// on undisturbed if it is still first in line.
void implement_t::update_passive(bool force) {
    // start can reach the end of a timeline at once and call back here. Four calls may be nested;
    // a fifth returns without doing anything, and the guard counts down on every way out.
    if (passive_depth_ >= kMaxPassiveDepth) return;
    ++passive_depth_;
    struct depth_guard {
        int32_t& d;
        ~depth_guard() { --d; }
    } guard{passive_depth_};

    if (state_) state_->active = false;
    if (passives_dirty_) {
        passives_dirty_ = false;
        // Expired entries must go before the sort, whose comparison dereferences lock() without a
        // test.
        passives_.erase(
            std::remove_if(passives_.begin(), passives_.end(), [](const auto& w) { return w.expired(); }),
            passives_.end());
        std::stable_sort(passives_.begin(), passives_.end(), [](const auto& a, const auto& b) {
            return a.lock()->priority > b.lock()->priority;
        });
    }
    const std::shared_ptr<passive_t> current = current_passive_.lock();
    // Set when a failed start replaced the state the current passive was running.
    bool replaced = false;
    const std::deque<std::weak_ptr<passive_t>> walk = passives_;  // a start may request more
    for (const auto& weak : walk) {
        const std::shared_ptr<passive_t> p = weak.lock();
        if (!p) continue;
        if (!force && current && !replaced) {
            if (p == current) return;
            // A different handle that asks for exactly the same thing also counts as the current
            // one, so the animation does not jump back to its beginning. With a callback on either
            // side they are not treated as equal.
            if (p->priority == current->priority && p->random_phase == current->random_phase &&
                p->restart == current->restart && SameName(p->name, current->name) && !p->callback &&
                !current->callback)
                return;
        }
        anime_inf_t& anime = find_anime(p->name, true);
        auto state = make_state(anime, 0);
        state->random_phase = p->random_phase;
        state->restart = p->restart;
        state->passive = p;
        if (start(anime, std::move(state))) {
            current_passive_ = p;
            return;
        }
        // The failed attempt has already replaced the running state. If A ranks above the current
        // B and cannot start, B must be started again, so the early returns no longer apply.
        replaced = true;
    }
    // Nothing could start, so no state is left over and the part stops.
    set_state(nullptr);
    part_->stop();
    current_passive_.reset();
}

void implement_t::stop_current() {
    if (active_playing()) update_passive(false);
}

// ---- events ----------------------------------------------------------------------------------------

void implement_t::fire(const event_t& event) {
    switch (event.kind) {
        case event_t::kSound: {
            const auto& e = static_cast<const sound_t&>(event);
            if (play_event_sound) play_event_sound(e.sound.c_str(), e.volume);
            return;
        }
        case event_t::kSmoke: {
            const auto& e = static_cast<const smoke_t&>(event);
            // Smoke rises from a named point of the part. When that point cannot be made, or no
            // service is installed, the event passes without effect.
            std::unique_ptr<locater_t> locater = make_locater(e.locater);
            if (!locater || !effect_service) return;
            effect_service->spawn_grey_smoke(locater->position(), scale * horizontal_scale * e.size, e.cloud);
            return;
        }
        case event_t::kCallback: {
            const auto& e = static_cast<const callback_t&>(event);
            if (event_sink && owner_) {
                // Copied out first, so the call into foreign code depends on nothing in the event.
                // The sink may start another animation, which advance_state notices by the serial.
                const int number = e.number;
                const double value = e.value;
                event_sink(owner_, number, value);
            }
            return;
        }
    }
}

// ---- locaters and offsets ----------------------------------------------------------------------------

std::unique_ptr<locater_t> implement_t::make_locater(const char* name) {
    if (!name || !*name || !part_) return nullptr;
    // The locater is given a weak reference, so holding one does not keep the puppet alive.
    return part_->make_locater(weak_from_this(), name);
}

std::unique_ptr<locater_t> implement_t::make_locater(int32_t index) {
    // Indices come from the definition's data; negative or too large ones give null, like an empty
    // name.
    if (index < 0 || static_cast<size_t>(index) >= definition_->locaters.size()) return nullptr;
    return make_locater(definition_->locaters[static_cast<size_t>(index)].c_str());
}

// The largest live override wins over the animation's and the default offset. Overrides of 2, NaN
// and 5 give 5; with none left, or only NaN, current_front_ applies. Expired entries are removed
// in the same pass.
void implement_t::recompute_front_offset() {
    float best = std::numeric_limits<float>::quiet_NaN();
    std::erase_if(front_overrides_, [&](const std::weak_ptr<float>& w) {
        const auto v = w.lock();
        if (!v) return true;
        if (!std::isnan(*v) && (std::isnan(best) || *v > best)) best = *v;
        return false;
    });
    front_in_effect_ = std::isnan(best) ? current_front_ : best;
}

void implement_t::set_front_offset(float default_value, float extra_value) {
    // NaN leaves the default unchanged, whereas a NaN extra value resets the extra to 0. An offset
    // given by the running animation still goes before the default.
    if (!std::isnan(default_value)) default_front_ = default_value;
    extra_front_ = std::isnan(extra_value) ? 0.0f : extra_value;
    current_front_ = std::isnan(anime_front_) ? default_front_ : anime_front_;
    recompute_front_offset();
}

void implement_t::add_front_offset_override(const std::shared_ptr<float>& value) {
    front_overrides_.push_back(value);
    recompute_front_offset();
}

void implement_t::add_colour_modifier(const std::shared_ptr<std::array<float, 4>>& rgba) {
    if (!colour_mods_) colour_mods_.emplace();
    colour_mods_->push_back(rgba);
}

void implement_t::add_brightness_modifier(const std::shared_ptr<float>& value) {
    if (!brightness_mods_) brightness_mods_.emplace();
    brightness_mods_->push_back(value);
}

void implement_t::add_alpha_modifier(const std::shared_ptr<double>& value) {
    if (!alpha_mods_) alpha_mods_.emplace();
    alpha_mods_->push_back(value);
}

void implement_t::add_invert_flag(const std::shared_ptr<bool>& value) {
    invert_flags_.push_back(value);
}

void implement_t::set_render_callback(render_callback_t callback) {
    render_callback_ = std::move(callback);
    // Told after the new callback is stored, so a part that reads it back sees the new one.
    part_->render_callback_changed();
}

// ---- the step ------------------------------------------------------------------------------------------

void implement_t::advance(const inputter::state_t& state) {
    // While the clock is not running, neither the timeline nor the part moves.
    if (!state.running) return;
    step(state.step);
}

// One frame: offsets and the follow-up passive first, then timeline and part together in
// sub-steps.
void implement_t::step(double dt) {
    const auto keep = shared_from_this();  // an event sink may drop the owner's handle
    // Repeated for each step because holders change the override values through their pointers, or
    // drop them, without telling the puppet.
    recompute_front_offset();
    // The countdown waits until the active animation is over. Dropping the handle lets the passive
    // expire, which the loop below then notices.
    if (follow_ && !active_playing()) {
        follow_->remaining -= dt;
        if (follow_->remaining <= 0) follow_.reset();
    }
    int32_t n = 1;
    // For a 3D part, 0.05 seconds gives ceil(2.5) = 3 sub-steps of about 0.0167; 0.02 or less
    // stays in one piece, as do other parts.
    if (part_->is_3d() && dt > kLongest3dStep) n = std::max(1, float_to_i32(std::ceil(dt / kLongest3dStep)));
    const double sub = dt / n;
    for (int32_t i = 0; i < n; ++i) {
        // The timeline goes first, so a part started in this sub-step also moves on in it.
        if (state_) advance_state(sub);
        // The list is sorted, so its front is the leading request; once that has expired, the next
        // one takes over. An expired entry further down changes nothing on screen and can wait.
        if (!passives_dirty_ && !active_playing() && !passives_.empty() && passives_.front().expired())
            update_passive(false);
        part_->update(sub);
    }
}

}  // namespace quenlow::puppet
