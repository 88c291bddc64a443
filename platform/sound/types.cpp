/*
 * Checks that a wave format's fields agree with one another and turns decibel attenuations into
 * linear gains; neither function keeps state.
 */
#include "platform/sound/types.h"

#include <cmath>

namespace platform::sound {

bool IsPlayablePcm(const WaveFormat& format) {
    if (format.format_tag != kFormatPcm) return false;
    if (format.channels != 1 && format.channels != 2) return false;
    if (format.bits_per_sample != 8 && format.bits_per_sample != 16) return false;
    if (format.samples_per_sec < kFrequencyMin || format.samples_per_sec > kFrequencyMax) return false;
    // 16-bit stereo gives 2 * 16 / 8 = 4 bytes a frame, so 44100 Hz needs 176400 bytes a second.
    if (format.block_align != format.channels * format.bits_per_sample / 8) return false;
    return format.avg_bytes_per_sec == format.samples_per_sec * format.block_align;
}

float AttenuationToGain(int32_t attenuation) {
    if (attenuation <= kVolumeSilent) return 0.0f;
    if (attenuation >= kVolumeFull) return 1.0f;
    return static_cast<float>(std::pow(10.0, attenuation / 2000.0));
}

}  // namespace platform::sound
