/*
 * Builds one companion row out of four sub-nodes and keeps its HP number, gauge and colour in step
 * with the rolling `hp` value. Setting HP changes only the stored values; `advance` carries the
 * rolling part to the widgets, and `update_loss` writes everything, including the maximum and the
 * loss alpha. A relocater, on leaving the core, has the cockpit arrange the rows, and `place` then
 * moves a panel to its row and makes its widgets anew.
 */
#include "battle/hud/vl_drawer.h"

#include "battle/hud/cockpit.h"
#include "battle/hud/pc_drawer.h"
#include "menu/widget/image.h"
#include "menu/widget/image_text.h"
#include "menu/widget/shapes.h"

namespace quenlow::Interface {

namespace {

constexpr int32_t kBackgroundImage = 1109;
constexpr int32_t kLevelImage = 1000;
constexpr int32_t kLevelFont = 2;
constexpr int32_t kHpFont = 4;
constexpr int32_t kMaxFont = 7;
constexpr int32_t kMaxGlyph = 10;
constexpr uint32_t kFrameColour = 0xFF000000u;
constexpr widget::rect_t kGaugeRect{76, 19, 148, 21};
constexpr float kOffscreenX = -300.0f;

}  // namespace

// The four sub-nodes are added before any widget, so their order stays fixed however often a
// widget is remade. HP is set before the early return, so a panel made with `show` false already
// holds its values and gets its widgets from the first `place`.
vl_drawer_t::vl_drawer_t(const std::shared_ptr<vl_drawer_t>& self, core::core_t* core, int32_t valet,
                         int32_t level_value, bool show, double hp_value, double max_value)
    : movable_widgets_drawer_t(self, core, {kOffscreenX, -100.0f}), valet_id(valet), level(level_value) {
    loss_alpha = 1.0;
    background_node = add(std::make_shared<draw::has_children_t>());
    face_node = add(std::make_shared<draw::has_children_t>());
    level_node = add(std::make_shared<draw::has_children_t>());
    gauge_node = add(std::make_shared<draw::has_children_t>());
    set_hp(hp_value, max_value, true);
    if (!show) return;
    background = background_node->add(
        std::make_shared<widget::image_box_t>(kBackgroundImage, platform::d3d::Vector2{0, 0}, 1.0, 1.0f));
    if ((face = make_face_image(valet_id, 1.0, {0, 0}))) face_node->add(face);
    refresh_level(false);
    update_loss(false);
}

vl_drawer_t::~vl_drawer_t() = default;

bool vl_drawer_t::set_hp(double hp_value, double max_value, bool immediate) {
    return set_hp_values(hp, max_hp, hp_value, max_value, immediate);
}

uint32_t vl_drawer_t::gauge_colour() const {
    return hp_is_low(hp, max_hp) ? kHpLowColour : kHpNormalColour;
}

void vl_drawer_t::refresh_face() {
    // Assigning the field releases the previous image, which the node lists only weakly, so the
    // old picture goes as the new one arrives.
    background = background_node->add(
        std::make_shared<widget::image_box_t>(kBackgroundImage, platform::d3d::Vector2{0, 0}, 1.0, 1.0f));
    // A null result also clears the field, so no face of an earlier build stays on the row.
    face = make_face_image(valet_id, 1.0, {0, 0});
    if (face) face_node->add(face);
}

void vl_drawer_t::refresh_level(bool rebuild) {
    if (!level_node) return;
    // A missing label is made even without `rebuild`; an existing one is kept, since its picture
    // does not depend on the level.
    if (rebuild || !level_label)
        level_label = level_node->add(
            std::make_shared<widget::image_box_t>(kLevelImage, platform::d3d::Vector2{38, 23}, 1.0, 1.0f));
    if (rebuild || !level_text) {
        level_text = level_node->add(
            std::make_shared<widget::image_text_t>(kLevelFont, platform::d3d::Vector2{38, 22}, 1.0, 1.0f));
        level_text->set_align(-1, 1);
    }
    level_text->set_number(level);
}

void vl_drawer_t::update_loss(bool rebuild) {
    if (!gauge_node) return;
    const double a = loss_alpha;
    if (rebuild || !max_text) {
        // The maximum and the current HP share the anchor x = 114 with opposite alignments, so
        // both numbers are placed from the same point whatever their digit counts.
        max_text = gauge_node->add(
            std::make_shared<widget::image_text_t>(kMaxFont, platform::d3d::Vector2{114, 17}, 1.0, 1.0f));
        max_text->set_align(-1, 1)->set_prefix(kMaxGlyph);
    }
    max_text->set_number(max_hp)->set_alpha(a);
    if (rebuild || !hp_text) {
        hp_text = gauge_node->add(
            std::make_shared<widget::image_text_t>(kHpFont, platform::d3d::Vector2{114, 17}, 1.0, 1.0f));
        hp_text->set_align(1, 1);
    }
    hp_text->set_number(shown_int(hp))->set_alpha(a);
    if (rebuild || !frame) {
        frame = gauge_node->add(
            std::make_shared<widget::solid_box_t>(grown(kGaugeRect, one_device_pixel()), kFrameColour, 1.0));
        // The gauge is made again after its new frame, so that it draws over it.
        gauge.reset();
    }
    if (rebuild || !gauge)
        gauge = gauge_node->add(
            std::make_shared<widget::solid_gauge_t>(kGaugeRect, widget::dir_right, kHpNormalColour, 1.0));
    // Value, range, colour and alpha are written on every call, not just after a rebuild, because
    // HP, maximum and fade may each have changed since the last one.
    gauge->set_value(shown_int(hp));
    gauge->set_range(0.0, max_hp);
    gauge->set_color(gauge_colour());
    gauge->set_alpha(a);
    frame->set_alpha(a);
}

void vl_drawer_t::advance(const inputter::state_t& state) {
    // Widgets are touched only when the whole part of the rolling HP changed or it snapped to its
    // target. They may be null here, as a hidden panel rolls its value too. The maximum is not
    // written here; that is left to `update_loss`.
    if (state.running && hp.approach_display_value(state.step)) {
        if (hp_text) hp_text->set_number(shown_int(hp));
        if (gauge) gauge->set_value(shown_int(hp))->set_color(gauge_colour());
    }
    // Kept last, because a finished slide can remove this panel from its core inside the call.
    movable_widgets_drawer_t::advance(state);
}

void vl_drawer_t::place(int32_t slot, bool immediate) {
    // A leaving panel is skipped, so its slide out is not redirected into a row.
    if (!active || !registered()) return;
    const auto y = static_cast<float>(52 + 26 * slot);
    // A negative y means the panel was never placed, as rows start at 52. It is first put beside
    // its row, so that it enters level: for slot 2 it jumps to (-300, 104) and slides to (0, 104),
    // not diagonally from (-300, -100).
    if (position.y < 0.0f && !immediate) move_to({kOffscreenX, y}, true, false);
    move_to({0.0f, y}, immediate, false);
    // Runs even if the row did not change; it is also what gives a panel made hidden its first
    // widgets.
    refresh_face();
    refresh_level(true);
    update_loss(true);
}

std::shared_ptr<vl_drawer_t> make_vl_drawer(core::core_t* core, int32_t valet, int32_t level, bool show,
                                            double hp, double max_hp) {
    return make_pre_shared<vl_drawer_t>(core, valet, level, show, hp, max_hp);
}

bool valet_order_less(const vl_drawer_t& a, const vl_drawer_t& b) {
    if (a.trailing != b.trailing) return !a.trailing;
    // As unsigned, -1 becomes 4294967295 and so sorts after every rank from 0 up.
    const auto ra = static_cast<uint32_t>(a.rank), rb = static_cast<uint32_t>(b.rank);
    if (ra != rb) return ra < rb;
    return a.valet_id < b.valet_id;
}

// ---- valet_relocater_t ----------------------------------------------------------------------------------

void valet_relocater_t::advance(const inputter::state_t&) {
    // The relocation runs as it leaves, whatever the step.
    suicide();
}

bool valet_relocater_t::on_drive() {
    suicide();
    return true;
}

void valet_relocater_t::on_suicide(bool owner_ends) {
    // `pending` is cleared before the cockpit is called, so leaving a second time, or during the
    // relocation, does nothing more.
    if (!pending || owner_ends) return;
    pending = false;
    if (auto c = cockpit.lock()) c->relocate_valet_panels(immediate);
}

}  // namespace quenlow::Interface
