// The camp's game-data interface over the persistent data.
//
// data::io_t is what the camp gets outside the dungeon (and what a rule makes for a
// single operation): it keeps no state of its own and reads the game data afresh on
// every call, so two instances behave alike. The dungeon-only operations answer
// their constants (-1, false or an empty result); the dungeon's interface derives
// from this one and replaces them. Indices and counts that come from a script are
// checked before they are used. Main thread only.
#pragma once

#include "data/camp_io.h"

namespace quenlow::data {

class io_t : public camp::io_t {
public:
    bool in_dungeon() override { return false; }
    area_t& active_unit_area(area_t& out) override;
    bool camp_menu_allowed() override { return true; }
    // Game value 0.
    int32_t active_unit_id() override;
    hit_points_t& hit_points(hit_points_t& out) override;
    magic_points_t& magic_points(magic_points_t& out) override;
    level_info_t& level_record(level_info_t& out) override;
    stat_quad_t& base_stats(stat_quad_t& out) override;
    status_block_t& status_block(status_block_t& out, const data::item_t* item, bool replace,
                                 int32_t colour) override;

    std::vector<int32_t>& present_valets(std::vector<int32_t>& out) override;
    int32_t present_valet_count() override { return 0; }
    std::vector<int32_t>& valet_entries(std::vector<int32_t>& out) override;
    bool valet_present(int32_t) override { return false; }
    std::vector<master_skill_t>& master_skills(std::vector<master_skill_t>& out) override;
    std::vector<int32_t>& active_unit_entries(std::vector<int32_t>& out) override;
    place_t& active_unit_place(place_t& out) override;
    command_preview_t& command_preview(command_preview_t& out, int32_t command) override;
    command_preview_t& command_preview_ex(command_preview_t& out, int32_t command, int32_t argument) override;
    // The battle name text of the id (group 1, variant 1).
    counted_string_t& name_text(counted_string_t& out, int32_t id, int32_t ignored) override;
    bool can_use_skill(int32_t) override { return false; }
    result_id use_skill(int32_t, int32_t) override { return -1; }
    counted_string_t& record_text(counted_string_t& out, int32_t record) override;
    bool command_allowed_ex(int32_t) override { return false; }
    result_id player_command(int32_t, int32_t, int32_t) override { return -1; }
    result_id use_skill_ex(int32_t, int32_t) override { return -1; }

    bool can_add_item(const data::item_t& item) override;
    result_id add_item(const data::item_t& item) override;
    bool can_remove_entry(data::item_list_t& list, int32_t index) override;
    // {4, 0} for an index outside the list; {2, 0} for a count of 0 or below.
    count_result_t& consume_entry(count_result_t& out, data::item_list_t& list, int32_t index,
                                  int32_t count) override;
    bool can_change_plus(data::item_list_t& list, int32_t index, int32_t delta) override;
    count_result_t& change_plus(count_result_t& out, data::item_list_t& list, int32_t index,
                                int32_t delta) override;
    bool can_move_entry(data::item_list_t& destination, data::item_list_t& source, int32_t index) override;
    result_id move_entry_units(data::item_list_t& destination, data::item_list_t& source, int32_t index,
                               bool all) override;

    bool has_active_unit() override { return false; }
    bool can_select_unit(int32_t) override { return false; }
    bool entry_range_check(int32_t, int32_t) override { return false; }
    bool entry_range_check_ex(int32_t, int32_t) override { return false; }
    bool can_use_entry(int32_t index) override;
    bool entry_allowed(int32_t, int32_t) override { return false; }
    bool can_equip_entry(int32_t index, bool allow_bound) override;
    bool can_unequip_entry(int32_t index, bool allow_bound) override;
    bool can_place_entry(int32_t) override { return false; }
    result_id use_entry(int32_t index, int32_t ignored, int32_t target, int32_t context) override;
    result_id entry_command_a(int32_t, int32_t, int32_t) override { return -1; }
    result_id player_command_ex(int32_t, int32_t, int32_t) override { return -1; }
    // 2 whatever happened (nothing happens for an index outside the list).
    result_id equip_entry(int32_t index, int32_t ignored) override;
    // 2; 4 (and nothing changed) for an index outside the list.
    result_id unequip_entry(int32_t index) override;
    result_id place_entry(int32_t, int32_t) override { return -1; }

    bool dungeon_query_55(int32_t) override { return false; }
    bool dungeon_query_56(int32_t) override { return false; }
    bool dungeon_query_57(int32_t) override { return false; }
    bool dungeon_query_58(int32_t) override { return false; }
    bool dungeon_query_59(int32_t) override { return false; }
    bool dungeon_query_60(int32_t) override { return false; }
    bool dungeon_query_61(int32_t) override { return false; }
    result_id dungeon_command_62(int32_t, int32_t, int32_t, int32_t) override { return -1; }
    result_id dungeon_command_63(int32_t, int32_t, int32_t, int32_t) override { return -1; }
    result_id player_skill_command(int32_t, int32_t, int32_t) override { return -1; }
    result_id dungeon_command_65(int32_t, int32_t, int32_t) override { return -1; }
    result_id dungeon_command_66(int32_t, int32_t) override { return -1; }
    result_id dungeon_command_67(int32_t, int32_t, int32_t) override { return -1; }
    result_id dungeon_command_68(int32_t) override { return -1; }
    void dungeon_notification_69(int32_t, int32_t) override {}
    void dungeon_notification_70(int32_t) override {}

    // 71: what the party passives of effect kind 1 add to the base stats.
    virtual stat_quad_t& passive_stat_bonus(stat_quad_t& out, const stat_quad_t& base);
    // 72: whether an item bound on equipping comes free again.
    virtual bool binding_lifted() { return true; }
};

}  // namespace quenlow::data
