/*
 * Edits the floor event's detection state and queues the orders that show the result. Detector,
 * jamming and forget map do their work once per use in before_compute, on the system instead of
 * the targets; only the reverse log works target by target. The skills' mask and the timed effects
 * feed recompute_marker, so each edit of them must be followed by that call before the detection
 * word is read for an order.
 */
#include "battle/actions/detection.h"

#include <set>
#include <vector>

#include "battle/actions/action_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/actions/item_lines.h"
#include "battle/base/item_action_records.h"
#include "battle/base/system.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/action_predicates.h"
#include "battle/logic/conditions.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/rogue_map.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/record_types.h"
#include "data/run_state.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kTextMapDetected = 7;
constexpr int32_t kTextTrapsDetected = 88;
constexpr int32_t kTextSecondDetected = 86;
constexpr int32_t kTextMapForgotten = 147;
constexpr int32_t kTextRadarLost = 148;
constexpr int32_t kLasting = INT32_MAX;
constexpr uint32_t kKeptSkillBits = 0xc0;
constexpr int32_t kCueRefused = 14;
constexpr int32_t kDetectTiming = 4;

uint32_t detect_word(const system_t& system) {
    return static_cast<uint32_t>(system.floor_event.marker.combined);
}

// Reads the word at the moment of the call, so it has to come after recompute_marker or the order
// carries the old mask.
void add_marker_update(act::action_t* order, const system_t& system) {
    if (order == nullptr) return;
    auto& update = order->add<act::update_marker_t>();
    update.flag = true;
    update.mask = detect_word(system);
}

// The player's sight is computed afresh from the new value.
void set_sight(system_t& system, int32_t value) {
    system.floor_event.sight = value;
    data::get_status_section().modify().derived[0] = 0;
}

void log(logic::action_t& action, int32_t text) {
    if (action.order != nullptr) logic::add_show_log(*action.order, plain_line(text), kDetectTiming);
}

// The ends are exclusive: an area from 3 to 5 holds cells 3 and 4.
bool inside(const stratum::both_edge_t& area, stratum::cell_t cell) {
    return cell.x >= area.begin.x && cell.x < area.end.x && cell.z >= area.begin.z && cell.z < area.end.z;
}

}  // namespace

bool detector_action_t::before_compute(const logic::target_list_t&) {
    if (system == nullptr) return true;
    floor_event_t& event = system->floor_event;
    const int32_t bits = record->read_i32(32), turns = record->read_i32(36), sight = record->read_i32(40);
    // A turn count below INT32_MAX becomes a timed entry of its own, so repeated uses stand side
    // by side, each with its own turns. INT32_MAX sets the bits in the skills' mask, which carries
    // no count.
    if (turns < kLasting)
        event.timed_effects.push_back({turns, bits});
    else
        event.marker.base[kSkillMarkerBase] |= bits;
    event.recompute_marker();
    add_marker_update(order, *system);
    // An unset parameter leaves the sight alone, and an equal value skips the needless
    // recomputation.
    if (sight != kUnsetParam && sight != event.sight) {
        set_sight(*system, sight);
        logic::note_moved_object(user->unit);
    }
    if ((bits & 0x08) != 0 && system->lower_index != nullptr) {
        bool first = true;
        for (const auto& entry : system->lower_index->entries) {
            auto* trap = dynamic_cast<unit::ltrap_t*>(entry.object.get());
            // A nonzero ext marks a trap as hidden, the state forget map sets; traps already in
            // view are passed over and get no order.
            if (trap == nullptr || trap->ext == 0) continue;
            trap->ext = 0;
            if (order != nullptr) {
                auto& ignite = order->add<act::ignite_actor_t>();
                ignite.object_id = trap->id;
                ignite.shown = true;
                // True only for the first trap revealed by this use: three hidden traps give true,
                // false, false.
                ignite.first = first;
            }
            first = false;
        }
    }
    // At most one line is logged, in the order 0x01, 0x08, 0x02. Bits 0x0a therefore log only the
    // trap line.
    if ((bits & 0x01) != 0)
        log(*this, kTextMapDetected);
    else if ((bits & 0x08) != 0)
        log(*this, kTextTrapsDetected);
    else if ((bits & 0x02) != 0)
        log(*this, kTextSecondDetected);
    return true;
}

int32_t detector_usable(unit::unit_t&, unit::unit_t& candidate, const info::skillinf_t& record, int32_t) {
    if (candidate.system == nullptr) return 2;
    const auto w = static_cast<uint32_t>(candidate.system->floor_event.marker.base[kSkillMarkerBase]);
    const auto bits = static_cast<uint32_t>(record.read_i32(32));
    // True when the record has a bit that the skills' mask lacks: bits 0x03 against mask 0x01 are
    // usable, 0x01 against 0x03 are not. Kinds that are on through timed effects or another base
    // mask do not count here.
    return (bits | w) != w ? 0 : 2;
}

