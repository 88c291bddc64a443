// The player's sight scope: the scan, the per-object tests and the collector's orders.
#include "battle/logic/sight_scope.h"

#include <algorithm>
#include <utility>

#include "battle/base/system.h"
#include "battle/logic/order_makers.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/floor.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kConditionLurking = 0x24000019;

// An option pointer that is not set counts as on; a stored zero turns the exclamation tracking
// off.
bool exclamation_on() {
    return exclamation_option == nullptr || *exclamation_option != 0;
}

// Negative margins count as 0, so the area cannot shrink. The end is exclusive: one cell from
// (4,4) to (5,5) with margin 2 becomes (2,2) to (7,7), five cells a side.
stratum::both_edge_t grown(const stratum::both_edge_t& r, int32_t margin) {
    const int32_t m = std::max(margin, 0);
    return {{r.begin.x - m, r.begin.z - m}, {r.end.x + m, r.end.z + m}};
}

int32_t room_of(const system_t& system, stratum::cell_t cell) {
    return system.floor != nullptr ? system.floor->room_index_at(cell) : -1;
}

// Gives -1 without a floor, which the scan treats like a cell outside any room and so goes by
// distance.
int32_t room_of_number(const system_t& system, int32_t cell) {
    return system.floor != nullptr ? system.floor->stratum_room_of_cell(static_cast<stratum::grid_no>(cell))
                                   : -1;
}

// Every unit but the player in id order, then every floor object in index order.
template <class F>
void for_each_scoped_object(system_t& system, F&& visit) {
    for (const auto& [id, u] : system.units)
        if (u && (u->party_flags() & unit::kTypePlayer) == 0) visit(*u);
    if (system.lower_index != nullptr)
        for (const auto& entry : system.lower_index->entries)
            if (entry.object) visit(*entry.object);
}

// A unit without data counts as lacking the flag and can still enter the exclamation lists.
bool lacks_inert_flag(const unit::unit_t& u) {
    return u.data() == nullptr || (u.data()->unit_flags() & unit::kInertFlag) == 0;
}

}  // namespace

// An object with an area counts as soon as it overlaps the grown one; others are tested by their
// begin cell alone. For a unit on x 4 with margin 2, x 2 to 6 is inside and 7 is outside.
bool area_contains_with_margin(const unit::unit_t& unit, const unit::object_t& object, int32_t margin) {
    const stratum::both_edge_t area = grown(unit.area(), margin);
    if (const auto* has_area = dynamic_cast<const unit::has_area_t*>(&object))
        return stratum::areas_overlap(area, has_area->area());
    const stratum::cell_t c = object.position_record().begin;
    return c.x >= area.begin.x && c.x < area.end.x && c.z >= area.begin.z && c.z < area.end.z;
}

// The attachment token is the object's hidden state: present while hidden, handed to the collector
// on reveal. Repeating a call with the same visibility adds no second hide or reveal entry, though
// it still records the mark and sets changed.
void mark_object(scoped_t& collector, unit::object_t& object, bool visible, bool mark) {
    if (mark) collector.marked.insert(object.id);
    collector.changed = true;
    auto* u = dynamic_cast<unit::unit_t*>(&object);
    system_t* system = object.system;
    if (visible) {
        if (!object.attachment) return;
        collector.revealed.push_back(std::move(object.attachment));
        object.attachment.reset();
        auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&object);
        if (!exclamation_on() || enemy == nullptr || system == nullptr || enemy->hostile_flags() == 0 ||
            !lacks_inert_flag(*enemy))
            return;
        // An enemy that is lurking or whose actor is hidden leaves the unseen list without
        // becoming sighted, so its reveal adds no exclamation token.
        if (enemy->has_passive(kConditionLurking) || enemy->is_actor_hidden()) {
            system->unseen_enemies.erase(enemy->id);
            return;
        }
        if (system->unseen_enemies.erase(enemy->id) == 0) {
            system->sighted_enemies.insert(enemy->id);
            // The system holds this token weakly, so the reference put into revealed keeps it
            // alive. Enemies sighted while it lives share it; once the last holder lets go, the
            // next sighting makes a new one.
            std::shared_ptr<void> token = system->exclamation_token.lock();
            if (!token) {
                token = std::make_shared<int32_t>(0);
                system->exclamation_token = token;
            }
            collector.revealed.push_back(std::move(token));
        }
        return;
    }
    if (object.attachment) return;
    // The object and the hide entry share one token; on reveal the object's share goes into
    // revealed, which ties the reveal to this hiding.
    object.attachment = std::make_shared<int32_t>(0);
    collector.hidden.push_back({object.id, object.attachment});
    if (exclamation_on() && u != nullptr && system != nullptr && u->hostile_flags() != 0 &&
        lacks_inert_flag(*u)) {
        // Hiding undoes an earlier sighting: the id moves to the unseen list, so it does not stand
        // in both.
        system->unseen_enemies.insert(u->id);
        system->sighted_enemies.erase(u->id);
    }
}

