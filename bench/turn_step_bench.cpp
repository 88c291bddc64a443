// One battle turn with 64 units on a fixture floor: the turn step walks the
// schedule and every enemy's turn (a stand-in for the AI) attacks the units around
// it through the executor; the second benchmark also sorts the enemies into their
// turn order and emits the turn's orders. The time per iteration is the time per
// turn.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/emission.h"
#include "battle/act_build/turn_order.h"
#include "battle/base/act_records.h"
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

// Enemies on a fixture floor (64 unless told) whose turns (a stand-in for the AI) attack the
// units around them through the executor; the turn services are cleared again
// when it goes.
class AttackingFloor {
public:
    explicit AttackingFloor(int32_t count = 64, battle_bench::Layout layout = battle_bench::Layout::kGrid,
                            bool turn_unit_apart = false)
        : floor_({AttackRecord()}, 3, count, layout, turn_unit_apart) {
        const quenlow::info::skillinf_t* skill = quenlow::find_skillinf_by_value(0x10000010);
        battle::logic::turn_services().act_in_stage = [skill](battle::act::order_list_t& orders,
                                                              battle::unit::unit_t& npc, int32_t, int32_t,
                                                              bool, bool, bool, battle::act::action_t*) {
            battle::logic::skill_use_t use(skill, 0, {}, 0);
            battle::logic::execute_skill_use(orders, npc, use, nullptr, nullptr, 0);
            npc.get_ai()->set_turn_done(1);
            return battle::logic::npc_turn_result_t{1, false};
        };
    }
    ~AttackingFloor() { battle::logic::turn_services() = {}; }

    // Every enemy may act again, at full health.
    void NewTurn() {
        for (const auto& u : floor_.units) {
            u->get_ai()->reset();
            u->set_hp(1e6, false);
        }
        floor_.system.enemy_turn_start_due = 1;
    }
    battle::act::order_list_t Turn() {
        return battle::logic::battle_turn_step(*floor_.units[0], nullptr, false, false);
    }
    battle_bench::EnemyFloor& floor() { return floor_; }

private:
    static std::string AttackRecord() {
        std::string attack =
            Record(88, {{0, 0x10000010}, {0x1C, 2}, {52, 0x3F800000}, {60, 0x3F800000}, {68, -1}});
        attack[0x55] = 0x10;  // hit-tested
        attack[32] = 0x01;    // class A
        return attack;
    }

    battle_bench::EnemyFloor floor_;
};

