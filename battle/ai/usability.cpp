/*
 * Answers whether a unit may act and whether it may use a record by chaining tests from the
 * general to the particular. action_block_code is the base: can_act, has_allowed_action and
 * action_block_code_ex all start from it and go on only when it gives 0. skill_allowed_by_passives
 * builds on has_allowed_action and then compares the record's flag bits with the restriction
 * passives, while can_use_with_mp and can_use_skill_now add the player's MP, DP and companions on
 * top. Hooks in ai_services may be unset, and each use then has its own fallback.
 */
#include "battle/ai/usability.h"

#include <algorithm>
#include <cmath>

#include "battle/logic/passive_visitors.h"
#include "battle/ai/ai_services.h"
#include "battle/base/system.h"
#include "battle/unit/record_ranges.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_walk.h"
#include "data/record_tables.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kRestrictionKind = 25;
constexpr int32_t kHaltKind = 54;
constexpr int32_t kSwitchKind = 40;
// Bits 3, 4, 5 and 8 to 11; the second mask adds bit 1. Bit 7 is in neither, so
// skill_allowed_by_passives tests the ban on offensive records for each record.
constexpr uint32_t kAllowedMask = 0x0F38;
constexpr uint32_t kAllowedMaskEx = 0x0F3A;

// The OR of the first parameters of the unit's restriction passives (0 for none).
uint32_t restriction_bits(const unit::unit_t& unit) {
    uint32_t bits = 0;
    unit.for_each_passive_effect(kRestrictionKind, logic::restriction_bits_visitor_t{bits});
    return bits;
}
// The categories of actions that the restriction passives leave, of a starting set.
uint32_t allowed_categories(const unit::unit_t& unit, uint32_t categories, bool with_bit1) {
    unit.for_each_passive_effect(kRestrictionKind, logic::category_clear_visitor_t{categories, with_bit1});
    return categories;
}

// The flags start at byte 80, lowest bit first: flag 39 is bit 7 of byte 84, flag 58 is bit 2 of
// byte 87.
bool flag_bit(const info::skillinf_t& record, int bit) {
    return (record.raw[80 + bit / 8] >> (bit % 8) & 1) != 0;
}
int32_t record_type(const info::skillinf_t& record) {
    return record.read_i32(28);
}
bool hugging(const unit::unit_t& unit) {
    return unit.hug != nullptr || unit.held_by() != nullptr;
}

// Refused for bits 9 to 11 by the item class of the item the record uses.
bool item_class_forbidden(const info::skillinf_t& record, uint32_t bits) {
    const info::unitinf_t* item = find_unitinf(record.read_i32(0));
    // Only item kinds 6 to 10 are compared by class; an id without an item record is not forbidden
    // either.
    if (item == nullptr || item->kind() < 6 || item->kind() > 10) return false;
    const uint32_t item_class = static_cast<uint32_t>(item->item_class());
    return ((bits & (1u << 9)) != 0 && item_class == 0x21000060u) ||
           ((bits & (1u << 10)) != 0 && item_class == 0x21000061u) ||
           ((bits & (1u << 11)) != 0 && item_class == 0x21000063u);
}

}  // namespace

int32_t action_block_code(const unit::unit_t& unit) {
    if (unit.is_inert()) return 1;
    // Comes before the passives, so a stopped hostile unit gets 6 even when it also has a passive
    // of kind 54.
    if (unit.hostile_flags() != 0 && ai_services().time_stopped && ai_services().time_stopped()) return 6;
    if (!unit.has_passive_effect(kHaltKind)) return 0;
    const bool a = unit.has_passive(0x24000004);
    const bool b = unit.has_passive(0x24000002);
    return a ? (b ? 5 : 3) : (b ? 4 : 2);
}

bool can_act(const unit::unit_t& unit) {
    if (unit.data() != nullptr && (unit.data()->raw[70] & 0x02) != 0) return false;
    if (action_block_code(unit) != 0) return false;
    if (unit.for_each_passive_effect(kRestrictionKind, logic::cannot_act_visitor_t{})) return false;
    // A hug stops can_act but not has_allowed_action, so the two can differ for the same unit.
    return !hugging(unit);
}

bool has_allowed_action(const unit::unit_t& unit) {
    if (action_block_code(unit) != 0) return false;
    return allowed_categories(unit, kAllowedMask, false) != 0;
}

int32_t action_block_code_ex(const unit::unit_t& unit) {
    if (const int32_t code = action_block_code(unit); code != 0) return code;
    return allowed_categories(unit, kAllowedMaskEx, true) == 0 ? 6 : 0;
}

bool may_use_items(const unit::unit_t& unit) {
    return (restriction_bits(unit) & (1u << 8)) == 0;
}

