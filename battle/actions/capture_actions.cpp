/*
 * Turns a target into an entry of the companion roster, either by a capture attempt or as a
 * by-product of destroying it. Both compute methods work out the target's kind, pass it to
 * data::add_valet, and only after a record comes back change the target's passives, raise
 * companion_serial and log lines. The skill list has to be read before the roster changes, because
 * new skills are announced by comparing it with the list afterwards. For the capture action,
 * is_hit and compute share one result per target through hit_memo.
 */
#include "battle/actions/capture_actions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "battle/actions/action_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/base/logic_serial.h"
#include "battle/base/system.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/battle_states.h"
#include "battle/logic/conditions.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/services.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/logic/unit_outcome.h"
#include "battle/unit/unit_names.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/record_tables.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kDoomCondition = 0x24000028;
constexpr int32_t kTextCannotCapture = 116;
constexpr int32_t kTextNotWeakened = 117;
constexpr int32_t kTextCaptureFailed = 120;
constexpr int32_t kTextCaptured = 232;
constexpr int32_t kTextCapturedForbidden = 271;
constexpr int32_t kTextTakenBack = 289;
constexpr int32_t kTextNewDeviltry = 291;
constexpr int32_t kTextAutoCaptured = 293;
// Passed with the lines logged after a successful roll; failed rolls pass 4 and new skills pass 8.
constexpr int32_t kCaptureTiming = 7;

// The try count at which capture becomes certain: capture_roll draws no chance once it is reached.
int32_t capture_tries(const info::captureinf_t& c) {
    return c.read_i32(12);
}

void log_failure(logic::action_t& action, const unit::unit_t& target, int32_t value) {
    if (action.order == nullptr) return;
    const int32_t text = value == -2   ? kTextNotWeakened
                         : value == -1 ? kTextCannotCapture
                                       : kTextCaptureFailed;
    logic::add_show_log(*action.order, logic::unit_line(text, target), 4);
}

// Empty when the service is not installed, in which case nothing is announced.
std::vector<int32_t> deviltry_skills() {
    return action_services().deviltry_skills ? action_services().deviltry_skills() : std::vector<int32_t>{};
}

// Names each skill of the deviltry list that the list before the roster changed
// did not hold.
void announce_deviltry(logic::action_t& action, const std::vector<int32_t>& old) {
    if (action.order == nullptr) return;
    for (const int32_t skill : deviltry_skills()) {
        if (std::find(old.begin(), old.end(), skill) != old.end()) continue;
        auto message = logic::plain_text(kTextNewDeviltry);
        if (!message) continue;
        logic::fill_skill_name(*message, skill);
        logic::add_show_log(*action.order, logic::narrow_text(*message), 8);
    }
}

// The cap handed to data::add_valet: the player's level, or no cap in effect without a battle or
// an active player.
int32_t level_limit(system_t* system) {
    if (system == nullptr || system->get_active_player() == nullptr) return INT32_MAX;
    return data::get_pc_section().level;
}

}  // namespace

// An inert target or a race without a capture entry gives an empty source. A party member's kind
// comes from its own data and has no capture entry, which capture_roll accepts for companions
// only. A kind of 0 leaves the record null, so capture_roll answers -1.
capture_source_t capture_source(const unit::unit_t& target) {
    if (logic::has_inert_flag(target)) return {};
    if (is_party(target))
        return {target.data() != nullptr ? target.data()->game_id() : 0, nullptr, target.data()};
    const info::captureinf_t* c = btCapture.find(target.race_id());
    if (c == nullptr) return {};
    const int32_t kind = c->read_i32(4);
    return {kind, c, kind != 0 ? find_unitinf(kind) : nullptr};
}

// True means there was a unit, not that it had the hold. The passive ids from before the removal
// are compared with the present ones, so the orders are touched only on a real change.
bool release_hold(logic::action_t& action, unit::unit_t* u) {
    if (u == nullptr) return false;
    const unit::passive_change_t change = u->remove_passive(kHoldCondition);
    if (change.changed && action.order != nullptr)
        logic::apply_unit_outcome_to_orders(*action.order, *u, change.ids_before, u->passive_id_list(), {});
    return true;
}

