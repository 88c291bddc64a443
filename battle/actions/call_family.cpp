/*
 * Brings newly called units into the running battle and implements the call action on top of that
 * step. The action asks the installed service for enemies around its target, then hands the list
 * to the shared presentation, which writes one actor sub-order per unit into the action's order.
 * Without an order the units are still marked and queued, but nothing is written for display.
 */
#include "battle/actions/call_family.h"

#include <map>

#include "battle/actions/action_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/actions/item_lines.h"
#include "battle/base/logic_records.h"
#include "battle/base/suborder_records.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/unit/unit.h"
#include "data/record_types.h"

namespace quenlow::battle::actions {

namespace {}  // namespace

bool present_called(logic::action_t& action, const std::vector<std::shared_ptr<unit::unit_t>>& units,
                    bool may_act, int32_t entrance, bool flag, const std::shared_ptr<void>& shared) {
    if (units.empty()) return false;
    // What the player already sees of each unit; the last object seen wins.
    std::map<int32_t, std::shared_ptr<void>> seen;
    const system_t* system = action.system;
    const auto player = system != nullptr ? system->get_active_player() : nullptr;
    if (player && player->pc && player->pc->linked_object && action_services().called_unit_sight) {
        // The sight pass covers all the units before any actor is written, so whatever it appends
        // to the order comes ahead of the actors, and the loop below can look its results up by
        // unit id.
        for (const auto& u : units)
            if (u)
                if (auto object = action_services().called_unit_sight(action.order, *u)) seen[u->id] = object;
    }
    for (const auto& u : units) {
        if (!u) continue;
        if (auto* npc = dynamic_cast<unit::npc_unit_t*>(u.get())) {
            if (auto ai = npc->get_ai()) {
                // Four separate marks keep the unit out of the current turn; with may_act true
                // none of them is touched and only the summoned mark is set.
                if (!may_act) {
                    ai->set_turn_done(1);
                    ai->set_turn_skip_a(1);
                    ai->set_excluded(1);
                    ai->turn_skip_b = 1;
                }
                ai->summoned = true;
            }
        }
        if (action.order != nullptr) {
            const double m = u->max_hp();
            auto& so = action.order->add<act::add_actor_t>();
            so.unit = u;
            so.cell_x = u->area().begin.x;
            so.cell_y = u->area().begin.z;
            so.direction = u->dir();
            so.unit_id = u->id;
            so.max_hp = m;
            so.hp = u->hp_capped(m);
            so.condition_ids = u->display_condition_ids();
            for (const unit::condition_mark_t& mark : u->passive_condition_marks())
                so.passive_entries.emplace_back(mark.id, mark.scale);
            const auto it = seen.find(u->id);
            // Being already seen overrides the caller's entrance, so a bomb or a call in plain
            // sight enters with 4.
            so.entrance = it != seen.end() ? kEntranceSeen : entrance;
            so.entrance_flag = flag;
            so.unit_ref = u;
            // Each actor holds the shared token, so it lives at least as long as the last of these
            // actors.
            if (shared) so.held.push_back(shared);
            if (it != seen.end()) so.hide_owner = it->second;
        }
        logic::note_moved_object(std::static_pointer_cast<unit::object_t>(u));
    }
    return true;
}

bool call_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    unit::unit_t& t = *target.unit;
    if (subject.hit_level < 2 || !unit::unit_is_alive(t) || t.is_inert()) return false;
    const bool may_act = record->read_i32(36) != 0;
    std::string text = plain_line(kTextCalled);
    std::vector<std::shared_ptr<unit::unit_t>> units;
    if (action_services().call_enemies_around)
        units = action_services().call_enemies_around(t.area(), t.dir(), record->read_i32(32), 1,
                                                      record->read_f32(52));
    // The actors go into the order first and the log line after them; an empty list returns false
    // and drops the line.
    if (present_called(*this, units, may_act, kEntranceCall, true, nullptr) && !text.empty() &&
        order != nullptr)
        logic::add_show_log(*order, std::move(text), kCallTiming);
    // Added whether or not an enemy was placed, as is the true result: the call counts as carried
    // out once the target qualifies.
    if (use != nullptr && use->source_record != nullptr) subject.voice_kinds.push_back(kCueLinked);
    return true;
}

void install_call_family() {
    logic::install_action_maker(13, make_action<call_action_t>);
}

}  // namespace quenlow::battle::actions
