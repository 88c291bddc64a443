// Drawing a screenful of text: 2,000 glyphs (ASCII and kana, with colour mark-up)
// per frame on the real device, once every glyph is in the cache. The CPU time per
// iteration is the time one frame of such text costs the main thread.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_device.h"
#include "graphics/d3d_app.h"
#include "graphics/d3d_font.h"
#include "graphics/font_faces.h"
#include "platform/os/text.h"

namespace {

std::string Sjis(const char* utf8) {
    std::string out;
    platform::os::WideToMultiByte(932, platform::os::WideFromUtf8(utf8), out);
    return out;
}

void BM_DrawScreenOfText(benchmark::State& state) {
    if (!bench::OpenBenchDevice(state, d3d::Format::Unknown)) return;
    FontDesc desc = FacePresets()[1].records[0];
    desc.lf.lfHeight = 16;
    D3DFont* font = nullptr;
    D3DFont::New(&font, &desc, 0);
    // 40 lines of 50 glyphs: 30 ASCII and 20 kana, one colour change each.
    const std::string kana = Sjis("あいうえおかきくけこさしすせそたちつてと");
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back("[ffc080]Line " + std::to_string(100 + i) + ": the quick brown fox[]" + kana);
    d3d::Device* device = D3DDevice();
    device->SetRenderState(d3d::rs::kAlphaBlendEnable, 1);
    device->SetRenderState(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
    device->SetRenderState(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
    device->SetTextureStageState(0, d3d::tss::kAlphaOp, d3d::top::kModulate);
    auto frame = [&] {
        device->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        for (size_t i = 0; i < lines.size(); ++i)
            font->Draw(8, static_cast<int32_t>(8 + 17 * i), nullptr, 0, lines[i].data(),
                       lines[i].data() + lines[i].size());
        device->EndScene();
    };
    frame();  // fills the glyph cache
    const d3d::frame_counters_t before = bench::DeviceCountsNow();
    for (auto _ : state) frame();
    bench::ReportDeviceCounts(state, before);
    state.counters["glyphs_per_frame"] = 2000;
    FreeAllFonts();
    g_d3d_app.reset();
}
BENCHMARK(BM_DrawScreenOfText)->Unit(benchmark::kMillisecond);

}  // namespace
