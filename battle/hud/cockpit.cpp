/*
 * Runs the part of the battle display that keeps the log and shows its overlays. A log line is
 * trimmed, interned, filed in the history and handed to the log window; readers of the history go
 * through `sorted_history`, which puts late lines in order first. Scope, alert, loss and miasma
 * are held by weak pointers, so their commands lock the pointer first, then reuse the overlay that
 * still lives or make a new one. The history window made here holds its menu and reports its
 * closing through `on_close`.
 */
#include "battle/hud/cockpit.h"

#include <algorithm>

#include "battle/actors/implement.h"
#include "battle/hud/alert.h"
#include "battle/hud/click_wait.h"
#include "battle/hud/dp_drawer.h"
#include "battle/hud/dp_drawer_base.h"
#include "battle/hud/log_text.h"
#include "battle/hud/loss.h"
#include "battle/hud/miasma.h"
#include "battle/hud/mp_drawer.h"
#include "battle/hud/pc_drawer.h"
#include "battle/hud/popups.h"
#include "battle/hud/radar.h"
#include "battle/hud/scope.h"
#include "battle/hud/tp_drawer.h"
#include "battle/hud/vl_drawer.h"
#include "battle/stratum/floor.h"
#include "battle/system/battle_texts.h"
#include "engine/core.h"
#include "menu/widget/shapes.h"
#include "olib/checked_format.h"

