// The scene's music and voices against a real sound device: the music a load's
// replay starts (its force mark, the volume a fade left), the auto wait of a page
// whose voice still plays, and the voices a hidden page stops.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/script/game_variables.h"
#include "graphics/shell_services.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/fast_forward.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/message_page.h"
#include "scenario/message/speaker_voices.h"
#include "scenario/process/script_process.h"
#include "scenario/scene_services.h"
#include "scenario/windows/message_window.h"
#include "sound/music_window.h"
#include "tests/scenario/state_input.h"
#include "tests/sound/music_status.h"
#include "tests/sound/sound_fixtures.h"

namespace scene_music_test {

namespace sc = quenlow::scenario;

int g_page = 0;
void (*g_step)() = nullptr;

// One page of a fake script, after what the step does.
bool FakeScript() {
    if (g_step) g_step();
    ++sc::SceneState().pages_since_save_point;
    ++g_page;
    return true;
}

class SceneMusicTest : public sound_testing::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        Reset();
        saved_ = sc::SceneHooks();
        sc::SceneHooks().run_script = &FakeScript;
    }
    void TearDown() override {
        DestroyMusicWindow();
        sc::StopAllVoices();
        sc::SceneHooks() = saved_;
        Reset();
        SoundTest::TearDown();
    }
    static void Reset() {
        sc::SceneState() = {};
        sc::MessagePage() = {};
        sc::FastForward() = {};
        sc::ForceMusicReplay() = false;
        sc::ResetMessageWindows();
        sc::ResetVoiceClasses();
        sc::ForgetNameEntries();
        quenlow::app::skip_mode = 0;
        sc::settings::msg_auto_interval = 1000;
        sc::settings::msg_auto_no_voice_to_skip = 0;
        ClearNamedVariables();
        g_step = nullptr;
        g_page = 0;
    }
    static int32_t MusicVolume() { return MusicStatus().current_volume; }
    sc::scene_hooks_t saved_;
};

// A loaded game names the music it stopped in "MusicNo"; the replay's request of that
// number plays it again, at the volume the replayed pages faded it to.
TEST_F(SceneMusicTest, ALoadsReplayStartsItsMusicAtTheVolumeAFadeLeft) {
    ASSERT_TRUE(CreateMusicWindow(&timers_));
    SetNamedVar("MusicNo", 5);
    sc::PlayMusicNumber(5, 1, 30);
    const int32_t before = MusicVolume();
    ASSERT_NE(before, 3000) << "the number playing plays no more without the mark";

    sc::ForceMusicReplay() = true;  // as the load sets it
    g_step = [] {
        if (g_page == 0) sc::PlayMusicNumber(5, 1, 80);
        if (g_page == 1) sc::FadeMusicVolume(40, 2.0);
    };
    sc::SceneState().pages_since_save_point = 2;
    ASSERT_TRUE(sc::RestoreSceneAfterLoad());
    EXPECT_EQ(g_page, 2);
    EXPECT_EQ(MusicVolume(), 4000);
    EXPECT_EQ(GetNamedVarInt("MusicNo"), 5);
    // The replay's end took the mark.
    sc::PlayMusicNumber(5, 1, 100);
    EXPECT_EQ(MusicVolume(), 4000);
}

// The game's teardown (a load, a restart, the end) stops the music.
TEST_F(SceneMusicTest, TheTeardownStopsTheMusic) {
    ASSERT_TRUE(CreateMusicWindow(&timers_));
    const std::string path = Put(
        "bgm/teardown.wav",
        sound_testing::MakeWav(2, 44100, 16, sound_testing::Samples16(std::vector<int16_t>(441000, 100))));
    PlayMusic(1, path.c_str());
    // The stream's thread starts it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!MusicStatus().playing && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(MusicStatus().playing);
    TeardownGame();
    EXPECT_FALSE(MusicStatus().playing);
}

// In auto mode a page whose first voice still plays waits the auto interval after
// it; otherwise the longer of the text's wait and its typing time plus the interval.
TEST_F(SceneMusicTest, AutoModeWaitsTheIntervalAfterAVoiceStillPlaying) {
    Put("voice/Me_1.wav",
        sound_testing::MakeWav(2, 44100, 16,
                               sound_testing::Samples16(sound_testing::PatternFrames(44100, 1))));
    struct case_t {
        bool voice;
        uint32_t wait_ms;
    };
    for (const case_t& c : {case_t{false, 5000}, case_t{true, 1000}}) {
        SCOPED_TRACE(c.voice ? "voiced" : "silent");
        sc::StopAllVoices();
        if (c.voice) {
            ASSERT_TRUE(sc::PlayVoice("Me_1", false));
            ASSERT_TRUE(sc::AnyVoicePlaying());
        }
        sc::SceneState().auto_mode = 1;
        sc::MessagePage().auto_accum_ms = 5000;
        sc::EndPage(1, 0.0, false);
        EXPECT_EQ(sc::SceneState().auto_wait_ms, c.wait_ms);
    }
}

// Hiding the windows of a waiting page stops the voices when "VoiceSkip" says so.
TEST_F(SceneMusicTest, HidingTheWindowsStopsTheVoicesWithVoiceSkip) {
    constexpr uint32_t kSpace = 0x39;
    Put("voice/Me_1.wav",
        sound_testing::MakeWav(2, 44100, 16,
                               sound_testing::Samples16(sound_testing::PatternFrames(44100, 1))));
    for (const int32_t voice_skip : {0, 1}) {
        SCOPED_TRACE(voice_skip);
        sc::settings::voice_skip = voice_skip;
        ASSERT_TRUE(sc::PlayVoice("Me_1", false));
        scenario_test::StateInput input;
        sc::CScriptProcess process;
        sc::SceneState().page_wait = 1;
        sc::CurrentWindow().state = 2;
        sc::CurrentWindow().line_index = 1;
        input.state.keys[kSpace] = 0x80;
        process.Update(1.0 / 60.0);
        EXPECT_NE(sc::CurrentWindow().state, 2) << "the windows hide";
        EXPECT_EQ(sc::AnyVoicePlaying(), voice_skip == 0);
        sc::StopAllVoices();
    }
    sc::settings::voice_skip = 0;
}

}  // namespace scene_music_test
