// Display names of game ids and seal kinds, and small tests over records.
//
// Names come from the battle text table; an id without a text shows as its
// hexadecimal form "0x%08x", formatted into a ring of eight buffers shared by every
// thread. The record tests classify btUnit records and match the flag masks the
// skill logic and the actions apply.
#pragma once

#include <cstdint>

#include "data/record_types.h"
#include "olib/counted_string.h"

namespace quenlow {

// "0x%08x" in the next of eight ring buffers; valid until seven further calls.
const char* hex_ring_format(uint32_t value);

// The btText group 1 text of a game id (for categories 0x26, 0x29 and 0x2a the low
// 24 bits are the text id), else its hexadecimal form.
counted_string_t game_id_display_name(int32_t id);

// The name of a seal kind.
counted_string_t seal_name(int32_t kind);

// The category (1 to 13) of a btUnit record.
int32_t unitinf_category(const info::unitinf_t& record);

// An action record of the skill logic: its kind and three parameters.
struct action_record_t {
    int32_t kind;
    int32_t parameter[3];
};
bool action_kind_test(const action_record_t& action);

// Whether flag bytes `a` and `b` satisfy the mask byte `m` of a record.
bool flag_mask_match(uint8_t m, uint8_t a, uint8_t b);

// 2 with bit 0x02, else 1 when non-zero, else 0.
int32_t flag_byte_state(uint8_t flags);

}  // namespace quenlow
