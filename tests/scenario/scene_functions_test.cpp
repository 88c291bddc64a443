// The scene family of script functions from Lua: the three views of the game
// variables, the global and memory variables, the background colour, the waits, the
// speaker name, the system flags, and the message fonts with their cache.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "battle/actors/camera.h"
#include "effects/runtime/effect.h"
#include "engine/script/game_variables.h"
#include "graphics/d3d_app.h"
#include "graphics/d3d_font.h"
#include "graphics/shell_services.h"
#include "olib/time_utils.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/layer_commands.h"
#include "scenario/layers/scene_draw.h"
#include "scenario/process/script_process.h"
#include "scenario/scene_services.h"
#include "tests/graphics/golden.h"
#include "tests/scenario/message_fixture.h"

namespace scene_functions_test {

namespace sc = quenlow::scenario;

class FunctionsTest : public scenario_test::MessageTest {
protected:
    void TearDown() override {
        ClearNamedVariables();
        GlobalVariables().clear();
        MessageTest::TearDown();
    }
};

TEST_F(FunctionsTest, GameVariablesInTheirThreeViews) {
    ASSERT_EQ(Run("SetVarF('v', 1.5)"), "");
    EXPECT_EQ(Number("GetVar('v')"), 0.0);
    EXPECT_EQ(Number("_GetVarB2nd('v')"), 1073217536.0);
    EXPECT_EQ(Number("GetVarF('v')"), 1.5);
    ASSERT_EQ(Run("SetVar('a', 2.9) SetVar('b', -2.9) SetVar('c', '7')"), "");
    EXPECT_EQ(Number("GetVar('a')"), 2.0);
    EXPECT_EQ(Number("GetVar('b')"), -2.0);
    EXPECT_EQ(Number("GetVar('c')"), 7.0);
    ASSERT_EQ(Run("SetVar('m', -1)"), "");
    EXPECT_NEAR(Number("GetVarF('m')"), 2.1219957905e-314, 1e-323);
    EXPECT_EQ(Number("_GetVarB2nd('m')"), 0.0);
    ASSERT_EQ(Run("_SetVarB('p', 1, 2)"), "");
    EXPECT_EQ(Number("_GetVarB1st('p')"), 1.0);
    EXPECT_EQ(Number("_GetVarB2nd('p')"), 2.0);
    EXPECT_TRUE(Bool("HasVar('p')"));
    ASSERT_EQ(Run("EraseVar('p') EraseVar('none')"), "");
    EXPECT_FALSE(Bool("HasVar('p')"));
    EXPECT_EQ(Number("GetVar('absent') + GetVarF('absent')"), 0.0);
    // A nil name is the empty name.
    ASSERT_EQ(Run("SetVar(nil, 3)"), "");
    EXPECT_EQ(GetNamedVarInt(""), 3);
    // The binding's checks come first.
    EXPECT_NE(Run("GetVar()").find("argument #1 is '[no object]'; 'string' expected"), std::string::npos);
    EXPECT_NE(Run("SetVar('x', 'seven')").find("argument #2"), std::string::npos);
}

TEST_F(FunctionsTest, GlobalAndMemoryVariables) {
    ASSERT_EQ(Run("SetGlobalVar('g', 5.7)"), "");
    EXPECT_EQ(Number("GetGlobalVar('g')"), 5.0);
    EXPECT_TRUE(Bool("HasGlobalVar('g')"));
    EXPECT_FALSE(Bool("HasVar('g')")) << "the two maps are apart";
    ASSERT_EQ(Run("InitGlobalVar()"), "");
    EXPECT_FALSE(Bool("HasGlobalVar('g')"));

    MemoryVariableNames().clear();
    AddDefaultMemoryVariables();
    ASSERT_EQ(Run("_AddMemoryVerName('SystemFlag') _AddMemoryVerName('Seen')"), "");
    EXPECT_EQ(MemoryVariableNames().size(), 5u);
    std::vector<std::optional<std::string>> stored;
    sc::store_memory_variables = [&stored](const char* name) {
        stored.push_back(name ? std::optional<std::string>(name) : std::nullopt);
        return true;
    };
    ASSERT_EQ(Run("_RedefinitionMemoryVar('') _RedefinitionMemoryVar('Seen') _RedefinitionMemoryVar('*')"),
              "");
    ASSERT_EQ(stored.size(), 2u) << "an empty name writes nothing";
    EXPECT_EQ(stored[0], "Seen");
    EXPECT_EQ(stored[1], std::nullopt) << "'*' stands for every memory variable";
    MemoryVariableNames().clear();
}

TEST_F(FunctionsTest, BackgroundColourAndWaits) {
    ASSERT_EQ(Run("_setbgcolor(256, 0, 0)"), "");
    EXPECT_EQ(sc::SceneBackgroundColour(), 0xFF000000u);
    ASSERT_EQ(Run("_setbgcolor(1, 2, 259)"), "");
    EXPECT_EQ(sc::SceneBackgroundColour(), 0xFF010203u);

    EXPECT_EQ(Number("_wait('', 1.5, false)"), 0.0);
    EXPECT_EQ(sc::SceneState().auto_wait_ms, 1500u);
    quenlow::app::skip_mode = 1;
    EXPECT_EQ(Number("_wait('', 1.5, false)"), 0.0);
    EXPECT_EQ(sc::SceneState().auto_wait_ms, 1u) << "one frame while skipping";
    quenlow::app::skip_mode = 0;
    sc::settings::adv_effect_enable = 0;
    Number("_wait('', 1.5, false)");
    EXPECT_EQ(sc::SceneState().auto_wait_ms, 0u);
    sc::settings::adv_effect_enable = 1;

    EXPECT_EQ(Number("_wait('BG', 1, false)"), 0.0) << "no such layer";
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF000000u, -1, 8.0f, 8.0f), S_OK);
    EXPECT_EQ(Number("_wait('BG', 1, false)"), 1.0);

    ASSERT_EQ(Run("_strict_wait(0, true)"), "");
    EXPECT_EQ(sc::SceneState().timed_wait_state, -1);
    EXPECT_EQ(sc::SceneState().timed_wait_until, 0.0);
    ASSERT_EQ(Run("_strict_wait(1e6, true)"), "");
    EXPECT_EQ(sc::SceneState().timed_wait_state, 1);
    EXPECT_EQ(sc::SceneState().timed_wait_until, 1e6);
}

