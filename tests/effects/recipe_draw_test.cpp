// A headless picture of the basic recipes on the real device: a hit burst, a ring
// flash and an explosion at a fixed seed and time.
#include <cmath>
#include <string>
#include <vector>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_view.h"
#include "olib/xorshift.h"
#include "tests/effects/recording_device.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace effects_test {
namespace recipe_draw_test {

namespace d3d = platform::d3d;

// Derives from the graphics fixture rather than from EffectTest, so it repeats by hand the runtime
// reset and the sound-sink handling that EffectTest would otherwise do.
class RecipeDrawTest : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        // The size is set before the base SetUp runs, so the base already finds these values.
        width_ = 128;
        height_ = 96;
        GraphicsTest::SetUp();
        ResetEffectRuntime();
        SetEffectSoundSink(&sound_);
        effect_settings::field_reduce = 0;
        // The generator is shared by the whole program. Its state is kept here and put back in
        // TearDown, so the fixed seed does not leak into later tests.
        saved_ = xorshift128_state();
        xorshift128_state() = {0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, 0x4B5A6978u};
    }
    void TearDown() override {
        // The runtime is emptied while the sink is still installed, and the sink is then detached
        // before the member `sound_` is destroyed.
        ResetEffectRuntime();
        SetEffectSoundSink(nullptr);
        xorshift128_state() = saved_;
        GraphicsTest::TearDown();
    }
    // A white disc whose alpha falls off toward its rim.
    void WriteSoftDisc(const std::string& name) {
        constexpr uint32_t kSize = 32;
        std::vector<uint32_t> pixels(kSize * kSize);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                // Samples at pixel centres: x = 0 gives -0.96875 and x = 31 gives +0.96875, so the
                // disc is symmetric.
                const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1;
                const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
                // The clamp matters in the corners, where the distance is about 1.37 and a
                // negative value would otherwise reach the unsigned cast. The four middle pixels
                // get alpha 243.
                const float falloff = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
                pixels[y * kSize + x] = (static_cast<uint32_t>(falloff * 255) << 24) | 0xFFFFFF;
            }
        const auto png = Png(kSize, kSize, pixels, true);
        sandbox_.WriteFile("program/bmp/effect/" + name + ".png", std::string(png.begin(), png.end()));
    }

    RecordingSoundSink sound_;
    xorshift128_state_t saved_{};
};

TEST_F(RecipeDrawTest, HitBurstRingFlashAndExplosion) {
    for (const char* name :
         {"ball_02", "ball_03", "hit1", "hit2", "shine_00", "circle_11", "circle_30", "explo_00"})
        WriteSoftDisc(name);
    D3D_SetView({0, 3, -12}, {0, 0, 0}, {0, 1, 0});
    // The aspect ratio repeats the 128 by 96 size from SetUp, so the two must change together.
    D3D_SetProjection(d3d::kPi / 4, 128.0f / 96.0f, 1.0f, 100.0f);
    Prepare2D();
    device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF101018, 1.0f, 0);

    SpawnRedHitBurst({-3.5f, 1, 0}, 1.2f, 0.4f, 0);
    SpawnRingFlash({0, 1.5f, 0}, 0xFF6464C8, 0.8f, 2, 1.0f, 0);
    SpawnExplosion({3.5f, 0, 0}, 4);
    EffectView::Refresh();
    CEffect::UpdateAll(0);
    for (int i = 0; i < 9; ++i) {  // 0.15 s
        EffectView::Refresh();
        CEffect::UpdateAll(1.0 / 60);
    }
    for (int32_t pass : {0, 2, 5, 8}) CEffect::DrawPass(pass, 0xFFFFFFFF);
    const auto image = BackBuffer();
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "recipes.png", 3, 24));
}

}  // namespace recipe_draw_test
}  // namespace effects_test
