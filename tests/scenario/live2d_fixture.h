// A small animated figure in the sandbox ("model\hero\"): a description with idle,
// wave and tap groups, an eye-blink group, a head hit area and two expressions; a
// parts file of three quads over one 8 × 8 texture; motions of 1, 0.5 and 3 seconds.
#pragma once

#include <string>
#include <vector>

#include "scenario/live2d/live2d_model.h"
#include "tests/scenario/scene_fixture.h"

namespace scenario_test {

class Live2DTest : public SceneTest {
public:
    static std::string Description();

protected:
    void SetUp() override {
        SceneTest::SetUp();
        quenlow::scenario::SyncLive2DView();
        WriteHero("hero");
    }
    void TearDown() override {
        quenlow::scenario::ReleaseAllModels();
        quenlow::scenario::FlushReleasedModels(true);
        quenlow::scenario::ReleaseAllLive2DTextures();
        quenlow::scenario::ResetOffscreenSize();
        SceneTest::TearDown();
    }
    std::string ModelPath(const std::string& name) const {
        return sandbox_.program() + "model/" + name + "/" + name + ".model3.json";
    }
    void WriteHero(const std::string& name, const std::string& description = "") {
        const std::string folder = "program/model/" + name + "/";
        sandbox_.WriteFile(folder + name + ".model3.json", description.empty() ? Description() : description);
        sandbox_.WriteFile(folder + "hero.parts.json", R"({
  "Parameters": [{"Id": "ParamEyeOpen", "Min": 0, "Max": 1, "Default": 0.5},
                 {"Id": "ParamMouthA", "Min": 0, "Max": 1, "Default": 0},
                 {"Id": "ParamMouthB", "Min": 0, "Max": 1, "Default": 0}],
  "Parts": [{"Id": "body", "Texture": 0, "Rect": [-0.2, -0.5, 0.4, 0.6], "UV": [0, 0, 1, 0.5],
             "Move": [{"Parameter": "ParamBodyAngleX", "X": 0.002}]},
            {"Id": "head", "Texture": 0, "Rect": [-0.15, 0.1, 0.3, 0.3], "UV": [0, 0.5, 0.5, 1],
             "Move": [{"Parameter": "ParamAngleX", "X": 0.002}, {"Parameter": "ParamAngleY", "Y": 0.002}],
             "Turn": {"Parameter": "ParamAngleZ", "Degrees": 0.5}},
            {"Id": "eyes", "Texture": 0, "Rect": [-0.1, 0.2, 0.2, 0.05], "UV": [0.5, 0.5, 1, 1],
             "Squash": {"Parameter": "ParamEyeOpen"}}]})");
        sandbox_.WriteFile(
            folder + "idle.motion3.json",
            R"({"Duration": 1.0, "Curves": [{"Id": "ParamAngleX", "Points": [[0, 0], [1, 10]]}]})");
        sandbox_.WriteFile(folder + "short.motion3.json",
                           R"({"Duration": 0.5, "Curves": [{"Id": "ParamAngleY", "Points": [[0, 5]]}]})");
        sandbox_.WriteFile(folder + "tap.motion3.json",
                           R"({"Duration": 3.0, "Curves": [{"Id": "ParamMouthA", "Points": [[0, 0.3]]}]})");
        sandbox_.WriteFile(folder + "smile.exp3.json",
                           R"({"Curves": [{"Id": "ParamMouthB", "Points": [[0, 0.5]]}]})");
        // Top half the body, bottom left the head, bottom right the eyes.
        std::vector<uint32_t> pixels(64);
        for (uint32_t i = 0; i < 64; ++i)
            pixels[i] = i / 8 < 4 ? 0xFFFF8040u : i % 8 < 4 ? 0xFFFFE0C0u : 0xFF202060u;
        const std::vector<uint8_t> png = Png(8, 8, pixels, true);
        sandbox_.WriteFile(folder + "hero.png", std::string(png.begin(), png.end()));
    }
    // A loaded figure, owned by the live list until released.
    quenlow::scenario::LAppModel* Load(const std::string& name = "hero") {
        auto* model = new quenlow::scenario::LAppModel;
        if (!model->LoadModel(ModelPath(name), false)) {
            delete model;
            return nullptr;
        }
        return model;
    }
};

inline std::string Live2DTest::Description() {
    return R"({
  "FileReferences": {
    "Moc": "hero.parts.json", "Textures": ["hero.png"],
    "Expressions": [{"Name": "smile", "File": "smile.exp3.json", "PartsNo": 1},
                    {"Name": "plain", "File": "smile.exp3.json", "PartsNo": null}],
    "Motions": {
      "Idle": [{"File": "idle.motion3.json", "Memo": "breathing"},
               {"File": "idle.motion3.json", "JumpIndex": 0, "FadeOutTime": 0.2}],
      "Wave": [{"File": "short.motion3.json"}, {"File": "short.motion3.json", "JumpIndex": 0}],
      "Tap": [{"File": "tap.motion3.json", "LipId": ["ParamMouthA", "ParamMouthB"],
               "LipWeight": [0.5, "x"], "LipTimer": [1.0, 2.5], "JumpIndex": null,
               "BreathWeight": 0.25}],
      "Far": [{"File": "tap.motion3.json", "LipTimer": [2.0, -1], "EndDelay": 0.5}]}},
  "Groups": [{"Target": "Parameter", "Name": "EyeBlink", "Ids": ["ParamEyeOpen"]}],
  "HitAreas": [{"Id": "head", "Name": "Head"}, {"Id": "head", "Name": "Wide", "ScaleX": 2, "OffsetY": 4}]})";
}

}  // namespace scenario_test
