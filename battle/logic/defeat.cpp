/*
 * Settles what follows when a unit is defeated, captured, sent away or shown again. defeat_rewards
 * and capture_rewards change the saved state themselves and announce each gain through a set of
 * callbacks, so the same payout can appear inside a running action or as entries in an order list.
 * Experience, bonds, money, DP, carried items, kotodama and passed-on conditions follow in a fixed
 * order, partly because they share random engines. What an enemy carries is emptied when it is
 * paid out, so it is given once. Passives are read before the actor is detached, and a leaving
 * order comes after the rewards.
 */
#include "battle/logic/defeat.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/base/system.h"
#include "battle/base/turn_records.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/battle_states.h"
#include "battle/logic/conditions.h"
#include "battle/logic/defeat_reports.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/outcome_reporters.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/services.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/summon_candidates.h"
#include "battle/logic/texts.h"
#include "battle/logic/turn_hp.h"
#include "battle/logic/unit_outcome.h"
#include "battle/unit/hold.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/btConfig.h"
#include "data/companions.h"
#include "data/drop_tables.h"
#include "data/formulas.h"
#include "data/game_data.h"
#include "data/passives.h"
#include "data/record_tables.h"
#include "data/run_state.h"
#include "olib/float_utils.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kTextPassedOn = 285;
constexpr int32_t kLogTiming = 8;
constexpr int32_t kDarknessKind = 131;
constexpr int32_t kExperienceBonusKind = 15;
constexpr int32_t kPassOnKind = 125;
constexpr int32_t kLeaveKind = 134;
// Any one of the three form flags is enough for has_form.
constexpr uint32_t kFormFlags = unit::kTypePlayerForm | unit::kTypeValetForm | unit::kTypeEnemyForm;
// The flight times handed to the item drop: one for a defeat, a longer one for a capture.
constexpr double kDefeatFlight = 0.1;
constexpr double kCaptureFlight = 0.25;

// Out-of-range sums stick to the nearest limit instead of wrapping: 3,000,000,000 becomes
// 2,147,483,647.
int32_t clamp_i32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A unit without a data record answers false, so the callers need no null test of their own.
bool data_bit(const unit::unit_t& unit, size_t byte, int b) {
    return unit.data() != nullptr && (unit.data()->raw[byte] & (1u << b)) != 0;
}
bool record_bit_of(const info::unitinf_t* record, size_t byte, int b) {
    return record != nullptr && (record->raw[byte] & (1u << b)) != 0;
}
bool is_rank(const unit::unit_t& unit) {
    return (unit.flags() & unit::kTypeRankEnemy) != 0;
}
bool has_form(const unit::unit_t& unit) {
    return (unit.flags() & kFormFlags) != 0;
}

// A share of an amount: truncated, at least 1 when positive.
int32_t share_of(double product) {
    // The negated test also turns NaN into 0. A product of 0.3 gives 1 and 7.9 gives 7, so any
    // positive share is worth something.
    if (!(product > 0.0)) return 0;
    return std::max(1, float_to_i32(product));
}

// Treats the end edge as one past the last cell. From 4 to 7 the centre is 5; an even width takes
// the lower middle, so 4 to 6 gives 4.
stratum::cell_t centre_cell(const stratum::both_edge_t& area) {
    return {(area.begin.x + area.end.x - 1) / 2, (area.begin.z + area.end.z - 1) / 2};
}

// Takes a number from the general engine only for a chance strictly between 0 and 1, so certain
// and impossible rewards do not move it.
bool rewards_chance(double p) {
    if (p >= 1.0) return true;
    if (p <= 0.0) return false;
    return p > logic_uniform(run_engine::general);
}

// Gives no value when the service is not set; the callers then leave out whatever depends on the
// dungeon.
std::optional<dungeon_rewards_t> dungeon_record() {
    const auto& get = logic_services().dungeon_rewards;
    return get ? get() : std::nullopt;
}

// The companion's unit on the floor, or null.
std::shared_ptr<unit::valet_unit_t> companion_on_floor(const system_t* system, int32_t companion) {
    if (system == nullptr) return nullptr;
    for (const auto& [id, u] : system->units)
        if (auto* valet = dynamic_cast<unit::valet_unit_t*>(u.get());
            valet != nullptr && valet->valet_id == companion)
            return std::static_pointer_cast<unit::valet_unit_t>(u);
    return nullptr;
}

