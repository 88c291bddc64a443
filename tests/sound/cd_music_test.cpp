// The CD-audio music window against a fake drive and mixer, and with the system
// back end, which finds neither.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sound/cd_audio.h"
#include "sound/cd_music_window.h"
#include "sound/music_window.h"
#include "sound/timer_window.h"
#include "tests/sound/music_status.h"

namespace cd_music_test {

namespace ps = platform::sound;

// No test in this file moves the clock, so a play time the window reports is the drive's position
// alone.
uint32_t g_now = 100000;
uint32_t Now() {
    return g_now;
}

// One drive ("e:\") with a disc of `tracks` tracks; records the media commands.
struct fake_cd_t : ps::cd_audio_i {
    // Constructing the fake makes it the process-wide back end, so it has to exist before the
    // window is created. Its destructor sets the back end to null again.
    fake_cd_t() { ps::set_cd_audio(this); }
    ~fake_cd_t() override { ps::set_cd_audio(nullptr); }
    bool is_cd_drive(const std::string& root) override { return root == "e:\\"; }
    uint32_t open(const std::string& root) override {
        if (fail_open) return 0;
        log.push_back("open " + root);
        return 7;
    }
    bool set_time_format(uint32_t) override { return true; }
    bool track_count(uint32_t, uint32_t* count) override {
        *count = tracks;
        return true;
    }
    bool play(uint32_t, uint32_t from, uint32_t to) override {
        // Logged before the result is decided, so a play that fails is recorded too. An end of 0
        // stands for the end of the disc.
        log.push_back("play " + std::to_string(from) + "-" + std::to_string(to));
        return !fail_play;
    }
    // The last three values are minute, second and frame, with 75 frames to a second: 60000 + 2000
    // + 15 * 1000 / 75 = 62200 ms.
    bool position(uint32_t, ps::cd_position_t* out) override {
        *out = {1, 1, 2, 15};
        return true;
    }
    bool stop(uint32_t) override {
        log.push_back("stop");
        return true;
    }
    void close(uint32_t) override { log.push_back("close"); }
    bool find_mixer_control(ps::cd_mixer_control_t* out) override {
        if (!mixer) return false;
        *out = {"Fake Mixer", 0, 65535, 2};
        return true;
    }
    bool read_channels(std::vector<uint32_t>* values) override {
        *values = channels;
        return true;
    }
    bool write_channels(const std::vector<uint32_t>& values) override {
        channels = values;
        return true;
    }

    uint32_t tracks = 12;
    bool fail_open = false, fail_play = false, mixer = true;
    std::vector<uint32_t> channels{32767, 32767};
    std::vector<std::string> log;
};

class CdMusicTest : public ::testing::Test {
protected:
    void Create() {
        music_window_options_t options;
        options.now_ms = &Now;
        ASSERT_TRUE(CreateCdMusicWindow(&timers, options));
        // Commands sent while the window was being created are dropped, so the tests compare only
        // what they cause themselves.
        cd.log.clear();
    }
    // Runs before the members are destroyed, so the window goes while the drive and the timers it
    // was given still exist.
    void TearDown() override { DestroyMusicWindow(); }
    intptr_t Play(int32_t mode, uint32_t track) { return SendMusicMessage(kMusicPlayMessage, mode, track); }
    void Notify() { SendMusicMessage(ps::kMediaNotifyMessage, ps::kMediaNotifySuccessful, 0); }

