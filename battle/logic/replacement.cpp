/*
 * Replaces a unit with others when its snapshot holds a transform, split or release request, and
 * clears the remaining hostiles once no rank unit is alive. The three requests follow one path:
 * set the old area aside, find a cell, spawn there, then mark the old unit defeated and erase its
 * actor. The spawned units and the erasure share one token. If nothing could be spawned, the old
 * unit stays undefeated and no closing orders are added.
 */
#include "battle/logic/replacement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <tuple>

#include "battle/base/system.h"
#include "battle/base/turn_records.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/defeat.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/outcome_reporters.h"
#include "battle/logic/services.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/logic/turn_hp.h"
#include "battle/stratum/area_geometry.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kTextTransformed = 215;
constexpr int32_t kTextSplit = 206;
constexpr int32_t kTextReleased = 142;
constexpr int32_t kLineTiming = 4;
constexpr int32_t kDefeatedWithoutValue = INT32_MIN;
constexpr double kFullHpMark = 99999.0;

int32_t record_size(const info::unitinf_t* record) {
    // A missing record or a stored size below 1 counts as size 1, so the callers can rely on a
    // positive size.
    return record != nullptr ? std::max(1, record->read_i32(16)) : 1;
}

// Sets the replaced unit's area aside while cells are searched, so that its own
// cells count as free.
class area_aside_t {
public:
    // The real area is copied before the placeholder at the origin goes in. While this object
    // lives, unit.area() gives the placeholder, so code needing the real position must ask
    // former().
    explicit area_aside_t(unit::unit_t& unit) : unit_(unit), saved_(unit.area()) {
        unit.set_area({{0, 0}, {unit.size, unit.size}});
    }
    // Restoring in the destructor covers any way out of the scope, a failed search included.
    ~area_aside_t() { unit_.set_area(saved_); }
    area_aside_t(const area_aside_t&) = delete;
    area_aside_t& operator=(const area_aside_t&) = delete;
    const stratum::both_edge_t& former() const { return saved_; }

private:
    unit::unit_t& unit_;
    stratum::both_edge_t saved_;
};

std::optional<stratum::cell_t> find_cell(stratum::cell_t from, const unit::unit_t& replaced,
                                         const info::unitinf_t* record) {
    const auto& find = logic_services().find_placeable_cell_near;
    // Without the search service there is no cell, and the replacement ends as if there were no
    // space.
    if (!find) return std::nullopt;
    return find(from, (replaced.dir() + 4) % 8, record);
}

// One replacement: its token and the units made so far.
struct replacement_t {
    act::action_t& order;
    act::subject_t& subject;
    unit::unit_t& replaced;
    // One token serves the whole replacement, so units made by several spawns are tied to the same
    // erasure of the old actor.
    std::shared_ptr<int32_t> token = std::make_shared<int32_t>(0);
    int32_t made = 0;
};

// Spawns the record's unit at the cell and gives it what every new unit receives;
// hp < 0 keeps the unit's own HP, a function of its maximum otherwise.
std::shared_ptr<unit::unit_t> spawn_new_unit(replacement_t& r, const info::unitinf_t* record,
                                             stratum::cell_t cell,
                                             const std::function<double(double max_hp)>& hp_for) {
    const auto& spawn = logic_services().spawn_enemy;
    if (!spawn || record == nullptr) return nullptr;
    spawn_request_t request;
    request.record = record;
    request.cell = cell;
    request.dir = r.replaced.dir();
    request.level = r.replaced.level();
    request.rank = (r.replaced.flags() & unit::kTypeRankEnemy) != 0;
    request.form = (r.replaced.flags() & unit::kTypeEnemyForm) != 0;
    request.token = r.token;
    std::shared_ptr<unit::unit_t> made = spawn(request);
    if (!made) return nullptr;
    // Counted after the spawn has succeeded; the callers take a count of 0 to mean that the old
    // unit stays.
    ++r.made;

    // The passives are copied, and the caches built without them dropped, before max_hp() is asked
    // below, so that the HP is set with the new list in place.
    const unit::passive_list_t* from = r.replaced.passive_list();
    if (unit::passive_list_t* to = made->passive_list_for_write(); from != nullptr && to != nullptr) {
        *to = *from;
        made->drop_battle_caches();
    }
    if (hp_for) {
        // A fragile record is taken to have a maximum of 1, whatever max_hp() would say.
        const double max_hp = (record->unit_flags() & unit::kFragileFlag) != 0 ? 1.0 : made->max_hp();
        const double hp = hp_for(max_hp);
        // The flag says whether the HP reaches the maximum: 100 HP against a maximum of 80 gives
        // true, against 200 false.
        made->set_hp(hp, max_hp <= hp);
    }
    // The new unit becomes a subject of the same action and takes over the hit level of the one it
    // replaces.
    append_subject(r.order.subjects, *made).hit_level = r.subject.hit_level;
    if (const unit::passive_list_t* list = made->passive_list(); list != nullptr && !list->empty())
        emit_actor_condition(r.order, *made, 0);
    note_moved_object(made);
    return made;
}

