// The camp's game-data interface: the one way the camp menus and the dungeon read
// and change the player's data (the active unit, its gauges, level and status
// block, the item lists with their checks, equipping and using items, and inside
// the dungeon the objects at the player's feet, range previews and commands).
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
#include <memory>
#include <vector>

#include "data/deviltry.h"
#include "data/items.h"
#include "olib/counted_string.h"

namespace quenlow {
namespace info {
struct master_entry_t;
struct skillinf_t;
struct unitinf_t;
}  // namespace info
namespace inputter {
struct state_t;
}
namespace data {
struct valet_record_t;
}

namespace camp {

class io_t {
public:
    // What an action asks of the camp's menus: 0 stay, 1 reopen the menu, 2 close it,
    // 3 close it and its parent, 4 close back to the menu the command menu opened, 5
    // close back to the command menu, 6 close every menu (the dungeon answers 6 once
    // the action became the player's turn), -1 nothing was done. The list checks
    // answer their reasons in the same type: 0 possible, 1 invalid item, 4 index
    // outside the list, 5 no room, 7 not equipment, 9 equipped and bound (and a few
    // operations their own: 4 the entry used up, 5 exchanged at the feet, 8 no unit).
    using result_id = int32_t;
    using stat_quad_t = std::array<double, 4>;

    // What lies at the player's cell: the floor items, and the records of the other
    // objects shown there.
    struct foot_info_t {
        std::vector<data::item_t> items;
        std::vector<const info::unitinf_t*> objects;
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
    struct skill_entry_t {
        const info::master_entry_t* entry = nullptr;
        bool usable = true;
    };
    // One owned valet: its record and whether it stands in the battle.
    struct valet_row_t {
        int32_t valet_id = 0;
        const data::valet_record_t* record = nullptr;
        int32_t reserved0 = 0;
        int32_t reserved1 = 0;
        int32_t unit_id = 0;
        bool present = false;
    };
    // The drawables of a skill's range on the floor (area, orange cells, yellow cells,
    // object markers, then an arrow); they draw while the preview is held.
    struct range_preview_t {
        std::shared_ptr<std::vector<std::shared_ptr<void>>> drawables;
        bool reaches_below = false;
    };
    struct count_result_t {
        result_id result = -1;
        int32_t count = 0;
    };

    // 0
    virtual ~io_t() = default;

    // ---- the place and the active player (1 to 11) ----
    virtual bool in_dungeon() = 0;
    virtual foot_info_t& object_at_feet(foot_info_t& out) = 0;
    virtual bool values_visible() = 0;
    virtual bool active_player_has_effect_37() { return false; }
    virtual bool floor_flag() { return false; }
    virtual bool saving_allowed() { return true; }
    virtual int32_t active_player() = 0;
    virtual hit_points_t& hp(hit_points_t& out) = 0;
    virtual magic_points_t& secondary_gauge(magic_points_t& out) = 0;
    virtual level_info_t& level_record(level_info_t& out) = 0;
    virtual stat_quad_t& base_status(stat_quad_t& out) = 0;

    // ---- status block (12 to 14) ----
    virtual status_block_t& status_block(status_block_t& out, const data::item_t* item, bool replace,
                                         int32_t colour) = 0;
    virtual status_block_t& status_block_copy(status_block_t& out, const data::item_t* item, bool replace,
                                              int32_t colour) {
        return status_block(out, item, replace, colour);
    }
    virtual status_block_t& get_status(status_block_t& out) { return status_block(out, nullptr, true, 0); }

    // ---- valets, skills and range previews (15 to 30) ----
    virtual std::vector<int32_t>& present_valets(std::vector<int32_t>& out) = 0;
    virtual int32_t present_valet_count() = 0;
    virtual std::vector<valet_row_t>& companions(std::vector<valet_row_t>& out) = 0;
    virtual bool is_valet_present(int32_t valet_id) = 0;
    virtual std::vector<skill_entry_t>& skill_list(std::vector<skill_entry_t>& out) = 0;
    virtual std::vector<deviltry_entry_t>& devil_list(std::vector<deviltry_entry_t>& out) = 0;
    virtual std::shared_ptr<void> own_cell_highlight() = 0;
    virtual range_preview_t& skill_preview(range_preview_t& out, const info::skillinf_t* skill,
                                           const info::skillinf_t* item_skill) = 0;
    virtual range_preview_t& item_preview(range_preview_t& out, const info::skillinf_t* skill,
                                          const info::skillinf_t* item_skill) = 0;
    virtual counted_string_t& skill_text(counted_string_t& out, int32_t skill_id,
                                         const info::skillinf_t* skill) = 0;
    virtual bool can_use_devil_skill(const info::skillinf_t* skill) = 0;
    virtual result_id use_devil_skill(const info::skillinf_t* skill, inputter::state_t& frame) = 0;
    virtual counted_string_t& skill_note(counted_string_t& out, const info::skillinf_t* skill) = 0;
    virtual bool can_use_skill(const info::skillinf_t* skill) = 0;
    virtual result_id summon(const info::skillinf_t* skill, int32_t use_value, inputter::state_t& frame) = 0;
    virtual result_id use_skill(const info::skillinf_t* skill, inputter::state_t& frame) = 0;

