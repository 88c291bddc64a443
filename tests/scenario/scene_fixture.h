// A device on a hidden window with the scene's layer list emptied before and after
// each test, the scene's screen set to the back buffer, and helpers for pictures in
// the sandbox's "visual" and "trans" folders.
#pragma once

#include <string>
#include <vector>

#include "graphics/shell_services.h"
#include "scenario/layers/layer_commands.h"
#include "scenario/layers/scene_draw.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/live2d/live2d_target.h"
#include "tests/graphics/sprite_fixture.h"

namespace scenario_test {

class SceneTest : public graphics_test::SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        Clear();
        quenlow::scenario::scene_screen = {0,
                                           0,
                                           static_cast<int32_t>(width_),
                                           static_cast<int32_t>(height_),
                                           static_cast<int32_t>(width_),
                                           static_cast<int32_t>(height_),
                                           1.0};
    }
    void TearDown() override {
        Clear();
        quenlow::scenario::scene_screen = {};
        SpriteTest::TearDown();
    }
    static void Clear() {
        quenlow::scenario::RemoveLayers(nullptr);
        quenlow::scenario::PendingLayerActions().clear();
        quenlow::scenario::CurrentLayerName().clear();
        quenlow::scenario::Curtain() = {};
        quenlow::scenario::SceneBackgroundColour() = 0xFF000000u;
        // The figures' shared target goes before the device does.
        quenlow::scenario::ResetLive2DTargets();
        quenlow::scenario::Live2DViewRecord().mode = 2;
        quenlow::scenario::settings::adv_effect_enable = 1;
        quenlow::app::skip_mode = 0;
    }
    // A w × h picture of one colour under "bmp\<folder>\<name>".
    void WriteFlat(const std::string& folder, const std::string& name, uint32_t w, uint32_t h,
                   uint32_t argb) {
        WritePicture(folder + "/" + name, w, h, std::vector<uint32_t>(size_t{w} * h, argb));
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& layer : quenlow::scenario::SceneLayers()) names.push_back(layer->name);
        return names;
    }
};

}  // namespace scenario_test
