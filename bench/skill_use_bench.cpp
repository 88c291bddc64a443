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
using battle_bench::Record;

void BM_TenThousandSkillUses(benchmark::State& state) {
    std::string head = Record(88, {{0, 0x10000010}, {0x1C, 2}});
    head[0x55] = 0x10;  // hit-tested
    const std::string condition = Record(88, {{0, 0x10800010}, {0x18, 1}, {0x1C, 4}});
    battle_bench::EnemyFloor floor({head, condition}, 2);
    auto& units = floor.units;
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

    orders.clear();
}
BENCHMARK(BM_TenThousandSkillUses)->Unit(benchmark::kMillisecond);

}  // namespace
