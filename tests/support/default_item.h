// Whether a menu's item is its default one (drawn in bold), read from the item itself.
#pragma once

#include <cstdint>

#include "platform/window/menu.h"

namespace testing_support {

// False for an item that is not the default and for a command no item has.
inline bool IsDefaultItem(platform::window::Menu& menu, uint32_t id) {
    const platform::window::MenuItem* item = menu.FindItem(id);
    return item && item->is_default;
}

}  // namespace testing_support
