// The two tables that describe a floor: "btRoom" (how a floor is laid out) and
// "btField" (how it looks), both record tables of the game data.
//
// A room id below 1000 names a group of variants, one of which is picked with the
// caller's engine; ids from 1000 up name single records. Field records are found by
// name without regard to case; the record with the empty name holds the defaults.
#pragma once

#include <cstdint>

#include "battle/stratum/rogue_random.h"
#include "data/record_types.h"

namespace quenlow::stratum {

// The layout values of a btRoom record (or the built-in ones).
struct room_values_t {
    uint32_t id = 0xFFFFFFFFu;
    int32_t cols = 5;
    int32_t rows = 5;
    int32_t min_w = 1;
    int32_t min_h = 1;
    int32_t max_w = 2;
    int32_t max_h = 2;
    int32_t min_count = 9;
    int32_t max_count = 9;
    // The six values SetTip takes, in record order: two width and height bounds and
    // the room margins.
    int32_t tip[6] = {10, 10, 13, 13, 6, 6};
    int32_t open_w = 21;  // open floor size in cells (mode 1)
    int32_t open_h = 15;
};

// Byte offsets of the btRoom fields.
inline constexpr size_t kRoomCols = 4;
inline constexpr size_t kRoomTip = 36;
inline constexpr size_t kRoomOpenW = 60;

// The values of a record; the built-in ones for null.
room_values_t room_values(const roominf_t* record);

// The record for a room id, or null. Ids below 1000 pick among the records with
// that id with uniform_int(0, count - 1) on `engine`, else take the next larger id
// (or the last) of the group range; ids from 1000 up must match exactly (no draw).
const roominf_t* pick_room_record(uint32_t id, ROGUE::xorshift128_t& engine);

// btField fields.
double fieldinf_value(const fieldinf_t& record);   // offset 16; NaN = the default's
uint8_t fieldinf_flags(const fieldinf_t& record);  // offset 36

// The record of a name (case-insensitive; at most 255 characters are looked at);
// an empty or null name, or one not found, gives the default record. A NaN value
// at offset 16 is replaced by the default record's.
fieldinf_t find_fieldinf_by_name(const char* name);
// The record with the empty name; all zero when the table has none.
fieldinf_t default_fieldinf();

}  // namespace quenlow::stratum
