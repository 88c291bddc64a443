/*
 * Orders the records of a skill, tests for smoke, keeps a carried unit on its carrier and fills
 * the records that a presentation reads. The fill functions build on one another: fill_act_user
 * and append_subject start with fill_act_unit, and fill_action_record reads the user's area and
 * system, so the user must be filled before it. carry_update later corrects the areas stored
 * there, or notes the move in the caller's map, and adds the unit to the shared moved_object_list.
 */
#include "battle/logic/action_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/base/logic_records.h"
#include "battle/base/logic_serial.h"
#include "battle/base/system.h"
#include "battle/logic/snapshot.h"
#include "battle/unit/hold.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/record_ranges.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_walk.h"
#include "data/record_tables.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kActionRecordBit = 0x00800000;
constexpr int32_t kSmokeTrapKind = 5;
constexpr int32_t kConditionNoAttack = 0x24000002;
constexpr int32_t kPassiveSilentVoice = 0x24000005;  // the unit's voice lines are not played

bool runs_before_head(const info::skillinf_t& record) {
    return (record.raw[85] & 0x20) != 0;
}

// An unset coordinate becomes NaN, so every distance measured from it is NaN too and compares as
// not nearer.
double coordinate(int32_t v) {
    return v == stratum::kUnsetCoord ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(v);
}

}  // namespace

// The result holds addresses, the head's among them, so the head must outlive the vector.
std::vector<const info::skillinf_t*> skill_action_records(const info::skillinf_t& head) {
    const int32_t key = head.read_i32(0) | kActionRecordBit;
    std::vector<const info::skillinf_t*> records;
    // A head whose id already has bit 23 would look up its own key; the lookup is skipped and the
    // head is returned alone.
    if (key != head.read_i32(0))
        for (const info::skillinf_t& r : unit::skillinf_equal_range(key)) records.push_back(&r);
    // The sort is stable, so records with equal order keys keep the order of the table.
    std::stable_sort(records.begin(), records.end(),
                     [](const info::skillinf_t* a, const info::skillinf_t* b) {
                         return a->read_i32(24) < b->read_i32(24);
                     });
    // The partition is stable as well, so both groups stay sorted. With keys 1, 2 (before), 3
    // (before) the result is 2, 3, head, 1.
    const auto split = std::stable_partition(records.begin(), records.end(),
                                             [](const info::skillinf_t* r) { return runs_before_head(*r); });
    records.insert(split, &head);
    return records;
}

bool in_smoke(system_t& system, const stratum::both_edge_t& rect) {
    // The end is exclusive: a rectangle from 3 to 4 is one cell wide. A unit that covers more than
    // one cell is never in smoke.
    if (rect.end.x - rect.begin.x > 1 || rect.end.z - rect.begin.z > 1) return false;
    if (system.lower_index == nullptr) return false;
    const stratum::grid_no cell = stratum::cell_to_grid_no(rect.begin);
    return system.lower_index->any_at_cell_if(cell, [](const unit::lower_t& object) {
        return dynamic_cast<const unit::ltrap_t*>(&object) != nullptr && object.data() != nullptr &&
               object.data()->kind() == kSmokeTrapKind;
    });
}

bool target_in_smoke(unit_snapshot_t& target) {
    const unit::unit_t& u = *target.unit;
    smoke_memo_t& memo = target.smoke_memo;
    // The memo is keyed on the left and top cell alone. The answer is worked out again once the
    // unit has moved; until then the first one stands, also when it was false for want of a
    // system.
    if (memo.valid != 0 && memo.x == u.left() && memo.y == u.top()) return memo.result != 0;
    const bool result = u.system != nullptr && in_smoke(*u.system, u.area());
    memo = {static_cast<uint8_t>(result ? 1 : 0), u.left(), u.top(), 1};
    return result;
}

void note_moved_object(const std::shared_ptr<unit::object_t>& object) {
    // The list holds weak pointers, so noting an object does not keep it alive and a reader has to
    // lock each entry.
    moved_object_list.push_back(object);
}

