// The range table: the shapes by which skills, weapons and items reach other cells.
//
// A range is named by a range id and defined per footprint size (`volume`, the side
// of the user's square footprint) as cell offsets relative to the footprint's
// top-left cell, either one list for every facing or a north and a north-east list
// from which the other six facings are turned (or mirrored). The table is read from
// the data document "btRange" on first use and dropped by the game-data reset; the
// derived lists (turned facings, the line-only variant, the all-facing unions) are
// filled in the records on first use and never change afterwards.
//
// Lists handed out are sorted by (row, column) unless a function says otherwise.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "battle/base/cells.h"

namespace quenlow::info {
struct passiveinf_t;
struct skillinf_t;
}  // namespace quenlow::info

namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::logic {

using cell_list_t = std::vector<stratum::cell_t>;

// Range flags.
inline constexpr uint32_t kRangeStrikeCheck = 0x2;
inline constexpr uint32_t kRangeNearestTarget = 0x100;
inline constexpr uint32_t kRangePassableOnly = 0x200;
inline constexpr uint32_t kRangeSameRoom = 0x400;
inline constexpr uint32_t kRangeSpread = 0x800;
inline constexpr uint32_t kRangeExtensible = 0x1000;
inline constexpr uint32_t kRangeFarthestCell = 0x2000;
inline constexpr uint32_t kRangeUntilBlocked = 0x4000;
inline constexpr uint32_t kRangeAdjacentWalls = 0x8000;
inline constexpr uint32_t kRangeByPartySize = 0x10000;
inline constexpr uint32_t kRangeMirrorDiagonals = 0x20000;

// The offset that stands for "computed, and empty" in a cached list; it never lands
// on a floor.
inline constexpr stratum::cell_t kFarOffset{-32768, -32768};

struct rangeinf_t {
    struct offsets_t {
        // Per facing 0..7; only for ranges defined by a north and a north-east list.
        std::unique_ptr<std::array<cell_list_t, 8>> table;
        // [0] every cell, [1] the line-only cells.
        std::array<cell_list_t, 2> plain;
    };

    int32_t id = 0;
    int32_t volume = 0;
    uint32_t flags = 0;
    std::shared_ptr<offsets_t> offsets;            // shared between a record and its aliases
    mutable std::shared_ptr<offsets_t> line_only;  // made on first use
};

// A range request: the id, the extension passives (record -> count) and whether the
// line-only variant is to be skipped.
struct range_key_t {
    int32_t id = 0;
    std::map<const info::passiveinf_t*, int32_t> extensions;
    bool all_cells = false;
};

// (volume, id) -> record.
using range_table_t = std::map<std::pair<int32_t, int32_t>, rangeinf_t>;

// ---- the table ----
// The table, loaded from "btRange" when it does not exist yet (a missing or broken
// document leaves it empty).
range_table_t& load_ranges();
// Drops the table; the next lookup loads it again. Run by the game-data reset.
void drop_range_table();

// The record for a request and a footprint size: the largest defined volume up to
// `volume`, then the party-size and extension variants. Null when none.
const rangeinf_t* find_range(const range_key_t& key, int32_t volume);

// ---- offsets ----
// Appends the offsets of a facing (0..7; 8 only for ranges without facings);
// variant 1 is the line-only variant.
void append_range_cells(cell_list_t& out, const rangeinf_t* record, int32_t variant, int32_t dir);
// The same offsets sorted by (row, column) without duplicates.
cell_list_t range_cells_for_direction(const rangeinf_t* record, int32_t variant, int32_t dir);
// The union over the eight facings, sorted without duplicates; a range without
// facings gives its list as loaded. Empty for a null record.
cell_list_t range_cells_all_directions(const rangeinf_t* record, int32_t variant);
// find_range with a bare key of the id and volume 1, then one facing.
cell_list_t range_cells_of_id(int32_t id, int32_t variant, int32_t dir);

// ---- which variant ----
// Whether the unit carries another and is not itself held.
bool is_carrying(const unit::unit_t& unit);
// Whether the unit's use of the skill reaches only along the eight lines.
bool attack_lines_only(const unit::unit_t& unit, const info::skillinf_t* record);

// Sorts cells by (row, column) and removes duplicates.
void sort_cells(cell_list_t& cells);

}  // namespace quenlow::battle::logic
