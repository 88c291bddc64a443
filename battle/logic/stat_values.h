// Values named by stat codes, the writes of the four gauges and the record of a
// gauge change in the presentation.
//
// Codes 1 to 13 read the first snapshot (its stats, maxima and gauges), 14 to 26 the
// same of the second, 28 the first's level; every other code gives the caller's
// default. The gauges are written by codes 23 (HP), 24 (MP), 25 (TP) and 26 (DP);
// MP, TP and DP are the party's (the status section's).
#pragma once

#include <cstdint>

#include "battle/base/act_records.h"

namespace quenlow::battle::logic {

class unit_snapshot_t;

inline constexpr int32_t kGaugeHp = 23;
inline constexpr int32_t kGaugeMp = 24;
inline constexpr int32_t kGaugeTp = 25;
inline constexpr int32_t kGaugeDp = 26;

double stat_value(const unit_snapshot_t& a, const unit_snapshot_t& b, int32_t code, double fallback);
inline double stat_value_pair(const unit_snapshot_t& a, const unit_snapshot_t& b, int32_t code,
                              double fallback) {
    return stat_value(a, b, code, fallback);
}
// True when an HP write went past the recorded maximum (which is then refreshed).
bool set_gauge(unit_snapshot_t& target, int32_t code, double value);
void note_gauge_change(act::subject_t& subject, const unit_snapshot_t& target, int32_t code, double before,
                       double after, double amount, bool mark);
void note_hp_change(act::subject_t& subject, const unit_snapshot_t& target, double before, double after,
                    double amount);

}  // namespace quenlow::battle::logic