void carry_update(act::order_t* order, move_map_t& moves, unit::unit_t& carrier) {
    if (!carrier.hug) return;
    const std::shared_ptr<unit::unit_t> carried = carrier.hug->held();
    if (!carried) return;
    // The holder's position is refreshed before the early return further down, so it is current
    // even when the carried unit need not move.
    carrier.hug->holder_x = carrier.left();
    carrier.hug->holder_y = carrier.top();
    // A one-cell carrier has the carried unit on its own cell; the search below is for larger
    // ones.
    stratum::cell_t destination{carrier.left(), carrier.top()};
    if (carrier.size > 1) {
        // The carrier's cell nearest to where the carried unit was meant to be.
        const double cx = coordinate(carrier.hug->held_x) + carried->size / 2.0;
        // The target point is the centre of the carried unit at its held position. A carrier over
        // cells 4 to 5 both ways, with a one-cell unit held at (7, 5), measures to (7.5, 5.5) and
        // picks cell (5, 5).
        const double cy = coordinate(carrier.hug->held_y) + carried->size / 2.0;
        double best = std::numeric_limits<double>::infinity();
        // Lets the first cell be taken even if its distance is NaN, so an unset held position
        // still gives a cell of the carrier.
        bool found = false;
        for (int32_t y = carrier.area().begin.z; y < carrier.area().end.z; ++y)
            for (int32_t x = carrier.area().begin.x; x < carrier.area().end.x; ++x) {
                // Only a strictly nearer cell replaces the best: the first of equals wins.
                const double d = std::hypot(x - cx, y - cy);
                if (!found || d < best) {
                    best = d;
                    destination = {x, y};
                    found = true;
                }
            }
    }
    // Already in place: nothing is reported and the unit is not noted as moved.
    if (carried->left() == destination.x && carried->top() == destination.z) return;
    // Must be read before place_at, since area() gives the place where the unit stands now.
    const stratum::both_edge_t old_rect = carried->area();
    carried->place_at(destination);
    const stratum::both_edge_t new_rect = carried->area();
    bool reported = false;
    // A null order, or one that is not an action, fails this cast and the move goes to the map. In
    // an action only area_after is changed, so area_before still shows where the unit started.
    if (auto* action = dynamic_cast<act::action_t*>(order)) {
        for (act::subject_t& subject : action->subjects)
            if (subject.id == carried->id) {
                subject.area_after = new_rect;
                reported = true;
            }
        if (action->user.id == carried->id) {
            action->user.area_after = new_rect;
            reported = true;
        }
    }
    // A unit moved again keeps the area it had before its first move.
    if (!reported)
        if (const auto [it, fresh] = moves.try_emplace(carried->id, old_rect, new_rect); !fresh)
            it->second.second = new_rect;
    // Noted whichever way the move was reported, in the action or in the map.
    note_moved_object(carried);
}

// Takes the unit's present state, so it has to run before the unit moves if area_before is to be
// the old place.
void fill_act_unit(act::pre_unit_t& record, const unit::unit_t& unit) {
    record.id = unit.id;
    record.race = unit.data_id();
    record.record = unit.data();
    record.kind_flags = unit.flags();
    record.blocks_events = unit.has_passive(kPassiveSilentVoice);
    record.hidden = unit.is_actor_hidden();
    record.area_before = unit.area();
    record.area_after = unit.area();
}

void fill_act_user(act::user_t& record, unit::unit_t& unit, bool turn_pause, bool with_conditions) {
    fill_act_unit(record, unit);
    record.system = unit.system;
    record.direction = unit.dir();
    record.npc_tag = is_npc(unit) ? unit.get_ai()->combine_index : 0;
    record.turn_pause = turn_pause;
    // The lists are cleared first, so a record can be filled again without doubling its entries.
    record.weapon_totals.clear();
    for (const auto& [passive, count] : unit.passive_effects_of(86))
        record.weapon_totals.emplace_back(passive->passive_id(), static_cast<double>(count));
    record.with_conditions = with_conditions;
    record.condition_ids.clear();
    record.condition_extras.clear();
    // The condition lists are already empty here, so a call without conditions leaves none from an
    // earlier fill.
    if (!with_conditions) return;
    record.condition_ids = unit.display_condition_ids();
    for (const unit::condition_mark_t& mark : unit.passive_condition_marks())
        record.condition_extras.emplace_back(mark.id, mark.scale);
}

