// A mesh whose vertex declaration holds many elements, read from a binary .x file:
// tangents and binormals taken in turn, against as many texture-coordinate sets and
// as many elements the reader passes over. The time per element should stay flat
// from the smallest declaration to the largest.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d/mesh.h"
#include "platform/d3d/mesh_hierarchy.h"
#include "tests/graphics/x_writer.h"

namespace x_declaration_bench {

namespace d3d = platform::d3d;
using xwriter::I;

enum class kind_t { tangents, texture_sets, passed_over };

// One triangle whose declaration holds `elements` three-float elements of `kind`.
std::vector<uint8_t> File(kind_t kind, int64_t elements) {
    xwriter::Node mesh{"Mesh", "Wide", {I(3)}, {}, {}};
    for (const double v : {0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0}) mesh.data.push_back(xwriter::F(v));
    mesh.data.insert(mesh.data.end(), {I(1), I(3), I(0), I(1), I(2)});
    xwriter::Node decl{"DeclData", "", {I(elements)}, {}, {}};
    for (int64_t e = 0; e < elements; ++e) {
        const d3d::DeclUsage usage = kind == kind_t::tangents
                                         ? (e % 2 ? d3d::DeclUsage::Binormal : d3d::DeclUsage::Tangent)
                                     : kind == kind_t::texture_sets ? d3d::DeclUsage::TexCoord
                                                                    : d3d::DeclUsage::BlendWeight;
        const int64_t index = kind == kind_t::texture_sets ? e % 8 : 0;
        decl.data.insert(decl.data.end(), {I(2), I(0), I(static_cast<int64_t>(usage)), I(index)});
    }
    const int64_t values = 3 * 3 * elements;
    decl.data.push_back(I(values));
    for (int64_t v = 0; v < values; ++v) decl.data.push_back(I(0x3F800000));  // 1.0f
    mesh.children.push_back(decl);
    xwriter::Writer w;
    w.nodes.push_back(mesh);
    return w.Write(xwriter::Encoding::Binary, false);
}

void BM_ReadDeclaration(benchmark::State& state, kind_t kind) {
    const std::vector<uint8_t> bytes = File(kind, state.range(0));
    for (auto _ : state) {
        std::shared_ptr<d3d::Mesh> mesh;
        std::vector<d3d::MeshMaterial> materials;
        if (d3d::Failed(d3d::LoadMeshFromX(bytes.data(), bytes.size(), 0, &mesh, &materials, nullptr))) {
            state.SkipWithError("the mesh did not load");
            break;
        }
        benchmark::DoNotOptimize(mesh.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK_CAPTURE(BM_ReadDeclaration, tangents, kind_t::tangents)
    ->RangeMultiplier(4)
    ->Range(1024, 65536)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadDeclaration, texture_sets, kind_t::texture_sets)
    ->RangeMultiplier(4)
    ->Range(1024, 65536)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadDeclaration, passed_over, kind_t::passed_over)
    ->RangeMultiplier(4)
    ->Range(1024, 65536)
    ->Unit(benchmark::kMillisecond);

}  // namespace x_declaration_bench
