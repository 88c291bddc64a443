/*
 * Translates units and floor objects into plain descriptions for the presentation and sends the
 * commands that follow a new actor. The describe functions only read the object and its record,
 * with fallback values where the record is null. The after functions address the actor by id, so
 * they belong after the call that adds it, as the restore of a battle does it. Both end in the
 * visibility refresh, which acts only on flag 2.
 */
#include "battle/system/actor_descriptions.h"

#include "battle/actions/standing_callbacks.h"
#include "battle/base/logic_records.h"
#include "battle/logic/moved_units.h"
#include "battle/logic/sight_scope.h"
#include "battle/system/battle_system.h"
#include "battle/system/unit_factories.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"

namespace quenlow::battle {

namespace {

uint64_t floor_seed(const battle_system_t& system) {
    // The cast comes before the shift so that the shift happens in 64 bits. Words 5 and 1 give
    // 4294967301.
    return (static_cast<uint64_t>(system.seed[1]) << 32) | system.seed[0];
}

uint8_t enemy_kind_byte(const unit::unit_t& unit) {
    return unit.hostile_flags();
}

bool is_mutant(const unit::unit_t& unit) {
    return (enemy_kind_byte(unit) & 0x04) != 0;
}

}  // namespace

int32_t unit_actor_kind(const unit::unit_t& unit) {
    const uint8_t f = unit.party_flags();
    const uint8_t k = enemy_kind_byte(unit);
    // The party byte decides before the enemy byte is looked at: 0x03 gives 13 and 0x04 gives 12,
    // whatever the enemy byte holds.
    if (f != 0) return (f & 0x01) != 0 ? 13 : 12;
    if (k == 0) return 0;
    // Bit 0x02 is tested before 0x04, so an enemy byte of 0x06 with size 2 gives 10 and not 8.
    // Without a record the size counts as 1, which gives 9.
    if ((k & 0x02) != 0) {
        const int32_t size = unit.race != nullptr ? unit.race->read_i32(16) : 1;
        return size >= 3 ? 11 : size == 2 ? 10 : 9;
    }
    if ((k & 0x04) != 0) return 8;
    const bool marked = unit.race != nullptr && (unit.race->raw[70] & 0x02) != 0;
    return marked ? 6 : 7;
}

int32_t lower_actor_kind(const info::unitinf_t* record) {
    if (record == nullptr) return 0;
    const int32_t kind = record->kind();
    // The order of the tests matters: a record of kind 7 gives 2 even with bit 0x01 of byte 70
    // set, while that bit turns kind 3 from 1 into 5.
    if (kind >= 6 && kind <= 11) return 2;
    if ((record->raw[70] & 0x01) != 0) return 5;
    if (kind == 3) return 1;
    if (kind == 4) return 4;
    if (kind == 5) return 3;
    return 0;
}

actor_description_t describe_unit_actor(const battle_system_t& system, const unit::unit_t& unit) {
    actor_description_t d;
    d.unit_id = unit.id;
    d.appearance = unit.race != nullptr ? appearance_race(*unit.race) : 0;
    d.actor_kind = unit_actor_kind(unit);
    d.record_word = unit.race != nullptr ? unit.race->read_i32(16) : 0;
    d.floor_seed = floor_seed(system);
    const uint8_t f = unit.party_flags();
    // Other units keep the description's default scale. The entry follows the party byte alone, so
    // a mutant with a nonzero party byte uses entry 100, not 101.
    if (is_mutant(unit) || (f & 0x0C) != 0)
        d.scale = static_cast<float>(config_table_get_double(f != 0 ? 100 : 101, 1.0));
    d.shown = 0;
    d.fade = 1;
    d.aura_kind = is_mutant(unit) ? 5 : 0;
    d.aura_scale = is_mutant(unit) ? unit.actor_scale_factor() : 1.0f;
    d.cell = unit.area().begin;
    d.direction = unit.dir();
    d.record_flag = unit.race != nullptr ? static_cast<uint8_t>(unit.race->raw[70] & 0x08) : 0;
    d.enemy_flag = enemy_kind_byte(unit) != 0 ? 1 : 0;
    return d;
}

actor_description_t describe_lower_actor(const battle_system_t& system, const unit::lower_t& object) {
    actor_description_t d;
    d.unit_id = object.id;
    d.appearance = object.race != nullptr ? appearance_race(*object.race) : 0;
    d.actor_kind = lower_actor_kind(object.race);
    d.record_word = 1;
    d.floor_seed = floor_seed(system);
    // This is the same record bit that makes after_lower_actor decide a trap's visibility by its
    // state.
    d.shown = object.race != nullptr ? static_cast<uint8_t>(object.race->raw[71] & 0x01) : 0;
    d.fade = 0;
    d.cell = object.cell();
    d.direction = 4;
    d.enemy_flag = 1;
    d.lies_on_floor = true;
    return d;
}

valet_panel_t valet_panel_of(const unit::valet_unit_t& valet) {
    // The panel is a copy of the values at this moment; later changes of HP or level do not reach
    // it. Its order pair is the one valet_key builds the companion's key from.
    valet_panel_t panel;
    panel.unit_id = valet.id;
    panel.record_id = valet.race_id();
    panel.level = valet.level();
    panel.hp = valet.raw_hp();
    panel.hp_max = valet.max_hp();
    panel.order = valet.cockpit;
    panel.order_flag = valet.cockpit_flag;
    return panel;
}

void after_unit_actor(battle_system_t& system, unit::unit_t& unit, int32_t flag) {
    presentation_t* p = system.interface.get();
    if (p == nullptr) return;
    // Companion panels are added here during set-up and restore only.
    if (flag != 2) {
        if (auto* valet = dynamic_cast<unit::valet_unit_t*>(&unit))
            p->add_valet_cockpit(valet_panel_of(*valet));
    }
    std::vector<int32_t> ids = unit.display_condition_ids();
    std::vector<int32_t> raw;
    unit.display_condition_ids_raw(raw);
    // One empty list is still sent along with the other; nothing is sent when both are empty.
    if (!ids.empty() || !raw.empty()) p->set_conditions(unit.id, ids, raw);
    if (const auto log = unit.get_log()) {
        // A state not yet decided is decided now, so a unit that appears on the
        // aura's floor shows it from the start.
        bool covered = false;
        // Only state 0 is decided here. A positive state shows the aura without a new decision,
        // and a negative one shows none.
        if (log->standing_state == 0) logic::update_cover_state(unit, *log, actions::flag_store_t{covered});
        if (covered || log->standing_state > 0) p->change_aura(unit.id, 2, true, unit.actor_scale_factor());
    }
    refresh_visibility_after_actor(system, flag);
}

void after_lower_actor(battle_system_t& system, unit::lower_t& object, int32_t flag) {
    presentation_t* p = system.interface.get();
    if (p == nullptr) return;
    // Under a difficulty with this bit the trap step is skipped, so the trap stays as its
    // description showed it.
    const bool all_shown = system.difficulty != nullptr && (system.difficulty->raw[120] & 0x01) != 0;
    if (!all_shown) {
        const auto* trap = dynamic_cast<const unit::ltrap_t*>(&object);
        // For a trap whose record has the bit, the actor is visible exactly when ext is 0.
        if (trap != nullptr && trap->race != nullptr && (trap->race->raw[71] & 0x01) != 0)
            p->set_actor_visible(object.id, trap->ext == 0);
    }
    p->set_footer(object.id, object.display_name().to_std_string());
    refresh_visibility_after_actor(system, flag);
}

void refresh_visibility_after_actor(battle_system_t& system, int32_t flag) {
    // A restore passes flag 1 for each object and so does not compute the player's scope once per
    // object.
    if (flag != 2 || !system.interface) return;
    const auto player = system.get_active_player();
    if (!player) return;
    const auto pc = player->get_pc();
    if (!pc) return;
    // The new object is seen as the player's scope sees the floor: in a room with
    // normal sight every object shows, otherwise only what lies within range.
    const unit::sight_t sight = player->sight();
    // Without a floor the room is -1, which leads to the distance scope below, as blindness does
    // inside a room.
    const int32_t room = system.floor != nullptr ? system.floor->room_index_at(player->area().begin) : -1;
    logic::scoped_t collector(pc->scope_marker);
    if (!sight.blind && room >= 0) {
        std::unique_ptr<std::set<int32_t>> no_memo;
        logic::room_scope(collector, system, *player, sight.range, no_memo, room);
    } else {
        logic::distance_scope(collector, system, *player, sight.range);
    }
    presentation_t& p = *system.interface;
    for (const act::hide_entry_t& entry : collector.hidden)
        if (!entry.token.expired()) p.hide_actor_while(entry.unit_id, entry.token, 0);
    // The revealed handles move into a shared list, so they are released when its last holder lets
    // go and not when the collector is destroyed.
    if (!collector.revealed.empty())
        p.discard(std::make_shared<std::vector<std::shared_ptr<void>>>(std::move(collector.revealed)));
    if (!collector.marked.empty()) p.set_markers(collector.marked);
}

void queue_fast_forward_auras(battle_system_t& system) {
    if (system.interface) system.interface->fast_forward_auras();
}

}  // namespace quenlow::battle
