/*
 * Builds and updates the player's HP panel, along with helpers for clamping HP, choosing a face
 * picture and sizing frames. set_hp() stores a clamped target, advance() rolls the shown value
 * towards it and refreshes number, gauge and colour, and update_loss() applies the maximum and the
 * fade. The panel can be built blank and filled in later through the refresh methods.
 */
#include "battle/hud/pc_drawer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/actors/actor_record.h"
#include "data/btConfig.h"
#include "graphics/settings.h"
#include "menu/widget/image.h"
#include "menu/widget/image_text.h"
#include "menu/widget/shapes.h"
#include "olib/float_utils.h"

namespace quenlow::Interface {

namespace {

constexpr int32_t kBackgroundImage = 1100;
constexpr int32_t kLevelImage = 1000;
constexpr int32_t kLevelFont = 2;
constexpr int32_t kHpFont = 3;
constexpr int32_t kMaxFont = 4;
// The glyph after the ten digits, in front of the maximum.
constexpr int32_t kMaxGlyph = 10;
constexpr uint32_t kFrameColour = 0xFF000000u;
constexpr widget::rect_t kGaugeRect{136, 23, 252, 27};
constexpr uint32_t kLowShareConfig = 25;

const pc_drawer_consts_t kPcConsts{};

}  // namespace

// ---- shared by the HP panels --------------------------------------------------------------------------

float one_device_pixel() {
    // A scale that is zero or negative falls back to one unit instead of dividing by it. At scale
    // 2 the result is just above 0.5.
    const float scale = graphic::settings::screen_scale;
    const float unit = scale > 0.0f ? static_cast<float>(1.0 / scale) : 1.0f;
    return next_float_up(unit);
}

widget::rect_t grown(const widget::rect_t& r, float p) {
    return {r.left - p, r.top - p, r.right + p, r.bottom + p};
}

// The number is padded to three digits, so 7 gives "battle\ch007".
std::shared_ptr<widget::image_box_t> make_face_image(int32_t unit, double alpha, platform::d3d::Vector2 at) {
    const actorinf_t* record = find_actorinf(unit);
    if (!record) return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, "battle\\ch%03d", actor_record_t{record}.number());
    return std::make_shared<widget::image_box_t>(widget::image_file_t{name}, at, alpha, 1.0f);
}

int32_t shown_int(const display_value_t& value) {
    return float_to_i32(value.shown);
}

bool set_hp_values(display_value_t& hp, int32_t& shown_max, double value, double max_value, bool immediate) {
    // The maximum is settled first, because std::clamp needs its upper bound to be no less than
    // its lower one. A value of 120 of 100 becomes 100 of 100, and a maximum of 0 becomes 1.
    const double m = std::max(1.0, max_value);
    const double h = std::clamp(value, 0.0, m);
    const int32_t imax = std::max(1, float_to_i32(m));
    const int32_t ih = std::clamp(float_to_i32(h), 0, imax);
    // Compared with the target, not the rolling number, so setting the same HP again in mid-roll
    // reports no change. It must be worked out before the next lines overwrite both values.
    const bool changed = ih != hp.target || imax != shown_max;
    hp.set_display_target(ih, immediate);
    shown_max = imax;
    return changed;
}

// Uses the rolling number, so the colour turns when the display crosses the line, not when the HP
// is set. shown_max must not be zero, which set_hp_values() ensures. With a share of 0.25 and a
// maximum of 200, 49 is low and 50 is not; the default share of 0 makes nothing low.
bool hp_is_low(const display_value_t& hp, int32_t shown_max) {
    const float ratio = static_cast<float>(shown_int(hp)) / static_cast<float>(shown_max);
    const auto threshold = static_cast<float>(config_table_get_double(kLowShareConfig, 0.0));
    return threshold > ratio;
}

// ---- the player panel ---------------------------------------------------------------------------------

