// The battle text lookups that the game data's names read.
//
// The battle message table (btText) belongs to the battle system, which installs
// its two lookups here when it starts. An absent group, id or variant gives the
// empty string, as does a lookup that is not installed.
#pragma once

#include <cstdint>
#include <functional>

#include "olib/counted_string.h"

namespace quenlow::bt_text_hooks {

// get_bt_text (group, id).
inline std::function<counted_string_t(int32_t group, int32_t id)> get_text;
// get_bt_text_variant (group, id, variant).
inline std::function<counted_string_t(int32_t group, int32_t id, int32_t variant)> get_text_variant;

}  // namespace quenlow::bt_text_hooks
