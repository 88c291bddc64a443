/*
 * Gives the places their command lists, side parts and shop stock, and runs the command menu they
 * share. Starting such a place builds the menu, whose constructor opens the window; opening calls
 * back into the place's `list_commands`, and a chosen line goes through `on_decide` to saving,
 * loading, the title or a list plugin. Work done elsewhere is reached through the hooks in
 * `place_makers` and `camp_system_link`, which may be empty and are tested before use. A shop, a
 * refinery and a script's rest camp remember what happened and write it to the script variable
 * "Result" in their destructors.
 */
#include "camp/places/places.h"

#include <algorithm>

#include "battle/hud/message_box.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/system/floor_setup.h"
#include "camp/itemlike/itemlike.h"
#include "camp/itemlike/menu_fills.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/descriptions.h"
#include "camp/viewers/youkon_viewer.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "engine/script/LuaScript.h"
#include "engine/script/game_variables.h"
#include "menu/widget/menu.h"
#include "menu/widget/shapes.h"
#include "olib/any.h"
#include "olib/checked_format.h"
#include "scenario/scene_services.h"

namespace quenlow::camp {

namespace places_local {

// Splits the ids given to a shop: from this value up an id names one unit, below it a group of
// units in a shop table.
constexpr int32_t kFirstGameId = 0x1000000;

// A text whose `c_str()` is null becomes an empty string instead of being converted.
std::string variant_text(int32_t id, int32_t variant) {
    const counted_string_t& text = battle::get_bt_text_variant(0, id, variant);
    return text.c_str() ? text.to_std_string() : std::string();
}

// Called from the places' destructors, so the script's variable changes when the last owner lets
// the place go, not when a trade is made.
void write_result(int32_t value) {
    SetNamedVar("Result", value);
}

// A dungeon whose scripts turned its saving off takes neither the automatic save nor
// the interrupt save, whatever the save switch says.
bool dungeon_saves() {
    const battle::battle_system_t* dungeon = battle::battle_system();
    return dungeon == nullptr || !dungeon->state.save_disabled;
}

// A record holds its key at byte 0 and four unit ids at bytes 4, 8, 12 and 16. A zero id is an
// empty slot and does not end the record, and an id with no unit is dropped. The scan goes on
// after a match, so several records with the same key add up to one group.
template <class Table>
void append_group(Table& table, int32_t key, std::vector<const info::unitinf_t*>& out) {
    for (const auto& record : table) {
        if (record.read_i32(0) != key) continue;
        for (std::size_t k = 1; k <= 4; ++k) {
            const int32_t id = record.read_i32(4 * k);
            if (id == 0) continue;
            if (const info::unitinf_t* unit = find_unitinf(id)) out.push_back(unit);
        }
    }
}

}  // namespace places_local

// One shared table, created on first use. An empty maker means the feature is not available, and
// callers then refuse or leave the part out.
place_makers_t& place_makers() {
    static place_makers_t makers;
    return makers;
}

camp_system_link_t& camp_system_link() {
    static camp_system_link_t link;
    return link;
}

// ---- parts and the first menu ---------------------------------------------------------------

void command_facilitator_t::make_status_part(std::shared_ptr<base_viewer_t>& out, system_t& system) {
    out = place_makers().status_viewer ? place_makers().status_viewer(system) : nullptr;
}

void command_facilitator_t::start(system_t& system) {
    auto menu = make_menu<place_command_menu_t>(&system);
    if (!menu || !menu->window) {
        play_sound("se003");
        if (menu) menu->close();
    }
}

void static_money_facilitator_t::make_place_part(std::shared_ptr<base_viewer_t>& out, system_t& system) {
    out = make_pre_shared<static_money_viewer_t>(&system, 0.0f);
}

void dynamic_money_facilitator_t::make_place_part(std::shared_ptr<base_viewer_t>& out, system_t& system) {
    out = make_pre_shared<dynamic_money_viewer_t>(&system, currency, 0.0f);
}

void static_youkon_facilitator_t::make_place_part(std::shared_ptr<base_viewer_t>& out, system_t& system) {
    out = make_pre_shared<static_youkon_viewer_t>(&system);
}

void dynamic_youkon_facilitator_t::make_place_part(std::shared_ptr<base_viewer_t>& out, system_t& system) {
    out = make_pre_shared<dynamic_youkon_viewer_t>(&system);
}

// A missing maker, a maker that returns no plugin and a menu that got no window all end the same
// way, with "se003" and no menu left open. A chosen row is handled by its own `act`.
void shortcut_t::start(system_t& system) {
    std::unique_ptr<itemlike_plugin_t> plugin;
    if (place_makers().shortcuts_plugin) plugin = place_makers().shortcuts_plugin(system, number);
    std::shared_ptr<itemlike_menu_t> menu;
    if (plugin) {
        itemlike_menu_t::options_t options;
        options.decide = [](itemlike_menu_t& m, menu2::CMenu2Item* item, const itemlike_data_t& row,
                            inputter::state_t& state,
                            bool repeat) { return row.act(m, item, state, repeat); };
        menu =
            make_pre_shared<itemlike_menu_t>(&system, node_path_t{}, std::move(plugin), std::move(options));
    }
    if (!menu || !menu->window) {
        play_sound("se003");
        if (menu) menu->close();
    }
}

// ---- the places' commands -------------------------------------------------------------------

void storage_t::list_commands(io_t&, bool, const add_command_t& add) {
    add(kCommandEntrust, true, kTradeColour);
    add(kCommandWithdraw, true, kTradeColour);
    add(kCommandBelongingsBack, true, kPlainColour);
    add(kCommandClose, true, kPlainColour);
}

void delivery_t::list_commands(io_t&, bool, const add_command_t& add) {
    add(kCommandDelivery, true, kTradeColour);
    add(kCommandBelongingsBack, true, kPlainColour);
    add(kCommandClose, true, kPlainColour);
}

shop_t::shop_t(int32_t mode, const std::vector<int32_t>& ids)
    : dynamic_money_facilitator_t(mode), trade_mode(mode), stock(build_shop_stock(mode, ids)) {
    outside_battle = true;
}

// The two outcomes are added as bits: 0 nothing, 1 sold, 2 bought, 3 both. A shop that never got a
// camp still writes its 0 here.
shop_t::~shop_t() {
    places_local::write_result((sold ? 1 : 0) + (bought ? 2 : 0));
}

void shop_t::list_commands(io_t&, bool, const add_command_t& add) {
    if (trade_mode == 0) {
        add(kCommandSell, true, kTradeColour);
        add(kCommandBuy, true, kTradeColour);
    } else if (trade_mode == 1 || trade_mode == 2) {
        add(kCommandExchange, true, kTradeColour);
    }
    add(kCommandBelongingsBack, true, kPlainColour);
    add(kCommandClose, true, kPlainColour);
}

refinery_t::~refinery_t() {
    places_local::write_result(refined ? 1 : 0);
}

void refinery_t::list_commands(io_t&, bool, const add_command_t& add) {
    add(kCommandRefine, true, kTradeColour);
    add(kCommandBuy, true, kTradeColour);
    add(kCommandBelongingsBack, true, kPlainColour);
    add(kCommandClose, true, kPlainColour);
}

camp_t::camp_t(int32_t parameter) {
    drive_script = outside_battle = parameter == 0;
    // From the first rest camp on, menu windows frost what lies behind them.
    widget::game_scene_flag = true;
}

camp_t::~camp_t() {
    if (outside_battle) places_local::write_result(result);
}

// The pointer leads into the place's own `pending`, so it must not outlive the place, and its
// contents change when the command list is built again.
io_t::foot_info_t* camp_t::pending_results() {
    return pending.items.empty() && pending.objects.empty() ? nullptr : &pending;
}

void camp_t::list_commands(io_t& io, bool, const add_command_t& add) {
    if (!io.in_dungeon()) {
        add(kCommandBelongings, true, kPlainColour);
        add(kCommandOptions, true, kPlainColour);
        add(kCommandSave, static_cast<bool>(::systemFlags[1]), kPlainColour);
        add(kCommandLoad, static_cast<bool>(::systemFlags[0]), kPlainColour);
        return;
    }
    // Must come before the underfoot line is added, because `pending_results` decides from what
    // this call fills in.
    io.object_at_feet(pending);
    // The last line depends on the save switch: a full save when it is on, the interrupt save that
    // leads back to the title when it is off. Either is greyed when the data forbids saving.
    const int32_t closing = ::systemFlags[1] ? kCommandSave : kCommandInterruptSave;
    const bool can_save = io.saving_allowed();
    add(kCommandBelongings, true, kPlainColour);
    add(kCommandUnderfoot, pending_results() != nullptr, kPlainColour);
    add(kCommandSkills, true, kPlainColour);
    const bool locked = io.floor_flag();
    add(kCommandDevil, !locked, locked ? kDisabledColour : kPlainColour);
    add(kCommandRepos, !locked, locked ? kDisabledColour : kPlainColour);
    add(kCommandOptions, true, kPlainColour);
    add(closing, can_save, can_save ? kPlainColour : kDisabledColour);
}

void barn_t::list_commands(io_t&, bool, const add_command_t& add) {
    add(kCommandBuildUp, true, kTradeColour);
    add(kCommandYoukon, true, kTradeColour);
    add(kCommandYouriki, true, kTradeColour);
    add(kCommandClose, true, kPlainColour);
}

// Mixes single units and whole groups in one list. In mode 0 the ids {5, 0x1000005} give the units
// of group 5 in `btShop` plus the unit 0x1000005, if it exists. In a mode other than 0, 1 or 2
// group ids add nothing.
std::vector<const info::unitinf_t*> build_shop_stock(int32_t mode, const std::vector<int32_t>& ids) {
    std::vector<const info::unitinf_t*> stock;
    for (const int32_t value : ids) {
        if (value >= places_local::kFirstGameId) {
            if (const info::unitinf_t* unit = find_unitinf(value)) stock.push_back(unit);
        } else if (mode == 0) {
            places_local::append_group(btShop, value, stock);
        } else if (mode == 1 || mode == 2) {
            places_local::append_group(btExchange, value, stock);
        }
    }
    // Sorting by address puts repeated units side by side, which `unique` needs; a unit named both
    // directly and through a group is then offered once.
    std::sort(stock.begin(), stock.end());
    stock.erase(std::unique(stock.begin(), stock.end()), stock.end());
    // The order the player sees is by the number at byte 64. Being stable, the sort leaves equal
    // units in address order.
    std::stable_sort(stock.begin(), stock.end(), [](const info::unitinf_t* a, const info::unitinf_t* b) {
        return a->read_i32(64) < b->read_i32(64);
    });
    return stock;
}

// ---- the command menu -----------------------------------------------------------------------

place_command_menu_t::place_command_menu_t(const std::shared_ptr<node_t>& self, system_t* camp)
    : command_menu_t(self, camp, node_path_t{}) {
    if (camp && camp->balloon_part && place && place->shows_help()) shown = camp->balloon_part->show();
    open();
}

// The list is built afresh at each opening, after `clear_results`, so results of an earlier visit
// do not linger. A place that is not a `command_facilitator_t`, or a menu without `io`, adds no
// lines.
void place_command_menu_t::open() {
    auto* commands = dynamic_cast<command_facilitator_t*>(place);
    window_options_t options;
    options.customise = [this, commands](widget::menu::menu_t& window) {
        if (commands == nullptr || io == nullptr) return;
        commands->clear_results();
        const bool two_saves = data::get_exist_section().size() >= 2;
        commands->list_commands(*io, two_saves, [&window](int32_t id, bool enabled, uint32_t colour) {
            add_command(window, id, enabled, colour);
        });
    };
    open_window_at(25, point_t{70, 133}, -1, -1, false, options);
}

void place_command_menu_t::on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny*, bool) {
    const any::CAny* value = window && item ? window->data_of_item(item) : nullptr;
    const int64_t* datum = value ? value->GetInt64() : nullptr;
    // A line's datum is its command id, and a value below 1 marks a refusal whose positive form
    // picks the text: -79 shows variant 3 of text 79. A line with no datum asks for text 0.
    if (datum == nullptr || *datum < 1) {
        // Not a command, or one that is not possible here: say why.
        play_sound("se003");
        state.input_allowed = 0;
        const int32_t code = datum ? static_cast<int32_t>(-*datum) : 0;
        if (system) Interface::make_notice_msgbox(*system, places_local::variant_text(code, 3), nullptr);
        return;
    }
    const auto code = static_cast<int32_t>(*datum);
    // Holds the menu until the function returns, since closing it through `handle_result` may drop
    // the last other reference.
    auto keep = pre_shared_from_this();
    switch (code) {
        case kCommandClose:
            on_cancel(state, false);
            return;
        case kCommandSave:
            save(state);
            return;
        case kCommandLoad:
            load(state);
            return;
        case kCommandInterruptSave:
            return_to_title(state);
            return;
        case kCommandUnderfoot:
            if (!place_makers().underfoot_menu) break;
            place_makers().underfoot_menu(*this, state);
            return;
        case kCommandOptions:
            if (!open_config_menu(*this, state)) break;
            play_sound("se001");
            return;
        default: {
            std::unique_ptr<itemlike_plugin_t> plugin;
            if (place_makers().command_plugin && system)
                plugin = place_makers().command_plugin(*system, code);
            if (!plugin) break;
            open_item_menu(*this, std::move(plugin), state);
            return;
        }
    }
    // Reached by `break` alone: the command is listed, but nothing could be opened for it.
    play_sound("se003");
    state.input_allowed = 0;
}

