// The fixture of the recipe and emitter tests: the recording device and sound sink,
// a seeded program-wide generator, and every piece the recipes hand to the batchers
// with the texture name they asked for.
#pragma once

#include <string>
#include <vector>

#include "effects/basic/spawn_pieces.h"
#include "olib/xorshift.h"
#include "tests/effects/recording_device.h"

namespace effects_test {

inline constexpr xorshift128_state_t kRecipeSeed{0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, 0x4B5A6978u};

class RecipeTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        saved_ = xorshift128_state();
        xorshift128_state() = kRecipeSeed;
        spawn::SetSpawnRecorder(&pieces_);
    }
    void TearDown() override {
        spawn::SetSpawnRecorder(nullptr);
        pieces_.clear();
        xorshift128_state() = saved_;
        EffectTest::TearDown();
    }
    // The names of the sounds played, in order ("ef060").
    std::vector<std::string> Sounds() const {
        std::vector<std::string> names;
        for (const auto& play : sound_.plays) {
            std::string name = play.path.substr(play.path.find_last_of("/\\") + 1);
            names.push_back(name.substr(0, name.find('.')));
        }
        return names;
    }
    std::vector<std::string> Textures() const {
        std::vector<std::string> names;
        for (const auto& p : pieces_) names.push_back(p.texture);
        return names;
    }
    // Runs the effect list for a frame.
    static void Frame(double dt) { CEffect::UpdateAll(dt); }

    std::vector<spawn::SpawnedPiece> pieces_;
    xorshift128_state_t saved_{};
};

}  // namespace effects_test
