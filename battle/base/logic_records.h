// The per-unit logic records that the decision making keeps for every battle unit.
//
// log_t is the plain record of a unit, ai_t the record of an NPC (an enemy or a
// companion) and pc_t the record of the player's unit. A unit makes its record on
// first use (unit_t::get_log, get_ai, get_pc) or takes them from its saved document
// ("pc", "ai"); a unit rebuilt in place takes the records of the unit it replaces.
// None of them can be copied.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "battle/base/cells.h"
#include "battle/base/turn_marks.h"
#include "olib/tagged_writer.h"
#include "olib/xorshift.h"

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle::unit {
class unit_t;
}

namespace quenlow::battle::logic {

// A warp placement: the place where the warp ends and the transit place where the
// mover waits while its skill is worked out (in that order), and whom it follows.
// The decision making derives the placing kind; the executor records a committed
// use with it.
class warping_t {
public:
    struct spot_t {
        int32_t x = INT32_MIN;
        int32_t y = INT32_MIN;
        int32_t dir = -1;
    };

    warping_t(spot_t final_spot, spot_t transit_spot, std::weak_ptr<unit::unit_t> partner_unit,
              std::weak_ptr<unit::unit_t> mover_unit)
        : final_place(final_spot),
          transit_place(transit_spot),
          partner(std::move(partner_unit)),
          mover(std::move(mover_unit)) {}
    virtual ~warping_t() = default;

    // Places the tracked unit; called once, by whoever makes the warp.
    virtual void place() {}
    // A use with this warp was committed.
    virtual void record_use() { ++uses; }
    // Puts the tracked unit at `final_place` when the use has ended; called once.
    virtual void complete() {}
    std::shared_ptr<unit::unit_t> partner_unit() const { return partner.lock(); }

    spot_t final_place;
    spot_t transit_place;
    std::weak_ptr<unit::unit_t> partner;
    std::weak_ptr<unit::unit_t> mover;
    int32_t uses = 0;
};

// A cell list: cell numbers of the current floor (y * width + x, or -1), most recent
// first.
using cell_memory_t = std::deque<int32_t>;

// The unit kind an NPC can change into, with the engine that decides it.
struct alternate_form_t {
    Xorshift::xorshift_t<64> engine{1};
    int32_t race_id = 0;
};

// The program-wide stamp the kind histories compare with: a history forgets when
// each kind was last chosen once the stamp moves on. Nothing in the game advances
// it yet, so a history keeps what it saw for the unit's life.
inline int32_t& kind_history_stamp() {
    static int32_t stamp = 0;
    return stamp;
}

// The recent choices of a boss's damped skill draws (choose_weighted_kind): kind 1
// a use, 0 none. Made on first need, not saved.
struct kind_history_t {
    kind_history_t() : stamp(kind_history_stamp()) {}

    char last_kind = 0;
    int32_t streak = 0;  // choices in a row of last_kind
    int32_t stamp = 0;
    int32_t choices = 0;
    std::map<char, int32_t> last_seen;  // kind -> `choices` when it was last chosen

    // Forgets last_seen when the program-wide stamp moved on.
    void refresh_stamp() {
        if (stamp == kind_history_stamp()) return;
        stamp = kind_history_stamp();
        last_seen.clear();
    }
    // Notes a choice of k and returns it.
    char record(char k) {
        refresh_stamp();
        ++choices;
        last_seen[k] = choices;
        if (k == last_kind) {
            ++streak;
        } else {
            last_kind = k;
            streak = 1;
        }
        return k;
    }
};

class log_t {
public:
    log_t() = default;
    log_t(const log_t&) = delete;
    log_t& operator=(const log_t&) = delete;
    virtual ~log_t() = default;
    // Clears the per-turn state.
    virtual void reset() { moved = false; }

    // 0, or the unit's alternating extra-action value (its turn-skip state: a slow
    // unit skips every other turn, the player its turn start). The to-act list reads
    // it: written through set_extra_action, which marks the record.
    int32_t extra_action() const { return extra_action_; }
    void set_extra_action(int32_t value) { set_turn_byte(extra_action_, value); }

    bool moved = false;
    bool outcome_mark = false;
    int32_t trail_restart_turn = -1;
    int32_t trail_cleared_turn = -32768;
    cell_memory_t trail;  // at most 8 cells
    bool trail_changed = false;
    // Cover of passive kind 79: 0 never computed, 1 covered, -1 not covered.
    int32_t cover_state = 0;
    // The unit's private engine (random effect areas), made on first need.
    std::shared_ptr<Xorshift::xorshift_t<64>> own_engine;
    int32_t standing_state = 0;  // > 0 while the floor aura is on
    // Cells queued while an alert lasts; emptied when it ends.
    cell_memory_t alert_queue;
    // Set by the unit's first turn start; natural regeneration waits for it.
    uint8_t turn_seen = 0;

protected:
    template <class T>
    void set_turn_byte(T& field, T value) {
        if (field == value) return;
        field = value;
        turn_marks().mark_record(static_cast<const log_t*>(this), turn_seen_);
    }

private:
    int32_t extra_action_ = 0;
    turn_marks_t::seen_t turn_seen_;
};

class ai_t : public log_t {
public:
    ai_t() = default;
    // A fresh record of a unit: the four engines follow the unit's own engine, a
    // companion's warp marks stand one behind the run's warp counts.
    ai_t(const Xorshift::xorshift_t<64>& unit_engine, bool companion, int32_t player_warp_count,
         int32_t valet_warp_count)
        : engine_a(unit_engine), engine_b(unit_engine), engine_c(unit_engine), engine_d(unit_engine) {
        engine_b.discard(1);
        engine_c.discard(2);
        engine_d.discard(3);
        if (companion) {
            player_warp_mark = player_warp_count - 1;
            valet_warp_mark = valet_warp_count - 1;
        }
    }
    void reset() override {
        log_t::reset();
        set_turn_done(0);
        set_turn_skip_a(0);
        set_excluded(0);
        turn_skip_b = acted_this_turn = 0;
    }

