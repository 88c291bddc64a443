/*
 * Fills a floor with traps, items and stops, and makes single objects on request. The initial
 * passes take their floor record from stop_source_floor_record, turn its number pairs into counts,
 * draw ids from weighted lotteries and put each on a random candidate cell. An object is created,
 * then entered into the index, then presented, in that order; stops that are units go through
 * spawn_enemy instead. Counts, picks and rolls advance the battle's shared engines, so moving a
 * draw changes everything drawn after it from the same engine.
 */
#include "battle/system/floor_contents.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/system/battle_system.h"
#include "battle/system/enemy_spawning.h"
#include "battle/system/floor_setup.h"
#include "battle/system/placement_services.h"
#include "battle/system/record_layout.h"
#include "battle/system/unit_factories.h"
#include "battle/unit/create.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/drop_tables.h"
#include "data/formulas.h"
#include "data/game_data.h"
#include "data/item_ops.h"
#include "data/record_tables.h"

namespace quenlow::battle {

namespace {

constexpr int32_t kObject1015 = 0x3F7;

bool is_trap_kind(int32_t kind) {
    return kind >= 3 && kind <= 5;
}
bool is_item_kind(int32_t kind) {
    return kind >= 6 && kind <= 11;
}

void enter_lower(battle_system_t& system, const std::shared_ptr<unit::lower_t>& object) {
    system.lowers_index.add(object);
    // Steps from -1 straight to 1, so that the counter passes over 0.
    system.state.next_lower_id = system.state.next_lower_id == -1 ? 1 : system.state.next_lower_id + 1;
}

void present_lower(battle_system_t& system, unit::lower_t& object, const std::shared_ptr<int32_t>& chain) {
    queue_lower_actor(system, object, chain);
}

// A random placement among the candidates; none when no cell fits.
std::optional<stratum::cell_t> random_cell(battle_system_t& system, const info::unitinf_t& record,
                                           const std::vector<int32_t>& candidates) {
    stratum::cell_t cell{stratum::kUnsetCoord, stratum::kUnsetCoord};
    int32_t dir = 4;
    // The candidates are not shortened here; a caller that wants each cell used once has to remove
    // it, as add_scattered_stops does.
    if (!place_in_sparse_region(system, record, cell, dir, candidates, 0.0)) return std::nullopt;
    return cell;
}

data::floor_drop_context_t drop_context(const battle_system_t& system, const info::floorinf_t* record) {
    data::floor_drop_context_t c;
    c.floor = floor_level(system, record);
    // Without a record only the floor is set, and the dungeon and both ranges keep their defaults.
    if (record != nullptr) {
        c.dungeon_id = record->dungeon_id();
        c.weapon_range = {record->read_i16(36), record->read_i16(38)};
        c.protection_range = {record->read_i16(40), record->read_i16(42)};
    }
    return c;
}

// The item category 1..13 of a record: kinds 6 to 9 by the first set bit of byte
// 72's low five bits (1..5), else the item class 6..12, else 13.
int32_t item_category(const info::unitinf_t& record) {
    const int32_t kind = record.kind();
    // Kind 8 with low bits 00110 gives 2, since the lowest set bit wins. With none of the five
    // bits set it falls through to the item class, so these kinds can also end in 6 to 13.
    if (kind >= 6 && kind <= 9)
        for (int32_t bit = 0; bit < 5; ++bit)
            if ((record.byte72() & (1u << bit)) != 0) return bit + 1;
    const int32_t item_class = record.item_class() & 0xFF;
    return item_class >= 6 && item_class <= 12 ? item_class : 13;
}

// ---- stops ----

struct stop_gates_t {
    // All bits set: when the terrain is unknown, no stop is shut out by its terrain.
    uint32_t terrain = 0xFFFFFFFFu;
    bool weather_block = false;
    bool full = false;

