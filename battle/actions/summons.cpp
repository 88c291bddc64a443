/*
 * Brings companions onto the floor and sends them away, either through three action classes or
 * from a request stored in the dungeon section. Each action does its whole work in before_compute
 * and goes through summon_companion, which spawns the unit and writes the cockpit panel and log
 * line into the current order. The stored request has no action behind it, so serve_pending_summon
 * takes it out of the section and its helpers push whole orders into a list instead. Both ways
 * share create_summoned_companion and summon_log_text, and the roster records, which are reset
 * before the spawn.
 */
#include "battle/actions/summons.h"

#include <algorithm>
#include <set>
#include <vector>

#include "battle/actions/action_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/actions/withdrawal.h"
#include "battle/base/logic_records.h"
#include "battle/base/logic_serial.h"
#include "battle/base/suborder_records.h"
#include "battle/base/system.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/conditions.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_reactions.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/summon_candidates.h"
#include "battle/logic/texts.h"
#include "battle/stratum/floor.h"
#include "battle/unit/hold.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/passives.h"
#include "data/record_tables.h"
#include "data/record_types.h"
#include "data/run_state.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kTextSummoned = 112;
constexpr int32_t kTextForbidden = 292;
constexpr int32_t kTextReplaced = 294;
constexpr int32_t kTextReplacedByPassive = 300;
constexpr int32_t kSummonKind = 134;
// Granted to a companion that arrives through a stored request, and only when a condition record
// with this id exists.
constexpr int32_t kPendingCondition = 0x2400002b;
constexpr double kPendingStrength = 0x7fff;
constexpr int32_t kSummonTiming = 3;
constexpr int32_t kForbiddenTiming = 5;
constexpr int32_t kEffectArrival = 35;

// Kinds whose youriki is not active: the summoned kinds (bit 2 of byte 0x49).
bool youriki_inactive(int32_t kind) {
    // A kind without a record answers false, so it passes as an ordinary companion kind.
    const info::unitinf_t* record = find_unitinf(kind);
    return record != nullptr && (record->raw[0x49] & 0x04) != 0;
}

// Compares kinds, not unit ids: one unit of the kind on the floor is enough. Without a system the
// answer is false.
bool on_floor(system_t* system, int32_t kind) {
    return system != nullptr &&
           unit::for_each_valet(*system, [&](unit::valet_unit_t& valet) { return valet.valet_id == kind; });
}

std::vector<std::shared_ptr<unit::unit_t>> as_units(
    const std::vector<std::shared_ptr<unit::valet_unit_t>>& list) {
    return {list.begin(), list.end()};
}

void fill_cockpit(act::valet_cockpit_fields_t& panel, const unit::valet_unit_t& c) {
    panel.race = c.valet_id;
    panel.level = c.level();
    panel.hp = c.raw_hp();
    panel.max_hp = c.max_hp();
    panel.unit = c.id;
    panel.panel_value = c.cockpit;
    panel.panel_flag = c.cockpit_flag;
}

void log_forbidden(logic::action_t& action, int32_t kind) {
    // The text travels inside the order, so without one the refusal goes unlogged; the caller
    // still returns false.
    if (action.order == nullptr) return;
    auto message = logic::plain_text(kTextForbidden);
    if (!message) return;
    logic::fill_name(*message, kind);
    std::string text = logic::narrow_text(*message);
    if (!text.empty()) logic::add_show_log(*action.order, std::move(text), kForbiddenTiming);
}

// A fresh roster start: experience 0, then the level (capped by the roster's cap).
void reset_roster_level(data::valet_record_t& record, std::optional<int32_t> level) {
    // With no level given, only the experience is cleared and the level itself is not set here.
    record.level.experience = 0;
    if (level) data::valet_set_level(record, *level, false);
    data::game_data().dvalet.modify();
}

// An empty result means no system or no active player; callers then leave the level they had in
// mind unchanged.
std::optional<int32_t> player_level(const system_t* system) {
    const auto player = system != nullptr ? system->get_active_player() : nullptr;
    if (!player) return std::nullopt;
    return player->level();
}

bool holds_summon_passive(const unit::unit_t& u) {
    return u.has_passive_effect(kSummonKind);
}

}  // namespace

