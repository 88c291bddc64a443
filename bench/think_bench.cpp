// The think of 64 NPCs (8 companions following the player, 56 enemies) on a
// generated floor: each iteration lets every NPC think once, with a stand-in
// executor that accepts every use, so that the decision making alone is measured.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/ai/ai_services.h"
#include "battle/ai/range_table.h"
#include "battle/ai/think.h"
#include "battle/base/logic_records.h"
#include "battle/stratum/floor.h"
#include "battle/unit/create.h"
#include "bench/battle_bench_fixture.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "olib/file_ids.h"
#include "olib/tagged_writer.h"
#include "tests/support/sandbox.h"

namespace {

namespace battle = quenlow::battle;
using quenlow::tagged_writer_t;
namespace logic = quenlow::battle::logic;
using battle_bench::Record;
using battle_bench::Table;

// The same number is the key of the range document's entry and the value at 0x0C of both skill
// records; change it in one place only and the skills no longer name the shape written here.
constexpr int32_t kRing = 80;
constexpr int32_t kClaw = 0x10000050;
constexpr int32_t kBite = 0x10000051;

// Nests one entry: key "80", then key "1", then an array of 0 and a cell list. Read in pairs, the
// list's sixteen numbers go once round the centre, from (0, -1) to (-1, -1), leaving out (0, 0).
std::string RangeDocument() {
    tagged_writer_t root = tagged_writer_t::open_root_object();
    root.put_string(std::to_string(kRing));
    tagged_writer_t volumes = root.open_child_object();
    volumes.put_string(std::string("1"));
    tagged_writer_t array = volumes.open_child_array();
    array.put_uint32(0);
    tagged_writer_t cells = array.open_child_array();
    for (int32_t v : {0, -1, 1, -1, 1, 0, 1, 1, 0, 1, -1, 1, -1, 0, -1, -1}) cells.put_int32(v);
    // Scopes end from the innermost outwards, and closing the root last yields the bytes.
    cells.end_scope();
    array.end_scope();
    volumes.end_scope();
    const std::vector<uint8_t> bytes = root.close_scope();
    return std::string(bytes.begin(), bytes.end());
}

std::string Skill(int32_t id, uint8_t byte84) {
    std::string r = Record(88, {{0, id}, {0x0C, kRing}, {0x1C, 2}});
    r[84] = static_cast<char>(byte84);
    return r;
}

// Two slots of 12 bytes from offset 8: a skill id, two 16-bit levels, a float weight. The claw
// takes 8 to 19 with weight 0, the bite 20 to 31 with weight 40; for i = 1 the copies go to 24 and
// 28.
std::string Master(int32_t unit_id) {
    std::string r = Record(128, {{0, unit_id}, {8, kClaw}, {20, kBite}});
    const int16_t levels[2] = {0, 100};
    const float weights[2] = {0.0f, 40.0f};
    for (size_t i = 0; i < 2; ++i) {
        std::memcpy(r.data() + 12 + 12 * i, levels, sizeof levels);
        std::memcpy(r.data() + 16 + 12 * i, &weights[i], sizeof weights[i]);
    }
    return r;
}

void BM_ThinkOf64Npcs(benchmark::State& state) {
    testing_support::Sandbox sandbox;
    // The id 500 ties this record to the master record and to the lookup below.
    std::string unit = Record(76, {{0, 500}, {4, -1}, {12, 1}, {16, 1}});
    const float base[4] = {80, 10, 10, 10};
    std::memcpy(unit.data() + 44, base, sizeof base);
    sandbox.WriteFile("program/data/btUnit.dat", Table(76, {unit}));
    sandbox.WriteFile("program/data/btSkill.dat", Table(88, {Skill(kClaw, 0xA0), Skill(kBite, 0x20)}));
    sandbox.WriteFile("program/data/btMaster.dat", Table(128, {Master(500)}));
    sandbox.WriteFile("program/data/btRange.dat", RangeDocument());
    // The tables are reset after the files are written and before the first lookup, so that no
    // records of an earlier benchmark are used.
    InstallFileIdTables();
    quenlow::reset_record_tables();
    quenlow::data::game_data_reset();
    // A copy, since the shared state itself is assigned back after the timed loop.
    const xorshift128_state_t saved = xorshift128_state();

    quenlow::stratum::floor_holder_t holder;
    quenlow::stratum::cell_t size{};
    if (!holder.build_stratum({0x9E3779B9u, 362436069u, 521288629u, 88675123u}, nullptr, nullptr, 0, 1,
                              size)) {
        state.SkipWithError("no floor");
        return;
    }
    battle_bench::BenchSystem system;
    // A borrowed pointer: the holder has to outlive the system's use of the floor.
    system.floor = holder.floor.get();
    system.turn_number = 3;
    const quenlow::ROGUE::CRogueMap& map = *holder.floor->rogue;
    std::vector<quenlow::stratum::cell_t> free;
    for (int32_t z = 0; z < map.cell_rows; ++z)
        for (int32_t x = 0; x < map.cell_cols; ++x)
            if (map.cell_at(x, z)->floor != 0) free.push_back({x, z});
    // One cell for the player and one for each of the 64 NPCs.
    if (free.size() < 65) {
        state.SkipWithError("floor too small");
        return;
    }
    const auto* record = quenlow::find_unitinf(500);
    auto player = battle::unit::create_player(system, record, free[0], 4);
    system.active_player = player;
    system.units.insert_or_assign(player->id, player);
    std::vector<std::shared_ptr<battle::unit::unit_t>> npcs;
    for (size_t i = 0; i < 64; ++i) {
        // Companions take the cells listed right after the player's; enemies are spread by a large
        // stride. With 1,000 free cells, i = 8 gives 63352 % 1000 = 352.
        const quenlow::stratum::cell_t cell = free[i < 8 ? i + 1 : (i * 7919) % free.size()];
        std::shared_ptr<battle::unit::unit_t> npc;
        if (i < 8) {
            auto valet = battle::unit::create_valet(system, record, cell, 0);
            system.companions.emplace(battle::companion_key_t{false, static_cast<uint32_t>(i)}, valet);
            npc = valet;
        } else {
            npc = battle::unit::create_enemy(system, record, cell, 0, battle::unit::kTypeEnemy, 1);
        }
        system.units.insert_or_assign(npc->id, npc);
        npcs.push_back(npc);
    }
    logic::ai_services().execute_skill = [](const logic::ai_use_request_t&) { return 1; };

    int64_t thinks = 0;
    battle::act::order_list_t orders;
    for (auto _ : state) {
        // Emptied every iteration, so that the list doesn't grow with the number of iterations.
        orders.clear();
        for (const auto& npc : npcs) {
            // Puts the AI back before each think, so that a later iteration doesn't start from
            // what the last one left; its cost is part of the measured time.
            npc->get_ai()->reset();
            logic::think_request_t q;
            q.orders = &orders;
            q.unit = npc.get();
            q.player = player.get();
            benchmark::DoNotOptimize(logic::think(q));
            ++thinks;
        }
    }
    // The rate divides all thinks by the measured time: iterations of 2 ms each would give 64 /
    // 0.002 = 32,000 per second.
    state.counters["thinks_per_second"] =
        benchmark::Counter(static_cast<double>(thinks), benchmark::Counter::kIsRate);

    // The units are let go before the floor they stand on, and the tables are dropped last, so
    // that nothing read from the sandbox's files stays for the next benchmark.
    logic::ai_services() = {};
    system.companions.clear();
    system.units.clear();
    npcs.clear();
    player.reset();
    holder.release();
    xorshift128_state() = saved;
    logic::drop_range_table();
    quenlow::data::game_data_reset();
    quenlow::reset_record_tables();
}
BENCHMARK(BM_ThinkOf64Npcs)->Unit(benchmark::kMillisecond);

}  // namespace
