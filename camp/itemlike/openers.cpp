/*
 * Implements the service interface through which menus are made from a chain of open nodes. Each
 * maker finds the newest live menu in the chain, takes its path as the parent path, builds the new
 * menu and returns it if it got a window, else closes it and returns null. The config and key
 * reception makers come from a shared table of functions that has to be filled first; installing
 * the services just publishes a pointer.
 */
#include <memory>

#include "camp/itemlike/itemlike.h"
#include "menu/widget/menu.h"

namespace quenlow::camp {

namespace openers_local {

// The newest menu node of the chain: the parent of what it opens.
std::shared_ptr<menu_node_t> chain_parent(const menu_chain_t& chain) {
    // Goes from the newest entry to the oldest and skips entries that have expired or are not menu
    // nodes. With none left the result is null, and the callers use an empty path.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto opener = it->lock())
            if (auto* node = dynamic_cast<menu_node_t*>(opener.get()))
                if (auto parent = std::dynamic_pointer_cast<menu_node_t>(node->weak_from_this().lock()))
                    return parent;
    return nullptr;
}

// The camp's side of the engine's openers.
class camp_openers_t : public camp_services_i {
public:
    window_cursor_t read_window_cursor(const widget::menu::menu_t& window) override {
        // The window's accessors are called through a non-const reference; nothing is set here.
        auto& w = const_cast<widget::menu::menu_t&>(window);
        return {w.get_scroll(), w.grid().GetCursor().row};
    }
    // The plugin is moved out of the caller's pointer, which is null afterwards even when the menu
    // gets no window and null is returned.
    std::shared_ptr<suicider::node_t> make_itemlike_menu(system_t* camp, const menu_chain_t& chain,
                                                         std::unique_ptr<plugin_t>& plugin) override {
        std::shared_ptr<menu_node_t> parent = chain_parent(chain);
        itemlike_menu_t::options_t options;
        // The row's answer is passed on unchanged, unlike in the delegating menu, which turns
        // answers other than -1 into 6.
        options.decide = [](itemlike_menu_t& menu, menu2::CMenu2Item* item, const itemlike_data_t& row,
                            inputter::state_t& state,
                            bool repeat) { return row.act(menu, item, state, repeat); };
        return opened_or_closed(make_pre_shared<itemlike_menu_t>(
            camp, parent ? parent->path : node_path_t{},
            std::unique_ptr<itemlike_plugin_t>(std::move(plugin)), std::move(options)));
    }
    std::shared_ptr<suicider::node_t> make_config_menu(system_t* camp, const menu_chain_t& chain) override {
        std::shared_ptr<menu_node_t> parent = chain_parent(chain);
        const auto& make = option_menu_makers().config_menu;
        return make ? opened_or_closed(make(camp, parent ? parent->path : node_path_t{})) : nullptr;
    }
    std::shared_ptr<suicider::node_t> make_kc_reception_node(system_t* camp, const menu_chain_t& chain,
                                                             int32_t mode, int32_t target_id) override {
        std::shared_ptr<menu_node_t> parent = chain_parent(chain);
        const auto& make = option_menu_makers().kc_reception;
        return make ? opened_or_closed(make(camp, parent ? parent->path : node_path_t{}, mode, target_id))
                    : nullptr;
    }

private:
    // A menu that got no window leaves the camp at once.
    static std::shared_ptr<suicider::node_t> opened_or_closed(const std::shared_ptr<menu_node_t>& menu) {
        if (menu && menu->window) return menu;
        if (menu) menu->close();
        return nullptr;
    }
};

}  // namespace openers_local

option_menu_makers_t& option_menu_makers() {
    // Built on the first call, so it can be filled during start-up whatever the order of static
    // initialisation.
    static option_menu_makers_t makers;
    return makers;
}

void install_camp_openers() {
    // Static storage keeps the object alive after this function returns, as the global pointer
    // goes on referring to it; a repeated call stores the same address.
    static openers_local::camp_openers_t openers;
    camp_services = &openers;
}

}  // namespace quenlow::camp
