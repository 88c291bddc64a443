/*
 * Builds two HUD panels, each a frame picture with a number on it: one for the TP percentage, one
 * for the floor number. A TP change enters through the cockpit, becomes a percentage target in
 * set_value, and reaches the text as advance moves the shown value towards it. The floor number is
 * fixed at construction.
 */
#include "battle/hud/tp_drawer.h"

#include <algorithm>
#include <cmath>

#include "battle/hud/cockpit.h"
#include "engine/core.h"
#include "olib/float_utils.h"

namespace quenlow::Interface {

namespace {

constexpr int32_t kTpFrameImage = 1103;
constexpr int32_t kTpFont = 5;
constexpr int32_t kFloorFrameImage = 1105;
constexpr int32_t kFloorFont = 6;
constexpr platform::d3d::Vector2 kNumberPosition{-38, 24};

std::shared_ptr<widget::image_text_t> make_number(int32_t font) {
    auto text = std::make_shared<widget::image_text_t>(font, kNumberPosition, 0.0, 1.0f);
    text->set_align(1, 1);
    return text;
}

}  // namespace

// Keeps 0 for empty and 100 for full; everything between spreads over 1 to 99. With a maximum of
// 100, 1 gives 1, 50 gives 50 and 99 gives 99. The empty test comes first, so 0 of 0 is 0. A
// maximum of 2 is special because the divisor would be zero.
int32_t tp_percentage(int32_t tp, int32_t tp_max) {
    if (tp <= 0) return 0;
    if (tp >= tp_max) return 100;
    // Here 0 < tp < tp_max, so tp_max ≥ 2; tp_max − 1 is 1 only for tp_max 2.
    const double d = tp_max - 1 == 1 ? 1.0 : static_cast<double>(tp - 1) / static_cast<double>(tp_max - 2);
    const double e = std::clamp(d * 98.0 + 1.0, 1.0, 99.0);
    return std::clamp(float_to_i32(std::nearbyint(e)), 0, 100);
}

tp_drawer_t::tp_drawer_t(const std::shared_ptr<tp_drawer_t>& self, core::core_t* scene_core, int32_t tp,
                         int32_t tp_max, bool visible)
    : widgets_drawer_t(self, scene_core, kPanelPriority) {
    // The core's list needs a shared pointer, which is why self is passed into the constructor.
    if (scene_core) scene_core->advancers.add(std::shared_ptr<advancer::node_t>(self));
    frame_box = std::make_shared<widget::image_box_t>(kTpFrameImage, platform::d3d::Vector2{0, 0}, 0.0, 1.0f);
    number_text = make_number(kTpFont);
    set_value(tp, tp_max);
    add(frame_box);
    add(number_text);
    bone = draw::make_offset_matrix(1280.0f, 10.0f);
    if (visible) {
        number_text->set_number(float_to_i32(percent.shown));
        update_loss();
    }
}

std::shared_ptr<tp_drawer_t> make_tp_drawer(core::core_t& core, int32_t tp, int32_t tp_max, bool visible) {
    return pre_shared::make_pre_shared<tp_drawer_t>(&core, tp, tp_max, visible);
}

// Compares before overwriting the target. Small changes can return false: 500 and 503 of 1000 both
// round to 50.
bool tp_drawer_t::set_value(int32_t tp, int32_t tp_max) {
    const int32_t p = tp_percentage(tp, tp_max);
    const bool changed = p != percent.target;
    percent.set_display_target(p, false);
    return changed;
}

void tp_drawer_t::update_loss() {
    frame_box->set_alpha(1.0);
    number_text->set_alpha(loss_alpha);
}

void tp_drawer_t::advance(const inputter::state_t& state) {
    // The text is rewritten only on running steps where the approach reports a change.
    if (state.running && percent.approach_display_value(state.step))
        number_text->set_number(float_to_i32(percent.shown));
}

// Numbers below 1 are shown as 1.
floor_drawer_t::floor_drawer_t(const std::shared_ptr<floor_drawer_t>& self, core::core_t* scene_core,
                               int32_t number, bool visible)
    : widgets_drawer_t(self, scene_core, kPanelPriority), floor(std::max(number, 1)) {
    frame_box =
        std::make_shared<widget::image_box_t>(kFloorFrameImage, platform::d3d::Vector2{0, 0}, 0.0, 1.0f);
    number_text = make_number(kFloorFont);
    add(frame_box);
    add(number_text);
    bone = draw::make_offset_matrix(1280.0f, 50.0f);
    if (visible) {
        frame_box->set_alpha(1.0);
        number_text->set_number(floor);
        number_text->set_alpha(1.0);
    }
}

std::shared_ptr<floor_drawer_t> make_floor_drawer(core::core_t& core, int32_t floor, bool visible) {
    return pre_shared::make_pre_shared<floor_drawer_t>(&core, floor, visible);
}

void cockpit_t::set_tp(int32_t tp, int32_t tp_max) {
    // With no panel the call does nothing. A changed percentage also makes the frame opaque, so a
    // panel built invisible appears then.
    if (tp_drawer && tp_drawer->set_value(tp, tp_max)) tp_drawer->update_loss();
}

}  // namespace quenlow::Interface
