// The fixture of the headless effect pictures: the real device at 96 × 72, a seeded
// program-wide generator, soft discs and rings standing in for the effect pictures, a
// camera looking at the origin, and a run of the list in 1/60 s frames before drawing.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/runtime/effect.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_view.h"
#include "olib/xorshift.h"
#include "tests/effects/recording_device.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace effects_test {

namespace d3d = platform::d3d;

class ElementsDrawTest : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        width_ = 96;
        height_ = 72;
        GraphicsTest::SetUp();
        ResetEffectRuntime();
        SetEffectSoundSink(&sound_);
        effect_settings::field_reduce = 0;
        saved_ = xorshift128_state();
        xorshift128_state() = {0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, 0x4B5A6978u};
        // Soft discs and rings stand in for the effect pictures.
        for (const char* name : {"smoke", "ball_05", "cross_00", "cross_01", "circle_01", "wind_03"})
            WriteTexture(name, false);
        for (const char* name : {"wind_00", "effect06"}) WriteTexture(name, true);
        D3D_SetView({0, 4, -16}, {0, 3, 0}, {0, 1, 0});
        D3D_SetProjection(d3d::kPi / 4, 96.0f / 72.0f, 1.0f, 100.0f);
        Prepare2D();
        device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF101018, 1.0f, 0);
    }
    void TearDown() override {
        ResetEffectRuntime();
        SetEffectSoundSink(nullptr);
        xorshift128_state() = saved_;
        GraphicsTest::TearDown();
    }
    // A white disc whose alpha falls off toward its rim, or a ring.
    void WriteTexture(const std::string& name, bool ring) {
        constexpr uint32_t kSize = 32;
        std::vector<uint32_t> pixels(kSize * kSize);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1;
                const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float a =
                    ring ? std::max(0.0f, 1.0f - std::fabs(d - 0.8f) * 5) : std::max(0.0f, 1.0f - d);
                pixels[y * kSize + x] = (static_cast<uint32_t>(a * 255) << 24) | 0xFFFFFF;
            }
        const auto png = Png(kSize, kSize, pixels, true);
        sandbox_.WriteFile("program/bmp/effect/" + name + ".png", std::string(png.begin(), png.end()));
    }
    // Steps the list in 1/60 s frames for the given time, then draws the passes.
    d3d::ArgbImage Run(double seconds) {
        EffectView::Refresh();
        CEffect::UpdateAll(0);
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
            EffectView::Refresh();
            CEffect::UpdateAll(1.0 / 60);
        }
        for (int32_t pass : {0, 2, 5, 8}) CEffect::DrawPass(pass, 0xFFFFFFFF);
        return BackBuffer();
    }

    RecordingSoundSink sound_;
    xorshift128_state_t saved_{};
};

}  // namespace effects_test