    fake_cd_t cd;
    quenlow::sound::timer_table_t timers;
};

TEST_F(CdMusicTest, TracksPlayToTheNextAndRepeatInLoopingModes) {
    Create();
    EXPECT_EQ(MusicStatus().drive, "e:\\");
    EXPECT_EQ(MusicStatus().track_count, 12u);
    for (int32_t mode : {0, 1, 2}) {
        // A track already playing is not started again, so without this stop the next mode's play
        // would return 0. The log is cleared afterwards to lose the stop and close it causes.
        SendMusicMessage(kMusicStopMessage, 0, 0);
        cd.log.clear();
        EXPECT_EQ(Play(mode, 1), 1);
        Notify();
        std::vector<std::string> expected = {"open e:\\", "play 1-2"};
        // After the end is reported, mode 0 sends nothing more. The other two modes play the same
        // range again on the device still open, hence no second open.
        if (mode != 0) expected.push_back("play 1-2");
        EXPECT_EQ(cd.log, expected) << mode;
    }
    // The last track plays to the end of the disc; the track playing is not restarted.
    cd.log.clear();
    // Track 1 is still playing from the loop above, so it is stopped and closed first. The refused
    // second call adds nothing to the log.
    EXPECT_EQ(Play(1, 12), 1);
    EXPECT_EQ(Play(1, 12), 0);
    EXPECT_EQ(cd.log, (std::vector<std::string>{"stop", "close", "open e:\\", "play 12-0"}));
    EXPECT_EQ(SendMusicMessage(kMusicPlayTimeMessage, 0, 0), 62000 + 200);  // 1:02 and 15 frames
}

TEST_F(CdMusicTest, MusicNumbersAreTracksAndFilesAreNotRequested) {
    Create();
    EXPECT_TRUE(MusicWindowPlaysTracks());
    EXPECT_EQ(PlayMusic(1, "music\\bgm01a.wav"), 0);
    EXPECT_EQ(PlayMusicTrack(1, 3), 1);
    EXPECT_EQ(cd.log, (std::vector<std::string>{"open e:\\", "play 3-4"}));
}

TEST_F(CdMusicTest, DiscsCountAtMostFiftyTracks) {
    // Set before Create, so that the window's count sees it. With 60 cut to 50, track 50 counts as
    // the last and plays to the end of the disc.
    cd.tracks = 60;
    Create();
    EXPECT_EQ(MusicStatus().track_count, 50u);
    EXPECT_EQ(Play(1, 51), 0);
    EXPECT_EQ(Play(1, 0), 0);
    EXPECT_EQ(Play(1, 50), 1);
    EXPECT_EQ(cd.log.back(), "play 50-0");
}

TEST_F(CdMusicTest, ResumeRestartsTheRememberedTrack) {
    Create();
    EXPECT_EQ(Play(1, 3), 1);
    // Pausing keeps the track number but not the open device: resuming opens the drive again and
    // plays track 3 from its beginning.
    PauseMusic(1);
    EXPECT_TRUE(MusicStatus().paused);
    EXPECT_FALSE(MusicStatus().playing);
    EXPECT_EQ(SendMusicMessage(kMusicPlayTimeMessage, 0, 0), 0);
    cd.log.clear();
    PauseMusic(0);
    EXPECT_EQ(cd.log, (std::vector<std::string>{"open e:\\", "play 3-4"}));
    EXPECT_TRUE(MusicStatus().playing);
    EXPECT_FALSE(MusicStatus().paused);
}

TEST_F(CdMusicTest, MixerFollowsTheVolumeAndIsRestoredAtTheEnd) {
    music_volume_cap.store(10000);
    Create();
    EXPECT_EQ(MusicStatus().remembered_mixer_volume, 4999u);  // 32767 of 65535
    SendMusicMessage(kMusicVolumeMessage, 5000, 0);
    EXPECT_EQ(cd.channels, (std::vector<uint32_t>{32767, 32767}));
    music_volume_cap.store(0);
    SendMusicMessage(kMusicVolumeMessage, 8000, 0);
    EXPECT_EQ(cd.channels, (std::vector<uint32_t>{0, 0}));
    music_volume_cap.store(10000);
    // A fade down to 0 ends at 0, never wrapping to full volume.
    SendMusicMessage(kMusicVolumeMessage, 10000, 0);
    FadeMusicTo(150, 0);
    for (int i = 0; i < 3; ++i) timers.advance(50);
    EXPECT_EQ(MusicStatus().current_volume, 0);
    EXPECT_EQ(cd.channels, (std::vector<uint32_t>{0, 0}));
    DestroyMusicWindow();
    // The volume was remembered as 32767 * 10000 / 65535, cut to 4999, so 4999 * 65535 / 10000 =
    // 32760 comes back and not the 32767 found at the start.
    EXPECT_EQ(cd.channels, (std::vector<uint32_t>{32760, 32760}));  // 4999 / 10000 of the range
}

TEST_F(CdMusicTest, AFailedPlayForgetsTheDriveAndTheNextPlaySearches) {
    Create();
    cd.fail_play = true;
    EXPECT_EQ(Play(1, 2), 0);
    EXPECT_EQ(MusicStatus().drive, "");
    cd.fail_play = false;
    EXPECT_EQ(Play(1, 2), 1);
    EXPECT_EQ(MusicStatus().drive, "e:\\");
}

TEST(CdMusicSystem, FindsNoDriveAndIgnoresPlays) {
    quenlow::sound::timer_table_t timers;
    // No fake is constructed here and no fixture cleans up, so the test destroys the window
    // itself, before the local timers go.
    ASSERT_TRUE(CreateCdMusicWindow(&timers));
    EXPECT_EQ(MusicStatus().drive, "");
    EXPECT_FALSE(MusicStatus().has_mixer);
    EXPECT_EQ(SendMusicMessage(kMusicPlayMessage, 1, 1), 0);
    EXPECT_EQ(SendMusicMessage(kMusicStopMessage, 0, 0), 1);
    EXPECT_EQ(PauseMusic(1), 0);
    EXPECT_EQ(SendMusicMessage(kMusicPlayTimeMessage, 0, 0), 0);
    StopMusic();
    EXPECT_FALSE(MusicStatus().playing);
    DestroyMusicWindow();
    EXPECT_FALSE(MusicStatus().exists);
}

}  // namespace cd_music_test