bool is_offensive_record(const info::skillinf_t& record) {
    switch (record_type(record)) {
        case 2:
        case 9:
        case 11:
        case 18:
        case 34:
            return true;
        // Depends on the condition it names: ids 0 and 0x80000000 and ids that btCondition does
        // not find count as not offensive.
        case 4: {
            const int32_t id = record.read_i32(32);
            if (id == 0 || id == static_cast<int32_t>(0x80000000u)) return false;
            const info::conditioninf_t* condition = btCondition.find(id);
            return condition != nullptr && (condition->flags51() & 0x01) != 0;
        }
        // One negative value of the three is enough: 0, -5, 0 is offensive.
        case 8:
            return record.read_i32(32) < 0 || record.read_i32(36) < 0 || record.read_i32(40) < 0;
        default:
            return false;
    }
}

bool skill_allowed_by_passives(const unit::unit_t& unit, const info::skillinf_t& record) {
    if (!has_allowed_action(unit)) return false;
    if (const uint32_t bits = restriction_bits(unit); bits != 0) {
        if ((bits & (1u << 3)) != 0 && flag_bit(record, 39)) return false;
        if ((bits & (1u << 4)) != 0 && flag_bit(record, 40)) return false;
        if ((bits & (1u << 5)) != 0 && flag_bit(record, 43)) return false;
        // 0x0E00 is bits 9 to 11 together, so the item is looked up only when one of them is set.
        if (flag_bit(record, 42) && (bits & 0x0E00u) != 0 && item_class_forbidden(record, bits)) return false;
        if ((bits & (1u << 7)) != 0 && is_offensive_record(record)) return false;
        if ((bits & (1u << 8)) != 0 && record_type(record) == 1) return false;
    }
    if (flag_bit(record, 47) || flag_bit(record, 48)) {
        // With a kind 40 passive flag 48 refuses, without one flag 47 does. A record with flag 47
        // alone thus needs the passive, and one with both flags is refused either way.
        if (unit.has_passive_effect(kSwitchKind) ? flag_bit(record, 48) : flag_bit(record, 47)) return false;
    }
    if (flag_bit(record, 58) && hugging(unit)) return false;
    if (flag_bit(record, 22)) {
        // With a maximum of 120.7, 120.2 HP passes (120 against 120) and 119.9 is refused (119
        // against 120).
        const double max_hp = unit.max_hp();
        // Whole hit points: a fraction short of the maximum still counts as full.
        if (std::trunc(std::min(unit.raw_hp(), max_hp)) < std::trunc(max_hp)) return false;
    }
    return true;
}

bool can_use_with_mp(const unit::player_unit_t& player, const info::skillinf_t& record) {
    if (!skill_allowed_by_passives(player, record)) return false;
    if ((unit::battle_option_word(player.system) & kOptionNoMpCost) != 0) return true;
    const int32_t mp = unit::get_player_mp();
    int32_t cost = static_cast<int8_t>(record.raw[4]);
    // With 35 MP the cost becomes 35 and is met; with 0 MP it becomes 1, so an all-MP record needs
    // at least one point.
    if (cost == 127) cost = std::max(mp, 1);
    return mp >= cost;
}

bool can_use_skill_now(const unit::player_unit_t& player, const info::skillinf_t& record, bool only_cost) {
    const int32_t id = record.read_i32(0);
    // All rows that share the id, because the tests for types 75 and 71 must look at each row and
    // not just at the one passed in.
    const auto run = unit::skillinf_equal_range(id);
    std::vector<std::shared_ptr<unit::valet_unit_t>> companions;
    if (player.system != nullptr) companions = unit::collect_valets(*player.system);
    if (!only_cost) {
        if (!skill_allowed_by_passives(player, record)) return false;
        // none_of is true for an empty list, so a player without a system or without companions is
        // refused here too.
        if (std::none_of(companions.begin(), companions.end(),
                         [](const auto& c) { return unit::unit_is_alive(*c); }))
            return false;
        const bool summons = std::any_of(run.begin(), run.end(),
                                         [](const info::skillinf_t& r) { return record_type(r) == 75; });
        if (summons && ai_services().summoner_present && !ai_services().summoner_present(id)) return false;
    }
    if (const int16_t dp_cost = record.read_i16(6); dp_cost != 0) {
        // DP above the maximum does not count: 90 DP with a maximum of 80 fails a cost of 85.
        const float maximum =
            ai_services().dp_maximum ? ai_services().dp_maximum() : unit::get_player_max_dp();
        if (std::min(unit::get_player_dp(), maximum) < static_cast<float>(dp_cost)) return false;
    }
    if (!only_cost) {
        if (player.system != nullptr && unit::any_valet_has_passive(*player.system)) return false;
        const int32_t absent =
            ai_services().absent_companion_count ? ai_services().absent_companion_count() : 0;
        // A row of type 71 asks for a number of absent companions: with 2 asked and 1 absent the
        // skill is refused. Without the hook the count is 0.
        for (const info::skillinf_t& r : run)
            if (record_type(r) == 71 && absent < r.read_i32(32)) return false;
    }
    return true;
}

}  // namespace quenlow::battle::logic
