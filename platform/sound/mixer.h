// The software mixer behind every sound device.
//
// A Voice is the sample memory and playback state of one buffer; the Mixer sums the
// voices that play into interleaved 16-bit stereo at its output rate. Voices are
// resampled to the output rate (linear interpolation; a voice at the output rate is
// copied sample for sample, so a single voice at full volume comes out unchanged).
//
// Thread rules: the mixer's lock guards the playback fields of every voice and the
// list of playing voices; Mix runs on the audio thread (or the test's thread for
// the null output), everything else on the callers' threads. Sample memory is
// written outside the lock, by the creator before playing and by a streaming
// writer behind the play cursor, as the buffer interface prescribes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound/types.h"

namespace platform::sound {

struct Voice {
    Voice(const WaveFormat& wave_format, uint32_t creation_flags, uint32_t bytes)
        : format(wave_format),
          flags(creation_flags),
          data(bytes, 0),
          frames(bytes / wave_format.block_align) {}

    const WaveFormat format;
    const uint32_t flags;
    std::vector<uint8_t> data;  // never resized, so locked regions stay valid
    const uint32_t frames;

    // Guarded by the mixer's lock.
    bool playing = false;
    bool looping = false;
    uint64_t position = 0;  // frames in 32.32 fixed point
    // Every frame this voice has given the mix since it was made, across loops, in
    // 32.32 fixed point: a streaming writer's clock that never wraps.
    uint64_t consumed = 0;
    int32_t volume = kVolumeFull;
    int32_t pan = kPanCenter;
    float gain_left = 1.0f;
    float gain_right = 1.0f;
    // The loudest sample (0..32767, after volume and pan) this voice gave the last
    // block mixed; 0 once it stops.
    int32_t output_level = 0;
};

class Mixer {
public:
    explicit Mixer(uint32_t output_rate) : output_rate_(output_rate) {}
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    std::mutex& mutex() { return mutex_; }
    uint32_t output_rate() const { return output_rate_; }

    // With the lock held: start or stop mixing a voice (its `playing` flag follows).
    void StartLocked(const std::shared_ptr<Voice>& voice);
    void StopLocked(Voice& voice);
    // With the lock held: recompute a voice's channel gains from its volume and pan.
    static void UpdateGainsLocked(Voice& voice);

    // Mixes `frames` stereo frames into `out` and advances every playing voice. A
    // voice that is not looping stops at its end and its position returns to 0.
    void Mix(int16_t* out, size_t frames);

private:
    bool MixVoiceLocked(Voice& voice, float* accum, size_t frames);

    const uint32_t output_rate_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Voice>> playing_;
    std::vector<float> accum_;
    std::vector<float> voice_accum_;  // one voice's share of the block
};

}  // namespace platform::sound