// Grants an amount to a unit on the floor and reports its experience and level.
void grant_experience(unit::unit_t& gainer, unit::unit_t& defeated, int32_t amount, bool is_player,
                      const defeat_callbacks_t& callbacks, bool& first) {
    if (amount <= 0) return;
    // The amount is reported before the level test, so a gainer already at its maximum still gets
    // its line.
    if (callbacks.experience) callbacks.experience(gainer, defeated, amount);
    const int32_t max = is_player ? gainer.max_level() : data::valet_max_level();
    const int32_t old_level = gainer.level();
    if (old_level >= max) return;
    const info::level_result_t result = gainer.add_experience(amount);
    // A new peak level can change what the party's passives yield, so their stored result is
    // dropped.
    if (result.code == info::level_new_peak && is_player) data::invalidate_party_passives();
    if (gainer.level() >= max) gainer.normalize_experience(false);
    if (result.code != info::level_unchanged && callbacks.level) {
        // The flag is shared by all gainers of one defeat: it is true for the first level report
        // and false for the rest.
        callbacks.level(gainer, defeated, result, old_level, first);
        first = false;
    }
}

void drop_item(unit::unit_t& defeated, const data::item_t& item, const defeat_callbacks_t& callbacks) {
    if (item.info == nullptr) return;
    if (callbacks.drop) callbacks.drop(defeated, item);
}

// Treasure kinds give at most one item drawn from the floor's lottery.
void treasure_drop(unit::unit_t& unit, int32_t cause, const defeat_callbacks_t& callbacks) {
    // Comes before every return, so the pending treasure is released even when nothing drops.
    if (logic_services().release_treasure_pending) logic_services().release_treasure_pending();
    if (cause == kCauseNoRewards || data_bit(unit, 0x45, 6)) return;
    if (!rewards_chance(config_table_get_double(145, 0.1))) return;
    const int32_t floor = logic_services().floor_id ? logic_services().floor_id() : 0;
    const drop_lottery_t lottery = item_lottery_for_floor(floor);
    data::weighted_list_t weights;
    double total = 0.0;
    const int32_t kind6_factor = config_table_get_int(146, 1);
    for (const drop_candidate_t& c : lottery.candidates) {
        const info::unitinf_t* record = find_unitinf(c.id);
        // Only lottery candidates with this record bit can come from a treasure kind.
        if (!record_bit_of(record, 0x45, 3)) continue;
        // Items of kind 6 are scaled by the configured factor: weight 2 with factor 3 counts as 6.
        // The total is summed from these adjusted weights, as the draw below needs the two to
        // agree.
        const double w = record->read_i32(12) == 6 ? c.weight * kind6_factor : c.weight;
        weights.push_back({w, c.id});
        total += w;
    }
    // An empty list or a zero total leaves nothing to pick from, so no number is drawn.
    if (weights.empty() || !(total > 0.0)) return;
    const int32_t id = data::pick_weighted_with_total(battle_generator(), weights, total);
    drop_item(unit, data::item_t::make(id, 0), callbacks);
}

// The cell a kotodama is found at: the centre of the player's area, else the unit's.
uint32_t kotodama_cell(const unit::unit_t& unit) {
    const auto player = unit.system != nullptr ? unit.system->get_active_player() : nullptr;
    return static_cast<uint32_t>(
        stratum::cell_to_grid_no(centre_cell(player ? player->area() : unit.area())));
}

// The first service's result decides whether anything is found and is then handed to the second,
// which turns it into a number. The same cell is queued once per kotodama.
void zako_kotodama(const unit::unit_t& unit, int32_t chance_set) {
    const auto& chance = logic_services().zako_kotodama_chance;
    const auto& count = logic_services().zako_kotodama_count;
    if (!chance || !count) return;
    const int32_t result = chance(has_form(unit), chance_set);
    if (result <= 0) return;
    const int32_t n = count(result);
    const uint32_t cell = kotodama_cell(unit);
    for (int32_t i = 0; i < n; ++i) data::get_dung2_record().queue.push_back(cell);
}

void kotodama(const unit::unit_t& unit) {
    // Units that are neither enemies nor in a form leave no kotodama.
    if ((unit.flags() & unit::kTypeEnemy) == 0 && !has_form(unit)) return;
    const int32_t id = logic_services().opened_kotodama
                           ? logic_services().opened_kotodama(unit.race_id(), has_form(unit))
                           : 0;
    // A specific kotodama is stored with its id and cell. Without one, the ordinary chance with
    // set 0 is tried instead.
    if (id != 0)
        data::get_dung2_record().pairs.emplace_back(id, kotodama_cell(unit));
    else
        zako_kotodama(unit, 0);
}

// A defeated unit's leaving order; `own` addresses it to the unit itself.
std::shared_ptr<act::dead_to_hide_t> new_dead_to_hide(const unit::unit_t& unit, int32_t extra, bool own) {
    auto gone = std::make_shared<act::dead_to_hide_t>();
    gone->follows_last = 0;
    // Subject 0 means the order is not addressed to any unit; such an order does not wait for
    // units either.
    gone->subject = own ? unit.id : 0;
    gone->waits_for_units = own ? 1 : 0;
    gone->target = unit.id;
    gone->race = unit.data_id();
    gone->area = unit.area();
    gone->friendly = unit.party_flags() != 0;
    gone->result_flag = (unit.flags() & unit::kTypeEnemyForm) != 0;
    gone->reason = extra;
    return gone;
}

