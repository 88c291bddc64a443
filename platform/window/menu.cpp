/*
 * Builds and edits a tree of menu items in which each submenu is owned by the item that opens it.
 * Changes by command id go through a depth-first search in display order, so where an id occurs
 * twice the first match is the one changed. Pointers to items last only until their menu's list is
 * next changed.
 */
#include "platform/window/menu.h"

namespace platform::window {

void Menu::AppendItem(uint32_t id, std::string text) {
    MenuItem item;
    item.id = id;
    item.text = std::move(text);
    items_.push_back(std::move(item));
}

void Menu::AppendSeparator() {
    MenuItem item;
    item.separator = true;
    items_.push_back(std::move(item));
}

Menu* Menu::AppendPopup(std::string text) {
    MenuItem item;
    item.text = std::move(text);
    item.submenu = std::make_unique<Menu>();
    items_.push_back(std::move(item));
    // The submenu lives on the heap, so this pointer stays good when the item list grows and moves
    // its items; it ends when the item is removed.
    return items_.back().submenu.get();
}

void Menu::CopyFrom(const Menu& other) {
    for (const MenuItem& from : other.items_) {
        // An item owns its submenu through a unique_ptr and cannot be copied whole, so each field
        // is copied by hand. A field added to MenuItem must be added here too, or copies will lose
        // it.
        MenuItem item;
        item.id = from.id;
        item.text = from.text;
        item.separator = from.separator;
        item.enabled = from.enabled;
        item.checked = from.checked;
        item.is_default = from.is_default;
        if (from.submenu) {
            item.submenu = std::make_unique<Menu>();
            item.submenu->CopyFrom(*from.submenu);
        }
        items_.push_back(std::move(item));
    }
}

MenuItem* Menu::FindItem(uint32_t id) {
    for (MenuItem& item : items_) {
        // Separators and submenus keep the default id 0, so they are skipped by kind; otherwise a
        // search for 0 could return one of them.
        if (!item.separator && !item.submenu && item.id == id) return &item;
        if (item.submenu)
            if (MenuItem* found = item.submenu->FindItem(id)) return found;
    }
    return nullptr;
}

bool Menu::RemoveItem(uint32_t id) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (!it->separator && !it->submenu && it->id == id) {
            // Erasing invalidates the iterator, so the loop is left at once. A submenu that loses
            // its last item this way stays in its parent, empty.
            items_.erase(it);
            return true;
        }
        if (it->submenu && it->submenu->RemoveItem(id)) return true;
    }
    return false;
}

bool Menu::SetItemText(uint32_t id, std::string text) {
    MenuItem* item = FindItem(id);
    if (!item) return false;
    item->text = std::move(text);
    return true;
}

bool Menu::EnableItem(uint32_t id, bool enabled) {
    MenuItem* item = FindItem(id);
    if (!item) return false;
    item->enabled = enabled;
    return true;
}

bool Menu::CheckItem(uint32_t id, bool checked) {
    MenuItem* item = FindItem(id);
    if (!item) return false;
    item->checked = checked;
    return true;
}

bool Menu::SetDefaultItem(uint32_t id, bool is_default) {
    MenuItem* item = FindItem(id);
    if (!item) return false;
    item->is_default = is_default;
    return true;
}

}  // namespace platform::window
