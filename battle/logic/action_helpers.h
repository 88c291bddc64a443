// Small operations the executor, the logic actions, the AI and the turn step share:
// the ordered action records of a skill, the smoke test of a unit's cell, the list
// of objects moved during the current action, the carry update, the subject append
// and the usability test of the attack record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"

namespace quenlow::info {
struct skillinf_t;
struct passiveinf_t;
}  // namespace quenlow::info

namespace quenlow::battle {
class system_t;
namespace unit {
class object_t;
class unit_t;
}  // namespace unit

namespace logic {

class unit_snapshot_t;

// The records a skill executes, in execution order: the records of the head's
// action id (id with bit 23) by order key, those that run before the head first,
// then the head, then the others.
std::vector<const info::skillinf_t*> skill_action_records(const info::skillinf_t& head);

// A one-cell rectangle whose cell holds a smoke trap (trap kind 5).
bool in_smoke(system_t& system, const stratum::both_edge_t& rect);
// in_smoke at the target's cell, remembered in the snapshot for that cell.
bool target_in_smoke(unit_snapshot_t& target);

// The objects noted as moved during the current action, oldest first (repeats
// kept); the turn step takes them over.
inline std::vector<std::weak_ptr<unit::object_t>> moved_object_list;
void note_moved_object(const std::shared_ptr<unit::object_t>& object);

// Moves to record when the order is not a skill presentation: id -> {old, new}.
using move_map_t = std::map<int32_t, std::pair<stratum::both_edge_t, stratum::both_edge_t>>;
// Keeps the unit carried by `carrier` on it and reports the move.
void carry_update(act::order_t* order, move_map_t& moves, unit::unit_t& carrier);

// Fills an act unit from the battle unit as it is now: id, data record and its key,
// flag word, voice passive, hidden state and area (before and after alike).
void fill_act_unit(act::pre_unit_t& record, const unit::unit_t& unit);
act::subject_t& append_subject(olib::stable_list<act::subject_t>& subjects, const unit::unit_t& unit);
// Fills the acting unit's record: the act unit as above, then its battle, facing, an
// NPC's focus tag (its AI record's combine index; 0 for other units), the turn
// pause, its weapon totals (passive kind 86: record id and count) and, with
// `with_conditions`, its displayed condition ids and kind-95 marks to be shown.
void fill_act_user(act::user_t& record, unit::unit_t& unit, bool turn_pause, bool with_conditions);
// Fills what the presentation of a use reads besides its units: where the user stood
// (its `area_before`), the active player and its area, the logic serial, and whether
// the camera may move (not when byte 0x56 of the skill record has bit 0x02 or 0x04
// and the player sees the whole floor), and the living companions when byte 0x51 of
// the action's display record has bit 0x10.
void fill_action_record(act::action_t& action, const info::skillinf_t* skill_record);
// Appends the ids of the companions of at least 1 raw HP, in registry order.
void record_living_units(act::action_t& action, system_t& system);

// The usability test of type 2: 0 worth using on the target, 1 not usable on it.
int32_t attack_usability(const unit::unit_t& user, const unit::unit_t& target,
                         const info::skillinf_t& record);

// Bit b of byte `offset` of an action record.
bool record_bit(const info::skillinf_t& record, size_t offset, int b);
// An enemy or other unit outside the party.
bool is_npc(const unit::unit_t& unit);
// The player's own unit.
bool is_player(const unit::unit_t& u);
// A unit in a changed form (player, companion or enemy form).
bool has_form_flag(const unit::unit_t& u);
// The class bit of a skill record that counts for the unit: bit 1 of byte 32 for
// units whose data has bit 0x40 of byte 72, bit 0 for the others.
bool effective_class_bit(const info::skillinf_t& r, const unit::unit_t& u);
// Value `index` (clamped to 0..2) of a passive record's three values.
float value_at(const info::passiveinf_t& p, int32_t index);

// Lines of a reflected use and the aura kind of a changed form.
inline constexpr int32_t kTextReflectedSkill = 248;
inline constexpr int32_t kTextReflected = 249;
inline constexpr int32_t kFormAura = 5;

// The holder's total strength of its passives of a kind: count x value (the value
// chosen by the holder's side code), the products in single precision.
double passive_strength(const unit::unit_t& unit, int32_t kind);

}  // namespace logic
}  // namespace quenlow::battle
