// The dungeon's game-data interface: the camp menus opened inside the dungeon read
// the live battle through it instead of the stored data.
//
// It is made when a menu opens over the dungeon and the camp keeps it by shared
// pointer, so it may outlive the battle: it holds the battle and its controller only
// weakly, and once either is gone every operation that would read the battle gives
// its failure answer (false, 0, -1 or an empty result) without touching it. Making
// one advances the logic serial. Main thread only.
//
// The menu commands, the item handling at the feet and the range previews keep the
// camp's answers here until their dungeon versions are bound.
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

    bool is_in_dungeon() override { return true; }
    // The floor items at the player's cell, and the records of the shown traps and of
    // the other objects of kinds 3 and 5 there, in the floor index's order.
    foot_info_t& get_foot_info(foot_info_t& out) override;
    // The battle's loss state is not in force.
    bool is_loss_clear() override;
    // The active player holds a passive of effect kind 37.
    bool has_player_effect37() override;
    // The floor flag of the dungeon-mode record.
    bool get_mode_flag() override;
    // A loaded game's save point, or a battle that keeps its auto-save.
    bool can_save() override;
    hit_points_t& get_hp(hit_points_t& out) override;
    magic_points_t& get_mp(magic_points_t& out) override;
    stat_quad_t& get_base_stats(stat_quad_t& out) override;
    // The valet ids of the companions standing on the floor.
    std::vector<int32_t>& get_present_valet_ids(std::vector<int32_t>& out) override;
    int32_t count_present_valets() override;
    // One row per owned valet in id order, telling whether it is in the battle.
    std::vector<valet_row_t>& get_valet_rows(std::vector<valet_row_t>& out) override;
    bool is_valet_present(int32_t valet_id) override;
    // A copy of the active player's own skill list.
    std::vector<skill_entry_t>& get_skill_list(std::vector<skill_entry_t>& out) override;
    bool has_player() override;
    // A player exists, the owned valet is not in the battle and is a unit of kind 1.
    bool can_call_valet(int32_t valet_id) override;
    // The entry exists, has a record and is not bound while worn.
    bool is_item_movable(int32_t index) override;
    // A trap of that record lies at the player's cell.
    bool has_foot_trap(const info::unitinf_t* trap) override;
    // A notice box of the dungeon screen, which the controller waits for.
    void show_notice(const counted_string_t& text, int32_t box_parameter) override;
    // A log line behind every command of the presentation's first container.
    void show_log(const counted_string_t& text) override;
    // The active player's passive stat bonus.
    stat_quad_t& get_stat_bonus(stat_quad_t& out, const stat_quad_t& base) override;
    // The active player holds a passive of effect kind 107.
    bool is_bind_protected() override;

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
