/*
 * Lays out the youkon pool beside the money, once as a fixed block and once as a block driven by
 * tokens that menus hold. A menu's request enters through add_target, add_modification or preview,
 * which put a weak reference at the front of a list and can then call refresh. Refresh scans from
 * the front, rebuilds the money part and adds the pool lines on top of it. It also records which
 * tokens it used, and advance watches those to know when to rebuild.
 */
#include "camp/viewers/youkon_viewer.h"

#include <cstdlib>

#include "data/game_data.h"
#include "engine/inputter.h"
#include "menu/widget/font_text.h"
#include "olib/float_utils.h"

namespace quenlow::camp {

namespace youkon_viewer_local {

constexpr int32_t kIconImage = 1013;
constexpr float kLineHeight = 24.0f;

// Drops expired entries at both ends (live ones in the middle stay).
template <class T>
void trim_expired(std::deque<std::weak_ptr<T>>& list) {
    while (!list.empty() && list.front().expired()) list.pop_front();
    while (!list.empty() && list.back().expired()) list.pop_back();
}

// The result is ARGB: light blue for a gain, light red for a loss, white for zero.
uint32_t delta_colour(int32_t delta) {
    if (delta > 0) return 0xFF6AB5FFu;
    if (delta < 0) return 0xFFFF796Au;
    return 0xFFFFFFFFu;
}

}  // namespace youkon_viewer_local

static_youkon_viewer_t::static_youkon_viewer_t(const std::shared_ptr<static_youkon_viewer_t>& self,
                                               system_t* camp)
    : static_money_viewer_t(self, camp, kYoukonMoneyMargin) {
    const float w = width();
    add_bt_label_right(kYoukonLabel, round_half_even_f(w - 42.0f), 10.0f)->icon_sheet =
        widget::make_icon_sheet(youkon_viewer_local::kIconImage);
    add_number(data::get_ivalue(kYoukonIvalue), w, 10.0f);
}

dynamic_youkon_viewer_t::dynamic_youkon_viewer_t(const std::shared_ptr<dynamic_youkon_viewer_t>& self,
                                                 system_t* camp)
    : dynamic_money_viewer_t(self, camp, 0, 0.0f) {
    icon_sheet = widget::make_icon_sheet(youkon_viewer_local::kIconImage);
    // Inside the constructor this resolves to this class's refresh. `targets` is still empty, so
    // it takes the branch that shows money alone.
    refresh();
}

void dynamic_youkon_viewer_t::refresh() {
    std::shared_ptr<int32_t> target;
    for (const auto& entry : targets)
        if ((target = entry.lock())) break;
    // A live target whose key is 0 is treated like no target.
    if (!target || *target == 0) {
        has_target = false;
        has_modification = false;
        right_margin = 0.0f;
        rebuild_money_part();
        return;
    }
    has_target = true;
    shown_target = target;
    right_margin = kYoukonMoneyMargin;
    rebuild_money_part();

    const float w = width();
    const float y = 6.0f;
    // Keys other than kPoolTarget get no label and count from a base of 0.
    const int32_t key = *target;
    int32_t base = 0;
    if (key == kPoolTarget) {
        add_bt_label_right(kYoukonLabel, round_half_even_f(w - 42.0f), y)->icon_sheet = icon_sheet;
        base = data::get_ivalue(kYoukonIvalue);
    }
    add_number(base, w, y);

    std::shared_ptr<modify_t> modification;
    for (const auto& entry : modifications) {
        auto live = entry.lock();
        // Targets are compared by key value, not by pointer: preview makes its own integer, which
        // must still match a pool target another menu put up.
        if (live && live->target && *live->target == key) {
            modification = std::move(live);
            break;
        }
    }
    if (!modification) {
        has_modification = false;
        return;
    }
    const int32_t d = modification->delta;
    // abs drops the sign, so the colour alone tells gain from loss. With a pool of 120 and a delta
    // of -30 the lines read 120, 30 in light red, then 90.
    add_format_right(w, y + youkon_viewer_local::kLineHeight, "[%06x]%d",
                     youkon_viewer_local::delta_colour(d), std::abs(d));
    add_format_right(w, y + 2.0f * youkon_viewer_local::kLineHeight + 8.0f, "[%06x]%d", 0xFFFFC060u,
                     base + d);
    has_modification = true;
    shown_modification = modification;
}

void dynamic_youkon_viewer_t::advance(const inputter::state_t& state) {
    dynamic_money_viewer_t::advance(state);
    if (!state.running) return;
    // The flags are needed because a weak pointer that was never set also counts as expired;
    // without them the block would be rebuilt on every running frame.
    if ((has_target && shown_target.expired()) || (has_modification && shown_modification.expired()))
        refresh();
}

std::shared_ptr<int32_t> dynamic_youkon_viewer_t::add_target(std::shared_ptr<int32_t> target,
                                                             bool refresh_now) {
    // Trimming reaches only the ends, so a dead entry between live ones can remain; refresh
    // therefore locks each entry before using it.
    youkon_viewer_local::trim_expired(targets);
    if (target) {
        targets.push_front(target);
        if (refresh_now) refresh();
    }
    return target;
}

std::shared_ptr<dynamic_youkon_viewer_t::modify_t> dynamic_youkon_viewer_t::add_modification(
    std::shared_ptr<modify_t> modification) {
    youkon_viewer_local::trim_expired(modifications);
    if (modification) {
        // No refresh yet, because the one below draws target and modification together.
        add_target(modification->target, false);
        modifications.push_front(modification);
        refresh();
    }
    return modification;
}

// The returned token owns the modification, which in turn owns the target, so dropping it expires
// both at once.
std::shared_ptr<dynamic_youkon_viewer_t::modify_t> dynamic_youkon_viewer_t::preview(int32_t delta) {
    auto modification = std::make_shared<modify_t>();
    modification->delta = delta;
    modification->target = std::make_shared<int32_t>(kPoolTarget);
    return add_modification(std::move(modification));
}

}  // namespace quenlow::camp
