/*
 * Puts enemies on a battle floor and answers a few questions about its bosses and exits. The ways
 * in pick a race from the floor's lottery, decide whether it is a mutant and find a cell. They all
 * end in spawn_enemy, which may swap the record once, and in make_enemy, which works out the level
 * and kind byte, creates the unit and enters it into the battle. The gate, the mutant state and
 * the candidate cells are passed by reference, so that the successive enemies of one call share
 * them. Disguises come last, once an initial filling has placed its enemies.
 */
#include "battle/system/enemy_spawning.h"

#include <algorithm>
#include <cmath>

#include "battle/ai/alternate_form.h"
#include "battle/ai/placement.h"
#include "battle/system/battle_system.h"
#include "battle/system/floor_contents.h"
#include "battle/system/record_layout.h"
#include "battle/system/unit_factories.h"
#include "battle/unit/create.h"
#include "battle/unit/hold.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "data/drop_tables.h"
#include "data/formulas.h"
#include "data/game_data.h"
#include "data/passives.h"
#include "data/record_tables.h"
#include "olib/float_utils.h"

namespace quenlow::battle {

namespace {

// The difficulty record's two packed tables of level bonuses (six entries each):
// ordinary enemies, then bosses.
constexpr size_t kBonusTableOffset[2] = {20, 44};
constexpr int32_t kTurnsInto = 49;  // passive effect kind: a mutant turns into a race
constexpr int32_t kPreloads = 41;   // passive effect kind: units whose figures are preloaded
// Marks an unused parameter of a preload effect; make_enemy skips it.
constexpr int32_t kNoUnit = static_cast<int32_t>(0x80000000u);
constexpr int32_t kDisguises = 84;  // passive effect kind: the unit may pass for another kind
constexpr int32_t kDisguised = 0x24000019;
constexpr uint32_t kCarriesNothing = 0x00800000;  // btUnit flag word: no starting item

int32_t difficulty_bonus(const battle_system_t& system, bool boss, int32_t floor_number) {
    if (system.difficulty == nullptr) return 0;
    int32_t table[6];
    // The two tables adjoin: the six words from byte 20 end at byte 44, where the boss table
    // begins. The floor number is then looked up in the six packed words.
    for (size_t i = 0; i < 6; ++i)
        table[i] = system.difficulty->read_i32(kBonusTableOffset[boss ? 1 : 0] + 4 * i);
    return packed_threshold_lookup(floor_number, table);
}

// The race a mutant of this record turns into, or null.
const info::unitinf_t* mutant_substitute(const info::unitinf_t& record) {
    // This bit of the record gates the whole lookup, so a race without it never has its passives
    // searched.
    if ((record.raw[73] & 0x02) == 0) return nullptr;
    data::passive_map_holder_t holder;
    const auto map = data::unit_passive_map(holder, record, {}, true);
    const info::unitinf_t* found = nullptr;
    // An effect whose parameter names no known record leaves the result null and returns false, so
    // that a later effect can still supply a race.
    data::passive_map_visit_effects(static_cast<info::passive>(kTurnsInto), *map,
                                    [&](const info::passiveinf_t& p) {
                                        found = find_unitinf(p.parameter(0));
                                        return found != nullptr;
                                    });
    return found;
}

// A new ordinary enemy may carry an item of the floor's lottery from the start; a
// boss, a unit in a form or of a record that carries nothing, and a thing that does
// not act never do.
void give_starting_item(battle_system_t& system, unit::enemy_unit_t& enemy) {
    if ((enemy.flags() &
         (unit::kTypeRankEnemy | unit::kTypeEnemyForm | unit::kTypePlayerForm | unit::kTypeValetForm)) != 0)
        return;
    if (enemy.race != nullptr && (enemy.race->unit_flags() & kCarriesNothing) != 0) return;
    if (enemy.data() != nullptr && (enemy.data()->unit_flags() & unit::kInertFlag) != 0) return;
    // The exclusions above return first, so an enemy that may carry nothing leaves rng_item
    // untouched and does not shift later draws.
    if (!data::xorshift64_chance(system.state.rng_item, config_table_get_double(110, 0.0))) return;
    data::weighted_list_t lottery;
    for (const auto& entry : item_lottery_for_floor(floor_level(system, system.floor_info.record)).candidates)
        lottery.push_back({entry.weight, entry.id});
    if (lottery.empty()) return;
    const int32_t id = data::pick_weighted_entry(system.state.rng_item, lottery);
    // An id without a unit record is dropped here, and the enemy then starts with nothing.
    if (find_unitinf(id) != nullptr) enemy.status().carried.push_back(data::item_t::make(id, 0));
}

// Needs a record that is not null, which spawn_enemy checks. When creation fails it returns before
// the unit map, the boss list or the actor queue is touched.
std::shared_ptr<unit::enemy_unit_t> make_enemy(battle_system_t& system, const enemy_options_t& o) {
    int32_t level = o.level == INT_MIN ? system.floor_info.floor_word : o.level;
    // The bonus follows the current floor even when the options give a level: level 30 asked for
    // on floor 12 gets the bonus of floor 12.
    if (o.level_mode == 1) level += difficulty_bonus(system, o.boss, system.floor_info.floor_word);
    uint32_t kind = o.boss ? 0x02u : 0x01u;
    if (o.mutant) {
        // The kind byte is 0x01 for an ordinary enemy, 0x02 for a boss, 0x0C for a mutant and 0x0E
        // for a mutant boss. A mutant loses bit 0x01, so code looking for ordinary enemies and
        // mutants must test 0x05. The byte is shifted by 8 into the unit's type word below.
        kind = (o.boss ? 0x02u : 0x00u) | 0x0Cu;
        level += config_table_get_int(102, 0);
    }
    // INT_MIN means "no level given" in the options, so a computed level is kept at least one
    // above it.
    level = std::max(level, INT_MIN + 1);
    auto enemy = unit::create_enemy(system, o.record, o.cell, o.dir, kind << 8, level);
    if (!enemy) return nullptr;
    give_starting_item(system, *enemy);
    // From here on living_enemies can count the unit. The map holds a shared owner, while the boss
    // list below holds only weak references.
    system.units.insert_or_assign(enemy->id, enemy);
    unit::watch_npc(enemy);
    // The same bit keeps a unit out of the count in living_enemies; entering such a unit also
    // drops this list.
    if ((o.record->raw[70] & 0x02) != 0) system.floor_object_list_a.reset();

    if (system.interface) {
        // Returning false keeps the visit going, so that every preload effect is handled and not
        // just the first.
        enemy->for_each_passive_effect(kPreloads, [&](const info::passiveinf_t& p) {
            for (int i = 0; i < 2; ++i)
                if (p.parameter(i) != kNoUnit) system.interface->preload_actor(p.parameter(i));
            return false;
        });
    }
    if (!o.silent) queue_enemy_actor(system, *enemy, o.chain, o.hide_detail);
    // Tests the kind byte rather than the option, which covers 0x0E as well: a mutant boss is
    // listed too.
    if ((kind & 0x02u) != 0) system.state.boss_list.push_back(enemy);
    return enemy;
}

// Chances at or below 0 and at or above 1 are decided without a draw, so they leave the engine
// where it was. Otherwise the section is marked changed first, because the draw advances an engine
// stored in it.
bool chance_of_run(double p) {
    if (p <= 0.0) return false;
    if (p >= 1.0) return true;
    data::dungeon_section_t& section = data::get_dungeon_section();
    section.mark_changed();
    return data::chance_test(section.engine(data::dungeon_engine_t::general), p);
}

const info::unitinf_t* draw_race(battle_system_t& system) {
    // The lottery may return race 0, which means no race; the callers then make no enemy.
    const int32_t race = get_race_distributer(system).draw(0);
    return race != 0 ? find_unitinf(race) : nullptr;
}

int32_t living_enemies(const battle_system_t& system) {
    int32_t n = 0;
    for (const auto& [id, unit] : system.units) {
        // 0x05 takes ordinary enemies and mutants. A plain boss (0x02) is left out, while a mutant
        // boss (0x0E) passes through its 0x04 bit.
        if (!unit || (unit->hostile_flags() & 0x05) == 0) continue;
        if (unit->race != nullptr && (unit->race->raw[70] & 0x02) != 0) continue;
        if (unit::unit_is_alive(*unit)) ++n;
    }
    return n;
}

void remove_last(std::vector<int32_t>& list, int32_t value) {
    const auto it = std::find(list.rbegin(), list.rend(), value);
    // The base of a reverse iterator lies one past its element, so it is moved on by one before
    // the conversion. In {5, 7, 9, 7} the value 7 removes the last entry and keeps the earlier
    // one.
    if (it != list.rend()) list.erase(std::next(it).base());
}

// Places an enemy of the record on a random candidate cell.
std::shared_ptr<unit::enemy_unit_t> spawn_at_candidate(battle_system_t& system, enemy_options_t options,
                                                       std::vector<int32_t>& candidates, double spread) {
    stratum::cell_t cell{stratum::kUnsetCoord, stratum::kUnsetCoord};
    int32_t dir = 4;
    if (!place_in_sparse_region(system, *options.record, cell, dir, candidates, spread)) return nullptr;
    options.cell = cell;
    options.dir = dir;
    auto enemy = spawn_enemy(system, options);
    // The cell leaves the shared list only when an enemy was really made; after a failed creation
    // it stays open to the next one.
    if (enemy) remove_last(candidates, index_of_cell(system, cell));
    return enemy;
}

std::optional<stratum::cell_t> cell_near(battle_system_t& system, const info::unitinf_t& record,
                                         stratum::cell_t centre, int32_t dir) {
    const logic::placement_params_t params{record.game_id(), std::max(1, record.read_i32(16)), 1, false,
                                           &system};
    // A direction outside 0 to 7 is searched as direction 0.
    const logic::placeable_cell_t found =
        logic::find_placeable_cell(centre, dir >= 0 && dir <= 7 ? dir : 0, params);
    if (!found.found) return std::nullopt;
    return found.cell;
}

bool decide_mutant(battle_system_t& system, mutant_state_t& state, const info::unitinf_t& race) {
    // Reserved mutants are used up first and need no draw; 0x7FFFFFFF pending makes the whole
    // filling mutants.
    if (state.pending > 0) {
        --state.pending;
        return true;
    }
    if (!state.one_try || data::game_data().kill.get().count(race.game_id()) == 0) return false;
    // The try is spent before the chance is drawn. A race with no kill entry returned above and
    // leaves the try for a later enemy, so the first race with an entry decides.
    state.one_try = false;
    data::dungeon_section_t& section = data::get_dungeon_section();
    const int32_t n = section.get().mutant_count;
    const double f = system.floor_info.floor_word;
    const double a = config_table_get_double(108, 6.0);
    const double b = config_table_get_double(107, 12.0);
    const int32_t lo = config_table_get_int(105, 1);
    const int32_t hi = config_table_get_int(106, 55);
    // Interpolates the divisor from b at floor lo to a at floor hi. With the fallback figures,
    // floor 28 gives x = 27 / 54 = 0.5 and v = 9, so the chance is 1/9 for the first mutant of the
    // count and 1/81 for the second. Equal bounds would divide by zero and take x = 1.
    const double x = hi == lo ? 1.0 : (f - lo) / (hi - lo);
    // Floors outside lo to hi are held at the nearer end; the bounds are sorted because std::clamp
    // needs them in order and either figure may be the larger.
    const double v = std::clamp(b + (a - b) * x, std::min(a, b), std::max(a, b));
    if (!chance_of_run(1.0 / std::pow(v, n + 1))) return false;
    if (btCapture.find(race.game_id()) == nullptr) return false;
    // The target is the wanted count of btl_add_initial_enemy, so this mutant comes on top of the
    // others: a filling of 4 now aims at 5.
    if (state.target != nullptr) ++*state.target;
    section.modify().mutant_count = n + 1;
    return true;
}

std::shared_ptr<unit::enemy_unit_t> spawn_initial_enemy(battle_system_t& system, mutant_state_t& mutants,
                                                        candidate_cells_t& candidates, double spread) {
    const info::unitinf_t* race = draw_race(system);
    if (race == nullptr) return nullptr;
    if (!candidates)
        candidates = std::make_unique<std::vector<int32_t>>(collect_cells(system, 6, false, false, true));
    enemy_options_t options;
    options.record = race;
    // Decided before a cell is sought, so the shared mutant state has already moved on if
    // placement then fails.
    options.mutant = decide_mutant(system, mutants, *race);
    return spawn_at_candidate(system, options, *candidates, spread);
}

// An ordinary enemy that may pass for another kind (passive effect kind 84) takes
// that kind's look with the chance its passives give.
void disguise(battle_system_t& system, unit::enemy_unit_t& enemy) {
    // Bosses and mutants, and units with either of the party bits 0x0C, keep their own look.
    if ((enemy.hostile_flags() & 0x06) != 0 || (enemy.party_flags() & 0x0C) != 0) return;
    if (!enemy.has_passive_effect(kDisguises) || btCondition.find(kDisguised) == nullptr) return;
    double p = 0.0;
    enemy.for_each_passive_effect(kDisguises, [&](const info::passiveinf_t& passive) {
        // The strongest effect counts, not the sum: 0.2 and 0.5 give 0.5.
        p = std::max(p, static_cast<double>(passive.value()));
        return false;
    });
    logic::alternate_form_t form = logic::pick_alternate_form(enemy);
    const info::unitinf_t* look = form.race_id != 0 ? find_unitinf(form.race_id) : nullptr;
    // The chance uses the engine handed back with the form, not one of the battle's shared
    // engines, so a disguise does not shift other draws.
    if (look == nullptr || !data::xorshift64_chance(form.engine, p)) return;
    enemy.grant_passive(kDisguised, 0x7FFFFFFF);
    enemy.set_data(look, false);
    if (!system.interface) return;
    const bool mutant = (enemy.hostile_flags() & 0x04) != 0 || (enemy.party_flags() & 0x0C) != 0;
    const bool player_side = enemy.party_flags() != 0;
    float scale = 1.0f;
    if (mutant) scale = static_cast<float>(config_table_get_double(player_side ? 100 : 101, 1.0));
    system.interface->modify_actor(enemy.id, appearance_race(*look), scale, mutant && player_side);
    system.interface->set_footer(enemy.id, enemy.base_name().to_std_string());
}

}  // namespace

std::shared_ptr<unit::enemy_unit_t> spawn_enemy(battle_system_t& system, const enemy_options_t& options) {
    // make_enemy reads through the record without a check, so a missing one has to stop here.
    if (options.record == nullptr) return nullptr;
    if (options.mutant) {
        // Applied once: a record that turns into itself (or a cycle) must not recurse.
        if (const info::unitinf_t* other = mutant_substitute(*options.record); other != nullptr) {
            // Works on a copy: the caller's options keep the first race, while cell, direction,
            // level and the mutant mark carry over to the new one.
            enemy_options_t substituted = options;
            substituted.record = other;
            return make_enemy(system, substituted);
        }
    }
    return make_enemy(system, options);
}

std::shared_ptr<unit::enemy_unit_t> spawn_enemy_near(battle_system_t& system,
                                                     std::optional<stratum::cell_t> centre, int32_t dir,
                                                     spawn_gate_t& gate, bool force, double mutant_chance,
                                                     candidate_cells_t& candidates, double spread) {
    if (gate == spawn_gate_t::undecided) {
        const int32_t rooms = system.floor != nullptr ? system.floor->room_count : 0;
        // The limit is a multiple of the room count, rounded half to even: a factor of 1.5 gives 4
        // for three rooms (4.5) and 8 for five (7.5). It is checked once per gate, so a call that
        // starts below the limit may end above it.
        const double limit = round_half_even(config_table_get_double(81, 1.0) * rooms);
        gate = force || living_enemies(system) < limit ? spawn_gate_t::open : spawn_gate_t::closed;
    }
    if (gate == spawn_gate_t::closed) return nullptr;
    const info::unitinf_t* race = draw_race(system);
    if (race == nullptr) return nullptr;

    enemy_options_t options;
    options.record = race;
    options.silent = true;
    options.mutant = chance_of_run(mutant_chance);
    if (centre) {
        if (const auto cell = cell_near(system, *race, *centre, dir)) {
            options.cell = *cell;
            // The offset runs from the new cell to the centre, so the enemy faces the centre:
            // centre (5, 5) and cell (3, 5) give (2, 0). A negative direction falls back to 4.
            options.dir = stratum::angle_to_direction(
                stratum::offset_angle({centre->x - cell->x, centre->z - cell->z}));
            if (options.dir < 0) options.dir = 4;
            return spawn_enemy(system, options);
        }
        // No free cell near the centre: the enemy goes to a random cell instead, from a different
        // selection than the one used without a centre. The list is kept for the rest of the call.
        if (!candidates)
            candidates =
                std::make_unique<std::vector<int32_t>>(collect_cells(system, 0, false, false, false));
    } else if (!candidates) {
        candidates = std::make_unique<std::vector<int32_t>>(collect_cells(system, 6, false, false, true));
    }
    return spawn_at_candidate(system, options, *candidates, spread);
}

std::vector<std::shared_ptr<unit::enemy_unit_t>> spawn_enemies_around(battle_system_t& system,
                                                                      std::optional<stratum::cell_t> centre,
                                                                      int32_t dir, int32_t count, bool force,
                                                                      double mutant_chance) {
    spawn_gate_t gate = spawn_gate_t::undecided;
    candidate_cells_t candidates;
    std::vector<std::shared_ptr<unit::enemy_unit_t>> out;
    // A failed enemy is not tried again, so the result can be shorter than count, and it is empty
    // for a count of zero or less.
    for (int32_t i = 0; i < count; ++i)
        if (auto enemy = spawn_enemy_near(system, centre, dir, gate, force, mutant_chance, candidates, 0.75))
            out.push_back(std::move(enemy));
    return out;
}

bool btl_add_initial_enemy(int32_t mode, int32_t count) {
    battle_system_t* system = battle_system();
    if (system == nullptr) return false;
    if (count == INT_MIN) {
        if (const info::floorinf_t* record = system->floor_info.record) {
            const auto [lo, hi] = floor_pair(*record, kInitialEnemiesOffset);
            count = lo == hi ? lo : data::uniform_int_in_range(system->rng_trap, {lo, hi});
        } else {
            const int32_t rooms = system->floor != nullptr ? system->floor->room_count : 0;
            // Without a floor record the rooms decide: six rooms give 5 enemies, and one room or
            // no floor gives 1.
            count = std::max(rooms - 1, 1);
        }
    }
    if (count <= 0) return false;

    mutant_state_t mutants;
    if (mode == 1) mutants.pending = 1;
    // One draw settles the whole filling: either every enemy is a mutant or none is reserved as
    // one.
    if (mode == 2) mutants.pending = chance_of_run(config_table_get_double(72, 0.1)) ? 0x7FFFFFFF : 0;
    mutants.one_try = mode != 1 && system->state.reserve_mutant != 0;
    // decide_mutant may raise count through this pointer while the loop below runs, so the loop
    // condition has to read count afresh on each pass.
    mutants.target = &count;

    candidate_cells_t candidates;
    if (mode == 2)
        candidates = std::make_unique<std::vector<int32_t>>(
            collect_cells(*system, data::get_ivalue(22) != 0 ? 3 : 1, false, false, false));
    // Bounds the loop when cells run out: 4 enemies get 5 + 6 = 11 attempts. It is computed once,
    // so a count raised later gets no further attempts.
    const int32_t attempts = 5 + static_cast<int32_t>(1.5 * count);
    std::vector<std::shared_ptr<unit::enemy_unit_t>> placed;
    for (int32_t i = 0; i < attempts && static_cast<int32_t>(placed.size()) < count; ++i) {
        // The spread grows with the share already placed: for a count of 4 it is 0, 0.5, 0.71 and
        // 0.87.
        const double spread = std::sqrt(static_cast<double>(placed.size()) / count);
        if (auto enemy = spawn_initial_enemy(*system, mutants, candidates, spread))
            placed.push_back(std::move(enemy));
    }
    // Runs on finished units, so cell and level were settled with the real race and not with the
    // look.
    for (const auto& enemy : placed) disguise(*system, *enemy);
    return !placed.empty();
}

race_distributer_t& get_race_distributer(battle_system_t& system) {
    if (!system.enemy_distributer)
        system.enemy_distributer =
            std::make_unique<race_distributer_t>(make_race_distributer(system.seed, 1));
    race_distributer_t& lottery = *system.enemy_distributer;
    const info::floorinf_t* record = system.floor_info.record;
    // Filled separately from its creation, so a lottery made while there was no floor record is
    // still filled once one exists.
    if (lottery.entries.empty() && record != nullptr) {
        const info::floorinf_t* races = find_floorinf(kRaceRowKey);
        for (int32_t i = 0; i < kRaceColumns; ++i) {
            const size_t offset = kRaceWeightOffset + 4 * static_cast<size_t>(i);
            const float weight = record->read_f32(offset);
            // Written as a negated test so that a NaN weight is skipped along with zero and
            // negative ones.
            if (!(weight > 0.0f)) continue;
            const float race = races != nullptr ? races->read_f32(offset) : 0.0f;
            lottery.entries.push_back({weight, float_to_i32(race)});
        }
        lottery.finalise();
    }
    return lottery;
}

bool has_living_boss(battle_system_t& system) {
    auto& list = system.state.boss_list;
    // Looks only as far as the last living boss: in {dead, alive, dead} one entry is dropped and
    // the first stays. When no boss lives the list ends empty.
    while (!list.empty()) {
        const auto boss = list.back().lock();
        if (boss && unit::unit_is_alive(*boss)) return true;
        list.pop_back();
    }
    return false;
}

void show_unit_actor(battle_system_t& system, const unit::unit_t& unit, std::weak_ptr<void> holder) {
    if (system.interface) system.interface->show_actor(unit.id, std::move(holder));
}

exit_result_t find_exit_trap(battle_system_t& system) {
    exit_result_t result;
    for (const auto& entry : system.lowers_index.entries) {
        auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(entry.object);
        if (!trap || trap->race == nullptr || record_sub_kind(*trap->race) != 2) continue;
        const int32_t code = trap->no;
        // The three exits end the search; skip and next are only remembered. A next never replaces
        // a skip, and among several of one code the last is kept. With no match the trap is null
        // and the result -1.
        if (code == kExitExit || code == kExitExit2 || code == kExitRetreat) return {trap, 4, code};
        if (code == kExitSkip || (code == kExitNext && result.value != kExitSkip)) result = {trap, 4, code};
    }
    return result;
}

}  // namespace quenlow::battle
