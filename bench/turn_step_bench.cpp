// One battle turn with 64 units on a fixture floor: the turn step walks the
// schedule and every enemy's turn (a stand-in for the AI) attacks the units around
// it through the executor. The time per iteration is the time per turn.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
#include "tests/support/sandbox.h"

namespace {

namespace battle = quenlow::battle;
namespace stratum = quenlow::stratum;
using battle_bench::BenchSystem;
using battle_bench::Record;
using battle_bench::Table;

void BM_BattleTurnOf64Units(benchmark::State& state) {
    testing_support::Sandbox sandbox;
    InstallFileIdTables();
    std::string unit = Record(76, {{0, 500}, {4, -1}, {12, 1}, {16, 1}});
    const float base[4] = {80, 10, 10, 10};
    std::memcpy(unit.data() + 44, base, sizeof base);
    sandbox.WriteFile("program/data/btUnit.dat", Table(76, {unit}));
    std::string attack =
        Record(88, {{0, 0x10000010}, {0x1C, 2}, {52, 0x3F800000}, {60, 0x3F800000}, {68, -1}});
    attack[0x55] = 0x10;  // hit-tested
    attack[32] = 0x01;    // class A
    sandbox.WriteFile("program/data/btSkill.dat", Table(88, {attack}));
    quenlow::reset_record_tables();
    quenlow::data::game_data_reset();

    const int32_t saved_width = stratum::grid_width, saved_height = stratum::grid_height;
    stratum::grid_width = 32;
    stratum::grid_height = 32;
    stratum::grid_cell_count = 32 * 32;
    BenchSystem system;
    battle::unit::lower_index_t index;
    system.lower_index = &index;
    std::vector<std::shared_ptr<battle::unit::unit_t>> units;
    for (int32_t i = 0; i < 64; ++i) {
        auto enemy =
            battle::unit::create_enemy(system, quenlow::find_unitinf(500), {2 + 3 * (i % 8), 2 + 3 * (i / 8)},
                                       i % 8, battle::unit::kTypeEnemy, 1);
        system.units[enemy->id] = enemy;
        units.push_back(enemy);
    }
    battle::logic::logic_services().resolve_range = [&](const battle::logic::range_request_t& r) {
        battle::logic::resolved_range_t range;
        const stratum::both_edge_t around{{r.user->left() - 3, r.user->top() - 3},
                                          {r.user->left() + 4, r.user->top() + 4}};
        battle::logic::aimed_group_t group{around, {}, {}};
        for (const auto& [id, u] : system.units)
            if (u && u.get() != r.user && u->left() >= around.begin.x && u->left() < around.end.x &&
                u->top() >= around.begin.z && u->top() < around.end.z)
                group.units.push_back(u);
        range.groups.push_back(std::move(group));
        return range;
    };
    const quenlow::info::skillinf_t* skill = quenlow::find_skillinf_by_value(0x10000010);
    auto& turns = battle::logic::turn_services();
    turns.act_in_stage = [&](battle::act::order_list_t& orders, battle::unit::unit_t& npc, int32_t, int32_t,
                             bool) {
        battle::logic::skill_use_t use(skill, 0, {}, 0);
        battle::logic::execute_skill_use(orders, npc, use, nullptr, nullptr, 0);
        npc.get_ai()->acted = 1;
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
    battle::logic::logic_services() = {};
    units.clear();
    system.units.clear();
    stratum::grid_width = saved_width;
    stratum::grid_height = saved_height;
    stratum::grid_cell_count = static_cast<uint32_t>(saved_width * saved_height);
    quenlow::data::game_data_reset();
    quenlow::reset_record_tables();
}
BENCHMARK(BM_BattleTurnOf64Units)->Unit(benchmark::kMillisecond);

}  // namespace