void scope_object(scoped_t& collector, unit::unit_t& player, int32_t range, unit::object_t& object) {
    bool in;
    if (auto* u = dynamic_cast<unit::unit_t*>(&object)) {
        // A held unit is judged by its holder's area instead of its own.
        const auto holder = u->held_by();
        in = stratum::areas_overlap(grown(player.area(), range), (holder ? holder.get() : u)->area());
    } else {
        in = area_contains_with_margin(player, object, range);
    }
    // Range alone decides visibility; a mark also needs the object to be shown.
    mark_object(collector, object, in, in && object.is_shown());
}

// Visibility is the same for all objects here, and position affects just the marks. With room 3
// and range 2, a shown object in room 5 beyond that range is revealed, but stays unmarked unless
// the memo names it.
void room_scope(scoped_t& collector, system_t& system, unit::unit_t& player, int32_t range,
                std::unique_ptr<std::set<int32_t>>& memo, int32_t room) {
    const bool visible = room != -1;
    for_each_scoped_object(system, [&](unit::object_t& object) {
        const bool mark = visible && object.is_shown() &&
                          ((memo && memo->count(object.id) != 0) ||
                           room_of(system, object.position_record().begin) == room ||
                           area_contains_with_margin(player, object, range));
        mark_object(collector, object, visible, mark);
    });
    // The memo serves one room scan; dropping it inside the loop would lose the marks of the
    // objects still to come.
    memo.reset();
}

void distance_scope(scoped_t& collector, system_t& system, unit::unit_t& player, int32_t range) {
    for_each_scoped_object(system,
                           [&](unit::object_t& object) { scope_object(collector, player, range, object); });
}

// The player's scope token carries the state between scans: it is held while sight goes by
// distance, and its value is the range it was made for. Both callbacks run before this returns,
// and the collector is a local, so on_scope must not keep the pointer.
void nearby_unit_scan(unit::player_unit_t& player, int32_t cell, const unit::sight_t& sight, bool chained,
                      bool force_marker, const scope_token_callback& on_token,
                      const scope_callback& on_scope) {
    if (player.system == nullptr) return;
    system_t& system = *player.system;
    const int32_t room = room_of_number(system, cell);
    const auto pc = player.get_pc();
    scoped_t collector(pc->scope_marker);
    // The token moves into revealed instead of being released here, so its end travels with the
    // collector's other reveals.
    const auto retire_token = [&] {
        collector.revealed.push_back(std::move(pc->scope_token));
        pc->scope_token.reset();
    };
    // A changed range needs a new token: with 3 stored and a sight range of 5, the old one is
    // retired and the distance branch below makes one holding 5.
    if (pc->scope_token && *pc->scope_token != sight.range) retire_token();
    if (!sight.blind && room != -1) {
        // A token still held here marks the change from distance to room sight, which needs a room
        // scan to reveal what was out of range. Without a token, the room is scanned only if
        // chained or force_marker is set.
        if (pc->scope_token) {
            retire_token();
            room_scope(collector, system, player, sight.range, pc->room_memo, room);
        } else if (chained || force_marker) {
            room_scope(collector, system, player, sight.range, pc->room_memo, room);
        }
    } else {
        // The token is made once per stretch of distance sight and announced before the scan, so
        // its order comes ahead of the hides and reveals. The scan itself runs on each call
        // because the player may have moved.
        if (!pc->scope_token) {
            pc->scope_token = std::make_shared<int32_t>(sight.range);
            if (on_token) on_token(player, sight.range, pc->scope_token, chained);
        }
        distance_scope(collector, system, player, sight.range);
    }
    // Called even when no scan ran, so that a retired token and a change of blind state still
    // reach the orders.
    if (on_scope) on_scope(&collector);
}

namespace {

// Steps 3 and 4 of both forms: the blind state and the emptied marker set; true
// when a blind marker order is due.
bool take_blind_state(scoped_t& collector, int32_t mode) {
    bool blind_due = false;
    // Mode 0 is stored without asking for an order. From state 2, mode 1 is stored and gives true;
    // a second call with 1 gives false.
    if (mode != collector.marker.blind_state) {
        collector.marker.blind_state = mode;
        blind_due = mode != 0;
    }
    if (collector.marked.empty()) collector.marker.ids.clear();
    return blind_due;
}

}  // namespace