    // Compares the low 24 bits, so the top byte of an id makes no difference. 0x3F3 needs its
    // terrain bit alone, the three others also need the full gate, and an id not listed is open.
    bool open(int32_t id) const {
        switch (id & 0xFFFFFF) {
            case 0x3F3:
                return (terrain & 0x01) != 0;
            case 0x3F5:
                return full && (terrain & 0x08) != 0;
            case 0x3F6:
                return full && (terrain & 0x02) != 0 && !weather_block;
            case 0x3F7:
                return full && (terrain & 0x04) != 0;
            default:
                return true;
        }
    }
};

stop_gates_t stop_gates(const battle_system_t& system, bool full) {
    stop_gates_t g;
    g.full = full;
    g.weather_block = (system.floor_weather & 0x0200u) != 0;
    if (system.floor_info.record != nullptr) {
        const terrain_t terrain = btl_get_terrain(*system.floor_info.record);
        if (terrain.found) g.terrain = terrain.record.read_u32(24);
    }
    return g;
}

// 1 + the floor's race columns whose race is marked (byte 72, bit 0x80), made
// sqrt(value + 2) above 1; computed once per battle.
double stop_weight_factor(battle_system_t& system) {
    // NaN means not yet computed, since 1.0 is a real result.
    if (!std::isnan(system.stop_weight_factor)) return system.stop_weight_factor;
    double value = 1.0;
    const info::floorinf_t* record = system.floor_info.record;
    const info::floorinf_t* races = find_floorinf(kRaceRowKey);
    if (record != nullptr && races != nullptr) {
        for (int32_t i = 0; i < kRaceColumns; ++i) {
            const size_t offset = kRaceWeightOffset + 4 * static_cast<size_t>(i);
            // Column i uses one offset in both records: the race stands in the shared row and its
            // weight in this floor's record.
            const int32_t race = static_cast<int32_t>(races->read_f32(offset));
            if (race == 0 || !(record->read_f32(offset) > 0.0f)) continue;
            const info::unitinf_t* unit = find_unitinf(race);
            if (unit != nullptr && (unit->byte72() & 0x80) != 0) value += 1.0;
        }
    }
    // One marked column gives 2, and two give the root of 5, about 2.24. With none the value stays
    // exactly 1.0, which add_stops relies on when it compares for equality.
    if (value > 1.0) value = std::sqrt(value + 2.0);
    system.stop_weight_factor = value;
    return value;
}

// Sorts a stop's record into the units (kind 1) or the objects (kinds 3 to 11).
void sort_stop(int32_t id, std::vector<const info::unitinf_t*>& units,
               std::vector<const info::unitinf_t*>& objects) {
    const info::unitinf_t* record = find_unitinf(id);
    // Unknown ids end here, and a record of kind 2 or above 11 goes into neither list; its draw is
    // used up all the same.
    if (record == nullptr) return;
    if (record->kind() == 1)
        units.push_back(record);
    else if (record->kind() >= 3 && record->kind() <= 11)
        objects.push_back(record);
}

bool add_stops(battle_system_t& system, int32_t selector, std::pair<int32_t, int32_t> pair, bool second_pass,
               bool full_gate, bool fixed) {
    int32_t count = count_of_pair(pair, system.rng_trap);
    // A fixed pass goes on with a count of 0, because its fixed stops do not depend on the count.
    if (!fixed && count <= 0) return false;
    const stop_gates_t gates = stop_gates(system, full_gate);

    std::vector<const info::unitinf_t*> units, objects;
    if (fixed)
        for (const int32_t id : fixed_stop_ids_for_floor(system.floor_info.floor_word, selector))
            if (gates.open(id)) sort_stop(id, units, objects);

    drop_lottery_t lottery = stop_lottery_for_floor(system.floor_info.floor_word, selector);
    // Closed stops go before the weights are summed, so they neither win a draw nor weigh in the
    // ratio below.
    std::erase_if(lottery.candidates, [&](const drop_candidate_t& c) { return !gates.open(c.id); });
    double w0 = 0.0;
    for (const auto& c : lottery.candidates) w0 += c.weight;
    // The weather block also closes 0x3F6, the one stop scaled here, so there would be nothing to
    // scale.
    if (!lottery.candidates.empty() && !gates.weather_block) {
        const double factor = stop_weight_factor(system);
        bool changed = false;
        for (auto& c : lottery.candidates) {
            if ((c.id & 0xFFFFFF) != 0x3F6) continue;
            if (factor == 1.0) break;
            c.weight *= factor;
            changed = true;
        }
        if (changed) {
            double w1 = 0.0;
            for (const auto& c : lottery.candidates) w1 += c.weight;
            // The count grows with the root of the added weight, so that the favoured stop crowds
            // out fewer of the others. Weights of 5 and 5 with factor 2 go from 10 to 15, and a
            // count of 4 becomes ceil(1.22 * 4) = 5.
            if (w1 > w0) count = static_cast<int32_t>(std::ceil(std::sqrt(w1 / w0) * count));
        }
    }

    data::weighted_list_t weighted;
    for (const auto& c : lottery.candidates) weighted.push_back({c.weight, c.id});
    // Drawn with replacement: one stop may come up several times.
    for (int32_t i = 0; i < count && !weighted.empty(); ++i)
        sort_stop(data::pick_weighted_entry(system.rng_trap, weighted), units, objects);

    // Collected once for the units and the objects of this pass; the two flags select different
    // cells for the two passes.
    const std::vector<int32_t> candidates = collect_cells(system, 1, false, second_pass, full_gate);
    bool placed = false;
    for (const info::unitinf_t* record : units) {
        const auto cell = random_cell(system, *record, candidates);
        if (!cell) continue;
        // The defaults make an ordinary enemy of the current floor's level with the difficulty
        // bonus, and queue its actor.
        enemy_options_t options;
        options.record = record;
        options.cell = *cell;
        if (spawn_enemy(system, options)) placed = true;
    }
    for (const info::unitinf_t* record : objects) {
        const auto cell = random_cell(system, *record, candidates);
        if (cell && add_floor_object(system, *record, *cell, 0, 0)) placed = true;
    }
    return placed;
}

}  // namespace

// The record passed in may belong to a shifted floor, so this level can differ from the current
// floor's number.
int32_t floor_level(const battle_system_t& system, const info::floorinf_t* record) {
    return record != nullptr ? record->second_word() : system.floor_info.floor_word;
}

std::shared_ptr<unit::lower_t> add_floor_object(battle_system_t& system, const info::unitinf_t& record,
                                                stratum::cell_t cell, int32_t extension, int32_t shown,
                                                std::shared_ptr<int32_t> chain) {
    const int32_t kind = record.kind();
    // Items need an item value as well, so they are refused here and go through
    // btl_add_select_item.
    if (is_item_kind(kind)) return nullptr;
    std::shared_ptr<unit::lower_t> object;
    if (is_trap_kind(kind)) {
        // An extension of 0 stands for the record's own default.
        const int32_t no = extension != 0 ? extension : record_default_extension(record);
        const auto hidden = static_cast<uint8_t>(record.raw[71] & 0x01);
        // Only sub kind 5 takes a use count from its record; other traps get the largest int.
        const int32_t uses = record_sub_kind(record) == 5 ? record_use_count(record) : 0x7FFFFFFF;
        auto trap = unit::create_trap(system, &record, cell, no, hidden, uses);
        // A positive shown clears ext, a negative one sets it to the record's hidden bit, and 0
        // leaves what create_trap made of it. Objects that are not traps ignore both extension and
        // shown.
        if (trap && shown > 0) trap->ext = 0;
        if (trap && shown < 0) trap->ext = hidden;
        object = trap;
    } else {
        object = unit::create_lower(system, &record, cell);
    }
    if (!object) return nullptr;
    enter_lower(system, object);
    // Adding this object drops list b; the mask makes the test hold whatever the top byte of the
    // id is.
    if (record.game_id() == kObject1015 || (record.game_id() & 0xFFFFFF) == kObject1015)
        system.floor_object_list_b.reset();
    present_lower(system, *object, chain);
    return object;
}

std::shared_ptr<unit::litem_t> btl_add_select_item(battle_system_t& system, const info::unitinf_t& record,
                                                   stratum::cell_t cell, data::item_t item, bool identify,
                                                   std::shared_ptr<int32_t> chain) {
    // An item that carries neither mark gets exactly one, by a bit of its record. Marks already
    // set are kept, and item id 0 is left alone.
    if (item.id != 0 && (item.flags & (data::kItemUnidentified | data::kItemIdentified)) == 0)
        item.flags |= (record.raw[68] & 0x01) != 0 ? data::kItemIdentified : data::kItemUnidentified;
    // With identify set, an item that is not equipment and whose id has state 2 in this dungeon
    // run becomes identified. The unidentified mark is cleared in the same step, so the two do not
    // end up set together.
    if ((item.flags & data::kItemIdentified) == 0 && (item.flags & data::kItemEquipment) == 0 && identify &&
        data::get_dungeon_section().identification_state(item.id) == 2)
        item.flags = (item.flags & ~data::kItemUnidentified) | data::kItemIdentified;
    auto object = unit::create_litem(system, &record, cell, item);
    if (!object) return nullptr;
    enter_lower(system, object);
    present_lower(system, *object, chain);
    return object;
}

const info::floorinf_t* stop_source_floor_record(const battle_system_t& system, bool second_half) {
    const info::floorinf_t* current = system.floor_info.record;
    if (system.difficulty == nullptr) return current;
    const int32_t dungeon = current != nullptr ? current->dungeon_id() : 0;
    // Picks one of three shift words: the first for dungeons 0x25100004 to 0x25100006, the second
    // for 0x25100007, the third for all others, including no record.
    const size_t word = dungeon >= 0x25100004 && dungeon <= 0x25100006 ? 0 : dungeon == 0x25100007 ? 1 : 2;
    const uint32_t shifts = system.difficulty->read_u32(kFloorShiftOffset + 4 * word);
    // Each word packs two signed 16-bit shifts. 0x0002FFFF gives -1 for the low half, which items
    // use, and 2 for the high half, which traps and stops use.
    const auto d = static_cast<int16_t>(second_half ? shifts >> 16 : shifts & 0xFFFFu);
    if (d == 0) return current;
    const int32_t f = system.floor_info.floor_id;
    const int32_t step = d > 0 ? -1 : 1;
    // Walks from the shifted floor back towards the current one until a record of the same
    // thousand turns up. Floor 5012 with shift 3 tries 5015, 5014, 5013 and 5012. Since the step
    // always points at f the loop ends there at the latest.
    for (int32_t id = f + d;; id += step) {
        const info::floorinf_t* record = find_floorinf(id);
        if (record != nullptr && record->floor_id() / 1000 == f / 1000) return record;
        if (id == f) break;
    }
    return current;
}

int32_t count_of_pair(std::pair<int32_t, int32_t> pair, Xorshift::xorshift_t<64>& engine) {
    // Draws only when the first number is the smaller: (3, 3) gives 3 and (5, 2) gives 5 without
    // touching the engine. Negative results become 0.
    const int32_t n = pair.first >= pair.second ? pair.first : data::uniform_int_in_range(engine, pair);
    return std::max(n, 0);
}

data::item_t roll_floor_item(battle_system_t& system, const info::unitinf_t& record,
                             const info::floorinf_t* floor_record) {
    data::item_t item;
    item.init_from_info(&record, 0);
    const int32_t kind = record.kind();
    // Kinds 6, 10 and 11 are stacked and only roll whether they are identified; other kinds are
    // rolled as new equipment from the floor's ranges.
    if (kind == 6 || kind == 10 || kind == 11) {
        // The record's own count; a record that gives none still makes one piece.
        item.stack = std::max(1, data::item_stack_init(record));
        item.roll_identified(system.state.rng_acquire);
    } else
        item.roll_new_equipment(drop_context(system, floor_record), system.state.rng_acquire);
    return item;
}

int32_t place_traps(battle_system_t& system, const info::floorinf_t* record, int32_t count, bool exclusion,
                    bool fixed, bool only_plain, std::shared_ptr<int32_t> chain) {
    if (record == nullptr) record = stop_source_floor_record(system, true);
    if (record == nullptr) return 0;
    const std::vector<int32_t> candidates = collect_cells(system, 1, false, false, true);
    const int32_t level = floor_level(system, record);

    data::weighted_list_t lottery;
    for (const auto& c : trap_lottery_for_floor(level).candidates) {
        const info::unitinf_t* r = find_unitinf(c.id);
        if (r == nullptr) continue;
        const int32_t sub = record_sub_kind(*r);
        // A nonzero third byte of the floor's kind word acts like the exclusion argument. Either
        // one takes sub kinds 3 and 4 of kind 4 out of the lottery, but not out of the fixed traps
        // below.
        const bool third_byte = ((system.floor_info.kind_word >> 16) & 0xFFu) != 0;
        if ((exclusion || third_byte) && r->kind() == 4 && (sub == 3 || sub == 4)) continue;
        if (only_plain && ((r->raw[71] & 0x04) == 0 || (r->raw[71] & 0x40) != 0)) continue;
        lottery.push_back({c.weight, c.id});
    }
    bool unique_rule = !only_plain;

    int32_t placed = 0;
    auto place_one = [&](const info::unitinf_t& r) {
        const auto cell = random_cell(system, r, candidates);
        if (!cell || !add_floor_object(system, r, *cell, 0, 0, chain)) return;
        ++placed;
        // The first placed trap with bit 0x40 removes all such traps from the lottery, so at most
        // one of them is drawn. A plain-only lottery holds none, which is why the rule starts
        // switched off there.
        if (unique_rule && (r.raw[71] & 0x40) != 0) {
            std::erase_if(lottery, [](const data::weighted_entry_t& e) {
                const info::unitinf_t* u = find_unitinf(e.value);
                return u != nullptr && (u->raw[71] & 0x40) != 0;
            });
            unique_rule = false;
        }
    };
    // Fixed traps go first so that one with bit 0x40 already closes the lottery to others. They do
    // not count against count, so the result can exceed it.
    if (fixed)
        for (const int32_t id : fixed_trap_ids_for_floor(level))
            if (const info::unitinf_t* r = find_unitinf(id)) place_one(*r);
    // A draw that finds no cell still uses up its turn. The lottery is tested on each turn because
    // place_one may just have emptied it.
    for (int32_t i = 0; i < count && !lottery.empty(); ++i)
        if (const info::unitinf_t* r = find_unitinf(data::pick_weighted_entry(system.rng_trap, lottery)))
            place_one(*r);
    return placed;
}

bool btl_add_initial_trap(bool use_maximum, bool exclusion) {
    battle_system_t* system = battle_system();
    if (system == nullptr) return false;
    const info::floorinf_t* record = stop_source_floor_record(*system, true);
    if (record == nullptr) return false;
    // The count may be 0 here and the pass still runs, for the sake of the fixed traps.
    const auto pair = floor_pair(*record, kTrapPairOffset);
    const int32_t count =
        use_maximum ? std::max(pair.first, pair.second) : count_of_pair(pair, system->rng_trap);
    return place_traps(*system, record, count, exclusion, true, false) > 0;
}

// c[0] is the cap for the whole floor and the other entries are the wanted counts per category,
// lowered one piece at a time until their sum fits. The cap must not be negative: the sum would
// stay above it with every category at zero, leaving nothing to draw from.
void fit_item_counts(item_counts_t& c, uint32_t kind_word, Xorshift::xorshift_t<64>& engine) {
    auto sum = [&] {
        int32_t s = 0;
        for (size_t i = 1; i < c.size(); ++i) s += c[i];
        return s;
    };
    const uint32_t low = kind_word & 0xFFFFu;
    const bool weighted_rounds = low >= 1 && low <= 3 && ((kind_word >> 16) & 0xFFu) == 0;
    // The shuffles draw from a copy taken once; the picks from the engine itself.
    Xorshift::xorshift_t<64> shuffler = engine;
    while (sum() > c[0]) {
        std::vector<size_t> list;
        for (size_t i = 1; i < c.size(); ++i) {
            if (c[i] <= 0) continue;
            // Copies are chances of being cut. With counts 4, 2 and 1 in categories 1, 6 and 8,
            // plain rounds list 3, 3 and 2 copies; weighted rounds list 1, 3 and 2, so categories
            // 1 to 5 and 7 lose pieces less often.
            const size_t copies = weighted_rounds && (i <= 5 || i == 7) ? 1 : c[i] > 1 ? 3 : 2;
            list.insert(list.end(), copies, i);
        }
        if (weighted_rounds) {
            if (list.size() < 2) {
                // A single category left would never be drawn from: it is lowered directly.
                --c[list.front()];
                continue;
            }
            int32_t s = sum();
            // One list serves several cuts, and each cut takes out the copy it hit. A category
            // that reaches zero loses all its copies, or it could be cut below zero. With fewer
            // than two entries left the outer loop builds a new list.
            while (list.size() >= 2 && s > c[0]) {
                const size_t at = engine() % list.size();
                const size_t category = list[at];
                --c[category];
                --s;
                if (c[category] == 0)
                    std::erase(list, category);
                else
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
            }
        } else {
            // Here the list is rebuilt for each cut, so the engine gives one draw per piece
            // removed.
            Xorshift::shuffle_targets(list.begin(), list.end(), shuffler);
            --c[list[engine() % list.size()]];
        }
    }
}

bool btl_add_initial_item(bool use_maximum) {
    battle_system_t* system = battle_system();
    if (system == nullptr) return false;
    const info::floorinf_t* record = stop_source_floor_record(*system, false);
    if (record == nullptr) return false;

    item_counts_t c{};
    for (int32_t i = 0; i < kItemPairs; ++i) {
        const auto pair = floor_pair(*record, kItemPairsOffset + 2 * static_cast<size_t>(i));
        // Pair 0 is the cap and the later pairs are the categories. The maximum is taken without a
        // draw and includes 0, so no count starts out negative.
        c[static_cast<size_t>(i)] = use_maximum ? std::max({pair.first, pair.second, 0})
                                                : count_of_pair(pair, system->state.rng_item);
    }
    // A floor with no room for items ends here, before the rare and fixed ones as well.
    if (c[0] <= 0) return false;
    fit_item_counts(c, system->floor_info.kind_word, system->rng_trap);

    const std::vector<int32_t> candidates = collect_cells(*system, 1, false, false, true);
    bool placed = false;
    auto place_one = [&](const info::unitinf_t& r) {
        const auto cell = random_cell(*system, r, candidates);
        if (!cell) return;
        // Rolled only once a cell is found, so an item without a place takes nothing from the
        // acquire engine.
        data::item_t item = roll_floor_item(*system, r, record);
        if (btl_add_select_item(*system, r, *cell, item, true)) placed = true;
    };

    // Rare items of the deep dungeons, with the saved streak-aware chance.
    const int32_t dungeon = record->dungeon_id();
    auto rare = [&](size_t which, int32_t first_id, int32_t choices) {
        if (system->difficulty == nullptr) return;
        // The record's chance is a percentage: factor 2 and chance 1.5 give 0.03.
        const double p = system->difficulty->read_f32(kRareFactorOffset + 4 * which) *
                         record->read_f32(kRareChanceOffset + 4 * which) * 0.01;
        if (!(p > 0.0)) return;
        data::game_data().rdrp.mark_changed();
        data::rdrp_generator_t& saved = data::get_rdrp_generators()[which];
        // The generator is copied out, used and written back on a miss too, because its streak has
        // to carry over to later floors.
        hitcheck_state_t state{saved.engine, saved.cached_flag != 0, saved.cached_value};
        const bool hit = hitcheck_chance(state, p);
        saved = {state.engine, static_cast<uint8_t>(state.last ? 1 : 0), state.streak};
        if (!hit) return;
        // The pick runs from 0 to choices - 1, so eight choices from 0x06300001 end at 0x06300008.
        const auto pick =
            Xorshift::uniform_int<uint32_t>(system->state.rng_item, 0u, static_cast<uint32_t>(choices - 1));
        if (const info::unitinf_t* r = find_unitinf(first_id + static_cast<int32_t>(pick))) place_one(*r);
    };
    if (dungeon >= 0x25100004 && dungeon <= 0x25100007) rare(0, 0x06300001, 8);
    if (dungeon == 0x25100007) rare(1, 0x0620000A, 2);

    const int32_t level = floor_level(*system, record);
    // Fixed items are placed whatever the fitted counts say, and they do not lower them.
    for (const int32_t id : fixed_item_ids_for_floor(level))
        if (const info::unitinf_t* r = find_unitinf(id)) place_one(*r);

    const drop_lottery_t lottery = item_lottery_for_floor(level);
    if (use_maximum) {
        // Nothing is drawn at the maximum: each candidate whose category still has a count is
        // placed once.
        for (const auto& entry : lottery.candidates) {
            const info::unitinf_t* r = find_unitinf(entry.id);
            if (r != nullptr && c[static_cast<size_t>(item_category(*r))] > 0) place_one(*r);
        }
        return placed;
    }
    // Split by category, so that each fitted count is drawn from its own items. A category without
    // candidates loses its count; it is not passed on to another.
    std::array<data::weighted_list_t, kItemPairs + 1> by_category;
    for (const auto& entry : lottery.candidates)
        if (const info::unitinf_t* r = find_unitinf(entry.id))
            by_category[static_cast<size_t>(item_category(*r))].push_back({entry.weight, entry.id});
    for (size_t category = 1; category < by_category.size(); ++category) {
        const data::weighted_list_t& list = by_category[category];
        for (int32_t i = 0; i < c[category] && !list.empty(); ++i)
            if (const info::unitinf_t* r =
                    find_unitinf(data::pick_weighted_entry(system->state.rng_item, list)))
                place_one(*r);
    }
    return placed;
}

bool add_scattered_stops(battle_system_t& system, double percentage,
                         const std::map<int32_t, double>& weights) {
    if (!(percentage > 0.0)) return false;
    // The pool as runs of one record, so that a huge weight costs no memory.
    struct run_t {
        const info::unitinf_t* record;
        int64_t count;
    };
    std::vector<run_t> pool;
    int64_t pool_size = 0;
    for (const auto& [id, weight] : weights) {
        const info::unitinf_t* record = find_unitinf(id);
        if (record == nullptr || !(weight >= 1.0)) continue;
        // Fractions are cut off, so 2.9 gives 2 entries. The cap keeps the conversion within range
        // for huge weights.
        const auto count = static_cast<int64_t>(std::min(weight, static_cast<double>(INT32_MAX)));
        pool.push_back({record, count});
        pool_size += count;
    }
    if (pool.empty()) return false;
    auto entry = [&](int64_t a) {
        // Goes round the pool by attempt number, with no draw: two of A and one of B give A, A, B,
        // A, A, B. Only the cell is random.
        int64_t i = a % pool_size;
        for (const run_t& run : pool) {
            if (i < run.count) return run.record;
            i -= run.count;
        }
        return pool.back().record;
    };

    std::vector<int32_t> candidates = collect_cells(system, 1, false, false, true);
    std::vector<int32_t> covered;
    // Collects the whole area of each unit, not just its first cell, with the end coordinates
    // excluded.
    for (const auto& [id, unit] : system.units)
        if (unit)
            for (int32_t z = unit->area().begin.z; z < unit->area().end.z; ++z)
                for (int32_t x = unit->area().begin.x; x < unit->area().end.x; ++x)
                    covered.push_back(index_of_cell(system, {x, z}));
    std::erase_if(candidates,
                  [&](int32_t c) { return std::find(covered.begin(), covered.end(), c) != covered.end(); });
    // Rounded down: 10 percent of 37 free cells gives 3. A percentage above 100 is held to the
    // number of cells below.
    const double wanted = std::trunc(static_cast<double>(candidates.size()) * percentage / 100.0);
    int64_t k = static_cast<int64_t>(std::min(wanted, static_cast<double>(candidates.size())));
    bool placed = false;
    // Fixed before the loop lowers k, which allows as many failures as there are stops wanted.
    const int64_t attempts = 2 * k;
    for (int64_t a = 0; a < attempts && k >= 1 && !candidates.empty(); ++a) {
        const info::unitinf_t& record = *entry(a);
        const auto cell = random_cell(system, record, candidates);
        if (!cell || !add_floor_object(system, record, *cell, 0, 0)) continue;
        placed = true;
        // Each cell is used once, so two scattered stops never start from the same one.
        std::erase(candidates, index_of_cell(system, *cell));
        --k;
    }
    return placed;
}

bool btl_add_initial_stops() {
    battle_system_t* system = battle_system();
    if (system == nullptr) return false;
    const data::floor_context_t& context = data::game_data().inf;
    const int32_t selector = context.maze_rank > 0 ? context.floor_parameter : 0;
    const info::floorinf_t* record = stop_source_floor_record(*system, true);
    if (record == nullptr) return false;
    // The first pass draws from the first pair with the full gate and no fixed stops. The second
    // uses the next pair, adds the fixed stops and runs without the full gate, which shuts 0x3F5
    // to 0x3F7.
    const bool first =
        add_stops(*system, selector, floor_pair(*record, kStopPairsOffset), false, true, false);
    const bool second =
        add_stops(*system, selector, floor_pair(*record, kStopPairsOffset + 2), true, false, true);
    // Both passes have run by now; calling the second inside this expression would skip it
    // whenever the first placed something.
    return first || second;
}

}  // namespace quenlow::battle
