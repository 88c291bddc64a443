// The camp's game-data interface: the one way the camp menus and the dungeon read
// and change the player's data (the active unit, its gauges, level and status
// block, the item lists with their checks, equipping and using items).
//
// Outside the dungeon the camp holds a data::io_t over the persistent data; inside
// it, the dungeon's own interface derived from that. The camp holds the interface
// by shared pointer and calls a row's operations through it. Operations never throw
// for bad input: they answer -1, false, 0 or an empty result. The operations that
// take an item list take one of the three lists of the persistent data; the others
// work on "items". Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "olib/counted_string.h"

namespace quenlow {
namespace info {
struct master_entry_t;
}
namespace data {
struct item_t;
class item_list_t;
}  // namespace data

namespace camp {

class io_t {
public:
    // -1 not possible, 0 allowed or fits, 1 done or invalid item (by operation), 2 done,
    // 4 removed or index outside the list (by operation), 5 no room, 6 same list or
    // acted in the dungeon (by operation), 7 not equipment, 8 no unit, 9 equipped and
    // bound.
    using result_id = int32_t;
    using stat_quad_t = std::array<double, 4>;

    struct area_t {
        std::array<int32_t, 6> values{};
    };
    struct hit_points_t {
        double current = 0.0;
        double maximum = 0.0;
    };
    struct magic_points_t {
        int32_t current = 0;
        int32_t maximum = 0;
    };
    struct level_info_t {
        int32_t unit_id = 0;
        int32_t level = 0;
        int32_t peak_level = 0;
        int32_t experience = 0;
        int32_t needed = 0;  // experience still needed for the next level
        int32_t reserved = 0;
        bool flag = true;
    };
    // Stats, differences to a compared item, and the names of the equipped items of
    // kinds 7, 8 and 9.
    struct status_block_t {
        std::array<int32_t, 4> stats{};
        std::array<int32_t, 4> differences{};
        std::array<counted_string_t, 3> texts;
    };
    struct master_skill_t {
        const info::master_entry_t* entry = nullptr;
        bool flag = true;
    };
    struct place_t {
        int32_t a = 0;
        int32_t b = 0;
    };
    struct command_preview_t {
        int32_t a = 0;
        int32_t b = 0;
        bool flag = false;
    };
    struct count_result_t {
        result_id result = -1;
        int32_t count = 0;
    };

    // 0
    virtual ~io_t() = default;

    // ---- the place and the active unit (1 to 11) ----
    virtual bool in_dungeon() = 0;
    virtual area_t& active_unit_area(area_t& out) = 0;
    virtual bool camp_menu_allowed() = 0;
    virtual bool active_unit_effect_a() { return false; }
    virtual bool dungeon_flag_a() { return false; }
    virtual bool dungeon_flag_b() { return true; }
    virtual int32_t active_unit_id() = 0;
    virtual hit_points_t& hit_points(hit_points_t& out) = 0;
    virtual magic_points_t& magic_points(magic_points_t& out) = 0;
    virtual level_info_t& level_record(level_info_t& out) = 0;
    virtual stat_quad_t& base_stats(stat_quad_t& out) = 0;

    // ---- status block (12 to 14) ----
    virtual status_block_t& status_block(status_block_t& out, const data::item_t* item, bool replace,
                                         int32_t colour) = 0;
    virtual status_block_t& status_block_for(status_block_t& out, const data::item_t* item, bool replace,
                                             int32_t colour) {
        return status_block(out, item, replace, colour);
    }
    virtual status_block_t& get_status(status_block_t& out) { return status_block(out, nullptr, true, 0); }

