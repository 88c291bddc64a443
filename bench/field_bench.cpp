// One frame of the sample cave drawn by the field map with every pass: the pool's
// reflection, the walls' shadow map and the glare, on a 1280 × 720 screen; a walker's
// move over a large collision mesh.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_device.h"
#include "field/collision.h"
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

// A walker wandering a floor of 64 × 64 cells with a pillar every fourth cell: one
// move of a frame (two steps of a walker of radius 0.1), sliding along the pillars.
void BM_CollisionWalk(benchmark::State& state) {
    constexpr int kCells = 64;
    std::vector<d3d::Vector3> points;
    std::vector<uint32_t> indices;
    for (int x = 0; x < kCells; ++x)
        for (int z = 0; z < kCells; ++z) {
            if (x % 4 == 2 && z % 4 == 2) continue;
            const uint32_t b = static_cast<uint32_t>(points.size());
            const float fx = static_cast<float>(x), fz = static_cast<float>(z);
            points.insert(points.end(), {{fx, 0, fz}, {fx, 0, fz + 1}, {fx + 1, 0, fz + 1}, {fx + 1, 0, fz}});
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(b + i);
        }
    std::shared_ptr<d3d::Mesh> mesh;
    d3d::Mesh::Create(static_cast<uint32_t>(indices.size() / 3), static_cast<uint32_t>(points.size()), 0,
                      d3d::fvf::kXyz, &mesh);
    std::copy(points.begin(), points.end(), reinterpret_cast<d3d::Vector3*>(mesh->vertices()));
    mesh->indices() = indices;
    mesh->SortByAttribute();
    d3d::MeshMaterial white;
    white.material.diffuse = {1, 1, 1, 1};
    field::Collision collision;
    collision.SetCollisionFromMesh(*mesh, &white, 1);
    field::GroundWalker walker;
    field::PlaceOnCollision(&collision, &walker, {0.5f, 0, 0.5f});
    uint32_t frame = 0;
    double lost = 0;
    for (auto _ : state) {
        // Turns slowly, so that the walker runs into pillars and the room's walls.
        const float angle = static_cast<float>(frame++ % 720) * (d3d::kPi / 360.0f) * 3.0f;
        const d3d::Vector3 move = {std::cos(angle) * 0.15f, 0, std::sin(angle) * 0.15f};
        lost += field::MoveOnCollision(&collision, &walker, move) < 0 ? 1 : 0;
    }
    state.counters["lost"] = lost;
    state.counters["faces"] = static_cast<double>(collision.face_count());
}
BENCHMARK(BM_CollisionWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