void place_command_menu_t::save(inputter::state_t& state) {
    const bool in_dungeon = io && io->in_dungeon();
    const bool switch_on = static_cast<bool>(::systemFlags[1]);
    // Inside a dungeon the scripts' ban on saving decides, outside it the save switch. The hook
    // gets true just for a dungeon with the switch on; outside, it gets false.
    if (((in_dungeon && places_local::dungeon_saves()) || (!in_dungeon && switch_on)) &&
        camp_system_link().save_point)
        camp_system_link().save_point(in_dungeon && switch_on);
    battle::autosave_pending = false;
    auto* rest = dynamic_cast<camp_t*>(place);
    // A rest camp opened by a script shows no save menu: it ends with result 1, which its
    // destructor hands to the script. `load` does the same with 2.
    if (rest && rest->outside_battle) {
        rest->result = 1;
        play_sound("se001");
        handle_result(6, state);
        return;
    }
    const bool opened = camp_system_link().open_save_menu && camp_system_link().open_save_menu();
    play_sound(opened ? "se001" : "se003");
    state.input_allowed = 0;
}

void place_command_menu_t::load(inputter::state_t& state) {
    auto* rest = dynamic_cast<camp_t*>(place);
    if (rest && rest->outside_battle) {
        rest->result = 2;
        play_sound("se001");
        handle_result(6, state);
        return;
    }
    const bool opened = camp_system_link().open_load_menu && camp_system_link().open_load_menu();
    play_sound(opened ? "se001" : "se003");
    state.input_allowed = 0;
}

