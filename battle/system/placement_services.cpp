/*
 * Chooses cells and directions for things placed on a floor, and runs the weighted lotteries and
 * streak-aware chance tests. place_unit settles the direction, has collect_cells build a shuffled
 * list of cell indexes, and lets place_in_sparse_region take the first one that fits, by
 * preference in the least occupied room. The generators are shared state, so the number and order
 * of draws are part of the behaviour: an added or skipped draw changes what follows. A lottery has
 * to be finalised after its entries are filled in and before it is drawn from.
 */
#include "battle/system/placement_services.h"

#include <algorithm>
#include <bit>

#include "battle/ai/placement.h"
#include "battle/system/battle_system.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/formulas.h"
#include "olib/repeat_curve.h"

namespace quenlow::battle {

namespace {

// Applies to the list after the exclusions and again after the distance filter; with fewer cells
// collect_cells gives up and returns an empty list.
constexpr size_t kFewestCandidates = 10;

// std::unique drops just neighbouring duplicates, hence the sort first. The order is also what
// minus needs.
void sort_unique(std::vector<int32_t>& list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// Both lists must be sorted ascending, as sort_unique leaves them; std::set_difference gives no
// meaningful result otherwise.
std::vector<int32_t> minus(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    std::vector<int32_t> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// The end of the rectangle is exclusive. Cells off the floor are skipped, so callers may pass
// rectangles that reach over the edge. Overlapping rectangles add duplicates, which the caller
// removes.
void add_rect(const battle_system_t& system, std::vector<int32_t>& out, const stratum::both_edge_t& rect) {
    for (int32_t z = rect.begin.z; z < rect.end.z; ++z)
        for (int32_t x = rect.begin.x; x < rect.end.x; ++x) {
            const int32_t index = index_of_cell(system, {x, z});
            if (index >= 0) out.push_back(index);
        }
}

// Uniform in [0, n) with the rejection of biased outputs.
uint32_t uniform_below(Xorshift::xorshift_t<64>& engine, uint32_t n) {
    // n must be at least 1, since n - 1 would wrap around for 0.
    return Xorshift::uniform_int<uint32_t>(engine, 0u, n - 1u);
}

// Each element from the second on changes places with one at or before it, so every order can come
// out. The same list and generator state give the same order, which is why the input has to be
// sorted first.
void shuffle(std::vector<int32_t>& list, Xorshift::xorshift_t<64>& engine) {
    for (size_t i = 1; i < list.size(); ++i) {
        const size_t j = uniform_below(engine, static_cast<uint32_t>(i + 1));
        if (j != i) std::swap(list[i], list[j]);
    }
}

const ROGUE::cell_t* map_cell(const battle_system_t& system, int32_t index) {
    const stratum::floor_t* floor = system.floor;
    if (floor == nullptr || floor->rogue == nullptr || index < 0 ||
        static_cast<size_t>(index) >= floor->rogue->cells.size())
        return nullptr;
    return &floor->rogue->cells[static_cast<size_t>(index)];
}

int32_t record_kind(const info::unitinf_t& record) {
    return record.kind();
}

bool fits(battle_system_t& system, const info::unitinf_t& record, stratum::cell_t cell) {
    // A size below 1 in the record is treated as 1.
    return logic::can_place_rect(&system, cell, record.game_id(), std::max(1, record.read_i32(16)),
                                 record_kind(record), false, 0);
}

}  // namespace

// Inverse of index_of_cell for indexes on the floor: with a width of 60, index 125 is x 5, z 2,
// and 2 * 60 + 5 leads back. Anything outside gives the unset cell, which callers test with
// cell_is_set.
stratum::cell_t cell_of_index(const battle_system_t& system, int32_t index) {
    const stratum::floor_t* floor = system.floor;
    if (floor == nullptr || floor->width <= 0 || index < 0 ||
        static_cast<uint32_t>(index) >= floor->cell_count)
        return {stratum::kUnsetCoord, stratum::kUnsetCoord};
    return {index % floor->width, index / floor->width};
}

int32_t index_of_cell(const battle_system_t& system, stratum::cell_t cell) {
    const stratum::floor_t* floor = system.floor;
    if (floor == nullptr || cell.x < 0 || cell.z < 0 || cell.x >= floor->width || cell.z >= floor->height)
        return -1;
    return cell.z * floor->width + cell.x;
}

// Takes the allowed cells, subtracts the forbidden ones, keeps a distance from the player and
// returns the rest shuffled. With rooms_only set, corridors_only has no effect.
std::vector<int32_t> collect_cells(battle_system_t& system, int32_t radius, bool exclude_player_region,
                                   bool corridors_only, bool rooms_only,
                                   const stratum::both_edge_t* exclude) {
    // The search consumes one step of the locate generator whatever it finds.
    Xorshift::xorshift_t<64> engine = system.rng_locate;
    // The shuffle at the end draws from the copy taken before this step, so its many draws do not
    // reach the shared generator.
    system.rng_locate();
    const stratum::floor_t* floor = system.floor;
    if (floor == nullptr) return {};
    const auto player = system.get_active_player();

    std::vector<int32_t> a;
    if (rooms_only) {
        for (const stratum::both_edge_t& room : floor->room_areas) add_rect(system, a, room);
    } else {
        for (uint32_t i = 0; i < floor->cell_count; ++i) {
            const ROGUE::cell_t* c = map_cell(system, static_cast<int32_t>(i));
            if (c == nullptr || c->floor == 0) continue;
            if (corridors_only && (c->kind == ROGUE::cell_t::kWall || c->room >= 1)) continue;
            a.push_back(static_cast<int32_t>(i));
        }
    }
    sort_unique(a);

    std::vector<int32_t> b;
    if (exclude != nullptr) add_rect(system, b, *exclude);
    // With a single room this exclusion would remove all the room cells, so it needs at least two.
    if (exclude_player_region && floor->room_count > 1) {
        int32_t region = player ? floor->room_index_at(player->area().begin) : -1;
        // Without a player, or with one standing outside the rooms, room 0 is excluded instead.
        if (region < 0) region = 0;
        add_rect(system, b, floor->stratum_room_area(region));
    }
    for (const auto& doors : floor->room_doors)
        for (const stratum::grid_no door : doors) {
            const stratum::cell_t c = cell_of_index(system, door);
            // Blocks the door and its eight neighbours: a door at x 10, z 5 covers x 9 to 11 and z
            // 4 to 6, as the end is exclusive.
            if (cell_is_set(c)) add_rect(system, b, {{c.x - 1, c.z - 1}, {c.x + 2, c.z + 2}});
        }
    sort_unique(b);

    std::vector<int32_t> list = minus(a, b);
    if (list.size() < kFewestCandidates) return {};
    if (radius != 0 && player) {
        bool found = false;
        // The distance shrinks until enough cells are left. If radius 5 leaves 6 cells and radius
        // 4 leaves 12, radius 4 is used. Each round subtracts from the full list, not from the
        // previous round's remainder. At 0 just the player's own cells are taken out.
        for (int32_t r = radius; r >= 0 && !found; --r) {
            const stratum::both_edge_t& p = player->area();
            std::vector<int32_t> near;
            add_rect(system, near, {{p.begin.x - r, p.begin.z - r}, {p.end.x + r, p.end.z + r}});
            sort_unique(near);
            std::vector<int32_t> d = minus(list, near);
            if (d.size() >= kFewestCandidates) {
                list = std::move(d);
                found = true;
            }
        }
        if (!found) return {};
    }
    shuffle(list, engine);
    return list;
}

// A direction above 7 asks for a random one. A cell that is already set is accepted without a fit
// test. The candidates are tried from the back in both passes, and cell is written only on
// success.
bool place_in_sparse_region(battle_system_t& system, const info::unitinf_t& record, stratum::cell_t& cell,
                            int32_t& dir, const std::vector<int32_t>& candidates, double spread) {
    if (dir > 7) dir = static_cast<int32_t>(uniform_below(system.rng_locate, 8));
    if (cell_is_set(cell)) return true;
    const stratum::floor_t* floor = system.floor;
    if (floor == nullptr) return false;

    // The room count is tested first, so floors with two rooms or fewer do not touch rng_reloc.
    if (floor->room_count > 2 && data::xorshift64_chance(system.rng_reloc, spread)) {
        std::vector<int32_t> counts(static_cast<size_t>(floor->room_count), 0);
        auto count_at = [&](stratum::cell_t at) {
            const int32_t room = floor->room_index_at(at);
            if (room >= 0 && room < floor->room_count) ++counts[static_cast<size_t>(room)];
        };
        const int32_t kind = record_kind(record);
        // Kind 1 is spread by the units present, kinds 3 to 11 by the objects in lowers_index. For
        // other kinds the counts stay 0, so every room ties for fewest.
        if (kind == 1) {
            for (const auto& [id, unit] : system.units)
                if (unit) count_at(unit->area().begin);
        } else if (kind >= 3 && kind <= 11) {
            for (const auto& entry : system.lowers_index.entries)
                if (entry.object) count_at(entry.object->cell());
        }
        // Taken over all rooms, also those without a candidate. With counts 2, 0, 1 just the
        // second room qualifies; if nothing fits there, the pass below tries all candidates
        // regardless of room.
        const int32_t fewest = *std::min_element(counts.begin(), counts.end());
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
            const stratum::cell_t at = cell_of_index(system, *it);
            const int32_t room = cell_is_set(at) ? floor->room_index_at(at) : -1;
            if (room < 0 || counts[static_cast<size_t>(room)] > fewest) continue;
            if (fits(system, record, at)) {
                cell = at;
                return true;
            }
        }
    }
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const stratum::cell_t at = cell_of_index(system, *it);
        if (cell_is_set(at) && fits(system, record, at)) {
            cell = at;
            return true;
        }
    }
    return false;
}

bool place_unit(battle_system_t& system, const info::unitinf_t& record, stratum::cell_t& cell, int32_t& dir,
                int32_t radius, bool exclude_player_region, double spread) {
    if (dir > 7) {
        if ((record.raw[73] & 0x01) != 0) {
            system.rng_locate();
            // Units with bit 0 of byte 73 set face 3 or 5, picked by the lowest bit after one
            // generator step.
            dir = 3 + 2 * static_cast<int32_t>(system.rng_locate.low_word() & 1u);
        } else {
            dir = static_cast<int32_t>(uniform_below(system.rng_locate, 8));
        }
    }
    // Returns before collect_cells, so a preset cell does not use up the search's generator step.
    if (cell_is_set(cell)) return true;
    return place_in_sparse_region(system, record, cell, dir,
                                  collect_cells(system, radius, exclude_player_region, false, true), spread);
}

// ---- lotteries ----

void distributer_t::set_total(double total) {
    // A total of 0 or less leaves the bounds as they were. A total of 16 gives 0 and 15.
    if (total > 0.0) {
        low = 0.0;
        high = total - 1.0;
    }
}

void hitcheck_distributer_t::set_total(double total) {
    distributer_t::set_total(total);
    margin = total > 0.0 ? 0.1 : 0.0;
}

void distributer_t::finalise() {
    if (entries.size() >= 3) {
        // The shuffle uses a copy, so the member engine still stands at its start when draw is
        // first called. Two entries need no shuffle, since the rotation below orders them.
        Xorshift::xorshift_t<64> copy = engine;
        for (size_t i = 1; i < entries.size(); ++i) {
            const size_t j = uniform_below(copy, static_cast<uint32_t>(i + 1));
            if (j != i) std::swap(entries[i], entries[j]);
        }
    }
    if (entries.size() >= 2) {
        // Moves the heaviest entry to the end and keeps the cyclic order of the rest: weights 5,
        // 9, 2 become 2, 5, 9. Among equal weights the last one counts as heaviest.
        size_t heaviest = entries.size() - 1;
        for (size_t i = entries.size(); i-- > 0;)
            if (entries[i].weight > entries[heaviest].weight) heaviest = i;
        std::rotate(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(heaviest) + 1,
                    entries.end());
    }
    double total = 0.0;
    for (const entry_t& e : entries) total += e.weight;
    set_total(total);
}

// Walks the entries and takes each weight off the drawn number: with weights 2, 5, 9 and a draw of
// 6, 6 is not below 2, the remaining 4 is below 5, and the second value is returned. The engine
// advances even without entries, when the fallback is the answer.
int32_t distributer_t::draw(int32_t fallback) {
    double e = low + Xorshift::canonical_double(engine) * (high - low);
    for (const entry_t& entry : entries) {
        if (e < entry.weight) return entry.value;
        e -= entry.weight;
    }
    return fallback;
}

race_distributer_t make_race_distributer(const std::array<uint32_t, 4>& seed, int32_t index) {
    const auto i = static_cast<uint32_t>(index);
    // Index 6 takes seed word 2 rotated left by 6. The unsigned index keeps both remainders in
    // range for negative input too. Equal seeds and index give an equal engine.
    const uint32_t high = std::rotl(seed[i % 4u], static_cast<int>(i % 32u));
    const auto engine = Xorshift::xorshift_t<64>::from_words(0xCBBF7A44u, high);
    return race_distributer_t(engine, engine);
}

// ---- chance tests ----

bool hitcheck_chance(hitcheck_state_t& state, double p) {
    bool result = false;
    if (p <= 0.0) {
        result = false;
    } else if (p >= 1.0) {
        result = true;
    } else {
        // From here on q takes the place of p, since the curve is given q and the streak to work
        // on.
        double q = p;
        bool decided = false;
        if (chance_curve(q, state.streak)) {
            // When the curve reports true, an unlikely result does not follow itself: after a hit
            // a q of 0.3 gives a miss, and below, after a miss, 0.7 gives a hit. Near one half the
            // result simply alternates. These forced results draw nothing from the engine.
            if (q <= 0.45 && state.last) {
                state.streak = 1;
                state.last = false;
                return false;
            }
            if (q >= 0.55 && !state.last) {
                state.streak = 1;
                state.last = true;
                return true;
            }
            if (q > 0.45 && q < 0.55) {
                result = !state.last;
                decided = true;
            }
        }
        if (!decided) result = q > Xorshift::canonical_double(state.engine);
    }
    // Certain results from p at or beyond 0 and 1 are counted as well. The streak includes the
    // present result: after a miss, the results hit, hit, miss leave it at 1, 2, 1.
    if (result == state.last) {
        ++state.streak;
    } else {
        state.streak = 1;
        state.last = result;
    }
    return result;
}

}  // namespace quenlow::battle
