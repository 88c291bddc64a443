// The damage formula (compute_damage) and the view of the passives that act for the
// attacker (passive_view_t).
//
// Every hit point of damage is worked out here: the attack action calls it per
// target and per joint-attack companion, retaliations call it with the roles
// swapped, the turn-end HP effects and floor-object tests call it without a subject.
// The order of the steps and of the random draws is fixed: the run's engines are
// saved with the game, so the same inputs must draw the same numbers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "battle/base/act_records.h"
#include "data/passives.h"

namespace quenlow {
namespace info {
struct skillinf_t;
struct unitinf_t;
struct passiveinf_t;
}  // namespace info
namespace data {
struct item_t;
}
}  // namespace quenlow

namespace quenlow::battle {
namespace unit {
class unit_t;
}

namespace logic {

class unit_snapshot_t;
class action_t;

// The passives that act for an attacker: its own, or a map of their own (a thrown
// item's) when one is set.
class passive_view_t {
public:
    explicit passive_view_t(const unit::unit_t* unit) : unit_(unit) {}

    bool has_effect(int32_t kind) const;
    // Record -> summed count, in record (table) order.
    std::map<const info::passiveinf_t*, int32_t> effects_of(int32_t kind) const;
    // The predicate runs once per unit of count; true as soon as it answers true.
    bool visit_effects(int32_t kind, const data::passive_predicate_t& predicate) const;
    void replace_map(data::passive_map_t map) {
        map_ = std::make_unique<data::passive_map_t>(std::move(map));
    }
    bool has_map() const { return map_ != nullptr; }

private:
    std::unique_ptr<data::passive_map_t> map_;
    const unit::unit_t* unit_ = nullptr;
};

struct damage_request_t {
    double target_hp = 0.0;     // the target snapshot's current HP
    bool command_flag = false;  // scales kind-20 lethal chances
    unit_snapshot_t* attacker = nullptr;
    passive_view_t* attacker_passives = nullptr;
    unit_snapshot_t* target = nullptr;
    const info::skillinf_t* record = nullptr;
    const info::skillinf_t* lead_record = nullptr;  // an item use's first record
    const data::item_t* thrown_item = nullptr;
    const info::unitinf_t* source_record = nullptr;  // a non-unit source of the use
    const action_t* action = nullptr;                // enables the critical test
    act::subject_t* subject = nullptr;               // enables the lethal and critical tests
    bool reflected = false;
};

struct damage_result_t {
    double damage = 0.0;
    bool weapon_hit = false;  // only written by the stat and thrown-item bases
    bool lethal = false;
};

// The damage of one hit. Marks the subject's lethal byte and, for a critical hit,
// its hit state 3.
damage_result_t compute_damage(const damage_request_t& request);

// The critical roll of an attack on a target; draws from the critical engine.
bool critical_test(const damage_request_t& request, bool weapon_hit);

// The next double toward minus infinity from the next power of ten above v's integer
// part: a row of nines one digit longer than v (999.9999999999999 for 345).
double lethal_damage_of(double v);

}  // namespace logic
}  // namespace quenlow::battle
