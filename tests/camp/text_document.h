// What the camp tests share: the battle-text document they write (groups of texts by
// id, each one string or a string and its variants) and the newest node of a type in
// the running camp.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "camp/core/system.h"
#include "camp/itemlike/itemlike.h"
#include "menu/widget/menu.h"
#include "olib/tagged_writer.h"

namespace quenlow::camp::camp_testing {

using text_entries_t = std::map<int32_t, std::vector<std::string>>;

inline std::vector<uint8_t> TextDocument(const std::map<int32_t, text_entries_t>& groups) {
    tagged_writer_t root = tagged_writer_t::open_root_object();
    for (const auto& [group, entries] : groups) {
        root.put_string(std::to_string(group).c_str());
        tagged_writer_t g = root.open_child_object();
        for (const auto& [id, texts] : entries) {
            g.put_string(std::to_string(id).c_str());
            if (texts.size() == 1) {
                g.put_string(texts[0].c_str());
                continue;
            }
            tagged_writer_t list = g.open_child_array();
            for (const std::string& t : texts) list.put_string(t.c_str());
            list.close_scope();
        }
        g.close_scope();
    }
    return root.close_scope();
}

// The newest node of type T of the running camp; empty without one.
template <class T>
std::shared_ptr<T> LastNode() {
    system_t* camp = running_camp();
    if (!camp) return nullptr;
    for (auto it = camp->nodes.rbegin(); it != camp->nodes.rend(); ++it)
        if (auto found = std::dynamic_pointer_cast<T>(*it)) return found;
    return nullptr;
}

// Decides the line of command `code` on a command window (after closing the newest
// list) and returns the list it opened; empty when none did.
inline std::shared_ptr<itemlike_menu_t> OpenCommandList(menu_node_t& commands, int32_t code) {
    if (auto open = LastNode<itemlike_menu_t>()) open->close();
    inputter::state_t state;
    for (int32_t row = 0;; ++row) {
        menu2::CMenu2Item* item = commands.current_item(row);
        if (!item) return nullptr;
        if (command_of(*commands.window, item) != code) continue;
        commands.on_decide(state, item, commands.window->data_of_item(item), false);
        break;
    }
    auto list = LastNode<itemlike_menu_t>();
    return list && list->window ? list : nullptr;
}

}  // namespace quenlow::camp::camp_testing