TEST_F(FunctionsTest, SpeakerNames) {
    SetNamedVar("Result", -7);
    ASSERT_EQ(Run("_name('#0')"), "");
    EXPECT_EQ(sc::CurrentWindow().speaker_name, "-7");
    ASSERT_EQ(Run("_name('*')"), "");
    EXPECT_EQ(sc::CurrentWindow().speaker_name, "");
    ASSERT_EQ(Run("_name('Aya')"), "");
    EXPECT_EQ(sc::CurrentWindow().speaker_name, "Aya");
}

TEST_F(FunctionsTest, SystemFlags) {
    struct flag_case_t {
        int number;
        bool first;   // what setting it the first time returns
        bool second;  // and the second time
    };
    // Loading, saving and going back to the title are allowed from the start.
    for (int allowed : {0, 1, 2})
        EXPECT_TRUE(Bool("_GetSystemFlag(" + std::to_string(allowed) + ")")) << allowed;
    // The result tells whether the old value was 1; 14 and flags without storage give false.
    for (const flag_case_t& c : {flag_case_t{1, true, true},
                                 {3, false, true},
                                 {14, false, false},
                                 {7, false, false},
                                 {22, false, false},
                                 {26, false, false}}) {
        EXPECT_EQ(Bool("_SetSystemFlag(" + std::to_string(c.number) + ", true)"), c.first) << c.number;
        EXPECT_EQ(Bool("_SetSystemFlag(" + std::to_string(c.number) + ", true)"), c.second) << c.number;
    }
    // Flag 14 switched skipping on through the skip switch, which ends auto mode.
    EXPECT_EQ(sc::SceneState().skip_requested, 1);
    EXPECT_EQ(sc::SceneState().auto_mode, 0);
    EXPECT_TRUE(systemFlags[1]);
    EXPECT_TRUE(Bool("_GetSystemFlag(1)"));
    ASSERT_EQ(Run("_ResetSystemFlag(1)"), "");
    EXPECT_FALSE(systemFlags[1]);
    // Input locked: no auto mode, no skipping.
    ASSERT_EQ(Run("_SetSystemFlag(8, true)"), "");
    EXPECT_EQ(sc::SceneState().auto_mode, 0);
    EXPECT_EQ(sc::SceneState().input_locked, 1);
    // Two-window mode hides and resets both windows when it changes.
    sc::Window(1).speaker_name = "x";
    sc::Window(1).state = 2;
    ASSERT_EQ(Run("_SetSystemFlag(19, true)"), "");
    EXPECT_EQ(sc::SceneState().two_window_mode, 1);
    EXPECT_EQ(sc::Window(1).state, 0);
    EXPECT_EQ(sc::Window(1).speaker_name, "");
    quenlow::scenario::ResetSystemFlags();
    EXPECT_EQ(sc::SceneState().two_window_mode, 0);
    EXPECT_EQ(sc::settings::adv_effect_enable, 1) << "the scene-effects setting outlives a reset";
    // Flag 7 reads the application's quitting state; scripts cannot set it.
    EXPECT_FALSE(Bool("_GetSystemFlag(7)"));
    static bool quitting = false;
    sc::SceneHooks().quitting = [] { return quitting; };
    quitting = true;
    EXPECT_TRUE(Bool("_GetSystemFlag(7)"));
    quitting = false;
    EXPECT_FALSE(Bool("_GetSystemFlag(7)"));
    sc::SceneHooks().quitting = nullptr;
}

