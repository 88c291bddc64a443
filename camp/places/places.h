// The camp's places: what one visit offers. Each place says which blocks stand
// beside the menus (the status block, a money or youkon block, the balloon), which
// menu opens first and which commands the command menu lists, and, for the places a
// script opened, what the script's "Result" holds when the place goes.
//
//   rest camp (`camp_t`)   in the dungeon or at the camp; Result 0, 1 save, 2 load
//                          when a script opened it
//   shop (`shop_t`)        trade mode 0 money, 2 exchange; Result 1 sold + 2 bought
//   refinery               Result 1 when something was refined
//   storage, delivery box, barn, shortcut keys (the dungeon's)  no Result
//
// Places are held by the camp core and made by the camp's starters. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camp/core/menu_tree.h"
#include "data/camp_io.h"

namespace quenlow::info {
struct unitinf_t;
}

namespace quenlow::camp {

class itemlike_plugin_t;

inline constexpr uint32_t kTradeColour = 0xFFFFFF00u;
inline constexpr uint32_t kPlainColour = 0xFFFFFFFFu;
inline constexpr uint32_t kDisabledColour = 0xFF808080u;

// Command ids of the command menus (their texts are texts of group 0).
enum command_id_t : int32_t {
    kCommandBelongings = 47,
    kCommandBelongingsBack = 48,
    kCommandUnderfoot = 49,
    kCommandSkills = 50,
    kCommandDevil = 51,
    kCommandLoad = 54,
    kCommandSave = 55,
    kCommandInterruptSave = 56,
    kCommandClose = 57,
    kCommandRefine = 58,
    kCommandSell = 59,
    kCommandBuy = 60,
    kCommandEntrust = 61,
    kCommandWithdraw = 62,
    kCommandDelivery = 63,
    kCommandShortcuts = 64,
    kCommandExchange = 66,
    kCommandBuildUp = 67,
    kCommandYoukon = 72,
    kCommandRepos = 78,
    kCommandYouriki = 79,
    kCommandOptions = 86,
    kCommandAppraise = 105,
    kCommandTransfer = 108,
};

// The tools the place commands 105 and 108 look for in the belongings.
inline constexpr int32_t kPlaceAppraisalTool = 0x06200008;
inline constexpr int32_t kPlaceTransferTool = 0x0620001F;

// (text id, enabled, colour) of one command row.
using add_command_t = std::function<void(int32_t text_id, bool enabled, uint32_t colour)>;

// What the camp's places ask of later menus and blocks; empty slots leave the part
// out (no status block) or refuse the menu ("se003").
struct place_makers_t {
    std::function<std::shared_ptr<base_viewer_t>(system_t&)> status_viewer;
    // The shortcut slots' list behaviour for a shortcut number.
    std::function<std::unique_ptr<itemlike_plugin_t>(system_t&, int32_t number)> shortcuts_plugin;
    // The list a command of the command menu opens (null: not one of the lists).
    std::function<std::unique_ptr<itemlike_plugin_t>(system_t&, int32_t command)> command_plugin;
    // Command 49: the menu of what lies at the feet, below the command menu (it plays
    // its own sound).
    std::function<bool(menu_node_t& parent, inputter::state_t& state)> underfoot_menu;
};
place_makers_t& place_makers();

// What the command menu needs of the save screens, the save files and the window,
// which lie above the camp; an empty slot refuses its command ("se003").
struct camp_system_link_t {
    // True when the screen opened (none was open).
    std::function<bool()> open_save_menu;
    std::function<bool()> open_load_menu;
    // The save point the save screen writes, named after the place ("*" and the
    // dungeon's caption) or not.
    std::function<void(bool named)> save_point;
    // The dungeon's interrupt save with its comment.
    std::function<void(const std::string& comment)> interrupt_save;
    // The window's restart command, when the script cannot take the game to the title.
    std::function<void()> restart;
};
camp_system_link_t& camp_system_link();

// A place whose first menu is the command menu.
class command_facilitator_t : public facilitator_t {
public:
    void make_status_part(std::shared_ptr<base_viewer_t>& out, system_t& system) override;
    void start(system_t& system) override;
    // The command menu's rows in order; `two_saves` (two or more saved games exist)
    // is asked of no place.
    virtual void list_commands(io_t& io, bool two_saves, const add_command_t& add) = 0;
    // The lists found around the player (the rest camp in the dungeon), or null.
    virtual io_t::foot_info_t* pending_results() { return nullptr; }
    virtual void clear_results() {}
};

class static_money_facilitator_t : public command_facilitator_t {
public:
    void make_place_part(std::shared_ptr<base_viewer_t>& out, system_t& system) override;
};

class dynamic_money_facilitator_t : public command_facilitator_t {
public:
    explicit dynamic_money_facilitator_t(int32_t shown_currency) : currency(shown_currency) {}
    void make_place_part(std::shared_ptr<base_viewer_t>& out, system_t& system) override;
    int32_t currency;
};

class static_youkon_facilitator_t : public command_facilitator_t {
public:
    void make_place_part(std::shared_ptr<base_viewer_t>& out, system_t& system) override;
};

class dynamic_youkon_facilitator_t : public command_facilitator_t {
public:
    void make_place_part(std::shared_ptr<base_viewer_t>& out, system_t& system) override;
};

// The places a script opens are marked so (the camp hooks no battle beneath them).
class storage_t : public static_money_facilitator_t {
public:
    storage_t() { outside_battle = true; }
    void list_commands(io_t& io, bool two_saves, const add_command_t& add) override;
};

class delivery_t : public static_money_facilitator_t {
public:
    delivery_t() { outside_battle = true; }
    void list_commands(io_t& io, bool two_saves, const add_command_t& add) override;
};

class shop_t : public dynamic_money_facilitator_t {
public:
    // The stock of game ids and group keys of "btShop" (mode 0) or "btExchange" (1, 2).
    shop_t(int32_t mode, const std::vector<int32_t>& ids);
    ~shop_t() override;
    void list_commands(io_t& io, bool two_saves, const add_command_t& add) override;

