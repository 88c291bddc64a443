// The CD-audio music window over libcdio and a disc image the test writes: three
// tracks of known tones behind a cue sheet, played through the sound device's
// mixer (the null output, pulled here). Waits are on what the window and the drive
// report, with generous limits, never on time.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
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
#include "tests/support/sandbox.h"

namespace cd_disc_test {

namespace ps = platform::sound;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kSecondsOfTrack[] = {1, 1, 4};

uint32_t g_now = 500000;
uint32_t Now() {
    return g_now;
}

// Track t (1..3), frame i: a cosine of 220 × t Hz on the left, a sine of half its
// loudness on the right (so no track starts with a silent frame).
int16_t Tone(uint32_t track, uint64_t frame, int channel) {
    const double phase = 2.0 * 3.14159265358979 * 220.0 * track * static_cast<double>(frame) / kRate;
    return static_cast<int16_t>(
        std::lround(channel == 0 ? 6000.0 * std::cos(phase) : 3000.0 * std::sin(phase)));
}

// Writes disc.bin and disc.cue; returns the cue sheet's path.
std::string WriteDisc(const testing_support::Sandbox& sandbox) {
    std::string bin, cue = "FILE \"disc.bin\" BINARY\r\n";
    uint32_t second = 0;
    for (uint32_t track = 1; track <= 3; ++track) {
        char entry[96];
        std::snprintf(entry, sizeof entry, "  TRACK %02u AUDIO\r\n    INDEX 01 %02u:%02u:00\r\n", track,
                      second / 60, second % 60);
        cue += entry;
        for (uint64_t i = 0; i < uint64_t{kRate} * kSecondsOfTrack[track - 1]; ++i) {
            for (int c = 0; c < 2; ++c) {
                const auto v = static_cast<uint16_t>(Tone(track, i, c));
                bin.push_back(static_cast<char>(v & 0xFF));
                bin.push_back(static_cast<char>(v >> 8));
            }
        }
        second += kSecondsOfTrack[track - 1];
    }
    sandbox.WriteFile("disc.bin", bin);
    sandbox.WriteFile("disc.cue", cue);
    return sandbox.root() + "disc.cue";
}

class CdDiscTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DirectSound::Initialize(&timers, ps::OutputKind::Null), ps::kOk);
        music_volume_cap.store(10000);
    }
    void TearDown() override {
        DestroyMusicWindow();
        ps::set_cd_audio(nullptr);
        backend.reset();
        DirectSound::Shutdown();
    }

    void Install(ps::cdio_options_t options) {
        options.system_drives = false;  // the machine's own drives stay out of the tests
        backend = std::make_unique<ps::cdio_audio_t>(options);
        backend->wait_for_drives();
        ps::set_cd_audio(backend.get());
    }
    void Create() {
        music_window_options_t options;
        options.now_ms = &Now;
        ASSERT_TRUE(CreateCdMusicWindow(&timers, options));
    }

    std::vector<int16_t> Pull(size_t frames) {
        std::vector<int16_t> out(frames * 2);
        EXPECT_TRUE(DirectSound::PullOutput(out.data(), frames));
        return out;
    }
    // Runs the window's timers (the notify poll among them) and lets the drive's
    // thread work.
    void Tick() {
        timers.advance(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Pulls frame by frame until the first frame of `track` comes out (frames before
    // a play starts are silent and move nothing); false after a generous wait.
    bool WaitForTrackStart(uint32_t track) {
        for (int i = 0; i < 20000; ++i) {
            const std::vector<int16_t> frame = Pull(1);
            if (frame[0] != 0 || frame[1] != 0)
                return frame[0] == Tone(track, 0, 0) && frame[1] == Tone(track, 0, 1);
            Tick();
        }
        return false;
    }
    // Pulls `frames` and checks them against the track from `first` on, scaled.
    void ExpectTrack(uint32_t track, uint64_t first, size_t frames, double gain) {
        const std::vector<int16_t> out = Pull(frames);
        for (size_t i = 0; i < frames; ++i)
            for (int c = 0; c < 2; ++c)
                ASSERT_NEAR(out[i * 2 + c], Tone(track, first + i, c) * gain, 2.0)
                    << "frame " << first + i << " channel " << c;
    }
    // Waits until the drive reports the play at `sectors` sectors (75 a second).
    bool WaitForPosition(uint32_t sectors) {
        for (int i = 0; i < 20000; ++i) {
            ps::cd_position_t p;
            if (backend->position(GetCdMusicStatus().device, &p) &&
                (p.minutes * 60 + p.seconds) * 75 + p.frames >= sectors)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    intptr_t Play(int32_t mode, uint32_t track) { return SendMusicMessage(kMusicPlayMessage, mode, track); }

    testing_support::Sandbox sandbox;
    quenlow::sound::timer_table_t timers;
    std::unique_ptr<ps::cdio_audio_t> backend;
};

TEST_F(CdDiscTest, TheImageIsTheFirstDriveAndItsTracksPlayThroughTheMixer) {
    Install({WriteDisc(sandbox), false});
    Create();
    const cd_music_status_t cd = GetCdMusicStatus();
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

    // Played once, the track ends in silence; the play's end is told to the window.
    Pull(kRate / 2 + 1000);
    ASSERT_TRUE(WaitForPosition(75));
    for (int i = 0; i < 5; ++i) Tick();
    for (int16_t s : Pull(kRate / 4)) ASSERT_EQ(s, 0);
    EXPECT_TRUE(GetMusicStatus().playing);
}

TEST_F(CdDiscTest, LoopingModesStartTheTrackAgainAtItsEnd) {
    Install({WriteDisc(sandbox), false});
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
    Install({WriteDisc(sandbox), false});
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
    Install({WriteDisc(sandbox), false});
    ASSERT_TRUE(backend->write_channels({40000, 40000}));
    Create();
    EXPECT_EQ(GetCdMusicStatus().remembered_mixer_volume, 40000u * 10000 / 65535);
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
    Install({WriteDisc(sandbox), false});
    Create();
    ASSERT_EQ(Play(kMusicLoop, 3), 1);
    ASSERT_TRUE(WaitForTrackStart(3));
    // The disc goes: what is past the two seconds read ahead cannot be read.
    std::filesystem::resize_file(sandbox.root() + "disc.bin", 0);
    for (int i = 0; i < 20000 && GetMusicStatus().playing; ++i) {
        Pull(2205);
        Tick();
    }
    EXPECT_FALSE(GetMusicStatus().playing);
    EXPECT_EQ(GetCdMusicStatus().drive, "");
    EXPECT_EQ(GetCdMusicStatus().device, 0u);
}

TEST_F(CdDiscTest, WithoutDriveOrImageEveryMessageIsAnsweredAndNothingPlays) {
    for (const char* first : {"", "/nonexistent/disc.cue"}) {
        Install({first, false});
        Create();
        EXPECT_EQ(GetCdMusicStatus().drive, "") << first;
        EXPECT_EQ(Play(kMusicLoop, 1), 0);
        EXPECT_EQ(SendMusicMessage(kMusicStopMessage, 0, 0), 1);
        EXPECT_EQ(PauseMusic(1), 0);
        EXPECT_EQ(PauseMusic(0), 0);
        SendMusicMessage(kMusicVolumeMessage, 3000, 0);
        EXPECT_EQ(SendMusicMessage(kMusicPlayTimeMessage, 0, 0), 0);
        for (int i = 0; i < 3; ++i) Tick();
        for (int16_t s : Pull(4410)) ASSERT_EQ(s, 0);
        EXPECT_FALSE(GetMusicStatus().playing);
        DestroyMusicWindow();
        ps::set_cd_audio(nullptr);
    }
}

}  // namespace cd_disc_test