// `_skip` runs the scene's effects ahead by its time; the others stand still.
TEST_F(FunctionsTest, SkipRunsOnlyTheScenesEffectsAhead) {
    class Probe : public CEffect {
    public:
        explicit Probe(uint32_t group) : CEffect(kCategoryNoDraw, group, 1, 0.0, 3) {}
        bool Update(double dt) override {
            total += dt;
            return true;
        }
        double total = 0.0;
    };
    const auto scene = NewEffect<Probe>(CEffect::kGroupParticle);
    const auto world = NewEffect<Probe>(CEffect::kGroupWorld);
    ASSERT_EQ(Run("_skip(0.1) _skip(0.5)"), "");  // the first step starts them
    EXPECT_DOUBLE_EQ(scene->total, 0.5);
    EXPECT_EQ(world->total, 0.0);
    EXPECT_EQ(EffectRunMask, CEffect::kGroupAlways) << "the mask comes back";
    CEffect::DestroyAll();
}

// `_skip` steps the figures' reactions by its time, with no input counted.
TEST_F(FunctionsTest, SkipStepsTheFiguresReactions) {
    struct call_t {
        double step;
        bool active, pressed;
    };
    static std::vector<call_t> calls;
    calls.clear();
    sc::scene_hooks_t& hooks = sc::SceneHooks();
    const sc::scene_hooks_t saved = hooks;
    hooks.figure_reactions = [](double step, float, float, bool active, bool pressed) {
        calls.push_back({step, active, pressed});
    };
    ASSERT_EQ(Run("_skip(0.5)"), "");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_DOUBLE_EQ(calls[0].step, 0.5);
    EXPECT_FALSE(calls[0].active || calls[0].pressed);
    hooks = saved;
}

