/*
 * Switches the member the user steers, keeps the companions in key order and follows the miasma by
 * turns. Cycling picks a neighbour in the saved set and hands it to btl_set_active_player, which
 * writes the saved value when no battle exists and otherwise places or rebuilds the player unit.
 * Registration compares companions through valet_key, moves a colliding key behind the last one
 * and then refreshes the lookups by id and record. The miasma check keeps its progress in the
 * battle system, so each call continues from the stage the last one reached.
 */
#include "battle/system/active_player.h"

#include <algorithm>
#include <optional>

#include "battle/base/logic_serial.h"
#include "battle/logic/services.h"
#include "battle/system/battle_auto_save.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_system.h"
#include "battle/system/floor_setup.h"
#include "battle/system/unit_factories.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_walk.h"
#include "data/btConfig.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "graphics/settings.h"

namespace quenlow::battle {

namespace {

bool camp_open() {
    // A callback that was not installed counts as a closed camp.
    const auto& open = battle_services().camp_open;
    return open && open();
}

void notify_camp(int32_t id) {
    if (camp_open() && battle_services().notify_active_player) battle_services().notify_active_player(id);
}

int32_t current_member() {
    const std::vector<int32_t>& values = data::get_ivalues();
    return values.empty() ? 0 : values[0];
}

// The member after (forward) or before c in the set, wrapping; the first (or last)
// when c is not in it.
int32_t cycle(const std::set<int32_t>& set, int32_t c, bool forward) {
    // The set must not be empty, because the wrapping cases dereference its first or last element.
    // With {2, 5, 9}: forward from 9 gives 2, backward from 2 gives 9, and from the absent 3
    // forward gives 2 and backward 9.
    const auto it = set.find(c);
    if (forward) {
        if (it == set.end()) return *set.begin();
        const auto next = std::next(it);
        return next == set.end() ? *set.begin() : *next;
    }
    if (it == set.end()) return *set.rbegin();
    return it == set.begin() ? *set.rbegin() : *std::prev(it);
}

int32_t step_active_player(bool forward) {
    const std::set<int32_t>& members = data::get_exist_section();
    if (members.empty()) return 0;
    const int32_t c = current_member();
    const int32_t candidate = cycle(members, c, forward);
    // A party of one wraps to itself; that is reported as 0, without a switch or a save.
    if (candidate == c) return 0;
    return btl_set_active_player(candidate) ? candidate : 0;
}

bool lies_after(const companion_key_t& a, const companion_key_t& b) {
    return b < a;
}

companion_key_t following(const companion_key_t& key) {
    return {key.cockpit_flag, key.cockpit + 1};
}

void index_valet(battle_system_t& system, const std::shared_ptr<unit::valet_unit_t>& valet) {
    // Plain assignment lets a repeated call refresh a changed key. When two companions share a
    // record id, the later one takes the entry by record.
    system.valet_key_by_id[valet->id] = valet_key(*valet);
    system.valet_by_id[valet->id] = valet;
    system.valet_by_record[valet->race_id()] = valet;
}

}  // namespace

std::shared_ptr<unit::player_unit_t> find_active_player(battle_system_t& system) {
    // The cache is a weak pointer, so a destroyed player unit leads to a new search instead of a
    // stale result. A search that finds nothing stores null and is repeated on the next call.
    if (auto cached = system.active_player.lock()) return cached;
    std::shared_ptr<unit::player_unit_t> found;
    for (const auto& [id, unit] : system.units)
        if (unit && (unit->flags() & unit::kTypePlayer) != 0) {
            found = std::dynamic_pointer_cast<unit::player_unit_t>(unit);
            break;
        }
    system.active_player = found;
    return found;
}

bool btl_set_active_player(int32_t id) {
    if (id == 0) return false;
    battle_system_t* system = battle_system();
    // Without a battle there is no unit to exchange: the choice is just stored in variable 0 for
    // later use.
    if (system == nullptr) {
        data::set_ivalue(0, id);
        notify_camp(id);
        return true;
    }
    const auto controller = system->main.lock();
    // An expired controller counts as not waiting, so then only an open camp permits the switch.
    if (!(controller && controller->waiting_for_command()) && !camp_open()) return false;
    const auto player = find_active_player(*system);
    if (!player) {
        if (!set_player(*system, id, {-1, -1}, 4).ok) return false;
    } else {
        // The new member takes over the cell and facing of the old unit, which the local shared
        // pointer keeps alive during the exchange.
        if (!make_player_from_save(*system, id, player->area().begin, player->dir(), false)) return false;
        // The battle is saved with the new member at once.
        battle_auto_save(true, true, false);
    }
    notify_camp(id);
    return true;
}

int32_t btl_next_active_player() {
    return step_active_player(true);
}

int32_t btl_prev_active_player() {
    return step_active_player(false);
}

companion_key_t valet_key(const unit::valet_unit_t& valet) {
    // The place is carried as unsigned: -1 becomes 4294967295 here, and set_valet_key turns it
    // back into -1.
    return {valet.cockpit_flag, static_cast<uint32_t>(valet.cockpit)};
}

void set_valet_key(unit::valet_unit_t& valet, const companion_key_t& key) {
    valet.cockpit_flag = key.cockpit_flag;
    valet.cockpit = static_cast<int32_t>(key.cockpit);
}

void register_valet(battle_system_t& system, const std::shared_ptr<unit::valet_unit_t>& valet) {
    // Null must leave here: an expired entry locks to null as well and would match it below.
    if (!valet) return;
    // The search goes by object, not by key, since a companion's key may have changed after it was
    // entered.
    const bool present = std::any_of(system.companions.begin(), system.companions.end(),
                                     [&](const auto& entry) { return entry.second.lock() == valet; });
    if (!present) {
        // The key is changed before the insertion, so that two companions never compete for one
        // place. With places 1, 2 and 3 taken under one flag, a newcomer with place 2 gets 4.
        if (!system.companions.empty() && system.companions.count(valet_key(*valet)) != 0)
            set_valet_key(*valet, following(system.companions.rbegin()->first));
        system.companions.emplace(valet_key(*valet), valet);
    }
    index_valet(system, valet);
}

void register_valets(battle_system_t& system, std::vector<std::shared_ptr<unit::valet_unit_t>> list) {
    // Nulls go first because the comparison dereferences both sides. The stable sort keeps the
    // given order among equal keys.
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return valet_key(*a) < valet_key(*b); });
    // Only a key before it moves a companion: the first of an empty party keeps its own.
    std::optional<companion_key_t> running;
    if (!system.companions.empty()) running = system.companions.rbegin()->first;
    for (const auto& valet : list) {
        // The running key is the last one given out, so shifts carry on down the list. Behind a
        // present place 4, restored places 2, 2 and 7 under the same flag become 5, 6 and 7.
        if (running && !lies_after(valet_key(*valet), *running)) set_valet_key(*valet, following(*running));
        register_valet(system, valet);
        running = valet_key(*valet);
    }
    resequence_valets(system);
}

