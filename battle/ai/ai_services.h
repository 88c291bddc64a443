// What the placement tests, the usability tests, the unit and approach steps and
// the aim helpers need of the battle system, the battle screen and the order
// builders, which stand above the decision making.
//
// The battle system and the screen install these functions when a battle starts;
// tests install fakes. A function that is not installed answers the neutral value
// given beside it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "battle/base/cells.h"
#include "battle/logic/usability_memo.h"
#include "olib/xorshift.h"

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::logic {

struct ai_use_request_t;

struct ai_services_t {
    // ---- the battle system ----
    // Whether the party chain links the companion to the moving unit, so that the
    // two may trade places (false).
    std::function<bool(const unit::unit_t& mover, const unit::unit_t& companion)> chain_linked;
    // Whether the time-stop state is running (false).
    std::function<bool()> time_stopped;
    // Whether the rectangle holds a cell of a floor object of data id 1015, and
    // whether any such cell exists (false).
    std::function<bool(const stratum::both_edge_t& rect)> kind_1015_in_rect;
    std::function<bool()> any_kind_1015;
    // The battle option "BtlSkipEnable" (false).
    std::function<bool()> skip_enabled;
    // Replaces the dungeon record's walk engines 0 and 1 (tests); when not installed
    // the dungeon section's walk engines are drawn from and the section marked changed.
    std::function<Xorshift::xorshift_t<32>&(int32_t which)> walk_engine;
    // The DP limit that the number of unmarked companions gives (the player's DP
    // maximum when not installed).
    std::function<float()> dp_maximum;
    // The summon-skill rule of the companion query: false when some living
    // companion is eligible but none of them was brought by this skill (true).
    std::function<bool(int32_t skill_id)> summoner_present;
    // The unmarked companions of the roster that are not on the floor (0).
    std::function<int32_t()> absent_companion_count;
    // The sorted cell numbers of the units that never move (none).
    std::function<std::vector<int32_t>()> fixed_unit_cells;

    // ---- the order builders ----
    // The usability test of an action record on one target, memoised per target in
    // `memo`: false when the record takes no part in usability tests or the target
    // is not eligible; otherwise true, setting `worth` for a worth-using answer and
    // adding the user's facing to `dirs` for a usable one (false).
    std::function<bool(unit::unit_t& user, unit::unit_t& target, const info::skillinf_t& record,
                       usability_memo_t& memo, bool& worth, std::set<int32_t>& dirs)>
        target_usability;

    // ---- the battle system, as the think sees it ----
    // Some unit of the boss list has raw HP of at least 1 (false).
    std::function<bool()> any_boss_alive;
    // The floor type, byte 2 of the floor information's first word (0).
    std::function<uint8_t()> floor_type;
    // The floor record's byte 14 is 3 (false).
    std::function<bool()> boss_floor;
    // The sacrifice state of the battle's general state (0).
    std::function<int32_t()> sacrifice_state;
    // The cell whose floor objects were last handled for the player, none after a
    // warp (when not installed, the cell a moved player left stands for it).
    std::function<std::optional<stratum::cell_t>()> player_last_cell;

    // ---- the skill executor ----
    // One use the decision making settled on; 0 refused (the skill logic's executor
    // when not installed).
    std::function<int32_t(const ai_use_request_t& request)> execute_skill;

    // ---- the battle screen ----
    // Whether the screen controller holds a pending object (false).
    std::function<bool()> screen_has_pending;
};

inline ai_services_t& ai_services() {
    static ai_services_t services;
    return services;
}

}  // namespace quenlow::battle::logic
