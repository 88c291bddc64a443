// Hit points a unit gains or loses outside a skill (regeneration, poison, floor
// hazards): gathered in a pending_hp_change_t, each amount logged as it is added,
// then applied once with the HP-change order, one pop-up per amount and, when the
// unit is left without HP, its death report.
//
// apply_turn_hp_effects gathers a unit's turn-end passive effects and floor hazard
// into a record in a fixed order; the caller applies it afterwards. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "battle/base/act_records.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
}

namespace logic {

struct pending_hp_change_t {
    double cap = std::numeric_limits<double>::quiet_NaN();  // NaN: the unit's maximum HP
    int32_t delta = 0;
    std::vector<int32_t> amounts;  // heals positive, damage negative, in the order added
    int32_t cause = -1;            // of the first damage; -1 while none
    std::array<int32_t, 2> cause_data{};
    double delay = 0.0;      // time offset of the change's presentation
    double pop_delay = 0.0;  // extra time before the first pop-up
};

// What the adders write into: the record, the unit, its orders and the unit on
// whose behalf the change happens (may be empty).
struct hp_change_target_t {
    pending_hp_change_t& record;
    unit::unit_t& unit;
    act::order_list_t& orders;
    std::shared_ptr<unit::unit_t> subject;
};

// A heal above 0 (rounded half to even, at least 1), logged with every non-empty
// line of the message (0: none); the lines tell the HP it restores below the cap.
void add_turn_heal(const hp_change_target_t& target, double amount, int32_t message);
// Damage below 0 (rounded half to even, at most -1) with the message's own orders
// and line; the first damage names the cause.
void add_turn_damage(const hp_change_target_t& target, double amount, int32_t message, int32_t cause,
                     std::array<int32_t, 2> cause_data);
// Sets the unit's HP once and emits the change, the pop-ups and a death; true when
// the unit died (it is then removed from the battle's units).
bool apply_pending_hp_change(act::order_list_t& orders, unit::unit_t& unit, pending_hp_change_t& record,
                             const std::shared_ptr<unit::unit_t>& subject);
// The turn's HP change of a companion or an enemy, nothing when the record holds no
// change: applied, and a unit that died of it revealed and then hidden as dead (a
// companion) or handled as defeated with its rewards and drops (an enemy, with the
// record's cause).
void present_hp_change_and_hide_dead(act::order_list_t& orders, unit::unit_t& unit,
                                     pending_hp_change_t& record, const std::shared_ptr<unit::unit_t>& subject);
void present_hp_change_and_defeat(act::order_list_t& orders, unit::unit_t& unit, pending_hp_change_t& record,
                                  const std::shared_ptr<unit::unit_t>& subject);

// Flag bits of apply_turn_hp_effects.
inline constexpr uint32_t kTurnHpPassives = 0x01;
inline constexpr uint32_t kTurnHpHazard = 0x02;
// Gathers the unit's turn HP effects into the record (nothing when skip is set).
void apply_turn_hp_effects(unit::unit_t& unit, act::order_list_t& orders,
                           const std::shared_ptr<unit::unit_t>& subject, pending_hp_change_t& record,
                           uint32_t flags, bool skip);

// The fall of the rank units into an order list: when no rank unit with HP is left,
// the kind-4 floor objects and every hostile unit vanish, their items dropped.
void clear_hostiles_into_orders(act::order_list_t& orders, unit::unit_t& unit, double time,
                                const std::shared_ptr<unit::unit_t>& subject);
// A rank unit (type bit 0x0200) with raw HP of at least 1 is on the battle's unit map.
bool rank_unit_alive(const system_t& system);

}  // namespace logic
}  // namespace quenlow::battle