void place_command_menu_t::return_to_title(inputter::state_t& state) {
    state.input_allowed = 0;
    // Settled before the question is asked and captured, so the answer acts on the state the
    // player was asked about.
    const bool interrupt = io && io->in_dungeon() && places_local::dungeon_saves();
    // Leaving the dungeon without its interrupt save would lose the expedition.
    if (!system || (interrupt && !camp_system_link().interrupt_save)) {
        play_sound("se003");
        return;
    }
    // The answer may arrive after the menu is gone, so the callbacks hold it weakly and skip
    // closing it if it no longer exists.
    std::weak_ptr<node_t> weak = weak_from_this();
    system_t* camp = system;
    auto answered = [weak, camp, interrupt](bool yes) {
        if (!yes) return;
        if (interrupt && camp_system_link().interrupt_save) {
            const std::string floor = battle::btl_get_floor_name_ex(data::get_ivalue(7));
            std::string comment;
            const std::string format = camp_text(142);
            // Text 33 stands in when the floor has no name or text 142 cannot be formatted with a
            // single string.
            if (floor.empty() || !checked_format(comment, format.c_str(), "s", floor.c_str()))
                comment = camp_text(33);
            camp_system_link().interrupt_save(comment);
        }
        battle::autosave_pending = false;
        auto finish = [weak] {
            if (auto node = std::dynamic_pointer_cast<menu_node_t>(weak.lock())) {
                inputter::state_t state;
                node->handle_result(6, state);
            }
            // The engine is started before the frame is pushed; if the push fails, the restart
            // hook is the other way back to the title.
            StartScriptEngine();
            if (!PushScriptFrame("battle", "return_title", ": CallScript:")) {
                if (camp_system_link().restart) camp_system_link().restart();
            }
        };
        // Without its text the notice shows nothing and never closes: go at once.
        if (Interface::make_notice_msgbox(*camp, camp_text(46), finish).expired()) finish();
    };
    // An expired handle means the question was not shown, so no answer will come and "se003" is
    // played.
    const bool asked =
        !Interface::make_query_msgbox(*system, camp_text(44), camp_text(45), answered, false).expired();
    play_sound(asked ? "se001" : "se003");
}

void place_command_menu_t::on_cancel(inputter::state_t& state, bool) {
    play_sound("se002");
    handle_result(6, state);
}

void place_command_menu_t::on_cursor(menu2::CMenu2Item* item, parts_t& parts) {
    const int32_t command = window ? command_of(*window, item) : 0;
    if (command != 0 && shown && system && system->balloon_part)
        parts.push_back(describe_help(*system->balloon_part, command));
}

}  // namespace quenlow::camp