    // ---- item lists (31 to 38) ----
    virtual bool can_receive_item(const data::item_t& item) = 0;
    virtual result_id receive_item(const data::item_t& item) = 0;
    virtual bool can_take_entry(data::item_list_t& list, int32_t index) = 0;
    virtual count_result_t& take_items(count_result_t& out, data::item_list_t& list, int32_t index,
                                       int32_t count) = 0;
    virtual bool can_refine(data::item_list_t& list, int32_t index, int32_t delta) = 0;
    virtual count_result_t& refine(count_result_t& out, data::item_list_t& list, int32_t index,
                                   int32_t delta) = 0;
    // Whether the entry could move; nothing moves.
    virtual bool can_move_item(data::item_list_t& destination, data::item_list_t& source, int32_t index) = 0;
    virtual result_id move_item(data::item_list_t& destination, data::item_list_t& source, int32_t index,
                                bool all) = 0;

    // ---- the belongings (39 to 54) ----
    virtual bool has_active_player() = 0;
    virtual bool can_summon_valet(int32_t valet_id) = 0;
    virtual bool throw_range_clear(int32_t index, int32_t throw_type) = 0;
    virtual bool throw_range_marked(int32_t index, int32_t throw_type) = 0;
    virtual bool can_use_item(int32_t index) = 0;
    // 1 usable now, -1 usable but not now, 0 no use.
    virtual int32_t use_item_rank(int32_t index) { return can_use_item(index) ? 1 : 0; }
    virtual bool can_throw_item(int32_t index, bool returning) = 0;
    virtual bool can_equip(int32_t index, bool allow_bound) = 0;
    virtual bool can_unequip(int32_t index, bool allow_bound) = 0;
    virtual bool can_put_item(int32_t index) = 0;
    virtual result_id use_item(int32_t index, inputter::state_t& frame, const data::item_t* target,
                               const data::item_t* second) = 0;
    virtual result_id throw_item(int32_t index, inputter::state_t& frame, int32_t throw_type) = 0;
    virtual result_id use_item_direct(int32_t index, int32_t use_value, inputter::state_t& frame) = 0;
    virtual result_id equip(int32_t index, inputter::state_t& frame) = 0;
    virtual result_id unequip(int32_t index) = 0;
    // `done` is the caller's byte, cleared once the item lies on the floor.
    virtual result_id put_item(int32_t index, uint8_t& done) = 0;

    // ---- the player's feet, notices and the log (55 to 70) ----
    virtual bool can_use_floor_item(const data::item_t& item) = 0;
    virtual bool can_throw_floor_item(const data::item_t& item) = 0;
    virtual bool can_equip_floor_item(const data::item_t& item) = 0;
    virtual bool can_pick_up(const data::item_t& item) = 0;
    virtual bool can_swap_item(int32_t index) = 0;
    virtual bool can_swap_with_floor_item(const data::item_t& item) = 0;
    virtual bool can_act_on_trap(const info::unitinf_t* trap) = 0;
    virtual result_id use_skill_on_item(const data::item_t& item, inputter::state_t& frame,
                                        const data::item_t* target, const data::item_t* second) = 0;
    virtual result_id throw_floor_item(const data::item_t& item, inputter::state_t& frame,
                                       int32_t throw_type) = 0;
    virtual result_id use_floor_item(const data::item_t& item, int32_t use_value,
                                     inputter::state_t& frame) = 0;
    virtual result_id equip_floor_item(const data::item_t& item, int32_t use_value,
                                       inputter::state_t& frame) = 0;
    virtual result_id pick_up(const data::item_t& item, uint8_t& done) = 0;
    virtual result_id swap_item(const data::item_t& item, uint8_t& done, int32_t index) = 0;
    virtual result_id act_on_trap(const info::unitinf_t* trap) = 0;
    virtual void show_notice(const counted_string_t& text, int32_t box_parameter) = 0;
    virtual void show_message(const counted_string_t& text) = 0;
};

}  // namespace camp
}  // namespace quenlow
