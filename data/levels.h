// Levels and experience over the btLevel table, and the level caps.
//
// A level record (the player's and each companion's) holds the level, the highest
// level reached and the experience. Record n of btLevel belongs to level n; its
// third word is the experience needed to reach that level.
#pragma once

#include <cstdint>

#include "olib/start_globals.h"

namespace quenlow {

namespace info {
enum level_result : int32_t { level_down = -1, level_unchanged = 0, level_up = 1, level_new_peak = 2 };

struct level_result_t {
    level_result code = level_unchanged;
    int32_t peak_before = 0;
    int32_t peak_after = 0;
};
}  // namespace info

// 0 below level 1; the largest int32 at or past the end of btLevel.
int32_t level_exp_threshold(int32_t level);

// Keeps the experience inside the level's band (emptied first with `reset`) and
// raises the peak to the level.
void level_record_clamp_exp(level_record_t& record, bool reset);
// Sets the level (at most `cap`; level 1 and no experience when the cap is 0 or
// below) and reports how it moved.
info::level_result_t level_record_set_level(level_record_t& record, int32_t cap, int32_t new_level,
                                            bool reset);

// The level cap of a unit kind.
int32_t max_level_for(int32_t unit_kind);

}  // namespace quenlow
