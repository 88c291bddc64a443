// A busy menu screen on the real device: six framed windows with blurred backdrops,
// cursor bars and scroll bars, and 200 lines of outlined text, drawn through the
// widget registry once per iteration. The CPU time per iteration is what one such
// frame costs the main thread. The pictures are the sample game's (game/bmp).
// QUENLOW_BENCH_SNAPSHOT=<file.png> saves the last frame. A long grid menu measures
// what scrolling a list costs per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_device.h"
#include "graphics/d3d_app.h"
#include "graphics/d3d_font.h"
#include "menu/appearance.h"
#include "menu/bar_appearances.h"
#include "menu/box_text.h"
#include "menu/frame_appearance.h"
#include "menu/menu2.h"
#include "menu/widgets.h"
#include "olib/file_ids.h"
#include "platform/d3d/image.h"

namespace {

class window_t : public menu2::CWidget {
public:
    window_t(float x, float y, float w, float h, int lines, std::shared_ptr<D3DFont> font)
        : font_(std::move(font)) {
        param_.SetPosition(x, y);
        frame_.SetSize({w, h});
        frame_.blurred_backdrop = 1;
        cursor_.SetSize({w - 24, 20});
        const float anchors[4] = {1, 1, 1, 1};
        bar_ = std::make_unique<menu2::CStandardScrollBarAppearance>(0, h - 16, static_cast<int32_t>(w - 6),
                                                                     8, anchors);
        bar_->page = 0.3f;
        bar_->value = 40;
        for (int i = 0; i < lines; ++i) {
            auto box = std::make_unique<menu2::text_box_t>();
            box->x = x + 8;
            box->y = y + 4 + 19.0f * static_cast<float>(i);
            box->width = w - 24;
            box->height = 19;
            box->style.flags = i % 3 == 0 ? menu2::kAlignCentre : menu2::kAlignTop;
            boxes_.push_back(std::move(box));
            texts_.push_back("[ffe080]Item " + std::to_string(100 + i) + "[] Potion of the long road");
        }
    }
    void Draw(bool stencil_pass) override {
        frame_.no_blur = stencil_pass ? 1 : 0;
        frame_.Draw(param_);
        if (stencil_pass) return;
        menu2::DrawParam at = param_;
        at.SetPosition(param_.x + 8, param_.y + 4 + 19.0f * 2);
        cursor_.Draw(at);
        bar_->Draw(param_);
        for (size_t i = 0; i < boxes_.size(); ++i)
            menu2::DrawBoxText(*boxes_[i], font_.get(), 0xFFFFFFFFu, 0xFF101830u, nullptr, texts_[i].c_str(),
                               -1);
    }
    uint32_t Input(const menu2::input_event_t&, uint32_t) override { return 0; }

private:
    std::shared_ptr<D3DFont> font_;
    menu2::DrawParam param_;
    menu2::CStandardFrameAppearance frame_;
    menu2::CStandardCursorAppearance cursor_;
    std::unique_ptr<menu2::CStandardScrollBarAppearance> bar_;
    std::vector<std::unique_ptr<menu2::text_box_t>> boxes_;
    std::vector<std::string> texts_;
};

// Opens the device of a 1280 × 720 screen for one benchmark and closes it again.
class bench_device_t {
public:
    explicit bench_device_t(benchmark::State& state) {
        setenv("QUENLOW_PROGRAM_DIR", QUENLOW_SAMPLE_GAME, 1);
        InstallFileIdTables();
        if (!bench::OpenBenchDevice(state, d3d::Format::D24S8)) return;
        GDIPLUS::Initialize();
        device = D3DDevice();
        device->SetRenderState(d3d::rs::kLighting, 0);
        device->SetTextureStageState(0, d3d::tss::kAlphaOp, d3d::top::kModulate);
    }
    ~bench_device_t() {
        if (!device) return;
        menu2::ReleaseFramePictures();
        FreeAllFonts();
        g_d3d_app.reset();
    }
    bench_device_t(const bench_device_t&) = delete;
    bench_device_t& operator=(const bench_device_t&) = delete;

    // One frame of the widget registry: update, then draw everything.
    void Frame() {
        device->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer | d3d::kClearStencil, 0xFF306048,
                      1.0f, 0);
        device->BeginScene();
        menu2::CWidgets::GetInstance().Update(1.0 / 60);
        menu2::CWidgets::GetInstance().DrawAll();
        device->EndScene();
    }
    void Snapshot() {
        if (const char* snapshot = std::getenv("QUENLOW_BENCH_SNAPSHOT")) {
            std::shared_ptr<d3d::Surface> back;
            device->GetBackBuffer(0, 0, &back);
            d3d::SaveSurfaceToFile(snapshot, d3d::ImageFileFormat::Png, back.get(), nullptr);
        }
    }

    d3d::Device* device = nullptr;
};

void BM_DrawBusyMenuScreen(benchmark::State& state) {
    bench_device_t bench(state);
    if (!bench.device) return;
    std::shared_ptr<D3DFont> font = D3DFont::MakeShared(16, 1, false, 0, NAN);
    // Six windows of 200 lines in all; each later one in a group of its own.
    std::vector<std::shared_ptr<window_t>> windows;
    const int lines[6] = {34, 34, 33, 33, 33, 33};
    for (int i = 0; i < 6; ++i) {
        const float x = 30.0f + 205.0f * static_cast<float>(i), y = 20.0f + 10.0f * static_cast<float>(i % 2);
        windows.push_back(
            std::make_shared<window_t>(x, y, 220, 19.0f * static_cast<float>(lines[i]) + 8, lines[i], font));
        if (i > 0) menu2::CWidgets::GetInstance().NewTopGroup(windows.back().get());
    }
    bench.Frame();  // fills the glyph cache and loads the pictures
    const d3d::frame_counters_t before = bench::DeviceCountsNow();
    for (auto _ : state) bench.Frame();
    bench::ReportDeviceCounts(state, before);
    state.counters["text_lines"] = 200;
    bench.Snapshot();
}
BENCHMARK(BM_DrawBusyMenuScreen)->Unit(benchmark::kMillisecond);

// A grid menu of many rows showing 20 of them, scrolled one row further every frame:
// only the visible cells are visited, so the cost does not grow with the list.
void BM_DrawLongGridMenu(benchmark::State& state) {
    bench_device_t bench(state);
    if (!bench.device) return;
    auto menu = std::make_shared<menu2::CMenu2>(menu2::vec2_t{400, 100}, menu2::vec2_t{480, 480}, nullptr);
    menu->SetFont(20, 0.0f);
    for (int64_t k = 0; k < state.range(0); ++k)
        menu->AddItem(menu2::CMenu2Item(0, "Item " + std::to_string(k) + " of the long list"));
    int32_t row = 0;
    bench.Frame();
    const d3d::frame_counters_t before = bench::DeviceCountsNow();
    for (auto _ : state) {
        row = (row + 1) % static_cast<int32_t>(state.range(0));
        menu->SelectItem({0, row}, true);
        bench.Frame();
    }
    bench::ReportDeviceCounts(state, before);
    bench.Snapshot();
}
BENCHMARK(BM_DrawLongGridMenu)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
