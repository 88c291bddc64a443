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
    bool is_in_dungeon() override { return false; }
    foot_info_t& get_foot_info(foot_info_t& out) override;
    bool is_loss_clear() override { return true; }
    // Game value 0.
    int32_t get_player_id() override;
    hit_points_t& get_hp(hit_points_t& out) override;
    magic_points_t& get_mp(magic_points_t& out) override;
    level_info_t& get_level_info(level_info_t& out) override;
    stat_quad_t& get_base_stats(stat_quad_t& out) override;
    status_block_t& fill_status(status_block_t& out, const data::item_t* item, bool replace,
                                int32_t colour) override;

    std::vector<int32_t>& get_present_valet_ids(std::vector<int32_t>& out) override;
    int32_t count_present_valets() override { return 0; }
    std::vector<valet_row_t>& get_valet_rows(std::vector<valet_row_t>& out) override;
    bool is_valet_present(int32_t) override { return false; }
    std::vector<skill_entry_t>& get_skill_list(std::vector<skill_entry_t>& out) override;
    std::vector<deviltry_entry_t>& get_deviltry_list(std::vector<deviltry_entry_t>& out) override;
    std::shared_ptr<void> make_foot_marker() override { return nullptr; }
    range_preview_t& get_range_preview(range_preview_t& out, const info::skillinf_t*,
                                       const info::skillinf_t*) override;
    range_preview_t& show_range_preview(range_preview_t& out, const info::skillinf_t*,
                                        const info::skillinf_t*) override;
    // The battle name text of the id (group 1, variant 1).
    counted_string_t& get_skill_name(counted_string_t& out, int32_t skill_id, const info::skillinf_t*) override;
    bool can_use_deviltry(const info::skillinf_t*) override { return false; }
    result_id use_skill(const info::skillinf_t*, inputter::state_t&) override { return -1; }
    counted_string_t& get_deviltry_cost_text(counted_string_t& out, const info::skillinf_t*) override;
    bool can_use_skill(const info::skillinf_t*) override { return false; }
    result_id use_skill_command(const info::skillinf_t*, int32_t, inputter::state_t&) override { return -1; }
    result_id use_deviltry(const info::skillinf_t*, inputter::state_t&) override { return -1; }

    bool can_add_item(const data::item_t& item) override;
    result_id add_item(const data::item_t& item) override;
    bool is_entry_removable(data::item_list_t& list, int32_t index) override;
    // {4, 0} for an index outside the list; {2, 0} for a count of 0 or below.
    count_result_t& take_from_list(count_result_t& out, data::item_list_t& list, int32_t index,
                                   int32_t count) override;
    bool can_change_plus(data::item_list_t& list, int32_t index, int32_t delta) override;
    count_result_t& change_plus(count_result_t& out, data::item_list_t& list, int32_t index,
                                int32_t delta) override;
    bool can_move_entry(data::item_list_t& destination, data::item_list_t& source, int32_t index) override;
    result_id move_entries(data::item_list_t& destination, data::item_list_t& source, int32_t index,
                           bool all) override;

    bool has_player() override { return false; }
    bool can_call_valet(int32_t) override { return false; }
    bool can_throw_item(int32_t, int32_t) override { return false; }
    bool can_throw_item_clear(int32_t, int32_t) override { return false; }
    bool is_item_usable(int32_t index) override;
    bool can_throw_item_now(int32_t, bool) override { return false; }
    bool can_equip_item(int32_t index, bool allow_bound) override;
    bool can_unequip_item(int32_t index, bool allow_bound) override;
    bool can_put_item(int32_t) override { return false; }
    // Consumes one unit for use kinds 3 and 4: 1 a unit taken, 4 the entry removed.
    result_id use_item_on_items(int32_t index, inputter::state_t& frame, const data::item_t* target,
                                const data::item_t* second) override;
    result_id throw_item(int32_t, inputter::state_t&, int32_t) override { return -1; }
    result_id use_item(int32_t, int32_t, inputter::state_t&) override { return -1; }
    // 2 whatever happened (nothing happens for an index outside the list).
    result_id equip_item(int32_t index, inputter::state_t& frame) override;
    // 2; 4 (and nothing changed) for an index outside the list.
    result_id unequip_item(int32_t index) override;
    result_id put_item(int32_t, uint8_t&) override { return -1; }

    bool can_use_foot_item(const data::item_t&) override { return false; }
    bool can_throw_foot_item(const data::item_t&) override { return false; }
    bool can_equip_foot_item(const data::item_t&) override { return false; }
    bool can_pick_up(const data::item_t&) override { return false; }
    bool is_item_movable(int32_t) override { return false; }
    bool can_swap_foot_item(const data::item_t&) override { return false; }
    bool has_foot_trap(const info::unitinf_t*) override { return false; }
    result_id use_foot_item_on_items(const data::item_t&, inputter::state_t&, const data::item_t*,
                                     const data::item_t*) override {
        return -1;
    }
    result_id throw_foot_item(const data::item_t&, inputter::state_t&, int32_t) override { return -1; }
    result_id use_foot_item(const data::item_t&, int32_t, inputter::state_t&) override { return -1; }
    result_id equip_foot_item(const data::item_t&, int32_t, inputter::state_t&) override { return -1; }
    result_id pick_up(const data::item_t&, uint8_t&) override { return -1; }
    result_id swap_with_foot_item(const data::item_t&, uint8_t&, int32_t) override { return -1; }
    result_id use_foot_trap(const info::unitinf_t*) override { return -1; }
    void show_notice(const counted_string_t&, int32_t) override {}
    void show_log(const counted_string_t&) override {}

    // 71: what the party passives of effect kind 1 add to the base stats.
    virtual stat_quad_t& get_stat_bonus(stat_quad_t& out, const stat_quad_t& base);
    // 72: whether equipment put on stays free of binding (never outside the dungeon).
    virtual bool is_bind_protected() { return true; }

protected:
    // The camp's equipping, which the dungeon's equipping calls after its checks.
    result_id equip_now(int32_t index);
};

}  // namespace quenlow::data
