/*
 * Computes six small effects, each in its own class, by writing to the snapshots, the user or the
 * system and adding what happened to the order, if there is one. Absorb carries a sum across its
 * targets: compute adds to it, and after_compute logs and clears it. The message action depends on
 * an earlier call of register_item_fill, whose entries before_compute searches, uses up or drops
 * by age. The install function ties the classes to their type numbers.
 */
#include "battle/actions/small_actions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "battle/actions/action_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/actions/item_lines.h"
#include "battle/base/system.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/conditions.h"
#include "battle/logic/floor_filters.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/stat_values.h"
#include "battle/logic/texts.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "data/record_types.h"
#include "olib/time_utils.h"

namespace quenlow::battle::actions {

namespace {

using logic::unit_snapshot_t;

constexpr int32_t kTextHealed = 26;
constexpr int32_t kTextSacrificed = 28;
constexpr int32_t kTextZoneLaid = 128;
constexpr int32_t kTextPlayerSacrificed = 129;
constexpr int32_t kSacrificeValue = 25;
constexpr double kFillLifetime = 30.0;

// Registering a fill and dropping an old one both read this clock; with two different clocks the
// ages would mean nothing.
double now_seconds() {
    return action_services().now ? action_services().now() : GetTimeSeconds();
}

}  // namespace

double sacrifice_hp() {
    return std::nextafter(1.0, 2.0);
}

// The return value is the whole effect; nothing is written.
bool hit_action_t::compute(act::subject_t&, unit_snapshot_t&) {
    return true;
}

bool sacrifice_action_t::compute(act::subject_t& subject, unit_snapshot_t& target) {
    unit::unit_t& t = *target.unit;
    if (subject.hit_level < 2 || !unit::unit_is_alive(t) || logic::has_inert_flag(t)) return false;
    const double c = logic::capped_amount(target);
    const double one = sacrifice_hp();
    // Kept above zero, so that a target already at the sacrifice value still reports a loss: 120
    // HP give about 119, while the sacrifice value itself gives 0, which becomes DBL_MIN.
    const double loss = std::max(c - one, DBL_MIN);
    set_gauge(target, logic::kGaugeHp, one);
    logic::note_gauge_change(subject, target, logic::kGaugeHp, c, one, -loss, false);
    if (order != nullptr) logic::add_show_log(*order, logic::unit_number_line(kTextSacrificed, t, 1), 4);
    // The spoken cue needs an order with flag 0x01, a unit that speaks and a record with bit 0x20
    // clear.
    const bool speech = order != nullptr && (order->flags & 0x01) != 0;
    if (loss > 0 && speaks(t) && speech && (record->raw[81] & 0x20) == 0)
        subject.voice_kinds.push_back(kCueLoss);
    // For a player the floor event and the run value are set even without an order; just the extra
    // line depends on one.
    if (is_player(t)) {
        if (system != nullptr) system->floor_event.sacrifice_state = -1;
        data::set_ivalue(kSacrificeValue, 1);
        if (order != nullptr) logic::add_show_log(*order, logic::unit_line(kTextPlayerSacrificed, t), 4);
    }
    return true;
}

bool absorb_action_t::compute(act::subject_t& subject, unit_snapshot_t& target) {
    const unit::unit_t& t = *target.unit;
    const int32_t mode = record->read_i32(32);
    if (logic::has_inert_flag(t)) return false;
    // Mode bit 0x02 lets a missed target feed the user, and bit 0x01 a dead one. No bit lifts the
    // inert test above.
    if ((mode & 0x02) == 0 && subject.hit_level < 2) return false;
    if ((mode & 0x01) == 0 && !unit::unit_is_alive(t)) return false;
    const int32_t stat = record->read_i32(36);
    double base;
    // Without a stat the heal is a share of the target's damage total, and a target with no damage
    // gives nothing.
    if (stat == kUnsetParam) {
        if (!(target.damage_total > 0)) return false;
        base = record->read_f32(52) * target.damage_total;
    } else {
        base = record->read_f32(52) * stat_value_of_user(target, stat, 0.0) + record->read_f32(56);
    }
    // Whole points, at least one: a factor of 0.5 on 7 damage gives 3.5 and so 3, while 0.1 gives
    // 0.7, which is floored to 0 and raised to 1.
    const double amount = std::max(1.0, std::floor(base));
    const double old = logic::stat_value(*user, *user, 10, 0.0);
    const double fresh = old + amount;
    // Set before the note below, so that the unit is asked about low HP after the heal.
    set_gauge(*user, logic::kGaugeHp, fresh);
    // The heal shows on the user's own record of the use: the user is no target of it.
    if (order != nullptr) {
        order->user.note_hp(old, fresh, user->recorded_max_hp, amount, user->unit->is_hp_low() ? 1 : 0);
        order->healed_total += amount;
    }
    absorbed += amount;
    return true;
}

// Logs one line with the sum over all targets. The sum is cleared even when nothing is logged;
// otherwise a second use of the same object would count it again.
void absorb_action_t::after_compute(const logic::target_list_t&, int32_t) {
    if (absorbed > 0 && order != nullptr) {
        const unit::unit_t& u = *user->unit;
        if (order->user.hp)
            logic::add_show_log(
                *order,
                logic::unit_number_line(kTextHealed, u, static_cast<int32_t>(std::trunc(absorbed)), "[]"), 4);
    }
    absorbed = 0.0;
}

// The floor test comes first and is not remembered, so an object that has come to lie under the
// user since an earlier call turns the answer into a miss. On free floor a new memo entry starts
// as 0, which means hit.
bool add_zone_action_t::is_hit(unit_snapshot_t& target) {
    if (system != nullptr && system->lower_index != nullptr &&
        system->lower_index->any_in_rect(user->unit->area()))
        return false;
    return hit_memo.try_emplace(target.unit.get(), 0).first->second == 0;
}

// Each way of not laying the zone, from a miss to a refusal by the floor service, falls through to
// the end. There the first object under the user, if any, goes to the zone log, and the result is
// false.
bool add_zone_action_t::compute(act::subject_t& subject, unit_snapshot_t& target) {
    if (subject.hit_level >= 2 && is_hit(target)) {
        if (const info::unitinf_t* zone = find_unitinf(record->read_i32(32));
            zone != nullptr && action_services().add_floor_object) {
            // The floor service and the order's discard object get the same token, which ties the
            // new object to its presentation.
            auto token = std::make_shared<int32_t>(0);
            if (action_services().add_floor_object(*zone, user->unit->area(), token)) {
                if (order != nullptr) {
                    logic::add_discard_object(*order, 3, token);
                    if (auto message = logic::plain_text(kTextZoneLaid)) {
                        unit::append_unit_name(*message, *user->unit);
                        message->fill(kMessageColour, "[]", nullptr);
                        logic::add_show_log(*order, logic::narrow_text(*message), 4);
                    }
                }
                return true;
            }
        }
    }
    if (order != nullptr && system != nullptr && system->lower_index != nullptr) {
        const unit::lower_list_t under = system->lower_index->objects_in_rect(user->unit->area());
        if (!under.empty()) logic::zone_log_filter_t{*order}(*under.front());
    }
    return false;
}

// Returns true whether or not a step is granted. Without the boss service no boss counts as alive.
bool req_step_action_t::compute(act::subject_t&, unit_snapshot_t& target) {
    const bool robbed = target.further_a != 0 || target.further_b != 0;
    const bool boss_alive = action_services().any_boss_alive && action_services().any_boss_alive();
    if (robbed && !boss_alive) user->extra_step = 1;
    return true;
}

std::vector<item_fill_t>& pending_item_fills() {
    static std::vector<item_fill_t> fills;
    return fills;
}

void register_item_fill(uint32_t subject_id, uint32_t object_id, const data::item_t* item) {
    if (item == nullptr) return;
    // The label is stored as text right away, so the item may change or disappear before the
    // message is logged.
    pending_item_fills().push_back(
        {now_seconds(), subject_id, object_id, kMessageItem, kItemColour, item_label(*item).to_std_string()});
}

// A record without a text leaves at once, with the list untouched. Otherwise the list is worked
// through even if the text cannot be loaded, so matching entries are used up in that case too.
bool message_action_t::before_compute(const logic::target_list_t&) {
    const int32_t text = record->read_i32(32);
    if (text == 0) return true;
    auto message = logic::plain_text(text);
    const double now = now_seconds();
    const unit::unit_t& u = *user->unit;
    auto matches = [&](const item_fill_t& fill) {
        // The top byte of the id tells what it is compared with: 0x00 the race id, 0x20 the id of
        // the unit itself. Other values match no subject.
        const uint32_t subject_category = fill.subject_id >> 24;
        const bool subject =
            (subject_category == 0x00 && fill.subject_id == static_cast<uint32_t>(u.race_id())) ||
            (subject_category == 0x20 && fill.subject_id == static_cast<uint32_t>(u.id));
        // Categories 2 to 8 are compared with the item in use, 0x10 with the record's first field.
        // An id of 0x03000012 has category 3 and so matches a use of exactly that item.
        const uint32_t object_category = fill.object_id >> 24;
        const bool object =
            (object_category >= 2 && object_category <= 8 && use != nullptr &&
             fill.object_id == static_cast<uint32_t>(use->item_id)) ||
            (object_category == 0x10 && fill.object_id == static_cast<uint32_t>(record->read_i32(0)));
        return subject && object;
    };
    std::vector<item_fill_t>& fills = pending_item_fills();
    for (auto it = fills.begin(); it != fills.end();) {
        // Asked before the age, so an entry past its lifetime still fills a message that matches
        // it.
        if (matches(*it)) {
            if (message) message->fill(it->kind, it->text.c_str(), it->colour.c_str());
            it = fills.erase(it);
        } else if (it->time <= now - kFillLifetime) {
            // At time 100 an entry from 70 is dropped and one from 71 stays.
            it = fills.erase(it);
        } else {
            ++it;
        }
    }
    if (!message) return true;
    unit::append_unit_name(*message, u);
    if (order != nullptr) logic::add_show_log(*order, logic::narrow_text(*message), 5);
    return true;
}

void install_small_actions() {
    logic::install_action_maker(30, make_action<hit_action_t>);
    logic::install_action_maker(34, make_action<sacrifice_action_t>);
    logic::install_action_maker(35, make_action<add_zone_action_t>);
    logic::install_action_maker(38, make_action<req_step_action_t>);
    logic::install_action_maker(42, make_action<absorb_action_t>);
    logic::install_action_maker(69, make_action<message_action_t>);
}

}  // namespace quenlow::battle::actions