int32_t capture_action_t::capture_roll(const unit::unit_t& target, const capture_source_t& source) {
    if (is_player(target)) return -1;
    if (!is_valet(target)) {
        const uint8_t rank = target.hostile_flags();
        if (target.id == user->unit->id || (rank & 0x06) != 0 || source.capture == nullptr ||
            source.record == nullptr)
            return -1;
    }
    // Looked up before the count is raised, so a second call for the same target neither adds a
    // try nor draws again.
    if (auto it = hit_memo.find(&target); it != hit_memo.end()) return it->second;
    int32_t value;
    // A companion is taken back without a weakness check, a counted try or a draw.
    if (is_valet(target)) {
        value = 0;
    } else if (!target.is_hp_low()) {
        value = -2;
    } else {
        auto& tries = data::game_data().cvalet;
        // Adds this try in 64 bits, so a stored INT32_MAX stays there instead of overflowing.
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(
            int64_t{tries.get().count(source.kind_id) ? tries.get().at(source.kind_id) : 0} + 1, INT32_MAX));
        // Stored before the draw, so failed tries count as well.
        tries.modify()[source.kind_id] = count;
        const int32_t n = capture_tries(*source.capture);
        if (count >= n) {
            value = 0;
        } else {
            const double first = source.capture->read_f32(16), last = source.capture->read_f32(20);
            // Moves linearly from first to last over the tries. With n = 5, first = 0.2 and last =
            // 0.8, try 1 has 0.2, try 3 has 0.2 + 0.6 * 2 / 4 = 0.5, and try 5 never gets here.
            // Since count is below n, a count of 1 or more keeps n - 1 above zero.
            const double p = first == last ? first : first + (last - first) * (count - 1) / (n - 1);
            if (p >= 1.0)
                value = 0;
            else if (p <= 0.0)
                value = 1;
            else
                value = p > logic::logic_uniform(logic::run_engine::summon_shuffle) ? 0 : 1;
        }
    }
    hit_memo[&target] = value;
    return value;
}

bool capture_action_t::is_hit(logic::unit_snapshot_t& target) {
    return capture_roll(*target.unit, capture_source(*target.unit)) == 0;
}

bool capture_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    unit::unit_t& t = *target.unit;
    if (!unit::unit_is_alive(t)) return false;
    const capture_source_t source = capture_source(t);
    const int32_t v = capture_roll(t, source);
    // Below hit level 2 the roster stays untouched, though the roll above has already counted the
    // try of a weakened enemy.
    if (subject.hit_level < 2) {
        if (subject.hit_level == 0) subject.hit_level = 1;
        log_failure(*this, t, v);
        return false;
    }
    if (v != 0) {
        log_failure(*this, t, v);
        return false;
    }
    const std::vector<int32_t> old = deviltry_skills();
    const data::valet_added_t added = data::add_valet(source.kind_id, level_limit(system));
    if (added.record == nullptr) {
        if (order != nullptr)
            logic::add_show_log(*order, logic::unit_line(kTextCannotCapture, t), kCaptureTiming);
        return false;
    }
    // The hold sits on the unit being held: if the target is held, its holder is passed here,
    // otherwise the unit it carries.
    if (auto holder = t.held_by())
        release_hold(*this, holder.get());
    else if (auto carried = t.carried_unit())
        release_hold(*this, carried.get());
    if (t.remove_passive(kDoomCondition).changed && system != nullptr && order != nullptr)
        logic::end_darkness_in_action(*system, *order);
    const bool companion = is_valet(t);
    if (added.created) {
        ++companion_serial;
        announce_deviltry(*this, old);
    }
    // 3 is a companion, 1 an enemy that created a new record, 2 an enemy whose record already
    // existed. The last case logs no line below.
    subject.capture = companion ? 3 : added.created ? 1 : 2;
    if (!added.created && companion) subject.taken_back = 1;
    t.clear_passives();
    if (order != nullptr) {
        if (added.created)
            logic::add_show_log(
                *order, logic::unit_line(summon_forbidden != 0 ? kTextCapturedForbidden : kTextCaptured, t),
                kCaptureTiming);
        else if (companion)
            logic::add_show_log(*order, logic::unit_line(kTextTakenBack, t), kCaptureTiming);
    }
    return true;
}

bool auto_capture_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    const unit::unit_t& t = *target.unit;
    if (unit::unit_is_alive(t) || logic::has_inert_flag(t) || is_party(t) || !is_player(*user->unit) ||
        summon_forbidden != 0)
        return false;
    // Fractions are dropped on both sides: 99.7 damage against 99.2 maximum HP passes as 99
    // against 99, while 98.9 against 99 fails.
    if (std::trunc(target.damage_total) < std::trunc(target.recorded_max_hp)) return false;
    const info::captureinf_t* c = btCapture.find(t.race_id());
    if (c == nullptr) return false;
    const int32_t kind = c->read_i32(4);
    // A kind already in the roster ends here, so this action only ever adds new kinds.
    if (data::find_valet_record(kind) != nullptr) return false;
    const std::vector<int32_t> old = deviltry_skills();
    const data::valet_added_t added = data::add_valet(kind, level_limit(system));
    if (added.record == nullptr) return false;
    ++companion_serial;
    announce_deviltry(*this, old);
    target.unit->clear_passives();
    // Distinct from the 1, 2 and 3 set by the capture action.
    subject.capture = 4;
    if (order != nullptr) logic::add_show_log(*order, logic::unit_line(kTextAutoCaptured, t), kCaptureTiming);
    return true;
}

void install_capture_actions() {
    logic::install_action_maker(11, make_action<capture_action_t>);
    logic::install_action_maker(74, make_action<auto_capture_action_t>);
}

}  // namespace quenlow::battle::actions