// Spawns one companion and returns it with the held object the spawn service fills in. Kind 0, a
// null system or an uninstalled spawn service gives an empty result, so callers test companion
// before using anything else.
summoned_t create_summoned_companion(system_t* system, int32_t kind, int32_t skill,
                                     std::optional<stratum::both_edge_t> anchor,
                                     std::optional<stratum::cell_t> position, int32_t replaced) {
    if (kind == 0 || system == nullptr || !action_services().spawn_companion) return {};
    // Without an anchor the last companion in the chain supplies one; with no companions either,
    // the anchor stays empty and goes to the spawn service that way.
    if (!anchor) {
        const auto chain = party_chain(system);
        if (!chain.empty()) anchor = chain.back()->area();
    }
    summoned_t made;
    // Only the exact value 1 is passed on as 1. A replaced kind such as 37 reaches the service as
    // 0; the recall action is the caller that passes a literal 1.
    made.companion =
        action_services().spawn_companion(kind, skill, anchor, position, replaced == 1 ? 1 : 0, made.held);
    if (!made.companion) return {};
    // The newcomer is marked as having used its turn, so it does not start acting in the turn it
    // arrives. A companion without an AI skips this and is still returned.
    if (auto ai = made.companion->get_ai()) {
        ai->set_turn_done(1);
        ai->set_turn_skip_a(1);
        ai->set_excluded(1);
        ai->turn_skip_b = 1;
        ai->summoned = true;
    }
    logic::note_moved_object(made.companion);
    return made;
}

// Mode 0 gives the plain text 112. Mode 1 gives 294 when a real kind was replaced, but 112 when
// replaced is 0 (nobody) or 1 (recall). Mode 2 gives 300 whatever replaced is.
std::string summon_log_text(int32_t mode, const unit::unit_t& companion, int32_t replaced) {
    int32_t text = kTextSummoned;
    if (mode == 1 && replaced != 0 && replaced != 1)
        text = kTextReplaced;
    else if (mode == 2)
        text = kTextReplacedByPassive;
    auto message = logic::plain_text(text);
    if (!message) return {};
    // The replaced kind's name goes in before the newcomer's name; text 112 has just the newcomer.
    if (text != kTextSummoned) message->fill_text(kMessageStr, logic::group1_name(replaced), nullptr);
    unit::append_unit_name(*message, companion);
    return logic::narrow_text(*message);
}

// Spawns the companion, takes its snapshot for the action and reports it in the order. A failed
// spawn returns null and leaves out untouched, so callers start that pointer at null. Without an
// order the companion still arrives, but no panel or log line is written.
std::shared_ptr<unit::valet_unit_t> summon_companion(logic::action_t& action, int32_t kind, int32_t skill,
                                                     std::optional<stratum::both_edge_t> anchor,
                                                     std::optional<stratum::cell_t> position, int32_t mode,
                                                     int32_t replaced, logic::unit_snapshot_t** out) {
    summoned_t made = create_summoned_companion(action.system, kind, skill, anchor, position, replaced);
    if (!made.companion) return nullptr;
    logic::unit_snapshot_t& snapshot = action.target_snapshot_of(made.companion);
    if (out != nullptr) *out = &snapshot;
    if (action.order != nullptr) {
        logic::add_discard_object(*action.order, 3, made.held);
        fill_cockpit(action.order->add<act::add_valet_cockpit_so>(), *made.companion);
        std::string text = summon_log_text(mode, *made.companion, replaced);
        if (!text.empty()) logic::add_show_log(*action.order, std::move(text), kSummonTiming);
    }
    return made.companion;
}

bool summon_action_t::before_compute(const logic::target_list_t&) {
    // A summon has no per-target pass.
    if (target_list != nullptr) target_list->clear();
    // Without a use the kind is 0, which create_summoned_companion refuses.
    const int32_t kind = use != nullptr ? use->value : 0;
    if (summon_forbidden != 0) {
        log_forbidden(*this, kind);
        return false;
    }
    // The companions leave before the new one is known to fit; they stay gone when it
    // does not.
    auto leaving = as_units(party_chain(system));
    if (system != nullptr && order != nullptr && !leaving.empty())
        withdraw_companions_in_act(*system, *order, leaving, false);
    auto c = summon_companion(*this, kind, 0, user->unit->area(), std::nullopt, 0, 0, nullptr);
    if (!c) return false;
    if (order != nullptr) order->focus_area = c->area();
    return true;
}

