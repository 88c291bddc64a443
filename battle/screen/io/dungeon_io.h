// The dungeon's game-data interface: the camp menus opened inside the dungeon read
// the live battle through it instead of the stored data.
//
// It is made when a menu opens over the dungeon and the camp keeps it by shared
// pointer, so it may outlive the battle: it holds the battle and its controller only
// weakly, and once either is gone every operation that would read the battle gives
// its failure answer (false, 0, -1 or an empty result) without touching it. Making
// one advances the logic serial. Main thread only.
//
// Skills and items chosen here become the player's commands (6: the menus close),
// the item handling at the feet changes the lists (2, or 5 for an exchange), and the
// menus may show a skill's range on the floor. The item-list operations, equipment
// checks, level and status stay the camp's.
#pragma once

#include <memory>

#include "data/io.h"

namespace quenlow::core {
class core_t;
}

namespace quenlow::battle {

class battle_system_t;
class controller_t;
class main_t;
namespace unit {
class player_unit_t;
}

class io_t : public data::io_t {
public:
    io_t(std::weak_ptr<core::core_t> system, std::weak_ptr<controller_t> main);

    bool in_dungeon() override { return true; }
    // The floor items at the player's cell, and the records of the shown traps and of
    // the other objects of kinds 3 and 5 there, in the floor index's order.
    foot_info_t& object_at_feet(foot_info_t& out) override;
    // The battle's loss state is not in force.
    bool values_visible() override;
    // The active player holds a passive of effect kind 37.
    bool active_player_has_effect_37() override;
    // The floor flag of the dungeon-mode record.
    bool floor_flag() override;
    // A loaded game's save point, or a battle that keeps its auto-save.
    bool saving_allowed() override;
    hit_points_t& hp(hit_points_t& out) override;
    magic_points_t& secondary_gauge(magic_points_t& out) override;
    stat_quad_t& base_status(stat_quad_t& out) override;
    // The valet ids of the companions standing on the floor.
    std::vector<int32_t>& present_valets(std::vector<int32_t>& out) override;
    int32_t present_valet_count() override;
    // One row per owned valet in id order, telling whether it is in the battle.
    std::vector<valet_row_t>& companions(std::vector<valet_row_t>& out) override;
    bool is_valet_present(int32_t valet_id) override;
    // A copy of the active player's own skill list.
    std::vector<skill_entry_t>& skill_list(std::vector<skill_entry_t>& out) override;
    // A copy of the battle's deviltry list.
    std::vector<deviltry_entry_t>& devil_list(std::vector<deviltry_entry_t>& out) override;
    std::shared_ptr<void> own_cell_highlight() override;
    range_preview_t& skill_preview(range_preview_t& out, const info::skillinf_t* skill,
                                   const info::skillinf_t* item_skill) override;
    range_preview_t& item_preview(range_preview_t& out, const info::skillinf_t* skill,
                                  const info::skillinf_t* item_skill) override;
    counted_string_t& skill_text(counted_string_t& out, int32_t skill_id,
                                 const info::skillinf_t* skill) override;
    bool can_use_devil_skill(const info::skillinf_t* skill) override;
    result_id use_devil_skill(const info::skillinf_t* skill, inputter::state_t& frame) override;
    counted_string_t& skill_note(counted_string_t& out, const info::skillinf_t* skill) override;
    bool can_use_skill(const info::skillinf_t* skill) override;
    result_id summon(const info::skillinf_t* skill, int32_t use_value, inputter::state_t& frame) override;
    result_id use_skill(const info::skillinf_t* skill, inputter::state_t& frame) override;

    bool has_active_player() override;
    // A player exists, the owned valet is not in the battle and is a unit of kind 1.
    bool can_summon_valet(int32_t valet_id) override;
    bool throw_range_clear(int32_t index, int32_t throw_type) override;
    bool throw_range_marked(int32_t index, int32_t throw_type) override;
    bool can_use_item(int32_t index) override;
    int32_t use_item_rank(int32_t index) override;
    bool can_throw_item(int32_t index, bool returning) override;
    bool can_put_item(int32_t index) override;
    result_id use_item(int32_t index, inputter::state_t& frame, const data::item_t* target,
                       const data::item_t* second) override;
    result_id throw_item(int32_t index, inputter::state_t& frame, int32_t throw_type) override;
    result_id use_item_direct(int32_t index, int32_t use_value, inputter::state_t& frame) override;
    result_id equip(int32_t index, inputter::state_t& frame) override;
    result_id unequip(int32_t index) override;
    result_id put_item(int32_t index, uint8_t& done) override;

    bool can_use_floor_item(const data::item_t& item) override;
    bool can_throw_floor_item(const data::item_t& item) override;
    bool can_equip_floor_item(const data::item_t& item) override;
    bool can_pick_up(const data::item_t& item) override;
    bool can_swap_item(int32_t index) override;
    bool can_swap_with_floor_item(const data::item_t& item) override;
    bool can_act_on_trap(const info::unitinf_t* trap) override;
    result_id use_skill_on_item(const data::item_t& item, inputter::state_t& frame,
                                const data::item_t* target, const data::item_t* second) override;
    result_id throw_floor_item(const data::item_t& item, inputter::state_t& frame,
                               int32_t throw_type) override;
    result_id use_floor_item(const data::item_t& item, int32_t use_value, inputter::state_t& frame) override;
    result_id equip_floor_item(const data::item_t& item, int32_t use_value,
                               inputter::state_t& frame) override;
    result_id pick_up(const data::item_t& item, uint8_t& done) override;
    result_id swap_item(const data::item_t& item, uint8_t& done, int32_t index) override;
    result_id act_on_trap(const info::unitinf_t* trap) override;
    // A notice box of the dungeon screen, which the controller waits for.
    void show_notice(const counted_string_t& text, int32_t box_parameter) override;
    // A log line behind every command of the presentation's first container.
    void show_message(const counted_string_t& text) override;
    // The active player's passive stat bonus.
    stat_quad_t& passive_totals(stat_quad_t& out, const stat_quad_t& base) override;
    // The active player holds a passive of effect kind 107.
    bool active_player_has_effect_107() override;

    // The battle while it and its controller live, else null.
    battle_system_t* battle() const;
    // The controller while it and the battle live, else null.
    main_t* controller() const;

private:
    std::shared_ptr<unit::player_unit_t> player() const;

    std::weak_ptr<core::core_t> system_;
    std::weak_ptr<controller_t> main_;
};

// The interface over the running battle; empty without a battle or a controller.
std::shared_ptr<io_t> make_dungeon_io();

}  // namespace quenlow::battle
