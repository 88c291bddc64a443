/*
 * Prepares skill uses that do not come from an ordinary player command and hands them to the skill
 * executor. Before a use for a source object, the marks and identified units left by the previous
 * use are reset. The weapon flick does no such reset; it turns the player around for the use and
 * back again.
 */
#include "battle/logic/player_commands.h"

#include <climits>

#include "battle/base/logic_serial.h"
#include "battle/base/system.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_executor.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/warp_follow.h"
#include "battle/unit/unit.h"
#include "data/items.h"
#include "data/run_state.h"

namespace quenlow::battle::logic {

void reset_player_use_state(unit::player_unit_t* player) {
    // The warp marks belong to the run and not to the player, so they are reset even for a null
    // player.
    reset_warp_marks(data::get_dung2_record());
    if (player != nullptr) player->identified_units.clear();
}

void reset_all_player_use_state(system_t& system) {
    reset_player_use_state(system.get_active_player().get());
}

int32_t execute_source_use(act::order_list_t& orders, unit::unit_t& user, int32_t source_id,
                           const info::unitinf_t* source_record, const info::skillinf_t* skill_record,
                           uint8_t source_tested) {
    skill_use_t use(skill_record, 0, {}, 0);
    use.source_id = source_id;
    use.source_record = source_record;
    use.source_tested = source_tested;
    use.bag_index = INT32_MIN;
    // The cast gives null for a user that is not a player, which leaves just the warp marks to
    // reset.
    reset_player_use_state(dynamic_cast<unit::player_unit_t*>(&user));
    return execute_skill_use(orders, user, use, nullptr, nullptr, 0);
}

bool flick_weapon(act::order_list_t& orders, unit::player_unit_t& player) {
    data::item_list_t& items = data::items_list();
    const int32_t index = items.find_equipped_weapon(player.data_id());
    const int32_t dir = player.dir();
    // Directions count from 0 to 7, so adding 4 turns about: 6 becomes 2. The turn comes before
    // the preparation so that both it and the use see the player facing back.
    player.set_dir((dir + 4) % 8);
    ++logic_serial;
    prepared_item_use_t prepared;
    const auto& prepare = logic_services().prepare_item_use;
    if (!prepare || !prepare(index, -1, prepared) || !prepared.user) {
        // The failure path has to restore the direction too, or the player would stay turned
        // around.
        player.set_dir(dir);
        return false;
    }
    auto use = skill_use_t::for_item(prepared.item, prepared.skill, prepared.display, prepared.extra);
    const int32_t r = execute_skill(orders, nullptr, *prepared.user, 0, *use, nullptr, 1, 0, nullptr, 0x03,
                                    nullptr, nullptr, nullptr, 0, 0);
    player.set_dir(dir);
    // An answer of -1 also counts as a use that ran.
    return r != 0;
}

}  // namespace quenlow::battle::logic
