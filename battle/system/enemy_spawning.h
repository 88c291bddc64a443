// Every enemy placed on a battle floor: the one maker (level, kind byte, seeds,
// actor), the reinforcements and summons around a centre, the initial enemies of a
// floor, the race lottery they draw from, and three small services of the logic
// (living bosses, the floor's exit trap and showing a unit's actor).
//
// Failures are silent: no race, no record, a closed gate or no cell give no enemy,
// and callers skip it. Main thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "battle/base/cells.h"

namespace quenlow::info {
struct unitinf_t;
}

namespace quenlow::battle {

class battle_system_t;
class race_distributer_t;
namespace unit {
class unit_t;
class enemy_unit_t;
class ltrap_t;
}  // namespace unit

// The btFloor columns of the race lottery: 16 weights (floats) in each floor's
// record; the row keyed 0x80000000 holds the races of the columns (as floats).
inline constexpr size_t kRaceWeightOffset = 92;
inline constexpr int32_t kRaceColumns = 16;
inline constexpr int32_t kRaceRowKey = static_cast<int32_t>(0x80000000u);

struct enemy_options_t {
    const info::unitinf_t* record = nullptr;
    stratum::cell_t cell{};
    int32_t dir = 4;
    int32_t level_mode = 1;   // 1 adds the difficulty bonus
    int32_t level = INT_MIN;  // INT_MIN: the current floor number
    bool boss = false;
    bool mutant = false;
    bool silent = false;  // no actor is queued
    // The actor stays hidden while the chain lives.
    std::shared_ptr<int32_t> chain;
    uint8_t hide_detail = 0;
};

// Makes, enters and (unless silent) presents one enemy; null when none was made. A
// mutant of a race that turns into another (passive effect kind 49) is made as that
// race, once.
std::shared_ptr<unit::enemy_unit_t> spawn_enemy(battle_system_t& system, const enemy_options_t& options);

// The gate of one call: undecided, then open or closed for all its enemies.
enum class spawn_gate_t { undecided, open, closed };
// Candidate cells of one call, made at first need.
using candidate_cells_t = std::unique_ptr<std::vector<int32_t>>;

// One enemy of the race lottery near a centre, or at a random cell without one.
std::shared_ptr<unit::enemy_unit_t> spawn_enemy_near(battle_system_t& system,
                                                     std::optional<stratum::cell_t> centre, int32_t dir,
                                                     spawn_gate_t& gate, bool force, double mutant_chance,
                                                     candidate_cells_t& candidates, double spread);
// count enemies around the centre (force: no limit of living enemies).
std::vector<std::shared_ptr<unit::enemy_unit_t>> spawn_enemies_around(battle_system_t& system,
                                                                      std::optional<stratum::cell_t> centre,
                                                                      int32_t dir, int32_t count, bool force,
                                                                      double mutant_chance);

// The mutant state of one initial filling.
struct mutant_state_t {
    int32_t pending = 0;   // the next this many enemies are mutants
    bool one_try = false;  // one chance for a race defeated before
    int32_t* target = nullptr;
};
// Mode 1: the first enemy a mutant; mode 2: maybe all; count INT_MIN: the floor's
// own. True when at least one enemy was placed.
bool btl_add_initial_enemy(int32_t mode, int32_t count);

// The battle's race lottery, made and filled from the floor record on first use.
race_distributer_t& get_race_distributer(battle_system_t& system);
// Some boss lives (raw HP >= 1); dead bosses are dropped from the list's back.
bool has_living_boss(battle_system_t& system);

struct exit_result_t {
    std::shared_ptr<unit::ltrap_t> trap;
    int32_t result = -1;
    int32_t value = 0;
};
// The floor's exit trap: an exit, exit2 or retreat at once, else a skip, else a next.
exit_result_t find_exit_trap(battle_system_t& system);

// Shows the unit's actor (first container) while the holder lives.
void show_unit_actor(battle_system_t& system, const unit::unit_t& unit, std::weak_ptr<void> holder);

// Exit codes of a trap (its number).
inline constexpr int32_t kExitNext = static_cast<int32_t>(0x80000001u);
inline constexpr int32_t kExitSkip = static_cast<int32_t>(0x80000002u);
inline constexpr int32_t kExitExit = static_cast<int32_t>(0x80000003u);
inline constexpr int32_t kExitExit2 = static_cast<int32_t>(0x80000005u);
inline constexpr int32_t kExitRetreat = static_cast<int32_t>(0x80000007u);

}  // namespace quenlow::battle