    // The turn bytes the to-act list reads: written through their setters, which
    // mark the record.
    uint8_t turn_done() const { return turn_done_; }
    uint8_t turn_skip_a() const { return turn_skip_a_; }
    uint8_t excluded() const { return excluded_; }
    void set_turn_done(uint8_t value) { set_turn_byte(turn_done_, value); }
    void set_turn_skip_a(uint8_t value) { set_turn_byte(turn_skip_a_, value); }
    void set_excluded(uint8_t value) { set_turn_byte(excluded_, value); }

    cell_memory_t avoid_cells;  // at most 5 room exits
    uint32_t target_cell = 0xFFFFFFFFu;
    Xorshift::xorshift_t<64> engine_a{1}, engine_b{1}, engine_c{1}, engine_d{1};
    std::unique_ptr<Xorshift::xorshift_t<64>> override_engine;
    // Turn bytes.
    uint8_t turn_skip_b = 0;
    bool wake = false;
    bool stolen_from = false;
    uint8_t acted_this_turn = 0;
    bool summoned = false;
    int32_t wander_timer = 0;
    int32_t shunned_skill = 0;
    int32_t miss_count = 0;
    int32_t chase_timer = 0;
    int32_t wander_dir = 0;
    int32_t steal_cooldown = 0;
    int32_t hit_count = 0;      // blows taken (stops at the largest int)
    int32_t knockout_rank = 0;  // 0: standing
    int32_t guard_value = 0;
    std::unique_ptr<alternate_form_t> alternate_form;
    int32_t countdown = 0;
    uint32_t leader_cell = 0;
    int32_t combine_index = 0;
    uint32_t use_counter = 0;
    // The run's warp counts this unit last followed (player, companions).
    int32_t player_warp_mark = 0;
    int32_t valet_warp_mark = 0;
    uint32_t trap_ex_count = 0;
    uint32_t summon_count = 0;
    uint32_t hidden_cell = 0;
    bool hidden = false;
    cell_memory_t pending_cells;
    bool noticed = false;
    std::set<int32_t> noticed_ids;  // once-only skills used while noticed
    uint32_t attacker_kinds = 0;
    std::map<uint32_t, uint32_t> seen_map;
    stratum::cell_t last_target{0, 0};

    // The last alarm this NPC answered: {turn, unit id}.
    int32_t alarm_turn = -1;
    int32_t alarm_unit = 0;

    // Kept for the turn, not saved.
    uint32_t last_near_turn = 0;
    int32_t turn_countdown = 0;
    std::set<int32_t> turn_memory;  // emptied at every turn start
    // Decides whether a lurking enemy hides; made from the unit on first use.
    std::unique_ptr<Xorshift::xorshift_t<64>> lurk_random;
    std::unique_ptr<kind_history_t> plan;

private:
    uint8_t turn_done_ = 0;
    uint8_t turn_skip_a_ = 0;
    uint8_t excluded_ = 0;
};

class pc_t : public log_t {
public:
    std::shared_ptr<int32_t> linked_object;  // its value: the sight margin of called units
    bool kind27_mode = false;
    int32_t linked_count = 0;
    std::set<int32_t> linked_ids;
    int32_t exit_cell = -1;
    uint8_t last_command_kind = 0;
    int32_t last_command_arg = 0;
    int32_t last_command_skill = 0;
    std::unique_ptr<std::set<int32_t>> pending_object;  // trap ids under the player at a warp

    // The sight scope: the range of the current distance scope (absent while the room
    // scope rules), the marker display's state, and ids the next room scope marks.
    struct scope_marker_t {
        int32_t blind_state = 0;  // 0 none, 1 blind marker, 2 normal marker
        std::set<int32_t> ids;
    };
    std::shared_ptr<int32_t> scope_token;
    scope_marker_t scope_marker;
    std::unique_ptr<std::set<int32_t>> room_memo;

    // Kept for the turn, not saved.
    uint8_t fast_parity = 0;
    uint8_t reached_units = 0;
    // The presentation node waiting for the player's actor.
    std::shared_ptr<void> pending_node;
};

// The saved forms belong to the decision making, which installs these writers when
// the battle starts; without them a unit saves no logic record.
struct logic_record_writers_t {
    std::function<void(const pc_t&, tagged_writer_t&)> pc;
    std::function<void(const ai_t&, tagged_writer_t&)> ai;
};
inline logic_record_writers_t& logic_record_writers() {
    static logic_record_writers_t writers;
    return writers;
}

}  // namespace quenlow::battle::logic