// After `_skip` the device holds the transforms the graphics layer keeps, whatever
// the process run ahead left on it.
TEST_F(FunctionsTest, SkipPutsTheKeptTransformsBack) {
    d3d::Device* device = D3DDevice();
    ASSERT_NE(device, nullptr);
    const uint32_t states[] = {d3d::ts::kProjection, d3d::ts::kView, d3d::ts::kWorld};
    d3d::Matrix moved = d3d::Matrix::Identity();
    moved.m[3][0] = 5.0f;
    for (const uint32_t state : states) device->SetTransform(state, moved);
    ASSERT_EQ(Run("_skip(0.1)"), "");
    const d3d::Matrix* kept[] = {&g_d3d_app->projection, &g_d3d_app->view, &g_d3d_app->world};
    for (int i = 0; i < 3; ++i) {
        d3d::Matrix now = moved;
        device->GetTransform(states[i], &now);
        EXPECT_TRUE(now == *kept[i]) << states[i];
    }
}

TEST_F(FunctionsTest, MusicCommandsKeepTheMusicNumber) {
    sc::InstallSceneMusicService();
    ASSERT_NE(quenlow::Interface::music_service(), nullptr);
    ASSERT_EQ(Run("_playmusic(3, 1, 100)"), "");
    EXPECT_EQ(GetNamedVarInt("MusicNo"), 3);
    EXPECT_EQ(quenlow::Interface::music_service()->music_variable(), 3);
    quenlow::Interface::music_control(0);  // the dungeon keeps the number it interrupts
    int32_t saved = 0;
    EXPECT_TRUE(quenlow::Interface::music_service()->saved_music(saved));
    EXPECT_EQ(saved, 3);
    ASSERT_EQ(Run("_stopmusic()"), "");
    EXPECT_EQ(GetNamedVarInt("MusicNo"), 0);
    quenlow::Interface::music_service() = nullptr;
}

TEST_F(FunctionsTest, BoundedFieldsAreCutOnACharacter) {
    const std::string long_area(40, 'a');
    lua_pushlstring(state_, long_area.data(), long_area.size());
    lua_setglobal(state_, "area");
    graphics_test::LogCapture log;
    ASSERT_EQ(Run("_l2d_touch(area, 'm', 'v1 v2', 'L')"), "");
    ASSERT_EQ(sc::L2DReactions().size(), 1u);
    EXPECT_EQ(sc::L2DReactions()[0].area.size(), 31u);
    EXPECT_EQ(log.count_containing("_l2d_touch"), 1u);
    std::string wide;
    for (int i = 0; i < 20; ++i) wide += "\x82\xA0";
    EXPECT_EQ(sc::BoundedText("_font", wide.c_str(), 32).size(), 30u);
    sc::L2DReactions().clear();
}

// `_font` without a face keeps the weight and the styles it is given: the window's
// text takes them; only the plain default goes on following the player's setting.
TEST_F(FunctionsTest, AFontWithoutAFaceKeepsItsWeightAndStyles) {
    struct case_t {
        const char* call;
        int32_t weight;
        uint8_t italic, underline, strike;
        bool follows_setting;
    };
    const int32_t plain = sc::DefaultMessageFontDesc().lf.lfWeight;
    const case_t cases[] = {
        {"_font(1, 700, false, false, false, '', 255, 255, 255)", 700, 0, 0, 0, false},
        {"_font(1, -1, true, false, false, '', 255, 255, 255)", plain, 1, 0, 0, false},
        {"_font(1, -1, false, true, true, '', 255, 255, 255)", plain, 0, 1, 1, false},
        {"_font(1, -1, false, false, false, '', 255, 255, 255)", plain, 0, 0, 0, true},
    };
    for (const case_t& c : cases) {
        ASSERT_EQ(Run(c.call), "");
        const FontDesc desc = sc::WindowTextDesc(sc::CurrentWindow());
        EXPECT_EQ(desc.lf.lfWeight, c.weight) << c.call;
        EXPECT_EQ(desc.lf.lfItalic, c.italic) << c.call;
        EXPECT_EQ(desc.lf.lfUnderline, c.underline) << c.call;
        EXPECT_EQ(desc.lf.lfStrikeOut, c.strike) << c.call;
        EXPECT_EQ(sc::CurrentWindow().use_default_desc, c.follows_setting) << c.call;
    }
}

