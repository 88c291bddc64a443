/*
 * Turns a room record into a finished map by running three stages in a fixed order, each working
 * on what the one before left in the map.
 */
#include "battle/stratum/rogue_generators.h"

#include <algorithm>
#include <stdexcept>

#include "battle/stratum/floor_tables.h"
#include "olib/log.h"

namespace quenlow::ROGUE {

namespace {

[[noreturn]] void fail(const char* stage) {
    WriteLogLine("CreateRogueMap: %s error.", stage);
    throw std::domain_error("rouge map error.");
}

}  // namespace

void CreateRogueMap::operator()(CRogueMap& map) const {
    // Without a seed this copies the program-wide state and leaves that untouched, so the stages
    // start from the same numbers as the picks here.
    xorshift128_t local{seed != nullptr ? *seed : xorshift128_state()};
    const stratum::room_values_t v =
        stratum::room_values(stratum::pick_room_record(room_id != nullptr ? *room_id : 0u, local));
    const int32_t count = v.min_count == v.max_count ? v.min_count
                                                     : uniform_int(std::min(v.min_count, v.max_count),
                                                                   std::max(v.min_count, v.max_count), local);
    if (seed != nullptr) xorshift128_state() = *seed;
    // The count is passed as both minimum and maximum, which asks for exactly that many rooms.
    if (!map.SplitRect(count, count, v.cols, v.rows, v.min_w, v.min_h, v.max_w, v.max_h)) fail("SplitRect");
    if (!map.SetPass()) fail("SetPass");
    if (!map.SetTip(v.tip[0], v.tip[1], v.tip[2], v.tip[3], v.tip[4], v.tip[5])) fail("SetTip");
}

}  // namespace quenlow::ROGUE
