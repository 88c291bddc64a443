// The title cursor's links between its items: random layouts on the screen and
// scattered over a large area, stacks of cells on a few spots, cells along one
// diagonal (where no item has another in its band across a direction), records of
// cells laid on one diagonal and cells on the two arms of a V (where most bands hold
// nothing, and some hold a cell of the other arm), at 1,024 and 4,096 cells. The
// time per cell should stay near flat from the smaller size to the larger.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "system/title/title_state.h"

namespace title_cursor_bench {

namespace t = quenlow::system::title;

enum class kind_t { random, scattered, stacked, diagonal, diagonal_records, v };

void Add(t::CTitleState& state, int32_t x, int32_t y, int32_t width, int32_t height, int32_t result) {
    auto item = std::make_unique<t::CTitleItem>();
    item->screen = {x, y, x + width, y + height};
    item->left_result = result;
    state.items.push_back(std::move(item));
}

// `cells` clickable items laid out as `kind` says, in records of 256 cells as a
// layout file gives them.
void Fill(t::CTitleState& state, kind_t kind, int32_t cells) {
    uint32_t seed = 0x2545F491u;
    const auto next = [&seed](uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 8) % below);
    };
    for (int32_t n = 0; n < cells; ++n) {
        const int32_t record = n / 256, k = n % 256;
        switch (kind) {
            case kind_t::random:
                Add(state, next(1280), next(720), 8 + next(64), 8 + next(40), n);
                break;
            case kind_t::scattered:
                // As random, over 100,000 × 100,000: a band holds few cells, far apart.
                Add(state, next(100000), next(100000), 8 + next(64), 8 + next(40), n);
                break;
            case kind_t::stacked: {
                // Each record's 16 × 16 grid drawn along its diagonal: 16 spots of up to
                // 31 cells; the records' cells differ in size about the same centres.
                const int32_t half = 8 + record % 16;
                const int32_t at = 40 * std::max(k % 16, k / 16) + 20 - half;
                Add(state, at, at, 2 * half, 2 * half, n);
                break;
            }
            case kind_t::diagonal: {
                // One cell a spot on one diagonal, none touching: no item has another
                // across any direction, so every link comes from the half plane.
                const int32_t at = 3 * n;
                Add(state, at, at, 2, 2, n);
                break;
            }
            case kind_t::diagonal_records: {
                // Records of 256 cells laid on one diagonal a pixel apart.
                const int32_t at = 4 * k + record;
                Add(state, at, at, 2, 2, n);
                break;
            }
            case kind_t::v: {
                // Two diagonal arms from one point: down to the left and down to the right,
                // the arms' cells alternating in the list.
                const int32_t step = 3 * (n / 2), x = n % 2 ? 4000 + step : 4000 - step;
                Add(state, x, step, 2, 2, n);
                break;
            }
        }
    }
}

void BM_TitleCursorLinks(benchmark::State& bench, kind_t kind) {
    t::CTitleState state;
    Fill(state, kind, static_cast<int32_t>(bench.range(0)));
    for (auto _ : bench) {
        state.BuildCursorLinks();
        benchmark::DoNotOptimize(state.cursor.entries.data());
    }
    bench.SetItemsProcessed(bench.iterations() * bench.range(0));
}

BENCHMARK_CAPTURE(BM_TitleCursorLinks, random, kind_t::random)->Arg(1024)->Arg(4096);
BENCHMARK_CAPTURE(BM_TitleCursorLinks, scattered, kind_t::scattered)->Arg(1024)->Arg(4096);
BENCHMARK_CAPTURE(BM_TitleCursorLinks, stacked, kind_t::stacked)->Arg(1024)->Arg(4096);
BENCHMARK_CAPTURE(BM_TitleCursorLinks, diagonal, kind_t::diagonal)->Arg(1024)->Arg(4096);
BENCHMARK_CAPTURE(BM_TitleCursorLinks, diagonal_records, kind_t::diagonal_records)->Arg(1024)->Arg(4096);
BENCHMARK_CAPTURE(BM_TitleCursorLinks, v, kind_t::v)->Arg(1024)->Arg(4096);

}  // namespace title_cursor_bench