void fill_action_record(act::action_t& action, const info::skillinf_t* skill_record) {
    action.user_cell = action.user.area_before;
    action.serial = logic_serial;
    std::shared_ptr<unit::player_unit_t> player;
    if (action.user.system != nullptr) player = action.user.system->get_active_player();
    if (player) {
        action.player_id = player->id;
        action.player_area = player->area();
    } else {
        // Without an active player the id is 0 and all four coordinates carry the unset mark.
        action.player_id = 0;
        action.player_area = {{stratum::kUnsetCoord, stratum::kUnsetCoord},
                              {stratum::kUnsetCoord, stratum::kUnsetCoord}};
    }
    const bool framed = skill_record != nullptr && (skill_record->raw[0x56] & 0x06) != 0;
    // A null skill record or a missing player leaves the camera free to move.
    action.camera_moves = !(framed && player && player->has_passive_effect(29));
    // The copied record asks for the companions alive now (their flash part).
    if (action.display_record != nullptr && (action.display_record->raw[0x51] & 0x10) != 0 &&
        action.user.system != nullptr)
        record_living_units(action, *action.user.system);
}

// Appends without clearing, so a second call for the same action would list the ids twice.
void record_living_units(act::action_t& action, system_t& system) {
    unit::for_each_valet(system, [&](unit::valet_unit_t& valet) {
        if (unit::unit_is_alive(valet)) action.living_units.push_back(valet.id);
        return false;
    });
}

act::subject_t& append_subject(olib::stable_list<act::subject_t>& subjects, const unit::unit_t& unit) {
    act::subject_t& subject = subjects.emplace_back();
    fill_act_unit(subject, unit);
    return subject;
}

int32_t attack_usability(const unit::unit_t& user, const unit::unit_t& target,
                         const info::skillinf_t& record) {
    // A companion cannot use the record on a target with the no-attack passive, unless bit 0x08 of
    // byte 34 lifts that bar.
    if ((user.party_flags() & unit::kTypeValet) != 0 && (record.raw[34] & 0x08) == 0 &&
        target.has_passive(kConditionNoAttack))
        return 1;
    // Records with either of these bits are refused while the user is held by another unit; the
    // weak pointer is expired when nobody holds it.
    if (((record.raw[84] & 0x80) != 0 || (record.raw[80] & 0x40) != 0) && !user.held_in.expired()) return 1;
    return 0;
}

double passive_strength(const unit::unit_t& unit, int32_t kind) {
    // Side codes 0, 1 and 2 read offsets 32, 36 and 40; a code of 5 is clamped and reads 40.
    const size_t offset = 32 + 4 * static_cast<size_t>(std::clamp(unit.side_code(), 0, 2));
    double total = 0.0;
    for (const auto& [record, count] : unit.passive_effects_of(kind))
        total += static_cast<double>(static_cast<float>(count) * record->read_f32(offset));
    return total;
}

bool record_bit(const info::skillinf_t& record, size_t offset, int b) {
    return (record.raw[offset] >> b) & 1;
}

bool is_npc(const unit::unit_t& unit) {
    return dynamic_cast<const unit::npc_unit_t*>(&unit) != nullptr;
}

bool is_player(const unit::unit_t& u) {
    return (u.flags() & unit::kTypePlayer) != 0;
}

bool has_form_flag(const unit::unit_t& u) {
    return (u.flags() & (unit::kTypePlayerForm | unit::kTypeValetForm | unit::kTypeEnemyForm)) != 0;
}

bool effective_class_bit(const info::skillinf_t& r, const unit::unit_t& u) {
    // A unit without data falls through to bit 0.
    if (u.data() != nullptr && (u.data()->byte72() & 0x40) != 0) return record_bit(r, 32, 1);
    return record_bit(r, 32, 0);
}

float value_at(const info::passiveinf_t& p, int32_t index) {
    // Index -1 reads offset 32 and index 7 reads offset 40, so a bad index cannot leave the three
    // values.
    return p.read_f32(32 + 4 * static_cast<size_t>(std::clamp(index, 0, 2)));
}

}  // namespace quenlow::battle::logic