pc_drawer_t::pc_drawer_t(const std::shared_ptr<pc_drawer_t>& self, core::core_t* core, int32_t unit,
                         int32_t level_value, bool show, double hp_value, double max_value)
    : movable_widgets_drawer_t(self, core, {0, 10}), consts(&kPcConsts), face_unit(unit), level(level_value) {
    loss_alpha = 1.0;
    const float p = one_device_pixel();
    background =
        std::make_shared<widget::image_box_t>(kBackgroundImage, platform::d3d::Vector2{0, 0}, 0.0, 1.0f);
    // An empty holder keeps the face's place between background and level, even when the picture
    // is made later.
    face_node = std::make_shared<draw::has_children_t>();
    level_text =
        std::make_shared<widget::image_text_t>(kLevelFont, platform::d3d::Vector2{40, 27}, 1.0, 1.0f);
    level_text->set_align(-1, 1);
    level_label =
        std::make_shared<widget::image_box_t>(kLevelImage, platform::d3d::Vector2{40, 27}, 1.0, 1.0f);
    // A full box one pixel larger than the gauge on every side; added before the gauge, it shows
    // as a border around it.
    frame = std::make_shared<widget::solid_box_t>(grown(kGaugeRect, p), kFrameColour, 1.0);
    gauge =
        std::make_shared<widget::solid_gauge_t>(kGaugeRect, widget::dir_right, consts->normal_colour, 1.0);
    // Both HP texts are anchored at (193, 22) with opposite alignments, so they meet there however
    // many digits each has.
    max_text = std::make_shared<widget::image_text_t>(kMaxFont, platform::d3d::Vector2{193, 22}, 0.0, 1.0f);
    max_text->set_align(-1, 1)->set_prefix(kMaxGlyph);
    hp_text = std::make_shared<widget::image_text_t>(kHpFont, platform::d3d::Vector2{193, 22}, 0.0, 1.0f);
    hp_text->set_align(1, 1);

    // Has to come before the first use of the numbers below: max_hp starts at -1, and immediate
    // makes the shown value start at the target without rolling.
    set_hp(hp_value, max_value, true);

    add(background);
    add(face_node);
    add(level_text);
    add(level_label);
    add(frame);
    add(gauge);
    add(max_text);
    add(hp_text);

    if (!show) return;
    background->set_alpha(1.0);
    if (auto made = make_face_image(face_unit, 1.0, {0, 0})) face = face_node->add(std::move(made));
    refresh_level();
    hp_text->set_number(shown_int(hp));
    gauge->set_value(shown_int(hp));
    gauge->set_color(gauge_colour());
    update_loss();
}

pc_drawer_t::~pc_drawer_t() = default;

bool pc_drawer_t::set_hp(double hp_value, double max_value, bool immediate) {
    return set_hp_values(hp, max_hp, hp_value, max_value, immediate);
}

uint32_t pc_drawer_t::gauge_colour() const {
    return hp_is_low(hp, max_hp) ? consts->low_colour : consts->normal_colour;
}

void pc_drawer_t::refresh_face() {
    background->set_alpha(1.0);
    if (!face_node) return;
    face = make_face_image(face_unit, 1.0, {0, 0});
    if (face) face_node->add(face);
}

void pc_drawer_t::refresh_level() {
    level_label->set_alpha(1.0);
    level_text->set_number(level)->set_alpha(1.0);
}

// This is where a new maximum reaches the text and the gauge's range; set_hp() just stores it and
// advance() touches neither.
void pc_drawer_t::update_loss() {
    const double a = loss_alpha;
    hp_text->set_alpha(a);
    max_text->set_number(max_hp)->set_alpha(a);
    gauge->set_range(0.0, max_hp);
    gauge->set_color(gauge_colour());
    gauge->set_alpha(a);
    frame->set_alpha(a);
}

// The roll waits while the state is not running, but the base class is advanced either way.
void pc_drawer_t::advance(const inputter::state_t& state) {
    if (state.running && hp.approach_display_value(state.step)) {
        hp_text->set_number(shown_int(hp));
        gauge->set_value(shown_int(hp));
        gauge->set_color(gauge_colour());
    }
    movable_widgets_drawer_t::advance(state);
}

std::shared_ptr<pc_drawer_t> make_pc_drawer(core::core_t* core, int32_t unit, int32_t level, double hp,
                                            double max_hp, bool show) {
    // The constructor's leading self pointer is supplied by make_pre_shared, and show goes ahead
    // of the HP values here, unlike in this function's own parameters.
    return make_pre_shared<pc_drawer_t>(core, unit, level, show, hp, max_hp);
}

}  // namespace quenlow::Interface