    // ---- companions, skills and commands (15 to 30) ----
    virtual std::vector<int32_t>& present_valets(std::vector<int32_t>& out) = 0;
    virtual int32_t present_valet_count() = 0;
    virtual std::vector<int32_t>& valet_entries(std::vector<int32_t>& out) = 0;
    virtual bool valet_present(int32_t unit_id) = 0;
    virtual std::vector<master_skill_t>& master_skills(std::vector<master_skill_t>& out) = 0;
    virtual std::vector<int32_t>& active_unit_entries(std::vector<int32_t>& out) = 0;
    virtual place_t& active_unit_place(place_t& out) = 0;
    virtual command_preview_t& command_preview(command_preview_t& out, int32_t command) = 0;
    virtual command_preview_t& command_preview_ex(command_preview_t& out, int32_t command,
                                                  int32_t argument) = 0;
    virtual counted_string_t& name_text(counted_string_t& out, int32_t id, int32_t ignored) = 0;
    virtual bool can_use_skill(int32_t skill) = 0;
    virtual result_id use_skill(int32_t skill, int32_t target) = 0;
    virtual counted_string_t& record_text(counted_string_t& out, int32_t record) = 0;
    virtual bool command_allowed_ex(int32_t command) = 0;
    virtual result_id player_command(int32_t a, int32_t b, int32_t c) = 0;
    virtual result_id use_skill_ex(int32_t skill, int32_t target) = 0;

    // ---- item lists (31 to 38) ----
    virtual bool can_add_item(const data::item_t& item) = 0;
    virtual result_id add_item(const data::item_t& item) = 0;
    virtual bool can_remove_entry(data::item_list_t& list, int32_t index) = 0;
    virtual count_result_t& consume_entry(count_result_t& out, data::item_list_t& list, int32_t index,
                                          int32_t count) = 0;
    virtual bool can_change_plus(data::item_list_t& list, int32_t index, int32_t delta) = 0;
    virtual count_result_t& change_plus(count_result_t& out, data::item_list_t& list, int32_t index,
                                        int32_t delta) = 0;
    virtual bool can_move_entry(data::item_list_t& destination, data::item_list_t& source, int32_t index) = 0;
    virtual result_id move_entry_units(data::item_list_t& destination, data::item_list_t& source,
                                       int32_t index, bool all) = 0;

    // ---- belongings rows (39 to 54) ----
    virtual bool has_active_unit() = 0;
    virtual bool can_select_unit(int32_t unit_id) = 0;
    virtual bool entry_range_check(int32_t index, int32_t mode) = 0;
    virtual bool entry_range_check_ex(int32_t index, int32_t mode) = 0;
    virtual bool can_use_entry(int32_t index) = 0;
    virtual int32_t entry_use_rank(int32_t index) { return can_use_entry(index) ? 1 : 0; }
    virtual bool entry_allowed(int32_t index, int32_t mode) = 0;
    virtual bool can_equip_entry(int32_t index, bool allow_bound) = 0;
    virtual bool can_unequip_entry(int32_t index, bool allow_bound) = 0;
    virtual bool can_place_entry(int32_t index) = 0;
    virtual result_id use_entry(int32_t index, int32_t ignored, int32_t target, int32_t context) = 0;
    virtual result_id entry_command_a(int32_t a, int32_t b, int32_t c) = 0;
    virtual result_id player_command_ex(int32_t a, int32_t b, int32_t c) = 0;
    virtual result_id equip_entry(int32_t index, int32_t ignored) = 0;
    virtual result_id unequip_entry(int32_t index) = 0;
    virtual result_id place_entry(int32_t a, int32_t b) = 0;

    // ---- dungeon queries, commands and notifications (55 to 70) ----
    virtual bool dungeon_query_55(int32_t a) = 0;
    virtual bool dungeon_query_56(int32_t a) = 0;
    virtual bool dungeon_query_57(int32_t a) = 0;
    virtual bool dungeon_query_58(int32_t a) = 0;
    virtual bool dungeon_query_59(int32_t a) = 0;
    virtual bool dungeon_query_60(int32_t a) = 0;
    virtual bool dungeon_query_61(int32_t a) = 0;
    virtual result_id dungeon_command_62(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
    virtual result_id dungeon_command_63(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
    virtual result_id player_skill_command(int32_t a, int32_t b, int32_t c) = 0;
    virtual result_id dungeon_command_65(int32_t a, int32_t b, int32_t c) = 0;
    virtual result_id dungeon_command_66(int32_t a, int32_t b) = 0;
    virtual result_id dungeon_command_67(int32_t a, int32_t b, int32_t c) = 0;
    virtual result_id dungeon_command_68(int32_t a) = 0;
    virtual void dungeon_notification_69(int32_t a, int32_t b) = 0;
    virtual void dungeon_notification_70(int32_t a) = 0;
};

}  // namespace camp
}  // namespace quenlow
