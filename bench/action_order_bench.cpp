// 200 actions of 4 targets each, built and emitted in one pass on the recording
// facade with a motion of a step, hit reactions, a sound, hit marks and an effect;
// reports actions per second (the commands are not run).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action_sequence.h"
#include "tests/battle/action_fixture.h"
#include "tests/battle/motion_fixture.h"

namespace {

namespace act = quenlow::battle::act;
namespace bt = quenlow::battle_testing;

// One pass over this many actions is one benchmark iteration; the rate at the end multiplies by
// the same constant, so changing it keeps actions per second comparable.
constexpr int32_t kActions = 200;
constexpr int32_t kMotion = 0x23000010;

// The table is keyed by the decimal text of kMotion, so an action finds its motion only while its
// motion_id holds the same constant.
act::motion_table_t MakeTable() {
    using namespace bt;
    return ReadTable(MotionDoc({{std::to_string(kMotion),
                                 {{"0", Motion(S("ATTACK1"), {E(0x200001), E(0x400), E(2, {I(3)}), E(3, {S("se001")}),
                                                              E(4, {I(52)}), E(5, {I(7), I(0x220000F3), I(0)})})}}}}));
}

// Both id ranges wrap together: action 16 has user 1 and targets 100 to 103 again, just like
// action 0. The pass therefore has 16 distinct users and 64 distinct targets, with users and
// targets never sharing an id.
std::vector<std::shared_ptr<act::action_t>> MakeActions() {
    std::vector<std::shared_ptr<act::action_t>> actions;
    for (int32_t i = 0; i < kActions; ++i) {
        auto action = std::make_shared<act::action_t>();
        action->motion_id = kMotion;
        action->user.id = 1 + i % 16;
        action->user.race = 100;
        action->user.kind_flags = i % 4 == 0 ? 0x1u : 0x100u;
        action->user.direction = i % 8;
        action->user.area_before = action->user.area_after = {{i % 20, 2}, {i % 20 + 1, 3}};
        for (int32_t t = 0; t < 4; ++t) {
            act::subject_t& target = action->subjects.emplace_back();
            target.id = 100 + (i * 4 + t) % 64;
            target.race = 200;
            target.hit_level = 2 + t % 2;
            target.area_before = target.area_after = {{t * 2, 5}, {t * 2 + 1, 6}};
            target.note_hp(10.0, 7.0, 20.0, -3.0, 0);
        }
        actions.push_back(std::move(action));
    }
    return actions;
}

void BM_Build200ActionsOf4Targets(benchmark::State& state) {
    const act::motion_table_t table = MakeTable();
    for (auto _ : state) {
        state.PauseTiming();
        auto facade = std::make_unique<bt::ActionFacade>();
        // The key has to match the name that MakeTable gives the motion.
        facade->marks["ATTACK1"] = {0.2, 0.5, 0.6, 1.0};
        auto actions = MakeActions();
        state.ResumeTiming();
        {
            // The context borrows the facade by raw pointer, so this scope ends it before the
            // facade is reset. Its destruction is still timed, whereas making and freeing the
            // actions is not.
            act::emit_context_t context(facade.get());
            for (auto& action : actions) act::build_sequence(*action, context, table);
        }
        state.PauseTiming();
        actions.clear();
        facade.reset();
        state.ResumeTiming();
    }
    state.counters["actions/s"] = benchmark::Counter(static_cast<double>(kActions) * state.iterations(),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Build200ActionsOf4Targets)->Unit(benchmark::kMillisecond);

}  // namespace
