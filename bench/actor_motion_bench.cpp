// One frame of the battle presentation: 64 actors running across the floor, each
// with a chain of commands behind its motion (300 in all), advanced by the scene
// core's per-frame pass. Reports the CPU time per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "battle/actors/facade.h"
#include "battle/stratum/grid.h"
#include "bench/battle_bench_fixture.h"
#include "engine/core.h"

namespace {

using namespace quenlow;

void BM_PresentationFrame(benchmark::State& state) {
    InstallFileIdTables();
    testing_support::Sandbox sandbox;
    sandbox.WriteFile("program/data/btActor.dat",
                      battle_bench::Table(96, {battle_bench::Record(96, {{0, 1}, {4, 'm'}, {8, 1}})}));
    reset_record_tables();
    stratum::grid_width = stratum::grid_height = 32;
    stratum::grid_cell_count = 32 * 32;
    auto core = make_pre_shared<core::core_t>();
    auto facade = Interface::make_facade(core.get(), nullptr);
    constexpr int kActors = 64, kCommands = 300;
    for (int i = 0; i < kActors; ++i) {
        Interface::unit_actor_init_t init;
        init.unit = i + 1;
        init.record_key = 1;
        init.cell = {i % 8 * 4, i / 8 * 4};
        facade->implement->add_actor(&init);
    }
    inputter::state_t step;
    step.step = step.raw_step = 1.0 / 60.0;
    step.running = step.is_top = 1;
    int frame = 0;
    auto refill = [&] {
        // Runs of 7.5 s back and forth, each followed by two 1 s waits and two turns, all
        // done before the next refill.
        int pushed = 0;
        for (int i = 0; i < kActors; ++i) {
            const int32_t unit = i + 1;
            const stratum::cell_t to{(i % 8 * 4 + (frame / 600 % 2 ? 0 : 3)), i / 8 * 4};
            Interface::node_ptr tail = facade->get_main_container()->push(facade->run(unit, to, 2.5));
            ++pushed;
            for (int k = 0; pushed < kCommands && k < 4; ++k, ++pushed)
                tail =
                    tail->push(k % 2 ? facade->wait_time(1.0) : facade->set_direction(unit, k, false, false));
        }
    };
    refill();
    for (auto _ : state) {
        core->advancers.for_each(step);
        if (++frame % 600 == 0) refill();
    }
    state.counters["frames"] = static_cast<double>(frame);
    facade.reset();
    core.reset();
    reset_record_tables();
}
BENCHMARK(BM_PresentationFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
