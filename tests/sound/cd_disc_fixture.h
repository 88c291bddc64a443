// Disc images the CD tests write, and a fixture that plays them through libcdio and
// the sound device's mixer (the null output, pulled by the test). Waits are on what
// the window and the drive report, with generous limits, never on time.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/cd_audio_cdio.h"
#include "sound/timer_window.h"
#include "tests/support/sandbox.h"

namespace cd_disc_fixture {

inline constexpr uint32_t kRate = 44100;
inline constexpr uint32_t kSecondsOfTrack[] = {1, 1, 4};
// Track 2 starts a second in: 75 sectors.
inline constexpr uint32_t kSectorsPerSecond = 75;

// Track t (1..3), frame i: a cosine of 220 × t Hz on the left, a sine of half its
// loudness on the right (so no track starts with a silent frame).
int16_t Tone(uint32_t track, uint64_t frame, int channel);

// The three tracks' audio (raw 16-bit stereo) and a cue sheet naming `bin_name`.
std::string DiscAudio();
std::string CueSheet(const std::string& bin_name);
// Writes disc.bin and disc.cue; returns the cue sheet's path.
std::string WriteDisc(const testing_support::Sandbox& sandbox);

uint32_t Now();
extern uint32_t g_now;

class CdDiscFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Install(platform::sound::cdio_options_t options);
    void Install(const std::string& first_drive);
    void Create();

    std::vector<int16_t> Pull(size_t frames);
    // Runs the window's timers (the notify poll among them) and lets the drive's
    // thread work.
    void Tick();
    // Pulls frame by frame until the first frame of `track` comes out (frames before
    // a play starts are silent and move nothing); false after a generous wait.
    bool WaitForTrackStart(uint32_t track);
    // Pulls `frames` and checks them against the track from `first` on, scaled.
    void ExpectTrack(uint32_t track, uint64_t first, size_t frames, double gain);
    // Waits until the drive reports the window's play at `sectors` sectors.
    bool WaitForPosition(uint32_t sectors);
    intptr_t Play(int32_t mode, uint32_t track);

    testing_support::Sandbox sandbox;
    quenlow::sound::timer_table_t timers;
    // Waits until every scan of the drives that started has read its list.
    bool WaitForDrives();

    // Plays whose reader has ended (by then it has told the play's end, if it had one),
    // and the scans of the drives started and done. Counted by the back end's threads,
    // which end before these go.
    std::atomic<int> reader_ends{0}, scans_started{0}, scans_done{0};
    std::unique_ptr<platform::sound::cdio_audio_t> backend;
};

}  // namespace cd_disc_fixture
