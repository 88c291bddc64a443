// Range resolution: 64 units on a generated floor each resolve the eight facings of
// four typical skills per iteration (a melee strike, a bow that stops at the first
// unit, a blast pattern around the aimed cell and a cone kept to the user's room).
// The "resolutions_per_second" counter is the rate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/ai/range_resolution.h"
#include "battle/ai/special_ranges.h"
#include "battle/base/system.h"
#include "battle/stratum/floor.h"
#include "battle/unit/create.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "olib/file_ids.h"
#include "olib/tagged_writer.h"
#include "tests/support/sandbox.h"

namespace {

using quenlow::tagged_writer_t;
namespace logic = quenlow::battle::logic;

// The least a battle system must answer here: every placement is allowed, no actor is found and no
// chain is living. Floor and units are filled in by the benchmark.
class BenchSystem : public quenlow::battle::system_t {
public:
    bool can_place_rect(const quenlow::stratum::both_edge_t&, const quenlow::info::unitinf_t*) override {
        return true;
    }
    std::shared_ptr<quenlow::battle::actors::actor_t> find_actor(int32_t) override { return nullptr; }
    int32_t living_chain_count(int32_t) override { return 0; }
};

// Cells are flat pairs of offsets, so a list of 16 numbers holds 8 cells.
void PutCells(tagged_writer_t& array, const std::vector<int32_t>& cells) {
    tagged_writer_t list = array.open_child_array();
    for (int32_t v : cells) list.put_int32(v);
}

// "btRange": the bare hand (8 neighbours), a bow line with facings, a 3 x 3 blast
// and a cone with facings.
std::vector<uint8_t> RangeDocument() {
    // Each shape becomes its id as a key, then an object whose key "1" holds an array: the flags
    // first, then one nested array per cell list.
    tagged_writer_t root = tagged_writer_t::open_root_object();
    auto shape = [&](int64_t id, uint32_t flags, const std::vector<std::vector<int32_t>>& lists) {
        root.put_string(std::to_string(id));
        tagged_writer_t volumes = root.open_child_object();
        volumes.put_string(std::string_view("1"));
        tagged_writer_t array = volumes.open_child_array();
        array.put_uint32(flags);
        for (const auto& list : lists) PutCells(array, list);
    };
    shape(logic::kRangeSingleCell, 0x200, {{0, -1, 1, -1, 1, 0, 1, 1, 0, 1, -1, 1, -1, 0, -1, -1}});
    // The first list runs straight for six cells, the second diagonally for four.
    shape(100, 0x100 | 0x800 | 0x2,
          {{0, -1, 0, -2, 0, -3, 0, -4, 0, -5, 0, -6}, {1, -1, 2, -2, 3, -3, 4, -4}});
    // The only shape here that includes the centre cell 0, 0. The third skill names it as its
    // effect.
    shape(101, 0, {{-1, -1, 0, -1, 1, -1, -1, 0, 0, 0, 1, 0, -1, 1, 0, 1, 1, 1}});
    // The straight list widens by row, 1 + 3 + 5 = 9 cells; the diagonal one has 7.
    shape(102, 0x200 | 0x400,
          {{0, -1, -1, -2, 0, -2, 1, -2, -2, -3, -1, -3, 0, -3, 1, -3, 2, -3},
           {1, -1, 1, -2, 2, -2, 2, -1, 1, -3, 3, -3, 3, -1}});
    return root.close_scope();
}

// Everything not written here stays zero. The effect at offset 16 is read back by the timing loop.
quenlow::info::skillinf_t Action(int32_t reach, int32_t effect, uint8_t byte84) {
    quenlow::info::skillinf_t record{};
    record.write_i32(0, 0x10000001);
    record.write_i32(12, reach);
    record.write_i32(16, effect);
    record.raw[84] = byte84;
    return record;
}

// One record of 76 bytes behind a 16-byte head: the four letters and three numbers, the first
// being the total length, 16 + 76 = 92. The 500 at offset 0 is the id looked up when the units are
// made.
std::string UnitTable() {
    std::string record(76, '\0');
    const int32_t fields[][2] = {{0, 500}, {4, -1}, {12, 1}, {16, 1}};
    for (const auto& [offset, value] : fields) std::memcpy(record.data() + offset, &value, 4);
    const uint32_t header[3] = {16u + 76u, 76u, 1u};
    return "FLD1" + std::string(reinterpret_cast<const char*>(header), sizeof header) + record;
}

void BM_ResolveEightFacings(benchmark::State& state) {
    testing_support::Sandbox sandbox;
    sandbox.WriteFile("program/data/btRange.dat", [] {
        const std::vector<uint8_t> bytes = RangeDocument();
        return std::string(bytes.begin(), bytes.end());
    }());
    sandbox.WriteFile("program/data/btUnit.dat", UnitTable());
    InstallFileIdTables();
    // Reset once the files are in place, so that records held from earlier do not stand in for
    // them.
    quenlow::data::game_data_reset();
    // The generator state is shared by the whole program; it is put back at the end.
    const xorshift128_state_t saved = xorshift128_state();

    quenlow::stratum::floor_holder_t holder;
    quenlow::stratum::cell_t size{};
    if (!holder.build_stratum({0x9E3779B9u, 362436069u, 521288629u, 88675123u}, nullptr, nullptr, 0, 1,
                              size)) {
        state.SkipWithError("no floor");
        return;
    }
    BenchSystem system;
    // A plain pointer: the holder keeps the floor and must not release it while units are in use.
    system.floor = holder.floor.get();
    // 64 units on the passable cells, spread over the floor, on two sides.
    const quenlow::ROGUE::CRogueMap& map = *holder.floor->rogue;
    std::vector<quenlow::stratum::cell_t> free;
    for (int32_t z = 0; z < map.cell_rows; ++z)
        for (int32_t x = 0; x < map.cell_cols; ++x)
            if (map.cell_at(x, z)->floor != 0) free.push_back({x, z});
    std::vector<std::shared_ptr<quenlow::battle::unit::unit_t>> units;
    // The check for an empty list also guards the remainder by free.size() below.
    for (size_t i = 0; i < 64 && !free.empty(); ++i) {
        const uint32_t side =
            i % 2 == 0 ? quenlow::battle::unit::kTypeEnemy : quenlow::battle::unit::kTypeValet;
        // The large prime step scatters the units: with 1,000 free cells the first three take
        // cells 0, 919 and 838.
        auto unit = quenlow::battle::unit::create_enemy(system, quenlow::find_unitinf(500),
                                                        free[(i * 7919) % free.size()], 0, side, 1);
        system.units.insert_or_assign(unit->id, unit);
        units.push_back(unit);
    }
    // In order: strike, bow, blast and cone. The last two share shape 102 and differ in effect and
    // in the byte at 84.
    const quenlow::info::skillinf_t skills[] = {
        Action(logic::kRangeSingleCell, 0, 0x20),
        Action(100, logic::kRangeFirstHit, 0x20),
        Action(102, 101, 0x20),
        Action(102, 0, 0x30),
    };

    int64_t resolutions = 0;
    for (auto _ : state) {
        for (const auto& unit : units)
            for (const quenlow::info::skillinf_t& skill : skills)
                for (int32_t dir = 0; dir < 8; ++dir) {
                    // Made anew for each call, as resolve_range is handed the object itself.
                    logic::range_effect_t effect;
                    effect.id = skill.read_i32(16);
                    unit->set_dir(dir);
                    benchmark::DoNotOptimize(logic::resolve_range(skill, logic::range_key_t{}, true, *unit,
                                                                  dir, false, false, false, effect));
                    // Adds up to 64 * 4 * 8 = 2,048 per iteration when all units were placed.
                    ++resolutions;
                }
    }
    state.counters["resolutions_per_second"] =
        benchmark::Counter(static_cast<double>(resolutions), benchmark::Counter::kIsRate);
    // Both containers share ownership of the units, so both are emptied before the floor is
    // released.
    system.units.clear();
    units.clear();
    holder.release();
    xorshift128_state() = saved;
    // Drops the records read from the sandbox, so that later code does not find them.
    quenlow::data::game_data_reset();
}
BENCHMARK(BM_ResolveEightFacings)->Unit(benchmark::kMillisecond);

}  // namespace
