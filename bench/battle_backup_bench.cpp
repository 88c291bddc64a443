// The battle state document of a battle with 64 enemies, two traps and items on a
// generated floor: writing it, and restoring a whole battle from it (a fresh battle,
// the floor built again, the radar, every unit and floor object with its actor).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "battle/system/battle_backup.h"
#include "battle/system/battle_document.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_system.h"
#include "battle/unit/create.h"
#include "bench/battle_bench_fixture.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "olib/file_ids.h"
#include "olib/tagged_writer.h"
#include "tests/support/sandbox.h"

namespace {

namespace battle = quenlow::battle;
using battle_bench::Record;
using battle_bench::Table;

// A battle on a generated floor with 64 enemies, a player, traps and items.
class BackupFloor {
public:
    // The order matters: the data files are written first, then cached tables and game data are
    // reset, then the battle starts, and only then are units looked up by the ids 400, 500, 800
    // and 900 set in the records.
    BackupFloor() {
        InstallFileIdTables();
        std::string enemy = Record(76, {{0, 500}, {4, -1}, {12, 1}, {16, 1}});
        std::string player = Record(76, {{0, 400}, {4, -1}, {12, 1}, {16, 1}});
        // Record takes only 32-bit integers, so these four floats are copied in as bytes, filling
        // offsets 44 to 59.
        const float base[4] = {80, 10, 10, 10};
        std::memcpy(enemy.data() + 44, base, sizeof base);
        std::memcpy(player.data() + 44, base, sizeof base);
        const std::string trap = Record(76, {{0, 800}, {12, 3}, {16, 1}});
        const std::string item = Record(76, {{0, 900}, {12, 6}, {16, 1}});
        sandbox_.WriteFile("program/data/btUnit.dat", Table(76, {player, enemy, trap, item}));
        std::vector<std::pair<size_t, int32_t>> room{{0, 1}};
        const int32_t values[16] = {5, 5, 1, 1, 2, 2, 9, 9, 10, 10, 13, 13, 6, 6, 21, 15};
        // The sixteen values follow the leading word at offsets 4 to 64, which exactly fills the
        // 68-byte record.
        for (size_t i = 0; i < 16; ++i) room.emplace_back(4 + 4 * i, values[i]);
        sandbox_.WriteFile("program/data/btRoom.dat", Table(68, {Record(68, room)}));
        std::string field(40, '\0');
        // Nine characters are copied without a terminator; the zero-filled rest of the field ends
        // the string.
        std::memcpy(field.data(), "CAVE\\CAVE", 9);
        sandbox_.WriteFile("program/data/btField.dat", Table(40, {field}));
        quenlow::reset_record_tables();
        quenlow::data::game_data_reset();

        battle::btl_initialize(false, false);
        battle::battle_system_t& s = *battle::battle_system();
        s.load_raw_stratum(0, 1, quenlow::counted_string_t::from_cstr("cave"), 2, false);
        auto p = battle::unit::create_player(s, quenlow::find_unitinf(400), {1, 1}, 4);
        s.units.insert_or_assign(p->id, p);
        s.active_player = p;
        for (int32_t i = 0; i < 64; ++i) {
            // Enemies stand three cells apart, eight to a row: enemy 9 is at {5, 5} and enemy 63
            // at {23, 23}.
            auto e =
                battle::unit::create_enemy(s, quenlow::find_unitinf(500), {2 + 3 * (i % 8), 2 + 3 * (i / 8)},
                                           i % 8, battle::unit::kTypeEnemy, 1 + i % 5);
            s.units.insert_or_assign(e->id, e);
        }
        for (int32_t i = 0; i < 8; ++i) {
            // Floor objects go into lowers_index instead of units. Their rows, 1 and 3, fall
            // between the enemy rows 2, 5, 8 and so on, and x starts at 3, clear of the player at
            // {1, 1}.
            s.lowers_index.add(
                battle::unit::create_trap(s, quenlow::find_unitinf(800), {3 + 3 * i, 1}, i, 0, 3));
            s.lowers_index.add(battle::unit::create_litem(s, quenlow::find_unitinf(900), {3 + 3 * i, 3},
                                                          quenlow::data::item_t::make(900, 0)));
        }
    }
    // The sandbox is a member, so it is destroyed after this body and its files still exist while
    // the battle is released.
    ~BackupFloor() {
        battle::btl_release();
        quenlow::data::game_data_reset();
    }

    // Needs the battle that the constructor started; the finished bytes come from closing the root
    // scope.
    std::vector<uint8_t> Write() {
        quenlow::tagged_writer_t root = quenlow::tagged_writer_t::open_root_object();
        battle::btl_backup_data(*battle::battle_system(), root);
        return root.close_scope();
    }

private:
    testing_support::Sandbox sandbox_;
};

void BM_WriteBattleDocumentOf64Units(benchmark::State& state) {
    BackupFloor floor;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> document = floor.Write();
        // Sizes are summed per pass instead of assuming that each document has the same length.
        bytes += document.size();
        benchmark::DoNotOptimize(document.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteBattleDocumentOf64Units);

void BM_RestoreBattleOf64Units(benchmark::State& state) {
    BackupFloor floor;
    const std::vector<uint8_t> document = floor.Write();
    int64_t restored = 0;
    for (auto _ : state) {
        // The bytes are assigned afresh for each restore, so no pass depends on what the previous
        // one left there. This copy is part of the measured time.
        quenlow::data::game_data().battle_backup_bytes = document;
        restored += battle::btl_restore_pending() ? 1 : 0;
    }
    // A refused restore could return early and look fast, so the result is marked as an error
    // unless every iteration succeeded.
    if (restored != static_cast<int64_t>(state.iterations())) state.SkipWithError("a restore was refused");
    state.SetBytesProcessed(static_cast<int64_t>(document.size()) * state.iterations());
}
BENCHMARK(BM_RestoreBattleOf64Units);

}  // namespace