void add_show_hp(act::action_t& order, const unit::unit_t& unit) {
    auto& so = order.add<act::show_hp_t>();
    // The kind flags choose the panel whose gauge follows (the player's, a companion's).
    so.unit_flags = unit.flags();
    so.unit_id = unit.id;
    so.data = unit.data();
    so.raw_hp = unit.raw_hp();
    so.max_hp = unit.max_hp();
    so.low = unit.is_hp_low();
}

// What every replacement that made a unit does to the replaced one.
void close_replacement(replacement_t& r, int32_t text) {
    // Shared by transform and split. A release does these steps itself, because it has to show the
    // old unit between the defeat mark and the erasure.
    r.subject.dead_value = kDefeatedWithoutValue;
    add_erase_actors(r.order, r.replaced.id, r.token, false);
    add_show_log(r.order, unit_line(text, r.replaced), kLineTiming);
}

double shake_strength(int32_t size) {
    // Sizes 1 and 2 give 0.5, and size 3 and above give 1.0.
    return 0.5 + 0.5 * std::clamp(static_cast<double>(size - 2), 0.0, 1.0);
}

void add_shake(act::action_t& order, int32_t size) {
    add_shake_so(order, shake_strength(size), shake_strength(size), false, 0.0);
}

void add_sound(act::action_t& order, std::string name, double volume) {
    auto& sound = order.add<act::sound_so>();
    sound.name = std::move(name);
    sound.volume = volume;
}

// A release of smaller units starts from the position inside the replaced area
// whose found cell lies nearest to the former area, then to where the acting unit
// stood when the use began.
stratum::cell_t release_start(const act::action_t& order, const unit::unit_t& replaced,
                              const stratum::both_edge_t& former, const info::unitinf_t* first) {
    // Needs the former area passed in, because the unit's own area is set aside during the search.
    // Just the first record decides the start; the caller then searches from it for every record.
    const stratum::cell_t origin = former.begin;
    const int32_t s = record_size(first);
    const int32_t big = replaced.size;
    // A unit as large as the replaced one has no other position inside the area to try.
    if (s >= big) return origin;
    std::optional<std::tuple<int32_t, int32_t, int32_t>> best_keys;
    stratum::cell_t best = origin;
    // Tries the positions at which the small unit fits inside the old area: a size 1 unit in a
    // size 3 area has nine, a size 2 unit has four.
    for (int32_t y = origin.z; y <= origin.z + big - s; ++y)
        for (int32_t x = origin.x; x <= origin.x + big - s; ++x) {
            const std::optional<stratum::cell_t> found = find_cell({x, y}, replaced, first);
            if (!found) continue;
            const stratum::both_edge_t f{*found, {found->x + s, found->z + s}};
            // Tuples compare from left to right, so the distances to the acting unit matter just
            // between cells equally near the former area.
            const auto keys = std::make_tuple(stratum::area_distance(former, f),
                                              stratum::area_distance(order.user.area_before, f),
                                              stratum::area_corner_distance(order.user.area_before, f));
            // The strict comparison keeps the earlier position on a tie, which makes the choice
            // repeatable.
            if (!best_keys || keys < *best_keys) {
                best_keys = keys;
                // Keeps the position searched from and not the cell found, since the result is
                // used as the start of further searches. If no position finds a cell, the origin
                // remains.
                best = {x, y};
            }
        }
    return best;
}

}  // namespace

std::string release_sound_name(int32_t cue) {
    // Numbers are padded to three digits, so 7 gives sc007. A longer number is written in full,
    // and 16 bytes hold even the lowest int32_t.
    char name[16];
    std::snprintf(name, sizeof name, "sc%03d", cue);
    return name;
}

void play_transform_request(act::action_t& order, act::subject_t& subject, unit_snapshot_t& replaced) {
    const auto* request = dynamic_cast<const transform_request_t*>(replaced.transform_request.get());
    // The cast also gives null when there is no request or it is of another type, so one test
    // covers these cases.
    if (request == nullptr || request->record == nullptr) return;
    unit::unit_t& unit = *replaced.unit;
    // The new unit takes over the current HP, but at least 1, so a unit already at 0 does not pass
    // its defeat on.
    const double hp = std::max(1.0, unit.current_hp());
    replacement_t r{order, subject, unit};
    std::shared_ptr<unit::unit_t> made;
    {
        // The scope ends before the closing orders are added, so the old unit has its real area
        // back by then.
        area_aside_t aside(unit);
        if (const auto cell = find_cell(aside.former().begin, unit, request->record))
            made = spawn_new_unit(r, request->record, *cell, [hp](double) { return hp; });
    }
    if (!made) return;
    add_show_hp(order, *made);
    close_replacement(r, kTextTransformed);
}

