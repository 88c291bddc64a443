// What the defeat rewards read of the running battle: the floor and its dungeon's
// table of experience factors and reference levels, the bond chances, the boss
// families noted for DP and bonds, the DP rewards of the configuration, the
// spoils of summoned units, the causes of the player's conditions, the battle's
// own generator and the floor's loss state.
//
// The dungeon table "btMaze" holds one record per dungeon (its id at 0): floats at
// 4 and 8 the bond chances (percent) of the two chance sets, signed bytes at 12
// and 13 the bond points of the ordinary and the special roll, a float at 20 the
// experience factor, and from 24 and 48 six packed words each {floor id threshold
// in the low 16 bits, reference level in the high 16 bits} for ordinary units and
// for rank units. A dungeon without a record gives no experience and no bonds.
#include <cstdint>
#include <memory>
#include <optional>

#include "battle/ai/usability.h"
#include "battle/logic/services.h"
#include "battle/system/battle_service_install.h"
#include "battle/system/battle_system.h"
#include "battle/system/enemy_spawning.h"
#include "battle/system/presentation_script.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "data/drop_tables.h"
#include "data/record_tables.h"
#include "data/record_types.h"
#include "data/run_state.h"

namespace quenlow::battle {

namespace defeat_reward_services_local {

constexpr size_t kBondChanceOffset = 4;
constexpr size_t kBondPointsOffset = 12;
constexpr size_t kExperienceFactorOffset = 20;
constexpr size_t kReferenceLevelOffset[2] = {24, 48};

// The current dungeon's record of the dungeon table, or null.
const info::mazeinf_t* dungeon_table_entry() {
    const battle_system_t* system = battle_system();
    if (system == nullptr || system->floor_info.record == nullptr) return nullptr;
    return btMaze.find(system->floor_info.record->dungeon_id());
}

// The run record's cause words of a condition slot (0: 0x24000001, 1: 0x24000007).
std::array<int32_t, 2> read_cause(const data::dungeon_record_t& record, int32_t slot) {
    if (slot == 0) return record.counters2;
    return {record.second_cause_giver, record.second_cause_party};
}
void write_cause(data::dungeon_record_t& record, int32_t slot, int32_t giver, int32_t party) {
    if (slot == 0) {
        record.counters2 = {giver, party};
    } else {
        record.second_cause_giver = giver;
        record.second_cause_party = party;
    }
}

}  // namespace defeat_reward_services_local

void install_defeat_reward_services() {
    namespace local = defeat_reward_services_local;
    logic::logic_services_t& l = logic::logic_services();
    l.floor_id = [] {
        const battle_system_t* system = battle_system();
        return system != nullptr ? system->floor_info.floor_id : 0;
    };
    l.floor_experience_factor = [] {
        const info::mazeinf_t* entry = local::dungeon_table_entry();
        return entry != nullptr ? static_cast<double>(entry->read_f32(local::kExperienceFactorOffset)) : 0.0;
    };
    l.floor_reference_level = [](bool rank) {
        const info::mazeinf_t* entry = local::dungeon_table_entry();
        const battle_system_t* system = battle_system();
        if (entry == nullptr || system == nullptr) return 0;
        int32_t table[6];
        for (size_t i = 0; i < 6; ++i)
            table[i] = entry->read_i32(local::kReferenceLevelOffset[rank ? 1 : 0] + 4 * i);
        return packed_threshold_lookup(system->floor_info.floor_id, table);
    };
    l.dungeon_rewards = []() -> std::optional<logic::dungeon_rewards_t> {
        const info::mazeinf_t* entry = local::dungeon_table_entry();
        if (entry == nullptr) return std::nullopt;
        logic::dungeon_rewards_t rewards;
        rewards.id = entry->read_i32(0);
        for (size_t i = 0; i < 2; ++i) {
            rewards.bond_chance[i] = entry->read_f32(local::kBondChanceOffset + 4 * i);
            rewards.bond_points[i] = static_cast<int8_t>(entry->raw[local::kBondPointsOffset + i]);
        }
        return rewards;
    };
    // The bond rolls of ordinary enemies and of bosses follow the script's youriki
    // allowances for common enemies and for the boss.
    l.bond_switch = [](int32_t which) {
        const battle_system_t* system = battle_system();
        return system != nullptr && (which == 0 || which == 1) &&
               system->state.cancel_flags[static_cast<size_t>(4 + which)];
    };
    // A boss family wholly defeated is noted once for DP (the noted families) and
    // once for the bonds (the youriki families).
    l.is_marked_unit = [](int32_t list, const unit::unit_t& unit) {
        battle_system_t* system = battle_system();
        if (system == nullptr || (list != 0 && list != 1)) return false;
        return note_defeated_boss_family(*system, list == 0 ? system->lyki : system->lyriki, unit);
    };
    // The configured DP of a defeat or capture, scaled as the battle scales amounts;
    // a boss's own rewards (48, 49) take no living-boss factor.
    l.dp_reward = [](int32_t config_id) {
        battle_system_t* system = battle_system();
        if (system == nullptr) return 0;
        const bool boss_factor = config_id != 48 && config_id != 49 && has_living_boss(*system);
        return scaled_amount(*system, config_table_get_int(static_cast<uint32_t>(config_id), 1), boss_factor);
    };
    // Nothing queues a treasure presentation in this battle, so a treasure kind's
    // defeat has nothing to release.
    l.release_treasure_pending = [] {};
    // Units that a summon or call brought leave no kotodama and no random item.
    l.spoils_suppressed = [](const unit::unit_t& unit) {
        return dynamic_cast<const unit::npc_unit_t*>(&unit) != nullptr && unit.ai() != nullptr &&
               unit.ai()->summoned;
    };
    l.condition_cause = [](int32_t slot) {
        return local::read_cause(data::get_dungeon_section().get(), slot);
    };
    l.note_condition_cause = [](int32_t slot, int32_t giver, int32_t party) {
        local::write_cause(data::get_dungeon_section().modify(), slot, giver, party);
    };
    l.battle_generator = []() -> Xorshift::xorshift_t<64>& {
        static Xorshift::xorshift_t<64> none{1};
        battle_system_t* system = battle_system();
        return system != nullptr ? system->state.rng_item : none;
    };
    l.floor_state_active = [] {
        const battle_system_t* system = battle_system();
        return system != nullptr && system->floor_event.loss.has_value();
    };
    l.can_use_skill_now = [](unit::player_unit_t& player, const info::skillinf_t& skill) {
        return logic::can_use_skill_now(player, skill, false);
    };
}

}  // namespace quenlow::battle