namespace quenlow::Interface {

// Returns a reference to the stored function, so assigning to it replaces the header. The function
// runs each time a history window opens, and its result is used as a format with one int argument,
// the line count.
std::function<std::string()>& history_header_format() {
    static std::function<std::string()> format = [] { return battle::get_bt_text(0, 32).to_std_string(); };
    return format;
}

cockpit_t::cockpit_t(implement_t* owner, core::core_t* scene_core) : implement(owner), core(scene_core) {
    // From the first dungeon screen on, as from the first camp, menu windows frost
    // what lies behind them.
    widget::game_scene_flag = true;
}

// Equal texts share one string: a line logged 50 times takes 50 history entries but a single
// allocation of its text. The pool keeps its own reference, so a text does not depend on the
// entries using it.
std::shared_ptr<const std::string> cockpit_t::intern(const std::string& text) {
    auto it = text_pool_.find(text);
    if (it == text_pool_.end())
        it = text_pool_.emplace(text, std::make_shared<const std::string>(text)).first;
    return it->second;
}

void cockpit_t::add_log(uint64_t serial, const counted_string_t& raw, std::weak_ptr<void> guard) {
    const std::string text = trim_log_text(raw.to_std_string());
    // An empty line still goes on to the window while its guard lives, but is left out of the
    // history. With neither text nor a live guard it is dropped.
    if (text.empty() && guard.expired()) return;
    auto pooled = intern(text);
    if (!text.empty()) {
        history.push_back({serial, pooled});
        history_unsorted = true;
    }
    // The history is filed before this point, so a line is kept even when there is no core to make
    // a window with.
    auto window = log_window.lock();
    if (!window) {
        if (!core) return;
        window = make_log_window(*core);
        log_window = window;
    }
    window->push_line(*pooled, std::move(guard), serial);
}

const std::vector<cockpit_t::entry_t>& cockpit_t::sorted_history() {
    if (history_unsorted) {
        // Sorting waits until someone reads, so adding a line stays cheap. Lines added with
        // serials 5, 3, 4 read back as 3, 4, 5, and the stable sort keeps lines of equal serial in
        // order of arrival. The returned reference is to the live vector, so a later `add_log` can
        // invalidate iterators into it.
        std::stable_sort(history.begin(), history.end(),
                         [](const entry_t& a, const entry_t& b) { return a.serial < b.serial; });
        history_unsorted = false;
    }
    return history;
}

void cockpit_t::log_history_text(std::ostream& out) {
    for (const entry_t& e : sorted_history()) out << e.serial << ": " << plain_log_text(*e.text) << "\r\n";
}

void cockpit_t::show_dark(float level, int32_t key) {
    if (implement) darkness.show(*implement, level, key);
}

void cockpit_t::show_scope(int32_t size_class, std::weak_ptr<void> owner, bool visible) {
    auto current = scope.lock();
    if (current && current->size_class != size_class) {
        // The old size fades out by itself once nobody holds it.
        current->owners.clear();
        current.reset();
    }
    if (!current) {
        if (!core) return;
        current = make_scope(*core, implement ? implement->weak_from_this() : std::weak_ptr<implement_t>{},
                             size_class, visible);
        scope = current;
    }
    // Each call adds an owner, also when the scope is reused. `visible` counts only when a scope
    // is made; on a live one of the same size only the owner list changes.
    current->owners.push_back(std::move(owner));
}

void cockpit_t::set_alert(bool on) {
    auto current = alert.lock();
    if (current && current->owner == nullptr) current.reset();  // removed itself already
    if (!on) {
        if (current) current->end();
        return;
    }
    if (current) {
        // An attached alert whose `keep` is off is taken back rather than joined by a second one,
        // and its sound countdown starts again at 2.0. If `keep` is still on, a repeated call
        // changes nothing.
        if (!current->keep) {
            current->keep = true;
            current->sound_countdown = 2.0;
        }
        return;
    }
    if (core) alert = make_alert(*core);
}

void cockpit_t::set_loss(bool on, bool at_once) {
    auto current = loss.lock();
    if (current && current->owner == nullptr) {
        loss.reset();
        current.reset();
    }
    // Switching off never makes an overlay: without an attached one there is nothing to fade back.
    if (!on) {
        if (current) current->set(false, at_once);
        return;
    }
    if (!current) {
        current = make_loss(*this);
        loss = current;
    }
    current->set(true, at_once);
}

double cockpit_t::loss_factor() const {
    auto current = loss.lock();
    return current && current->owner != nullptr ? current->factor : 1.0;
}

std::vector<std::shared_ptr<has_update_loss_t>> cockpit_t::loss_panels() const {
    std::vector<std::shared_ptr<has_update_loss_t>> panels;
    // The player, MP, TP and DP panels, then the companions in ascending unit id.
    if (pc_drawer) panels.push_back(pc_drawer);
    if (mp_drawer) panels.push_back(mp_drawer);
    if (tp_drawer) panels.push_back(tp_drawer);
    if (auto dp = dp_drawer.lock()) panels.push_back(std::move(dp));
    // The map's keys are valet ids, so its own order is the order of the companions: valets 3 and
    // 7 come out that way round whichever joined first. Entries whose panel has gone are skipped.
    for (const auto& [unit, weak] : valet_drawers)
        if (auto panel = weak.lock()) panels.push_back(std::move(panel));
    return panels;
}

void cockpit_t::set_miasma(int32_t level, bool at_once) {
    // A live miasma serves even when no longer attached.
    auto current = miasma.lock();
    if (!current) {
        if (!core) return;
        current = make_miasma(*core);
        miasma = current;
    }
    current->set_level(level, at_once);
}

void cockpit_t::open_radar(int32_t mode) {
    if (!radar) {
        radar = std::make_shared<radar_t>(implement, floor_source);
        if (core) {
            core->advancers.add(std::shared_ptr<advancer::node_t>(radar));
            core->draw_nodes.add(std::shared_ptr<draw::node_t>(radar));
        }
    }
    // The mode is set on every call, so a later call switches the existing radar instead of adding
    // another to the core's lists.
    radar->set_mode(mode == 0 ? 2 : mode);
}

void cockpit_t::reset_radar_count(int32_t kind) {
    // The range check must come before the cast, since a negative kind would turn into a huge
    // index.
    if (radar && kind >= 0 && kind < kRadarKinds) radar->pulse_counts[static_cast<size_t>(kind)] = 0;
}

void cockpit_t::touch_radar(const std::vector<uint32_t>& cells) {
    stratum::floor_t* floor = floor_source ? floor_source() : nullptr;
    if (floor == nullptr) return;
    std::vector<stratum::grid_no> numbers;
    numbers.reserve(cells.size());
    // Going through int32_t keeps the bit pattern and restores the sign: 0xFFFFFFFF becomes -1.
    for (uint32_t n : cells) numbers.push_back(static_cast<stratum::grid_no>(static_cast<int32_t>(n)));
    floor->radar_accessor.radar_touch_cells(numbers);
}

void cockpit_t::pop_exclamation(const stratum::cell_t& cell) {
    if (core) make_pop_exclamation(*core, cell);
}

void cockpit_t::pop_kotodama(const stratum::cell_t& cell, int32_t image) {
    if (core) make_pop_kotodama(*core, image, cell);
}

void stable_log_t::on_suicide(bool owner_gone) {
    menu.reset();
    if (owner_gone || !on_close) return;
    // The callback is moved out and the member cleared before the call, so it runs at most once
    // even if it leads back here, and it does not depend on this object while running. When the
    // owner itself is going it is not called.
    auto f = std::move(on_close);
    on_close = nullptr;
    f();
}

std::weak_ptr<stable_log_t> cockpit_t::open_log_history(int32_t direction, std::function<void()> on_close) {
    if (history.empty() || !core) return {};
    const auto& lines = sorted_history();
    auto window = std::make_shared<stable_log_t>();
    window->on_close = std::move(on_close);
    // Outlined lines even when no camp or box has set the colour in this run.
    widget::menu::menu_t::outline_colour = 0xFF000000u;
    auto menu = std::make_shared<widget::menu::menu_t>(static_cast<int32_t>(0x80000005u), 17, false,
                                                       platform::d3d::Vector2{NAN, NAN}, 850.0f, 20, 0, 0);
    menu->set_priority(0x7FFF800D, 1.0f);
    std::string header;
    checked_format(header, history_header_format()().c_str(), "d", static_cast<int32_t>(lines.size()));
    menu->add_item(header, any::CAny(), static_cast<int32_t>(0xFFFFFFFFu));
    for (const entry_t& e : lines) menu->add_item(*e.text, any::CAny());
    menu->line_spacing = 140;
    // Row 0 is the header, so the lines fill rows 1 to size: with 5 lines the last one is row 5,
    // which is the size itself and not size - 1.
    menu->select_row(direction > 0 ? 0 : static_cast<int32_t>(lines.size()));
    // A list to read, not to choose from: no row is highlighted and no decide picks one.
    menu->grid().confirm_anywhere = 1;
    menu->grid().show_cursor = 0;
    // The window owns the menu and the menu owns this handler, so a strong pointer here would form
    // a cycle that keeps both alive.
    std::weak_ptr<stable_log_t> weak = window;
    menu->on_cancel = [weak](inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool) {
        play_hud_sound("se002");
        if (auto w = weak.lock()) w->suicide();
    };
    menu->on_decide = [](inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool) {};
    window->menu = menu;
    core->draw_nodes.add(menu);
    core->inputters.add(std::shared_ptr<inputter::node_t>(menu));
    core->adopt(window);
    return window;
}

void install_cockpit() {
    install_dp_drawer();
    cockpit_maker() = [](implement_t& implement) -> std::shared_ptr<cockpit_i> {
        return pre_shared::make_pre_shared<cockpit_t>(&implement, implement.core);
    };
}

}  // namespace quenlow::Interface
