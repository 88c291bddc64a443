// A battle's worth of figures: 64 articulated puppets (a 12-part figure each, spread
// over the screen) stepped and drawn every frame, with the main pass through their
// render contexts, untextured and textured. Time per frame is the iteration time.
#include <benchmark/benchmark.h>
#include <stb_image_write.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_device.h"
#include "olib/file_ids.h"
#include "platform/d3d/device.h"
#include "puppet/articulated/render_context.h"
#include "puppet/puppet.h"
#include "tests/support/sandbox.h"

namespace {

using namespace quenlow;

// Laid out below as 8 columns by 8 rows; the grid arithmetic on i assumes 8 to a row.
constexpr int kPuppets = 64;
constexpr int kParts = 12;

// The value goes in as raw markup, unescaped: the CELL keys rely on this to nest a map id and a
// cell name inside it. They and HIDE pass "none", since a cell name or a flag has nothing to
// interpolate.
std::string Key(int time, const std::string& value, const char* ip = "linear") {
    return "<key time=\"" + std::to_string(time) + "\" ipType=\"" + ip + "\"><value>" + value +
           "</value></key>";
}
std::string Attr(const char* tag, const std::string& keys) {
    return std::string("<attribute tag=\"") + tag + "\">" + keys + "</attribute>";
}

// A figure whose parts swing about their parents over a one-second "stand".
std::string Pack() {
    // Indexed by i % 6, so the 12 parts come to six "mix" and two each of "add", "mul" and "sub",
    // and blend modes change within every figure.
    static const char* kBlend[] = {"mix", "mix", "add", "mix", "mul", "sub"};
    std::string parts, animes;
    for (int i = 0; i < kParts; ++i) {
        const std::string name = "p" + std::to_string(i);
        // The parents form a binary tree: parts 1 and 2 hang from part 0, and part 11 from (11 -
        // 1) / 2 = 5. The root needs its own case, because (0 - 1) / 2 truncates to 0 and would
        // make it its own parent.
        parts += "<value><name>" + name + "</name><arrayIndex>" + std::to_string(i) +
                 "</arrayIndex><parentIndex>" + std::to_string(i == 0 ? -1 : (i - 1) / 2) +
                 "</parentIndex><type>normal</type><alphaBlendType>" + kBlend[i % 6] +
                 "</alphaBlendType><show>1</show></value>";
        // Parts sit three to a row, 4 units apart: part 11 gets x = 2 * 4 - 4 = 4 and y = 3 * 4 =
        // 12. Its rotation goes from 0 to 10 + 11 = 21 at frame 30 and is back at 0 on frame 59,
        // the last of the 60, so the loop closes without a jump.
        animes +=
            "<partAnime><partName>" + name + "</partName><attributes>" +
            Attr("CELL", Key(0, "<mapId>0</mapId><name>c" + std::to_string(i % 2) + "</name>", "none")) +
            Attr("HIDE", Key(0, "0", "none")) + Attr("POSX", Key(0, std::to_string(i % 3 * 4 - 4))) +
            Attr("POSY", Key(0, std::to_string(i / 3 * 4))) +
            Attr("ROTZ", Key(0, "0") + Key(30, std::to_string(10 + i)) + Key(59, "0")) +
            Attr("PRIO", Key(0, std::to_string(i))) + "</attributes></partAnime>";
    }
    // The name "stand" and the map name "cells.ssce" tie this text to the other files written by
    // the benchmark; mapId 0 in the CELL keys is the first entry of cellmapNames.
    return "<SpriteStudioAnimePack><name>fig</name><settings><sortMode>prio</sortMode></"
           "settings><Model><partList>" +
           parts +
           "</partList></Model><cellmapNames><value>cells.ssce</value></"
           "cellmapNames><animeList><anime><name>stand"
           "</name><settings><fps>60</fps><frameCount>60</frameCount></settings><partAnimes>" +
           animes + "</partAnimes></anime></animeList></SpriteStudioAnimePack>";
}

// A scene that keeps only what is to be drawn. Step nodes and shadows are dropped, so the timing
// loop steps each puppet itself and draws the list directly.
class Scene : public puppet::scene_i {
public:
    void add_step(const std::shared_ptr<advancer::node_t>&) override {}
    void add_render(const std::shared_ptr<render::node_t>& n) override { list.add(n); }
    void count_resort() override { list.count_resort(); }
    void add_shadow_batch(const std::shared_ptr<core::ROUND_SHADOW::shadow_t>&) override {}
    render::list_t list;
};

// A cell map of two 8 × 8 cells as a game's figure has them: a clear rim, a
// half-clear band and an opaque middle.
std::string CellsPng() {
    std::vector<uint8_t> rgba(16 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // Both cells get the same alpha pattern, since x is folded to 0..7; only the green
            // channel, which runs on across the picture, tells them apart.
            const int cx = x % 8;
            const bool rim = cx == 0 || cx == 7 || y == 0 || y == 7;
            uint8_t* p = &rgba[static_cast<size_t>(y * 16 + x) * 4];
            p[0] = 0xE0, p[1] = static_cast<uint8_t>(x * 16), p[2] = 0x40;
            // The rim is tested first, so the ends of row 6 stay clear. Each cell has 28 clear
            // pixels, 6 in the band and 30 opaque.
            p[3] = rim ? 0 : y == 6 ? 0x40 : 0xFF;
        }
    std::string out;
    // The writer may hand over the PNG in several pieces, so the callback appends. The last
    // argument is the row stride, 16 pixels of 4 bytes.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<size_t>(size));
        },
        &out, 16, 8, 4, rgba.data(), 16 * 4);
    return out;
}

