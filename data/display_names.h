// Display names of game ids and seal kinds, and small tests over records.
//
// Names come from the battle text table; an id without a text shows as its
// hexadecimal form "0x%08x", formatted into a ring of eight buffers shared by every
// thread. The flag-mask test matches the masks the skill logic and the actions
// apply.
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

// Whether flag bytes `a` and `b` satisfy the mask byte `m` of a record.
bool flag_mask_match(uint8_t m, uint8_t a, uint8_t b);

}  // namespace quenlow
