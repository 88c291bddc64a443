/*
 * Fades darknesses in and out and decides which one is current. A request recomputes the greatest
 * level, tells the current darkness to end by clearing its keep flag, and registers a new one with
 * the core. From then on advance drives the fade by running time, and update_light turns the
 * strength into a dimmed ambient and a light. The base ambient passes from the book to each
 * darkness, so that overlapping fades go back to the same scene colour.
 */
#include "battle/hud/darkness.h"

#include <algorithm>
#include <cmath>

#include "battle/actors/actor_effects.h"
#include "battle/actors/implement.h"
#include "engine/core.h"
#include "engine/has_3d.h"
#include "olib/float_utils.h"

namespace quenlow::Interface {

namespace {

// Keeps alpha and scales the three colour channels, rounding by the added half: a channel of 129
// at factor 0.5 gives 64.5 + 0.5 = 65.
uint32_t scale_channels(uint32_t argb, double factor) {
    uint32_t out = argb & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double channel = static_cast<double>((argb >> shift) & 0xFFu);
        const int32_t v = std::clamp(float_to_i32(factor * channel + 0.5), 0, 255);
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

}  // namespace

dark_t::dark_t(std::weak_ptr<implement_t> owner, float level_value, uint32_t base)
    : level(level_value), implement(std::move(owner)), base_ambient(base) {
    light.type = platform::d3d::LightType::Directional;
}

// Falls from the full level, so 0.375 seconds in, 75 percent of it is left. The last step sets
// current to exactly 0, which makes update_light free the slot and restore the ambient; the next
// running step ends the object.
void dark_t::fade_out_step() {
    if (timer < 1.5) {
        current = level * (1.0 - timer / 1.5);
    } else {
        timer = 0.0;
        state = 3;
        current = 0.0;
    }
    update_light();
}

void dark_t::advance(const inputter::state_t& s) {
    if (!s.running) return;
    timer += s.step;
    switch (state) {
        case 0:
            if (!keep) {
                // Ended while fading in: the fade-out starts from the full level.
                timer = 0.0;
                state = 2;
                fade_out_step();
                return;
            }
            if (timer < 0.75) {
                current = timer / 0.75 * level;
            } else {
                timer = 0.0;
                state = 1;
                current = level;
            }
            update_light();
            return;
        case 1:
            if (keep) {
                update_light();
                return;
            }
            // The timer also ran while holding; without the reset a hold of 1.5 seconds or more
            // would skip the whole fade-out.
            timer = 0.0;
            state = 2;
            fade_out_step();
            return;
        case 2:
            fade_out_step();
            return;
        default:
            suicide();
    }
}

void dark_t::on_suicide(bool) {
    // The strength must be 0 before the update so that it takes the clearing branch, and active
    // must fall after it, since update_light does nothing once active is false.
    current = 0.0;
    update_light();
    active = false;
}

void dark_t::update_light() {
    if (!active) return;
    const std::shared_ptr<implement_t> owner = implement.lock();
    core::has_3d_t::implement_t* layer = owner ? owner->layer_3d() : nullptr;
    if (!layer) return;
    if (current <= 0.0) {
        if (light_slot != -1) {
            if (light_slot < 8) layer->view.lights[light_slot].enabled = 0;
            light_slot = -1;
        }
        layer->view.ambient = base_ambient;
        return;
    }
    // A slot is kept from step to step until the strength returns to 0. With none free the search
    // is repeated at the next update, and the ambient is dimmed all the same.
    if (light_slot == -1) light_slot = layer->first_free_light();
    if (light_slot != -1) {
        const graphic::raw_camera_t& camera = layer->view.camera;
        const platform::d3d::Vector3 offset = orbit_offset(camera.yaw, camera.pitch, -camera.distance);
        const platform::d3d::Vector3 eye{camera.at.x + offset.x, camera.at.y + offset.y,
                                         camera.at.z + offset.z};
        const platform::d3d::Vector3 direction{eye.x - camera.at.x, eye.y - camera.at.y, eye.z - camera.at.z};
        const bool moved = direction.x != light.direction.x || direction.y != light.direction.y ||
                           direction.z != light.direction.z;
        if (moved) light.direction = direction;
        const auto k = static_cast<float>(-current);
        // Diffuse and ambient are set together, so comparing ambient covers both. With a still
        // camera and a steady level nothing differs and set_light is skipped.
        const bool recoloured =
            light.ambient.r != k || light.ambient.g != k || light.ambient.b != k || light.ambient.a != 0.0f;
        if (recoloured) light.diffuse = light.ambient = {k, k, k, 0.0f};
        if (recoloured || moved) layer->set_light(static_cast<uint32_t>(light_slot), {light, 1});
        if (light_slot < 8) layer->view.lights[light_slot].enabled = 1;
    }
    // What the last step left is dimmed again, so the ambient sinks step by step while
    // the darkness lasts; it goes back to the base at once when the darkness clears.
    layer->view.ambient = scale_channels(layer->view.ambient, 1.0 - current);
}

// ---- requests ---------------------------------------------------------------------------------

void darkness_book_t::end_current() {
    if (auto dark = current.lock(); dark && dark->owner != nullptr) dark->keep = false;
}

// With 0.3 under one key and 0.7 under another, 0.7 wins; a level of 0 for the second key then
// erases it, and a new darkness starts at 0.3.
void darkness_book_t::show(implement_t& implement, float level, int32_t key) {
    if (level <= 0.0f) {
        if (levels) {
            levels->erase(key);
            if (levels->empty()) levels.reset();
        }
    } else {
        if (!levels) levels = std::make_unique<std::unordered_map<int32_t, float>>();
        (*levels)[key] = level;
    }
    float greatest = 0.0f;
    if (levels)
        for (const auto& [k, v] : *levels) greatest = std::max(greatest, v);
    // Comes before the early return so that withdrawing the last level still fades the darkness
    // out.
    end_current();
    if (greatest <= 0.0f || !implement.core) return;
    core::has_3d_t::implement_t* layer = implement.layer_3d();
    // The scene's own ambient is taken while no darkness of ours shows in it.
    const bool darkened = std::any_of(darks_.begin(), darks_.end(), [](const std::weak_ptr<dark_t>& d) {
        auto dark = d.lock();
        return dark && dark->active && dark->current > 0.0;
    });
    if (layer && !darkened) base_ambient = layer->view.ambient;
    auto dark = std::make_shared<dark_t>(implement.weak_from_this(), greatest, base_ambient);
    implement.core->advancers.add(dark);
    implement.core->adopt(dark);
    current = dark;
    std::erase_if(darks_, [](const std::weak_ptr<dark_t>& d) { return d.expired(); });
    darks_.push_back(dark);
}

dark_light_t darkness_book_t::dark_light() const {
    auto dark = current.lock();
    if (!dark || !dark->active || dark->light_slot == -1) return {};
    return {true, dark->light_slot, dark->base_ambient};
}

}  // namespace quenlow::Interface
