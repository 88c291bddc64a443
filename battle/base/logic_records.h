// The per-unit logic records that the decision making keeps for every battle unit.
//
// log_t is the plain record of a unit, ai_t the record of an NPC (an enemy or a
// companion) and pc_t the record of the player's unit. A unit makes its record on
// first use (unit_t::get_log, get_ai, get_pc); a unit rebuilt in place takes the
// records of the unit it replaces. The decision making fills in the rest of these
// records; the fields here are those the units and the turn read and write.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>

#include "olib/xorshift.h"

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::logic {

// A warp placement: where the mover stands and where it goes, and whom it follows.
// The decision making derives the placing kind; the executor records a committed
// use with it.
class warping_t {
public:
    struct spot_t {
        int32_t x = INT32_MIN;
        int32_t y = INT32_MIN;
        int32_t dir = -1;
    };

    warping_t(spot_t from_spot, spot_t to_spot, std::weak_ptr<unit::unit_t> partner_unit,
              std::weak_ptr<unit::unit_t> mover_unit)
        : from(from_spot), to(to_spot), partner(std::move(partner_unit)), mover(std::move(mover_unit)) {}
    virtual ~warping_t() = default;

    // Places the tracked unit; called once, by whoever makes the warp.
    virtual void place() {}
    // A use with this warp was committed.
    virtual void record_use() { ++uses; }
    std::shared_ptr<unit::unit_t> partner_unit() const { return partner.lock(); }

    spot_t from;
    spot_t to;
    std::weak_ptr<unit::unit_t> partner;
    std::weak_ptr<unit::unit_t> mover;
    int32_t uses = 0;
};

class log_t {
public:
    virtual ~log_t() = default;
    // Clears the record's per-battle state.
    virtual void reset() { trail_changed = 0; }

    int32_t skip_state = 0;     // 0, or the unit's slow tri-state
    uint8_t turn_seen = 0;      // set by every turn start
    std::deque<int32_t> trail;  // most recent first, distinct cells
    uint8_t trail_break = 0;
    uint8_t trail_started = 0;
    uint8_t trail_changed = 0;
    int32_t cover_state = 0;  // > 0 while the floor aura is on
    // The generator of the random-range weapons, made on first need.
    std::shared_ptr<Xorshift::xorshift_t<64>> range_random;
};

class ai_t : public log_t {
public:
    void reset() override {
        log_t::reset();
        acted = passed = passed_once = excluded = condition_mark = 0;
        actor_hidden = false;
        last_near_turn = 0;
    }

    // Turn bytes.
    uint8_t acted = 0;
    uint8_t passed = 0;
    uint8_t passed_once = 0;
    uint8_t excluded = 0;
    uint8_t condition_mark = 0;
    bool actor_hidden = false;
    uint32_t last_near_turn = 0;
    std::deque<int32_t> door_memory;  // at most 5 cells, most recent first
    int32_t chain_cell = -1;
    std::set<int32_t> turn_memory;
    int32_t turn_countdown = 0;
    // The record's own engines, reseeded with the unit.
    Xorshift::xorshift_t<64> engines[4];
    std::optional<Xorshift::xorshift_t<64>> fifth_engine;
    // The counters of the last warp marks followed (player, companions).
    int32_t warp_player_counter = 0;
    int32_t warp_valet_counter = 0;
    // The skill memory: switched on by its first use.
    uint8_t skill_memory = 0;
    std::set<const info::skillinf_t*> used_skills;
    // The unit kind an enemy is disguised as (0: none), picked on first use.
    std::optional<int32_t> disguise;
};

class pc_t : public log_t {
public:
    struct command_t {
        int32_t skill_id = 0;
        const info::skillinf_t* skill = nullptr;
        uint8_t flags = 0;
    };

    command_t command;
    uint8_t fast_parity = 0;
    uint8_t kind27_flag = 0;
    uint8_t reached_units = 0;
    int32_t last_door = -1;
    std::shared_ptr<int32_t> scope_token;
    // The presentation node waiting for the player's actor.
    std::shared_ptr<void> pending_node;
};

}  // namespace quenlow::battle::logic
