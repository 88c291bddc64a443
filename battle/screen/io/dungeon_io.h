// The dungeon's game-data interface: the camp menus opened inside the dungeon read
// the live battle through it instead of the stored data.
//
// It is made when a menu opens over the dungeon and the camp keeps it by shared
// pointer, so it may outlive the battle: it holds the battle and its controller only
// weakly, and once either is gone every operation that would read the battle gives
// its failure answer (false, 0, -1 or an empty result) without touching it. Making
// one advances the logic serial. Main thread only.
#pragma once

#include <memory>

#include "data/io.h"

namespace quenlow::core {
class core_t;
}

namespace quenlow::battle {

class battle_system_t;
class controller_t;
namespace unit {
class player_unit_t;
}

class io_t : public data::io_t {
public:
    io_t(std::weak_ptr<core::core_t> system, std::weak_ptr<controller_t> main);

    bool in_dungeon() override { return true; }
    // The battle's loss state is not in force.
    bool camp_menu_allowed() override;
    // The active player holds a passive of effect kind 37.
    bool active_unit_effect_a() override;
    // A loaded game's save point, or a battle that keeps its auto-save.
    bool dungeon_flag_b() override;
    hit_points_t& hit_points(hit_points_t& out) override;
    magic_points_t& magic_points(magic_points_t& out) override;
    stat_quad_t& base_stats(stat_quad_t& out) override;
    // The valet ids of the companions standing on the floor.
    std::vector<int32_t>& present_valets(std::vector<int32_t>& out) override;
    int32_t present_valet_count() override;
    bool valet_present(int32_t valet_id) override;
    bool has_active_unit() override;
    // A player exists, the owned valet is not in the battle and is a unit of kind 1.
    bool can_select_unit(int32_t valet_id) override;

    // The battle while it and its controller live, else null.
    battle_system_t* battle() const;

private:
    std::shared_ptr<unit::player_unit_t> player() const;

    std::weak_ptr<core::core_t> system_;
    std::weak_ptr<controller_t> main_;
};

// The interface over the running battle; empty without a battle or a controller.
std::shared_ptr<io_t> make_dungeon_io();

}  // namespace quenlow::battle
