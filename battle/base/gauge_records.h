// The presentation records of the party's gauges and of a thrown item: the MP, TP
// and DP a use consumed, the TP the player's turn start consumed, the opening
// order of an enemy's turn start, an item that was identified, and the flight of a
// thrown item. Plain records, filled by the skill logic and played by the
// presentation.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "battle/base/act_records.h"

namespace quenlow::battle::act {

// ---- sub-orders of an action ----

// The gauges of one unit after a use paid for it, and the event entries {data id,
// 0, kind} of a TP threshold it crossed.
struct show_consumed_t : suborder_t {
    int32_t unit_id = 0;
    int32_t mp = 0;
    int32_t max_mp = 0;
    int32_t tp = 0;
    int32_t max_tp = 0;
    int32_t dp = 0;
    int32_t max_dp = 0;
    std::vector<std::array<int32_t, 3>> events;
    double hp = std::numeric_limits<double>::quiet_NaN();  // NaN: unchanged
    double max_hp = std::numeric_limits<double>::quiet_NaN();
};

// A floor item became known by its true name.
struct identify_so : suborder_t {
    int32_t object_id = 0;
    std::string name;
};

// The flight of a thrown item. Mode 1: it landed on `to` (or found no cell), 2: it
// hit someone, 3: it broke.
struct thrown_item_t {
    int32_t object_id = 0;
    int32_t mode = 1;
    stratum::cell_t from{};
    stratum::cell_t to{};
    double distance = 0.0;
    double rate = 1.0;
    bool charged = false;  // the user holds a passive of effect kind 128
    float arc = 0.0f;      // the use record's floats at 0x34 and 0x38
    float speed = 0.0f;
    std::string log_line;  // the breaking line
};
struct thrown_item_so : suborder_t {
    thrown_item_t flight;
};

// ---- standalone orders ----

// The player's TP after a turn start consumed some.
struct change_tp_t : toppable_t {
    int32_t unit_id = 0;
    int32_t tp = 0;
    int32_t max_tp = 0;
};

// An enemy's turn start begins.
struct on_enemy_t : toppable_t {};

}  // namespace quenlow::battle::act
