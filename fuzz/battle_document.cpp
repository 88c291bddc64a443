// The battle state document of a saved game: a battle restored from it (floor,
// radar, units, floor objects, counters and effects) is written again and released.
// The record tables the seeds were made with are written once into the fuzz folder.
#include "battle/system/battle_document.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "battle/system/battle_backup.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_system.h"
#include "bench/battle_bench_fixture.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "fuzz/fuzz_support.h"
#include "olib/tagged_writer.h"

namespace {

using battle_bench::Record;

void WriteTable(const char* name, uint32_t record_size, const std::vector<std::string>& records) {
    const std::string image = battle_bench::Table(record_size, records);
    fuzz_support::WriteFile(std::string("program/data/") + name + ".dat",
                            reinterpret_cast<const uint8_t*>(image.data()), image.size());
}

// A unit kind with its base values.
std::string Unit(int32_t id, float hp, float stat) {
    std::string r = Record(76, {{0, id}, {4, -1}, {12, 1}, {16, 1}});
    const float base[4] = {hp, stat, stat, stat};
    std::memcpy(r.data() + 44, base, sizeof base);
    return r;
}

// The player, companion and enemy kinds, a trap and an item, one room layout and
// the "cave" field: what the seeds' battles were made of.
void WriteTables() {
    static bool written = false;
    if (written) return;
    written = true;
    fuzz_support::Folders();
    WriteTable("btUnit", 76,
               {Unit(400, 30, 5), Unit(500, 80, 10), Unit(501, 60, 9), Unit(600, 40, 8),
                Record(76, {{0, 800}, {12, 3}, {16, 1}}), Record(76, {{0, 900}, {12, 6}, {16, 1}})});
    std::vector<std::pair<size_t, int32_t>> room{{0, 1}};
    const int32_t values[16] = {5, 5, 1, 1, 2, 2, 9, 9, 10, 10, 13, 13, 6, 6, 21, 15};
    for (size_t i = 0; i < 16; ++i) room.emplace_back(4 + 4 * i, values[i]);
    WriteTable("btRoom", 68, {Record(68, room)});
    std::string field(40, '\0');
    std::memcpy(field.data(), "CAVE\\CAVE", 9);
    WriteTable("btField", 40, {field});
    quenlow::reset_record_tables();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteTables();
    quenlow::data::game_data().battle_backup_bytes.assign(data, data + size);
    if (quenlow::battle::btl_restore_pending()) {
        quenlow::tagged_writer_t root = quenlow::tagged_writer_t::open_root_object();
        quenlow::battle::btl_backup_data(*quenlow::battle::battle_system(), root);
        root.close_scope();
    }
    quenlow::battle::btl_release();
    return 0;
}
