// One frame of the sample cave drawn by the field map with every pass: the pool's
// reflection, the walls' shadow map and the glare, on a 1280 × 720 screen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_device.h"
#include "field/field_extend.h"
#include "field/field_map.h"
#include "field/field_settings.h"
#include "field/normal_map_program.h"
#include "field/shadow_map.h"
#include "field/xfile_extend.h"
#include "olib/file_ids.h"

namespace {

namespace field = quenlow::field;

// A room of 9 × 7 cells: stone and pool floor tiles inside a ring of walls.
std::vector<std::shared_ptr<field::CModel>> LayCave(field::CFieldMap& map) {
    std::vector<std::shared_ptr<field::CModel>> models;
    const auto lay = [&](const char* piece, int x, int z) {
        const std::string path = std::string("mesh\\map\\cave\\") + piece + ".x";
        const auto text = field::LoadMaterialExtension(path.c_str());
        d3d::Matrix at;
        d3d::MatrixTranslation(&at, 5.0f * static_cast<float>(x), 0, -5.0f * static_cast<float>(z));
        if (auto model = map.Load(path.c_str(), text.get(), nullptr, &at, false)) models.push_back(model);
    };
    for (int z = -3; z <= 3; ++z)
        for (int x = -4; x <= 4; ++x) {
            const bool wall = z == -3 || z == 3 || x == -4 || x == 4;
            lay(wall ? "cave_01a" : ((x + z) % 3 == 0 ? "cave_05b" : "cave_05a"), x, z);
        }
    return models;
}

void BM_CaveFrameEveryPass(benchmark::State& state) {
    setenv("QUENLOW_PROGRAM_DIR", QUENLOW_SAMPLE_GAME, 1);
    InstallFileIdTables();
    if (!bench::OpenBenchDevice(state, d3d::Format::D24S8)) return;
    field::RegisterNormalMapProgram();
    field::RegisterShadowMapProgram();
    {
        field::CFieldMap map;
        field::SFieldExtend description;
        field::LoadFieldDescription(description, "mesh\\map\\cave\\cave_env.txt");
        map.description = description;
        const auto models = LayCave(map);
        D3D_SetView({0, 45, -40}, {0, 0, 0}, {0, 1, 0});
        D3D_SetProjection(0.45f, 16.0f / 9.0f, 1.0f, 2000.0f);
        description.ApplyLights();
        description.ApplyAmbient();
        description.ApplyFog();
        d3d::Device* device = D3DDevice();
        // The first frame makes the targets and compiles the programs.
        map.draw([](int32_t, int32_t) {});
        const d3d::frame_counters_t before = bench::DeviceCountsNow();
        for (auto _ : state) {
            device->BeginScene();
            map.draw([](int32_t, int32_t) {});
            device->EndScene();
            device->Present(nullptr, nullptr, nullptr, nullptr);
        }
        bench::ReportDeviceCounts(state, before);
        const uint32_t flags = field::FieldState().field_flags;
        state.counters["reflect"] = (flags & field::field_flag::kReflect) != 0;
        state.counters["shadow"] = field::ShadowMap() != nullptr;
        state.counters["glare"] = static_cast<bool>(field::FieldState().glare);
    }
    g_d3d_app.reset();
}
BENCHMARK(BM_CaveFrameEveryPass)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