void BM_BattleTurnOf64Units(benchmark::State& state) {
    AttackingFloor floor;
    int64_t acts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        floor.NewTurn();
        state.ResumeTiming();
        auto orders = floor.Turn();
        acts += static_cast<int64_t>(orders.size());
        benchmark::DoNotOptimize(orders.data());
    }
    state.counters["orders_per_turn"] =
        benchmark::Counter(static_cast<double>(acts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BattleTurnOf64Units)->Unit(benchmark::kMillisecond);

// The same turn with the enemies sorted into their turn order, and its orders
// played through one emission pass on the recording facade: what a turn costs
// from the command to the queued presentation.
void BM_BattleTurnOf64UnitsRecordedAndEmitted(benchmark::State& state) {
    AttackingFloor floor;
    battle::act::install_act_emitters();
    battle::logic::turn_services().sort_to_act_list = battle::act_build::sort_to_act_list;
    battle::logic::turn_services().make_to_act_memory = [] {
        return std::make_unique<battle::act_build::enemy_to_act_memory_t>();
    };
    int64_t orders_made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        floor.NewTurn();
        auto facade = std::make_unique<quenlow::battle_testing::FakeFacade>();
        state.ResumeTiming();
        const auto orders = floor.Turn();
        battle::act::emit_orders(*facade, orders);
        orders_made += static_cast<int64_t>(orders.size());
        state.PauseTiming();
        facade.reset();
        state.ResumeTiming();
    }
    state.counters["orders_per_turn"] =
        benchmark::Counter(static_cast<double>(orders_made), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BattleTurnOf64UnitsRecordedAndEmitted)->Unit(benchmark::kMillisecond);

// A turn's actions and the units they struck: the turn's work.
struct TurnWork {
    int64_t actions = 0;
    int64_t strikes = 0;
};
TurnWork WorkOf(const battle::act::order_list_t& orders) {
    TurnWork work;
    for (const auto& order : orders)
        if (const auto* action = dynamic_cast<const battle::act::action_t*>(order.get())) {
            ++work.actions;
            work.strikes += static_cast<int64_t>(action->subjects.size());
        }
    return work;
}

// Reads 8 MB, more than any core's own caches hold, so that what the last turn read
// is in none of them. In the game a turn never follows a turn at once: the
// presentation plays the last turn's orders over many frames in between. Turns
// back to back would find the last turn's units still in the core's caches at 64
// enemies and not at 256, which the game never sees.
void LeaveCoreCaches() {
    static const std::vector<unsigned char> sweep(size_t{8} << 20, 1);
    unsigned sum = 0;
    for (size_t k = 0; k < sweep.size(); k += 64) sum += sweep[k];
    benchmark::DoNotOptimize(sum);
}

// A turn of 64, 128 and 256 enemies in their turn order: the stages order the enemies
// again after every enemy that acted, so this shows how the turn grows with them.
// Every one of them acts (the turn's own unit stands apart); "actions" and "strikes"
// count a turn's actions and the units they struck, its work. With kept false every
// run sorts its list afresh, as when no kept order is installed. Each turn starts
// with the core's caches cleared of the last one, as in the game, unless
// `back_to_back`.
void TurnInTurnOrder(benchmark::State& state, bool kept,
                     battle_bench::Layout layout = battle_bench::Layout::kGrid, bool back_to_back = false) {
    AttackingFloor floor(static_cast<int32_t>(state.range(0)), layout, true);
    battle::logic::turn_services().sort_to_act_list = battle::act_build::sort_to_act_list;
    if (kept) {
        battle::logic::turn_services().make_to_act_memory = [] {
            return std::make_unique<battle::act_build::enemy_to_act_memory_t>();
        };
    }
    floor.NewTurn();
    const TurnWork work = WorkOf(floor.Turn());
    state.counters["actions"] = static_cast<double>(work.actions);
    state.counters["strikes"] = static_cast<double>(work.strikes);
    for (auto _ : state) {
        state.PauseTiming();
        floor.NewTurn();
        if (!back_to_back) LeaveCoreCaches();
        state.ResumeTiming();
        auto orders = floor.Turn();
        benchmark::DoNotOptimize(orders.data());
    }
}
void BM_BattleTurnInTurnOrder(benchmark::State& state) {
    TurnInTurnOrder(state, true);
}
BENCHMARK(BM_BattleTurnInTurnOrder)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
// The same with the enemies in fours, so that every enemy strikes three others
// whatever their number: what grows beyond four times is the turn's own walks.
void BM_BattleTurnInTurnOrderInFours(benchmark::State& state) {
    TurnInTurnOrder(state, true, battle_bench::Layout::kFours);
}
BENCHMARK(BM_BattleTurnInTurnOrderInFours)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
// The same turns back to back: at 64 enemies the last turn's units are still in the
// core's caches, at 256 they are not, so this grows a little faster than the work.
void BM_BattleTurnInTurnOrderInFoursBackToBack(benchmark::State& state) {
    TurnInTurnOrder(state, true, battle_bench::Layout::kFours, true);
}
BENCHMARK(BM_BattleTurnInTurnOrderInFoursBackToBack)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
void BM_BattleTurnSortedEveryRun(benchmark::State& state) {
    TurnInTurnOrder(state, false);
}
BENCHMARK(BM_BattleTurnSortedEveryRun)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

// One sort of a stage's enemies, alone.
void BM_TurnOrderSort(benchmark::State& state) {
    AttackingFloor floor(static_cast<int32_t>(state.range(0)));
    auto& units = floor.floor().units;
    for (auto _ : state) {
        std::vector<std::shared_ptr<battle::unit::unit_t>> candidates(units.rbegin(), units.rend());
        battle::act_build::sort_to_act_list(candidates, true, *units[0], -1);
        benchmark::DoNotOptimize(candidates.data());
    }
}
BENCHMARK(BM_TurnOrderSort)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
