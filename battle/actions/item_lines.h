// Log lines of the item actions: an item's name as the lines show it, and the lines
// that name an item or nothing.
#pragma once

#include <cstdint>
#include <string>

#include "battle/base/bt_message.h"
#include "data/items.h"

namespace quenlow::battle::actions {

inline constexpr const char* kItemColour = "[ffff40]";
inline constexpr int32_t kMessageItem2 = 3;

// The item's name with its icon and plus value.
counted_string_t item_label(const data::item_t& item);
// The text with "<item>" filled ("" without the text).
std::string item_line(int32_t text, const data::item_t& item);
// The text with no placeholder filled ("" without the text).
std::string plain_line(int32_t text);

}  // namespace quenlow::battle::actions
