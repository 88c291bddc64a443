// Two movement actions: swap (type 49) lets a one-cell unit trade places with an
// adjacent unit of any size, the larger one shifting by a cell so that the two
// footprints change sides; the companion repositioning (type 55) moves the living
// companions into a formation around the player, or, with its return parameter,
// back to the formation remembered before the last repositioning.
//
// The formation is remembered in the dungeon section (data id -> {cell number,
// direction}) with a flag that asks the player's next condition advance to forget
// it. Main thread only.
#pragma once

#include <cstdint>
#include <map>

#include "battle/base/cells.h"
#include "battle/logic/action_classes.h"

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle::actions {

// ---- swap ----
struct swap_plan_t {
    stratum::cell_t user_cell{};   // the user's new top-left cell
    stratum::cell_t other_cell{};  // the other unit's
    bool fits = false;
};

// A one-cell user next to a movable other unit, neither carrying.
bool swap_allowed(const unit::unit_t& user, const unit::unit_t& other);
// Where both go; `fits` when both new squares can be stood on (the two units
// themselves taken away for the test and put back exactly).
swap_plan_t swap_plan(unit::unit_t& user, unit::unit_t& other);
// 0 when the swap is allowed and fits, else 2.
int32_t swap_usable(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                    int32_t previous);

class swap_action_t : public logic::swap_t {
public:
    using logic::swap_t::swap_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

// ---- companion repositioning ----
inline constexpr int32_t kReturnToFormation = 0x220000fb;

struct planned_place_t {
    int32_t dir = 0;
    stratum::cell_t cell{};
};
using formation_plan_t = std::map<int32_t, planned_place_t>;

// Plans where each living companion goes (by unit id); the units are back where
// they were afterwards. False when there is no formation cell.
bool plan_formation(formation_plan_t& planned, unit::unit_t& player, const info::skillinf_t& record);

class repos_valet_action_t : public logic::repos_valet_t {
public:
    using logic::repos_valet_t::repos_valet_t;
    bool before_compute(const logic::target_list_t& targets) override;
    // Always true; a planned target takes its place and facing.
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
    void after_compute(const logic::target_list_t& targets, int32_t hit_mode) override;

    formation_plan_t planned;
};

void install_swap_reposition();

}  // namespace quenlow::battle::actions