// Untextured parts (the cell map's picture missing) draw flat white quads; textured
// ones are drawn with the alpha test the field sets for its cut-out pictures.
void StepAndDraw64ArticulatedPuppets(benchmark::State& state, bool textured) {
    // Declared first so that the folder outlives the puppets that load from it.
    testing_support::Sandbox sandbox;
    InstallFileIdTables();
    if (!bench::OpenBenchDevice(state, d3d::Format::D24S8)) return;
    sandbox.WriteFile(
        "program/articulated/fig.sspj",
        "<SpriteStudioProject><cellmapNames><value>cells.ssce</value></cellmapNames><animepackNames>"
        "<value>fig.ssae</value></animepackNames></SpriteStudioProject>");
    sandbox.WriteFile(
        "program/articulated/cells.ssce",
        "<SpriteStudioCellMap><name>cells</name><imagePath>cells.png</imagePath><cells><cell><name>c0"
        "</name><pos>0 0</pos><size>8 8</size></cell><cell><name>c1</name><pos>8 0</pos><size>8 8"
        "</size></cell></cells></SpriteStudioCellMap>");
    sandbox.WriteFile("program/articulated/fig.ssae", Pack());
    // The cell map names cells.png in both runs; leaving the file out is all that makes a run
    // untextured.
    if (textured) sandbox.WriteFile("program/articulated/cells.png", CellsPng());
    {
        // This block ends the life of the puppets and the scene before the device is closed below
        // it.
        auto scene = std::make_shared<Scene>();
        std::vector<std::unique_ptr<puppet::puppet_t>> handles;
        for (int i = 0; i < kPuppets; ++i) {
            // create() is given the address of the handle it fills. Holding each handle by
            // unique_ptr keeps that address fixed while the vector grows.
            auto h = std::make_unique<puppet::puppet_t>();
            *h = puppet::implement_t::create(h.get(), scene, 'A', counted_string_t::from_cstr("fig"), 1.0f,
                                             false, false);
            (*h)->base_position = {static_cast<float>(i % 8) - 3.5f, 0, static_cast<float>(i / 8) * 0.5f};
            (*h)->scale = 8;
            // Puppet 10, for example, stands at x = 2 - 3.5 = -1.5 and z = 1 * 0.5 = 0.5.
            handles.push_back(std::move(h));
        }
        D3D_SetViewport({0, 0, 1280, 720, 0, 1});
        D3D_SetView({0, 3, -8}, {0, 0.5f, 0}, {0, 1, 0});
        D3D_SetProjection(d3d::kPi / 4, 1280.0f / 720.0f, 1, 50);
        D3D_UpdateScreenTransform();
        articulated::ViewSnapshot view;
        // Taken after the viewport, camera and projection are set; the same view then serves every
        // frame.
        view.Capture();
        d3d::Device* device = D3DDevice();
        if (textured) {
            device->SetRenderState(d3d::rs::kAlphaTestEnable, 1);
            device->SetRenderState(d3d::rs::kAlphaFunc, d3d::cmp::kGreaterEqual);
        }
        // Read after loading and set-up, so that the reported counts cover the timed frames only.
        const d3d::frame_counters_t before = bench::DeviceCountsNow();
        for (auto _ : state) {
            device->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer | d3d::kClearStencil, 0xFF000000,
                          1, 0);
            // One sixtieth of a second is one frame of the 60 fps animation, so 60 iterations play
            // "stand" through once.
            for (auto& h : handles) (*h)->step(1.0 / 60);
            scene->list.draw({&view}, {1});
            device->Present(nullptr, nullptr, nullptr, nullptr);
        }
        bench::ReportDeviceCounts(state, before);
        state.counters["puppets"] = kPuppets;
    }
    // Reached only after the counts are reported, which belongs to the time the device is open.
    g_d3d_app.reset();
}
void BM_StepAndDraw64ArticulatedPuppets(benchmark::State& state) {
    StepAndDraw64ArticulatedPuppets(state, false);
}
BENCHMARK(BM_StepAndDraw64ArticulatedPuppets)->Unit(benchmark::kMillisecond);

void BM_StepAndDraw64TexturedPuppets(benchmark::State& state) {
    StepAndDraw64ArticulatedPuppets(state, true);
}
BENCHMARK(BM_StepAndDraw64TexturedPuppets)->Unit(benchmark::kMillisecond);

}  // namespace
