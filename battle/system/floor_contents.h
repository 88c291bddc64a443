// What a floor holds besides its units: the placing of a floor object or an item on
// a cell, and the initial stops, traps and items a script asks for, drawn from the
// floor's lotteries of the current dungeon mode with the battle's generators.
//
// Missing records, full floors and closed gates reduce what is placed; the callers
// learn only whether anything was. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "battle/base/cells.h"
#include "data/items.h"

namespace quenlow::info {
struct unitinf_t;
struct floorinf_t;
}  // namespace quenlow::info

namespace quenlow::battle {

class battle_system_t;
namespace unit {
class lower_t;
class litem_t;
}  // namespace unit

// A trap (kinds 3 to 5) or another floor object (not items) on the cell. extension:
// the trap's number (0: the record's default); shown: 0 keeps the record's hidden
// flag, positive shows, negative hides as the record says. Hidden while the chain
// lives. Null for items or when nothing was made.
std::shared_ptr<unit::lower_t> add_floor_object(battle_system_t& system, const info::unitinf_t& record,
                                                stratum::cell_t cell, int32_t extension, int32_t shown,
                                                std::shared_ptr<int32_t> chain = nullptr);
// An item lying on the cell, identified as the record and the run's identified ids
// say (identify: a known id is identified).
std::shared_ptr<unit::litem_t> btl_add_select_item(battle_system_t& system, const info::unitinf_t& record,
                                                   stratum::cell_t cell, data::item_t item, bool identify,
                                                   std::shared_ptr<int32_t> chain = nullptr);

// The level the floor's tables are read at: the record's, else the battle's floor word.
int32_t floor_level(const battle_system_t& system, const info::floorinf_t* record);
// The floor record whose counts are used (shifted by the difficulty's floor shift
// of the first or second half); the current floor's when there is no other.
const info::floorinf_t* stop_source_floor_record(const battle_system_t& system, bool second_half);
// {minimum, maximum}: the minimum when it is not below the maximum, else a draw;
// never negative.
int32_t count_of_pair(std::pair<int32_t, int32_t> pair, Xorshift::xorshift_t<64>& engine);

// Traps of the floor's lottery (count draws, fixed ones first); the number placed.
int32_t place_traps(battle_system_t& system, const info::floorinf_t* record, int32_t count, bool exclusion,
                    bool fixed, bool only_plain, std::shared_ptr<int32_t> chain = nullptr);
bool btl_add_initial_trap(bool use_maximum, bool exclusion);
bool btl_add_initial_item(bool use_maximum);
// The item counts of a floor: the total, then categories 1 to 13.
using item_counts_t = std::array<int32_t, 14>;
// Lowers the category counts at random until their sum fits the total (floors of
// kinds 1 to 3 in the low half weigh categories 6, 8 and above more).
void fit_item_counts(item_counts_t& counts, uint32_t kind_word, Xorshift::xorshift_t<64>& engine);
// Both passes of BTL_AddInitialStop; true when anything was placed.
bool btl_add_initial_stops();

// Floor objects of the weighted ids (each id with a record and a weight of at least
// 1 gives trunc(weight) entries of a pool, at most INT32_MAX) on `percentage` per
// cent of the free room cells, taking the pool in turn; true when any was placed.
bool add_scattered_stops(battle_system_t& system, double percentage,
                         const std::map<int32_t, double>& weights);

// A new piece of equipment of the id rolled for the current floor with the
// battle's acquisition generator.
data::item_t roll_floor_item(battle_system_t& system, const info::unitinf_t& record,
                             const info::floorinf_t* floor_record);

}  // namespace quenlow::battle
