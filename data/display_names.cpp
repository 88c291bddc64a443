/*
 * Turns ids and seal kinds into text by asking the hooks of bt_text_hooks and falling back to a
 * hexadecimal string. A hook that is not set counts as an empty text, so names can be asked for
 * before the hooks are installed. The mask test at the end stands apart and uses none of this.
 */
#include "data/display_names.h"

#include <cstdio>
#include <mutex>

#include "data/bt_text_hooks.h"
#include "data/record_tables.h"

namespace quenlow {

namespace {

counted_string_t text_of(int32_t group, int32_t id) {
    return bt_text_hooks::get_text ? bt_text_hooks::get_text(group, id) : counted_string_t{};
}

counted_string_t text_of(int32_t group, int32_t id, int32_t variant) {
    return bt_text_hooks::get_text_variant ? bt_text_hooks::get_text_variant(group, id, variant)
                                           : counted_string_t{};
}

counted_string_t or_hex(counted_string_t text, uint32_t value) {
    if (!text.empty()) return text;
    return counted_string_t::from_cstr(hex_ring_format(value));
}

}  // namespace

const char* hex_ring_format(uint32_t value) {
    static std::mutex lock;
    static char ring[8][64];
    static int next = 0;
    // The lock covers choosing and filling a buffer, not the caller's later reading of it; the
    // eighth following call, from whichever thread, writes over the same buffer.
    std::lock_guard guard(lock);
    char* buffer = ring[next];
    next = (next + 1) & 7;
    std::snprintf(buffer, sizeof ring[0], "0x%08x", value);
    return buffer;
}

counted_string_t game_id_display_name(int32_t id) {
    const auto bits = static_cast<uint32_t>(id);
    const uint32_t category = bits >> 24;
    const bool short_id = category == 0x26 || category == 0x29 || category == 0x2a;
    // Id 0x26000010 looks up text 0x10, but the fallback still shows the full id because it
    // formats the untouched bits.
    const int32_t text_id = short_id ? static_cast<int32_t>(bits & 0x00FFFFFFu) : id;
    return or_hex(text_of(1, text_id), bits);
}

counted_string_t seal_name(int32_t kind) {
    const auto hex = static_cast<uint32_t>(kind);
    switch (kind) {
        case 0:
            return counted_string_t::from_cstr("none");
        case 2:
            return counted_string_t::from_cstr("weapon_not_use");
        case 22:
            return counted_string_t::from_cstr("protect_not_use");
        case -1:
            return counted_string_t::from_cstr("seal");
        case 1:
            return or_hex(text_of(0, 312, 5), hex);
        case 19:
            return or_hex(text_of(0, 313, 5), hex);
        case 21:
            return or_hex(text_of(0, 312, 10), hex);
        case 39:
            return or_hex(text_of(0, 313, 10), hex);
        case 41:
            return or_hex(text_of(0, 324, 0), hex);
        default:
            break;
    }
    // Kinds 3 to 9 and 23 to 29 share texts 314 to 320 and differ in the variant: kind 4 is text
    // 315 variant 5, kind 24 is text 315 variant 10.
    if (kind >= 3 && kind <= 9) return or_hex(text_of(0, 314 + (kind - 3), 5), hex);
    if (kind >= 23 && kind <= 29) return or_hex(text_of(0, 314 + (kind - 23), 10), hex);
    return counted_string_t::from_cstr(hex_ring_format(hex));
}

// Bit 0 of the mask picks the sense: set, at least one test must hold; clear, none may. With a =
// 0x01, mask 0x03 matches and mask 0x02 does not. A mask that selects no test matches whatever the
// flags are.
bool flag_mask_match(uint8_t m, uint8_t a, uint8_t b) {
    if ((m & 0x7e) == 0) return true;
    const bool tests[5] = {
        (m & 0x02) && (a & 0x01),
        (m & 0x04) && (a & 0x02),
        (m & 0x08) && (b & 0x01),
        (m & 0x10) && (b & 0x02),
        (m & 0x20) && ((b & 0x04) || (a & 0x0c)),
    };
    bool any = false;
    for (bool t : tests) any = any || t;
    return (m & 0x01) ? any : !any;
}

}  // namespace quenlow
