/*
 * Shows a small panel on the floor under an actor, in steps that run at different times. The set_*
 * calls record the wanted text or HP and mark a drawer dirty where its widgets must change. The
 * prepare pass compares each slot with the shared input state and the detection bit, lets dirty
 * drawers build, change or drop their widgets, and places the panel if anything shows. In between,
 * the HP drawer's advance moves the shown percentage toward its target. Actors reach their footer
 * through ensure_footer, which replaces it when the marker kind differs.
 */
#include "battle/actors/footer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/actors/actor.h"
#include "battle/actors/decorations.h"
#include "battle/actors/implement.h"
#include "battle/system/battle_options.h"
#include "engine/core.h"
#include "menu/widget/font_text.h"
#include "menu/widget/image.h"
#include "olib/float_utils.h"

namespace quenlow::Interface {

namespace d3d = platform::d3d;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kDetectBit = 1 << 5;
// Child draw keys: the frame first, then the gauge, the number or text on top.
constexpr int32_t kFrameOrder = 0, kGaugeOrder = 1, kTextOrder = 2;

// Drops expired holders from the back; true while one is left.
bool any_alive(std::vector<std::weak_ptr<void>>& holders) {
    while (!holders.empty() && holders.back().expired()) holders.pop_back();
    // Only the back is trimmed, so expired holders may remain in front of a live one; the answer
    // is still right, since a live back entry already means true.
    return !holders.empty();
}

}  // namespace

std::function<void(rolling_number_t&, double)>& footer_roll_service() {
    static std::function<void(rolling_number_t&, double)> roll;
    return roll;
}

footer_pictures_t footer_pictures(int32_t kind, bool low) {
    footer_pictures_t p{1214, 1224};
    if (kind == 8)
        p = {1215, 1225};
    else if (kind >= 9 && kind <= 11)
        p = {1216, 1226};
    else if (kind == 12)
        p = {1213, 1223};
    else if (kind == 13)
        p = {1212, 1222};
    // The low pictures lie 5 above the normal ones in both rows: kind 9 gives {1216, 1226}, and
    // {1221, 1231} when low. Kinds without a branch, such as 2 or 7, start from 1214 and 1224.
    if (low) p = {p.frame + 5, p.gauge + 5};
    return p;
}

// ---- the footer -----------------------------------------------------------------------------

footer_t::footer_t(std::weak_ptr<actor_t> owner_actor, core::core_t* scene_core,
                   std::weak_ptr<implement_t> owner_implement, int32_t marker_kind)
    : draw::has_children_t(kFooterPriority, 0.0f),
      owner(std::move(owner_actor)),
      implement(std::move(owner_implement)),
      kind(marker_kind),
      kind_pinned(marker_kind >= 6 && marker_kind <= 13),
      kind_numbered(marker_kind >= 6 && marker_kind <= 11),
      kind_detect(marker_kind == 2),
      input(input_t::acquire(scene_core)),
      core(scene_core) {
    // The raw input pointer stays valid because the footer's own `input` member keeps the node
    // alive. Text follows the input for pinned kinds too: the first refresh replaces the starting
    // visibility with `held`.
    text_slot = {kind_pinned, input.get(), false, nullptr};
    // Without an input, refresh never changes `visible`, and this is what keeps a pinned gauge
    // shown.
    hp_slot = {kind_pinned, kind_pinned ? nullptr : input.get(), false, nullptr};
}

std::vector<std::weak_ptr<void>>& footer_t::show_requests() {
    static std::vector<std::weak_ptr<void>> list;
    return list;
}

std::vector<std::weak_ptr<void>>& footer_t::gauge_suppressors() {
    static std::vector<std::weak_ptr<void>> list;
    return list;
}

void footer_t::request_show(std::weak_ptr<void> holder) {
    auto& list = show_requests();
    // Called for its trimming alone; the result is not needed.
    any_alive(list);
    if (!holder.expired()) list.push_back(std::move(holder));
}

