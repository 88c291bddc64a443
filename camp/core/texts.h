// The camp's texts: the texts of group 0 by id (the battle's text table).
#pragma once

#include <cstdint>
#include <string>

namespace quenlow::camp {

// The text of group 0 for an id, as a string (empty when there is none).
std::string camp_text(int32_t id);

}  // namespace quenlow::camp
