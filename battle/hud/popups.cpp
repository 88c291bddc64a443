/*
 * Shows two short-lived pictures over a map cell, a word and an exclamation mark. The make
 * functions register each pop-up with the core for steps and for ownership; advance() then adds up
 * the time, update() derives position, scale and alpha from it, and at the end of its life the
 * pop-up drops its image and removes itself. Both find their place through layout_point(), which
 * is asked again at each update, so they follow a moving view.
 */
#include "battle/hud/popups.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/hud/click_wait.h"
#include "battle/stratum/grid.h"
#include "engine/core.h"
#include "engine/has_3d.h"
#include "graphics/draw_device.h"
#include "graphics/settings.h"
#include "menu/widget/image.h"

namespace quenlow::Interface {

namespace d3d = platform::d3d;

namespace {

constexpr int32_t kWordPriority = 0x7FFF8005;
constexpr int32_t kExclamationPriority = 0x7FFF8004;
constexpr int32_t kExclamationImage = 1011;
constexpr double kExclamationLife = 1.0;

std::shared_ptr<widget::image_box_t> make_image(core::core_t& core, int32_t id, int32_t priority) {
    auto image = std::make_shared<widget::image_box_t>(id, d3d::Vector2{0, 0}, 1.0, 1.0f);
    image->set_priority(priority, 1.0f);
    core.draw_nodes.add(image);
    return image;
}

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

}  // namespace

d3d::Vector2 layout_point(core::core_t& core, const d3d::Vector3& world) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    auto* scene = dynamic_cast<core::has_3d_t*>(core.has_3d);
    // Without a 3D scene or a known projection there is no place to give, and the caller receives
    // NaN in both coordinates.
    if (!scene || !scene->layer().scene_projection().projection_known) return {kNaN, kNaN};
    const auto& projection = scene->layer().scene_projection();
    d3d::Vector3 screen;
    // One combined view-projection matrix goes in the last slot; the two nulls stand for the
    // separate matrices it replaces.
    d3d::Vec3Project(&screen, world, &projection.viewport, nullptr, nullptr, &projection.view_projection);
    float left = 0.0f, top = 0.0f;
    if (graphic::draw_device) {
        const d3d::Rect view = graphic::draw_device->design_area_rect();
        left = static_cast<float>(view.left);
        top = static_cast<float>(view.top);
    }
    const float scale = graphic::settings::screen_scale > 0 ? graphic::settings::screen_scale : 1.0f;
    // From window pixels to layout units: x = 740 with the area starting at 100 and a scale of 2
    // gives 320.
    return {(screen.x - left) / scale, (screen.y - top) / scale};
}

// ---- word pop-up -----------------------------------------------------------------------------------

pop_kotodama_t::pop_kotodama_t(core::core_t& scene_core, int32_t image_id, stratum::cell_t cell)
    : core(&scene_core), anchor(stratum::cell_to_world3(cell)) {
    image = make_image(scene_core, image_id, kWordPriority);
    update();
}

void pop_kotodama_t::advance(const inputter::state_t& state) {
    // Time doesn't count until the pop-up has an owner to be removed from. The negated comparison
    // also turns away a NaN step.
    if (!suicider::node_t::owner || !state.running || !(state.step > 0)) return;
    elapsed += state.step;
    if (duration > elapsed) {
        update();
        return;
    }
    image.reset();
    // Kept last, since the object may not outlive its removal.
    suicide();
}

void pop_kotodama_t::update() {
    if (!image) return;
    const double t = elapsed;
    const d3d::Vector2 at = layout_point(*core, anchor);
    // It starts 75 units above the cell's point and rises another 75, fast at first.
    const double rise = std::pow(clamp01(t / 1.4), 0.2);
    image->set_position(at.x, static_cast<float>(at.y - 75.0 - 75.0 * rise));
    // Starts at 0.25 to the power 0.2, about 0.76, and is full size at 0.6 s. The rise above has
    // the same curve: a tenth of its 1.4 s already covers 63 % of the way.
    const auto scale = static_cast<float>(std::pow(std::clamp(0.25 + 0.75 * t / 0.6, 0.25, 1.0), 0.2));
    image->set_scale(scale, scale);
    // Fades in over 0.5 s and out over the last 0.25 s. With a short duration the fade-in branch
    // wins where the two overlap.
    double alpha = 1.0;
    if (t < 0.5)
        alpha = std::pow(2.0 * t, 0.2);
    else if (t >= duration - 0.25)
        alpha = 1.0 - (t - (duration - 0.25)) / 0.25;
    image->set_alpha(clamp01(alpha));
}

std::shared_ptr<pop_kotodama_t> make_pop_kotodama(core::core_t& core, int32_t image_id,
                                                  stratum::cell_t cell) {
    auto pop = std::make_shared<pop_kotodama_t>(core, image_id, cell);
    // Both registrations are needed: the first delivers the steps, and advance() ignores them
    // until the second has set the owner.
    core.advancers.add(std::shared_ptr<advancer::node_t>(pop));
    core.adopt(std::shared_ptr<suicider::node_t>(pop));
    return pop;
}

// ---- exclamation mark ------------------------------------------------------------------------------

pop_exclamation_t::pop_exclamation_t(core::core_t& scene_core, stratum::cell_t at)
    : core(&scene_core), cell(at) {
    image = make_image(scene_core, kExclamationImage, kExclamationPriority);
    // Places the mark before its first step; alpha is 0 at time 0, so it can't flash up at full
    // strength.
    update(0.0);
    play_hud_sound("sc701");
}

void pop_exclamation_t::advance(const inputter::state_t& state) {
    if (!suicider::node_t::owner || !state.running) return;
    elapsed += state.step;
    if (kExclamationLife > elapsed) {
        update(elapsed);
        return;
    }
    image.reset();
    suicide();
}

void pop_exclamation_t::update(double t) {
    if (!image) return;
    const d3d::Vector2 at = layout_point(*core, stratum::cell_to_world3(cell));
    image->set_position(at.x, at.y - 100.0f);
    // Full strength between 0.1 s and 0.9 s, with a ramp of 0.1 s at each end of the one-second
    // life.
    double alpha = 1.0;
    if (t < 0.1)
        alpha = std::min(t / 0.1, 1.0);
    else if (t > 0.9)
        alpha = std::max(1.0 - (t - 0.9) / 0.1, 0.0);
    image->set_alpha(alpha);
    // The height pops up in 0.15 s, dips 5 % and settles by 0.35 s.
    double k;
    // The pieces meet at their joints: 1.0 at 0.15 s and 0.95 at 0.25 s. Halfway through the
    // first, at 0.075 s, k is 0.525.
    if (t < 0.15)
        k = std::clamp(0.05 + 0.95 * t / 0.15, 0.05, 1.0);
    else if (t < 0.25)
        k = std::clamp(1.0 - 0.05 * (t - 0.15) / 0.1, 0.95, 1.0);
    else
        k = std::clamp(0.95 + 0.05 * (t - 0.25) / 0.1, 0.95, 1.0);
    // Just the height takes k; the width stays at base_scale.
    image->set_scale(base_scale, static_cast<float>(base_scale * k));
}

std::shared_ptr<pop_exclamation_t> make_pop_exclamation(core::core_t& core, stratum::cell_t cell) {
    auto pop = std::make_shared<pop_exclamation_t>(core, cell);
    core.advancers.add(std::shared_ptr<advancer::node_t>(pop));
    core.adopt(std::shared_ptr<suicider::node_t>(pop));
    return pop;
}

}  // namespace quenlow::Interface
