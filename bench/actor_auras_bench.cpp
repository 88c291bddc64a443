// One frame of the battle presentation with decorated actors: 64 actors each wearing
// a pulse aura (smoke) and a coloured pulse, with the resident twinkle on every
// fourth, advanced by the scene core's per-frame pass together with the field's
// effects. Reports the CPU time per frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "battle/actors/auras.h"
#include "battle/actors/facade.h"
#include "battle/stratum/grid.h"
#include "bench/battle_bench_fixture.h"
#include "effects/runtime/effect.h"
#include "engine/core.h"

namespace {

using namespace quenlow;

std::string Singly(int32_t id, float power) {
    std::string b(32, '\0');
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float f[] = {nan, power, nan, nan, 0.0f};
    std::memcpy(b.data(), &id, 4);
    std::memcpy(b.data() + 8, f, sizeof f);
    return b;
}

void BM_DecoratedActorsFrame(benchmark::State& state) {
    InstallFileIdTables();
    testing_support::Sandbox sandbox;
    sandbox.WriteFile("program/data/btActor.dat",
                      battle_bench::Table(96, {battle_bench::Record(96, {{0, 1}, {4, 'm'}, {8, 1}})}));
    sandbox.WriteFile("program/data/btSingly.dat",
                      battle_bench::Table(32, {Singly(33, 1.0f), Singly(38, 2.0f), Singly(91, 1.5f)}));
    reset_record_tables();
    stratum::grid_width = stratum::grid_height = 32;
    stratum::grid_cell_count = 32 * 32;
    auto core = make_pre_shared<core::core_t>();
    auto facade = Interface::make_facade(core.get(), nullptr);
    constexpr int kActors = 64;
    for (int i = 0; i < kActors; ++i) {
        Interface::unit_actor_init_t init;
        init.unit = i + 1;
        init.record_key = 1;
        init.cell = {i % 8 * 4, i / 8 * 4};
        init.pause_group = true;
        auto actor = facade->implement->add_actor(&init);
        Interface::set_aura(*actor, 1, 1.0f, true);
        Interface::set_aura(*actor, 6, 1.0f, true);
        if (i % 4 == 0) Interface::set_aura(*actor, 4, 1.0f, true);
    }
    inputter::state_t step;
    step.step = step.raw_step = 1.0 / 60.0;
    step.running = step.is_top = 1;
    int frame = 0;
    for (auto _ : state) {
        core->advancers.for_each(step);
        CEffect::UpdateAll(step.step);
        ++frame;
    }
    state.counters["frames"] = static_cast<double>(frame);
    facade.reset();
    core.reset();
    CEffect::DestroyAll();
    reset_record_tables();
}
BENCHMARK(BM_DecoratedActorsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
