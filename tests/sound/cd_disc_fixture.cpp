/*
 * Builds a three-track disc image of computed tones and runs the CD music window on it, so that
 * tests can compare each output sample with the one expected. Install makes the drive backend and
 * waits for its search to end; Create then opens the window on it, and Play, Tick and Pull drive
 * the music. Window timers advance by hand while the backend works in real time, so the waiting
 * helpers poll with short sleeps. The same tone function writes the disc and checks the output.
 */
#include "tests/sound/cd_disc_fixture.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/sound/cd_audio.h"
#include "sound/cd_music_window.h"
#include "sound/direct_sound.h"
#include "sound/music_window.h"
#include "tests/sound/music_status.h"

namespace cd_disc_fixture {

namespace ps = platform::sound;

uint32_t g_now = 500000;
uint32_t Now() {
    return g_now;
}

// Each track has its own pitch, 220 Hz times its number, and the channels differ in phase and
// loudness, so a wrong track, a wrong offset or swapped channels show up. The cosine starts at
// 6000, which makes frame 0 audible.
int16_t Tone(uint32_t track, uint64_t frame, int channel) {
    const double phase = 2.0 * 3.14159265358979 * 220.0 * track * static_cast<double>(frame) / kRate;
    return static_cast<int16_t>(
        std::lround(channel == 0 ? 6000.0 * std::cos(phase) : 3000.0 * std::sin(phase)));
}

std::string DiscAudio() {
    std::string bin;
    for (uint32_t track = 1; track <= 3; ++track) {
        for (uint64_t i = 0; i < uint64_t{kRate} * kSecondsOfTrack[track - 1]; ++i) {
            for (int c = 0; c < 2; ++c) {
                // Unsigned, so that the shift below gives the plain high byte for negative samples
                // too. The low byte goes first, as raw CD audio images store it.
                const auto v = static_cast<uint16_t>(Tone(track, i, c));
                bin.push_back(static_cast<char>(v & 0xFF));
                bin.push_back(static_cast<char>(v >> 8));
            }
        }
    }
    return bin;
}

std::string CueSheet(const std::string& bin_name) {
    std::string cue = "FILE \"" + bin_name + "\" BINARY\r\n";
    uint32_t second = 0;
    for (uint32_t track = 1; track <= 3; ++track) {
        char entry[96];
        std::snprintf(entry, sizeof entry, "  TRACK %02u AUDIO\r\n    INDEX 01 %02u:%02u:00\r\n", track,
                      second / 60, second % 60);
        cue += entry;
        // A track starts where the lengths before it end, which has to match the order and lengths
        // that DiscAudio writes.
        second += kSecondsOfTrack[track - 1];
    }
    return cue;
}

std::string WriteDisc(const testing_support::Sandbox& sandbox) {
    sandbox.WriteFile("disc.bin", DiscAudio());
    sandbox.WriteFile("disc.cue", CueSheet("disc.bin"));
    return sandbox.root() + "disc.cue";
}

void CdDiscFixture::SetUp() {
    ASSERT_EQ(DirectSound::Initialize(&timers, ps::OutputKind::Null), ps::kOk);
    music_volume_cap.store(10000);
}

void CdDiscFixture::TearDown() {
    // The order matters: the window goes while its backend still exists, and the global pointer is
    // cleared before the backend it points to is destroyed.
    DestroyMusicWindow();
    ps::set_cd_audio(nullptr);
    backend.reset();
    DirectSound::Shutdown();
}

void CdDiscFixture::Install(ps::cdio_options_t options) {
    options.system_drives = false;  // the machine's own drives stay out of the tests
    // Wraps a hook the test may have set: that one runs first, then the counter moves, so whoever
    // waits on the counter finds the test's hook done.
    options.hooks.reader_ended = [this, told = std::move(options.hooks.reader_ended)](uint32_t device) {
        if (told) told(device);
        ++reader_ends;
    };
    options.hooks.drive_scan = [this, told = std::move(options.hooks.drive_scan)](bool started) {
        if (told) told(started);
        ++(started ? scans_started : scans_done);
    };
    backend = std::make_unique<ps::cdio_audio_t>(std::move(options));
    // The first search has to be over before the window is created, or it could find no drive yet.
    ASSERT_TRUE(WaitForDrives());
    ps::set_cd_audio(backend.get());
}

void CdDiscFixture::Install(const std::string& first_drive) {
    ps::cdio_options_t options;
    options.first_drive = first_drive;
    Install(std::move(options));
}

bool CdDiscFixture::WaitForDrives() {
    for (int i = 0; i < 20000; ++i) {
        // Equal counts mean that no search is under way. The loop gives up after 20000 sleeps of 1
        // ms, at least 20 s.
        if (scans_done.load() == scans_started.load()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void CdDiscFixture::Create() {
    music_window_options_t options;
    options.now_ms = &Now;
    ASSERT_TRUE(CreateCdMusicWindow(&timers, options));
}

std::vector<int16_t> CdDiscFixture::Pull(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    EXPECT_TRUE(DirectSound::PullOutput(out.data(), frames));
    return out;
}

void CdDiscFixture::Tick() {
    timers.advance(100);
    // The timers move 100 ms at once, but the disc is read in real time; the pause gives that work
    // a chance to proceed.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool CdDiscFixture::WaitForTrackStart(uint32_t track) {
    for (int i = 0; i < 20000; ++i) {
        const std::vector<int16_t> frame = Pull(1);
        // Skips silence frame by frame. The first frame with sound must be frame 0 of the track,
        // and it is used up here, so a following ExpectTrack starts at frame 1.
        if (frame[0] != 0 || frame[1] != 0)
            return frame[0] == Tone(track, 0, 0) && frame[1] == Tone(track, 0, 1);
        Tick();
    }
    return false;
}

void CdDiscFixture::ExpectTrack(uint32_t track, uint64_t first, size_t frames, double gain) {
    const std::vector<int16_t> out = Pull(frames);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR(out[i * 2 + c], Tone(track, first + i, c) * gain, 2.0)
                << "frame " << first + i << " channel " << c;
}

bool CdDiscFixture::WaitForPosition(uint32_t sectors) {
    for (int i = 0; i < 20000; ++i) {
        ps::cd_position_t p;
        if (backend->position(MusicStatus().device, &p) &&
            (p.minutes * 60 + p.seconds) * 75 + p.frames >= sectors)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

intptr_t CdDiscFixture::Play(int32_t mode, uint32_t track) {
    return SendMusicMessage(kMusicPlayMessage, mode, track);
}

}  // namespace cd_disc_fixture
