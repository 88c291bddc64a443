// The dungeon's menu of what lies at the player's feet: one floor item, or, when
// there is none, one trap. Its first row names the object; below it the commands that
// apply (use or equip, the three throws, pick up, swap; for a trap, acting on it),
// each greyed when the game-data interface refuses it. A decided command runs on the
// floor object, or opens the belongings to choose what to combine it with; an action
// that did something saves the dungeon at once. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/core/menu_tree.h"
#include "data/camp_io.h"

namespace quenlow::camp {

class lower_menu_t : public menu_node_t {
public:
    lower_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp, const node_path_t& parent_path,
                 const io_t::foot_info_t& lists);

    void open() override;
    void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool repeat) override;
    void on_cursor(menu2::CMenu2Item* item, parts_t& parts) override;
    // An equipment floor item rebuilds the menu (its equip line follows the player);
    // otherwise only the detail parts are renewed.
    void on_switch_player(int32_t player_id) override;

    // The command's action; -1 when refused. `play` is cleared by an action that plays
    // its own sound; `opened` is set when a list opened instead.
    int32_t run(int32_t command, inputter::state_t& state, bool& play, bool& opened);

    std::shared_ptr<const data::item_t> floor_item;
    const info::unitinf_t* trap = nullptr;
    std::shared_ptr<void> balloon_part;
    std::shared_ptr<void> item_text_part;
    bool refresh_on_switch = true;
    point_t position;
};

// Command 49 of the command menu: the menu over the place's lists of what lies at the
// feet. True when it opened ("se001"); "se003" without lists or a window.
bool open_lower_menu(menu_node_t& parent, inputter::state_t& state);

}  // namespace quenlow::camp
