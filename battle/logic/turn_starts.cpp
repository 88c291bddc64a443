/*
 * Opens a turn and works out what each unit gains or loses at its start. begin_turn starts the
 * player at once but only raises two due flags for the other side and the companions; the turn
 * step lowers each flag as it calls the functions that install_turn_starts has registered. Each
 * start gathers HP changes in one pending_hp_change_t, which is applied once at the end, so
 * several effects land as one change. What a unit went through is appended to the shared order
 * list, so the order of calls is also the order of presentation.
 */
#include "battle/logic/turn_starts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/base/gauge_records.h"
#include "battle/base/logic_serial.h"
#include "battle/base/system.h"
#include "battle/base/turn_records.h"
#include "battle/logic/battle_states.h"
#include "battle/logic/condition_advance.h"
#include "battle/logic/conditions.h"
#include "battle/logic/defeat.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/natural_regen.h"
#include "battle/logic/periodic_spawns.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_reactions.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/turn_hp.h"
#include "battle/logic/turn_step.h"
#include "battle/logic/unit_outcome.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/floor.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_walk.h"
#include "data/btConfig.h"
#include "data/formulas.h"
#include "data/game_data.h"
#include "data/run_state.h"

namespace quenlow::battle::logic {

namespace {

// For the player this kind blocks more than regeneration: the same test in player_turn_start also
// guards TP consumption, the HP drain and take_general.
constexpr int32_t kNoRegenKind = 24;
constexpr int32_t kTpStepKind = 10;
constexpr int32_t kNoHealKind = 82;
constexpr int32_t kLurkKind = 84;
constexpr int32_t kTurnCause = 4;
constexpr uint32_t kAllTurnHpBits = 0xFFFFFFFFu;
constexpr uint32_t kFloorRaisesTpStep = 0x0400;  // the setting flags' second byte, 0x04
constexpr int32_t kSacrificeValue = 25;

// A result of -1 means the battle is still open; any other value ends the turn starts early.
bool battle_decided() {
    return data::get_result_section().result != -1;
}

bool stopped_time(const unit::unit_t& unit) {
    return unit.system != nullptr && unit.system->floor_event.stw != nullptr;
}

uint32_t option_word(const unit::unit_t& unit) {
    return unit::battle_option_word(unit.system);
}

// Whole points of the unit's `general` into the record; a negative one becomes the
// turn's cause.
void take_general(unit::unit_t& unit, pending_hp_change_t& h, bool listed) {
    // Only whole points leave `general`; with none to take, the record stays untouched, its cause
    // included.
    int32_t v = unit::take_whole_units(unit.general);
    if (v == 0) return;
    // Under this option a loss of 7 becomes a loss of 1, while gains pass unchanged.
    if ((option_word(unit) & kOptionPartyTakesOne) != 0 && v < -1) v = -1;
    h.delta += v;
    if (v < 0) {
        // A cause set by an earlier effect of the same turn is kept; the turn's own cause only
        // fills an empty one.
        if (h.cause == -1) h.cause = kTurnCause;
        if (listed) h.amounts.push_back(v);
    }
}

std::vector<std::shared_ptr<unit::valet_unit_t>> live_companions(system_t* system) {
    if (system == nullptr) return {};
    // Adds no life test to what collect_valets returns, so the callers check entries for null and
    // with unit_is_alive.
    return unit::collect_valets(*system);
}

// N := max(P1, N + P2 * k) over the unit's kind-10 entries.
void apply_tp_steps(const unit::unit_t& unit, int32_t& n) {
    // The bound P1 is applied after each entry, so order matters. From n = 20, an entry (5, -20)
    // and then (0, 10), each counted once, give 5 and then 15; the other way round they give 30
    // and then 10.
    for (const auto& [record, count] : unit.passive_effects_of(kTpStepKind))
        n = std::max(record->parameter(0), n + record->parameter(1) * count);
}

int32_t truncated(double v) {
    // Casting a double outside the int32_t range is undefined, so such values are caught first.
    // NaN fails both comparisons and gives 0, as does a value too far below zero; one too large
    // gives the int32_t maximum.
    if (!(v > -2147483648.0 && v < 2147483648.0)) return v > 0 ? std::numeric_limits<int32_t>::max() : 0;
    return static_cast<int32_t>(v);
}

void consume_tp(unit::player_unit_t& player, act::order_list_t& orders, int32_t old_tp, int32_t clamped,
                double& factor) {
    system_t* system = player.system;
    const int32_t status_tp = unit::get_player_tp();
    if (status_tp <= 0) {
        // With no TP left, one more share of HP drain is added through `factor`, unless the
        // clamped TP has risen since the last recorded turn.
        if (old_tp >= clamped) {
            factor += 1.0;
            if (system != nullptr) system->tp_counter = 0;
        }
        return;
    }
    // A rise in TP since the last recorded turn restarts the counter and costs nothing this turn.
    if (old_tp < clamped) {
        if (system != nullptr) system->tp_counter = 0;
        return;
    }
    // Tested after the empty-TP branch, so the option spares TP but does not stop the drain of a
    // player who has none.
    if ((option_word(player) & kOptionNoTpCost) != 0 || system == nullptr) return;
    int32_t n = config_table_get_int(91, 20);
    bool any_companion = false;
    for (const auto& valet : live_companions(system)) {
        if (!(valet && unit::unit_is_alive(*valet))) continue;
        any_companion = true;
        apply_tp_steps(*valet, n);
    }
    // Added once however many companions live, and before the player's own entries, which
    // therefore act on the enlarged step.
    if (any_companion) n += config_table_get_int(92, 10);
    apply_tp_steps(player, n);
    const info::difficultyinf_t* difficulty = system->difficulty;
    // This minimum bounds only the two scaled results below; a step that neither rule scales is
    // not raised to it.
    const int32_t least = difficulty != nullptr ? difficulty->read_i32(4) : 0;
    if ((system->floor_setting_flags & kFloorRaisesTpStep) != 0)
        n = std::max(least, truncated(n * (config_table_get_double(93, 0.0) + 1.0)));
    const float step_factor = difficulty != nullptr ? difficulty->read_f32(8) : 0.0f;
    // The two scalings compound and each one truncates: a step of 25 raised by 0.5 twice goes to
    // 37 and then to 55.
    if (step_factor != 0.0f) n = std::max(least, truncated((static_cast<double>(step_factor) + 1.0) * n));
    system->tp_counter += n;
    // Steps add up over turns until one TP is due. With a step of 30 and a limit of 200, the
    // seventh turn reaches 210; the counter then returns to 0 and the surplus 10 is dropped.
    if (system->tp_counter < config_table_get_int(94, 200)) return;
    system->tp_counter = 0;
    const int32_t t0 = unit::get_player_tp_clamped();
    unit::set_player_tp(t0 - 1);
    // Read back after the change, so that the event is chosen from the values before and after as
    // the getter reports them.
    const int32_t t1 = unit::get_player_tp_clamped();
    auto change = std::make_shared<act::change_tp_t>();
    change->subject = player.id;
    change->waits_for_units = true;
    change->unit_id = player.id;
    change->tp = unit::get_player_tp();
    change->max_tp = config_table_get_int(3, 1);
    orders.push_back(std::move(change));
    const int32_t event = tp_event_kind(t0, t1);
    if (event == 0) return;
    auto speak = std::make_shared<act::speak_t>();
    speak->subject = player.id;
    speak->waits_for_units = true;
    for (const unit::event_entry_t& e : player.event_entries(event))
        speak->events.push_back({e.unit_id, e.zero, e.kind});
    orders.push_back(std::move(speak));
}

// The other unit is within the enemy's reach: in its room while it sees, else
// within its sight range around its area.
bool in_reach(const system_t& system, const unit::unit_t& enemy, const unit::sight_t& sight, int32_t room,
              const unit::unit_t& other) {
    // For an enemy that sees and stands in a room, the room alone decides and the sight range is
    // ignored. lurk_or_wake has already ruled out a missing floor and room -1, so from there only
    // a blind enemy gets to the range test.
    if (!sight.blind && room != -1 && system.floor != nullptr)
        return stratum::floor_cells_t{system.floor}.room_index_at(other.area().begin) == room;
    // A negative range counts as 0, which leaves the enemy's own area. With range 2, an area from
    // (5, 5) to (5, 5) widens to (3, 3) to (7, 7).
    const int32_t m = std::max(sight.range, 0);
    stratum::both_edge_t widened = enemy.area();
    widened.begin.x -= m, widened.begin.z -= m, widened.end.x += m, widened.end.z += m;
    return stratum::areas_overlap(other.area(), widened);
}

}  // namespace

act::order_list_t begin_turn(system_t& system) {
    act::order_list_t orders;
    ++logic_serial;
    // Logs are reset before the player's start, so the extra action tested below is the one the
    // reset leaves.
    for (const auto& [id, unit] : system.units)
        if (unit) unit->get_log()->reset();
    if (const auto player = system.get_active_player()) {
        const std::shared_ptr<log_t> log = player->get_log();
        // A turn opened by an extra action skips the player's start, so conditions, HP effects and
        // TP do not advance again for it.
        if (log->extra_action() == 0)
            player_turn_start(*player, orders, nullptr);
        else if (player->kind28_tri_state() != 0)
            log->set_extra_action(0);
    }
    // group_turn_start clears a flag when it serves that side, so later runs of the stage do not
    // start the side again unless reset_fast_units raises the flag.
    system.valet_turn_start_due = 1;
    system.enemy_turn_start_due = 1;
    return orders;
}

void player_turn_start(unit::player_unit_t& p, act::order_list_t& orders,
                       const std::shared_ptr<unit::unit_t>& subject) {
    if (battle_decided()) return;
    const std::shared_ptr<log_t> log = p.get_log();
    // Taken before the mark is set: a player not yet marked gets no DP reward, regeneration or TP
    // consumption.
    const bool seen = log->turn_seen != 0;
    log->turn_seen = 1;
    report_condition_advance(p, orders, subject, false);
    run_down_the_world(p, orders, subject.get());
    run_down_loss(p, orders, subject.get());
    spawn_periodic_objects(p, orders, subject.get());

    bool dp_changed = false;
    // A drain that changed DP also cancels this turn's companion reward below, through dp_changed.
    const dp_change_result_t drained = drain_player_dp(p);
    if (drained.changed) {
        add_change_dp_order(orders, p, drained.dp, subject.get());
        if (logic_services().release_dp_bound_units)
            logic_services().release_dp_bound_units(p, drained.ids, orders, subject);
        dp_changed = true;
    }

    pending_hp_change_t h;
    apply_turn_hp_effects(p, orders, subject, h, kAllTurnHpBits, false);

    system_t* system = p.system;
    if (seen && !dp_changed) {
        const auto companions = live_companions(system);
        if (std::any_of(companions.begin(), companions.end(),
                        [](const auto& valet) { return valet && unit::unit_is_alive(*valet); })) {
            // Without the service the reward is 0, but apply_dp_change is still called.
            const int32_t reward = logic_services().turn_dp_reward ? logic_services().turn_dp_reward() : 0;
            apply_dp_change(p, orders, reward, subject.get());
        }
    }

    // A negative state is handled once: it becomes 1, and this turn's TP consumption, regeneration
    // and drain are skipped. The nonzero state then blocks healing further down, on later turns
    // too while it lasts.
    const bool sacrificed = system != nullptr && system->floor_event.sacrifice_state < 0;
    if (sacrificed) {
        system->floor_event.sacrifice_state = 1;
        data::set_ivalue(kSacrificeValue, 1);
        system->tp_counter = 0;
    } else if (seen && !p.has_passive_effect(kNoRegenKind) && unit::unit_is_alive(p)) {
        // A cap still NaN was set by no HP effect, so the maximum HP stands in for it.
        if (std::isnan(h.cap)) h.cap = p.max_hp();
        const int32_t clamped = unit::get_player_tp_clamped();
        int32_t& last_turn_tp = data::get_dung2_record().a;
        // last_turn_tp is a reference into the run's record, so the old value must be copied
        // before the next line overwrites it.
        const int32_t old_tp = last_turn_tp;
        last_turn_tp = clamped;
        const bool drain = system != nullptr && system->mode != 2 && system->final_stage != 0;
        // The factor ends as 0, 1, 2 or 3: 2 for the final stage's drain, plus 1 from consume_tp
        // when TP is out. Outside that drain an empty TP gives factor 1, and regeneration is
        // accumulated alongside it.
        double factor = drain ? 2.0 : 0.0;
        consume_tp(p, orders, old_tp, clamped, factor);
        if (!drain) accumulate_natural_regen(p, h.cap);
        if (factor > 0.0) accumulate_hp_drain(p, h.cap, factor);
        // Must follow both accumulations, so that whole points they complete are applied this
        // turn.
        take_general(p, h, true);
    }

    // A delta of 0 is not enough to leave: a gain of 5 and a listed loss of 5 cancel out, yet the
    // loss still has to be presented.
    if (h.delta == 0 && h.amounts.empty()) return;
    if ((system != nullptr && system->floor_event.sacrifice_state != 0) ||
        p.has_passive_effect(kNoHealKind)) {
        // Healing is cut but damage stays: +5 becomes 0, -3 remains -3.
        h.delta = std::min(h.delta, 0);
        if (h.delta == 0 && h.amounts.empty()) return;
    }
    if (apply_pending_hp_change(orders, p, h, subject)) {
        reveal_unit(orders, p);
        // The first damage's cause record names who gave the condition that killed.
        const killer_descriptor_t giver{h.cause_data[0], static_cast<uint16_t>(h.cause_data[1])};
        record_player_defeat(nullptr, p, h.cause, &giver);
    }
}

void valet_turn_start(unit::unit_t& v, act::order_list_t& orders,
                      const std::shared_ptr<unit::unit_t>& subject, bool full) {
    pending_hp_change_t h;
    // The short form leaves the AI record, the conditions and regeneration alone, and does not ask
    // whether the battle is decided.
    if (!full) {
        apply_turn_hp_effects(v, orders, subject, h, kAllTurnHpBits, false);
    } else {
        if (battle_decided()) return;
        const std::shared_ptr<ai_t> ai = v.get_ai();
        ai->turn_memory.clear();
        const bool seen = ai->turn_seen != 0;
        ai->turn_seen = 1;
        ai->engine_a();
        ai->engine_b();
        if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&v)) npc->update_hidden(orders, false, nullptr);
        report_condition_advance(v, orders, subject, false);
        apply_turn_hp_effects(v, orders, subject, h, kAllTurnHpBits, false);
        if (seen && !v.has_passive_effect(kNoRegenKind) && unit::unit_is_alive(v)) {
            if (std::isnan(h.cap)) h.cap = v.max_hp();
            // Companions regenerate only while the player has TP; unlike the player, they are not
            // drained here when it runs out.
            if (unit::get_player_tp() > 0) accumulate_natural_regen(v, h.cap);
            take_general(v, h, false);
        }
    }
    present_hp_change_and_hide_dead(orders, v, h, subject);
}