bool s_summon_action_t::before_compute(const logic::target_list_t&) {
    if (target_list != nullptr) target_list->clear();
    const auto companions = party_chain(system);

    // Dismiss: a summoned companion on the floor is sent away, nothing comes.
    const auto summoned_alive = [](const std::shared_ptr<unit::valet_unit_t>& c) {
        return unit::unit_is_alive(*c) && (youriki_inactive(c->valet_id) || holds_summon_passive(*c));
    };
    if (std::any_of(companions.begin(), companions.end(), summoned_alive)) {
        std::vector<std::shared_ptr<unit::unit_t>> leaving;
        for (const auto& c : companions)
            if (summoned_alive(c)) leaving.push_back(c);
        if (system != nullptr && order != nullptr)
            withdraw_companions_in_act(*system, *order, leaving, false);
        // Dismissal ends the use before the record or summon_forbidden is looked at, so it works
        // even while summoning is forbidden. Companions that do not match stay.
        return true;
    }

    int32_t kind = record->read_i32(32);
    const int32_t passive = record->read_i32(36);
    const int32_t level_mode = record->read_i32(40);
    // Kind -1 means the kind is chosen through the passive: it is expanded into a local map,
    // granting nothing, and the ids in its kind 134 effects become the candidates. Kinds already
    // on the floor drop out and the first one left is taken. With none left the use fails before
    // anyone is withdrawn.
    if (kind == -1) {
        data::passive_map_t effects;
        data::add_passive_by_id(effects, passive, 1);
        std::set<int32_t> ids;
        const auto [lo, hi] = effects.equal_range(kSummonKind);
        for (auto it = lo; it != hi; ++it)
            if (it->second.first.record != nullptr)
                logic::collect_record_ids(ids, it->second.first.record->raw);
        auto candidates = logic::summon_candidates(ids, 0);
        std::erase_if(candidates, [&](const logic::summon_candidate_t& c) { return on_floor(system, c.id); });
        if (candidates.empty()) return false;
        kind = candidates.front().id;
    }
    if (kind == 0) return false;
    if (summon_forbidden != 0) {
        log_forbidden(*this, kind);
        return false;
    }

    // The new companion takes the first companion's place (where its carrier would
    // put it down, when it is being carried).
    std::optional<stratum::cell_t> position;
    int32_t replaced = 0;
    if (!companions.empty()) {
        const auto& first = companions.front();
        replaced = first->valet_id;
        // This must be read before the withdrawal below, while the first companion is still in
        // place. The carrier's release cell is used only if holder and held are both present and
        // alive; otherwise the companion's own first cell is.
        const auto hug = first->held_in.lock();
        if (hug && hug->holder() && hug->held() && unit::unit_is_alive(*hug->holder()) &&
            unit::unit_is_alive(*hug->held()))
            position = hug->release_cell();
        else
            position = first->area().begin;
    }

    if (data::valet_record_t* roster = data::add_valet_record(kind, 1).record) {
        // A summoned kind starts at the user's level, and a nonzero level_mode overrides that with
        // the active player's. With user 12 and player 20, level_mode 0 gives 12 and level_mode 1
        // gives 20. An ordinary kind with level_mode 0 gets no level, just cleared experience.
        std::optional<int32_t> level;
        if (youriki_inactive(kind)) level = user->unit->level();
        if (level_mode != 0)
            if (auto pl = player_level(system)) level = pl;
        reset_roster_level(*roster, level);
    }

    // All companions leave, though only the first one gave its cell and its name for the log.
    auto leaving = as_units(companions);
    if (system != nullptr && order != nullptr && !leaving.empty())
        withdraw_companions_in_act(*system, *order, leaving, true);

    logic::unit_snapshot_t* stored = nullptr;
    const int32_t skill = record->read_i32(0);
    auto c = summon_companion(*this, kind, skill, user->unit->area(), position, level_mode != 0 ? 2 : 1,
                              replaced, &stored);
    if (!c) return false;
    if (const info::conditioninf_t* condition = logic::condition_record(passive)) {
        // The id list is copied before the grant so that the report can compare the state before
        // and after it. The companion itself is passed as the last argument of the grant.
        const logic::condition_ids_t before = c->passive_id_list();
        logic::grant_condition(*c, *condition, 0, logic::kUnsetValue, 0, c.get());
        if (stored != nullptr && order != nullptr)
            logic::report_condition_given(*order, subject_of(*c), *stored, *condition, before, true);
    }
    if (order != nullptr) order->focus_area = c->area();
    return true;
}

// Recalls up to the wanted number of ordinary roster kinds that are not on the floor, in random
// order. Nobody is withdrawn, and an empty list returns before the random engine or the recall
// mark is touched.
bool r_summon_action_t::before_compute(const logic::target_list_t&) {
    std::vector<int32_t> ids;
    for (const auto& [id, roster] : data::game_data().dvalet.get())
        if (id != 0 && !youriki_inactive(id) && !on_floor(system, id)) ids.push_back(id);
    if (ids.empty()) return false;
    Xorshift::xorshift_t<32>& stored = logic::logic_engine(logic::run_engine::recall);
    // The shuffle draws from a copy while the stored engine advances exactly one step. However
    // many ids are shuffled, later draws from the stored engine stay in the same sequence.
    Xorshift::xorshift_t<32> copy = stored;
    stored();
    Xorshift::shuffle_targets(ids.begin(), ids.end(), copy);

    const int32_t wanted = record->read_i32(32);
    const int32_t condition_id = record->read_i32(36);
    const int32_t turns = record->read_i32(40);
    const info::conditioninf_t* condition =
        condition_id != 0 ? logic::condition_record(condition_id) : nullptr;
    // The run's recall mark: the ring summon may follow a recall.
    data::get_dungeon_section().modify().flag2 = true;

    int32_t made = 0;
    const int32_t skill = record->read_i32(0);
    // Each id is used up whether or not its spawn succeeds, so the loop always ends. With 3
    // wanted, 5 ids and 2 failures, all 5 are tried and 3 arrive. If fewer fit, one arrival is
    // enough for success.
    while (made < wanted && !ids.empty()) {
        const int32_t id = ids.back();
        ids.pop_back();
        auto c = summon_companion(*this, id, skill, user->unit->area(), std::nullopt, 0, 1, nullptr);
        if (!c) continue;
        if (condition != nullptr) logic::grant_condition(*c, *condition, 0, turns, 0, c.get());
        ++made;
    }
    return made > 0;
}

