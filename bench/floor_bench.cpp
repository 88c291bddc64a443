// Building random floors: 1,000 floors of the built-in room layout per iteration,
// each from its own seed (the three generator stages, then the floor's rooms, doors,
// corridors and routes). The "floors_per_second" counter is the rate.
#include <benchmark/benchmark.h>

#include "battle/stratum/floor.h"
#include "data/record_tables.h"
#include "olib/file_ids.h"
#include "tests/support/sandbox.h"

namespace {

void BM_Build1000Floors(benchmark::State& state) {
    testing_support::Sandbox sandbox;  // no btRoom file: the built-in layout
    InstallFileIdTables();
    quenlow::btRoom.reset();
    const xorshift128_state_t saved = xorshift128_state();
    int64_t built = 0;
    for (auto _ : state) {
        for (uint32_t i = 1; i <= 1000; ++i) {
            const quenlow::ROGUE::floor_seed_t seed{0x9E3779B9u * i + 1u, 362436069u ^ i, 521288629u,
                                                    88675123u + i};
            quenlow::stratum::floor_holder_t holder;
            quenlow::stratum::cell_t size{};
            if (holder.build_stratum(seed, nullptr, nullptr, 0, 1, size)) ++built;
            benchmark::DoNotOptimize(holder.floor);
        }
    }
    xorshift128_state() = saved;
    quenlow::btRoom.reset();
    state.counters["floors_per_second"] =
        benchmark::Counter(static_cast<double>(built), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Build1000Floors)->Unit(benchmark::kMillisecond);

}  // namespace
