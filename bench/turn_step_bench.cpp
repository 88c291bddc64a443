// One battle turn with 64 units on a fixture floor: the turn step walks the
// schedule and every enemy's turn (a stand-in for the AI) attacks the units around
// it through the executor. The time per iteration is the time per turn.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/emission.h"
#include "battle/act_build/turn_order.h"
#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_executor.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/turn_step.h"
#include "battle/unit/create.h"
#include "battle/unit/lower_index.h"
#include "bench/battle_bench_fixture.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "olib/file_ids.h"
#include "tests/battle/act_fixture.h"
#include "tests/support/sandbox.h"

namespace {

namespace battle = quenlow::battle;
using battle_bench::Record;

void BM_BattleTurnOf64Units(benchmark::State& state) {
    std::string attack =
        Record(88, {{0, 0x10000010}, {0x1C, 2}, {52, 0x3F800000}, {60, 0x3F800000}, {68, -1}});
    attack[0x55] = 0x10;  // hit-tested
    attack[32] = 0x01;    // class A
    battle_bench::EnemyFloor floor({attack}, 3);
    auto& units = floor.units;
    auto& system = floor.system;
    const quenlow::info::skillinf_t* skill = quenlow::find_skillinf_by_value(0x10000010);
    auto& turns = battle::logic::turn_services();
    turns.act_in_stage = [&](battle::act::order_list_t& orders, battle::unit::unit_t& npc, int32_t, int32_t,
                             bool, bool) {
        battle::logic::skill_use_t use(skill, 0, {}, 0);
        battle::logic::execute_skill_use(orders, npc, use, nullptr, nullptr, 0);
        npc.get_ai()->turn_done = 1;
        return battle::logic::npc_turn_result_t{1, false};
    };

    int64_t acts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& u : units) {
            u->get_ai()->reset();
            u->set_hp(1e6, false);
        }
        system.enemy_turn_start_due = 1;
        state.ResumeTiming();
        auto orders = battle::logic::battle_turn_step(*units[0], nullptr, false, false);
        acts += static_cast<int64_t>(orders.size());
        benchmark::DoNotOptimize(orders.data());
    }
    state.counters["orders_per_turn"] =
        benchmark::Counter(static_cast<double>(acts), benchmark::Counter::kAvgIterations);

    turns = {};
}
BENCHMARK(BM_BattleTurnOf64Units)->Unit(benchmark::kMillisecond);

// The same turn with the enemies sorted into their turn order, and its orders
// played through one emission pass on the recording facade: what a turn costs
// from the command to the queued presentation.
void BM_BattleTurnOf64UnitsRecordedAndEmitted(benchmark::State& state) {
    std::string attack =
        Record(88, {{0, 0x10000010}, {0x1C, 2}, {52, 0x3F800000}, {60, 0x3F800000}, {68, -1}});
    attack[0x55] = 0x10;
    attack[32] = 0x01;
    battle_bench::EnemyFloor floor({attack}, 3);
    auto& units = floor.units;
    auto& system = floor.system;
    const quenlow::info::skillinf_t* skill = quenlow::find_skillinf_by_value(0x10000010);
    battle::act::install_act_emitters();
    auto& turns = battle::logic::turn_services();
    turns.turn_order = battle::act_build::sort_turn_candidates;
    turns.act_in_stage = [&](battle::act::order_list_t& orders, battle::unit::unit_t& npc, int32_t, int32_t,
                             bool, bool) {
        battle::logic::skill_use_t use(skill, 0, {}, 0);
        battle::logic::execute_skill_use(orders, npc, use, nullptr, nullptr, 0);
        npc.get_ai()->turn_done = 1;
        return battle::logic::npc_turn_result_t{1, false};
    };

    int64_t orders_made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& u : units) {
            u->get_ai()->reset();
            u->set_hp(1e6, false);
        }
        system.enemy_turn_start_due = 1;
        auto facade = std::make_unique<quenlow::battle_testing::FakeFacade>();
        state.ResumeTiming();
        const auto orders = battle::logic::battle_turn_step(*units[0], nullptr, false, false);
        battle::act::emit_orders(*facade, orders);
        orders_made += static_cast<int64_t>(orders.size());
        state.PauseTiming();
        facade.reset();
        state.ResumeTiming();
    }
    state.counters["orders_per_turn"] =
        benchmark::Counter(static_cast<double>(orders_made), benchmark::Counter::kAvgIterations);

    turns = {};
}
BENCHMARK(BM_BattleTurnOf64UnitsRecordedAndEmitted)->Unit(benchmark::kMillisecond);

}  // namespace