// Grants each condition to all living units of the named race except the defeated one, then
// reports once per receiver. The grants happen even when no callback listens.
void pass_on_conditions(unit::unit_t& defeated, const defeat_callbacks_t& callbacks) {
    if (!defeated.has_passive_effect(kPassOnKind) || defeated.system == nullptr) return;
    std::map<unit::unit_t*, std::pair<std::vector<const info::conditioninf_t*>, std::vector<int32_t>>> given;
    // The map is keyed by pointer, so its order would follow memory addresses. This list keeps the
    // order in which receivers were first reached, and so the order of the reports.
    std::vector<std::shared_ptr<unit::unit_t>> order;
    // A passive held twice passes its condition on twice.
    defeated.for_each_passive_effect(kPassOnKind, [&](const info::passiveinf_t& p) {
        const int32_t kind = p.parameter(0);
        const info::conditioninf_t* condition = condition_record(p.parameter(1));
        // Returning false keeps the visit going; true would end it before the remaining passives
        // had their turn.
        if (condition == nullptr) return false;
        // Collected first and granted afterwards, so a grant does not run while the system's units
        // are being walked.
        std::vector<std::shared_ptr<unit::unit_t>> receivers;
        for (const auto& [id, u] : defeated.system->units)
            if (u && u.get() != &defeated && u->race_id() == kind && unit::unit_is_alive(*u))
                receivers.push_back(u);
        for (const auto& u : receivers) {
            auto [it, fresh] = given.try_emplace(u.get());
            if (fresh) {
                // Taken once, before the receiver's first grant, so the report compares with its
                // state before any of the passed-on conditions.
                it->second.second = u->passive_id_list();
                order.push_back(u);
            }
            grant_condition(*u, *condition, 0, INT32_MIN, 0, &defeated);
            it->second.first.push_back(condition);
        }
        return false;
    });
    if (!callbacks.conditions) return;
    for (const auto& u : order) {
        const auto& [records, before] = given[u.get()];
        callbacks.conditions(defeated, *u, records, before, u->passive_id_list());
    }
}

// The passed-on conditions as lines at timing 8 and the receiver's icons.
void passed_condition_lines(const unit::unit_t& defeated, const unit::unit_t& receiver,
                            const std::vector<const info::conditioninf_t*>& records,
                            const std::vector<int32_t>& before, const std::function<void(std::string)>& log) {
    log(unit_line(kTextPassedOn, defeated));
    for (const info::conditioninf_t* record : records) {
        const int32_t id = record->read_i32(0);
        // The binary search needs the list of earlier ids in ascending order. It tells a newly
        // gained condition from one the receiver already had.
        const bool had = std::binary_search(before.begin(), before.end(), id);
        log(condition_message(receiver, *record, true, receiver.has_passive(id), had).text);
    }
}

// The callbacks keep a reference to the order, so they must not outlive it. A capture reports to
// the award part and gets no callbacks for conditions or darkness.
defeat_callbacks_t action_callbacks(act::action_t& order, system_t* system, bool capture) {
    defeat_callbacks_t c;
    const auto log = [&order](std::string text) {
        // An empty text adds no line.
        if (!text.empty()) add_show_log(order, std::move(text), kLogTiming);
    };
    const report_sink_t sink = capture ? report_sink_t::to_award(order) : report_sink_t::to_action(order);
    c.experience = defeat_count_report_t{sink};
    c.bond = race_count_report_t{sink};
    c.money = unit_count_report_t{sink};
    if (system != nullptr) c.dp = dp_report_t{sink, *system};
    c.level = [&order](unit::unit_t& gainer, unit::unit_t&, const info::level_result_t& result,
                       int32_t old_level, bool first) {
        report_level_to_action(order, gainer, result, old_level, first, std::nullopt);
    };
    const double flight = capture ? kCaptureFlight : kDefeatFlight;
    c.drop = [&order, flight](unit::unit_t& defeated, const data::item_t& item) {
        drop_defeat_item_to_action(order, defeated, item, flight);
    };
    if (capture) return c;
    c.conditions = [&order, log](unit::unit_t& defeated, unit::unit_t& receiver,
                                 const std::vector<const info::conditioninf_t*>& records,
                                 const std::vector<int32_t>& before, const std::vector<int32_t>&) {
        passed_condition_lines(defeated, receiver, records, before, log);
        emit_actor_condition(order, receiver, kLogTiming);
    };
    if (system != nullptr) c.darkness = darkness_report_t{sink, *system};
    return c;
}

}  // namespace

