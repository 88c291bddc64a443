// The belongings and the objects at the player's feet as the item menus handle them
// inside the dungeon: throwing, equipping and taking off, putting down, picking up,
// exchanging, and setting off the trap underfoot.
//
// Throwing, equipping and the trap take the player's turn (6); taking off, putting
// down, picking up and exchanging only change the lists and log a line (2, or 5 for
// an exchange). A refused check answers -1 (false) before anything changed, with two
// late failures: equipment taken off before a throw or a put-down stays off when the
// item cannot be placed, and an exchange whose pick-up fails restores the
// belongings exactly. Indices address the belongings ("items"). Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/base/cells.h"

namespace quenlow::info {
struct skillinf_t;
struct unitinf_t;
}  // namespace quenlow::info
namespace quenlow::inputter {
struct state_t;
}
namespace quenlow::data {
struct item_t;
}

namespace quenlow::battle {

class battle_system_t;
class main_t;
namespace unit {
class unit_t;
class litem_t;
class ltrap_t;
}  // namespace unit

inline constexpr int32_t kItemsChanged = 2;
inline constexpr int32_t kItemsExchanged = 5;

// The direction skill of a throw type (-1 .. 2), null for any other.
const info::skillinf_t* throw_type_skill(int32_t type);
// The effect skill of a thrown item by its btUnit kind and class (never null while
// the fallback skill exists).
const info::skillinf_t* thrown_item_skill(const unit::unit_t& player, int32_t item_id);

// ---- the feet ----
std::shared_ptr<unit::litem_t> find_foot_item(battle_system_t& system, const data::item_t& item);
std::shared_ptr<unit::ltrap_t> find_foot_trap(battle_system_t& system, const info::unitinf_t* record);

// ---- throwing ----
struct throw_record_t {
    std::shared_ptr<unit::unit_t> user;
    std::shared_ptr<unit::litem_t> item;
    const info::skillinf_t* direction = nullptr;
    const info::skillinf_t* effect = nullptr;
};
bool can_throw_item_now(battle_system_t& system, int32_t index, bool returning);
bool can_throw_foot_item(battle_system_t& system, const data::item_t& item);
bool can_throw_item(battle_system_t& system, int32_t index, int32_t type);
bool can_throw_item_clear(battle_system_t& system, int32_t index, int32_t type);
// Takes one of the entry onto the player's cell, hidden, ready to fly.
bool prepare_throw(battle_system_t& system, int32_t index, throw_record_t& out, int32_t type);
int32_t throw_item(main_t& controller, int32_t index, inputter::state_t& frame, int32_t type);
int32_t throw_foot_item(main_t& controller, const data::item_t& item, inputter::state_t& frame, int32_t type);

// ---- equipment ----
int32_t equip_item(main_t& controller, int32_t index, inputter::state_t& frame);
int32_t unequip_item(battle_system_t& system, int32_t index);
bool can_equip_foot_item(battle_system_t& system, const data::item_t& item);
int32_t equip_foot_item(main_t& controller, const data::item_t& item, int32_t value,
                        inputter::state_t& frame);
// The active player holds a passive of effect kind 107: equipment put on here stays free.
bool is_bind_protected(battle_system_t& system);

// ---- putting down, picking up, exchanging ----
bool is_item_movable(battle_system_t& system, int32_t index);
bool can_put_item(battle_system_t& system, int32_t index);
// `done` is the caller's byte, cleared once the item lies on the floor.
int32_t put_item(battle_system_t& system, int32_t index, uint8_t& done);
bool can_pick_up(battle_system_t& system, const data::item_t& item);
int32_t pick_up(main_t& controller, const data::item_t& item, uint8_t& done);
bool can_swap_foot_item(battle_system_t& system, const data::item_t& item);
int32_t swap_with_foot_item(main_t& controller, const data::item_t& item, uint8_t& done, int32_t index);

// ---- the trap underfoot ----
bool has_foot_trap(battle_system_t& system, const info::unitinf_t* record);
int32_t use_foot_trap(main_t& controller, const info::unitinf_t* record);

// The skill logic's throw of the equipped weapon goes through prepare_throw.
void install_dungeon_items();

}  // namespace quenlow::battle
