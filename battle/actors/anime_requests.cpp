// Animation requests on actors and the replacement of an actor's figure: the facade's
// play, stop and modify commands, and the preloaded figures of the implement object.
#include <array>
#include <cmath>
#include <limits>

#include "battle/actors/auras.h"
#include "battle/actors/facade.h"
#include "battle/actors/implement.h"
#include "battle/actors/markers.h"

namespace quenlow::Interface {

// ---- the actor ---------------------------------------------------------------------------------

void actor_t::replace_anime_keep(std::shared_ptr<void> kept) {
    anime_keep.clear();
    if (kept) anime_keep.push_back(std::move(kept));
}

void actor_t::modify(int32_t key, float size, int32_t kind, marker_book_t* book) {
    std::array<bool, kAuraCodeCount> had_aura{};
    for (size_t code = 0; code < had_aura.size(); ++code) had_aura[code] = auras[code] != nullptr;
    const actorinf_t* found = find_actorinf(key);
    if (!found) return;
    const actor_record_t next_record{found};
    auto owner = implement.lock();
    std::shared_ptr<figure_t> next = make_actor_puppet(next_record, pause_group, size, other_byte, true,
                                                       owner ? owner->puppet_scene : nullptr);
    if (!next) return;

    // A running time stop keeps its hold: the held tokens are made again on the new figure,
    // and the entries of requesters already gone are dropped.
    const auto renew = [](take_along_holder_t& holder, const auto& make_token) {
        std::erase_if(holder.entries,
                      [](const take_along_holder_t::entry_t& e) { return e.requester.expired(); });
        for (auto& entry : holder.entries) entry.token = make_token(entry);
    };
    if (auto holder = invert_holder.lock())
        renew(*holder, [&next](const auto& entry) { return next->add_invert_token(entry.flag); });
    if (auto holder = stop_passive_holder.lock())
        renew(*holder, [&next](const auto&) { return next->request_passive(anime_state_name(3), 3, 0); });

    next->position = figure->position;
    next->facing = figure->facing;
    next->lies_on_floor = figure->lies_on_floor;
    next->tilt = figure->tilt;
    next->refresh();
    next->floor_clip = figure->floor_clip;
    next->camera_pull = figure->effective_pull();
    // Hide tokens, faders and timed alphas act on the new figure as they did on the old.
    for (const auto& m : figure->alpha_modifiers()) next->share_alpha_modifier(m);
    for (const auto& m : figure->colour_modifiers()) next->share_colour_modifier(m);
    next->draw_hook = std::move(figure->draw_hook);
    figure->draw_hook = nullptr;
    set_up_figure(*next, next_record, size, shadow_value);

    current_size = size;
    record_key = key;
    record_ = next_record;
    figure = std::move(next);
    height_factor = size_at_creation != 0.0f ? size / size_at_creation : 1.0f;
    apply_scale();  // applies the placement too
    figure->refresh();

    // The auras follow the new figure: those present are built again, at its size.
    for (int32_t code = 0; code < kAuraCodeCount; ++code)
        set_aura_code(*this, code, had_aura[static_cast<size_t>(code)]);

    set_floating(record_.has(kFloating));
    marker_kind = kind != 0 ? kind : creation_marker_kind;
    if (marker_kind < 1 || marker_kind > 6) {
        marker_remembered = false;
        if (book) book->forget(unit);
    }
}

// ---- the implement object ------------------------------------------------------------------------

implement_t::hidden_figure_t implement_t::make_hidden_puppet(int32_t key) const {
    const actorinf_t* found = find_actorinf(key);
    if (!found) return {};
    // Built at the smallest size, far below the floor and transparent: only the loading counts.
    auto figure = make_actor_puppet(actor_record_t{found}, false, std::numeric_limits<float>::min(), false,
                                    false, puppet_scene);
    if (!figure) return {};
    figure->position = {0.0f, -1000.0f, 0.0f};
    figure->apply();
    figure->refresh();
    auto hidden = figure->add_alpha_modifier(0.0);
    return {std::move(figure), std::move(hidden)};
}

void implement_t::preload_puppet(int32_t key) {
    auto& entry = preloads[key];
    if (entry.first) return;
    entry = make_hidden_puppet(key);
}

// ---- facade commands ---------------------------------------------------------------------------------

node_ptr facade_t::play_anime(int32_t unit, counted_string_t name, bool flag, std::shared_ptr<void> kept,
                              double time) const {
    return on_actor(unit, [name = name.to_std_string(), flag, kept = std::move(kept), time](actor_t& a) {
        if (!name.empty() && a.figure) a.figure->play(name, flag, time);
        a.replace_anime_keep(kept);
    });
}

node_ptr facade_t::play_anime(int32_t unit, counted_string_t name, bool flag, double time) const {
    return play_anime(unit, std::move(name), flag, nullptr, time);
}

node_ptr facade_t::play_anime_state(int32_t unit, double time, std::shared_ptr<void> kept) const {
    return play_anime(unit, counted_string_t::from_std_string(anime_state_name(8)), false, std::move(kept),
                      time);
}

node_ptr facade_t::play_anime_state(int32_t unit, int32_t state, double time) const {
    return play_anime(unit, counted_string_t::from_std_string(anime_state_name(state)), false, nullptr, time);
}

node_ptr facade_t::stop_anime(int32_t unit) const {
    return on_actor(unit, [](actor_t& a) {
        if (a.figure && a.figure->anime_finished()) a.figure->stop_anime();
    });
}

node_ptr facade_t::modify_actor(int32_t unit, int32_t key, float size, int32_t kind) const {
    std::weak_ptr<implement_t> weak = owner;
    return on_actor(unit, [weak, key, size, kind](actor_t& a) {
        auto o = weak.lock();
        a.modify(key, size, kind, o ? &o->markers : nullptr);
    });
}

node_ptr facade_t::modify_actor(int32_t unit, int32_t key, float size, bool, int32_t kind) const {
    return modify_actor(unit, key, size, kind);
}

}  // namespace quenlow::Interface
