// The warp follow context in which the decision making weighs a unit's actions:
// the default context restricts nothing; a following context, made for one moving
// unit and the unit it follows, lets the mover follow its partner's last warp only
// once, only from near enough, and only with warp skills, and supplies the warp
// placement the skill executor runs the chosen use with.
//
// The warp marks live in the run's dung2 record: the player's mark {cell number,
// direction, valid, counter}, the companions' marks by race id and their shared
// counter.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/base/cells.h"
#include "battle/base/logic_records.h"
#include "data/passives.h"

namespace quenlow::data {
struct dung2_record_t;
}

namespace quenlow::battle::logic {

// A warp's place as a cell rectangle.
struct warp_locate_t : stratum::both_edge_t {
    virtual ~warp_locate_t() = default;
};

class warpable_t : public warp_locate_t {
public:
    // Restricts nothing.
    warpable_t();
    static warpable_t for_follow(const std::shared_ptr<unit::unit_t>& partner,
                                 const std::shared_ptr<unit::unit_t>& mover);

    // The mover when it is `unit` and alive, else null.
    std::shared_ptr<unit::unit_t> tracked_mover(const unit::unit_t& unit) const;
    bool can_follow(const unit::unit_t& unit) const;
    // The placement of a following context (the same one while it is held), else null.
    std::shared_ptr<warping_t> warp();
    // Keeps only the warp skills of a following mover's candidates.
    void filter_candidates(const unit::unit_t& unit, data::learned_skills_t& candidates) const;

    // The mover's own place, where a followed warp ends, then the place it follows to.
    warping_t::spot_t final_place;
    warping_t::spot_t transit_place;
    data::dung2_record_t* marks = nullptr;
    std::weak_ptr<unit::unit_t> partner;
    std::weak_ptr<unit::unit_t> mover;
    std::weak_ptr<warping_t> cached_warp;
    uint8_t unbound = 1;
    uint8_t following = 0;
};

// ---- the warp marks of the dung2 record ----
struct player_warp_mark_t {
    uint32_t cell = 0;
    int32_t dir = -1;
    bool valid = false;
    int32_t counter = 0;
};
player_warp_mark_t player_warp_mark(const data::dung2_record_t& record);
// Records the player's warp: its cell number and direction, valid, counter + 1.
void record_player_warp_mark(data::dung2_record_t& record, uint32_t cell, int32_t dir);
// Records the warp of a companion of a race (its cell number and direction).
void record_valet_warp_mark(data::dung2_record_t& record, int32_t race, uint32_t cell, int32_t dir);
bool has_valet_warp_mark(const data::dung2_record_t& record, int32_t race);
int32_t valet_warp_counter(const data::dung2_record_t& record);
// Before a player step: both counters advance, the player's mark is invalid and the
// companions' marks are gone, so no NPC follows an older warp.
void reset_warp_marks(data::dung2_record_t& record);

}  // namespace quenlow::battle::logic
