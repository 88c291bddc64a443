/*
 * Turns floor objects into log lines and plays the player's floor orders. An object's kind selects
 * a text id, each variant of that text becomes one line with the object's name put in, and the
 * lines gather in the batch until flush chains them as log nodes. Flush also sets the flag that
 * lets pause_after add one wait, so the calls run add, flush, pause_after.
 */
#include "battle/screen/lower_notes.h"

#include "battle/base/logic_serial.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/unit/object.h"
#include "battle/unit/unit_names.h"
#include "data/record_types.h"

namespace quenlow::battle {

namespace {

constexpr int32_t kItemNote = 143;
constexpr int32_t kTrapNote = 145;
constexpr int32_t kTrapNoteKind4 = 146;

// The note text of a floor object's kind, 0 for kinds without one.
int32_t note_of_kind(int32_t kind) {
    // Kind 8 gives 143, kind 5 gives 145 and kind 12 gives 0, which makes add skip the object.
    if (kind >= 6 && kind <= 11) return kItemNote;
    if (kind == 3 || kind == 5) return kTrapNote;
    if (kind == 4) return kTrapNoteKind4;
    return 0;
}

}  // namespace

int32_t bt_variant_count(int32_t id) {
    return get_bt_text_variant_count(2, id);
}

// The serial is taken once, when the batch is made, so all its lines carry the same one even if
// the global counter moves on.
lower_notes_t::lower_notes_t(system_t& owner) : system(&owner), serial(logic_serial) {}

void lower_notes_t::add(const unit::lower_t& object) {
    const int32_t id = object.data() != nullptr ? note_of_kind(object.data()->kind()) : 0;
    if (id == 0) return;
    const int32_t variants = bt_variant_count(id);
    for (int32_t i = 0; i < variants; ++i) {
        bt_text_message_t message = get_bt_plain_text(id, i);
        unit::append_lower_name(message, object);
        const counted_string_t line = message.to_narrow();
        // A variant that comes out empty is dropped, so no blank line reaches the log.
        if (line.length() != 0) lines.emplace_back(line.c_str(), line.length());
    }
}

Interface::node_ptr lower_notes_t::flush(const Interface::node_ptr& head, const std::shared_ptr<bool>& skip) {
    // Without a log service the lines are discarded and the head comes back unchanged, so the
    // caller can go on chaining from the result in either case.
    if (lines.empty() || !screen_services().log_guarded) {
        lines.clear();
        return head;
    }
    Interface::node_ptr tail = head;
    // Each returned node is the head of the next line, which keeps the lines in the order they
    // were added.
    for (const std::string& line : lines) tail = screen_services().log_guarded(tail, serial, line, skip);
    lines.clear();
    queued = true;
    return tail;
}

void lower_notes_t::pause_after(const Interface::node_ptr& tail) {
    if (!queued) return;
    // The flag is cleared even when no wait service is set, so one flush never leads to two
    // pauses.
    queued = false;
    if (screen_services().wait_after) screen_services().wait_after(tail, 0.5);
}

void refresh_player_floor_state(battle_system_t& system) {
    if (!system.get_active_player()) return;
    if (screen_services().floor_state_orders) {
        act::order_list_t orders = screen_services().floor_state_orders(system);
        if (!orders.empty() && system.interface) system.interface->emit_orders(orders);
    }
}

}  // namespace quenlow::battle
