/*
 * Turns raw btRoom and btField records into usable values by reading them at fixed byte offsets.
 * For layouts, pick_room_record chooses a record and room_values unpacks it, so a null pick ends
 * as the built-in values. The binary searches need btRoom sorted by ascending id. Field lookups
 * hand out copies, so callers hold nothing that points into the table.
 */
#include "battle/stratum/floor_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "data/record_tables.h"

namespace quenlow::stratum {

namespace {

uint32_t room_id_of(const roominf_t& record) {
    return record.read_u32(0);
}

}  // namespace

room_values_t room_values(const roominf_t* record) {
    room_values_t v;
    if (record == nullptr) return v;
    v.id = room_id_of(*record);
    // The order here is the record's layout: sixteen 4-byte integers in a row from offset 4. Thus
    // tip[0] is read at 4 + 8 * 4 = 36 and open_w at 4 + 14 * 4 = 60.
    int32_t* const fields[] = {&v.cols,      &v.rows,      &v.min_w,  &v.min_h,  &v.max_w,  &v.max_h,
                               &v.min_count, &v.max_count, &v.tip[0], &v.tip[1], &v.tip[2], &v.tip[3],
                               &v.tip[4],    &v.tip[5],    &v.open_w, &v.open_h};
    size_t offset = kRoomCols;
    for (int32_t* field : fields) {
        *field = record->read_i32(offset);
        offset += 4;
    }
    return v;
}

const roominf_t* pick_room_record(uint32_t id, ROGUE::xorshift128_t& engine) {
    const roominf_t* first = btRoom.begin();
    const roominf_t* last = btRoom.end();
    // Searching on one side of this split keeps a group id from ever falling through to a single
    // record.
    const roominf_t* split =
        std::find_if(first, last, [](const roominf_t& r) { return room_id_of(r) >= 1000u; });
    auto id_less = [](const roominf_t& r, uint32_t key) { return room_id_of(r) < key; };
    auto key_less = [](uint32_t key, const roominf_t& r) { return key < room_id_of(r); };
    if (id >= 1000u) {
        const roominf_t* it = std::lower_bound(split, last, id, id_less);
        return it != last && room_id_of(*it) == id ? it : nullptr;
    }
    if (split == first) return nullptr;
    const roominf_t* lo = std::lower_bound(first, split, id, id_less);
    const roominf_t* hi = std::upper_bound(lo, split, id, key_less);
    const auto count = static_cast<int32_t>(hi - lo);
    if (count == 1) return lo;
    // A draw is made only for two or more variants, so other lookups leave the engine's sequence
    // alone. With group ids 5, 5, 9, id 5 draws, 7 takes 9, and 12 takes the last, also 9.
    if (count >= 2) return lo + ROGUE::uniform_int(0, count - 1, engine);
    return hi != split ? hi : split - 1;
}

double fieldinf_value(const fieldinf_t& record) {
    double value;
    // Copied bytewise because raw + 16 need not be aligned for a double.
    std::memcpy(&value, record.raw + 16, sizeof value);
    return value;
}

uint8_t fieldinf_flags(const fieldinf_t& record) {
    return record.raw[36];
}

fieldinf_t default_fieldinf() {
    // Looked up each time: the table may be reset and loaded again between floors.
    if (const fieldinf_t* found = btField.find(std::string_view())) return *found;
    return fieldinf_t{};
}

fieldinf_t find_fieldinf_by_name(const char* name) {
    if (name == nullptr || name[0] == '\0') return default_fieldinf();
    const std::string_view key(name, strnlen(name, 255));
    const fieldinf_t* found = btField.find(key);
    if (found == nullptr) return default_fieldinf();
    // The NaN is replaced in a copy, leaving the table's record as loaded.
    fieldinf_t record = *found;
    if (std::isnan(fieldinf_value(record))) {
        const double fallback = fieldinf_value(default_fieldinf());
        std::memcpy(record.raw + 16, &fallback, sizeof fallback);
    }
    return record;
}

}  // namespace quenlow::stratum