scope_builders_t& scope_builders() {
    static scope_builders_t builders;
    return builders;
}

void append_scope_orders(act::order_list_t& orders, scoped_t& collector, unit::unit_t& player, bool chained,
                         int32_t mode, bool force_marker, const std::vector<int32_t>* subject_ids) {
    const scope_builders_t& builders = scope_builders();
    // A given id list selects the group builder even when it is empty; the player is then not
    // passed on. Without the chosen builder, no scope orders are added.
    if (subject_ids != nullptr) {
        if (builders.flush_group_orders)
            builders.flush_group_orders(orders, collector, *subject_ids, chained, mode, force_marker);
    } else if (builders.flush_orders) {
        builders.flush_orders(orders, collector, player, chained, mode, force_marker);
    }
}

// Empties the collector as it writes, so a second flush with the same mode and no new scan adds
// nothing. The sub-orders go in as hides, discards, blind marker, then marker ids.
void flush_scope_to_action(act::action_t& action, scoped_t& collector, bool chained, int32_t mode,
                           bool /*force_marker*/) {
    if (!collector.hidden.empty()) {
        auto& so = action.add<act::hides_so>();
        so.timing = 5;  // the sight scope's own moment, not a hidden unit's
        so.entries = std::move(collector.hidden);
        // A moved-from container is not guaranteed to be empty after assignment, so it is cleared
        // explicitly.
        collector.hidden.clear();
        so.chained = chained ? 1 : 0;
        so.second = 0;
        so.mode = -1;
    }
    if (!collector.revealed.empty()) {
        action.add<act::discard_objects_t>().tokens = std::move(collector.revealed);
        collector.revealed.clear();
    }
    // Has to run before the marked ids are moved out below; otherwise the set could look empty and
    // the marker's stored ids would be cleared.
    if (take_blind_state(collector, mode)) action.add<act::marker_blind_so>().mode = mode == 1;
    // The changed flag decides, not the set: a scan that marked nothing still sends an empty id
    // set.
    if (collector.changed) {
        collector.changed = false;
        auto& so = action.add<act::marker_so>();
        so.ids = std::move(collector.marked);
        so.partial = collector.partial;
    }
    collector.marked.clear();
}

namespace {

// The result is 1 or 2 and not 0, so both going blind and regaining sight make a blind marker
// order due, the latter with its mode false.
int32_t scope_mode(const unit::sight_t& sight) {
    return sight.blind ? 1 : 2;
}

}  // namespace

void scan_nearby_units(act::order_list_t& orders, unit::player_unit_t& player, int32_t cell,
                       const unit::sight_t& sight, bool chained, bool force_marker) {
    nearby_unit_scan(
        player, cell, sight, chained, force_marker,
        [&](unit::unit_t& p, int32_t range, std::shared_ptr<int32_t> token, bool c) {
            append_scope_order(orders, p, range, token, c);
        },
        [&](scoped_t* collector) {
            append_scope_orders(orders, *collector, player, chained, scope_mode(sight), force_marker);
        });
}

void scan_nearby_units_for(act::order_list_t& orders, unit::player_unit_t& player, int32_t cell,
                           const unit::sight_t& sight, bool chained, bool force_marker,
                           const std::vector<int32_t>& subject_ids) {
    // Same scan as the plain form, but passing the address of the id list sends the collector to
    // the group builder.
    nearby_unit_scan(
        player, cell, sight, chained, force_marker,
        [&](unit::unit_t& p, int32_t range, std::shared_ptr<int32_t> token, bool c) {
            append_scope_order(orders, p, range, token, c);
        },
        [&](scoped_t* collector) {
            append_scope_orders(orders, *collector, player, chained, scope_mode(sight), force_marker,
                                &subject_ids);
        });
}

void scan_nearby_units_in_action(act::action_t& action, unit::player_unit_t& player, int32_t cell,
                                 const unit::sight_t& sight, bool chained, bool force_marker) {
    nearby_unit_scan(
        player, cell, sight, chained, force_marker,
        [&](unit::unit_t&, int32_t range, std::shared_ptr<int32_t> token, bool c) {
            // Without a builder the token's sub-order is left out, yet the player keeps the token
            // and later scans still treat sight as going by distance.
            if (scope_builders().new_scope_so)
                add_suborder(action, scope_builders().new_scope_so(range, token, c));
        },
        [&](scoped_t* collector) {
            flush_scope_to_action(action, *collector, chained, scope_mode(sight), force_marker);
        });
}

}  // namespace quenlow::battle::logic