TEST_F(FunctionsTest, FontsMatchAndTheCacheKeepsFour) {
    FontDesc window = sc::DefaultMessageFontDesc();
    FontDesc zero = window;
    zero.lf.lfHeight = 0;
    EXPECT_TRUE(sc::FontDescEquals(zero, window, window.lf.lfHeight));
    zero.lf.lfWidth = 99;  // not compared
    EXPECT_TRUE(sc::FontDescEquals(zero, window, window.lf.lfHeight));
    zero.lf.lfItalic = 1;
    EXPECT_FALSE(sc::FontDescEquals(zero, window, window.lf.lfHeight));

    double clock = 1.0;
    static double* now = nullptr;
    now = &clock;
    SetClockOverride([] { return *now; });
    std::vector<std::shared_ptr<D3DFont>> fonts;
    for (int i = 0; i < 5; ++i) {
        FontDesc d = window;
        d.lf.lfHeight = 10 + i;
        clock += 1.0;
        fonts.push_back(sc::FontForDesc(d, nullptr));
        ASSERT_NE(fonts.back(), nullptr);
        sc::TrimFontCache();
    }
    SetClockOverride(nullptr);
    ASSERT_EQ(sc::FontCache().size(), 4u);
    for (const auto& entry : sc::FontCache()) EXPECT_NE(entry.font, fonts[0]) << "the oldest one went";
    EXPECT_EQ(sc::OutlineAlpha(128), 64u);
    EXPECT_EQ(sc::OutlineAlpha(255), 255u);
}

}  // namespace scene_functions_test

namespace scene_functions_test {

int g_snapshots = 0;

TEST_F(FunctionsTest, PagesAskForSaveThumbnailsUnlessHeld) {
    sc::request_scene_snapshot = [] { ++g_snapshots; };
    g_snapshots = 0;
    ASSERT_EQ(Run("_text('a') _page(1, 0, false)"), "");
    EXPECT_EQ(g_snapshots, 1);
    // The hold: the page that sets it still asks (the hold was clear), the next not.
    ASSERT_EQ(Run("_SetSystemFlag(11, true) _text('b') _page(2, 0, false)"), "");
    EXPECT_EQ(g_snapshots, 2);
    ASSERT_EQ(Run("_text('c') _page(3, 0, false)"), "");
    EXPECT_EQ(g_snapshots, 2);
    EXPECT_EQ(sc::SceneState().pages_since_save_point, 3);
    sc::request_scene_snapshot = nullptr;
    sc::SetSystemFlag(11, 0);
    sc::RenewThumbnailRequest();
}

TEST_F(FunctionsTest, FramesSpritesMoviesAndTheLog) {
    sc::Window(0).frame_made = sc::Window(1).frame_made = true;
    ASSERT_EQ(Run("_frame('f', 'b.png', false)"), "");
    EXPECT_EQ(sc::CurrentWindow().background_name, "b.png");
    EXPECT_FALSE(sc::Window(0).frame_made || sc::Window(1).frame_made)
        << "both windows build their frames again";
    sc::Window(1).frame_made = true;
    ASSERT_EQ(Run("_frame('f', 'b.png', false)"), "");
    EXPECT_TRUE(sc::Window(1).frame_made) << "the same names change nothing without force";

    WriteSprite("cells", TwoCells({{"a", "s10 p3"}}));
    const std::vector<std::string> before = Names();
    ASSERT_EQ(Run("_sprite('cells', '', 0.5, 0.5, 'a', true) _sprite('cells', '', 0, 0, '', false)"), "");
    std::vector<std::string> sprites;
    for (const std::string& n : Names())
        if (n.rfind("sp", 0) == 0) sprites.push_back(n);
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[1].size(), 6u);
    EXPECT_NE(sprites[0], sprites[1]) << "each unnamed sprite gets the next number";
    const CSprite* sprite = sc::FindLayerSprite(sprites[0].c_str());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->sprite->x, 640.0f);  // half the design width at the scale 1
    EXPECT_FALSE(Bool("_playmovie('intro')"));
    EXPECT_TRUE(Names().empty()) << "a movie clears the scene";

    graphics_test::LogCapture log;
    ASSERT_EQ(Run("_DispDebugMsg('checkpoint 7')"), "");
    EXPECT_EQ(log.count_containing("checkpoint 7"), 1u);
}

}  // namespace scene_functions_test

