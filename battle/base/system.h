// The battle system as the floors and the battle units see it.
//
// The battle system owns everything of one battle: the floor (through its holder),
// the floor object index, the units by id and the party's companion container; this
// view holds what the lower battle folders read of it (the battle system adds the
// floor and its index). It
// hands out object ids from its running counter and the four seed words from which
// units make their generators. It answers the rectangle placement test of the
// decision making and finds a unit's actor through the presentation.
//
// The battle system implements the two questions below; tests give a fake.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "battle/base/cells.h"
#include "battle/base/unit_map.h"

namespace quenlow::stratum {
class floor_t;
}

namespace quenlow::info {
struct unitinf_t;
struct difficultyinf_t;
struct skillinf_t;
}  // namespace quenlow::info

namespace quenlow::battle {

namespace actors {
class actor_t;
}
namespace unit {
class unit_t;
class player_unit_t;
class valet_unit_t;
class lower_index_t;
}  // namespace unit

// An alert raised on the floor: more enemies come, more often, while it lasts.
struct alert_state_t {
    int32_t turns_left = 0;
    float period_factor = 1.0f;  // multiplies the reinforcement period
    int32_t count_bonus = 0;     // added to the enemy limit of a reinforcement
};

// Stopped time: turns left, and the presentation's handle (not saved).
struct stopped_time_t {
    int32_t turns = 0;
    std::shared_ptr<void> handle;
};

// A timed effect of the floor event: its turns left and the marker bits it shows.
struct timed_floor_effect_t {
    int32_t turns = 0;
    int32_t mask = 0;
};

// The marker masks of the floor event: four base masks (the player's at
// kPlayerMarkerBase) and the combined mask, their OR with the timed effects' masks.
struct floor_marker_t {
    std::array<int32_t, 4> base{};
    int32_t combined = 0;
};
inline constexpr size_t kPlayerMarkerBase = 0;

// The battle's current floor event, as far as the units read it.
struct floor_event_t {
    int32_t sight = 0;  // the player's sight value of this floor
    floor_marker_t marker;
    std::vector<timed_floor_effect_t> timed_effects;  // in the order they were added
    std::unique_ptr<alert_state_t> alert;
    std::unique_ptr<stopped_time_t> stw;  // present while time stands still
    std::optional<int32_t> loss;          // loss: turns left
    std::optional<int32_t> dkfh;          // darkness: its level
    // The sacrifice state: -1 the player was sacrificed this turn, 1 after the turn end.
    int32_t sacrifice_state = 0;

    // The OR of the timed effects' masks.
    int32_t timed_mask() const {
        int32_t mask = 0;
        for (const timed_floor_effect_t& effect : timed_effects) mask |= effect.mask;
        return mask;
    }
    // Recomputes the combined marker mask from the base masks and the timed effects.
    void recompute_marker() {
        int32_t mask = timed_mask();
        for (const int32_t base : marker.base) mask |= base;
        marker.combined = mask;
    }
};

// The current floor record's enemy reinforcement.
struct floor_reinforcement_t {
    int16_t period = 0;
    int8_t min = 0;
    int8_t max = 0;
};

// The order of the companion container: companions without the cockpit flag first,
// then by panel number as unsigned, so that -2 (no panel) comes last.
struct companion_key_t {
    bool cockpit_flag = false;
    uint32_t cockpit = 0;

    friend bool operator<(const companion_key_t& a, const companion_key_t& b) {
        return std::tie(a.cockpit_flag, a.cockpit) < std::tie(b.cockpit_flag, b.cockpit);
    }
};

// The last alarm of the dormant NPCs: the turn it was raised in and the unit that
// raised it. Each NPC's AI record keeps a copy of the last one it answered.
struct alarm_record_t {
    int32_t turn = -1;
    int32_t unit_id = 0;

    friend bool operator==(const alarm_record_t&, const alarm_record_t&) = default;
};

// A reaction to a skill use, queued by the executor and served by the turn step.
struct counter_request_t {
    std::weak_ptr<unit::unit_t> actor;
    std::weak_ptr<unit::unit_t> target;
    const info::skillinf_t* skill = nullptr;  // null: the actor's normal attack
    int32_t message = 0;                      // the btText id of the use message (0: none)
};

class system_t {
public:
    virtual ~system_t() = default;

