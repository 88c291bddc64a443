// Passive skills ("passives") and the maps that hold them.
//
// A passive id owns one or more btPassive records, each one effect: an effect kind
// and its parameters. A passive map holds entries keyed by effect kind (entries of
// one kind keep their insertion order) with a count of how many sources grant
// them. The party's map is cached: party_passives() builds it on first use from the
// active unit, the "items" list and its equipment; every change of equipment, of
// the active unit or of a unit's passives calls invalidate_party_passives(), which
// drops the cache and advances the generation counter that units compare with their
// own derived caches.
//
// Timed passive maps hold counted-down temporary passives (the status section's
// and the battle units' conditions), saved as three parallel arrays.
//
// Record pointers point into the record tables and are valid until the tables are
// reset; the game-data reset drops every holder before it resets the tables.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "data/record_types.h"

namespace quenlow {

class tagged_node_t;
class tagged_writer_t;

namespace info {
// An effect kind of a btPassive record (its int32 at byte 12).
using passive = int32_t;
}  // namespace info

namespace data {

// One entry's identity: the record and the two ids it carries.
struct passive_t {
    int32_t id = 0;
    int32_t second = 0;
    const info::passiveinf_t* record = nullptr;
};

template <class Key, class Value>
using multimap_ex = std::multimap<Key, Value>;

// Effect kind -> {entry, count}.
using passive_map_t = multimap_ex<info::passive, std::pair<passive_t, uint32_t>>;
// Record -> summed count, in record (table) order.
using effect_totals_t = std::map<const info::passiveinf_t*, uint32_t>;

// A counted-down temporary passive.
struct timed_passive_t {
    int32_t id = 0;
    int32_t second = 0;
    const info::passiveinf_t* record = nullptr;
    const info::conditioninf_t* condition = nullptr;
    double turns = 0.0;
};
// Effect kind (0 without a record) -> entry.
using timed_passive_map_t = multimap_ex<info::passive, timed_passive_t>;

// A skill a unit has learned: an entry of its btMaster record.
struct learned_skill_t {
    const info::master_entry_t* entry = nullptr;
    bool flag = true;
};
using learned_skills_t = std::vector<learned_skill_t>;

// ---- building maps --------------------------------------------------------------------------------
// One entry per btPassive record keyed by `id`, with `strength` as its count (none
// for strength 0).
void add_passive_by_id(passive_map_t& map, int32_t id, uint32_t strength);

// ---- the party cache --------------------------------------------------------------------------------
// The cached party map, rebuilt first when invalid.
std::shared_ptr<const passive_map_t> party_passives();
// Drops the cache, advances the generation and resets the status section's derived
// values.
void invalidate_party_passives();
// Advanced by every invalidation; never 0 after the first.
uint32_t passive_generation();

// ---- queries ------------------------------------------------------------------------------------------
// Totals of one effect kind. For the party map a null overlay means the status
// section's temporary passives (and any overlay is ignored without a status
// section); other maps use the overlay as given.
effect_totals_t passives_collect_effects(info::passive kind, const passive_map_t& map,
                                         const timed_passive_map_t* overlay);
effect_totals_t passive_map_collect_effects(info::passive kind, const passive_map_t& map);
effect_totals_t passive_maps_collect_effects(info::passive kind, const passive_map_t& map,
                                             const timed_passive_map_t& overlay);

// Calls the predicate once per unit of count for each entry of the kind (then once
// per overlay entry with a record); stops at the first true. An empty predicate
// throws std::bad_function_call.
using passive_predicate_t = std::function<bool(const info::passiveinf_t& record)>;
bool passives_visit_effects(info::passive kind, const passive_map_t& map, const timed_passive_map_t* overlay,
                            const passive_predicate_t& predicate);
bool passive_map_visit_effects(info::passive kind, const passive_map_t& map,
                               const passive_predicate_t& predicate);
bool passive_maps_visit_effects(info::passive kind, const passive_map_t& map,
                                const timed_passive_map_t& overlay, const passive_predicate_t& predicate);

bool passive_maps_have_kind(info::passive kind, const passive_map_t& map, const timed_passive_map_t* overlay);

// ---- unit maps --------------------------------------------------------------------------------------------
using passive_map_holder_t = std::shared_ptr<const passive_map_t>;
// The unit's own passives (those that depend on a skill only when it is learned, or
// not learned for inverted records), plus 0x24010003 when `add_default` is set and
// the unit record allows it. Built once into the holder.
std::shared_ptr<const passive_map_t> unit_passive_map(passive_map_holder_t& holder,
                                                      const info::unitinf_t& unit,
                                                      const learned_skills_t& learned, bool add_default);
// unit_passive_map plus the companion's rank passives (from its youkon counters).
std::shared_ptr<const passive_map_t> companion_passive_map(passive_map_holder_t& holder,
                                                           const info::unitinf_t& unit,
                                                           const learned_skills_t& learned, bool add_default);

// ---- timed passive maps ---------------------------------------------------------------------------------
// The passive ids of every entry, sorted ascending.
std::vector<int32_t> timed_passive_ids(const timed_passive_map_t& map);
// Writes the three arrays (passive ids, second ids, remaining turns) into the open
// array.
void write_timed_passives(const timed_passive_map_t& map, tagged_writer_t& array);
// Reads the three arrays at `cursor` of `array` (each counts as empty when it is
// not an array) and advances the cursor past them.
void read_timed_passives(timed_passive_map_t& map, const tagged_node_t& array, size_t& cursor);

struct timed_change_t {
    bool changed = false;
    std::vector<int32_t> ids_before;  // sorted; empty when nothing changed
};
// Removes the entries of the passive id and the entries without a record.
timed_change_t remove_timed_passives(timed_passive_map_t& map, int32_t passive_id);

struct timed_move_t {
    std::vector<int32_t> source_before;
    std::vector<int32_t> destination_before;
    bool moved = false;
};
// Moves the entries whose condition has flag bit 6 (and, with `skip_flagged`, not
// bit 2) into the destination.
timed_move_t move_timed_passives(timed_passive_map_t& source, timed_passive_map_t& destination,
                                 bool skip_flagged);

// One turn of the owner: entries count down (faster by the totals that name their
// condition, halved when asked) and those below -0.1 turns go.
timed_change_t count_down_timed_passives(timed_passive_map_t& map, const effect_totals_t& totals, bool halve);

// ---- what the party passives need from parts built elsewhere -------------------------------------------
namespace passive_hooks {
// The status section's temporary passives, or null while the status section does
// not exist.
inline std::function<const timed_passive_map_t*()> status_passives;
// Resets the status section's derived values (when it exists).
inline std::function<void()> reset_status_derived;
// Counter k (1 to 3) of a companion's persistent record (0 without one).
inline std::function<int32_t(int32_t unit_id, int32_t k)> valet_counter;
}  // namespace passive_hooks

}  // namespace data
}  // namespace quenlow