void play_split_request(act::action_t& order, act::subject_t& subject, unit_snapshot_t& replaced) {
    const auto* request = dynamic_cast<const unit_request_t*>(replaced.split_request.get());
    if (request == nullptr) return;
    unit::unit_t& unit = *replaced.unit;
    const double hp = std::max(1.0, unit.current_hp());
    // Half of the HP, with an odd amount rounded up: 7 gives floor(8 / 2) = 4, and 10 gives
    // floor(5.5) = 5. Every new unit gets this same share, however many records there are.
    const double share = std::max(1.0, std::floor((hp + 1.0) / 2.0));
    replacement_t r{order, subject, unit};
    int32_t largest = 0;
    {
        area_aside_t aside(unit);
        for (const info::unitinf_t* record : request->records) {
            const auto cell = find_cell(aside.former().begin, unit, record);
            // A record without space is skipped, and the split still counts if another one finds a
            // cell.
            if (!cell) continue;
            const auto made = spawn_new_unit(r, record, *cell, [share](double) { return share; });
            if (!made) continue;
            add_show_hp(order, *made);
            // Measured after the spawn, so a large record that could not be placed does not cause
            // the shake below.
            largest = std::max(largest, record_size(record));
        }
    }
    if (r.made == 0) return;
    close_replacement(r, kTextSplit);
    if (largest > 1) {
        add_shake(order, largest);
        add_sound(order, "sc165", 1.0);
    }
}

void play_release_request(act::action_t& order, act::subject_t& subject, unit_snapshot_t& replaced) {
    const auto* request = dynamic_cast<const unit_request_t*>(replaced.release_request.get());
    // An empty list has to leave here, because the first record is read for the start cell.
    if (request == nullptr || request->records.empty()) return;
    unit::unit_t& unit = *replaced.unit;
    // Asked before anything is spawned, so the answer describes the old actor as it was when the
    // release began.
    const bool busy = logic_services().is_actor_busy && logic_services().is_actor_busy(unit.id);
    const double ratio = request->ratio;
    // Left empty for a ratio of 1 or more, which makes spawn_new_unit keep the HP the new unit was
    // spawned with.
    std::function<double(double)> hp_for;
    if (ratio < 1.0)
        hp_for = [ratio](double max_hp) {
            // A maximum of 300 at ratio 0.5 gives 150. A result at or over the mark is replaced by
            // the full maximum: 200000 at 0.5 gives 100000, so the unit gets 200000.
            const double hp = std::max(1.0, max_hp * ratio);
            return hp >= kFullHpMark ? max_hp : hp;
        };
    replacement_t r{order, subject, unit};
    {
        area_aside_t aside(unit);
        const stratum::cell_t start = release_start(order, unit, aside.former(), request->records.front());
        for (const info::unitinf_t* record : request->records) {
            const auto cell = find_cell(start, unit, record);
            if (cell) spawn_new_unit(r, record, *cell, hp_for);
        }
    }
    if (r.made == 0) return;
    subject.dead_value = kDefeatedWithoutValue;
    // A busy actor is shown by a sub-order when the action plays; otherwise the service shows it
    // at once. Both ways use the token that the erasure below uses.
    if (busy) {
        auto& show = order.add<act::shows_so>();
        show.entries.emplace_back(unit.id, r.token);
    } else if (logic_services().show_unit_now) {
        logic_services().show_unit_now(unit.id, r.token);
    }
    add_erase_actors(order, unit.id, r.token, false);
    add_show_log(order, unit_line(kTextReleased, unit), kLineTiming);
    // The shake follows the size of the unit that opened, whereas a split goes by the largest unit
    // made.
    if (unit.size > 1) add_shake(order, unit.size);
    // A missing passive or a cue of 0 means no sound. The volume grows with the old unit's size:
    // 0.75 for size 1, 0.875 for size 2 and 1.0 from size 3.
    const int32_t cue = request->passive != nullptr ? request->passive->parameter(1) : 0;
    if (cue != 0)
        add_sound(order, release_sound_name(cue), 0.75 + 0.25 * std::clamp((unit.size - 1) / 2.0, 0.0, 1.0));
}

void clear_hostiles_into_order(act::action_t& order, const vanish_report_t& report, unit::unit_t& unit) {
    system_t* system = unit.system;
    // The unit passed in just gives access to its system. One living rank unit is enough to leave
    // the hostiles alone.
    if (system == nullptr || rank_unit_alive(*system)) return;
    if (logic_services().remove_kind4_objects_in_action)
        logic_services().remove_kind4_objects_in_action(order);
    // Collected first so that handling a unit cannot disturb the walk over the system's units; the
    // shared pointers keep them alive through the second loop.
    std::vector<std::shared_ptr<unit::unit_t>> hostiles;
    for (const auto& [id, u] : system->units)
        if (u && u->hostile_flags() != 0) hostiles.push_back(u);
    for (const auto& u : hostiles) {
        act::unit_t& record = order.rare_to_write().fallen_units[u->id];
        fill_act_unit(record, *u);
        // Written after the record is filled, so that the defeat mark has the last word.
        record.fell = kDefeatedWithoutValue;
        auto& gone = order.add<act::dead_to_hide_like_so>();
        gone.unit = u->id;
        gone.race = u->data_id();
        gone.animate = true;
        // The callback is optional and runs before the unit's carried items are taken and dropped.
        if (report) report(*u);
        for (const data::item_t& item : take_all_carried_items(*u))
            drop_defeat_item_to_action(order, *u, item, 0.1);
    }
}

}  // namespace quenlow::battle::logic
