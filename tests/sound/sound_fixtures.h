// Test helpers of the sound subsystem: WAV and Ogg files made in memory, a sandbox
// with the sound device on the null output and the window timers in a table, the
// voice table written as a record file, and captured log lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/types.h"
#include "sound/timer_window.h"
#include "tests/support/sandbox.h"

namespace sound_testing {

// A canonical 44-byte-header WAV; `declared` overrides the header's data size.
std::string MakeWav(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data,
                    std::optional<uint32_t> declared = std::nullopt);
std::string Samples16(const std::vector<int16_t>& samples);
std::vector<int16_t> ToSamples16(const uint8_t* bytes, size_t count);
// Stereo frames whose samples follow a recognisable pattern, never 0.
std::vector<int16_t> PatternFrames(size_t frames, int seed);

// An Ogg Vorbis stream of interleaved float samples in -1..1.
std::string EncodeOgg(int channels, long rate, const std::vector<float>& samples);
// A sine of `frames` frames at `hz`, amplitude 0.5, on every channel.
std::vector<float> Sine(int channels, long rate, size_t frames, double hz);

// The btVoice record image: id, priority, flags and the three file names.
struct voice_record_t {
    uint32_t id;
    int16_t priority;
    uint8_t flags;
    std::string main;
    std::string alternate1;
    std::string alternate2;
};
std::string MakeVoiceTable(const std::vector<voice_record_t>& records);

std::string Fixture(const std::string& name);  // bytes of tests/fixtures/sound/<name>

// Sandbox with file ids installed; the sound device on the null output whose timers
// run in `timers`; the cache, the settings and the voice table reset around each test;
// log lines captured.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file below the program folder; returns its full path.
    std::string Put(const std::string& relative, const std::string& bytes);
    std::vector<int16_t> Pull(size_t frames);
    std::string Log();
    void ClearLog();

    testing_support::Sandbox sandbox_;
    quenlow::sound::timer_table_t timers_;

private:
    std::mutex log_mutex_;
    std::string log_;
    std::function<void(const char*)> old_hook_;
    int saved_logging_ = 1;
};

}  // namespace sound_testing
