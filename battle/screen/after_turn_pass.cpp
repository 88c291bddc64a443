// The after-turn pass over the floor objects under the player, the end of a turn and
// the two item pick-ups.
#include <algorithm>
#include <cmath>

#include "battle/ai/usability.h"
#include "battle/base/logic_serial.h"
#include "battle/screen/lower_notes.h"
#include "battle/screen/main.h"
#include "battle/screen/screen_services.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_auto_save.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/system/placement_services.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/passives.h"
#include "data/record_types.h"
#include "engine/core.h"
#include "engine/driver.h"

namespace quenlow::battle {

namespace {

// Text ids for get_bt_plain_text. kPickedUpMessage is expanded in every variant that
// bt_variant_count reports; the other two are asked for variant 0 only.
constexpr int32_t kPickedUpMessage = 15;
constexpr int32_t kBlockedMessage = 160;
constexpr int32_t kSlowedMessage = 159;

// Kinds 3, 4 and 5 count as traps. An object without a record is neither a trap nor inert, so both
// tests let it through to the pass.
bool is_trap_record(const info::unitinf_t* record) {
    return record != nullptr && record->kind() >= 3 && record->kind() <= 5;
}
bool is_inert(const info::unitinf_t* record) {
    return record != nullptr && (record->unit_flags() & kLowerInert) != 0;
}

// An item the inventory cannot take: equipment still worn, or a list that refuses it.
bool inventory_refuses(data::item_t& item) {
    if (item.is_equipment() && item.owner != 0) return true;
    return data::game_data().items.check_add(item) != 0;
}

// Adds the item; its position, or -1.
int32_t add_to_inventory(const data::item_t& item) {
    data::item_list_t& items = data::game_data().items;
    const int32_t index = items.add(item);
    // Passives are invalidated only after a successful add; a negative index leaves them as they
    // were.
    if (index >= 0 && (item.unit_flags() & kLowerChangesPassives) != 0) data::invalidate_party_passives();
    return index;
}

// The hook is optional; without one the call does nothing.
void update_markers() {
    if (screen_services().update_markers) screen_services().update_markers();
}

}  // namespace

// Drops the objects that no longer exist and orders the rest by falling kind, because
// after_turn_pass takes entries from the back. Kinds 4, 0, 3 become 4, 3, 0 and are handled as 0,
// 3, 4. An object without a record sorts as kind 0 and so is among the first handled.
std::vector<lower_entry_t> main_t::make_pending_lowers(const std::vector<lower_entry_t>& entries) {
    std::vector<std::pair<int32_t, lower_entry_t>> live;
    for (const lower_entry_t& entry : entries)
        if (const auto object = entry.object.lock())
            live.emplace_back(object->data() != nullptr ? object->data()->kind() : 0, entry);
    // The sort has to be stable: within one kind it keeps the caller's farthest-first order, so
    // the nearest object of that kind stays closest to the back.
    std::stable_sort(live.begin(), live.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<lower_entry_t> out;
    out.reserve(live.size());
    for (auto& [kind, entry] : live) out.push_back(std::move(entry));
    return out;
}

// Runs one step per call: 0 collects the objects, 1 acts on at most one of them, 2 ends the turn,
// 3 saves, and from 4 on only the serial still moves. Step 1 repeats until the pending list is
// used up, so each object gets a call, and a logic serial, of its own.
void main_t::after_turn_pass() {
    ++logic_serial;
    // The step moves on when it ends, unless an object was acted on.
    bool advance = after_turn_step < 4;
    // The destructor adds the step on every return path. It refers to the local flag and to
    // after_turn_step itself, so a case can hold the step by clearing the flag or set another step
    // before it returns.
    struct advance_on_exit_t {
        bool& advance;
        int32_t& step;
        ~advance_on_exit_t() {
            if (advance) ++step;
        }
    } advance_on_exit{advance, after_turn_step};

    switch (after_turn_step) {
        case 0: {
            update_markers();
            const auto me = player();
            if (!me) {
                trail.clear();
                return;
            }
            const stratum::both_edge_t area = me->area();
            const int32_t cell = index_of_cell(*system, area.begin);
            // Only a player on a new cell gets an entry marked as stopped. On the reference cell
            // none is added, so what lies there is not acted on again each turn. auto_pick_up
            // writes the same field and thereby also keeps this branch from running for its cell.
            if (cell != system->state.reference_cell) {
                system->state.reference_cell = cell;
                // An entry already noted for this area is replaced, so the objects here are not
                // collected once as passed and once as stopped on.
                std::erase_if(trail, [&](const trail_entry_t& e) { return e.area == area; });
                trail.push_back({area, true});
            }
            std::vector<lower_entry_t> collected;
            for (const trail_entry_t& entry : trail)
                for (const auto& object : system->lowers_index.objects_in_area(entry.area))
                    collected.push_back({object, entry.stopped});
            // The trail is used up here, before the early return, so the cells of this move cannot
            // leak into the next pass.
            trail.clear();
            if (collected.empty()) return;
            // Farthest first: the pending list is taken from its back.
            const stratum::float2_t centre = stratum::grid_area_center(area);
            auto distance = [&](const lower_entry_t& e) {
                const auto object = e.object.lock();
                // An expired object gets a distance below every real one, which gives the sort a
                // consistent order; make_pending_lowers removes it afterwards.
                if (!object) return -1.0;
                const stratum::cell_t c = object->cell();
                return std::hypot(static_cast<double>(c.x) - centre.x, static_cast<double>(c.z) - centre.z);
            };
            std::stable_sort(collected.begin(), collected.end(),
                             [&](const auto& a, const auto& b) { return distance(a) > distance(b); });
            std::vector<lower_entry_t> unique;
            for (const lower_entry_t& e : collected) {
                // Two weak pointers where neither is owned before the other share one object,
                // which can be told without locking them. Only the last kept entry is compared,
                // and the stopped mark must match too, so an object both passed and stopped on
                // keeps two entries.
                if (!unique.empty() && unique.back().stopped == e.stopped &&
                    !unique.back().object.owner_before(e.object) &&
                    !e.object.owner_before(unique.back().object))
                    continue;
                unique.push_back(e);
            }
            lowers = std::make_shared<lowers_t>();
            lowers->entries = make_pending_lowers(unique);
            if (lowers->entries.empty()) lowers.reset();
            return;
        }
        case 1: {
            // With nothing pending the step simply moves on to the end of the turn. This is also
            // how the pass leaves step 1 after the last object, since that call still held the
            // step.
            if (!lowers) return;
            const auto me = player();
            if (!me) lowers->entries.clear();
            while (me && !lowers->entries.empty()) {
                const lower_entry_t entry = lowers->entries.back();
                lowers->entries.pop_back();
                const auto object = entry.object.lock();
                if (!object) break;
                const info::unitinf_t* record = object->data();
                if (is_inert(record)) continue;
                // While floor_event.stw is set, kinds 4 and 5 are passed over and kind 3 still
                // goes on to be handled.
                if (is_trap_record(record) && system->floor_event.stw && record->kind() != 3) continue;

                // From here the step stays where it is, even if neither branch below acts on the
                // object; the next call goes on with the next entry.
                advance = false;
                lower_notes_t notes(*system);
                notes.add(*object);
                lower_result_t result;
                if (auto* item = dynamic_cast<unit::litem_t*>(object.get())) {
                    // An item is taken only where the player stopped, and not while the skip input
                    // is held; otherwise just its notes are shown.
                    if (entry.stopped && !core::core_t::skip_input_held())
                        result = pick_up_item(*item, notes);
                } else if (auto* trap = dynamic_cast<unit::ltrap_t*>(object.get())) {
                    // Kinds 4 and 5 go off even when merely walked over; kind 3 needs the player
                    // to have stopped on it.
                    if (entry.stopped || record->kind() == 4 || record->kind() == 5)
                        result = activate_device(*trap, me.get(), notes);
                }
                const Interface::node_ptr tail = notes.flush(result.chain, nullptr);
                notes.pause_after(tail);
                // A stop result drops the remaining objects and starts again from step 0. The flag
                // is already false, so the guard does not turn that 0 into 1. The pointer is
                // tested again because the calls above may have released the list.
                if (result.stop && lowers) {
                    lowers->entries.clear();
                    after_turn_step = 0;
                }
                break;
            }
            if (lowers && lowers->entries.empty()) lowers.reset();
            return;
        }
        case 2: {
            end_turn_step();
            if (lowers) return;
            const system_t& turn = *system;
            // Compares the counters that end_turn_step last noted with the current ones; they
            // differ when the turn has moved on since, or when that method returned before noting
            // them.
            const bool behind = turn_seen != nullptr &&
                                ((*turn_seen)[0] != turn.step_count || (*turn_seen)[1] != turn.turn_number);
            // Returning here leaves the save to the next call, as step 3. Otherwise the step is
            // raised by hand, the save follows at once, and the guard raises it again: 2 becomes 3
            // here and 4 on return.
            if (behind && !is_busy()) return;
            if (after_turn_step < 4) ++after_turn_step;
            [[fallthrough]];
        }
        case 3:
            battle_auto_save(false, true, false);
            update_markers();
            return;
        default:
            return;
    }
}

// Either catches the turn up, hands control back to the player by returning, or passes the
// player's turn with a scripted one. The catch-up path returns before turn_seen is written, so
// after_turn_pass can still see the difference.
void main_t::end_turn_step() {
    const auto me = player();
    const bool extra_move = me && me->kind27_flag();
    const system_t& turn = *system;
    if (turn.turn_number < turn.step_count && me) {
        // The enemies' turn is caught up while the player waits.
        run_scripted_turn(*me, extra_move, true);
        return;
    }
    if (turn_seen != nullptr) *turn_seen = {turn.step_count, turn.turn_number};
    if (screen_services().age_residua) screen_services().age_residua();
    if (screen_services().refresh_units) {
        act::order_list_t orders = screen_services().refresh_units(*system);
        if (!orders.empty()) emit_orders(std::move(orders));
    }
    if (!me) return;

    const int32_t block = logic::action_block_code(*me);
    logic::log_t& record = *me->get_log();
    // Without passive effect 28 a leftover extra action is wiped before it is read, so it cannot
    // cost the player this turn.
    if (!me->has_passive_effect(28)) record.set_extra_action(0);
    const int32_t skip = record.extra_action();
    const int32_t speed = me->kind28_tri_state();
    const bool blocked = block == 3 || block == 4 || block == 5;
    // Block codes 3, 4 and 5 are reported in the log unless there is no extra action and the speed
    // state is nonzero; then the turn passes silently. With block 0 and no extra action the player
    // keeps control. With block 0, an extra action of 2 and no extra move, the turn passes without
    // a line.
    if ((skip == 0 && speed != 0) || !blocked) {
        if (block == 0 && (skip == 0 || extra_move)) return;
    } else {
        auto log_line = [&](int32_t id) {
            bt_text_message_t message = get_bt_plain_text(id, 0);
            unit::append_unit_name(message, *me);
            const counted_string_t line = message.to_narrow();
            if (screen_services().log)
                screen_services().log(logic_serial, std::string(line.c_str(), line.length()));
        };
        // Code 5 stands for both conditions and writes both lines.
        if (block == 3 || block == 5) log_line(kBlockedMessage);
        if (block == 4 || block == 5) log_line(kSlowedMessage);
    }
    // The player's turn passes.
    run_scripted_turn(*me, extra_move, false);
}

// Moves the item from the floor to the inventory and returns the chain of its presentation. A
// refused item gives the default result, with the floor untouched. Without a facade the state
// changes all the same, only nothing is shown and the chain stays unset.
lower_result_t main_t::pick_up_item(unit::litem_t& item, lower_notes_t& notes) {
    lower_result_t result;
    if (inventory_refuses(item.item)) return result;
    data::game_data().items.modify();
    result.index = add_to_inventory(item.item);
    const Interface::interface_t* facade = screen_services().facade ? screen_services().facade() : nullptr;
    if (facade != nullptr) facade->get_sub_container()->push(facade->erase_actor(item.id));
    // The item is still read below for its name. after_turn_pass holds a shared pointer to it
    // across this call, so taking it out of the index does not end its life.
    system->lowers_index.remove_object(item.id);
    if (facade != nullptr) facade->get_sub_container()->push(facade->play_se_cstr("sb050", 1.0f));

    // Lines already in the notes are replaced by the pick-up message; variants that expand to an
    // empty text add none.
    notes.lines.clear();
    const int32_t variants = bt_variant_count(kPickedUpMessage);
    for (int32_t i = 0; i < variants; ++i) {
        bt_text_message_t message = get_bt_plain_text(kPickedUpMessage, i);
        unit::append_lower_name(message, item);
        const counted_string_t line = message.to_narrow();
        if (line.length() != 0) notes.lines.emplace_back(line.c_str(), line.length());
    }
    if (facade != nullptr) result.chain = facade->get_sub_container()->after_all();
    return result;
}

// Takes everything under the mover without messages or sounds, and sorts the items into picked and
// left. A single active object that is not an item blocks the whole pick-up: nothing is taken and
// the reference cell keeps its value.
auto_pick_up_t main_t::auto_pick_up(unit::unit_t& mover) {
    auto_pick_up_t result;
    std::vector<std::shared_ptr<unit::litem_t>> items;
    for (const auto& object : system->lowers_index.objects_in_area(mover.area())) {
        if (is_inert(object->data())) continue;
        if (auto item = std::dynamic_pointer_cast<unit::litem_t>(object)) {
            items.push_back(std::move(item));
        } else if (!is_inert(object->data())) {
            result.blocked = true;
            return result;
        }
    }
    const int32_t cell = index_of_cell(*system, mover.area().begin);
    if (items.empty() || cell == system->state.reference_cell) return result;
    // Set before the skip input is looked at, so items left behind that way are not offered again
    // while the reference cell stays the same.
    system->state.reference_cell = cell;
    if (core::core_t::skip_input_held()) {
        result.left = std::move(items);
        return result;
    }
    for (auto& item : items) {
        if (inventory_refuses(item->item) || add_to_inventory(item->item) < 0) {
            result.left.push_back(std::move(item));
            continue;
        }
        // The id must be read before the next line moves the pointer away.
        system->lowers_index.remove_object(item->id);
        result.picked.push_back(std::move(item));
    }
    return result;
}

}  // namespace quenlow::battle