    // Whether the rectangle's cells can receive a subject of that record.
    virtual bool can_place_rect(const stratum::both_edge_t& rect, const info::unitinf_t* subject) = 0;
    // The on-screen actor of an object, null when it has none.
    virtual std::shared_ptr<actors::actor_t> find_actor(int32_t object_id) = 0;
    // The living entries of the battle's unit chain (raw HP at least 1); the
    // argument is not read.
    virtual int32_t living_chain_count(int32_t unused) = 0;

    std::shared_ptr<unit::player_unit_t> get_active_player() const { return active_player.lock(); }

    // ---- objects ----
    uint32_t next_object_id = 0;     // the next object takes it, then it is incremented
    std::array<uint32_t, 4> seed{};  // the battle seed (a four-word xorshift128 state)
    unit_map_t units;                // by id
    std::weak_ptr<unit::player_unit_t> active_player;
    std::multimap<companion_key_t, std::weak_ptr<unit::valet_unit_t>> companions;
    // A floor object waiting to be discarded by the next skill use's order.
    std::shared_ptr<void> pending_discard;

    // Units registered with the battle besides the unit map (which ones is the battle
    // system's business); expired entries are skipped by readers.
    std::vector<std::weak_ptr<unit::unit_t>> registered_units;

    // ---- the floor and the rules of this battle ----
    // The current floor (owned by the battle system's floor holder; null between
    // floors).
    stratum::floor_t* floor = nullptr;
    // The floor object index (owned by the battle system with its floor).
    unit::lower_index_t* lower_index = nullptr;
    // The difficulty record; its flag word at byte 120 is the battle's option word.
    const info::difficultyinf_t* difficulty = nullptr;
    floor_event_t floor_event;
    // Byte 2 of the current floor reference: 2 spares the player the stage drain, 3
    // gives some conditions the rank units' durations.
    uint8_t mode = 0;
    // The current floor record's setting flags (the second byte's bit 0x04 adds the
    // displayed condition 0x2400001E to the player).
    uint32_t floor_setting_flags = 0;
    // Ids of the units knocked out instead of falling, made on first use.
    std::unique_ptr<std::deque<int32_t>> knockout_queue;

    // ---- the turn ----
    std::deque<std::unique_ptr<counter_request_t>> counter_queue;
    // Ids of fragile NPCs that take a turn first (absent when none are due).
    std::unique_ptr<std::deque<int32_t>> priority_turns;
    uint8_t valet_turn_start_due = 0;
    uint8_t enemy_turn_start_due = 0;
    alarm_record_t alarm;
    // The player's TP consumption accumulator.
    int32_t tp_counter = 0;
    // Set while the battle runs its last stage.
    uint8_t final_stage = 0;
    uint32_t step_count = 0;
    uint32_t turn_number = 0;
    // Whether enemies come as reinforcements, and the current floor record's rule
    // for them (absent without a current floor record).
    uint8_t reinforcement_enabled = 0;
    std::optional<floor_reinforcement_t> floor_reinforcement;
    // ---- sight ----
    // Enemies out of view after having been seen, and those newly seen whose alert
    // (the exclamation) the screen is still to show; the token that the reveal
    // carries (made again once the last reveal holding it has run). The screen
    // shows the alert once the token has expired, then clears both sets.
    std::set<int32_t> unseen_enemies;
    std::set<int32_t> sighted_enemies;
    std::weak_ptr<void> exclamation_token;
    // Grow by one at each of the player's condition advances, the second only while
    // time stands still.
    uint32_t condition_advance_count = 0;
    uint32_t blocked_advance_count = 0;
    // ---- defeats ----
    // Raised when a defeat or capture entered a kind in the bestiary.
    uint8_t bestiary_changed = 0;
    // ---- what the screen controller shows between turns ----
    // Raised when the hidden enemies should decide again whether they stay hidden.
    bool hidden_enemies_changed = false;
    // The turn_ex counter whose condition icons were queued last.
    uint32_t icon_serial = 0;
};

// Bits of the option word (the difficulty record's flag word at byte 120).
inline constexpr uint32_t kOptionNoMpCost = 0x02;
inline constexpr uint32_t kOptionPartyKeepsOneHp = 0x04;
inline constexpr uint32_t kOptionPartyTakesOne = 0x10;
inline constexpr uint32_t kOptionNoTpCost = 0x20;

}  // namespace quenlow::battle
