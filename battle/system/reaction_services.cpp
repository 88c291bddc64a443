// The bodies of the skill logic's reaction and turn-start slots that belong to the
// battle system: the reaction skills the passive sets hold back, the weapon-wear
// check of the dungeon's item list, the end of the DP bindings and the DP a turn
// start grants.
#include <algorithm>
#include <cmath>

#include "battle/logic/passive_visitors.h"
#include "battle/ai/usability.h"
#include "battle/logic/services.h"
#include "battle/logic/unit_outcome.h"
#include "battle/system/battle_service_install.h"
#include "battle/system/battle_system.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "data/items.h"

namespace quenlow::battle {

namespace {

// The passive that marks a unit as bound; release_dp_bound_units removes it.
constexpr int32_t kDpBound = 0x24000007;
constexpr uint8_t kThrowableBit = 0x80;  // byte 68 of the item's unit record
constexpr uint8_t kReturnsBit = 0x04;    // byte 71

}  // namespace

bool boss_alive(const battle_system_t& system) {
    // The list holds weak pointers: a boss whose unit is gone fails to lock and counts as not
    // alive.
    return std::any_of(system.state.boss_list.begin(), system.state.boss_list.end(), [](const auto& weak) {
        const std::shared_ptr<unit::unit_t> boss = weak.lock();
        return boss != nullptr && unit::unit_is_alive(*boss);
    });
}

// Fills the weapon_wear slot. The item must exist, not be equipped and bound, and carry both
// record bits; then the active player must be allowed to use items.
bool can_throw_returning_weapon(int32_t item_index) {
    const data::item_t* item = data::items_list().at(item_index);
    if (item == nullptr || item->is_equipped_and_bound() || item->info == nullptr) return false;
    if ((item->info->raw[68] & kThrowableBit) == 0 || (item->info->raw[71] & kReturnsBit) == 0) return false;
    const battle_system_t* system = battle_system();
    const auto player = system != nullptr ? system->get_active_player() : nullptr;
    return player != nullptr && logic::may_use_items(*player);
}

int32_t scaled_amount(const battle_system_t& system, int32_t n, bool boss_factor) {
    double x = n;
    if (boss_factor) x *= config_table_get_double(51, 1.0);
    // Stages 0, 1 and 2 read entries 55, 58 and 61. A negative stage means no factor and must not
    // reach the unsigned cast.
    if (system.miasma.stage >= 0)
        x *= config_table_get_double(static_cast<uint32_t>(55 + 3 * system.miasma.stage), 1.0);
    // Without a difficulty record the factor is 0, and so is the result.
    const double factor = system.difficulty != nullptr ? system.difficulty->read_f32(24) : 0.0;
    // Adding a half before cutting rounds positive amounts to the nearest integer: 1.5 gives 2 and
    // 0.4 gives 0.
    return static_cast<int32_t>(std::trunc(factor * x + 0.5));
}

void install_reaction_services() {
    logic::logic_services_t& l = logic::logic_services();
    l.collect_reaction_candidates = [](unit::unit_t& unit,
                                       std::vector<const info::passiveinf_t*>& candidates) {
        const logic::passive_skill_sets_t sets = logic::passive_skill_sets(unit);
        // With both sets empty nothing can be held back, so the filtering is skipped.
        if (sets.forbidden.empty() && sets.once.empty()) return;
        std::erase_if(candidates, [&](const info::passiveinf_t* entry) {
            return !logic::passive_sets_allow(unit, sets, entry->parameter(0));
        });
    };
    l.weapon_wear = can_throw_returning_weapon;
    l.release_dp_bound_units = [](unit::player_unit_t& player, const std::vector<int32_t>& bound_ids,
                                  act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& subject) {
        if (player.system == nullptr) return;
        for (const int32_t id : bound_ids) {
            const auto it = player.system->units.find(id);
            // Ids without a unit are passed over; the remaining ones are still released.
            if (it == player.system->units.end() || !it->second) continue;
            // This copy keeps the unit alive while its outcome is applied, even if the map entry
            // goes.
            const std::shared_ptr<unit::unit_t> bound = it->second;
            const unit::passive_change_t change = bound->remove_passive(kDpBound);
            // The outcome compares the passive ids from before the removal with the list read
            // after it, so the removal has to come first. An unchanged unit adds no orders.
            if (change.changed)
                logic::apply_unit_outcome_to_order_list(orders, *bound, change.ids_before,
                                                        bound->passive_id_list(), {}, subject);
        }
    };
    l.turn_dp_reward = [] {
        const battle_system_t* system = battle_system();
        // The base amount is 1; the boss factor joins in while a boss lives.
        return system != nullptr ? scaled_amount(*system, 1, boss_alive(*system)) : 0;
    };
}

}  // namespace quenlow::battle
