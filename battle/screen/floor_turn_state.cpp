#include "battle/screen/floor_turn_state.h"

#include <algorithm>

#include "battle/base/logic_serial.h"
#include "battle/logic/moved_units.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"

namespace quenlow::battle {

namespace {

constexpr uint32_t kStageCountConfig = 52;
constexpr uint32_t kFirstThresholdConfig = 53;  // then every third entry
constexpr int32_t kNoThreshold = 0x7FFFFFFF;
constexpr int32_t kMiasmaTextBase = 234;

void show_stage(battle_system_t& system, int32_t stage, int32_t count, int32_t elapsed, bool restoring) {
    system.miasma_threshold = 0;
    system.miasma_elapsed = elapsed;
    if (!restoring && screen_services().log) {
        const std::string line = get_bt_plain_text(kMiasmaTextBase + stage).to_narrow().to_std_string();
        screen_services().log(logic_serial, line);
    }
    if (screen_services().set_miasma) screen_services().set_miasma(stage, restoring);
    system.miasma_final = count != 0 && stage + 1 >= count;
    system.miasma_stage = stage;
}

}  // namespace

void check_miasma(battle_system_t& system, bool restoring) {
    const auto& turn = system.state.turn;
    system.state.miasma_checked_turn = turn.turn_ex;
    if (((system.floor_info.kind_word >> 16) & 0xFF) == 2) return;
    const int32_t count = config_table_get_int(kStageCountConfig, 0);
    const auto elapsed = static_cast<int32_t>(turn.turn_ex - turn.turn_tw);
    if (system.miasma_threshold != 0) {
        if (system.miasma_threshold <= elapsed && system.miasma_threshold < kNoThreshold)
            show_stage(system, system.miasma_next_stage, count, elapsed, restoring);
        return;
    }
    system.miasma_threshold = kNoThreshold;
    system.miasma_next_stage = -1;
    for (int32_t i = count - 1; i >= 0; --i) {
        const int32_t t =
            std::max(config_table_get_int(kFirstThresholdConfig + 3 * static_cast<uint32_t>(i), 0), 0);
        if (t <= system.miasma_elapsed) break;
        if (t <= elapsed) {
            show_stage(system, i, count, elapsed, restoring);
            if (!restoring) break;
            continue;
        }
        system.miasma_threshold = t;
        system.miasma_next_stage = i;
    }
}

act::order_list_t player_floor_state_orders(battle_system_t& system) {
    act::order_list_t orders;
    const auto player = system.get_active_player();
    if (!player) return orders;
    logic::emit_update_marker(*player);
    if (const auto log = player->get_log()) {
        logic::update_cover_state(*player, *log, [&orders, &player](bool covered) {
            logic::emit_change_aura_order(orders, *player, covered, false);
        });
    }
    return orders;
}

}  // namespace quenlow::battle
