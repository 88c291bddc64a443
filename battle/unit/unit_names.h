// Putting a battle object's name into a battle message, coloured by what it is:
// the party's units "[80ffff]", hostile units "[ff8000]", items "[ffff40]", traps
// "[40ff40]".
#pragma once

#include "battle/base/bt_message.h"
#include "data/items.h"

namespace quenlow::battle::unit {

class unit_t;
class lower_t;

// The unit's base name into placeholder 0, coloured by its side ("[]" for neither).
bt_message_t& append_unit_name(bt_message_t& message, const unit_t& unit);
// A floor item's name with its count; a trap's name into placeholder 4, another
// item-kind object's into placeholder 2; anything else into 0 without a colour.
bt_message_t& append_lower_name(bt_message_t& message, const lower_t& object);
// The item's display name, then " x%d" for a stack of other than one, into the
// item placeholder (2) in "[ffff40]".
bt_message_t& item_display_name_with_count(bt_message_t& message, const data::item_t& item);

}  // namespace quenlow::battle::unit
