/*
 * Answers yes-or-no questions about floor objects and items, and counts traps, living units of one
 * side and cells of distance, each through a small callable struct. The trap tests share one cast
 * helper, and raw record reads share another that gives 0 without a record. Two floor filters act
 * rather than judge: one gathers trap ids and returns false so that an any-query goes on, the
 * other writes a log line and returns true so that it stops. The counters read the live system
 * when called and answer 0 when it is missing.
 */
#include "battle/logic/floor_filters.h"

#include <algorithm>

#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/services.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/items.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kZoneText = 127;
constexpr int32_t kZoneTiming = 4;
constexpr int32_t kLootClass = 0x21000060;

const unit::ltrap_t* as_trap(const unit::lower_t& object) {
    return dynamic_cast<const unit::ltrap_t*>(&object);
}
int32_t record_word(const unit::lower_t& object, size_t offset) {
    return object.data() != nullptr ? object.data()->read_i32(offset) : 0;
}

// The gap in cells between two rectangles along one axis (exclusive ends).
int32_t axis_gap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    // Ends are exclusive, so the last cell of a is a1 - 1. For 2..4 and 6..7 the gap is 6 - 3 = 3;
    // touching rectangles give 1, and overlapping ones give 0 because both differences are then 0
    // or less.
    return std::max({0, a0 - (b1 - 1), b0 - (a1 - 1)});
}

}  // namespace

// ---- floor objects ----

bool trap_filter_t::operator()(const unit::lower_t& object) const {
    return as_trap(object) != nullptr;
}

bool data_id_filter_t::operator()(const unit::lower_t& object) const {
    return object.data_id() == id;
}

bool trap_class5_filter_t::operator()(const unit::lower_t& object) const {
    return as_trap(object) != nullptr && record_word(object, 20) == 5;
}

bool placement_blocker_t::operator()(const unit::lower_t& object) const {
    // An object without a record reads as kind 0, so it blocks even when its id equals the filter
    // id.
    const int32_t kind = record_word(object, 12);
    return !(kind >= 6 && kind <= 11 && object.id == filter_id);
}

bool warp_trap_filter_t::operator()(const unit::lower_t& object) const {
    const unit::ltrap_t* trap = as_trap(object);
    if (trap == nullptr || trap->ext != 0) return false;
    if (!pc.pending_object) pc.pending_object = std::make_unique<std::set<int32_t>>();
    pc.pending_object->insert(trap->id);
    return false;
}

bool zone_log_filter_t::operator()(const unit::lower_t& object) const {
    // The text may be missing; the walk still stops at this object, only without a line.
    if (auto message = plain_text(kZoneText)) {
        unit::append_lower_name(*message, object);
        message->fill(kMessageColour, "[]", nullptr);
        add_show_log(action, narrow_text(*message), kZoneTiming);
    }
    return true;
}

// ---- items ----

bool loot_filter_t::operator()(const data::item_t& item) const {
    if (item.info == nullptr) return false;
    return (thief.byte72() & 0x02) == 0 || item.info->item_class() == kLootClass;
}

// ---- usage-rate counters ----

uint32_t trap_counter_t::operator()() const {
    if (system.lower_index == nullptr) return 0;
    uint32_t count = 0;
    for (const auto& entry : system.lower_index->entries) {
        // An index entry may hold no object; it is passed over like an object that is no trap.
        const unit::ltrap_t* trap = entry.object ? as_trap(*entry.object) : nullptr;
        if (trap != nullptr && record_word(*trap, 12) == 4 && (!shown_only || trap->ext == 0)) ++count;
    }
    return count;
}

uint32_t friendly_counter_t::operator()() const {
    if (unit.system == nullptr) return 0;
    // The party test wins: a unit with both bytes set counts party units only.
    const bool party = unit.party_flags() != 0;
    if (!party && unit.hostile_flags() == 0) return 0;
    uint32_t count = 0;
    for (const auto& [id, other] : unit.system->units) {
        if (!other || !unit::unit_is_alive(*other)) continue;
        if (party ? other->party_flags() != 0 : other->hostile_flags() != 0) ++count;
    }
    return count;
}

uint32_t player_distance_counter_t::operator()() const {
    const auto player = unit.system != nullptr ? unit.system->get_active_player() : nullptr;
    if (!player) return 0;
    const auto& a = unit.area();
    const auto& b = player->area();
    // The larger axis gap is the answer: 3 cells apart in x and 1 in z gives 3.
    return static_cast<uint32_t>(std::max(axis_gap(a.begin.x, a.end.x, b.begin.x, b.end.x),
                                          axis_gap(a.begin.z, a.end.z, b.begin.z, b.end.z)));
}

}  // namespace quenlow::battle::logic