// ---- pieces ----

std::deque<data::item_t> take_all_carried_items(unit::unit_t& unit) {
    // Only enemy units have a carried list; any other unit yields an empty one.
    auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&unit);
    if (enemy == nullptr) return {};
    std::deque<data::item_t> items = std::move(enemy->status().carried);
    // A moved-from deque is valid but its contents are unspecified. Clearing it makes sure a
    // second call hands out nothing.
    enemy->status().carried.clear();
    return items;
}

void drop_defeat_item_to_action(act::action_t& order, unit::unit_t& defeated, const data::item_t& item,
                                double flight_time) {
    if (item.info == nullptr) return;
    if (const auto& drop = logic_services().drop_defeat_item_in_action)
        drop(order, defeated, item, flight_time);
}

// Values an enemy by how far its level lies above the floor's reference. Only a missing record or
// a NaN base gives 0; otherwise the value is at least 1 before the dungeon's factor.
double enemy_experience_value(const unit::unit_t& enemy) {
    if (enemy.data() == nullptr) return 0.0;
    const int32_t reference =
        logic_services().floor_reference_level ? logic_services().floor_reference_level(is_rank(enemy)) : 0;
    const int64_t d = int64_t{enemy.level()} - reference;
    const float base = enemy.data()->read_f32(60);
    const int8_t halvings = static_cast<int8_t>(enemy.data()->raw[32]);
    if (std::isnan(base)) return 0.0;
    double v;
    if (d <= 1) {
        // Up to one level above the reference, the level difference and the table play no part:
        // base 10 gives 11.
        v = std::fabs(static_cast<double>(base)) + 1.0;
    } else {
        // An empty level table gives no bonus rather than a read before its start.
        const int64_t n = static_cast<int64_t>(btLevel.size());
        // Differences past the end of the table use its last row.
        const info::levelinf_t* row = n > 0 ? btLevel.at(static_cast<size_t>(std::min(d, n - 1))) : nullptr;
        const double bonus = row != nullptr ? row->read_f64(0) : 0.0;
        // Three levels above with base 10 and bonus 2 gives 1.2 + 10 + 2 = 13.2, rounded up to 14.
        v = std::ceil(static_cast<double>(d) * base * 0.04 + base + bonus);
    }
    // Each step halves the value: 14 with one halving gives 7, with two 3.5, which the floor below
    // turns into 3.
    if (halvings > 0) v = std::ldexp(v, -halvings);
    if (base < 0) v = -v;
    v = std::floor(std::max(v, 1.0));
    // Applied after the rounding, so the result can have a fraction; the shares truncate it later.
    if (const auto dungeon = dungeon_record()) {
        if (dungeon->id >= 0x25100004 && dungeon->id <= 0x25100006)
            v *= config_table_get_double(148, 1.0);
        else if (dungeon->id == 0x25100007)
            v *= config_table_get_double(149, 1.0);
    }
    return v;
}

// Pays the player, the companions on the floor and the waiting ones. Each share is taken from the
// full amount, so they do not divide it: 100 at three rates of 0.5 gives 50 to each.
void share_experience(unit::unit_t* killer, unit::unit_t& defeated, double amount,
                      const defeat_callbacks_t& callbacks, bool& first) {
    // Without the service the factor is 0 and nobody gains anything.
    const double factor =
        logic_services().floor_experience_factor ? logic_services().floor_experience_factor() : 0.0;
    const double e = amount * static_cast<double>(static_cast<float>(factor));
    if (!(e > 0.0)) return;
    system_t* system = defeated.system;
    const auto player = system != nullptr ? system->get_active_player() : nullptr;
    const bool by_player = killer != nullptr && player != nullptr && killer == player.get();
    // A defeat by any companion raises the rate for every companion on the floor, not just for the
    // one that struck.
    const bool by_companion = killer != nullptr && (killer->party_flags() & unit::kTypeValet) != 0;
    const int32_t player_share = share_of(e * config_table_get_double(by_player ? 20 : 21, 0.5));
    const int32_t floor_share = share_of(e * config_table_get_double(by_companion ? 20 : 22, 0.5));
    const int32_t waiting_share = share_of(e * config_table_get_double(23, 0.5));

    // A defeated player gets no share, but the companions below still do.
    if (player && unit::unit_is_alive(*player))
        grant_experience(*player, defeated, player_share, true, callbacks, first);

    // The ids are copied first because the loop below may modify the records this map holds.
    std::vector<int32_t> ids;
    for (const auto& [id, record] : data::game_data().dvalet.get())
        if (record.flag == 0) ids.push_back(id);
    for (const int32_t id : ids) {
        // A companion on the floor gains through its unit, with reports. Only one that is away has
        // its stored record changed, and that happens silently.
        if (const auto valet = companion_on_floor(system, id)) {
            grant_experience(*valet, defeated, floor_share, false, callbacks, first);
            continue;
        }
        data::valet_record_t* record = data::modify_valet_record(id);
        if (record == nullptr || record->level.level >= data::valet_max_level()) continue;
        const auto& bexp = data::game_data().bexp.get();
        const auto it = bexp.find(id);
        const int64_t b = it != bexp.end() ? it->second : 0;
        const int64_t x = record->level.experience;
        // The gain runs from 1 up to the floor share. With 1000 experience, a base of 980, a
        // waiting share of 30 and a floor share of 50, min(1010, 1050) - 1000 gives 10. A base far
        // behind yields 1, one far ahead yields 50.
        const int64_t gain = std::max<int64_t>(1, std::min(b + waiting_share, floor_share + x) - x);
        data::valet_add_exp(*record, clamp_i32(gain));
        if (record->level.level >= data::valet_max_level()) data::valet_clamp_exp(*record, false);
    }
}

