/*
 * Runs the banner as a small state machine: `show` appends a caption and starts the fade in, and
 * `advance` moves the band's alpha and chooses the caption. Owners do not report their end;
 * `advance` notices it through their weak pointers while the banner is shown.
 */
#include "battle/hud/caption_drawer.h"

#include "battle/hud/cockpit.h"
#include "engine/core.h"

namespace quenlow::Interface {

namespace {

// The two colours differ in alpha alone, so the band thins out without changing its hue.
constexpr uint32_t kBandColour = 0xC8001040u;
constexpr uint32_t kBandFadedColour = 0x00001040u;
constexpr float kBandFade = 175.0f;
// Alpha per second of the fades.
constexpr double kFadeRate = 2.0;

}  // namespace

// `self` lets the constructor register the object with the advancers before construction has
// finished, so create it through `make_caption_drawer`.
caption_drawer_t::caption_drawer_t(const std::shared_ptr<caption_drawer_t>& self, core::core_t* scene_core)
    : widgets_drawer_t(self, scene_core, kCaptionPanelPriority) {
    band = std::make_shared<draw::has_children_t>();
    band->alpha = 0.0;
    add(band);
    bone = draw::make_offset_matrix(640.0f, 50.0f);
    if (scene_core) scene_core->advancers.add(std::shared_ptr<advancer::node_t>(self));
}

std::shared_ptr<caption_drawer_t> make_caption_drawer(core::core_t& core) {
    return pre_shared::make_pre_shared<caption_drawer_t>(&core);
}

void caption_drawer_t::show(const counted_string_t& caption, std::weak_ptr<void> owner, bool instant) {
    if (caption.empty()) return;
    entries.push_back({instant, std::move(owner), caption});
    if (state == hidden || state == fading_out) state = fading_in;
    push(caption, instant);
    // With alpha already 1, the next running step passes the fade-in test and goes straight to
    // `shown`.
    if (instant) band->alpha = 1.0;
}

// Called again on each running step while shown, so widgets are made just where one is missing.
void caption_drawer_t::push(const counted_string_t& caption, bool instant) {
    if (!halves[0]) {
        halves[0] = band->add(std::make_shared<widget::gradation_box_t>(
            widget::rect_t{-250, 0, 0, 37}, widget::dir_left, kBandColour, kBandFadedColour, 1.0, kBandFade));
    }
    if (!halves[1]) {
        halves[1] = band->add(std::make_shared<widget::gradation_box_t>(
            widget::rect_t{0, 0, 250, 37}, widget::dir_right, kBandColour, kBandFadedColour, 1.0, kBandFade));
    }
    if (!text) {
        text = band->add(
            std::make_shared<widget::font_text_t>(25, platform::d3d::Vector2{0.0f, 29.6f}, 0xFFFFFFFFu, 1.0));
        text->set_align(0, 1);
        text->edge_mode = 2;
    }
    text->set_text(caption.to_std_string());
    at_once = instant;
}

void caption_drawer_t::advance(const inputter::state_t& step) {
    if (!step.running) return;
    const double dt = step.step;
    double a = band->alpha;
    if (state == fading_in) {
        // With steps of 0.25 s alpha goes 0, 0.5, 1.0, and the second step carries on into the
        // `shown` branch.
        a += kFadeRate * dt;
        if (a < 1.0) {
            band->alpha = a;
            return;
        }
        a = 1.0;
        state = shown;
    }
    // Dead owners are dropped from the end of the list. One lying below a living entry stays until
    // it becomes the last.
    if (state == shown) {
        while (!entries.empty() && entries.back().owner.expired()) entries.pop_back();
        if (!entries.empty()) {
            band->alpha = a;
            push(entries.back().text, entries.back().at_once);
            return;
        }
        state = fading_out;
        // Zero alpha makes the fade-out below finish within this same step.
        if (at_once) a = 0.0;
    }
    if (state == fading_out) {
        a -= kFadeRate * dt;
        if (a > 0.0) {
            band->alpha = a;
            return;
        }
        a = 0.0;
        state = hidden;
        text.reset();
        halves[0].reset();
        halves[1].reset();
    }
    band->alpha = a;
}

void cockpit_t::show_caption(const counted_string_t& caption, std::weak_ptr<void> owner, bool at_once) {
    if (caption_drawer) caption_drawer->show(caption, std::move(owner), at_once);
}

}  // namespace quenlow::Interface
