// A battle message being filled in: a template of the battle text table with
// numbered placeholders, into which names, numbers and skill names are put.
//
// Filling a placeholder with a colour wraps the text as colour + text + "[]", the
// colour being a mark-up "[rrggbb]" of the displayed text.
#pragma once

#include <cstdint>

#include "data/bt_text_hooks.h"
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

    // Fills the name placeholder that the id's category (its top byte) chooses with
    // the id's group-1 name in that kind's colour: 0x00 unit, 0x01 trap, 0x10 and
    // 0x12 skill, 0x02 to 0x08 item; any other category changes nothing.
    virtual bt_message_t& fill_name(int32_t id) {
        const uint32_t category = static_cast<uint32_t>(id) >> 24;
        const auto name = [id] {
            return bt_text_hooks::get_text ? bt_text_hooks::get_text(1, id) : counted_string_t{};
        };
        if (category == 0x00) return fill_text(0, name(), nullptr);
        if (category == 0x01) return fill_text(4, name(), "[40ff40]");
        if (category == 0x10 || category == 0x12) return fill_text(1, name(), "[ff80ff]");
        if (category >= 0x02 && category <= 0x08) return fill_text(2, name(), "[ffff40]");
        return *this;
    }
};

// Placeholder kinds.
inline constexpr int32_t kMessageUnit = 0;
inline constexpr int32_t kMessageSkill = 1;
inline constexpr int32_t kMessageItem = 2;
inline constexpr int32_t kMessageNumber = 5;
inline constexpr int32_t kMessageStr = 6;
inline constexpr int32_t kMessageColour = 7;

}  // namespace quenlow::battle