void grant_bond(unit::unit_t& defeated, int32_t chance_set, const defeat_callbacks_t& callbacks) {
    std::vector<int32_t> ids;
    // A rank enemy rolls for every companion on record, any other unit only for the active ones.
    if (is_rank(defeated)) {
        for (const auto& [id, record] : data::game_data().dvalet.get()) ids.push_back(id);
    } else {
        const auto& active = data::game_data().avalet.get();
        ids.assign(active.begin(), active.end());
    }
    const int32_t rolls = config_table_get_int(179, 1);
    const bool special = has_form(defeated) ||
                         (logic_services().is_marked_unit && logic_services().is_marked_unit(1, defeated));
    const auto bond_on = [](int32_t which) {
        return logic_services().bond_switch && logic_services().bond_switch(which);
    };
    const int32_t limit = data::youriki_value_limit();
    for (const int32_t id : ids) {
        // Ids without a record, or whose record has this bit, earn no bond.
        if (record_bit_of(find_unitinf(id), 0x49, 2) || find_unitinf(id) == nullptr) continue;
        const int32_t current = data::get_vyriki(id);
        int64_t total = 0;
        for (int32_t i = 0; i < rolls; ++i) {
            const auto dungeon = dungeon_record();
            // Stops rolling once the value reaches its limit. Without a dungeon record there are
            // no chances to roll with.
            if (current + total >= limit || !dungeon) break;
            const int32_t slot = special ? 1 : 0;
            if (!bond_on(slot)) continue;
            // A special unit has 100, which becomes a chance of 1 and so draws no number.
            // Otherwise chance_set picks the entry: 0 for a defeat, 1 for a capture.
            const double chance = special ? 100.0 : dungeon->bond_chance[static_cast<size_t>(chance_set & 1)];
            if (!rewards_chance(chance * 0.01)) continue;
            // Negative points count as 0, so a roll cannot lower the bond.
            total += std::max(0, dungeon->bond_points[static_cast<size_t>(slot)]);
        }
        if (total <= 0) continue;
        // Reported before it is stored, while the bond still has its old value.
        if (callbacks.bond) callbacks.bond(id, defeated, clamp_i32(total));
        data::set_vyriki(id, current, clamp_i32(current + total));
    }
}

void take_enemy_money(unit::unit_t& defeated, const defeat_callbacks_t& callbacks) {
    auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&defeated);
    if (enemy == nullptr) return;
    unit::enemy_status_t& status = enemy->status();
    if (status.take_amount <= 0 || !status.take_amount_set) return;
    const int32_t amount = status.take_amount;
    // Cleared before the purse is looked at: money that does not fit is lost, and a later call
    // finds nothing to take.
    status.take_amount = 0;
    // Summed in 64 bits: a full purse plus a large amount must not wrap.
    const int64_t purse = data::get_ivalue(3);
    // With the default cap, a purse of 99,999,900 and an amount of 500 gives 99,999,999, and 99 is
    // reported rather than 500.
    const int64_t money = std::min<int64_t>(config_table_get_int(8, 99999999), purse + amount);
    if (money <= purse) return;
    data::set_ivalue(3, clamp_i32(money));
    if (callbacks.money) callbacks.money(defeated, clamp_i32(money - purse));
}