// ---- the pending summon ----

namespace {

std::shared_ptr<unit::valet_unit_t> place_pending_summon(system_t& system, act::order_list_t& orders,
                                                         int32_t kind, int32_t value,
                                                         stratum::cell_t position, int32_t replaced) {
    // The empty anchor makes create_summoned_companion fall back on the last companion's area.
    // Nothing is pushed into the list until the spawn has succeeded.
    summoned_t made = create_summoned_companion(&system, kind, value, std::nullopt, position, replaced);
    if (!made.companion) return nullptr;
    const unit::valet_unit_t& c = *made.companion;

    auto discard = std::make_shared<act::discard_t>();
    discard->follows_last = false;
    discard->waits_for_units = false;
    if (made.held) discard->tokens.push_back(made.held);
    orders.push_back(discard);

    // The companion is both user and target of its arrival effect. The orders go in as discard,
    // effect, panel, then log text.
    orders.push_back(logic::make_singly_order(c, &c, kEffectArrival, c.area()));

    auto panel = std::make_shared<act::add_valet_cockpit_t>();
    panel->follows_last = false;
    panel->waits_for_units = false;
    fill_cockpit(*panel, c);
    orders.push_back(panel);

    orders.push_back(logic::new_text_log_order(summon_log_text(2, c, replaced)));
    return made.companion;
}

}  // namespace

// Tries the candidates in turn and keeps the first that can be placed. The request's d is the kind
// that left, e the value handed to the spawn, and a and b the cell.
std::shared_ptr<unit::valet_unit_t> summon_pending_unit(system_t& system, act::order_list_t& orders,
                                                        const data::dungeon_sub_record_t& request) {
    const int32_t left = request.d;
    const auto candidates = logic::summon_candidates(request.ids, left);
    std::shared_ptr<unit::valet_unit_t> c;
    for (const logic::summon_candidate_t& candidate : candidates) {
        // Candidates from the id set restart at the active player's level and may be of a summoned
        // kind. Others keep their roster level, and summoned kinds among them are skipped.
        if (candidate.from_set) {
            if (data::valet_record_t* roster = data::add_valet_record(candidate.id, 1).record)
                reset_roster_level(*roster, player_level(&system));
        } else if (youriki_inactive(candidate.id)) {
            continue;
        }
        c = place_pending_summon(system, orders, candidate.id, request.e, {request.a, request.b}, left);
        if (c) break;
    }
    if (!c) return nullptr;
    if (logic::condition_record(kPendingCondition) != nullptr)
        c->grant_passive(kPendingCondition, kPendingStrength);
    return c;
}

std::shared_ptr<unit::valet_unit_t> serve_pending_summon(system_t& system, act::order_list_t& orders) {
    data::dungeon_section_t& section = data::get_dungeon_section();
    if (!section.get().sub) return nullptr;
    // Copied before the reset below, which destroys the stored one. Clearing it ahead of the
    // checks means a request is tried once, even if it is then refused.
    const data::dungeon_sub_record_t request = *section.get().sub;
    section.modify().sub.reset();
    // The request comes back from a save: its cell and kind are checked before use.
    const stratum::floor_t* floor = system.floor;
    // Cells count from 0, so on a floor 40 wide a may be 0 to 39.
    const bool on_the_floor = floor != nullptr && request.a >= 0 && request.b >= 0 &&
                              request.a < floor->width && request.b < floor->height;
    if (!on_the_floor || find_unitinf(request.d) == nullptr) return nullptr;
    return summon_pending_unit(system, orders, request);
}

// Binds the three action types to their classes. The stored request has no type here and is
// reached by calling serve_pending_summon.
void install_summons() {
    logic::install_action_maker(12, make_action<summon_action_t>);
    logic::install_action_maker(71, make_action<r_summon_action_t>);
    logic::install_action_maker(75, make_action<s_summon_action_t>);
}

}  // namespace quenlow::battle::actions
