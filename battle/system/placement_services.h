// Where the battle puts what it places without an exact cell, and the battle's
// weighted lotteries and streak-aware chance test.
//
// A search collects the candidate cells of the floor (rooms, corridors or every
// passable cell, less the room mouths and what the caller excludes), shuffles them
// with one step of the battle's locate generator and walks them from the back; a
// sparse choice prefers the rooms holding the fewest units or objects. Everything
// is deterministic for a given state of the battle's generators, which the battle
// state saves. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "battle/base/cells.h"
#include "olib/xorshift.h"

namespace quenlow::info {
struct unitinf_t;
}

namespace quenlow::battle {

class battle_system_t;

// ---- candidate cells and placement ----
// Cell numbers, shuffled, or empty when fewer than 10 remain. radius: the distance
// kept from the player (shrunk until 10 cells remain); exclude: a rectangle to leave
// out (may be null). Always advances rng_locate by exactly one step.
std::vector<int32_t> collect_cells(battle_system_t& system, int32_t radius, bool exclude_player_region,
                                   bool corridors_only, bool rooms_only,
                                   const stratum::both_edge_t* exclude = nullptr);
// A direction above 7 becomes a random one; a set cell is kept; otherwise the
// candidates are walked from the back for a cell the record fits, preferring the
// least populated rooms with probability `spread`. False (cell unchanged) when none.
bool place_in_sparse_region(battle_system_t& system, const info::unitinf_t& record, stratum::cell_t& cell,
                            int32_t& dir, const std::vector<int32_t>& candidates, double spread);
// The random facing (3 or 5 for a record that asks for it), then
// place_in_sparse_region over the rooms' candidate cells.
bool place_unit(battle_system_t& system, const info::unitinf_t& record, stratum::cell_t& cell, int32_t& dir,
                int32_t radius, bool exclude_player_region, double spread);

// A cell number back to its cell; (kUnsetCoord, kUnsetCoord) outside the floor.
stratum::cell_t cell_of_index(const battle_system_t& system, int32_t index);
// A cell's number; -1 outside the floor.
int32_t index_of_cell(const battle_system_t& system, stratum::cell_t cell);
inline bool cell_is_set(stratum::cell_t cell) {
    return cell.x != stratum::kUnsetCoord && cell.z != stratum::kUnsetCoord;
}

// ---- lotteries ----
// A weighted lottery drawn on [low, high); finalise puts the heaviest entry last, so
// that the interval [0, total - 1) under-weights it by one.
class distributer_t {
public:
    struct entry_t {
        double weight = 0.0;
        int32_t value = 0;
    };

    explicit distributer_t(Xorshift::xorshift_t<64> engine) : engine(engine) {}
    virtual ~distributer_t() = default;
    virtual void set_total(double total);

    // Shuffles (three or more entries, with a copy of the engine), rotates the
    // heaviest entry to the back and sets the total.
    void finalise();
    // The value of the drawn entry, or `fallback` when the walk finds none.
    int32_t draw(int32_t fallback);

    Xorshift::xorshift_t<64> engine;
    double low = 0.0;
    double high = 1.0;
    std::vector<entry_t> entries;
};

class hitcheck_distributer_t : public distributer_t {
public:
    hitcheck_distributer_t(Xorshift::xorshift_t<64> engine, Xorshift::xorshift_t<64> second)
        : distributer_t(engine), second(second) {}
    void set_total(double total) override;

    Xorshift::xorshift_t<64> second;
    double margin = 0.5;
};

// The enemy race lottery (values are race ids).
class race_distributer_t : public hitcheck_distributer_t {
public:
    using hitcheck_distributer_t::hitcheck_distributer_t;
};

// Both engines from seed word (index mod 4) turned left by (index mod 32), low word
// 0xCBBF7A44; no entries.
race_distributer_t make_race_distributer(const std::array<uint32_t, 4>& seed, int32_t index);

// ---- chance tests ----
// The streak state of a chance test (the rare-drop section keeps such states).
struct hitcheck_state_t {
    Xorshift::xorshift_t<64> engine{1};
    bool last = false;
    int32_t streak = 0;
};
// A chance test that breaks long streaks: the remapped probability, or the
// opposite of the last result when the streak rule applies.
bool hitcheck_chance(hitcheck_state_t& state, double p);

}  // namespace quenlow::battle
