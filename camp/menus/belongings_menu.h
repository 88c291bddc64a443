// The belongings menu: the player's belongings ("items") as a packed list, and for a
// decided row a small command window beside it with what applies to the item: use,
// equip or unequip, and inside the dungeon three ways of throwing and putting it down.
// Every command is listed; one that is not possible now is grey and, when decided,
// refused with its reason. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camp/itemlike/item_rows.h"

namespace quenlow::camp {

class belongings_menu_t : public itemlike_submenu_ex {
public:
    class data_t : public belongings_item_data_t {
    public:
        using belongings_item_data_t::belongings_item_data_t;
        int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                    bool repeat) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
    };

    class plugin_t : public belongings_plugin_t {
    public:
        // The title is the text of `title_id` (47 ends without the closing row).
        plugin_t(system_t* camp, int32_t title) : belongings_plugin_t(camp), title_id(title) {}
        void title(std::string& out) override;
        bool has_back_row() override { return title_id != 47; }
        // The commands of a row open over the list's right edge.
        float sub_window_inset() override { return kCascadeInset; }
        std::shared_ptr<const itemlike_data_t> make_row(const data::item_t& item, int32_t index) override {
            return std::make_shared<data_t>(system, item, index);
        }
        int32_t title_id;
    };

    belongings_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp,
                      const node_path_t& parent_path, const itemlike_data_t& row, int32_t row_on_screen);

    void open() override;
    int32_t run_command(int32_t command, inputter::state_t& input, bool repeat) override;
    void command_parts(int32_t command, parts_t& parts) override;

    const data_t* item = nullptr;
    point_t position;
    int32_t default_action = 0;  // 0 none, 1 equip, 2 unequip, 3 use
    int32_t row_on_screen = 0;
    std::shared_ptr<void> item_part;
    std::vector<std::pair<int32_t, bool>> commands;
};

// The y shift of a command window of `count` commands opened from visible row `row`
// (0 to 14): the lower the row, the further up the window opens.
int32_t command_window_shift(int32_t count, int32_t row);

// Uses belongings entry `index` (a copy of it in `item`) through the game-data
// interface; inside the dungeon its name goes into the turn's messages first.
int32_t use_carried_item(io_t& io, int32_t index, const data::item_t& item, inputter::state_t& input);

// Tints a list row with the green of a row whose sub-menu is open.
void tint_chosen_row(menu2::CMenu2Item* item);

// A list row's sub-menu has been made: when it got a window the list remembers its
// place, the row turns green and `sound` plays (0); otherwise the sub-menu goes and
// "se003" plays (-1).
int32_t row_submenu_opened(itemlike_menu_t& list, menu2::CMenu2Item* item,
                           const std::shared_ptr<menu_node_t>& sub, const char* sound);

}  // namespace quenlow::camp
