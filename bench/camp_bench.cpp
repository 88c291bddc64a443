// Sorting a list of 1,000 items with the camp's organize order (key 110) and by name
// (key 113): kinds, stacks, equipment worn by the player and by companions, and
// unidentified items mixed. Each iteration sorts a fresh copy of the shuffled list.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "camp/itemlike/sort_items.h"
#include "data/items.h"
#include "data/record_types.h"
#include "olib/xorshift.h"

namespace camp_bench {

using quenlow::data::item_t;

// Each item's info points into records, so that vector must not be resized once items exist.
// Moving the fixture keeps the pointers valid; a copy's items would still point into the
// original's records.
struct fixture_t {
    std::vector<quenlow::info::unitinf_t> records;
    std::vector<item_t> items;
};

// Built on first use and shared by both benchmarks, so they sort the same list.
const fixture_t& fixture() {
    static const fixture_t made = [] {
        fixture_t f;
        f.records.resize(64);
        for (int32_t r = 0; r < 64; ++r) {
            quenlow::info::unitinf_t& rec = f.records[static_cast<std::size_t>(r)];
            std::fill(std::begin(rec.raw), std::end(rec.raw), uint8_t{0});
            const int32_t kind = 6 + r % 5;
            // The low bits hold the index, making each id unique: record 7 has kind 8 and id
            // 0x08000007.
            rec.write_i32(0, (kind << 24) | r);
            rec.write_i32(8, r % 7);
            rec.write_i32(12, kind);
            rec.write_i32(24, kind == 7 ? 1 << (r % 5) : 9);
            rec.write_i32(64, r);
            rec.write_i32(68, r % 3 == 0 ? 0 : 1);
        }
        // The fixed seed repeats the same list in every run.
        Xorshift::xorshift_t<64> engine(0x1234567887654321ull);
        for (int32_t i = 0; i < 1000; ++i) {
            const quenlow::info::unitinf_t& rec = f.records[engine() % f.records.size()];
            item_t item;
            item.id = rec.read_i32(0);
            item.info = &rec;
            const int32_t kind = rec.read_i32(12);
            // Kinds 7 to 9 get a flag and, about one time in four, an owner from 201 to 203; the
            // sort is called with 201. Other kinds get a stack of 1 to 9.
            if (kind >= 7 && kind <= 9) {
                item.flags = 0x1;
                item.owner = engine() % 4 == 0 ? 201 + static_cast<int32_t>(engine() % 3) : 0;
            } else {
                item.stack = 1 + static_cast<int32_t>(engine() % 9);
            }
            item.flags |= engine() % 5 == 0 ? 0x08u : 0x10u;
            f.items.push_back(item);
        }
        return f;
    }();
    return made;
}

void sort_with(benchmark::State& state, int32_t key) {
    const fixture_t& f = fixture();
    for (auto _ : state) {
        // Sorting in place would hand later iterations an already sorted list, so each one starts
        // from a copy, whose cost is included in the time.
        std::vector<item_t> items = f.items;
        quenlow::camp::sort_items(items, key, 201, {10, 10, 10, 10});
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.items.size()));
}

void BM_SortItemsDefault(benchmark::State& state) {
    sort_with(state, 110);
}
BENCHMARK(BM_SortItemsDefault);

void BM_SortItemsByName(benchmark::State& state) {
    sort_with(state, 113);
}
BENCHMARK(BM_SortItemsByName);

}  // namespace camp_bench
