/*
 * Tops up the counted floor objects when a wave is due and stores the turn of the next one. The
 * turn is measured in the system's condition advances and read and written through the services,
 * where 0 means that nothing is scheduled. A call counts the objects, lets the passives share the
 * remaining room, requests the total and then reschedules.
 */
#include "battle/logic/periodic_spawns.h"

#include <algorithm>
#include <climits>

#include "battle/base/system.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/record_types.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kSpawnEffect = 14;
constexpr int32_t kCountedKind = 4;

int32_t counted_floor_objects(const system_t& system) {
    if (system.lower_index == nullptr) return 0;
    int32_t count = 0;
    for (const auto& entry : system.lower_index->entries)
        if (entry.object && entry.object->data() != nullptr && entry.object->data()->kind() == kCountedKind)
            ++count;
    return count;
}

}  // namespace

void spawn_periodic_objects(unit::unit_t& player, act::order_list_t& orders, const unit::unit_t* subject) {
    const auto& services = periodic_spawn_services();
    const int32_t next = services.next_spawn_turn ? services.next_spawn_turn() : 0;
    const auto store = [&](int32_t turn) {
        if (services.set_next_spawn_turn) services.set_next_spawn_turn(turn);
    };
    if (!player.has_passive_effect(kSpawnEffect)) {
        // Losing the last such passive cancels the schedule, so gaining one later starts with a
        // waiting interval again.
        if (next != 0) store(0);
        return;
    }
    if (player.system == nullptr) return;
    const int64_t advances = player.system->condition_advance_count;
    if (next > advances) return;

    int32_t count = counted_floor_objects(*player.system);
    int32_t total = 0;
    int32_t interval = INT32_MAX;
    // Each entry adds at most its wave and never lifts the count over its own limit;
    // later entries see the count the earlier ones raised.
    player.for_each_passive_effect(kSpawnEffect, [&](const info::passiveinf_t& p) {
        // Computed in 64 bits because an unset limit is the lowest int32_t. With 3 objects, a
        // limit of 5 and a wave of 4, room is 2, so 2 are added; a following entry with limit 6
        // and wave 3 adds 1.
        const int64_t room = static_cast<int64_t>(p.parameter(2)) - count;
        const int64_t n = std::min<int64_t>(room, p.parameter(1));
        if (n > 0) {
            count += static_cast<int32_t>(n);
            total += static_cast<int32_t>(n);
        }
        // The shortest interval among the entries applies, even one from an entry that had no
        // room.
        interval = std::min(interval, p.parameter(0));
        return false;
    });
    if (interval == INT32_MAX) interval = 1;

    if (total > 0 && next != 0) {
        // The spawner and the discard order share this token, which links the new objects to the
        // moment the order is played.
        auto token = std::make_shared<int32_t>(0);
        if (services.spawn_from_floor_lottery) services.spawn_from_floor_lottery(total, token);
        auto discard = std::make_shared<act::discard_t>();
        discard->tokens.push_back(std::move(token));
        if (subject != nullptr) {
            discard->subject = subject->id;
            discard->waits_for_units = 0;
        } else {
            discard->waits_for_units = 1;
        }
        orders.push_back(std::move(discard));
    }
    const int64_t scheduled = advances + std::max(interval, 1);
    // The lower bound of 1 keeps a stored turn from reading as unscheduled, and the upper one
    // keeps it within int32_t.
    store(static_cast<int32_t>(std::clamp<int64_t>(scheduled, 1, INT32_MAX)));
}

}  // namespace quenlow::battle::logic
