// Every slot of the battle's service tables, by table and name, with whether it
// holds a function now. The walk of the service test goes through this list; a new
// slot of a table belongs here too.
#pragma once

#include <string>
#include <vector>

#include "battle/actions/action_services.h"
#include "battle/actions/call_variant_services.h"
#include "battle/ai/ai_services.h"
#include "battle/base/emission_service.h"
#include "battle/base/logic_records.h"
#include "battle/base/race_reactions.h"
#include "battle/logic/moved_units.h"
#include "battle/logic/periodic_spawns.h"
#include "battle/logic/services.h"
#include "battle/logic/sight_scope.h"
#include "battle/logic/turn_step.h"
#include "battle/screen/debug_console.h"
#include "battle/screen/range_preview.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_services.h"
#include "battle/system/guide_script.h"
#include "battle/system/party_script.h"
#include "battle/system/plain_globals.h"
#include "battle/unit/hidden.h"

namespace quenlow::battle_testing {

// Lists the slots of the battle's service tables as name and state pairs, and lets a test change
// those tables without leaving traces. The walk reads each table through its accessor and tests
// the slots without calling them, so it can run whatever the tables hold. The keeper copies the
// same tables when built and assigns them back when destroyed. Both work on the process-wide
// tables behind the accessors, so a test makes the keeper first, installs services next and takes
// the list last. A new table has to be added to the walk and to the keeper's constructor,
// destructor and members.
struct service_slot_t {
    // Written by hand as the accessor's name, a dot and the slot's name. Nothing ties the text to
    // the slot tested beside it, so renaming a slot means changing both. The prefix is needed for
    // uniqueness, since several slot names occur in more than one table.
    std::string name;  // table.slot
    // A value taken at the time of the walk. It does not follow the table, so filling or emptying
    // a slot later needs a new walk to show up.
    bool filled = false;
};

// Goes through the tables one block at a time and adds an entry per slot, filled or not, so an
// empty slot shows as false instead of being absent. It changes no table. Being defined in a
// header, the function is inline so that several test sources may include it without clashing at
// link time.
inline std::vector<service_slot_t> battle_service_slots() {
    // Entries keep the order of the code below, and no entry depends on a condition. Two walks
    // therefore give lists of equal length with matching positions, and a state before and after
    // an installation can be compared index by index: entry 0 is battle_services.make_presentation
    // both times, and entry 12 is logic_services.plain_text, since the first table has twelve
    // slots.
    std::vector<service_slot_t> slots;
    {
        // The accessor is called by its full name because the local variable has the same name: a
        // variable is already in scope in its own initializer, so an unqualified call would refer
        // to the variable itself. The reference avoids copying the table, and const keeps the walk
        // from assigning to a slot by accident. The following blocks use the same pattern, and
        // their braces end the scope of each local name.
        const auto& battle_services = quenlow::battle::battle_services();
        // The cast asks whether the slot holds something callable and does not run it. It has to
        // be written out: a callable such as std::function converts to bool only explicitly, and
        // filling a struct member from a braced list accepts implicit conversions only.
        slots.push_back(
            {"battle_services.make_presentation", static_cast<bool>(battle_services.make_presentation)});
        slots.push_back(
            {"battle_services.make_controller", static_cast<bool>(battle_services.make_controller)});
        slots.push_back({"battle_services.dismiss_operation_guides",
                         static_cast<bool>(battle_services.dismiss_operation_guides)});
        slots.push_back(
            {"battle_services.build_game_save", static_cast<bool>(battle_services.build_game_save)});
        slots.push_back({"battle_services.request_save_snapshot",
                         static_cast<bool>(battle_services.request_save_snapshot)});
        slots.push_back(
            {"battle_services.save_point_label", static_cast<bool>(battle_services.save_point_label)});
        // The reading slot and the setting slot for the save point flag are separate entries.
        // Either can be filled without the other, so the list shows a half-installed pair as one
        // true and one false.
        slots.push_back(
            {"battle_services.save_point_flag", static_cast<bool>(battle_services.save_point_flag)});
        slots.push_back(
            {"battle_services.set_save_point_flag", static_cast<bool>(battle_services.set_save_point_flag)});
        slots.push_back(
            {"battle_services.build_floor_at", static_cast<bool>(battle_services.build_floor_at)});
        slots.push_back(
            {"battle_services.load_field_files", static_cast<bool>(battle_services.load_field_files)});
        // Three tables have a slot with a similar name for the camp: camp_open here, open_camp in
        // screen_services and open_from_script in camp_script_services. They are independent, and
        // filling one leaves the state of the others unchanged.
        slots.push_back({"battle_services.camp_open", static_cast<bool>(battle_services.camp_open)});
        slots.push_back({"battle_services.notify_active_player",
                         static_cast<bool>(battle_services.notify_active_player)});
    }
    {
        // The longest of the tables. Several of its slot names come back in other tables, such as
        // spawn_enemy in call_variant_services and find_placeable_cell_near in action_services, so
        // a search of the finished list has to use the full name with its prefix.
        const auto& logic_services = quenlow::battle::logic::logic_services();
        slots.push_back({"logic_services.plain_text", static_cast<bool>(logic_services.plain_text)});
        slots.push_back(
            {"logic_services.can_use_skill_now", static_cast<bool>(logic_services.can_use_skill_now)});
        slots.push_back({"logic_services.engine", static_cast<bool>(logic_services.engine)});
        slots.push_back({"logic_services.floor_level", static_cast<bool>(logic_services.floor_level)});
        slots.push_back({"logic_services.resolve_range", static_cast<bool>(logic_services.resolve_range)});
        slots.push_back({"logic_services.make_warping", static_cast<bool>(logic_services.make_warping)});
        slots.push_back(
            {"logic_services.enemy_disguise_pick", static_cast<bool>(logic_services.enemy_disguise_pick)});
        slots.push_back(
            {"logic_services.change_unit_level", static_cast<bool>(logic_services.change_unit_level)});
        slots.push_back({"logic_services.update_sight_and_hidden_npcs",
                         static_cast<bool>(logic_services.update_sight_and_hidden_npcs)});
        slots.push_back({"logic_services.update_npc_position_to_orders",
                         static_cast<bool>(logic_services.update_npc_position_to_orders)});
        slots.push_back({"logic_services.unit_positions", static_cast<bool>(logic_services.unit_positions)});
        slots.push_back(
            {"logic_services.collect_moved_units", static_cast<bool>(logic_services.collect_moved_units)});
        slots.push_back(
            {"logic_services.report_moved_user", static_cast<bool>(logic_services.report_moved_user)});
        slots.push_back({"logic_services.update_hidden", static_cast<bool>(logic_services.update_hidden)});
        slots.push_back(
            {"logic_services.prepare_item_use", static_cast<bool>(logic_services.prepare_item_use)});
        // True here means only that a function is installed, not that a call has an effect. The
        // installed play_orders_now can be called with no presentation in the battle, and then it
        // plays nothing.
        slots.push_back(
            {"logic_services.play_orders_now", static_cast<bool>(logic_services.play_orders_now)});
        slots.push_back(
            {"logic_services.condition_cause", static_cast<bool>(logic_services.condition_cause)});
        slots.push_back(
            {"logic_services.world_point_visible", static_cast<bool>(logic_services.world_point_visible)});
        // Has a twin further down, remove_kind4_objects_in_action. This one writes its reports to
        // an order list and the twin adds them to an action, so their parameters differ and one
        // cannot stand in for the other. Both need their own entry.
        slots.push_back(
            {"logic_services.remove_kind4_objects", static_cast<bool>(logic_services.remove_kind4_objects)});
        slots.push_back(
            {"logic_services.drop_defeat_item", static_cast<bool>(logic_services.drop_defeat_item)});
        slots.push_back(
            {"logic_services.withdraw_companion", static_cast<bool>(logic_services.withdraw_companion)});
        slots.push_back({"logic_services.withdraw_enemy", static_cast<bool>(logic_services.withdraw_enemy)});
        slots.push_back(
            {"logic_services.note_condition_cause", static_cast<bool>(logic_services.note_condition_cause)});
        slots.push_back({"logic_services.spawn_enemy", static_cast<bool>(logic_services.spawn_enemy)});
        slots.push_back({"logic_services.find_placeable_cell_near",
                         static_cast<bool>(logic_services.find_placeable_cell_near)});
        // The same question is also a slot of hidden_services. The two are installed separately,
        // so code that fills one has to fill the other as well if both callers are to get an
        // answer.
        slots.push_back({"logic_services.is_actor_busy", static_cast<bool>(logic_services.is_actor_busy)});
        slots.push_back({"logic_services.show_unit_now", static_cast<bool>(logic_services.show_unit_now)});
        slots.push_back({"logic_services.remove_kind4_objects_in_action",
                         static_cast<bool>(logic_services.remove_kind4_objects_in_action)});
        // As with the kind-4 removal, the variant ending in _in_action is a slot of its own beside
        // drop_defeat_item. Finding the shorter name filled says nothing about this one.
        slots.push_back({"logic_services.drop_defeat_item_in_action",
                         static_cast<bool>(logic_services.drop_defeat_item_in_action)});
        slots.push_back({"logic_services.floor_id", static_cast<bool>(logic_services.floor_id)});
        slots.push_back({"logic_services.floor_experience_factor",
                         static_cast<bool>(logic_services.floor_experience_factor)});
        slots.push_back({"logic_services.floor_reference_level",
                         static_cast<bool>(logic_services.floor_reference_level)});
        slots.push_back(
            {"logic_services.dungeon_rewards", static_cast<bool>(logic_services.dungeon_rewards)});
        slots.push_back({"logic_services.bond_switch", static_cast<bool>(logic_services.bond_switch)});
        slots.push_back({"logic_services.is_marked_unit", static_cast<bool>(logic_services.is_marked_unit)});
        slots.push_back({"logic_services.dp_reward", static_cast<bool>(logic_services.dp_reward)});
        slots.push_back(
            {"logic_services.opened_kotodama", static_cast<bool>(logic_services.opened_kotodama)});
        slots.push_back(
            {"logic_services.zako_kotodama_chance", static_cast<bool>(logic_services.zako_kotodama_chance)});
        slots.push_back(
            {"logic_services.zako_kotodama_count", static_cast<bool>(logic_services.zako_kotodama_count)});
        slots.push_back({"logic_services.release_treasure_pending",
                         static_cast<bool>(logic_services.release_treasure_pending)});
        slots.push_back(
            {"logic_services.spoils_suppressed", static_cast<bool>(logic_services.spoils_suppressed)});
        slots.push_back({"logic_services.collect_reaction_candidates",
                         static_cast<bool>(logic_services.collect_reaction_candidates)});
        slots.push_back({"logic_services.weapon_wear", static_cast<bool>(logic_services.weapon_wear)});
        slots.push_back({"logic_services.release_dp_bound_units",
                         static_cast<bool>(logic_services.release_dp_bound_units)});
        slots.push_back({"logic_services.turn_dp_reward", static_cast<bool>(logic_services.turn_dp_reward)});
        slots.push_back(
            {"logic_services.battle_generator", static_cast<bool>(logic_services.battle_generator)});
        slots.push_back(
            {"logic_services.floor_state_active", static_cast<bool>(logic_services.floor_state_active)});
    }
    {
        // Variants that differ only by a suffix stand close together in this table:
        // report_moved_units with report_moved_units_to_action, and scan_nearby_units with its
        // forms _in_action and _for. A search by the beginning of a name would match several of
        // them, so compare whole names.
        const auto& turn_services = quenlow::battle::logic::turn_services();
        slots.push_back(
            {"turn_services.has_pending_record", static_cast<bool>(turn_services.has_pending_record)});
        slots.push_back({"turn_services.battle_decided", static_cast<bool>(turn_services.battle_decided)});
        slots.push_back({"turn_services.act_in_stage", static_cast<bool>(turn_services.act_in_stage)});
        slots.push_back(
            {"turn_services.valet_turn_start", static_cast<bool>(turn_services.valet_turn_start)});
        slots.push_back(
            {"turn_services.enemy_turn_start", static_cast<bool>(turn_services.enemy_turn_start)});
        slots.push_back({"turn_services.slow_hp_effects", static_cast<bool>(turn_services.slow_hp_effects)});
        slots.push_back(
            {"turn_services.sort_to_act_list", static_cast<bool>(turn_services.sort_to_act_list)});
        slots.push_back(
            {"turn_services.make_to_act_memory", static_cast<bool>(turn_services.make_to_act_memory)});
        slots.push_back({"turn_services.follows_up", static_cast<bool>(turn_services.follows_up)});
        slots.push_back(
            {"turn_services.skill_reaches_unit", static_cast<bool>(turn_services.skill_reaches_unit)});
        slots.push_back({"turn_services.skill_allowed_by_passives",
                         static_cast<bool>(turn_services.skill_allowed_by_passives)});
        slots.push_back({"turn_services.open_range_cache_scope",
                         static_cast<bool>(turn_services.open_range_cache_scope)});
        slots.push_back(
            {"turn_services.report_moved_units", static_cast<bool>(turn_services.report_moved_units)});
        // When copying a pair of lines for a new variant, change the slot in the text and in the
        // cast together. If only the text changes, the code still compiles and the entry reports
        // the state of the neighbouring slot under the new name.
        slots.push_back({"turn_services.report_moved_units_to_action",
                         static_cast<bool>(turn_services.report_moved_units_to_action)});
        slots.push_back({"turn_services.pick_up_at_cell", static_cast<bool>(turn_services.pick_up_at_cell)});
        slots.push_back(
            {"turn_services.scan_nearby_units", static_cast<bool>(turn_services.scan_nearby_units)});
        slots.push_back({"turn_services.scan_nearby_units_in_action",
                         static_cast<bool>(turn_services.scan_nearby_units_in_action)});
        slots.push_back(
            {"turn_services.scan_nearby_units_for", static_cast<bool>(turn_services.scan_nearby_units_for)});
        slots.push_back(
            {"turn_services.spawn_enemies_around", static_cast<bool>(turn_services.spawn_enemies_around)});
    }
    {
        // This table is kept apart from logic_services although both accessors live in the logic
        // namespace. Emptying one does not touch the other, which is why the query service test
        // resets them in separate statements.
        const auto& position_services = quenlow::battle::logic::position_services();
        slots.push_back(
            {"position_services.wake_all_enemies", static_cast<bool>(position_services.wake_all_enemies)});
        slots.push_back({"position_services.drop_inert_cells_cache",
                         static_cast<bool>(position_services.drop_inert_cells_cache)});
    }
    {
        // next_spawn_turn and set_next_spawn_turn are separate slots, like the save point flag
        // pair above, and so can differ in their state.
        const auto& periodic_spawn_services = quenlow::battle::logic::periodic_spawn_services();
        slots.push_back({"periodic_spawn_services.next_spawn_turn",
                         static_cast<bool>(periodic_spawn_services.next_spawn_turn)});
        slots.push_back({"periodic_spawn_services.set_next_spawn_turn",
                         static_cast<bool>(periodic_spawn_services.set_next_spawn_turn)});
        slots.push_back({"periodic_spawn_services.spawn_from_floor_lottery",
                         static_cast<bool>(periodic_spawn_services.spawn_from_floor_lottery)});
    }
    {
        // The accessor's name lacks the usual _services ending, and the prefix follows the
        // accessor as it is. Code that splits an entry at the dot gets the exact accessor name and
        // should not expect a common ending.
        const auto& scope_builders = quenlow::battle::logic::scope_builders();
        slots.push_back({"scope_builders.flush_orders", static_cast<bool>(scope_builders.flush_orders)});
        slots.push_back(
            {"scope_builders.flush_group_orders", static_cast<bool>(scope_builders.flush_group_orders)});
        slots.push_back({"scope_builders.new_scope_so", static_cast<bool>(scope_builders.new_scope_so)});
        slots.push_back(
            {"scope_builders.flush_basic_orders", static_cast<bool>(scope_builders.flush_basic_orders)});
    }
    {
        // The query service test calls floor_type, boss_floor and player_last_cell of this table
        // after its set-up and empties the whole table in its teardown. A walk that runs after
        // such a teardown sees what the teardown left, not what an earlier test installed.
        const auto& ai_services = quenlow::battle::logic::ai_services();
        slots.push_back({"ai_services.chain_linked", static_cast<bool>(ai_services.chain_linked)});
        slots.push_back({"ai_services.time_stopped", static_cast<bool>(ai_services.time_stopped)});
        slots.push_back({"ai_services.kind_1015_in_rect", static_cast<bool>(ai_services.kind_1015_in_rect)});
        slots.push_back({"ai_services.any_kind_1015", static_cast<bool>(ai_services.any_kind_1015)});
        slots.push_back({"ai_services.skip_enabled", static_cast<bool>(ai_services.skip_enabled)});
        slots.push_back({"ai_services.walk_engine", static_cast<bool>(ai_services.walk_engine)});
        slots.push_back({"ai_services.dp_maximum", static_cast<bool>(ai_services.dp_maximum)});
        slots.push_back({"ai_services.summoner_present", static_cast<bool>(ai_services.summoner_present)});
        slots.push_back(
            {"ai_services.absent_companion_count", static_cast<bool>(ai_services.absent_companion_count)});
        slots.push_back({"ai_services.fixed_unit_cells", static_cast<bool>(ai_services.fixed_unit_cells)});
        slots.push_back({"ai_services.target_usability", static_cast<bool>(ai_services.target_usability)});
        // action_services has a slot of the same name. They are two functions in two tables, and
        // the prefix is what tells their entries apart.
        slots.push_back({"ai_services.any_boss_alive", static_cast<bool>(ai_services.any_boss_alive)});
        slots.push_back({"ai_services.floor_type", static_cast<bool>(ai_services.floor_type)});
        slots.push_back({"ai_services.boss_floor", static_cast<bool>(ai_services.boss_floor)});
        slots.push_back({"ai_services.sacrifice_state", static_cast<bool>(ai_services.sacrifice_state)});
        slots.push_back({"ai_services.player_last_cell", static_cast<bool>(ai_services.player_last_cell)});
        slots.push_back({"ai_services.execute_skill", static_cast<bool>(ai_services.execute_skill)});
        slots.push_back(
            {"ai_services.screen_has_pending", static_cast<bool>(ai_services.screen_has_pending)});
    }
    {
        // Comes from the actions namespace, not from logic. Its find_placeable_cell_near stands
        // beside a form ending in _toward and also shares its name with the slot in
        // logic_services, so neither the ending nor the table may be left out when looking for it.
        const auto& action_services = quenlow::battle::actions::action_services();
        slots.push_back({"action_services.move_step", static_cast<bool>(action_services.move_step)});
        slots.push_back(
            {"action_services.can_place_unit_at", static_cast<bool>(action_services.can_place_unit_at)});
        slots.push_back(
            {"action_services.can_place_rect", static_cast<bool>(action_services.can_place_rect)});
        slots.push_back({"action_services.find_placeable_cell_near",
                         static_cast<bool>(action_services.find_placeable_cell_near)});
        slots.push_back({"action_services.find_placeable_cell_toward",
                         static_cast<bool>(action_services.find_placeable_cell_toward)});
        slots.push_back(
            {"action_services.deviltry_skills", static_cast<bool>(action_services.deviltry_skills)});
        slots.push_back(
            {"action_services.reverse_memory", static_cast<bool>(action_services.reverse_memory)});
        slots.push_back(
            {"action_services.any_boss_alive", static_cast<bool>(action_services.any_boss_alive)});
        slots.push_back(
            {"action_services.register_wait_token", static_cast<bool>(action_services.register_wait_token)});
        slots.push_back(
            {"action_services.add_floor_object", static_cast<bool>(action_services.add_floor_object)});
        // screen_services also has a slot called now. Replacing the function in one table does not
        // replace it in the other, so a test that wants both to answer alike has to set both.
        slots.push_back({"action_services.now", static_cast<bool>(action_services.now)});
        slots.push_back({"action_services.exit_cell", static_cast<bool>(action_services.exit_cell)});
        slots.push_back(
            {"action_services.placement_cell", static_cast<bool>(action_services.placement_cell)});
        slots.push_back(
            {"action_services.floor_equipment", static_cast<bool>(action_services.floor_equipment)});
        slots.push_back(
            {"action_services.call_enemies_around", static_cast<bool>(action_services.call_enemies_around)});
        slots.push_back(
            {"action_services.called_unit_sight", static_cast<bool>(action_services.called_unit_sight)});
        slots.push_back(
            {"action_services.spawn_companion", static_cast<bool>(action_services.spawn_companion)});
        slots.push_back(
            {"action_services.add_floor_item", static_cast<bool>(action_services.add_floor_item)});
        slots.push_back(
            {"action_services.item_cell_near", static_cast<bool>(action_services.item_cell_near)});
        slots.push_back({"action_services.item_fits", static_cast<bool>(action_services.item_fits)});
        slots.push_back({"action_services.lay_trap", static_cast<bool>(action_services.lay_trap)});
        slots.push_back({"action_services.trap_engine", static_cast<bool>(action_services.trap_engine)});
    }
    {
        // Lives in the same namespace as action_services but is a table of its own, with its own
        // accessor and its own copy in the keeper. Its spawn_enemy is a different slot from the
        // one in logic_services.
        const auto& call_variant_services = quenlow::battle::actions::call_variant_services();
        slots.push_back(
            {"call_variant_services.spawn_enemy", static_cast<bool>(call_variant_services.spawn_enemy)});
        slots.push_back(
            {"call_variant_services.draw_race", static_cast<bool>(call_variant_services.draw_race)});
        slots.push_back(
            {"call_variant_services.room_cells", static_cast<bool>(call_variant_services.room_cells)});
        slots.push_back({"call_variant_services.floor_enemy_kinds",
                         static_cast<bool>(call_variant_services.floor_enemy_kinds)});
        slots.push_back(
            {"call_variant_services.kind_fits", static_cast<bool>(call_variant_services.kind_fits)});
        slots.push_back({"call_variant_services.kind_cell_near",
                         static_cast<bool>(call_variant_services.kind_cell_near)});
        slots.push_back(
            {"call_variant_services.spiral_cell", static_cast<bool>(call_variant_services.spiral_cell)});
        slots.push_back({"call_variant_services.item_range_cells",
                         static_cast<bool>(call_variant_services.item_range_cells)});
    }
    {
        // A small table in the unit namespace. Its is_actor_busy answers false in a battle without
        // a presentation, so a filled slot and a positive answer are two different things: this
        // list reports the first only.
        const auto& hidden_services = quenlow::battle::unit::hidden_services();
        slots.push_back({"hidden_services.is_end_condition_met",
                         static_cast<bool>(hidden_services.is_end_condition_met)});
        slots.push_back({"hidden_services.is_actor_busy", static_cast<bool>(hidden_services.is_actor_busy)});
    }
    {
        // emit_orders exists here and in screen_services. The walk reads both where they stand and
        // does not check whether they lead to the same function.
        const auto& emission_services = quenlow::battle::act::emission_services();
        slots.push_back({"emission_services.emit_orders", static_cast<bool>(emission_services.emit_orders)});
        slots.push_back(
            {"emission_services.push_unit_actor", static_cast<bool>(emission_services.push_unit_actor)});
    }
    {
        // Tables with a single slot get a block as well. The form stays the same for each table,
        // so a later slot needs one more entry and no change to the structure.
        const auto& race_reaction_services = quenlow::battle::race_reaction_services();
        slots.push_back({"race_reaction_services.find", static_cast<bool>(race_reaction_services.find)});
    }
    {
        const auto& logic_record_writers = quenlow::battle::logic::logic_record_writers();
        slots.push_back({"logic_record_writers.pc", static_cast<bool>(logic_record_writers.pc)});
        slots.push_back({"logic_record_writers.ai", static_cast<bool>(logic_record_writers.ai)});
    }
    {
        // The second longest table, after logic_services. Pairs such as open_radar with hide_radar
        // and log with log_guarded are separate slots, each with its own state.
        const auto& screen_services = quenlow::battle::screen_services();
        slots.push_back({"screen_services.now", static_cast<bool>(screen_services.now)});
        slots.push_back({"screen_services.play_sound", static_cast<bool>(screen_services.play_sound)});
        slots.push_back(
            {"screen_services.play_random_voice", static_cast<bool>(screen_services.play_random_voice)});
        slots.push_back({"screen_services.turn_step", static_cast<bool>(screen_services.turn_step)});
        slots.push_back(
            {"screen_services.player_attack_turn", static_cast<bool>(screen_services.player_attack_turn)});
        slots.push_back(
            {"screen_services.player_command_turn", static_cast<bool>(screen_services.player_command_turn)});
        slots.push_back({"screen_services.emit_orders", static_cast<bool>(screen_services.emit_orders)});
        slots.push_back({"screen_services.once_per_turn", static_cast<bool>(screen_services.once_per_turn)});
        slots.push_back(
            {"screen_services.floor_state_orders", static_cast<bool>(screen_services.floor_state_orders)});
        slots.push_back({"screen_services.notice_box", static_cast<bool>(screen_services.notice_box)});
        slots.push_back({"screen_services.query_box", static_cast<bool>(screen_services.query_box)});
        slots.push_back(
            {"screen_services.open_log_history", static_cast<bool>(screen_services.open_log_history)});
        slots.push_back({"screen_services.show_manual", static_cast<bool>(screen_services.show_manual)});
        slots.push_back({"screen_services.open_camp", static_cast<bool>(screen_services.open_camp)});
        slots.push_back({"screen_services.radar_mode", static_cast<bool>(screen_services.radar_mode)});
        slots.push_back({"screen_services.open_radar", static_cast<bool>(screen_services.open_radar)});
        slots.push_back({"screen_services.hide_radar", static_cast<bool>(screen_services.hide_radar)});
        slots.push_back({"screen_services.turn_actor", static_cast<bool>(screen_services.turn_actor)});
        slots.push_back(
            {"screen_services.relocate_actor", static_cast<bool>(screen_services.relocate_actor)});
        slots.push_back({"screen_services.show_caption", static_cast<bool>(screen_services.show_caption)});
        slots.push_back(
            {"screen_services.schedule_win_event", static_cast<bool>(screen_services.schedule_win_event)});
        slots.push_back(
            {"screen_services.register_walk_token", static_cast<bool>(screen_services.register_walk_token)});
        slots.push_back(
            {"screen_services.reset_actor_motion", static_cast<bool>(screen_services.reset_actor_motion)});
        slots.push_back({"screen_services.log_guarded", static_cast<bool>(screen_services.log_guarded)});
        slots.push_back(
            {"screen_services.pop_exclamation", static_cast<bool>(screen_services.pop_exclamation)});
        slots.push_back(
            {"screen_services.set_conditions", static_cast<bool>(screen_services.set_conditions)});
        slots.push_back({"screen_services.log", static_cast<bool>(screen_services.log)});
        slots.push_back({"screen_services.register_input_indicator",
                         static_cast<bool>(screen_services.register_input_indicator)});
        slots.push_back({"screen_services.wait_after", static_cast<bool>(screen_services.wait_after)});
        slots.push_back(
            {"screen_services.take_tracked_press", static_cast<bool>(screen_services.take_tracked_press)});
        slots.push_back({"screen_services.facade", static_cast<bool>(screen_services.facade)});
        slots.push_back(
            {"screen_services.update_markers", static_cast<bool>(screen_services.update_markers)});
        slots.push_back({"screen_services.age_residua", static_cast<bool>(screen_services.age_residua)});
        slots.push_back({"screen_services.refresh_units", static_cast<bool>(screen_services.refresh_units)});
        slots.push_back(
            {"screen_services.reaction_motion", static_cast<bool>(screen_services.reaction_motion)});
        slots.push_back({"screen_services.drop_motion", static_cast<bool>(screen_services.drop_motion)});
        // run_device_skill and run_menu_skill are filled independently, so a test that needs both
        // ways of starting a skill has to look at two entries.
        slots.push_back(
            {"screen_services.run_device_skill", static_cast<bool>(screen_services.run_device_skill)});
        slots.push_back(
            {"screen_services.run_menu_skill", static_cast<bool>(screen_services.run_menu_skill)});
    }
    {
        // One slot only, but the local reference is kept so that the block reads like the others
        // and the name in the text can be checked against the expression at a glance.
        const auto& preview_services = quenlow::battle::preview_services();
        slots.push_back({"preview_services.make_arrow", static_cast<bool>(preview_services.make_arrow)});
    }
    {
        // The header for this table is included from the screen directory, while the accessor sits
        // directly in the battle namespace. The prefix follows the accessor, not the directory.
        const auto& console_services = quenlow::battle::console_services();
        slots.push_back(
            {"console_services.massacre_orders", static_cast<bool>(console_services.massacre_orders)});
        slots.push_back({"console_services.history_text", static_cast<bool>(console_services.history_text)});
    }
    {
        // Tested through its own table even though camp slots exist elsewhere: this entry says
        // only whether a function is installed for opening from a script.
        const auto& camp_script_services = quenlow::battle::camp_script_services();
        slots.push_back({"camp_script_services.open_from_script",
                         static_cast<bool>(camp_script_services.open_from_script)});
    }
    {
        // The slots to set a guide and to ask whether one is showing are listed apart, and so are
        // the two text slots. A table that was filled in part appears here as a mix of true and
        // false entries.
        const auto& guide_script_services = quenlow::battle::guide_script_services();
        slots.push_back({"guide_script_services.set_operation_guide",
                         static_cast<bool>(guide_script_services.set_operation_guide)});
        slots.push_back({"guide_script_services.operation_guide_showing",
                         static_cast<bool>(guide_script_services.operation_guide_showing)});
        slots.push_back({"guide_script_services.input_key_text",
                         static_cast<bool>(guide_script_services.input_key_text)});
        slots.push_back({"guide_script_services.key_config_text",
                         static_cast<bool>(guide_script_services.key_config_text)});
    }
    {
        // The last table, named hooks instead of services. What is appended after this block goes
        // to the end of the list and leaves the positions of the existing entries as they are; a
        // block put in earlier shifts those behind it.
        const auto& party_script_hooks = quenlow::battle::party_script_hooks();
        slots.push_back(
            {"party_script_hooks.on_change_mp", static_cast<bool>(party_script_hooks.on_change_mp)});
        slots.push_back({"party_script_hooks.rot_items", static_cast<bool>(party_script_hooks.rot_items)});
    }
    // Handed over by value, so the caller owns the list and may sort or filter it without
    // affecting the tables or a later walk.
    return slots;
}

// Keeps a copy of every service table and puts it back when it goes, so that a test
// may install what the game installs.
class service_tables_keeper_t {
public:
    // Copies the tables as they stand at this moment, including slots that are empty. Anything
    // installed before the keeper exists counts as the state to return to, so the keeper has to be
    // built before the first change that should be undone. The initializers follow the order in
    // which the members are declared, which is the order the language runs them in whatever the
    // list says; keep the two in step when adding a table.
    service_tables_keeper_t()
        : battle_services_(quenlow::battle::battle_services()),
          logic_services_(quenlow::battle::logic::logic_services()),
          turn_services_(quenlow::battle::logic::turn_services()),
          position_services_(quenlow::battle::logic::position_services()),
          periodic_spawn_services_(quenlow::battle::logic::periodic_spawn_services()),
          scope_builders_(quenlow::battle::logic::scope_builders()),
          ai_services_(quenlow::battle::logic::ai_services()),
          action_services_(quenlow::battle::actions::action_services()),
          call_variant_services_(quenlow::battle::actions::call_variant_services()),
          hidden_services_(quenlow::battle::unit::hidden_services()),
          emission_services_(quenlow::battle::act::emission_services()),
          race_reaction_services_(quenlow::battle::race_reaction_services()),
          logic_record_writers_(quenlow::battle::logic::logic_record_writers()),
          screen_services_(quenlow::battle::screen_services()),
          preview_services_(quenlow::battle::preview_services()),
          console_services_(quenlow::battle::console_services()),
          camp_script_services_(quenlow::battle::camp_script_services()),
          guide_script_services_(quenlow::battle::guide_script_services()),
          party_script_hooks_(quenlow::battle::party_script_hooks()) {}
    // Runs on leaving the scope, also after a fatal assertion has returned from the test early,
    // which a restoring call at the end of a test body would miss. Slots filled since the
    // construction and empty before it become empty again, because whole tables are assigned and
    // not single slots. Only the tables return to their earlier state: changes that the installed
    // functions made to the battle itself remain.
    ~service_tables_keeper_t() {
        // The accessors return references to the shared tables, so assigning to the result of the
        // call replaces the live table. The members are still alive here, since they are destroyed
        // only after the destructor's body has ended.
        quenlow::battle::battle_services() = battle_services_;
        quenlow::battle::logic::logic_services() = logic_services_;
        quenlow::battle::logic::turn_services() = turn_services_;
        quenlow::battle::logic::position_services() = position_services_;
        quenlow::battle::logic::periodic_spawn_services() = periodic_spawn_services_;
        quenlow::battle::logic::scope_builders() = scope_builders_;
        quenlow::battle::logic::ai_services() = ai_services_;
        quenlow::battle::actions::action_services() = action_services_;
        quenlow::battle::actions::call_variant_services() = call_variant_services_;
        quenlow::battle::unit::hidden_services() = hidden_services_;
        quenlow::battle::act::emission_services() = emission_services_;
        quenlow::battle::race_reaction_services() = race_reaction_services_;
        quenlow::battle::logic::logic_record_writers() = logic_record_writers_;
        quenlow::battle::screen_services() = screen_services_;
        quenlow::battle::preview_services() = preview_services_;
        quenlow::battle::console_services() = console_services_;
        quenlow::battle::camp_script_services() = camp_script_services_;
        quenlow::battle::guide_script_services() = guide_script_services_;
        // Keepers may be nested, as scopes end in reverse order. If the outer one saved state A
        // and the inner one state B, the inner puts back B first and the outer then puts back A.
        quenlow::battle::party_script_hooks() = party_script_hooks_;
    }
    // A second object holding the same copies would write them back a second time, at the end of
    // its own life, and undo whatever was installed in between. Deleting the copy operations also
    // keeps the compiler from supplying move operations, so a keeper stays in the scope that made
    // it.
    service_tables_keeper_t(const service_tables_keeper_t&) = delete;
    service_tables_keeper_t& operator=(const service_tables_keeper_t&) = delete;

private:
    // Full copies and not references: a reference would see the very changes that are to be
    // undone. There is a member for each table that the walk above lists, in the same order, so
    // the two can be compared line by line. A table without a member here would keep what a test
    // installed and pass it on to the tests that follow.
    quenlow::battle::battle_services_t battle_services_;
    quenlow::battle::logic::logic_services_t logic_services_;
    quenlow::battle::logic::turn_services_t turn_services_;
    quenlow::battle::logic::position_services_t position_services_;
    quenlow::battle::logic::periodic_spawn_services_t periodic_spawn_services_;
    quenlow::battle::logic::scope_builders_t scope_builders_;
    quenlow::battle::logic::ai_services_t ai_services_;
    quenlow::battle::actions::action_services_t action_services_;
    quenlow::battle::actions::call_variant_services_t call_variant_services_;
    quenlow::battle::unit::hidden_services_t hidden_services_;
    quenlow::battle::act::emission_services_t emission_services_;
    quenlow::battle::race_reaction_services_t race_reaction_services_;
    quenlow::battle::logic::logic_record_writers_t logic_record_writers_;
    quenlow::battle::screen_services_t screen_services_;
    quenlow::battle::preview_services_t preview_services_;
    quenlow::battle::console_services_t console_services_;
    quenlow::battle::camp_script_services_t camp_script_services_;
    quenlow::battle::guide_script_services_t guide_script_services_;
    quenlow::battle::party_script_hooks_t party_script_hooks_;
};

}  // namespace quenlow::battle_testing
