#include "camp/menus/menu_makers.h"

#include "camp/menus/belongings_menu.h"
#include "camp/menus/shop_menus.h"
#include "camp/places/places.h"
#include "camp/viewers/status_viewer.h"

namespace quenlow::camp {

std::unique_ptr<itemlike_plugin_t> command_plugin(system_t& system, int32_t code) {
    switch (code) {
        case kCommandBelongings:
        case kCommandBelongingsBack:
            return std::make_unique<belongings_menu_t::plugin_t>(&system, code);
        case kCommandSell:
            return std::make_unique<sell_menu_t::plugin_t>(&system, 0);
        case kCommandExchange:
            return std::make_unique<sell_menu_t::plugin_t>(&system, 2);
        case kCommandBuy:
            return std::make_unique<buy_menu_t::plugin_t>(&system);
        default:
            return nullptr;
    }
}

void install_menu_makers() {
    place_makers().status_viewer = [](system_t& system) -> std::shared_ptr<base_viewer_t> {
        return make_pre_shared<status_viewer_t>(&system);
    };
    place_makers().command_plugin = command_plugin;
}

}  // namespace quenlow::camp