// A null killer is allowed and means that no unit is credited. The cause gates the steps:
// kCauseNoRewards skips all gains, and experience, bonds and money need a cause below 3.
// Conditions are passed on whatever the cause.
void defeat_rewards(unit::unit_t* killer, unit::unit_t& defeated, const info::skillinf_t* use_record,
                    int32_t cause, int32_t, const defeat_callbacks_t& callbacks) {
    // 1: the darkness the unit upheld, and its actor's attachment.
    const bool has131 = defeated.has_passive_effect(kDarknessKind);
    defeated.detach_actor();
    if (has131 && callbacks.darkness) callbacks.darkness();

    // 2: treasure kinds give nothing else.
    if (data_bit(defeated, 0x46, 1)) {
        treasure_drop(defeated, cause, callbacks);
        // Leaves before the death position too, and passes on no conditions.
        return;
    }

    // 3: the death position.
    const int32_t floor = logic_services().floor_id ? logic_services().floor_id() : 0;
    // Bits 16 to 23 of the floor id are compared, so 0x00050003 qualifies.
    if (is_rank(defeated) || ((floor >> 16) & 0xFF) == 5) {
        const stratum::cell_t c = centre_cell(defeated.area());
        // Stored two cells before the centre on both axes: a centre at x 12 is kept as 10.
        data::set_ivalue(19, c.x - 2);
        data::set_ivalue(20, c.z - 2);
        data::set_ivalue(21, defeated.dir());
    }

    if (cause != kCauseNoRewards) {
        // 5: the bestiary.
        if (!is_rank(defeated)) {
            // Rank enemies are not entered in the bestiary.
            if (defeated.system != nullptr) defeated.system->bestiary_changed = 1;
            data::game_data().kill.modify().insert(defeated.data_id());
        }
        // 6: experience, bonds and money.
        if (cause < 3) {
            double amount = enemy_experience_value(defeated);
            const auto player = defeated.system != nullptr ? defeated.system->get_active_player() : nullptr;
            // The player's kind-15 strength raises the amount for everyone who shares it: 0.2
            // turns 100 into 120.
            if (amount > 0 && player) amount *= 1.0 + passive_strength(*player, kExperienceBonusKind);
            bool first = true;
            share_experience(killer, defeated, amount, callbacks, first);
            // Bonds need a killer from the party, while the money below is taken whoever struck.
            if (killer != nullptr && killer->party_flags() != 0) grant_bond(defeated, 0, callbacks);
            take_enemy_money(defeated, callbacks);
        }
        // 7: DP.
        const bool use_allows = use_record == nullptr || (use_record->raw[0x52] & 0x01) == 0;
        if (use_allows && defeated.hostile_flags() != 0 &&
            (killer == nullptr || killer->party_flags() != 0) && !data_bit(defeated, 0x45, 6) &&
            !data_bit(defeated, 0x46, 1)) {
            const int32_t k =
                has_form(defeated)                                                                  ? 1
                : (logic_services().is_marked_unit && logic_services().is_marked_unit(0, defeated)) ? 2
                                                                                                    : 0;
            // The reward index is 47 for an ordinary unit, 48 for one in a form and 49 for a
            // marked one; the form is tested first.
            const int32_t amount = logic_services().dp_reward ? logic_services().dp_reward(47 + k) : 0;
            if (amount != 0 && callbacks.dp) callbacks.dp(amount);
        }
        // 8: carried items.
        for (const data::item_t& item : take_all_carried_items(defeated))
            drop_item(defeated, item, callbacks);
        // 9, 10: kotodama and a random item.
        if (!(logic_services().spoils_suppressed && logic_services().spoils_suppressed(defeated))) {
            kotodama(defeated);
            // The cheap tests stand first on purpose of order: the generator is drawn on only for
            // a unit that could drop something.
            if (!data_bit(defeated, 0x49, 6) && (defeated.flags() & unit::kTypeEnemyForm) != 0 &&
                data::chance_test(battle_generator(), config_table_get_double(128, 0.0))) {
                const int32_t id = data::pick_config_weighted(battle_generator(), true);
                // An id without a record drops nothing, though its draw has been made.
                if (find_unitinf(id) != nullptr) drop_item(defeated, data::item_t::make(id, 0), callbacks);
            }
        }
    }
    // 11.
    pass_on_conditions(defeated, callbacks);
}

// ---- presentations ----

void defeat_rewards_to_action(act::action_t& order, unit::unit_t* killer, unit::unit_t& defeated,
                              const info::skillinf_t* use_record, int32_t cause, int32_t extra) {
    // Adds only the rewards to the order. The leaving order that handle_unit_defeat appends is not
    // made here.
    defeat_rewards(killer, defeated, use_record, cause, extra,
                   action_callbacks(order, defeated.system, false));
}

