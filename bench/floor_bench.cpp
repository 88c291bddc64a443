// Building random floors: 1,000 floors of the built-in room layout per iteration,
// each from its own seed (the three generator stages, then the floor's rooms, doors,
// corridors and routes), and floors of large room records, whose corridor mazes are
// the costly part. The "floors_per_second" counter is the rate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "battle/stratum/field_model.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid_marks.h"
#include "battle/stratum/rogue_generators.h"
#include "data/record_tables.h"
#include "olib/file_ids.h"
#include "tests/support/sandbox.h"

namespace {

quenlow::ROGUE::floor_seed_t SeedOf(uint32_t i) {
    return {0x9E3779B9u * i + 1u, 362436069u ^ i, 521288629u, 88675123u + i};
}

// Builds `count` floors of the room record from consecutive seeds.
void BuildFloors(benchmark::State& state, uint32_t room_id, uint32_t count) {
    const xorshift128_state_t saved = xorshift128_state();
    int64_t built = 0;
    for (auto _ : state) {
        for (uint32_t i = 1; i <= count; ++i) {
            quenlow::stratum::floor_holder_t holder;
            quenlow::stratum::cell_t size{};
            if (holder.build_stratum(SeedOf(i), nullptr, nullptr, 0, room_id, size)) ++built;
            benchmark::DoNotOptimize(holder.floor);
        }
    }
    xorshift128_state() = saved;
    state.counters["floors_per_second"] =
        benchmark::Counter(static_cast<double>(built), benchmark::Counter::kIsRate);
}

void BM_Build1000Floors(benchmark::State& state) {
    testing_support::Sandbox sandbox;  // no btRoom file: the built-in layout
    InstallFileIdTables();
    quenlow::btRoom.reset();
    BuildFloors(state, 1, 1000);
    quenlow::btRoom.reset();
}
BENCHMARK(BM_Build1000Floors)->Unit(benchmark::kMillisecond);

// A btRoom table image: each record its id and sixteen layout values.
std::string RoomTable(const std::vector<std::vector<int32_t>>& records) {
    std::string body;
    for (const std::vector<int32_t>& values : records) {
        std::string record(68, '\0');
        std::memcpy(record.data(), values.data(), 4 * std::min<size_t>(values.size(), 17));
        body += record;
    }
    const uint32_t header[3] = {static_cast<uint32_t>(16 + body.size()), 68u,
                                static_cast<uint32_t>(records.size())};
    return "FLD1" + std::string(reinterpret_cast<const char*>(header), sizeof header) + body;
}

// Large records: 12 x 12 blocks with 30 rooms and 20 x 20 blocks with 80 rooms; the
// argument is the record id.
void BM_BuildLargeFloors(benchmark::State& state) {
    testing_support::Sandbox sandbox;
    sandbox.WriteFile("program/data/btRoom.dat",
                      RoomTable({{1000, 12, 12, 1, 1, 2, 2, 30, 30, 10, 10, 13, 13, 6, 6, 21, 15},
                                 {1001, 20, 20, 1, 1, 2, 2, 80, 80, 10, 10, 13, 13, 6, 6, 21, 15}}));
    InstallFileIdTables();
    quenlow::btRoom.reset();
    BuildFloors(state, static_cast<uint32_t>(state.range(0)), 10);
    quenlow::btRoom.reset();
}
BENCHMARK(BM_BuildLargeFloors)->Arg(1000)->Arg(1001)->Unit(benchmark::kMillisecond);

// Laying out the field model of a 200 x 200 open floor (every cell, the border and
// the water, each piece file probed once per load) into a context that only counts,
// and the grid segments of the same floor: the "pieces_per_second" counter is the rate.
class CountingContext : public quenlow::stratum::field_load_context_i {
public:
    bool read_description(const std::string&) override { return true; }
    void default_description(float, float, float) override {}
    bool load_piece(const std::string&, const platform::d3d::Matrix&) override { return ++pieces, true; }
    int64_t pieces = 0;
};

void BM_FieldModelOfALargeOpenFloor(benchmark::State& state) {
    testing_support::Sandbox sandbox;
    for (const char* name : {"05a", "05b", "02a", "04a", "06a", "08a", "14a", "water01a"})
        sandbox.WriteFile(std::string("program/mesh/map/cave/cave_") + name + ".x", "xof ");
    InstallFileIdTables();
    quenlow::stratum::floor_holder_t holder;
    if (!holder.create({}, nullptr, nullptr, quenlow::ROGUE::CreateOpenMap{200, 200})) {
        state.SkipWithError("no floor");
        return;
    }
    CountingContext context;
    for (auto _ : state) {
        holder.floor->load_field_model(context, {1, 2, 3, 4}, 1, "cave");
        benchmark::DoNotOptimize(quenlow::stratum::implement_t::floor_grid_segments(*holder.floor));
    }
    state.counters["pieces_per_second"] =
        benchmark::Counter(static_cast<double>(context.pieces), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FieldModelOfALargeOpenFloor)->Unit(benchmark::kMillisecond);

}  // namespace