bool jamming_action_t::before_compute(const logic::target_list_t&) {
    if (system == nullptr) return true;
    floor_event_t& event = system->floor_event;
    const int32_t bits = record->read_i32(32);
    // Only the skills' mask and the timed effects lose the bits, so a kind that another base mask
    // sets stays on in the combined word.
    event.marker.base[kSkillMarkerBase] &= ~bits;
    // An effect goes away only when no kind is left in it: a mask of 0x09 jammed with 0x01 stays
    // as 0x08 and keeps its turns.
    std::erase_if(event.timed_effects, [bits](timed_floor_effect_t& effect) {
        effect.mask &= ~bits;
        return effect.mask == 0;
    });
    event.recompute_marker();
    add_marker_update(order, *system);
    return true;
}

bool forget_map_action_t::before_compute(const logic::target_list_t&) {
    if (system == nullptr) return false;
    unit::unit_t& u = *user->unit;
    const bool is_linked = linked(*this);
    // A linked use goes on only when its source_tested is set.
    if (is_linked && use->source_tested == 0) return false;
    // This difficulty flag refuses the action before any state has changed; a linked use by the
    // player still gets the refusal cue.
    if (system->difficulty != nullptr && (system->difficulty->raw[120] & 0x01) != 0) {
        if (is_linked && is_player(u) && order != nullptr) order->user.voice_kinds.push_back(kCueRefused);
        return false;
    }
    floor_event_t& event = system->floor_event;
    // a and b hold bit 0x01 of the word before and after the reset. Since other base masks may
    // still set it, b cannot be assumed to be false.
    const bool a = (detect_word(*system) & 0x01) != 0;
    // Only the bits in 0xc0 survive: a mask of 0xc9 becomes 0xc0.
    event.marker.base[kSkillMarkerBase] &= static_cast<int32_t>(kKeptSkillBits);
    event.timed_effects.clear();
    event.recompute_marker();
    const bool b = (detect_word(*system) & 0x01) != 0;
    if (event.sight != 0) set_sight(*system, 0);
    if (system->floor != nullptr) {
        system->floor->radar_accessor.radar_forget();
        // Another source still shows the whole map; else the radar shows the empty map.
        if (b)
            system->floor->radar_accessor.radar_reveal_all();
        else if (system->floor->rogue != nullptr)
            system->floor->rogue->RedrawRadar();
    }

    // listed gathers the ids of all objects in the lower index, and further down those of inert
    // units, for the reset order. hidden gathers only the traps that this use conceals.
    std::set<int32_t> listed;
    std::vector<int32_t> hidden;
    if (system->lower_index != nullptr) {
        for (const auto& entry : system->lower_index->entries) {
            if (!entry.object) continue;
            listed.insert(entry.object->id);
            auto* trap = dynamic_cast<unit::ltrap_t*>(entry.object.get());
            // Only traps whose race record has this flag can be hidden again.
            if (trap == nullptr || trap->race == nullptr || (trap->race->raw[71] & 0x01) == 0) continue;
            // The trap that set off the use stays in view. It is matched by id when the use has a
            // source id, else, for a linked use, by its race record and a cell inside the user's
            // area.
            const bool exempt =
                use != nullptr && use->source_id != 0
                    ? trap->id == use->source_id
                    : is_linked && trap->race == use->source_record && inside(u.area(), trap->cell());
            if (exempt) continue;
            trap->ext = 1;
            hidden.push_back(trap->id);
        }
    }
    for (const auto& [id, unit] : system->units)
        if (unit != nullptr && logic::has_inert_flag(*unit)) listed.insert(id);

    if (order != nullptr) {
        // With no ids to hand over, a plain mask update is enough; otherwise the reset order
        // carries the mask and takes the ids over.
        if (listed.empty()) {
            order->add<act::update_detect_so>().mask = detect_word(*system);
        } else {
            auto& reset = order->add<act::reset_marker_t>();
            reset.flag = true;
            reset.mask = detect_word(*system);
            reset.ids = std::move(listed);
        }
        // Queued after the reset. Unlike the detector's orders, these do not set shown.
        for (const int32_t id : hidden) order->add<act::ignite_actor_t>().object_id = id;
    }
    log(*this, kTextMapForgotten);
    // Logged only when the bit was on before and is off now, not when another source keeps it on.
    if (a && !b) log(*this, kTextRadarLost);
    logic::note_moved_object(user->unit);
    if (is_linked && is_player(u) && order != nullptr) order->user.voice_kinds.push_back(kCueLinked);
    return true;
}

bool rev_log_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    unit::unit_t& t = *target.unit;
    if (subject.hit_level < 2 || !unit::unit_is_alive(t) || logic::has_inert_flag(t)) return false;
    // A target without a floor, or one that is not an npc unit, has nothing reversed but still
    // counts as reached.
    if (dynamic_cast<unit::npc_unit_t*>(&t) != nullptr && t.system != nullptr && t.system->floor != nullptr &&
        action_services().reverse_memory) {
        if (const std::shared_ptr<logic::ai_t> ai = t.get_ai())
            action_services().reverse_memory(*ai, *t.system->floor, {t.area().begin.x, t.area().begin.z});
    }
    return true;
}

// Only the detector gets a usability predicate here.
void install_detection_actions() {
    logic::install_action_maker(16, make_action<detector_action_t>);
    logic::install_action_maker(25, make_action<rev_log_action_t>);
    logic::install_action_maker(27, make_action<forget_map_action_t>);
    logic::install_action_maker(67, make_action<jamming_action_t>);
    logic::install_action_predicate(16, detector_usable);
}

}  // namespace quenlow::battle::actions
