/*
 * Builds log lines by filling the placeholders of stored messages and converting the result to a
 * narrow string.
 */
#include "battle/logic/texts.h"

#include <cstdio>

#include "battle/logic/services.h"
#include "battle/unit/unit_names.h"
#include "data/bt_text_hooks.h"

namespace quenlow::battle::logic {

counted_string_t group1_name(int32_t id) {
    // Until the text hook is installed every name is a default-constructed string.
    return bt_text_hooks::get_text ? bt_text_hooks::get_text(1, id) : counted_string_t{};
}

bool empty_text(const counted_string_t& text) {
    return text.c_str() == nullptr || text.c_str()[0] == '\0';
}

void fill_skill_name(bt_message_t& message, int32_t id) {
    message.fill_text(kMessageSkill, group1_name(id), kSkillColour);
}

void fill_name(bt_message_t& message, int32_t id) {
    message.fill_name(id);
}

std::string unit_line(int32_t text, const unit::unit_t& unit) {
    auto message = plain_text(text);
    if (!message) return {};
    unit::append_unit_name(*message, unit);
    return narrow_text(*message);
}

std::string number_text(int32_t n) {
    // The longest int32_t, -2147483648, takes 11 characters and the terminator, so 16 bytes
    // suffice.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

std::string unit_number_line(int32_t text, const unit::unit_t& unit, int32_t n, const char* colour) {
    auto message = plain_text(text);
    // A missing text gives an empty line, before the unit or number is looked at.
    if (!message) return {};
    unit::append_unit_name(*message, unit);
    message->fill(kMessageNumber, number_text(n).c_str(), nullptr);
    // With a null colour this function leaves the colour placeholder unfilled.
    if (colour != nullptr) message->fill(kMessageColour, colour, nullptr);
    return narrow_text(*message);
}

}  // namespace quenlow::battle::logic
