/*
 * Picks a placeholder and a colour for a unit, a floor object or an item and fills the message
 * with them, handing the same message back for chaining. Floor objects are sorted by class first
 * and by the kind in their data second, and floor items share the path that adds a count.
 */
#include "battle/unit/unit_names.h"

#include "battle/unit/unit.h"

namespace quenlow::battle::unit {

namespace {

constexpr int32_t kNamePlaceholder = 0;
constexpr int32_t kItemPlaceholder = 2;
constexpr int32_t kTrapPlaceholder = 4;
constexpr const char* kPartyColour = "[80ffff]";
constexpr const char* kHostileColour = "[ff8000]";
constexpr const char* kPlainColour = "[]";
constexpr const char* kItemColour = "[ffff40]";
constexpr const char* kTrapColour = "[40ff40]";

}  // namespace

bt_message_t& append_unit_name(bt_message_t& message, const unit_t& unit) {
    // Party flags are tested first, so they decide when hostile flags are set as well.
    const char* colour = unit.party_flags() != 0     ? kPartyColour
                         : unit.hostile_flags() != 0 ? kHostileColour
                                                     : kPlainColour;
    return message.fill(kNamePlaceholder, unit.base_name().c_str(), colour);
}

bt_message_t& item_display_name_with_count(bt_message_t& message, const data::item_t& item) {
    counted_string_t name = data::item_display_name(item, 0, 5, 10, 3, 8, true, true, false);
    // Equipment gets no count. For the rest only 1 is silent, so a count of 0 shows as " x0".
    if (!item.is_equipment() && item.count() != 1) name.append_format(" x%d", item.count());
    return message.fill_text(kItemPlaceholder, name, kItemColour);
}

bt_message_t& append_lower_name(bt_message_t& message, const lower_t& object) {
    if (const auto* item = dynamic_cast<const litem_t*>(&object))
        return item_display_name_with_count(message, item->item);
    // An object without data takes kind 0 and ends at the uncoloured fill below.
    const int32_t kind = object.data() != nullptr ? object.data()->kind() : 0;
    if (kind >= 6 && kind <= 11)
        return message.fill(kItemPlaceholder, object.base_name().c_str(), kItemColour);
    if (kind >= 3 && kind <= 5) return message.fill_text(kTrapPlaceholder, object.base_name(), kTrapColour);
    return message.fill(kNamePlaceholder, object.base_name().c_str(), nullptr);
}

}  // namespace quenlow::battle::unit
