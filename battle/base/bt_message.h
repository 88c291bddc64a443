// A battle message being filled in: a template of the battle text table with
// numbered placeholders, into which names, numbers and skill names are put.
//
// Filling a placeholder with a colour wraps the text as colour + text + "[]", the
// colour being a mark-up "[rrggbb]" of the displayed text.
#pragma once

#include <cstdint>

#include "olib/counted_string.h"

namespace quenlow::battle {

class bt_message_t {
public:
    virtual ~bt_message_t() = default;
    // Replaces the placeholder of a kind (0 to 7); `colour` may be null.
    virtual bt_message_t& fill(int32_t kind, const char* text, const char* colour) = 0;
    // The same with a counted string.
    virtual bt_message_t& fill_text(int32_t kind, const counted_string_t& text, const char* colour) = 0;
    // The message as the engine's narrow text.
    virtual counted_string_t to_narrow() const = 0;
};

// Placeholder kinds.
inline constexpr int32_t kMessageUnit = 0;
inline constexpr int32_t kMessageSkill = 1;
inline constexpr int32_t kMessageNumber = 5;
inline constexpr int32_t kMessageStr = 6;
inline constexpr int32_t kMessageColour = 7;

}  // namespace quenlow::battle