void resequence_valets(battle_system_t& system) {
    std::vector<std::shared_ptr<unit::valet_unit_t>> live = unit::collect_valets(system);
    std::stable_sort(live.begin(), live.end(),
                     [](const auto& a, const auto& b) { return valet_key(*a) < valet_key(*b); });
    decltype(system.companions) rebuilt;
    std::map<int32_t, companion_key_t> keys;
    for (size_t i = 0; i < live.size(); ++i) {
        unit::valet_unit_t& valet = *live[i];
        if (i > 0) {
            // The previous key is read after its own possible change, so a shift can push the next
            // companion too: 3, 3, 4 becomes 3, 4, 5. The first keeps its key.
            const companion_key_t previous = valet_key(*live[i - 1]);
            if (!lies_after(valet_key(valet), previous)) set_valet_key(valet, following(previous));
        }
        rebuilt.emplace(valet_key(valet), live[i]);
        keys[valet.id] = valet_key(valet);
    }
    // Both maps are replaced whole, which drops the entries of companions that are no longer
    // collected.
    system.companions = std::move(rebuilt);
    system.valet_key_by_id = std::move(keys);
}

void check_miasma(battle_system_t& system, bool restoring) {
    const uint32_t turn_ex = system.condition_advance_count;
    system.state.miasma_checked_turn = turn_ex;
    if (floor_kind_of(system.floor_info.kind_word) == 2) return;
    const int32_t n = config_table_get_int(52, 0);
    // Blocked advances do not count: 130 advances with 30 blocked give 100.
    const uint32_t elapsed = turn_ex - system.blocked_advance_count;
    miasma_state_t& m = system.miasma;

    auto show = [&](int32_t stage) {
        // Threshold 0 makes the next call scan for a new target, starting above the elapsed count
        // stored here.
        m.threshold = 0;
        m.elapsed = elapsed;
        if (!restoring) {
            if (auto message = logic::plain_text(234 + stage))
                if (system.interface) system.interface->log(logic::narrow_text(*message), logic_serial);
        }
        if (system.interface) system.interface->set_miasma(stage, restoring);
        m.final = n != 0 && stage + 1 >= n;
        m.stage = stage;
    };

    // A target is already known, so the table is not read again until it is reached. The value
    // 0x7FFFFFFF means that no stage is left, and it must not fire because next_stage is then -1.
    if (m.threshold != 0) {
        if (m.threshold <= elapsed && m.threshold < 0x7FFFFFFFu) show(m.next_stage);
        return;
    }
    m.threshold = 0x7FFFFFFFu;
    m.next_stage = -1;
    // The scan runs from the last stage down, so the lowest stage still ahead ends up as the
    // target. With thresholds 100, 200 and 300 and 250 elapsed from 0, 300 is noted first, then
    // 200 is reached and shown, and 100 is passed over.
    for (int32_t i = n - 1; i >= 0; --i) {
        // A negative entry is clamped before the cast, which would otherwise make it a huge
        // threshold. An entry of 0 ends the scan, as it is never above the stored count.
        const uint32_t t = static_cast<uint32_t>(std::max(config_table_get_int(53 + 3 * i, 0), 0));
        if (t <= m.elapsed) break;
        if (t <= elapsed) {
            show(i);
            if (!restoring) break;
        } else {
            m.threshold = t;
            m.next_stage = i;
        }
    }
}

void preload_valet_actors(battle_system_t& system) {
    if (graphic::settings::enable_image_cache == 0 || !system.interface) return;
    for (const auto& [id, record] : data::game_data().dvalet.get()) {
        const info::unitinf_t* unit_record = find_unitinf(id);
        if (unit_record == nullptr) continue;
        system.interface->preload_actor(appearance_race(*unit_record));
    }
}

}  // namespace quenlow::battle
