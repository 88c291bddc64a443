// The CD-audio music window over libcdio and a disc image the test writes: three
// tracks of known tones behind a cue sheet, played through the sound device's
// mixer (cd_disc_fixture.h).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/cd_audio.h"
#include "platform/sound/cd_audio_cdio.h"
#include "sound/cd_music_window.h"
#include "sound/direct_sound.h"
#include "sound/music_window.h"
#include "sound/timer_window.h"
#include "tests/sound/cd_disc_fixture.h"
#include "tests/sound/music_status.h"
#include "tests/support/log_capture.h"

namespace cd_disc_test {

namespace ps = platform::sound;
using namespace cd_disc_fixture;

class CdDiscTest : public CdDiscFixture {
protected:
    // Waits until `count` plays' readers have ended, each having told its end.
    bool WaitForReaderEnds(int count) {
        for (int i = 0; i < 20000; ++i) {
            if (reader_ends.load() >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

TEST_F(CdDiscTest, TheImageIsTheFirstDriveAndItsTracksPlayThroughTheMixer) {
    Install(WriteDisc(sandbox));
    Create();
    const music_status_t cd = MusicStatus();
    EXPECT_EQ(cd.drive, "a:\\");
    EXPECT_EQ(cd.track_count, 3u);
    EXPECT_TRUE(cd.has_mixer);

    // A few hundred samples of track 2, unchanged at full volume.
    ASSERT_EQ(Play(kMusicPlayOnce, 2), 1);
    ASSERT_TRUE(WaitForTrackStart(2));
    ExpectTrack(2, 1, 300, 1.0);

    // The play time follows the drive's position: 22050 frames are 37 whole sectors.
    Pull(22050 - 301);
    ASSERT_TRUE(WaitForPosition(37));
    EXPECT_EQ(SendMusicMessage(kMusicPlayTimeMessage, 0, 0), 37 * 1000 / 75);
    g_now += 250;
    EXPECT_EQ(SendMusicMessage(kMusicPlayTimeMessage, 0, 0), 37 * 1000 / 75 + 250);

    // Played once, the track ends in silence; the drive reports the end, and the
    // window's timer takes it: a successful end, so the window plays on (into
    // silence) and keeps its drive.
    Pull(kRate / 2 + 1000);
    ASSERT_TRUE(WaitForPosition(75));
    ASSERT_TRUE(WaitForReaderEnds(1));
    Tick();
    uint32_t device = 0, code = 0;
    EXPECT_FALSE(backend->take_notification(&device, &code)) << "the window's timer took the end";
    for (int16_t s : Pull(kRate / 4)) ASSERT_EQ(s, 0);
    EXPECT_TRUE(MusicStatus().playing);
    EXPECT_EQ(MusicStatus().drive, "a:\\");
}

// The game's own option reading: the image named in the environment is drive a:.
TEST_F(CdDiscTest, TheDriveNamedInQuenlowCdDeviceComesFirst) {
    const std::string cue = WriteDisc(sandbox);
    const char* before = std::getenv("QUENLOW_CD_DEVICE");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("QUENLOW_CD_DEVICE", cue.c_str(), 1);
    ps::cdio_options_t options = ps::CdioOptionsFromEnvironment();
    ::unsetenv("QUENLOW_CD_DEVICE");
    const ps::cdio_options_t unset = ps::CdioOptionsFromEnvironment();
    if (before != nullptr) ::setenv("QUENLOW_CD_DEVICE", saved.c_str(), 1);
    EXPECT_EQ(unset.first_drive, "");
    EXPECT_TRUE(options.system_drives);  // the system's drives come after it

    Install(std::move(options));
    Create();
    EXPECT_EQ(MusicStatus().drive, "a:\\");
    EXPECT_EQ(MusicStatus().track_count, 3u);
    ASSERT_EQ(Play(kMusicLoop, 1), 1);
    ASSERT_TRUE(WaitForTrackStart(1));
    ExpectTrack(1, 1, 300, 1.0);
}

TEST_F(CdDiscTest, LoopingModesStartTheTrackAgainAtItsEnd) {
    Install(WriteDisc(sandbox));
    Create();
    for (int32_t mode : {kMusicLoop, kMusicIntroThenLoop}) {
        SendMusicMessage(kMusicStopMessage, 0, 0);
        ASSERT_EQ(Play(mode, 2), 1) << mode;
        ASSERT_TRUE(WaitForTrackStart(2)) << mode;
        Pull(kRate - 1);  // the rest of the track
        ASSERT_TRUE(WaitForTrackStart(2)) << mode;
        ExpectTrack(2, 1, 300, 1.0);
    }
}

TEST_F(CdDiscTest, PauseSilencesAndResumeStartsTheTrackAgain) {
    Install(WriteDisc(sandbox));
    Create();
    ASSERT_EQ(Play(kMusicLoop, 3), 1);
    ASSERT_TRUE(WaitForTrackStart(3));
    Pull(kRate / 2);
    EXPECT_EQ(PauseMusic(1), 0);
    for (int16_t s : Pull(4410)) ASSERT_EQ(s, 0);
    EXPECT_EQ(SendMusicMessage(kMusicPlayTimeMessage, 0, 0), 0);
    PauseMusic(0);
    ASSERT_TRUE(WaitForTrackStart(3));
    ExpectTrack(3, 1, 300, 1.0);
}

TEST_F(CdDiscTest, TheCdLineIsTheStreamsGainAndIsGivenBack) {
    Install(WriteDisc(sandbox));
    ASSERT_TRUE(backend->write_channels({40000, 40000}));
    Create();
    EXPECT_EQ(MusicStatus().remembered_mixer_volume, 40000u * 10000 / 65535);
    ASSERT_EQ(Play(kMusicLoop, 3), 1);
    ASSERT_TRUE(WaitForTrackStart(3));
    ExpectTrack(3, 1, 200, 1.0);
    SendMusicMessage(kMusicVolumeMessage, 5000, 0);
    ExpectTrack(3, 201, 200, 0.5);
    music_volume_cap.store(0);  // the shell's cap wins over the volume asked for
    SendMusicMessage(kMusicVolumeMessage, 8000, 0);
    for (int16_t s : Pull(200)) ASSERT_EQ(s, 0);
    music_volume_cap.store(10000);
    DestroyMusicWindow();
    std::vector<uint32_t> line;
    ASSERT_TRUE(backend->read_channels(&line));
    EXPECT_EQ(line, (std::vector<uint32_t>{39996, 39996}));  // 6103 / 10000 of the range
}

TEST_F(CdDiscTest, ADiscThatCannotBeReadOnEndsTheTrackAndIsForgotten) {
    testing_support::LogCapture log;
    Install(WriteDisc(sandbox));
    Create();
    ASSERT_EQ(Play(kMusicLoop, 3), 1);
    ASSERT_TRUE(WaitForTrackStart(3));
    // The disc goes: what is past the two seconds read ahead cannot be read.
    std::filesystem::resize_file(sandbox.root() + "disc.bin", 0);
    for (int i = 0; i < 20000 && MusicStatus().playing; ++i) {
        Pull(2205);
        Tick();
    }
    EXPECT_FALSE(MusicStatus().playing);
    EXPECT_EQ(MusicStatus().drive, "");
    EXPECT_EQ(MusicStatus().device, 0u);
    // The log says which disc and where (the window's timer takes the line).
    Tick();
    EXPECT_EQ(log.count("CD audio: " + sandbox.root() + "disc.cue: cannot be read on at "), 1u) << log.text();
}

TEST_F(CdDiscTest, WithoutDriveOrImageEveryMessageIsAnsweredAndNothingPlays) {
    for (const char* first : {"", "/nonexistent/disc.cue"}) {
        Install(first);
        Create();
        EXPECT_EQ(MusicStatus().drive, "") << first;
        EXPECT_EQ(Play(kMusicLoop, 1), 0);
        EXPECT_EQ(SendMusicMessage(kMusicStopMessage, 0, 0), 1);
        EXPECT_EQ(PauseMusic(1), 0);
        EXPECT_EQ(PauseMusic(0), 0);
        SendMusicMessage(kMusicVolumeMessage, 3000, 0);
        EXPECT_EQ(SendMusicMessage(kMusicPlayTimeMessage, 0, 0), 0);
        for (int i = 0; i < 3; ++i) Tick();
        for (int16_t s : Pull(4410)) ASSERT_EQ(s, 0);
        EXPECT_FALSE(MusicStatus().playing);
        DestroyMusicWindow();
        ps::set_cd_audio(nullptr);
    }
}

}  // namespace cd_disc_test
