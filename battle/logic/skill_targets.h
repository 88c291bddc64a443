// The targets of a skill use: the range key and seed, the target groups the range
// resolves to, the group the use is aimed at (the focus) and its units, and whether
// the use goes ahead even when it reaches nobody.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/logic/services.h"

namespace quenlow::battle::logic {

struct skill_use_t;

struct target_request_t {
    unit::unit_t* user = nullptr;
    skill_use_t* use = nullptr;
    const info::skillinf_t* skill = nullptr;  // the request's skill record (A)
    int32_t commit = 0;
    bool confused = false;
    bool has_warp = false;
    std::shared_ptr<unit::unit_t> fixed_target;
    bool user_in_smoke = false;
    bool unnamed_use = false;
    uint8_t flag_byte0 = 0;
    std::weak_ptr<unit::unit_t> aimed;
};

struct skill_targets_t {
    std::vector<std::shared_ptr<unit::unit_t>> focus_units;
    bool committed = false;
};

inline constexpr int32_t kRandomRangeWeapon = 0x220000F6;
inline constexpr int32_t kRandomUnitRangeWeapon = 0x220000F7;
inline constexpr uint64_t kFixedRangeSeed = 0x0139408DCBBF7A44ull;

// Writes the focus into the order and answers its units.
skill_targets_t resolve_skill_targets(const target_request_t& request, act::action_t& order);

// The range key and options of the use (weapon item, seed, flag).
struct range_choice_t {
    use_range_key_t key;
    uint8_t range_flag = 0;
    range_options_t options;
};
range_choice_t choose_range(unit::unit_t& user, const skill_use_t& use, const info::skillinf_t& skill);

// The squared distance of the two rectangles' centres in cell units.
float centre_distance_sq(const stratum::both_edge_t& a, const stratum::both_edge_t& b);

}  // namespace quenlow::battle::logic
