/*
 * Carries out a combine use on one target and, before that, decides whether the use may be tried
 * at all. The merge check and compute share one partner search, so a use that passed the check
 * still fails in compute if the partner is gone by then. compute first settles the units (moving
 * the partner, or spawning the merged unit and carrying HP and passives over), then adds the
 * suborder and the log lines, and only then erases a merged pair. The gather chance hangs on
 * combine_index in the user's ai_t, which the check raises and a successful use by an npc unit
 * sets to -1.
 */
#include "battle/actions/combine.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "battle/actions/action_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/base/item_action_records.h"
#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/action_predicates.h"
#include "battle/logic/conditions.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/outcome_reporters.h"
#include "battle/logic/services.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/unit_outcome.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/grid.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/formulas.h"
#include "data/record_tables.h"
#include "data/record_types.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kTextPairs = 181;
constexpr int32_t kTextMerged = 182;
constexpr int32_t kTextGathered = 218;
constexpr int32_t kPairTiming = 6;

// The class decides here, not the type word that the side tests read.
bool is_npc_unit(const unit::unit_t& u) {
    return dynamic_cast<const unit::npc_unit_t*>(&u) != nullptr;
}

// The linear chance curve: input range {fparam0, fparam1} onto output range
// {fparam2, fparam3}, in single precision and unclamped.
double curve(const info::skillinf_t& record, float input) {
    // With parameters 0, 10, 0.1 and 0.6, an input of 4 gives g = 0.4 and a result of 0.1 + 0.5 *
    // 0.4 = 0.3, while an input of 20 gives 1.1.
    const float in0 = record.read_f32(52), in1 = record.read_f32(56);
    const float out0 = record.read_f32(60), out1 = record.read_f32(64);
    // Equal input ends would divide by zero, so the curve then yields out1 for every input.
    const float g = in1 == in0 ? 1.0f : (input - in0) / (in1 - in0);
    return out1 == out0 ? out0 : out0 + (out1 - out0) * g;
}

bool combine_chance(double p) {
    return data::chance_test(logic::logic_engine(logic::run_engine::combine), p);
}

// A unit without an ai_t counts as 0, so the sum in combine_check needs no null test of its own.
int32_t hit_count_of(unit::unit_t& u) {
    const std::shared_ptr<logic::ai_t> ai = u.get_ai();
    return ai ? ai->hit_count : 0;
}

// Measured from center to center, so the corner cells of units larger than one cell do not skew
// the direction.
int32_t dir_between(const unit::unit_t& from, const unit::unit_t& to) {
    const stratum::float2_t a = from.center(), b = to.center();
    return stratum::vector_to_dir8(b.x - a.x, b.z - a.z);
}

// The argument order matters: the first unit goes in through append_unit_name, the second only as
// its base name. The result is empty when the text cannot be had.
std::string pair_line(const unit::unit_t& named, const unit::unit_t& other) {
    auto message = logic::plain_text(kTextPairs);
    if (!message) return {};
    unit::append_unit_name(*message, named);
    message->fill_text(kMessageStr, other.base_name(), nullptr);
    return logic::narrow_text(*message);
}

// Pulls the partner two cells from the target on its own side.
void gather(const unit::unit_t& target, unit::unit_t& partner, act::gather_move_t& moves) {
    const int32_t d = dir_between(target, partner);
    const stratum::cell_t from{partner.left(), partner.top()};
    // The partner leaves its cell before the search, so the search runs without it standing there.
    // Its old cell is kept in from for the case that no place is found.
    partner.place_at({stratum::kUnsetCoord, stratum::kUnsetCoord});
    const stratum::cell_t step = stratum::direction_offset(d);
    // The distance counts from the target's top-left corner: a target at (10, 10) with step (1, 0)
    // gives the hint (12, 10).
    const stratum::cell_t hint{target.left() + 2 * step.x, target.top() + 2 * step.z};
    stratum::cell_t found{};
    if (action_services().find_placeable_cell_near &&
        action_services().find_placeable_cell_near(partner, hint, d, found)) {
        partner.place_at(found);
        partner.set_dir(d);
        // The partner fields of moves are filled only when a place was found; the target fields
        // are the caller's work.
        moves.partner_x = found.x;
        moves.partner_y = found.z;
        moves.partner_direction = d;
        logic::note_moved_object(partner.shared_from_this());
    } else {
        // Finding no place does not fail the use: the partner goes back where it stood and compute
        // carries on.
        partner.place_at(from);
    }
}

}  // namespace