void enemy_turn_start(unit::unit_t& e, act::order_list_t& orders,
                      const std::shared_ptr<unit::unit_t>& subject) {
    auto opening = std::make_shared<act::on_enemy_t>();
    if (subject) {
        opening->targets = make_unit_id_list(e, *subject);
        opening->follows_last = false;
        opening->waits_for_units = false;
    } else {
        opening->subject = e.id;
        opening->waits_for_units = true;
    }
    // Pushed before the battle is tested, so the opening order is there even when the rest of the
    // start is skipped.
    orders.push_back(std::move(opening));
    if (battle_decided()) return;

    const std::shared_ptr<ai_t> ai = e.get_ai();
    ai->turn_seen = 1;
    ai->engine_a();
    ai->engine_b();
    // Cleared after both engines have run, whereas valet_turn_start clears it before them.
    ai->turn_memory.clear();
    const bool stopped = stopped_time(e);
    // Stopped time holds lurking, the countdown and the hidden state still. Conditions and HP
    // effects are still called, with the flag passed on to them.
    if (!stopped) {
        // An enemy that lurks on leaves here, so its countdown, conditions and HP effects do not
        // advance this turn.
        if (e.has_passive_effect(kLurkKind) && lurk_or_wake(e, orders, subject)) return;
        if (ai->turn_countdown > 0) --ai->turn_countdown;
        if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&e)) npc->update_hidden(orders, false, nullptr);
    }
    report_condition_advance(e, orders, subject, stopped);
    pending_hp_change_t h;
    apply_turn_hp_effects(e, orders, subject, h, kAllTurnHpBits, stopped);
    present_hp_change_and_defeat(orders, e, h, subject);
}