void footer_t::set_text(const std::string& value, bool emphasised, uint32_t colour) {
    if (!text) {
        text = std::make_shared<text_t>(value, emphasised, colour);
        return;
    }
    // An unchanged text leaves the drawer clean, so callers may repeat the same call every frame
    // without touching the widget.
    if (text->text == value && text->emphasised == emphasised && text->colour == colour) return;
    // The widget's font and place depend on the emphasis: a change builds it anew.
    if (text->emphasised != emphasised) text->clear();
    text->text = value;
    text->emphasised = emphasised;
    text->colour = colour;
    text->dirty = true;
}

void footer_t::set_text_only(const std::string& value) {
    hp.reset();
    // The slot shares ownership of the gauge drawer, so it must let go as well, or the drawer
    // would live on until the next refresh.
    hp_slot.drawer.reset();
    set_text(value, false, kWhite);
}

void footer_t::set_hp(const actorinf_t* info, bool low, double maximum, double current) {
    // A record with this bit set leaves the footer as it was, number included; a null record
    // passes.
    if (info && (info->raw[92] & 0x10) != 0) return;
    // A missing maximum counts as 1, a missing value as 0.
    const double m = maximum >= 1.0 ? maximum : 1.0;
    // With the cap below, c is 0 or lies in 1 to m, so the percentage stays within 0 to 100: 45 of
    // 60 gives 75, 250 of 200 gives 100, 0.5 of 200 gives 0.
    double c = current >= 1.0 ? current : 0.0;
    if (c > m) c = m;
    const int32_t percent = float_to_i32(c * 100.0 / m);
    if (!hp) {
        hp = std::make_shared<hp_t>(low);
        // The first value appears at once; only later changes roll.
        hp->number.target = percent;
        hp->number.shown = percent;
        hp->number.rolling = false;
        if (core)
            core->advancers.add(
                std::shared_ptr<advancer::node_t>(hp, static_cast<advancer::node_t*>(hp.get())));
    } else {
        // The drawer is not marked dirty here: advance does that when the shown whole number
        // really moves.
        hp->number.target = percent;
        hp->number.rolling = hp->number.shown != percent;
        if (hp->low != low) {
            hp->low = low;
            // update() creates only missing widgets, so the old pictures must go before the other
            // set can appear.
            hp->clear();
            hp->dirty = true;
        }
    }
    if (kind_numbered) {
        int32_t n = 0;
        // A value that is not 0 never reads as 0, however the conversion rounds. The inner max
        // keeps the upper bound from falling below 1, which std::clamp requires.
        if (c != 0.0) n = std::clamp(float_to_i32(c), 1, std::max(1, float_to_i32(m)));
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%d%s", n, "");
        set_text(buffer, true, low ? kFooterLowColour : kWhite);
    }
}

// Clears the widgets now; the flag makes prepare pass a null drawer, so that they are not rebuilt
// while a suppressor lives.
void footer_t::suppress_gauge() {
    gauge_suppressed = true;
    if (hp) hp->clear();
}

int32_t footer_t::marker_word() const {
    auto o = implement.lock();
    return o ? o->markers.detection : 0;
}

// The drawer is handed in anew on each pass, so a replaced or dropped one is picked up here. A new
// drawer starts dirty and is therefore built even when the slot's own state has not changed.
bool footer_t::refresh(slot_t& slot, std::shared_ptr<drawer_t> drawer) {
    slot.drawer = std::move(drawer);
    const bool bit = (marker_word() & kDetectBit) != 0;
    if (slot.input && slot.input->held != slot.visible) {
        slot.visible = slot.input->held;
        // Taking the bit along with the visibility keeps the branch below from marking the same
        // change again on the next pass.
        slot.detect_bit = bit;
        if (slot.drawer) slot.drawer->dirty = true;
    } else if (kind_detect && slot.detect_bit != bit) {
        slot.detect_bit = bit;
        if (slot.drawer) slot.drawer->dirty = true;
    }
    if (!slot.drawer) return false;
    if (slot.drawer->dirty) {
        slot.drawer->dirty = false;
        // For kind 2 with the input held, a detection word of 0x20 gives 2 and a word of 0 gives
        // 0, which hides the widgets. Other kinds ignore the bit.
        const int32_t value = slot.visible && (!kind_detect || bit) ? kind : 0;
        slot.drawer->update(*this, value);
    }
    return slot.drawer->has_widgets();
}

