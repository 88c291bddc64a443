// The cockpit's standing panels and its companion panels.
#include <algorithm>
#include <vector>

#include "battle/hud/caption_drawer.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/dp_drawer_base.h"
#include "battle/hud/mp_drawer.h"
#include "battle/hud/pc_drawer.h"
#include "battle/hud/tp_drawer.h"
#include "battle/hud/vl_drawer.h"
#include "engine/core.h"

namespace quenlow::Interface {

namespace {

// The panel behind a weak entry when it lives, is not leaving and is still owned by
// its core.
std::shared_ptr<vl_drawer_t> usable(const std::weak_ptr<vl_drawer_t>& entry) {
    // The lock comes first so that the panel cannot go away between the checks and its use by the
    // caller. A leaving panel counts as absent here, which lets `add_valet_cockpit` make a new one
    // under the same valet id.
    auto panel = entry.lock();
    return panel && panel->active && panel->registered() ? panel : nullptr;
}

bool same_object(const std::weak_ptr<vl_drawer_t>& a, const std::weak_ptr<vl_drawer_t>& b) {
    // Compares ownership instead of locked pointers, so it still tells entries apart after their
    // panels have gone; two expired entries would both lock to null and look equal.
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

// ---- standing panels ----------------------------------------------------------------------------------

void cockpit_t::create_panels(int32_t unit, int32_t level, const panel_record_t& current,
                              const panel_record_t& limits, int32_t floor) {
    // A replaced panel leaves the picture with its reference.
    if (pc_drawer && pc_drawer->registered()) pc_drawer->suicide();
    pc_drawer = make_pc_drawer(core, unit, level, current.hp, limits.hp, true);
    // The player panel is made even without a core; the other panels need one and are then left as
    // they were.
    if (!core) return;
    mp_drawer = make_mp_drawer(*core, current.mp, limits.mp, true);
    tp_drawer = make_tp_drawer(*core, current.tp, limits.tp, true);
    floor_drawer = make_floor_drawer(*core, floor, true);
    caption_drawer = make_caption_drawer(*core);
}

// ---- the player panel ---------------------------------------------------------------------------------

void cockpit_t::set_pc_hp(double hp, double max_hp, bool at_once) {
    if (pc_drawer && pc_drawer->set_hp(hp, max_hp, at_once)) pc_drawer->update_loss();
}

void cockpit_t::set_pc_level(int32_t level) {
    if (!pc_drawer || pc_drawer->level == level) return;
    pc_drawer->level = level;
    pc_drawer->refresh_level();
}

void cockpit_t::set_pc_face(int32_t unit) {
    if (!pc_drawer || pc_drawer->face_unit == unit) return;
    pc_drawer->face_unit = unit;
    pc_drawer->refresh_face();
}

// ---- companion panels ---------------------------------------------------------------------------------

void cockpit_t::add_valet_cockpit(int32_t valet, int32_t level, bool immediate, double hp, double max_hp) {
    if (valet == 0) return;
    // Creates an empty entry for a new valet, which `usable` rejects, so a first call falls
    // through to making the panel. A known valet is updated in place and asks for no relocation.
    std::weak_ptr<vl_drawer_t>& entry = valet_drawers[valet];
    if (auto panel = usable(entry)) {
        if (panel->level != level) {
            panel->level = level;
            panel->refresh_level(false);
        }
        if (panel->set_hp(hp, max_hp, immediate)) panel->update_loss(false);
        return;
    }
    entry = make_vl_drawer(core, valet, level, true, hp, max_hp);
    ensure_valet_relocater(immediate);
}

// `valet` is both input and output. Non-zero binds the unit to that valet's panel, which must
// already be in `valet_drawers`; 0 unbinds the unit and writes back the valet id of its panel. It
// stays 0 if the unit was not bound or its panel has gone.
void cockpit_t::bind_valet_cockpit(int32_t unit, valet_order_t order, int32_t& valet, bool immediate) {
    if (unit == 0) return;
    bool changed = false;
    if (valet != 0) {
        auto found = valet_drawers.find(valet);
        if (found == valet_drawers.end()) return;
        if (auto panel = usable(found->second)) {
            panel->rank = order.rank;
            panel->trailing = order.trailing;
            std::weak_ptr<vl_drawer_t>& bound = valet_drawers2[unit];
            // Rank and trailing are stored on every call, but only a change of panel asks for a
            // relocation here. Comparing the panels also catches a valet whose panel was made anew
            // while the unit still pointed at the old one.
            if (bound.lock() != panel) {
                bound = panel;
                changed = true;
            }
        } else {
            valet_drawers.erase(found);
        }
    } else {
        auto found = valet_drawers2.find(unit);
        if (found == valet_drawers2.end()) return;
        if (auto panel = found->second.lock()) {
            valet = panel->valet_id;
            panel->rank = -1;
            panel->trailing = false;
        }
        valet_drawers2.erase(found);
        changed = true;
    }
    if (changed) ensure_valet_relocater(immediate);
}

void cockpit_t::remove_valet_cockpit(int32_t unit, bool immediate) {
    int32_t valet = 0;
    bind_valet_cockpit(unit, {-1, false}, valet, immediate);
    if (valet == 0) return;
    auto found = valet_drawers.find(valet);
    if (found == valet_drawers.end()) return;
    // A copy, because the map entry is erased below while its identity is still needed for the
    // comparison.
    const std::weak_ptr<vl_drawer_t> leaving = found->second;
    if (auto panel = usable(leaving)) {
        // Cleared so that `usable` refuses the panel while it slides out to x = -300 at its
        // present height.
        panel->active = false;
        panel->move_to({-300.0f, panel->position.y}, immediate, true);
    }
    // More than one unit can be bound to the same panel: if units 4 and 9 share one, removing unit
    // 4 drops the binding of 9 too.
    std::erase_if(valet_drawers2, [&](const auto& e) { return same_object(e.second, leaving); });
    valet_drawers.erase(valet);
    ensure_valet_relocater(immediate);
}

void cockpit_t::ensure_valet_relocater(bool immediate) {
    if (auto relocater = valet_relocater.lock(); relocater && relocater->owner != nullptr) {
        // Several changes before the next pass share one relocater. An immediate request upgrades
        // the waiting one, and a later gradual request does not take that back.
        if (immediate) relocater->immediate = true;
        return;
    }
    if (!core) return;
    auto relocater = std::make_shared<valet_relocater_t>(weak_from_this(), immediate);
    core->advancers.add(std::shared_ptr<advancer::node_t>(relocater));
    core->adopt(std::shared_ptr<suicider::node_t>(relocater));
    valet_relocater = relocater;
}

void cockpit_t::relocate_valet_panels(bool immediate) {
    std::vector<std::shared_ptr<vl_drawer_t>> panels;
    for (const auto& [valet, entry] : valet_drawers)
        if (auto panel = entry.lock()) panels.push_back(std::move(panel));
    // The panels were collected in ascending valet id, and the stable sort keeps that order
    // between panels that compare equal.
    std::stable_sort(panels.begin(), panels.end(),
                     [](const auto& a, const auto& b) { return valet_order_less(*a, *b); });

    auto dp = dp_drawer.lock();
    if (panels.empty()) {
        if (dp) {
            if (immediate)
                dp->hide(true);
            else if (dp->hide_timer < 0.0)
                dp->hide_timer = 0.1;
        }
        return;
    }
    if (dp && dp->registered()) {
        // Companions are back while hiding was pending or done, so the panel is shown again; with
        // a negative timer it is left alone.
        if (!(dp->hide_timer < 0.0)) dp->show(immediate);
    } else if (dp_drawer_maker()) {
        // A new panel starts from the current loss factor, so it matches the fade of the others.
        dp = dp_drawer_maker()(core, loss_factor());
        dp_drawer = dp;
        if (dp) dp->show(immediate);
    } else {
        dp.reset();
    }
    // The value is given again on each relocation because the panel may just have been made and
    // would not know `dp_value`.
    if (dp) dp->set_dp(dp_value, false);
    // Companion slots count from 1: three panels take slots 1, 2 and 3.
    int32_t slot = 1;
    for (const auto& panel : panels) panel->place(slot++, immediate);
}

// Finds a panel only once its unit is bound; the lookup by valet id works as soon as the panel is
// made.
std::shared_ptr<vl_drawer_t> cockpit_t::find_valet_drawer(int32_t unit) const {
    auto found = valet_drawers2.find(unit);
    if (found == valet_drawers2.end()) return nullptr;
    auto panel = found->second.lock();
    return panel && panel->registered() ? panel : nullptr;
}

std::shared_ptr<vl_drawer_t> cockpit_t::find_valet_drawer_by_valet(int32_t valet) const {
    auto found = valet_drawers.find(valet);
    if (found == valet_drawers.end()) return nullptr;
    auto panel = found->second.lock();
    return panel && panel->registered() ? panel : nullptr;
}

// ---- companion panels: the facade's commands ------------------------------------------------------------

void cockpit_t::add_valet(int32_t unit, int32_t valet, int32_t level, double hp, double max_hp,
                          valet_order_t order) {
    // The panel has to exist before the binding, which gives up on a valet it cannot find. With
    // valet 0 this call does nothing and the next one unbinds the unit.
    add_valet_cockpit(valet, level, false, hp, max_hp);
    bind_valet_cockpit(unit, order, valet, false);
}

void cockpit_t::relocate_valets_now() {
    // A relocater already waiting is reused and turned immediate, so its pending work is done now
    // and not a second time later. Without a core and a waiting relocater there is nothing to run.
    ensure_valet_relocater(true);
    // Removing it runs the relocation now.
    if (auto relocater = valet_relocater.lock()) relocater->suicide();
}

namespace {

void set_panel_hp(const std::shared_ptr<vl_drawer_t>& panel, double hp, double max_hp) {
    // A null panel is ignored, so commands for unknown units or valets have no effect. The loss
    // shading is refreshed only when `set_hp` returns true.
    if (panel && panel->set_hp(hp, max_hp, false)) panel->update_loss(false);
}

void set_panel_level(const std::shared_ptr<vl_drawer_t>& panel, int32_t level) {
    if (!panel || panel->level == level) return;
    panel->level = level;
    panel->refresh_level(false);
}

}  // namespace

void cockpit_t::set_valet_hp(int32_t unit, double hp, double max_hp) {
    set_panel_hp(find_valet_drawer(unit), hp, max_hp);
}

void cockpit_t::set_valet_hp_by_valet(int32_t valet, double hp, double max_hp) {
    set_panel_hp(find_valet_drawer_by_valet(valet), hp, max_hp);
}

void cockpit_t::set_valet_level(int32_t unit, int32_t level) {
    set_panel_level(find_valet_drawer(unit), level);
}

void cockpit_t::set_valet_level_by_valet(int32_t valet, int32_t level) {
    set_panel_level(find_valet_drawer_by_valet(valet), level);
}

}  // namespace quenlow::Interface
