// What the controller shows between the player's commands: the opening notice, the
// alert's exclamation, hidden enemies deciding again, condition icons, the grid,
// diagonal and facing overlays and the attack-range hint in front of the player.
#include <limits>

#include "battle/ai/reach.h"
#include "battle/base/logic_serial.h"
#include "battle/logic/moved_units.h"
#include "battle/logic/sight_scope.h"
#include "battle/screen/main.h"
#include "battle/screen/screen_services.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/grid_marks.h"
#include "battle/stratum/rogue_map.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/system/floor_setup.h"
#include "battle/unit/unit.h"

namespace quenlow::battle {

namespace {

// Seconds `deadline` is set ahead when an alert pops; the two parts make 0.8.
constexpr double kAlertHold = 0.1 + 0.7;
constexpr double kIconDelay = 0.25;
constexpr double kFrontHintDelay = 0.1;
constexpr uint32_t kFrontHintColour = 0xFFFF3030u;
constexpr uint32_t kFoeFilter = 8;

// A corridor cell: not a wall and in no room.
bool is_cell_free(const stratum::floor_t* floor, stratum::cell_t cell) {
    // A missing floor, map or cell counts as not free, so the caller shows nothing instead of
    // reading through null.
    if (floor == nullptr || !floor->map) return false;
    const ROGUE::cell_t* c = floor->map->cell_at(cell.x, cell.z);
    return c != nullptr && c->kind != ROGUE::cell_t::kWall && c->room <= 0;
}

}  // namespace

void main_t::opening_notice() {
    // How the battle was entered is the floor it stands on: its kind and its id.
    if (floor_kind_of(system->floor_info.kind_word) != 1) return;
    // An empty text ends the notice before both the log line and the box; otherwise the two are
    // independent, and each is left out when its service is not installed.
    const std::string text = get_bt_plain_text(6).to_narrow().to_std_string();
    if (text.empty()) return;
    if (screen_services().log) screen_services().log(logic_serial, text);
    if (!screen_services().notice_box) return;
    if (const std::shared_ptr<void> box = screen_services().notice_box(text)) open_windows.push_back(box);
}

void main_t::show_alert() {
    // The newly seen enemies' alert waits until their reveal has been shown.
    if (system->sighted_enemies.empty() || !system->exclamation_token.expired()) return;
    // Both lists are emptied before the player and corridor tests. An alert that fails those tests
    // is therefore dropped for good, while one stopped by a live exclamation token above stays
    // pending.
    system->sighted_enemies.clear();
    system->unseen_enemies.clear();
    const auto p = player();
    if (!p || !is_cell_free(system->floor, p->area().begin)) return;
    if (screen_services().pop_exclamation) screen_services().pop_exclamation(p->area().begin);
    deadline = screen_now() + kAlertHold;
}

void main_t::update_hidden_enemies() {
    if (!system->hidden_enemies_changed) return;
    // Cleared before the tests below, so a change noticed with another turn number or without a
    // player is used up, not kept for a later step.
    system->hidden_enemies_changed = false;
    const auto p = player();
    if (system->turn_number != 1 || !p) return;
    act::order_list_t orders;
    // A copy: deciding may change the unit map.
    const auto units = system->units;
    for (const auto& [id, unit] : units) {
        auto* npc = dynamic_cast<unit::npc_unit_t*>(unit.get());
        if (npc != nullptr && npc->hidden != 0) npc->update_hidden(orders, false, nullptr);
    }
    // The scan runs only when a unit's decision produced orders. It gets the same list, so
    // decisions and scan go out in one emission.
    if (orders.empty()) return;
    logic::scan_nearby_units(orders, *p, logic::unit_cell_number(*p), p->sight(), false, false);
    emit_orders(std::move(orders));
}

// A moved serial restarts the sum, and that step's own time is not counted. With steps of 0.1 s
// the sum then reads 0.1, 0.2, 0.3, and the icons go out on the third step after the change, the
// first one above 0.25.
void main_t::update_condition_icons(const inputter::state_t& frame) {
    const uint32_t serial = system->condition_advance_count;
    if (system->icon_serial != serial) {
        system->icon_serial = serial;
        icon_time = 0.0;
        return;
    }
    icon_time += frame.raw_step;
    if (icon_time <= kIconDelay) return;
    // Adding a frame step to minus infinity leaves it there, so the delay test keeps failing until
    // the serial moves again. This limits the icons to one sending per serial.
    icon_time = -std::numeric_limits<double>::infinity();
    if (!screen_services().set_conditions) return;
    for (const auto& [id, unit] : system->units) {
        auto* u = dynamic_cast<unit::unit_t*>(unit.get());
        if (u != nullptr && u->current_hp() >= 1.0 && u->is_shown())
            screen_services().set_conditions(u->id, u->display_condition_ids());
    }
}

// Slot 0 also tells update_overlays that the pair exists. Without a floor both slots stay empty,
// so the pair is tried again on the next step while the key is held.
std::array<std::shared_ptr<void>, 2> main_t::make_overlay(bool facing) {
    std::array<std::shared_ptr<void>, 2> pair;
    if (system->floor == nullptr) return pair;
    pair[0] = system->floor->grid_lines();
    if (const auto p = player()) {
        if (facing)
            pair[1] = system->floor->grid_area_dir(p->area(), p->dir());
        else
            pair[1] = system->floor->grid_diagonals(p->area().begin);
    }
    if (screen_services().register_input_indicator) screen_services().register_input_indicator(pair[0]);
    return pair;
}

void main_t::update_overlays() {
    const bool shown = ready && no_result;
    if (shown && diagonal_held) {
        if (!grid_overlay[0]) grid_overlay = make_overlay(false);
    } else {
        // Assigning an empty pair drops the handles held here and lets the next hold build a new
        // pair for the player's cell at that time.
        grid_overlay = {};
    }
    if (shown && turn_held) {
        if (!facing_overlay[0]) facing_overlay = make_overlay(true);
    } else {
        facing_overlay = {};
    }
}

void main_t::refresh_facing_overlay() {
    // The marker was made for the facing at that moment, so a turn needs a new one. An overlay
    // that is not shown stays off.
    if (facing_overlay[0]) facing_overlay = make_overlay(true);
}

// `time` moves from 0 to armed to shown. Armed at 5.0 it becomes 5.1; at 5.05 an unchanged facing
// still waits, and at 5.12 the hint is worked out. A facing other than the last one worked out
// skips the wait.
void main_t::update_front_hint(bool nothing_to_show) {
    front_hint_t& hint = front_hint;
    if (nothing_to_show) {
        if (hint.time != 0.0) {
            hint.time = 0.0;
            hint.marker.reset();
        }
        return;
    }
    const double now = screen_now();
    if (hint.time == 0.0) {
        hint.time = now + kFrontHintDelay;
        // 0 means not armed.
        if (hint.time == 0.0) hint.time = std::numeric_limits<double>::min();
        return;
    }
    const auto p = player();
    if (!p || (p->dir() == hint.direction && !(now > hint.time))) return;
    hint.direction = p->dir();
    // The clock cannot pass the largest double, so from here only a change of facing, or a reset
    // to 0 and a new arming, works the hint out again. That also holds when no unit was found and
    // the marker is dropped.
    hint.time = std::numeric_limits<double>::max();
    if (!logic::first_unit_in_direction(*p, kFoeFilter, p->dir(), nullptr) || system->floor == nullptr) {
        hint.marker.reset();
        return;
    }
    std::vector<stratum::grid_no> cells;
    for (const stratum::cell_t cell : logic::attack_cells_in_direction(*p, p->dir()))
        cells.push_back(stratum::cell_to_grid_no(cell));
    hint.marker = system->floor->grid_boxes(cells, kFrontHintColour);
}

}  // namespace quenlow::battle
