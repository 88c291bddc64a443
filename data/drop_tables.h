// Dungeon modes, the drop table of the current mode, and the weighted lists
// (lotteries) and fixed placements the dungeon draws its traps, stops and items
// from; the floor and difficulty lookups.
//
// The current drop table follows the floor context of the persistent data (dungeon
// mode and maze rank). Weights are percentages on a floor curve; a lottery keeps the
// candidates in table order with their total, and the caller draws from it.
#pragma once

#include <cstdint>
#include <vector>

#include "data/record_types.h"
#include "olib/counted_string.h"

namespace quenlow {

enum dungeon_mode : int32_t {
    dungeon_mode_normal = 0,
    dungeon_mode_kaerazu = 1,
    dungeon_mode_rouge = 2,
    dungeon_mode_kodoku = 3
};

// 1 for 0x25100004 to 0x25100006, 3 for 0x25100007, else 0.
int32_t dungeon_mode_of(int32_t dungeon_id);
// "Normal", "Kaerazu", "_rouge", "Kodoku", else the number.
counted_string_t dungeon_mode_name(int32_t mode);

// ---- the current drop table ---------------------------------------------------------------------
const info::droppedinf_t* drop_table_begin();
const info::droppedinf_t* drop_table_end();
// The record whose key is the id, or null.
const info::droppedinf_t* drop_table_find(int32_t id);
// The key of a seal kind's row: 1 to 9 and 19 for weapons, plus 20 for protection;
// 0 for other kinds.
int32_t drop_table_key(int32_t seal_kind, bool weapon);

// The record's weight on a floor as a fraction (0 outside both curves, never
// negative); 0 for a null record.
double drop_weight_for_floor(const info::droppedinf_t* record, int32_t floor);

struct drop_candidate_t {
    double weight = 0.0;
    int32_t id = 0;
};
struct drop_lottery_t {
    std::vector<drop_candidate_t> candidates;
    double total = 0.0;
};

drop_lottery_t trap_lottery_for_floor(int32_t floor);
// selector < 0: category 0x29, > 0: 0x2a, 0: 0x26.
drop_lottery_t stop_lottery_for_floor(int32_t floor, int32_t selector);
drop_lottery_t item_lottery_for_floor(int32_t floor);

// Ids placed on the floor by their placement ranges (a period of 0 places nothing).
std::vector<int32_t> fixed_trap_ids_for_floor(int32_t floor);
std::vector<int32_t> fixed_item_ids_for_floor(int32_t floor);
// The stops of the selector's category (as the stop lottery's) placed on the floor.
std::vector<int32_t> fixed_stop_ids_for_floor(int32_t floor, int32_t selector);

// ---- floors and difficulty ----------------------------------------------------------------------
// A dungeon id (category 0x25) finds the first floor of that dungeon; other ids the
// floor record itself.
const info::floorinf_t* find_floorinf_for(int32_t id);
// The difficulty record for a value; null when the table is empty (except for 0,
// which falls back to the default record).
const info::difficultyinf_t* find_difficultyinf_for(int32_t value);
// Every field 0 except floats of 1.0 at bytes 92, 96 and 100.
const info::difficultyinf_t& difficulty_default_record();
// Entries {threshold in the low 16 bits, result in the high 16 bits}: the result of
// the first threshold >= value; a threshold of 0 ends the list; 0 when none.
int32_t packed_threshold_lookup(int32_t value, const int32_t entries[6]);

}  // namespace quenlow
