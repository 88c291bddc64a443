// Skinning 32 characters of 2,000 vertices each: through the worker pool against
// one thread doing them in turn.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/d3d_object.h"
#include "graphics/mesh_jobs.h"
#include "tests/graphics/mesh_probe.h"
#include "tests/graphics/x_writer.h"

namespace {

// Each character is a load of its own from the same model file.
constexpr int kCharacters = 32;

// 25 × 20 quads (2,000 vertices), 20 bones, written once below the temporary folder.
std::vector<D3DObject*> Characters() {
    // The objects stay loaded for the whole run, so the second benchmark reuses those of the
    // first. An empty list counts as not loaded yet, and the next call tries again.
    static std::vector<D3DObject*> objects;
    if (!objects.empty()) return objects;
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/quenlow_bench_grid.x";
    const auto bytes = xwriter::GridModel(25, 20, 20).Write(xwriter::Encoding::Binary, false);
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out before the loads below read them.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    for (int i = 0; i < kCharacters; ++i) {
        D3DObject* o = nullptr;
        // A failed load keeps the objects made so far; both benchmarks count objects.size(), not
        // kCharacters.
        if (d3d::Failed(D3DObject::NewFromFile(&o, path.c_str()))) break;
        o->UpdateTransform(0);
        objects.push_back(o);
    }
    std::remove(path.c_str());
    return objects;
}

void BM_SkinOneThread(benchmark::State& state) {
    const auto objects = Characters();
    for (auto _ : state)
        for (D3DObject* o : objects) UpdateSkinnedMeshNow(o->root_frame()->container());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));
}
BENCHMARK(BM_SkinOneThread)->Unit(benchmark::kMillisecond);

void BM_SkinThroughPool(benchmark::State& state) {
    const auto objects = Characters();
    for (auto _ : state) {
        ++MeshJobBatchDepth();
        for (D3DObject* o : objects) QueueMeshJob(o, o->root_frame()->container());
        --MeshJobBatchDepth();
        // Waiting inside the loop makes an iteration cover the finished skinning, not just the
        // queueing.
        WaitMeshJobs();
    }
    state.counters["workers"] = MeshWorkerCount();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));
}
// Timed by the wall clock, because the default CPU time is the main thread's and would leave out
// the workers.
BENCHMARK(BM_SkinThroughPool)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