// Pays the rewards into an order list. No use record is passed on, so the record bit that forbids
// DP cannot apply.
void handle_unit_defeat(act::order_list_t& orders, unit::unit_t* killer, unit::unit_t& defeated,
                        int32_t cause, int32_t spare, const std::shared_ptr<unit::unit_t>& subject,
                        int32_t extra, bool address_to_unit) {
    const unit::unit_t* by = subject.get();
    system_t* system = defeated.system;
    // The closures capture locals by reference and are valid only during this call, which is
    // enough because defeat_rewards runs them before it returns.
    const auto log = [&](std::string text) {
        if (!text.empty()) orders.push_back(make_log_order(defeated, by, std::move(text)));
    };
    const report_sink_t sink = report_sink_t::to_orders(orders, defeated, by, address_to_unit);
    defeat_callbacks_t c;
    c.experience = defeat_count_report_t{sink};
    c.bond = race_count_report_t{sink};
    c.money = unit_count_report_t{sink};
    if (system != nullptr) c.dp = dp_report_t{sink, *system};
    c.level = [&](unit::unit_t& gainer, unit::unit_t& d, const info::level_result_t& result,
                  int32_t old_level,
                  bool first) { report_level_to_orders(orders, gainer, d, result, by, old_level, first); };
    c.drop = [&](unit::unit_t& d, const data::item_t& item) {
        if (const auto& drop = logic_services().drop_defeat_item) drop(orders, d, item);
    };
    c.conditions = [&](unit::unit_t& d, unit::unit_t& receiver,
                       const std::vector<const info::conditioninf_t*>& records,
                       const std::vector<int32_t>& before, const std::vector<int32_t>&) {
        passed_condition_lines(d, receiver, records, before, log);
        add_actor_condition_order(orders, receiver, by);
    };
    if (system != nullptr) c.darkness = darkness_report_t{sink, *system};
    defeat_rewards(killer, defeated, nullptr, cause, spare, c);

    // Appended last, so the unit leaves after its rewards and messages. A defeat without rewards
    // is addressed to the unit itself even if the caller did not ask for it.
    orders.push_back(new_dead_to_hide(defeated, extra, address_to_unit || cause == kCauseNoRewards));
}

// The capture counterpart of defeat_rewards. Code above 1 adds experience and DP, a capturer from
// the party adds kotodama, bonds and money, and carried items drop in either case.
void capture_rewards(act::action_t& order, unit::unit_t& capturer, unit::unit_t& captured, int32_t code) {
    if (data_bit(captured, 0x46, 1)) return;
    system_t* system = captured.system;
    if (system != nullptr) system->bestiary_changed = 1;
    const defeat_callbacks_t c = action_callbacks(order, system, true);
    if (code > 1) {
        bool first = true;
        share_experience(&capturer, captured,
                         enemy_experience_value(captured) * config_table_get_double(24, 0.0), c, first);
        // DP for a capture also needs at least one active companion.
        if (captured.hostile_flags() != 0 && !data::game_data().avalet.get().empty()) {
            const int32_t amount = logic_services().dp_reward ? logic_services().dp_reward(50) : 0;
            if (amount != 0) c.dp(amount);
        }
    }
    if (capturer.party_flags() != 0) {
        // Uses chance set 1, as the bonds do, where a defeat uses set 0.
        zako_kotodama(captured, 1);
        grant_bond(captured, 1, c);
        take_enemy_money(captured, c);
    }
    for (const data::item_t& item : take_all_carried_items(captured)) drop_item(captured, item, c);
}

// ---- small procedures ----

void emit_dead_to_hide(act::order_list_t& orders, unit::unit_t& unit, const unit::unit_t* subject,
                       int32_t extra) {
    // Read first, because recording a companion's leave detaches its actor. The darkness ends
    // after the leaving order has been added.
    const bool has131 = unit.has_passive_effect(kDarknessKind);
    if (auto* valet = dynamic_cast<unit::valet_unit_t*>(&unit)) record_companion_leave(*valet);
    orders.push_back(new_dead_to_hide(unit, extra, true));
    if (has131 && unit.system != nullptr) end_darkness(*unit.system, orders, subject, true);
}

