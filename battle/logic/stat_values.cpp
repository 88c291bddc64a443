/*
 * Resolves numeric stat codes against two unit snapshots, writes the four gauges and notes their
 * changes for the presentation. A read goes through stat_value, which picks the snapshot and lets
 * own_value look the code up. HP belongs to the given unit, while MP, TP and DP are reached
 * through shared functions that take no unit. A change is noted after it is written, because the
 * low-HP flag is read from the live unit at that moment.
 */
#include "battle/logic/stat_values.h"

#include <algorithm>

#include "battle/base/system.h"
#include "battle/logic/action.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/snapshot.h"
#include "data/btConfig.h"
#include "olib/float_utils.h"

namespace quenlow::battle::logic {

namespace {

bool has_active_player(const unit_snapshot_t& s) {
    return s.unit->system != nullptr && s.unit->system->get_active_player() != nullptr;
}

double max_tp() {
    return static_cast<double>(config_table_get_int(3, 1));
}

// Codes 1 to 13 and 28 of one snapshot.
double own_value(const unit_snapshot_t& a, int32_t code, double fallback) {
    // Codes 7, 8, 11 and 12 ignore the snapshot, so they give the same party value whichever unit
    // was asked about.
    switch (code) {
        case 1:
        case 2:
        case 3:
        case 4:
            // Codes 1 to 4 map to indices 0 to 3.
            return a.equipped_stats[static_cast<size_t>(code - 1)];
        case 5:
            return a.unit->nominal_max_hp();
        case 6:
            return a.recorded_max_hp;
        case 7:
            return unit::get_player_max_mp();
        case 8:
            return max_tp();
        case 9:
            // Without an active player both DP codes give 0, not the caller's default.
            return has_active_player(a) ? static_cast<double>(unit::get_player_max_dp()) : 0.0;
        case 10:
            return capped_amount(a);
        case 11:
            return unit::get_player_mp();
        case 12:
            return unit::get_player_tp_clamped();
        case 13:
            return has_active_player(a) ? static_cast<double>(unit::get_player_dp()) : 0.0;
        case 28:
            return a.unit->level();
        default:
            return fallback;
    }
}

}  // namespace

double stat_value(const unit_snapshot_t& a, const unit_snapshot_t& b, int32_t code, double fallback) {
    // Code 23 becomes 10, the capped amount of b, and 24 to 26 become 11 to 13. The gauge
    // constants therefore read the second snapshot's gauges here and write the same gauges in
    // set_gauge.
    if (code >= 14 && code <= 26) return own_value(b, code - 13, fallback);
    if ((code >= 1 && code <= 13) || code == 28) return own_value(a, code, fallback);
    return fallback;
}

double action_t::stat_value_of_user(const unit_snapshot_t& b, int32_t code, double fallback) const {
    return stat_value(*user, b, code, fallback);
}

double action_t::stat_value_or_maximum(const unit_snapshot_t& b, int32_t code, int32_t second_code,
                                       double fallback) const {
    // Code 27 has no meaning in stat_value; here it asks for the maximum of the gauge named by
    // second_code. HP works for any unit, the party gauges only when b is a player.
    if (code != 27) return stat_value_of_user(b, code, fallback);
    if (second_code == kGaugeHp) return b.recorded_max_hp;
    if (!is_player(*b.unit)) return fallback;
    switch (second_code) {
        case kGaugeMp:
            return unit::get_player_max_mp();
        case kGaugeTp:
            return max_tp();
        case kGaugeDp:
            return unit::get_player_max_dp();
        default:
            return fallback;
    }
}

// Returns true for the HP code and false for every other, whether or not a value was written.
bool set_gauge(unit_snapshot_t& target, int32_t code, double value) {
    if (code == kGaugeHp) {
        set_unit_hp(target, value);
        return true;
    }
    const bool player = is_player(*target.unit);
    const bool valet = (target.unit->party_flags() & unit::kTypeValet) != 0;
    if (player && code == kGaugeMp) {
        // A valet may change TP but neither MP nor DP; other combinations fall through without a
        // write.
        unit::set_player_mp(float_to_i32(value));
    } else if ((player || valet) && code == kGaugeTp) {
        unit::set_player_tp(float_to_i32(value));
    } else if (player && code == kGaugeDp) {
        unit::set_player_dp(static_cast<float>(value));
    }
    return false;
}

bool action_t::set_gauge(unit_snapshot_t& target, int32_t code, double value) {
    return logic::set_gauge(target, code, value);
}

void note_gauge_change(act::subject_t& subject, const unit_snapshot_t& target, int32_t code, double before,
                       double after, double amount, bool mark) {
    if (code == kGaugeHp) {
        subject.note_hp(before, after, target.recorded_max_hp, amount, target.unit->is_hp_low() ? 1 : 0);
        // HP below one whole point counts as defeat, so 0.6 does too.
        if (after < 1.0) subject.defeated = true;
        if (mark) subject.hp->forced = true;
        return;
    }
    if (code != kGaugeMp && code != kGaugeTp && code != kGaugeDp) return;
    auto& gauges = subject.gauges;
    if (!gauges) gauges = std::make_unique<act::gauge_changes_t>();
    act::gauge_part_t& part = code == kGaugeMp ? gauges->mp : code == kGaugeTp ? gauges->tp : gauges->dp;
    // INT32_MIN marks a part not yet noted. The first before stays and later calls only move
    // after: 50 to 40, then 40 to 25, records before 50, after 25 and sum -15 - 10 = -25.
    if (part.before == INT32_MIN) part.before = float_to_i32(before);
    part.after = float_to_i32(after);
    if (code == kGaugeMp)
        part.max = unit::get_player_max_mp();
    else if (code == kGaugeTp)
        part.max = config_table_get_int(3, 1);
    else
        part.max = has_active_player(target) ? float_to_i32(unit::get_player_max_dp()) : 0;
    // Added in 64 bits and then clamped, so a long run of amounts stops at the limit instead of
    // overflowing.
    part.sum = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{part.sum} + float_to_i32(amount), INT32_MIN, INT32_MAX));
}

void note_hp_change(act::subject_t& subject, const unit_snapshot_t& target, double before, double after,
                    double amount) {
    note_gauge_change(subject, target, kGaugeHp, before, after, amount, false);
}

}  // namespace quenlow::battle::logic