void footer_t::place() {
    auto actor = owner.lock();
    if (!actor || !actor->figure) {
        if (text) text->clear();
        if (hp) hp->clear();
        return;
    }
    auto o = implement.lock();
    const vec3 p = actor->figure->position;
    vec3 screen{};
    // Projects a point just above the floor under the figure, so the panel stays down when the
    // actor is in the air. A depth outside 0 to 1 hides the panel through alpha and keeps its
    // widgets.
    if (!o || !o->project_to_screen({p.x, 0.05f, p.z}, screen) || !(screen.z > 0.0f && screen.z < 1.0f)) {
        alpha = 0.0;
        return;
    }
    set_priority(kFooterPriority, screen.z);
    const int32_t x = float_to_i32(round_half_even_f(screen.x));
    const int32_t y = float_to_i32(round_half_even_f(screen.y));
    // Whole pixels are compared so that movement below one pixel does not rebuild the matrix.
    if (x != last_x || y != last_y) {
        last_x = x;
        last_y = y;
        const screen_layout_t layout = current_screen_layout();
        const float d = kind_pinned ? 10.0f : -4.0f;
        // Turns screen pixels back into layout units: with origin_x 100 and k 2, x = 500 becomes
        // 200. The offset d is added before the division, so it counts in screen pixels.
        bone = draw::make_offset_matrix((static_cast<float>(x) - layout.origin_x) / layout.k,
                                        (static_cast<float>(y) + d - layout.origin_y) / layout.k);
    }
    alpha = actor->figure->alpha();
}

// Worked out in the prepare pass, so that widgets built now are prepared this frame.
void footer_t::prepare(const draw::context_t& parent) {
    if (gauge_suppressed && !any_alive(gauge_suppressors())) {
        gauge_suppressed = false;
        // suppress_gauge dropped the widgets, and a clean drawer would not build them again.
        if (hp) hp->dirty = true;
    }
    // Both slots are refreshed before the test below; calling refresh inside the `||` would skip
    // the text whenever the gauge shows.
    const bool gauge_shows = refresh(hp_slot, gauge_suppressed ? nullptr : hp);
    const bool text_shows = refresh(text_slot, text);
    // Placing comes before the base prepare, so the children are prepared with this frame's matrix
    // and alpha.
    if (gauge_shows || text_shows) place();
    draw::has_children_t::prepare(parent);
}

void footer_t::draw(const draw::context_t& parent) {
    draw::has_children_t::draw(parent);
}

// ---- drawers ----------------------------------------------------------------------------------

footer_t::text_t::text_t(std::string value, bool emphasised_text, uint32_t colour_value)
    : text(std::move(value)), colour(colour_value), emphasised(emphasised_text) {}

bool footer_t::text_t::update(footer_t& footer, int32_t value) {
    if (value == 0) {
        clear();
        return false;
    }
    const bool build = widget == nullptr;
    if (build) {
        widget = std::make_shared<widget::font_text_t>(
            emphasised ? 12 : 15, d3d::Vector2{0.0f, emphasised ? 3.0f * 125.0f / 100.0f : 0.0f}, kWhite,
            1.0);
        widget->edge_mode = 2;
        widget->set_align(0, -1);
        widget->set_priority(kTextOrder, 0.0f);
        footer.add(widget);
    }
    widget->set_text(text);
    // Set on new and reused widgets alike, so the white given at construction never has to match
    // the wanted colour.
    widget->set_color(colour);
    return build;
}

void footer_t::hp_t::clear() {
    frame.reset();
    gauge.reset();
}

bool footer_t::hp_t::update(footer_t& footer, int32_t value) {
    if (value == 0) {
        clear();
        return false;
    }
    const footer_pictures_t pictures = footer_pictures(value, low);
    bool built = false;
    if (!frame) {
        frame = std::make_shared<widget::image_box_t>(pictures.frame, d3d::Vector2{0.0f, 0.0f}, 1.0, 1.0f);
        frame->set_priority(kFrameOrder, 0.0f);
        footer.add(frame);
        built = true;
    }
    if (!gauge) {
        gauge = std::make_shared<widget::image_gauge_t>(pictures.gauge, widget::dir_right,
                                                        d3d::Vector2{0.0f, 0.0f}, 1.0f, 1.0);
        gauge->set_range(0.0, 100.0);
        gauge->set_priority(kGaugeOrder, 0.0f);
        footer.add(gauge);
        built = true;
    }
    // The gauge takes the same whole percentage that advance compares, on the 0 to 100 range set
    // above.
    gauge->set_value(static_cast<double>(float_to_i32(number.shown)));
    return built;
}

