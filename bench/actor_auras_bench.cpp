// One frame of the battle presentation with decorated actors: 64 actors each wearing
// a pulse aura (smoke) and a coloured pulse, with the resident twinkle on every
// fourth and the anger symbol on every eighth, three condition icons taking turns and
// a footer whose HP number rolls, advanced by the scene core's input and per-frame
// passes together with the field's effects, and laid out by its prepare pass.
// Reports the CPU time per frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/actors/auras.h"
#include "battle/actors/decorations.h"
#include "battle/actors/facade.h"
#include "battle/actors/footer.h"
#include "battle/hud/battle_presentation.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_options.h"
#include "bench/battle_bench_fixture.h"
#include "effects/runtime/effect.h"
#include "engine/core.h"
#include "engine/has_3d.h"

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
    auto layer = std::make_unique<core::has_3d_t>();
    auto core = make_pre_shared<core::core_t>(layer.get());
    auto facade = Interface::make_facade(core.get(), nullptr);
    // The floor seen from above: every actor lies on screen.
    core::has_3d_t::implement_t::projection_t projection;
    platform::d3d::MatrixScaling(&projection.view_projection, 1.0f / 80.0f, 1.0f / 80.0f, 0.0f);
    projection.view_projection.m[3][0] = -0.9f;
    projection.view_projection.m[3][1] = -0.5f;
    projection.view_projection.m[3][2] = 0.5f;
    projection.projection_known = true;
    layer->layer().set_scene_projection(projection);
    Interface::install_footer_roll();
    const int32_t saved_visible = battle::BtlTextVisible;
    battle::BtlTextVisible = 1;
    constexpr int kActors = 64;
    std::vector<std::shared_ptr<Interface::actor_t>> actors;
    for (int i = 0; i < kActors; ++i) {
        Interface::unit_actor_init_t init;
        init.unit = i + 1;
        init.record_key = 1;
        init.cell = {i % 8 * 4, i / 8 * 4};
        init.pause_group = true;
        init.marker_kind = 7;
        auto actor = facade->implement->add_actor(&init);
        Interface::set_aura(*actor, 1, 1.0f, true);
        Interface::set_aura(*actor, 6, 1.0f, true);
        if (i % 4 == 0) Interface::set_aura(*actor, 4, 1.0f, true);
        if (i % 8 == 0) Interface::set_aura(*actor, 8, 1.0f, true);
        Interface::set_condition_icons(*actor, {3, 5, 9});
        Interface::set_footer_hp(*actor, false, 90.0, 100.0);
        actors.push_back(actor);
    }
    draw::context_t context;
    context.matrix = draw::identity_matrix();
    inputter::state_t step;
    step.step = step.raw_step = 1.0 / 60.0;
    step.running = step.is_top = 1;
    int frame = 0;
    for (auto _ : state) {
        // Once a second the hit points change, so that the numbers roll.
        if (frame % 60 == 0)
            for (auto& actor : actors)
                Interface::set_footer_hp(*actor, false, frame % 120 == 0 ? 40.0 : 90.0, 100.0);
        core->inputters.run(step);
        core->advancers.for_each(step);
        CEffect::UpdateAll(step.step);
        core->draw_nodes.draw_each(context);
        ++frame;
    }
    state.counters["frames"] = static_cast<double>(frame);
    actors.clear();
    facade.reset();
    core.reset();
    layer.reset();
    battle::BtlTextVisible = saved_visible;
    Interface::footer_roll_service() = nullptr;
    CEffect::DestroyAll();
    reset_record_tables();
}
BENCHMARK(BM_DecoratedActorsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
