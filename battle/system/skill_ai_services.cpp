// The battle system's answers to the decision making's companion queries and its
// executor, installed with the other services.
#include "battle/ai/ai_services.h"
#include "battle/ai/ai_use.h"
#include "battle/system/battle_service_install.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/unit/unit.h"
#include "data/deviltry.h"
#include "data/game_data.h"

namespace quenlow::battle {

namespace skill_ai_services_local {

constexpr int32_t kLeaveSummonKind = 134;

// The returned pointers own the companions, so none can vanish while the caller walks the list.
// Expired references and dead companions are left out.
std::vector<std::shared_ptr<unit::valet_unit_t>> living_companions(const system_t& system) {
    std::vector<std::shared_ptr<unit::valet_unit_t>> out;
    for (const auto& [key, weak] : system.companions)
        if (auto c = weak.lock(); c && unit::unit_is_alive(*c)) out.push_back(std::move(c));
    return out;
}

int32_t unmarked_roster_kinds() {
    int32_t kinds = 0;
    // Id 0 is not counted as a kind, here or in absent_companion_count.
    for (const auto& [id, record] : data::game_data().dvalet.get())
        if (id != 0 && record.flag == 0) ++kinds;
    return kinds;
}

}  // namespace skill_ai_services_local

// False only when at least one living companion qualifies and none of those carries the skill.
// With qualifying companions whose spare is 5 and 7, skill 5 gives true and 9 gives false; with no
// qualifying companion every skill gives true.
bool summoner_present(const system_t& system, int32_t skill_id) {
    bool eligible = false;
    for (const auto& c : skill_ai_services_local::living_companions(system)) {
        if (!c->cockpit_flag && !c->has_passive_effect(skill_ai_services_local::kLeaveSummonKind)) continue;
        if (c->spare == skill_id) return true;
        eligible = true;
    }
    return !eligible;
}

int32_t absent_companion_count(const system_t& system) {
    int32_t count = 0;
    for (const auto& [id, record] : data::game_data().dvalet.get()) {
        if (id == 0 || record.flag != 0) continue;
        bool present = false;
        // Unlike living_companions this does not ask whether the companion is alive: one that
        // still exists counts as present. With unmarked ids 1, 2 and 3 and a companion of id 2,
        // the answer is 2.
        for (const auto& [key, weak] : system.companions)
            if (auto c = weak.lock(); c && c->valet_id == id) present = true;
        if (!present) ++count;
    }
    return count;
}

// The link may be recorded on either side, so both are asked. A unit without a chain fails its
// cast and is passed over; only addresses are compared.
bool chain_linked(const unit::unit_t& mover, const unit::unit_t& companion) {
    const auto* chained = dynamic_cast<const unit::has_unit_chain_t*>(&companion);
    if (chained != nullptr && chained->chain_entry(false, false).get() == &mover) return true;
    const auto* moving = dynamic_cast<const unit::has_unit_chain_t*>(&mover);
    return moving != nullptr && moving->chain_entry(false, false).get() == &companion;
}

void install_skill_ai_services() {
    logic::ai_services_t& ai = logic::ai_services();
    // The battle is looked up at each call, so installing needs no running battle. Without one a
    // summoner counts as present and no companion as absent.
    ai.summoner_present = [](int32_t skill_id) {
        const battle_system_t* system = battle_system();
        return system == nullptr || summoner_present(*system, skill_id);
    };
    ai.absent_companion_count = [] {
        const battle_system_t* system = battle_system();
        return system != nullptr ? absent_companion_count(*system) : 0;
    };
    ai.chain_linked = chain_linked;
    // The DP limit follows the number of unmarked roster kinds; without deviltry data
    // the player's maximum holds.
    ai.dp_maximum = [] {
        // Worked out anew at each query: three unmarked kinds ask for the lists of level 3. A
        // highest value of 0 or less falls back to the player's maximum.
        const auto limit = static_cast<float>(
            deviltry_lists_for_level(skill_ai_services_local::unmarked_roster_kinds()).highest_value);
        return limit > 0.0f ? limit : unit::get_player_max_dp();
    };
    ai.execute_skill = logic::execute_ai_use_directly;
}

}  // namespace quenlow::battle