void record_player_defeat(unit::unit_t* killer, unit::player_unit_t& player, int32_t cause,
                          const killer_descriptor_t* descriptor) {
    // Done on every call, even when the battle already has a result.
    player.detach_actor();
    data::battle_result_t& result = data::modify_result_section();
    // A result other than -1 has already been decided, so the first recorded outcome stands.
    if (result.result != -1) return;
    result.result = 3;
    result.flag = player.system != nullptr && rank_unit_alive(*player.system);
    // Packs the type flags into bits 0 to 4 in the order of the table: an enemy that is also in
    // enemy form gives 4 + 8 = 12.
    const auto type_bits = [](uint32_t type) {
        uint32_t bits = 0;
        const uint32_t map[5] = {unit::kTypePlayer, unit::kTypeValet, unit::kTypeEnemy, unit::kTypeEnemyForm,
                                 unit::kTypeRankEnemy};
        for (uint32_t i = 0; i < 5; ++i)
            if ((type & map[i]) != 0) bits |= 1u << i;
        return bits;
    };
    uint32_t flags = 0;
    int32_t race = 0;
    bool no_outside_killer = true;
    if (killer != nullptr) {
        flags = type_bits(killer->flags());
        race = killer->data_id();
        // When the killer's unit is gone, the descriptor supplies its type and race. Without a
        // unit to compare, an equal race counts as the player's own doing.
        no_outside_killer = killer == &player;
    } else if (descriptor != nullptr) {
        flags = type_bits(descriptor->type);
        race = descriptor->race_id;
        no_outside_killer = race == player.race_id();
    }
    // These three races are recorded as 0, as if no one else had been involved.
    if (race == 10 || race == 20 || race == 30) no_outside_killer = true, race = 0;
    if (killer == nullptr && descriptor == nullptr) race = 0;
    if (no_outside_killer) flags |= 0x40;
    uint32_t floor_flags = 0;
    // The cause corrects the bits gathered so far. Causes 1, 4 and 5 name a source of their own
    // and clear 0x40, while cause 3 forces it on.
    switch (cause) {
        case 1:
            flags = (flags | 0x20) & ~0x40u;
            break;
        case 3:
            flags |= 0x40;
            break;
        case 4:
            flags = (flags | 0x80) & ~0x40u;
            break;
        case 5:
            floor_flags |= 0x01;
            flags &= ~0x40u;
            break;
        default:
            break;
    }
    if (logic_services().floor_state_active && logic_services().floor_state_active()) floor_flags |= 0x02;
    result.value = race;
    // The killer's bits fill the low byte and the floor's the next: an enemy, 0x04, on a floor
    // with active state, 0x02, gives 0x0204.
    result.flags = (flags & 0xFF) | (floor_flags << 8);
}

void record_companion_leave(unit::valet_unit_t& companion) {
    // Only a companion with kind 134 leaves a record behind. It keeps position, direction and
    // identity, for use once the unit is gone.
    if (companion.has_passive_effect(kLeaveKind)) {
        data::dungeon_sub_record_t record;
        record.a = companion.left();
        record.b = companion.top();
        record.c = companion.dir();
        record.d = companion.data_id();
        record.e = companion.spare;
        // The kinds to summon are the integer parameters of the kind-134 records.
        companion.for_each_passive_effect(kLeaveKind, id_set_visitor_t{record.ids});
        // Replaces any record kept from an earlier companion. The ids must be collected before
        // this move.
        data::get_dungeon_section().modify().sub = std::move(record);
    }
    // Comes last, after the passives have been read.
    companion.detach_actor();
}

namespace {

// The unit's carrier lets it go (losing the carry condition), and the unit lets go
// of what it carries; true for an NPC, which is shown again.
template <class Report>
unit::npc_unit_t* release_for_reveal(unit::unit_t& unit, Report report) {
    if (const std::shared_ptr<unit::unit_t> carrier = unit.held_by()) {
        // The list is taken before the carry condition goes, so the report can show the change.
        // The hold itself ends only after the report.
        const std::vector<int32_t> before = carrier->passive_id_list();
        carrier->remove_passive(kConditionCarry);
        report(*carrier, before, carrier->passive_id_list());
        unit::end_hold(carrier->hug);
    }
    unit::release_hold_links(unit);
    // Other kinds of units have their links released too, but give null, so the callers show
    // nothing for them.
    auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit);
    // Cleared before the callers ask for the show orders.
    if (npc != nullptr) npc->hidden = 0;
    return npc;
}

}  // namespace

// Writes the carrier's changes and the show orders as separate entries of the list. The variant
// below attaches both to one running action.
void reveal_unit(act::order_list_t& orders, unit::unit_t& unit) {
    unit::npc_unit_t* npc = release_for_reveal(
        unit,
        [&](unit::unit_t& carrier, const std::vector<int32_t>& before, const std::vector<int32_t>& after) {
            apply_unit_outcome_to_order_list(orders, carrier, before, after, {}, nullptr);
        });
    if (npc != nullptr) npc->emit_show_orders(orders, true, nullptr);
}

void reveal_unit_to_action(act::action_t& order, unit::unit_t& unit) {
    unit::npc_unit_t* npc = release_for_reveal(
        unit,
        [&](unit::unit_t& carrier, const std::vector<int32_t>& before, const std::vector<int32_t>& after) {
            apply_unit_outcome_to_orders(order, carrier, before, after, {});
        });
    if (npc != nullptr) npc->emit_show_suborders(order, true);
}

}  // namespace quenlow::battle::logic
