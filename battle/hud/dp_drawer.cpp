/*
 * Builds the DP panel's widgets once and then reuses them for every value. A new DP value becomes
 * the target of the rolling level, and advance brings the shown value towards it. Whenever the
 * shown value or the loss factor changes, refresh lays out the boxes, segments and number again
 * from the shown value, not from the target.
 */
#include "battle/hud/dp_drawer.h"

#include <algorithm>

#include "battle/hud/cockpit.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "engine/core.h"
#include "olib/float_utils.h"

namespace quenlow::Interface {

namespace {

constexpr int32_t kTitleImage = 1107;
constexpr int32_t kStageImage = 1202;
constexpr int32_t kFirstSegmentImage = 1203;
constexpr int32_t kNumberFont = 2;
constexpr platform::d3d::Vector2 kBasePoint{65, 16};
constexpr platform::d3d::Vector2 kShownPosition{0, 50};
constexpr platform::d3d::Vector2 kHiddenPosition{-300, 50};

// Offsets from the base point and scales of the boxes by stage (box index ≤ stage);
// boxes above the stage keep where they were.
struct box_place_t {
    float x, y, scale;
};
// Indexed by stage, then box: at stage 2 the first box stands at (65 + 26, 16 + 6) = (91, 22) at
// 0.8 size, the front one at (63, 11) in full size.
constexpr box_place_t kBoxPlaces[3][3] = {
    {{0, 0, 1.0f}, {}, {}},
    {{13, 4, 0.9f}, {-1, -2, 1.0f}, {}},
    {{26, 6, 0.8f}, {12, 1, 0.9f}, {-2, -5, 1.0f}},
};

}  // namespace

dp_drawer_t::dp_drawer_t(const std::shared_ptr<dp_drawer_t>& self, core::core_t* scene_core, double loss)
    : dp_drawer_base_t(self, scene_core, kHiddenPosition) {
    loss_alpha = loss;
    percent_base = config_table_get_int(41, 100);
    title_box =
        add(std::make_shared<widget::image_box_t>(kTitleImage, platform::d3d::Vector2{0, 0}, 1.0, 1.0f));
    for (int32_t box = 0; box < 3; ++box) {
        stage_boxes[box] = add(std::make_shared<widget::image_box_t>(kStageImage, kBasePoint, 0.0, 1.0f));
        for (int32_t part = 0; part < 3; ++part) {
            const int32_t k = box * 3 + part;
            segments[k] = add(std::make_shared<widget::image_gauge_t>(
                kFirstSegmentImage + k, widget::dir_right, kBasePoint, 1.0f, 0.0));
        }
    }
    number_text = std::make_shared<widget::image_text_t>(
        kNumberFont, platform::d3d::Vector2{kBasePoint.x + 35, kBasePoint.y - 6}, 1.0, 0.8f);
    number_text->set_align(1, 1);
    number_text->set_suffix(10);
    add(number_text);
    // Has to come after the loop: it writes a range into all nine segments.
    set_maximum(battle::unit::dp_curve().highest_value);
}

void dp_drawer_t::set_maximum(int32_t maximum) {
    dp_max = maximum;
    // Whole division drops the remainder: a maximum of 100 gives a stage size of 33 and segment
    // bounds 0, 11, 22 and so on up to 99. Multiplying by k in 64 bits before dividing avoids
    // overflow and keeps every third bound on a stage boundary.
    stage_size = dp_max / 3;
    for (int64_t k = 0; k < 9; ++k)
        segments[k]->set_range(static_cast<double>(k * stage_size / 3),
                               static_cast<double>((k + 1) * stage_size / 3));
}

std::shared_ptr<dp_drawer_t> make_dp_drawer(core::core_t& core, double loss_alpha) {
    return pre_shared::make_pre_shared<dp_drawer_t>(&core, loss_alpha);
}

void install_dp_drawer() {
    dp_drawer_maker() = [](core::core_t* core, double loss_alpha) -> std::shared_ptr<dp_drawer_base_t> {
        return core ? make_dp_drawer(*core, loss_alpha) : nullptr;
    };
}

void dp_drawer_t::set_dp(int32_t dp, bool at_once) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    if (level.set_display_target(std::clamp(dp, 0, std::max(dp_max, 0)), at_once)) refresh();
}

void dp_drawer_t::show(bool at_once) {
    if (!registered()) return;
    hide_timer = -1.0;
    move_to(kShownPosition, at_once, false);
}

void dp_drawer_t::hide(bool at_once) {
    // Zeroed even when unregistered, so that the countdown in advance does not start the hide
    // again.
    hide_timer = 0.0;
    if (registered()) move_to(kHiddenPosition, at_once, true);
}

int32_t dp_drawer_t::stage_of(int32_t shown) const {
    // A maximum below 3 has no stage size: everything stays in the first box.
    if (stage_size <= 0) return 0;
    // The minus 1 lets a full stage stay in its own box: with a stage size of 33, 33 gives 0, 34
    // gives 1 and 67 gives 2. The clamp catches the remainder, where 100 gives 99 / 33 = 3.
    return std::clamp((shown - 1) / stage_size, 0, 2);
}

void dp_drawer_t::refresh() {
    const int32_t shown = float_to_i32(level.shown);
    const int32_t stage = stage_of(shown);
    for (int32_t i = 0; i <= stage; ++i) {
        const box_place_t& place = kBoxPlaces[stage][i];
        const float x = kBasePoint.x + place.x, y = kBasePoint.y + place.y;
        stage_boxes[i]->set_position(x, y)->set_scale(place.scale, place.scale);
        for (int32_t part = 0; part < 3; ++part)
            segments[i * 3 + part]->set_position(x, y)->set_scale(place.scale, place.scale);
    }
    for (int32_t i = 0; i < 3; ++i) {
        const double a = i <= stage ? loss_alpha : 0.0;
        stage_boxes[i]->set_alpha(a);
        // Without a stage size every segment's range is empty and would draw full.
        const double segment_alpha = stage_size > 0 ? a : 0.0;
        // Each segment gets the whole value and its own range picks out its part: with bounds 11
        // apart, 40 fills three segments and reaches 7 into the fourth.
        for (int32_t part = 0; part < 3; ++part)
            segments[i * 3 + part]->set_alpha(segment_alpha)->set_value(shown);
    }
    // A percentage base of 0 has no percentage to show.
    if (percent_base == 0) {
        number_text->set_alpha(0.0);
        return;
    }
    number_text->set_alpha(loss_alpha);
    // Widened so that the product cannot overflow. The division cuts off, so 1 of 3 shows as 33,
    // and a value above the base shows more than 100.
    number_text->set_number(static_cast<int32_t>(int64_t{shown} * 100 / percent_base));
}

void dp_drawer_t::update_loss() {
    refresh();
}

void dp_drawer_t::advance(const inputter::state_t& state) {
    if (state.running) {
        if (hide_timer > 0.0) {
            hide_timer -= state.step;
            if (hide_timer <= 0.0) hide(false);
        }
        if (level.approach_display_value(state.step)) refresh();
    }
    movable_widgets_drawer_t::advance(state);
}

void cockpit_t::set_dp(int32_t dp, bool at_once) {
    dp_value = dp;
    if (auto panel = dp_drawer.lock()) panel->set_dp(dp, at_once);
}

}  // namespace quenlow::Interface
