/*
 * Connects command codes and requests from other parts of the camp to the concrete menu classes.
 * command_plugin builds the plugin for a code, and install_menu_makers stores that function,
 * open_lower_menu and several lambdas in the tables behind place_makers(), valet_menu_makers() and
 * option_menu_makers(). Callers that go through those tables need not know the menu classes, but
 * they find these entries only after install_menu_makers has run.
 */
#include "camp/menus/menu_makers.h"

#include "camp/itemlike/itemlike.h"
#include "camp/menus/belongings_menu.h"
#include "camp/menus/key_config_menus.h"
#include "camp/menus/lower_menu.h"
#include "camp/menus/options_menus.h"
#include "camp/menus/refine_menu.h"
#include "camp/menus/shop_menus.h"
#include "camp/menus/shortcuts_menu.h"
#include "camp/menus/skill_menus.h"
#include "camp/menus/storage_menus.h"
#include "camp/menus/tool_menus.h"
#include "camp/menus/valet_menus.h"
#include "camp/menus/youkon_sub_menu.h"
#include "camp/menus/youriki_menus.h"
#include "camp/places/places.h"
#include "camp/viewers/status_viewer.h"

namespace quenlow::camp {

// Builds a new plugin on each call and passes its ownership to the caller.
std::unique_ptr<itemlike_plugin_t> command_plugin(system_t& system, int32_t code) {
    switch (code) {
        case kCommandBelongings:
        case kCommandBelongingsBack:
            // Both codes build the same plugin class; the code goes along so that the plugin can
            // tell them apart.
            return std::make_unique<belongings_menu_t::plugin_t>(&system, code);
        case kCommandSell:
            // Sale and exchange share sell_menu_t and differ only in the number passed, 0 here and
            // 2 for the exchange.
            return std::make_unique<sell_menu_t::plugin_t>(&system, 0);
        case kCommandExchange:
            return std::make_unique<sell_menu_t::plugin_t>(&system, 2);
        case kCommandBuy:
            return std::make_unique<buy_menu_t::plugin_t>(&system);
        case kCommandRefine:
            // Goes through a helper rather than make_unique, because the helper also attaches the
            // status viewer's remark when there is one.
            return make_refine_plugin(system);
        case kCommandEntrust:
            return std::make_unique<entrust_menu_t::plugin_t>(&system);
        case kCommandWithdraw:
            return std::make_unique<withdraw_menu_t::plugin_t>(&system);
        case kCommandDelivery:
            return std::make_unique<delivery_menu_t::plugin_t>(&system);
        case kCommandAppraise:
            return std::make_unique<appraise_menu_t::plugin_t>(&system, kPlaceAppraisalTool, 0);
        case kCommandTransfer:
            return std::make_unique<transfer_menu_t::plugin_t>(&system, kPlaceTransferTool, 0);
        case kCommandSkills:
            return std::make_unique<skill_menu_t::plugin_t>(&system);
        case kCommandDevil:
            return std::make_unique<devil_menu_t::plugin_t>(&system);
        case kCommandRepos:
            return std::make_unique<repos_menu_t::plugin_t>(&system);
        case kCommandShortcuts:
            return std::make_unique<shortcuts_menu_t::plugin_t>(&system);
        case kCommandYouriki:
            return std::make_unique<youriki_menu_t::plugin_t>(&system);
        case kCommandBuildUp:
            return std::make_unique<buildup_menu_t::plugin_t>(&system);
        case kCommandYoukon:
            return std::make_unique<youkon_menu_t::plugin_t>(&system);
        case kCommandSummon:
            return make_summon_command_plugin(system);
        default:
            return nullptr;
    }
}

// Each assignment overwrites its slot, so a second call leaves the same makers in place. The
// lambdas capture nothing and can therefore be kept for any length of time.
void install_menu_makers() {
    place_makers().status_viewer = [](system_t& system) -> std::shared_ptr<base_viewer_t> {
        return make_pre_shared<status_viewer_t>(&system);
    };
    place_makers().command_plugin = command_plugin;
    // This maker passes a shortcut number on, while the kCommandShortcuts case above builds the
    // same plugin without one.
    place_makers().shortcuts_plugin = [](system_t& system,
                                         int32_t number) -> std::unique_ptr<itemlike_plugin_t> {
        return std::make_unique<shortcuts_menu_t::plugin_t>(&system, number);
    };
    // Stored as it is: open_lower_menu plays its own sounds and reports by its bool whether the
    // menu opened.
    place_makers().underfoot_menu = open_lower_menu;
    // The list's own system and path are passed on, so the sub menu is created beneath that list.
    valet_menu_makers().youkon_sub_menu = [](itemlike_menu_t& list,
                                             int32_t valet) -> std::shared_ptr<menu_node_t> {
        return make_menu<youkon_sub_menu_t>(list.system, list.path, valet);
    };
    option_menu_makers().config_menu = [](system_t* camp,
                                          const node_path_t& path) -> std::shared_ptr<menu_node_t> {
        return make_menu<config_menu_t>(camp, path);
    };
    option_menu_makers().kc_reception = [](system_t* camp, const node_path_t& path, int32_t kind,
                                           int32_t target) -> std::shared_ptr<menu_node_t> {
        return make_menu<kc_reception_node_t>(camp, path, kind, target);
    };
}

}  // namespace quenlow::camp