namespace scene_functions_test {

TEST_F(FunctionsTest, APatchDrawsIntoTheCurrentPicture) {
    WriteFlat("visual", "blue", 480, 270, 0xFF0000FFu);  // the whole screen
    WriteFlat("visual", "red", 4, 4, 0xFFFF0000u);
    ASSERT_EQ(sc::ShowPicture("blue", "", 0, -1, -1.0f, -1.0f), S_OK);
    ASSERT_EQ(Run("_patch('red', '', 4, 4)"), "");
    sc::settings::limit_difference_cg = 1;
    ASSERT_EQ(Run("_patch('red', 'BG', 512, 0)"), "") << "refused, not an error";
    sc::settings::limit_difference_cg = 0;
    sc::DrawScene(1.0f);
    const d3d::ArgbImage image = BackBuffer();
    EXPECT_EQ(At(image, 5, 5) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(At(image, 1, 1) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(At(image, 9, 9) & 0xFFFFFFu, 0x0000FFu);
}

}  // namespace scene_functions_test

namespace scene_functions_test {

// `_capture` with a hold keeps its layer fresh: each time the layer steps add up to the
// hold, the scene's draw copies the screen into it again; before that the layer keeps
// its old picture, and once the layer is gone nothing is copied any more.
TEST_F(FunctionsTest, AHeldCaptureIsCopiedAgainEachHold) {
    ASSERT_EQ(sc::ShowPicture("", "", 0xFFFF0000u, -1, -1.0f, -1.0f), S_OK);
    ASSERT_EQ(Run("_capture('snap', '', 150, 0.5, 0.5)"), "");
    EXPECT_EQ(sc::CurrentLayerName(), "snap");
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF0000FFu, -1, -1.0f, -1.0f), S_OK);  // a blue "BG" now
    sc::CScriptProcess process;
    // Inside the half-size capture near its left edge: the copy's left edge shows what
    // lies around the capture.
    auto edge = [&] { return At(BackBuffer(), 125, 135) & 0xFFFFFFu; };
    sc::StepSceneLayers(0.3);
    process.Draw();
    EXPECT_EQ(edge(), 0xFF0000u) << "not yet";
    sc::StepSceneLayers(0.3);
    process.Draw();  // copies after drawing
    process.Draw();
    const d3d::ArgbImage copied = BackBuffer();
    EXPECT_EQ(At(copied, 125, 135) & 0xFFFFFFu, 0x0000FFu) << "copied again";
    EXPECT_EQ(At(copied, 240, 135) & 0xFFFFFFu, 0xFF0000u) << "its middle still the old red";
    EXPECT_NEAR(sc::PeriodicCapture().elapsed, 0.1, 1e-9) << "whole holds taken off";
    EXPECT_TRUE(graphics_test::MatchesGolden(copied, "held_capture_copied.png", 4, 8));
    sc::RemoveLayers("snap");
    process.Draw();
    EXPECT_EQ(sc::PeriodicCapture().period, 0.0) << "its layer gone";
    ASSERT_EQ(Run("_capture('', '', -1, 1, 0)"), "");
    EXPECT_EQ(sc::PeriodicCapture().period, 0.0) << "no hold";
}

}  // namespace scene_functions_test
