/*
 * Builds log lines by looking up a text by number, filling in the coloured item label where one is
 * wanted and narrowing the result; a text that cannot be found gives an empty string.
 */
#include "battle/actions/item_lines.h"

#include "battle/logic/services.h"

namespace quenlow::battle::actions {

counted_string_t item_label(const data::item_t& item) {
    return data::item_display_name(item, 0, 5, 10, 3, 8, true, true, false);
}

std::string item_line(int32_t text, const data::item_t& item) {
    auto message = logic::plain_text(text);
    if (!message) return {};
    message->fill_text(kMessageItem, item_label(item), kItemColour);
    return logic::narrow_text(*message);
}

std::string plain_line(int32_t text) {
    auto message = logic::plain_text(text);
    return message ? logic::narrow_text(*message) : std::string{};
}

}  // namespace quenlow::battle::actions