std::shared_ptr<unit::unit_t> find_combine_partner(const unit::unit_t& target,
                                                   const info::skillinf_t& record) {
    if (target.system == nullptr) return nullptr;
    const int32_t kind = record.read_i32(36);
    for (const auto& [id, u] : target.system->units) {
        // Skipping the target keeps a pair from being one unit counted twice.
        if (u == nullptr || u.get() == &target) continue;
        // The first match ends the search whatever its class. If it is not an npc unit the result
        // is null, even when a later unit would fit.
        if (u->data_id() == kind && u->hostile_flags() != 0 && unit::unit_is_alive(*u))
            return is_npc_unit(*u) ? u : nullptr;
    }
    return nullptr;
}

bool combine_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    unit::unit_t& t = *target.unit;
    // Every test that can refuse the use comes before the first change to the pair, so a false
    // return leaves both units as they were. Keep new tests above the gather call and the passive
    // removal.
    if (subject.hit_level < 2 || !unit::unit_is_alive(t) || logic::has_inert_flag(t) ||
        t.hostile_flags() == 0)
        return false;
    // The gather form needs a known merged kind too, although it spawns nothing.
    const info::unitinf_t* merged_kind = find_unitinf(record->read_i32(40));
    if (merged_kind == nullptr) return false;
    const std::shared_ptr<unit::unit_t> partner = find_combine_partner(t, *record);
    if (!partner) return false;
    const std::vector<unit::unit_t*> pair{&t, partner.get()};
    // In a merge the spawn request and the suborder hold this same token; in a gather only the
    // suborder has it.
    auto token = std::make_shared<int32_t>(0);
    const bool merge = record->read_i32(32) != 0;

    std::unique_ptr<act::gather_move_t> moves;
    std::shared_ptr<unit::unit_t> merged;
    if (!merge) {
        moves = std::make_unique<act::gather_move_t>();
        moves->target_x = t.left();
        moves->target_y = t.top();
        moves->target_direction = t.dir();
        gather(t, *partner, *moves);
    } else {
        if (!logic::logic_services().spawn_enemy) return false;
        logic::spawn_request_t request;
        request.record = merged_kind;
        // The new unit is requested on the target's cell while the target is still in the unit
        // map, since the pair is erased only at the end.
        request.cell = {t.left(), t.top()};
        request.dir = t.dir();
        // Level, rank and form come from the target alone; the partner contributes only its HP and
        // passives.
        request.level = t.level();
        request.rank = (t.hostile_flags() & 0x02) != 0;
        request.form = (t.hostile_flags() & 0x04) != 0;
        request.token = token;
        request.hide_detail = 1;
        merged = logic::logic_services().spawn_enemy(request);
        if (!merged) return false;
        for (unit::unit_t* u : pair) {
            // The hold condition comes off both units before their passives are copied, and the
            // copy loop skips it as well, so the merged unit does not inherit it.
            const unit::passive_change_t change = u->remove_passive(kHoldCondition);
            if (change.changed && order != nullptr)
                logic::apply_unit_outcome_to_orders(*order, *u, change.ids_before, u->passive_id_list(), {});
        }
        double sum = 0.0;
        // Each part is rounded down before adding: 30.7 and 20.6 give 50, not 51.3. The lower
        // bound of 1 covers a pair whose rounded HP sum to 0.
        for (const unit::unit_t* u : pair) sum += std::floor(u->current_hp());
        merged->set_hp(std::max(1.0, sum), false);
        if (order != nullptr) {
            auto& hp = order->add<act::show_hp_t>();
            hp.unit_id = merged->id;
            hp.data = merged->data();
            // Read back from the unit rather than taken from sum, so the display shows what set_hp
            // really stored.
            hp.raw_hp = merged->current_hp();
            hp.max_hp = merged->max_hp();
            hp.low = merged->is_hp_low();
            hp.unit_flags = merged->flags();
            hp.trailing = 1;
        }
        // The |= below still calls grant_passive for each entry, where a short-circuiting || would
        // stop granting after the first change. The target's passives go first, and a kind held by
        // both units is granted twice.
        bool granted = false;
        for (const unit::unit_t* u : pair) {
            const unit::passive_list_t* list = u->passive_list();
            if (list == nullptr) continue;
            for (const auto& [kind, entry] : *list)
                if (entry.record != nullptr && entry.id != kHoldCondition)
                    granted |= merged->grant_passive(entry.id, entry.turns).changed;
        }
        // Sent once, after the whole copy, and only if some grant changed the merged unit.
        if (granted && order != nullptr) logic::emit_actor_condition(*order, *merged, 0);
    }

    if (order != nullptr) {
        // The direction is taken after gather has run, so it is measured from the partner's new
        // cell. The suborder takes over moves, which is null in the merge form.
        logic::add_suborder(
            *order, logic::make_combine_suborder(partner->id, partner->race_id(), dir_between(*partner, t),
                                                 t.dir(), t.id, t.race_id(), record->read_i32(44),
                                                 std::move(token), std::move(moves)));
        order->add<act::update_marker_t>().flag = false;
    }
    if (is_npc_unit(*user->unit)) {
        // combine_check refuses the gather form while this index is negative and does not count up
        // from there, so a success shuts the form off until something else sets the index to 0 or
        // more.
        if (const std::shared_ptr<logic::ai_t> ai = user->unit->get_ai()) ai->combine_index = -1;
    }
    if (order != nullptr) {
        if (!merge) {
            // Sorting by data id makes the line the same whichever unit was the target: for ids 40
            // and 41, unit 41 is the named one. On equal ids the target stays first, so the
            // partner is named.
            std::vector<unit::unit_t*> sorted = pair;
            std::stable_sort(sorted.begin(), sorted.end(), [](const unit::unit_t* a, const unit::unit_t* b) {
                return a->data_id() < b->data_id();
            });
            logic::add_show_log(*order, pair_line(*sorted[1], *sorted[0]), 0);
            if (auto message = logic::plain_text(kTextGathered))
                logic::add_show_log(*order, logic::narrow_text(*message), kPairTiming);
        } else {
            logic::add_show_log(*order, pair_line(*user->unit, *partner), 0);
            if (auto message = logic::plain_text(kTextMerged)) {
                unit::append_unit_name(*message, *merged);
                logic::add_show_log(*order, logic::narrow_text(*message), kPairTiming);
            }
        }
    }
    // Comes last because the orders and lines above still read both units. The local shared_ptr
    // keeps the partner valid after the erase.
    if (merge && system != nullptr) {
        // Both leave the field; the snapshot keeps the target alive until the use ends.
        const int32_t ids[] = {t.id, partner->id};
        for (const int32_t id : ids) system->units.erase(id);
    }
    return true;
}