bool wake_lurker(unit::unit_t& e, act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& subject) {
    const unit::passive_change_t change = e.remove_passive(kLurkCondition);
    if (!change.changed) return false;
    // The outcome is reported from the passive lists before and after, so the second list must be
    // read once the removal is done.
    apply_unit_outcome_to_order_list(orders, e, change.ids_before, e.passive_id_list(), {}, subject);
    return true;
}

bool lurk_or_wake(unit::unit_t& e, act::order_list_t& orders, const std::shared_ptr<unit::unit_t>& subject) {
    system_t* system = e.system;
    const auto player = system != nullptr ? system->get_active_player() : nullptr;
    if (e.has_passive(kLurkCondition)) {
        // Waking returns false, so the enemy goes on with its normal turn start in the same turn.
        // If nothing was removed, the search goes on and it may lurk on.
        if (player && stratum::areas_adjacent(player->area(), e.area()) && wake_lurker(e, orders, subject))
            return false;
        for (const auto& valet : live_companions(system))
            if (valet && unit::unit_is_alive(*valet) && stratum::areas_adjacent(valet->area(), e.area()) &&
                wake_lurker(e, orders, subject))
                return false;
        return true;
    }
    if (system == nullptr || system->floor == nullptr) return false;
    const int32_t room = stratum::floor_cells_t{system->floor}.room_index_at(e.area().begin);
    // Lurking can begin only in a room, never on a cell that belongs to none.
    if (room == -1) return false;
    const auto companions = live_companions(system);
    if (player || !companions.empty()) {
        const unit::sight_t sight = e.sight();
        if (player && in_reach(*system, e, sight, room, *player)) return false;
        for (const auto& valet : companions)
            if (valet && unit::unit_is_alive(*valet) && in_reach(*system, e, sight, room, *valet))
                return false;
    }
    // One held condition with this record bit set is enough to refuse; ids without a record are
    // passed over.
    for (const int32_t id : e.passive_id_list())
        if (const info::conditioninf_t* c = condition_record(id); c != nullptr && (c->raw[0x33] & 0x04) != 0)
            return false;
    if (system->lower_index != nullptr && system->lower_index->any_in_rect(e.area())) return false;
    const stratum::grid_no own = stratum::cell_to_grid_no(e.area().begin);
    for (const stratum::grid_no door : stratum::floor_areas_t{system->floor}.stratum_room_at(room)) {
        // Numbers outside the grid are dropped before they are turned into cells.
        if (door < 0 || static_cast<uint32_t>(door) >= stratum::grid_cell_count) continue;
        const stratum::cell_t d = stratum::grid_no_to_cell(door);
        const stratum::cell_t c = stratum::grid_no_to_cell(own);
        // The larger of the two axis distances counts, so diagonals do too: from (10, 10), a door
        // at (11, 11) gives 1 and refuses, one at (12, 10) gives 2 and does not.
        if (std::max(std::abs(d.x - c.x), std::abs(d.z - c.z)) <= 1) return false;
    }
    double chance = 0.0;
    for (const auto& [record, count] : e.passive_effects_of(kLurkKind))
        chance = std::max(chance, static_cast<double>(record->read_f32(0x24)));
    const std::shared_ptr<ai_t> ai = e.get_ai();
    // Made once from the unit's seeds and kept in the AI record, so later rolls continue the
    // sequence instead of repeating its first number. The roll comes after the tests above, so a
    // refused place uses up no number; moving it would change later results.
    if (!ai->lurk_random) ai->lurk_random = std::make_unique<Xorshift::xorshift_t<64>>(e.seeds);
    if (!data::xorshift64_chance(*ai->lurk_random, chance)) return false;
    const info::conditioninf_t* lurk = condition_record(kLurkCondition);
    if (lurk == nullptr) return false;
    const unit::passive_change_t change = e.grant_passive(kLurkCondition, 0x7fffffff);
    if (!change.changed) return false;
    apply_unit_outcome_to_order_list(orders, e, change.ids_before, e.passive_id_list(), {}, subject);
    return true;
}

// group_turn_start skips a start whose service is empty, so until this has run, companions and
// enemies get no turn start.
void install_turn_starts() {
    turn_services_t& turn = turn_services();
    turn.valet_turn_start = [](act::order_list_t& orders, unit::unit_t& valet, bool short_form,
                               unit::unit_t* subject) {
        // shared_from_this needs a unit already owned by a shared pointer. A null subject becomes
        // an empty one, meaning the orders are made on nobody's behalf.
        const std::shared_ptr<unit::unit_t> s =
            subject != nullptr ? std::static_pointer_cast<unit::unit_t>(subject->shared_from_this())
                               : nullptr;
        // The service speaks of a short form and the function of a full one, hence the negation.
        valet_turn_start(valet, orders, s, !short_form);
    };
    turn.enemy_turn_start = [](act::order_list_t& orders, unit::unit_t& enemy, unit::unit_t* subject) {
        const std::shared_ptr<unit::unit_t> s =
            subject != nullptr ? std::static_pointer_cast<unit::unit_t>(subject->shared_from_this())
                               : nullptr;
        enemy_turn_start(enemy, orders, s);
    };
}

}  // namespace quenlow::battle::logic
