// Skill uses through the executor: 10,000 uses per iteration by the 64 enemies of a
// fixture floor, each aimed at the units around its user (a stand-in range), with
// an attack head and a condition record. The "uses_per_second" counter is the rate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/base/system.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_executor.h"
#include "battle/logic/skill_use.h"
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

void BM_TenThousandSkillUses(benchmark::State& state) {
    testing_support::Sandbox sandbox;
    InstallFileIdTables();
    std::string unit = Record(76, {{0, 500}, {4, -1}, {12, 1}, {16, 1}});
    const float base[4] = {80, 10, 10, 10};
    std::memcpy(unit.data() + 44, base, sizeof base);
    sandbox.WriteFile("program/data/btUnit.dat", Table(76, {unit}));
    std::string head = Record(88, {{0, 0x10000010}, {0x1C, 2}});
    head[0x55] = 0x10;  // hit-tested
    const std::string condition = Record(88, {{0, 0x10800010}, {0x18, 1}, {0x1C, 4}});
    sandbox.WriteFile("program/data/btSkill.dat", Table(88, {head, condition}));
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
    // Every unit within two cells of the user, as one group.
    battle::logic::logic_services().resolve_range = [&](const battle::logic::range_request_t& r) {
        battle::logic::resolved_range_t range;
        const stratum::both_edge_t around{{r.user->left() - 2, r.user->top() - 2},
                                          {r.user->left() + 3, r.user->top() + 3}};
        battle::logic::aimed_group_t group{around, {}, {}};
        for (const auto& [id, u] : system.units)
            if (u && u.get() != r.user && u->left() >= around.begin.x && u->left() < around.end.x &&
                u->top() >= around.begin.z && u->top() < around.end.z)
                group.units.push_back(u);
        range.groups.push_back(std::move(group));
        return range;
    };

    const quenlow::info::skillinf_t* skill = quenlow::find_skillinf_by_value(0x10000010);
    int64_t uses = 0;
    battle::act::order_list_t orders;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            battle::logic::skill_use_t use(skill, 0, {}, 0);
            battle::logic::execute_skill_use(orders, *units[static_cast<size_t>(i % 64)], use, nullptr,
                                             nullptr, 0);
            ++uses;
            if (orders.size() >= 256) orders.clear();
        }
        benchmark::DoNotOptimize(orders.data());
    }
    state.counters["uses_per_second"] =
        benchmark::Counter(static_cast<double>(uses), benchmark::Counter::kIsRate);

    battle::logic::logic_services() = {};
    orders.clear();
    units.clear();
    system.units.clear();
    stratum::grid_width = saved_width;
    stratum::grid_height = saved_height;
    stratum::grid_cell_count = static_cast<uint32_t>(saved_width * saved_height);
    quenlow::data::game_data_reset();
    quenlow::reset_record_tables();
}
BENCHMARK(BM_TenThousandSkillUses)->Unit(benchmark::kMillisecond);

}  // namespace
