// Battle log lines of the skill logic: names by id and the lines that name a unit.
#pragma once

#include <cstdint>
#include <string>

#include "battle/base/bt_message.h"
#include "olib/counted_string.h"

namespace quenlow::battle {
namespace unit {
class unit_t;
}

namespace logic {

inline constexpr const char* kSkillColour = "[ff80ff]";

// The group-1 text (the name) of a skill, item, trap or unit id.
counted_string_t group1_name(int32_t id);
bool empty_text(const counted_string_t& text);
// "<skill>" with the id's name in the skill colour.
void fill_skill_name(bt_message_t& message, int32_t id);
// The name placeholder of the id's category (the message's own rule).
void fill_name(bt_message_t& message, int32_t id);
// A line of a text id with a unit's name appended ("" without the text).
std::string unit_line(int32_t text, const unit::unit_t& unit);
// A number as the lines show it ("%d").
std::string number_text(int32_t n);
// unit_line with n in "<num>" and, when given, `colour` in "<col>".
std::string unit_number_line(int32_t text, const unit::unit_t& unit, int32_t n, const char* colour = nullptr);

}  // namespace logic
}  // namespace quenlow::battle