    int32_t trade_mode;
    bool sold = false;
    bool bought = false;
    std::vector<const info::unitinf_t*> stock;
};

class refinery_t : public dynamic_money_facilitator_t {
public:
    refinery_t() : dynamic_money_facilitator_t(0) { outside_battle = true; }
    ~refinery_t() override;
    void list_commands(io_t& io, bool two_saves, const add_command_t& add) override;

    bool refined = false;
};

class camp_t : public static_youkon_facilitator_t {
public:
    // Parameter 0: opened by a script, which keeps running beneath the camp.
    explicit camp_t(int32_t parameter);
    ~camp_t() override;
    bool shows_help() override { return false; }
    void list_commands(io_t& io, bool two_saves, const add_command_t& add) override;
    io_t::foot_info_t* pending_results() override;
    void clear_results() override { pending = {}; }

    int32_t result = 0;
    io_t::foot_info_t pending;
};

class barn_t : public dynamic_youkon_facilitator_t {
public:
    barn_t() { outside_battle = true; }
    void list_commands(io_t& io, bool two_saves, const add_command_t& add) override;
};

// The dungeon's shortcut keys: the shortcut slots' list, no command menu.
class shortcut_t : public facilitator_t {
public:
    explicit shortcut_t(int32_t shortcut_number) : number(shortcut_number) {}
    void start(system_t& system) override;
    int32_t number;
};

// The shop's stock: game ids as they are, group keys through the trade mode's table;
// each record once, ordered by its sort number.
std::vector<const info::unitinf_t*> build_shop_stock(int32_t mode, const std::vector<int32_t>& ids);

// The command menu of a place: its rows come from the place's list. Commands whose
// menus are not there yet are refused ("se003").
class place_command_menu_t : public command_menu_t {
public:
    place_command_menu_t(const std::shared_ptr<node_t>& self, system_t* camp);

    void open() override;
    void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool repeat) override;
    void on_cancel(inputter::state_t& state, bool repeat) override;
    void on_cursor(menu2::CMenu2Item* item, parts_t& parts) override;

    // Save (55) and load (54): a script's rest camp outside the dungeon ends with its
    // result (1 save, 2 load); elsewhere the save or load screen opens.
    void save(inputter::state_t& state);
    void load(inputter::state_t& state);
    // Asks, then (after the dungeon's interrupt save) takes the game to the title.
    void return_to_title(inputter::state_t& state);

    std::shared_ptr<void> shown;  // the balloon's show token while the menu lives
};

}  // namespace quenlow::camp