bool combine_check(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                   int32_t previous) {
    if (candidate.hostile_flags() == 0 || find_unitinf(record.read_i32(40)) == nullptr) return false;
    if (record.read_i32(32) != 0) {
        const std::shared_ptr<unit::unit_t> partner = find_combine_partner(candidate, record);
        if (!partner) return false;
        const int32_t sum = hit_count_of(*partner);
        // A candidate that is not an npc unit passes without a roll once a partner exists.
        if (!is_npc_unit(candidate)) return true;
        // Added in 64 bits, so two large hit counts cannot overflow.
        const float total = static_cast<float>(static_cast<int64_t>(hit_count_of(candidate)) + sum);
        return combine_chance(curve(record, total));
    }
    // In the gather form a nonzero previous result settles the matter without a roll: 1 accepts,
    // anything else refuses. The merge form above ignores it.
    if (previous != 0) return previous == 1;
    const std::shared_ptr<logic::ai_t> ai = user.get_ai();
    if (!ai || ai->combine_index < 0) return false;
    const uint32_t turn = user.system != nullptr ? user.system->turn_number : 0;
    // The index rises once per turn however many candidates are checked. From index 0, the first
    // check in turn 7 raises it to 1 and rolls on curve(1); a second check in turn 7 rolls on
    // curve(1) again.
    if (ai->use_counter != turn) {
        ai->use_counter = turn;
        ai->combine_index += 1;
    }
    return combine_chance(curve(record, static_cast<float>(ai->combine_index)));
}

int32_t combine_usable(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                       int32_t previous) {
    return combine_check(user, candidate, record, previous) ? 0 : 2;
}

void install_combine_action() {
    logic::install_action_maker(22, make_action<combine_action_t>);
    logic::install_action_predicate(22, combine_usable);
}

}  // namespace quenlow::battle::actions
