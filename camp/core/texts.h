// The camp's texts: the texts of group 0 by id (the battle's text table).
#pragma once

#include <cstdint>
#include <string>

namespace quenlow::camp {

// The text of group 0 for an id, as a string (empty when there is none).
std::string camp_text(int32_t id);
// The text of group 0 for an id used as the format of one string or one integer; a
// text whose conversions do not fit shows nothing (empty) and is logged.
std::string camp_text_with(int32_t id, const std::string& argument);
std::string camp_text_with(int32_t id, int32_t argument);

}  // namespace quenlow::camp
