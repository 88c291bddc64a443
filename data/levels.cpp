/*
 * Works out the experience band that a level covers and moves level records inside it.
 * level_record_set_level picks the level under the cap, has level_record_clamp_exp fit the
 * experience and peak, then compares against the values it saved at the start.
 */
#include "data/levels.h"

#include <algorithm>
#include <climits>

#include "data/btConfig.h"
#include "data/record_tables.h"

namespace quenlow {

int32_t level_exp_threshold(int32_t level) {
    if (level < 1) return 0;
    const info::levelinf_t* record = btLevel.at(static_cast<size_t>(level));
    return record != nullptr ? record->threshold() : INT32_MAX;
}

void level_record_clamp_exp(level_record_t& record, bool reset) {
    if (reset) record.experience = 0;
    const int32_t low = level_exp_threshold(record.level);
    // The next level's threshold (the largest int32 past the last level) less one.
    const int32_t next = record.level == INT32_MAX ? INT32_MAX : level_exp_threshold(record.level + 1);
    // With thresholds 100 for this level and 250 for the next, the experience is kept within 100
    // to 249. A reset thus ends on 100, not 0. The outer max keeps the band from turning upside
    // down when the next threshold is not higher.
    const int32_t high = std::max(low, next - 1);
    if (record.experience > high) record.experience = high;
    if (record.experience < low) record.experience = low;
    record.peak_level = std::max(record.peak_level, record.level);
}

info::level_result_t level_record_set_level(level_record_t& record, int32_t cap, int32_t new_level,
                                            bool reset) {
    const int32_t old_level = record.level;
    // Saved up front because the clamp below already raises the peak; a later read would hide a
    // new peak from the comparison at the end.
    const int32_t old_peak = record.peak_level;
    if (cap <= 0) {
        record.level = 1;
        record.experience = 0;
    } else {
        const int32_t n = std::min(new_level, cap);
        if (n != old_level) {
            record.level = n;
            level_record_clamp_exp(record, reset);
        } else if (reset) {
            level_record_clamp_exp(record, reset);
        }
    }
    if (old_peak < record.level) {
        record.peak_level = record.level;
        return {info::level_new_peak, old_peak, record.peak_level};
    }
    if (old_level < record.level) return {info::level_up, record.peak_level, record.peak_level};
    if (old_level > record.level) return {info::level_down, record.peak_level, record.peak_level};
    return {info::level_unchanged, 0, 0};
}

int32_t max_level_for(int32_t unit_kind) {
    if (unit_kind == 0) return config_table_get_int(5, 100);
    if (unit_kind == 2) return 0x7fff;
    return config_table_get_int(7, 100);
}

}  // namespace quenlow
