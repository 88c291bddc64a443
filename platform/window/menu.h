// Menus as models: items with command ids, texts, check marks, enabled states, a
// default state and submenus.
//
// The window's menu bar and pop-up menus are kept here so that the game can prepare
// them, grey or check their items before they open, and find items by command id or
// position. The overlay (overlay.h) draws them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::window {

class Menu;

struct MenuItem {
    uint32_t id = 0;   // command id; 0 for separators and submenus
    std::string text;  // UTF-8, with '&' marks and a '\t' before the key name
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    bool is_default = false;  // drawn in bold: the item to pick (e.g. the newest save)
    std::unique_ptr<Menu> submenu;
};

class Menu {
public:
    void AppendItem(uint32_t id, std::string text);
    void AppendSeparator();
    // Appends a submenu and returns it.
    Menu* AppendPopup(std::string text);
    // Appends a copy of every item of the other menu, submenus included.
    void CopyFrom(const Menu& other);

    // The item with the command id, here or in any submenu; null when none.
    MenuItem* FindItem(uint32_t id);
    // Removes the first item with the command id (searching submenus); false when none.
    bool RemoveItem(uint32_t id);
    bool SetItemText(uint32_t id, std::string text);
    bool EnableItem(uint32_t id, bool enabled);
    bool CheckItem(uint32_t id, bool checked);
    bool SetDefaultItem(uint32_t id, bool is_default);

    std::vector<MenuItem>& items() { return items_; }
    const std::vector<MenuItem>& items() const { return items_; }

private:
    std::vector<MenuItem> items_;
};

}  // namespace platform::window
