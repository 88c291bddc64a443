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
    foot_info_t& object_at_feet(foot_info_t& out) override;
    bool values_visible() override { return true; }
    // Game value 0.
    int32_t active_player() override;
    hit_points_t& hp(hit_points_t& out) override;
    magic_points_t& secondary_gauge(magic_points_t& out) override;
    level_info_t& level_record(level_info_t& out) override;
    stat_quad_t& base_status(stat_quad_t& out) override;
    status_block_t& status_block(status_block_t& out, const data::item_t* item, bool replace,
                                 int32_t colour) override;

    std::vector<int32_t>& present_valets(std::vector<int32_t>& out) override;
    int32_t present_valet_count() override { return 0; }
    std::vector<valet_row_t>& companions(std::vector<valet_row_t>& out) override;
    bool is_valet_present(int32_t) override { return false; }
    std::vector<skill_entry_t>& skill_list(std::vector<skill_entry_t>& out) override;
    std::vector<deviltry_entry_t>& devil_list(std::vector<deviltry_entry_t>& out) override;
    std::shared_ptr<void> own_cell_highlight() override { return nullptr; }
    range_preview_t& skill_preview(range_preview_t& out, const info::skillinf_t*,
                                   const info::skillinf_t*) override;
    range_preview_t& item_preview(range_preview_t& out, const info::skillinf_t*,
                                  const info::skillinf_t*) override;
    // The battle name text of the id (group 1, variant 1).
    counted_string_t& skill_text(counted_string_t& out, int32_t skill_id, const info::skillinf_t*) override;
    bool can_use_devil_skill(const info::skillinf_t*) override { return false; }
    result_id use_devil_skill(const info::skillinf_t*, inputter::state_t&) override { return -1; }
    counted_string_t& skill_note(counted_string_t& out, const info::skillinf_t*) override;
    bool can_use_skill(const info::skillinf_t*) override { return false; }
    result_id summon(const info::skillinf_t*, int32_t, inputter::state_t&) override { return -1; }
    result_id use_skill(const info::skillinf_t*, inputter::state_t&) override { return -1; }

    bool can_receive_item(const data::item_t& item) override;
    result_id receive_item(const data::item_t& item) override;
    bool can_take_entry(data::item_list_t& list, int32_t index) override;
    // {4, 0} for an index outside the list; {2, 0} for a count of 0 or below.
    count_result_t& take_items(count_result_t& out, data::item_list_t& list, int32_t index,
                               int32_t count) override;
    bool can_refine(data::item_list_t& list, int32_t index, int32_t delta) override;
    count_result_t& refine(count_result_t& out, data::item_list_t& list, int32_t index,
                           int32_t delta) override;
    bool can_move_item(data::item_list_t& destination, data::item_list_t& source, int32_t index) override;
    result_id move_item(data::item_list_t& destination, data::item_list_t& source, int32_t index,
                        bool all) override;

    bool has_active_player() override { return false; }
    bool can_summon_valet(int32_t) override { return false; }
    bool throw_range_clear(int32_t, int32_t) override { return false; }
    bool throw_range_marked(int32_t, int32_t) override { return false; }
    bool can_use_item(int32_t index) override;
    bool can_throw_item(int32_t, bool) override { return false; }
    bool can_equip(int32_t index, bool allow_bound) override;
    bool can_unequip(int32_t index, bool allow_bound) override;
    bool can_put_item(int32_t) override { return false; }
    // Consumes one unit for use kinds 3 and 4: 1 a unit taken, 4 the entry removed.
    result_id use_item(int32_t index, inputter::state_t& frame, const data::item_t* target,
                       const data::item_t* second) override;
    result_id throw_item(int32_t, inputter::state_t&, int32_t) override { return -1; }
    result_id use_item_direct(int32_t, int32_t, inputter::state_t&) override { return -1; }
    // 2 whatever happened (nothing happens for an index outside the list).
    result_id equip(int32_t index, inputter::state_t& frame) override;
    // 2; 4 (and nothing changed) for an index outside the list.
    result_id unequip(int32_t index) override;
    result_id put_item(int32_t, uint8_t&) override { return -1; }

    bool can_use_floor_item(const data::item_t&) override { return false; }
    bool can_throw_floor_item(const data::item_t&) override { return false; }
    bool can_equip_floor_item(const data::item_t&) override { return false; }
    bool can_pick_up(const data::item_t&) override { return false; }
    bool can_swap_item(int32_t) override { return false; }
    bool can_swap_with_floor_item(const data::item_t&) override { return false; }
    bool can_act_on_trap(const info::unitinf_t*) override { return false; }
    result_id use_skill_on_item(const data::item_t&, inputter::state_t&, const data::item_t*,
                                const data::item_t*) override {
        return -1;
    }
    result_id throw_floor_item(const data::item_t&, inputter::state_t&, int32_t) override { return -1; }
    result_id use_floor_item(const data::item_t&, int32_t, inputter::state_t&) override { return -1; }
    result_id equip_floor_item(const data::item_t&, int32_t, inputter::state_t&) override { return -1; }
    result_id pick_up(const data::item_t&, uint8_t&) override { return -1; }
    result_id swap_item(const data::item_t&, uint8_t&, int32_t) override { return -1; }
    result_id act_on_trap(const info::unitinf_t*) override { return -1; }
    void show_notice(const counted_string_t&, int32_t) override {}
    void show_message(const counted_string_t&) override {}

    // 71: what the party passives of effect kind 1 add to the base stats.
    virtual stat_quad_t& passive_totals(stat_quad_t& out, const stat_quad_t& base);
    // 72: whether equipment put on stays free of binding (never outside the dungeon).
    virtual bool active_player_has_effect_107() { return true; }

protected:
    // The camp's equipping, which the dungeon's equipping calls after its checks.
    result_id equip_now(int32_t index);
};

}  // namespace quenlow::data
