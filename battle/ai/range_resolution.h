// Range resolution: for one action of a skill or item used by a unit facing a
// direction, the cells it can reach, where it is aimed and the groups of cells and
// units it hits.
//
// Two ranges of the action record meet here: the reach range (where the action may
// go; a shape of the range table or a special range) and the effect area (the
// pattern laid around each point of impact). The skill executor resolves every
// action through resolve_range, the battle screen its previews, the item helpers
// through resolve_item_range. Nothing is changed on the way except the range
// table's caches; the effect's engine is a copy. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/ai/range_table.h"
#include "olib/xorshift.h"

namespace quenlow::battle::logic {

// The seed of the effect area's engine.
inline constexpr uint64_t kRangeEffectSeed = 88172645463325252ull;

struct target_group_t {
    stratum::both_edge_t aim{};
    cell_list_t cells;
    std::vector<std::shared_ptr<unit::unit_t>> units;
};

struct range_result_t {
    std::vector<target_group_t> groups;  // in the order produced
    cell_list_t candidates;              // what the reach range produced, filtered and aimed
    bool nearest_mode = false;           // the reach range aims at the nearest target
    bool until_blocked_mode = false;     // the reach range flies until blocked
    bool direction_free = false;         // the reach range has no per-facing shapes
};

// The effect area and its engine (seeded with kRangeEffectSeed when the id is set).
struct range_effect_t {
    int32_t id = 0;
    Xorshift::xorshift_t<64> engine{kRangeEffectSeed};
};

// key.id 0: the reach range comes from the record. keep_empty: at least one group,
// with a default aim. any_side: side codes 1 and 2 count as 3. restrict_to_attack:
// a whole-floor effect with the line check keeps the cells of the normal attack.
range_result_t resolve_range(const info::skillinf_t& record, const range_key_t& key, bool line_check,
                             const unit::unit_t& user, int32_t dir, bool keep_empty, bool any_side,
                             bool restrict_to_attack, const range_effect_t& effect);
// An item's use: the record's reach range, keep_empty, the normal attack's cells for
// a whole-floor effect (random-cell areas count as whole floor).
range_result_t resolve_item_range(const info::skillinf_t& record, const unit::unit_t& user, int32_t dir);

// The living units (unit order) standing on the cells that the user may target with
// the record's side code (3 when any_side or block_flag; with any_side and code 2,
// everybody but the user).
std::vector<std::shared_ptr<unit::unit_t>> units_in_cells(const unit::unit_t& user, bool any_side,
                                                          const info::skillinf_t& record, bool line_check,
                                                          const cell_list_t& cells, bool block_flag);

// Cell numbers, sorted (-1 for a cell outside the floor).
std::vector<int32_t> cells_to_indices(const cell_list_t& cells);

}  // namespace quenlow::battle::logic
