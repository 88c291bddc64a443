// The record taken of a unit before an effect (unit_snapshot_t), and the addressing
// of the orders made on behalf of a unit.
//
// The skill executor keeps one snapshot per target and one for the user; the
// actions compare the unit with it afterwards and write its HP through it, so that
// the maximum it recorded is the one the use works with. A snapshot keeps its unit
// alive.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/unit/unit.h"
#include "data/run_state.h"

namespace quenlow::battle::logic {

// The base of the replacement requests a use leaves on a target.
struct replacement_request_t {
    virtual ~replacement_request_t() = default;
};

// A unit turns into the btUnit record (null: the record named does not exist).
struct transform_request_t : replacement_request_t {
    explicit transform_request_t(const info::unitinf_t* into) : record(into) {}
    const info::unitinf_t* record = nullptr;
};

// Units to create in a unit's place (a release or a split): the btUnit records, the
// HP ratio they start from and the passive that asked for them (may be null).
struct unit_request_t : replacement_request_t {
    std::vector<const info::unitinf_t*> records;
    double ratio = 1.0;
    const info::passiveinf_t* passive = nullptr;
};

// Where a walk would take its user: the destination's top-left cell, its Chebyshev
// distance from the start, and the companions the user trades places with (unit id
// to the top-left cell each is to take). The executor's caller performs the move.
struct pending_move_t {
    int32_t distance = 0;
    bool has_destination = false;
    stratum::cell_t destination{};
    std::map<int32_t, stratum::cell_t> displaced;
};

struct smoke_memo_t {
    uint8_t result = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t valid = 0;
};

class unit_snapshot_t {
public:
    explicit unit_snapshot_t(std::shared_ptr<unit::unit_t> unit);
    unit_snapshot_t(const unit_snapshot_t&) = delete;
    unit_snapshot_t& operator=(const unit_snapshot_t&) = delete;
    ~unit_snapshot_t();

    std::shared_ptr<unit::unit_t> unit;
    double recorded_max_hp = 0.0;
    smoke_memo_t smoke_memo;
    std::unique_ptr<std::map<int32_t, int32_t>> result_list;
    unit::unit_t* unit_ptr = nullptr;
    int32_t hostile = 0;
    int32_t side = 0;
    unit::stat_quad_t base_stats{};
    unit::stat_quad_t bonus_stats{};     // base + the passive stat bonus
    unit::stat_quad_t equipped_stats{};  // base with the unit's stat bonus applied
    double damage_total = 0.0;
    std::unique_ptr<replacement_request_t> release_request;
    std::unique_ptr<replacement_request_t> split_request;
    std::unique_ptr<replacement_request_t> transform_request;
    uint8_t out_of_sight = 0;
    uint8_t condition_changed = 0;
    uint8_t deflection_seen = 0;
    uint8_t deflected = 0;
    uint8_t evaded = 0;
    uint8_t further_a = 0;
    uint8_t further_b = 0;
    uint8_t extra_step = 0;
    std::shared_ptr<unit::unit_t> defeated_by;
    std::vector<std::string> pending_lines;
    std::shared_ptr<bool> damage_line_flag;
    uint8_t keep_for_source = 0;
    uint8_t started_hug = 0;
    int32_t bad_condition_id = 0;
    int32_t bad_condition_count = 0;
    std::unique_ptr<pending_move_t> pending_move;  // written by a walk
    // What a steal or a take changed of the unit, for the screen.
    uint8_t item_changed = 0;
    uint8_t money_changed = 0;
};

// Writes the unit's HP with the recorded maximum; raises the recorded maximum to the
// unit's when the value went past it.
void set_unit_hp(unit_snapshot_t& snapshot, double value);
// The engine a hit roll against the target draws from: the second one when the target's
// record was taken of a hostile unit (the record decides, not the unit's rank now).
data::dungeon_engine_t hit_engine_of(const unit_snapshot_t& target);
// The raw HP capped by the recorded maximum (0 below 1).
double capped_amount(const unit_snapshot_t& snapshot);

// {first's id, second's id}.
std::vector<int32_t> make_unit_id_list(const unit::object_t& first, const unit::object_t& second);
// Addresses an order made for `unit`: to [unit, subject] when a subject is given,
// else as the unit's own order.
void address_order(act::toppable_t& order, const unit::object_t& unit, const unit::object_t* subject);

}  // namespace quenlow::battle::logic
