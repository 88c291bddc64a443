// The refinery's list: the belongings, with the weapons that can be raised shown
// white. A decided weapon opens the levels window beside it: one line per number of
// levels the money allows (the total price of each), the cursor on the most; a
// decided line raises the weapon, pays through the money block and flashes the
// screen. Rows that cannot be raised open the window with the reason instead.
//
// Level i costs T[i] of the plus price table; below level 0 each step costs T[0] (or
// T[1] when T[0] is 0). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "camp/itemlike/item_rows.h"

namespace quenlow::camp {

// Steps -> money change (minus the total price) for raising an item at plus value
// `plus` with `money`; every level when `all_levels`. False when the item cannot be
// raised at all (no record, no table, at the top level).
bool refine_options(std::map<int32_t, int32_t>& out, const data::item_t& item, int64_t money,
                    bool all_levels);

class refine_menu_t : public itemlike_submenu_t {
public:
    class data_t : public belongings_item_data_t {
    public:
        using belongings_item_data_t::belongings_item_data_t;
        bool is_enabled() const override { return true; }
        // White for a weapon that can be raised by one, grey otherwise.
        uint32_t text_colour(bool enabled) const override;
        void show_detail(parts_t& parts, int32_t mode) const override;
        void show_detail_default(parts_t& parts) const override { show_detail(parts, 1); }
        int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                    bool repeat) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

        bool raisable() const;
    };

    class plugin_t : public belongings_plugin_t {
    public:
        explicit plugin_t(system_t* camp) : belongings_plugin_t(camp) {}
        void window_position(point_t& out) override;
        void title(std::string& out) override;
        bool has_back_row() override { return true; }
        // The levels of a row open over the list's right edge.
        float sub_window_inset() override { return kCascadeInset; }
        std::shared_ptr<const itemlike_data_t> make_row(const data::item_t& item, int32_t index) override {
            return std::make_shared<data_t>(system, item, index);
        }

        std::shared_ptr<void> remark;  // the status block's underline while the list lives
    };

    refine_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp, const node_path_t& parent_path,
                  const itemlike_data_t& decided);

    void open() override;
    int32_t translate_input(int32_t id, bool repeated, bool from_pointer) override;
    void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool repeat) override;
    void on_cursor(menu2::CMenu2Item* item, parts_t& parts) override;

    std::map<int32_t, int32_t> options;
    const data_t* refine_row = nullptr;
    point_t position;
    std::shared_ptr<void> item_part;
    int32_t message = 0;  // the reason shown instead of levels (0: levels)
};

// The refine list for the command menu, with the status block's underline on the
// value the active player's weapon raises.
std::unique_ptr<itemlike_plugin_t> make_refine_plugin(system_t& system);

}  // namespace quenlow::camp