void footer_t::hp_t::advance(const inputter::state_t& state) {
    if (!state.running) return;
    const int32_t before = float_to_i32(number.shown);
    if (auto& roll = footer_roll_service())
        roll(number, state.step);
    else {
        number.shown = number.target;
        number.rolling = false;
    }
    if (float_to_i32(number.shown) != before) dirty = true;
}

// ---- the shared input node -----------------------------------------------------------------------

void footer_t::input_t::on_input(inputter::state_t&) {
    // Evaluated left to right: the request list is trimmed only when neither of the first two
    // conditions holds.
    held = battle::BtlTextVisible != 0 || core::core_t::skip_input_held() || any_alive(show_requests());
}

std::shared_ptr<footer_t::input_t> footer_t::input_t::acquire(core::core_t* scene_core) {
    static std::weak_ptr<input_t> current;
    // One node is remembered, for the latest core; another core gets a new one. The static pointer
    // is weak, so it does not keep a node alive. With a null core the node is not registered here
    // and `held` stays at false.
    if (auto node = current.lock(); node && node->core == scene_core) return node;
    auto node = std::make_shared<input_t>(scene_core);
    if (scene_core) scene_core->inputters.add(node);
    current = node;
    return node;
}

// ---- the actor's operations ---------------------------------------------------------------------

footer_t& ensure_footer(actor_t& actor) {
    // The reference is good until the actor's footer is replaced, so fetch it again rather than
    // keep it. A replacement starts empty; text and HP are not carried over.
    if (actor.footer && actor.footer->kind == actor.marker_kind) return *actor.footer;
    actor.footer.reset();
    auto footer = std::make_shared<footer_t>(actor.pre_shared_from_this(), actor.core, actor.implement,
                                             actor.marker_kind);
    if (actor.core)
        actor.core->draw_nodes.add(
            std::shared_ptr<draw::node_t>(footer, static_cast<draw::has_children_t*>(footer.get())));
    actor.footer = footer;
    return *footer;
}

void set_footer_text(actor_t& actor, const std::string& text) {
    ensure_footer(actor).set_text_only(text);
}

void set_footer_hp(actor_t& actor, bool low, double current, double maximum) {
    // The order of the two numbers changes here: this function takes current then maximum, set_hp
    // takes maximum then current.
    ensure_footer(actor).set_hp(actor.record(), low, maximum, current);
}

void set_footer_value(actor_t& actor, const std::string& text, bool low, double current, double maximum) {
    footer_t& footer = ensure_footer(actor);
    // Without a record the HP branch is taken, and there `text` is not used.
    if (actor.record() && actor_record_t{actor.record()}.has(kNoGauge))
        footer.set_text_only(text);
    else
        footer.set_hp(actor.record(), low, maximum, current);
}

void set_hungry(actor_t& actor, bool on) {
    if (!on) {
        actor.hunger.reset();
        return;
    }
    // An animation already held is left running instead of being requested again. Without a figure
    // nothing is stored, so a later call can still start it.
    if (actor.hunger || !actor.figure) return;
    actor.anime_keep.clear();
    actor.hunger = actor.figure->request_passive(anime_state_name(2), 2, 1);
}

void suppress_footer_gauges(implement_t& implement, const std::weak_ptr<void>& holder) {
    if (holder.expired()) return;
    auto& list = footer_t::gauge_suppressors();
    any_alive(list);
    // The holder joins the list before any footer is flagged, since prepare lifts the flag as soon
    // as it finds no live suppressor.
    list.push_back(holder);
    for (auto& [unit, actor] : implement.actors)
        if (actor && (actor->marker_kind == 12 || actor->marker_kind == 13) && actor->footer &&
            !actor->footer->gauge_suppressed)
            actor->footer->suppress_gauge();
}

}  // namespace quenlow::Interface
