// A full heads-up display frame of the dungeon screen on the real device: every HUD
// node of the battle core's draw list, that is the radar's centred map of a 40 x 30
// floor with 64 markers of every kind and their rings, the message log with five
// lines, the player, MP, TP, DP, floor and caption panels and two companion panels. The core advances one
// 60th of a second per iteration, so rings come and go as in play. The CPU time per iteration is what one
// such frame costs the main thread.
#include <benchmark/benchmark.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/actors/facade.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/radar.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/rogue_generators.h"
#include "bench/bench_device.h"
#include "data/record_tables.h"
#include "engine/core.h"
#include "engine/has_3d.h"
#include "graphics/d3d_app.h"
#include "olib/file_ids.h"
#include "tests/support/sandbox.h"

namespace {

namespace Interface = quenlow::Interface;
namespace stratum = quenlow::stratum;

// One "btActor" record table of a single plain record 1.
std::string ActorTable() {
    std::string record(96, '\0');
    const int32_t id = 1, kind = 'm', number = 1;
    const float size = 1.0f, nan = std::nanf("");
    std::memcpy(record.data(), &id, 4);
    std::memcpy(record.data() + 4, &kind, 4);
    std::memcpy(record.data() + 8, &number, 4);
    std::memcpy(record.data() + 56, &size, 4);
    std::memcpy(record.data() + 76, &nan, 4);
    std::memcpy(record.data() + 80, &nan, 4);
    const uint32_t header[3] = {16 + 96, 96, 1};
    std::string image = "FLD1";
    image.append(reinterpret_cast<const char*>(header), sizeof header);
    return image + record;
}

// The radar atlas: a 32 x 32 picture of four soft discs.
std::string AtlasPng() {
    std::vector<uint8_t> rgba(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float dx = static_cast<float>(x % 16) - 7.5f, dy = static_cast<float>(y % 16) - 7.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            uint8_t* p = &rgba[(y * 32 + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = d < 7.5f ? static_cast<uint8_t>(255.0f * (1.0f - d / 7.5f * 0.5f)) : 0;
        }
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int n) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), n);
        },
        &out, 32, 32, 4, rgba.data(), 32 * 4);
    return out;
}

class hud_frame_t {
public:
    explicit hud_frame_t(benchmark::State& state) {
        InstallFileIdTables();
        quenlow::reset_record_tables();
        sandbox_.WriteFile("program/data/btActor.dat", ActorTable());
        sandbox_.WriteFile("program/bmp/battle/radar.png", AtlasPng());
        if (!bench::OpenBenchDevice(state, d3d::Format::Unknown)) return;
        if (!holder_.create({}, nullptr, nullptr, quenlow::ROGUE::CreateOpenMap{38, 28})) {
            state.SkipWithError("no floor");
            return;
        }
        holder_.radar->radar_reveal_all();
        Interface::install_cockpit();
        layer3d_ = std::make_unique<quenlow::core::has_3d_t>();
        core_ = quenlow::make_pre_shared<quenlow::core::core_t>(layer3d_.get());
        facade_ = Interface::make_facade(core_.get(), nullptr);
        cockpit_ = static_cast<Interface::cockpit_t*>(facade_->implement->cockpit.get());
        cockpit_->floor_source = [this] { return holder_.floor.get(); };
        for (int32_t i = 0; i < 64; ++i) {
            Interface::unit_actor_init_t init;
            init.unit = i + 1;
            init.record_key = 1;
            init.cell = {2 + (i % 8) * 4, 2 + (i / 8) * 3};
            auto actor = facade_->implement->add_actor(&init);
            if (!actor) continue;
            actor->marker_kind = 1 + i % 13;
            actor->marker_shown = true;
        }
        cockpit_->open_radar(3);
        // Every standing panel, two companions under the DP panel, a caption.
        cockpit_->create_panels(1, 12, {83, 20, 50}, {120, 30, 100}, 3);
        const auto main = [this](Interface::node_ptr n) {
            facade_->get_main_container()->push(std::move(n));
        };
        main(facade_->add_valet_cockpit(2, 1, 7, 45, 60, 0, false));
        main(facade_->add_valet_cockpit(3, 1, 9, 10, 64, 1, false));
        main(facade_->relocate_valets());
        main(facade_->set_dp(14, true));
        main(facade_->show_caption(quenlow::counted_string_t::from_cstr("B3F"), caption_owner_, true));
        for (int i = 0; i < 5; ++i)
            cockpit_->add_log(static_cast<uint64_t>(i),
                              quenlow::counted_string_t::from_cstr("[FF6060]Slime[] takes 12 damage."), {});
        ready = true;
    }
    ~hud_frame_t() {
        facade_.reset();
        core_.reset();
        layer3d_.reset();
        holder_.release();
        Interface::cockpit_maker() = nullptr;
        quenlow::reset_record_tables();
        g_d3d_app.reset();
    }
    void frame() {
        quenlow::inputter::state_t step;
        step.raw_step = step.step = 1.0 / 60.0;
        step.running = step.is_top = 1;
        core_->advancers.for_each(step);
        d3d::Device* device = g_d3d_app->device.get();
        device->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        core_->draw_nodes.draw_range(static_cast<int32_t>(0x7FFF8000u), static_cast<int32_t>(0x7FFFFFFFu),
                                     quenlow::draw::context_t{});
        device->EndScene();
    }

    bool ready = false;
    Interface::cockpit_t* cockpit_ = nullptr;

private:
    testing_support::Sandbox sandbox_;
    stratum::floor_holder_t holder_;
    std::unique_ptr<quenlow::core::has_3d_t> layer3d_;
    std::shared_ptr<quenlow::core::core_t> core_;
    std::unique_ptr<Interface::facade_t> facade_;
    std::shared_ptr<int> caption_owner_ = std::make_shared<int>(0);
};

void BM_HudFrameWith64RadarMarkers(benchmark::State& state) {
    hud_frame_t hud(state);
    if (!hud.ready) return;
    const d3d::frame_counters_t before = bench::DeviceCountsNow();
    for (auto _ : state) hud.frame();
    bench::ReportDeviceCounts(state, before);
    state.counters["quads"] = static_cast<double>(hud.cockpit_->radar->indices.size() / 6);
}
BENCHMARK(BM_HudFrameWith64RadarMarkers)->Unit(benchmark::kMicrosecond);

}  // namespace
