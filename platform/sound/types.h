// Wave formats, result codes and flag values of the sound layer.
//
// The game's code was written against a DirectSound-style interface; the numbers
// of its buffer flags, status bits, lock flags and result codes are kept, since
// callers store, combine and compare them. Volumes are attenuations in hundredths
// of a decibel (0 full, -10000 silent); a pan attenuates the opposite channel only.
#pragma once

#include <cstdint>

namespace platform::sound {

// The leading 16 bytes of a wave format record, little-endian in files.
struct WaveFormat {
    uint16_t format_tag = 0;
    uint16_t channels = 0;
    uint32_t samples_per_sec = 0;
    uint32_t avg_bytes_per_sec = 0;
    uint16_t block_align = 0;
    uint16_t bits_per_sample = 0;
};
static_assert(sizeof(WaveFormat) == 16);

inline constexpr uint16_t kFormatPcm = 1;
inline constexpr uint16_t kFormatMpegLayer3 = 0x55;

// Result codes.
inline constexpr uint32_t kOk = 0;
inline constexpr uint32_t kErrFail = 0x80004005u;
inline constexpr uint32_t kErrOutOfMemory = 0x8007000Eu;
inline constexpr uint32_t kErrInvalidParam = 0x80070057u;
inline constexpr uint32_t kErrControlUnavail = 0x8878001Eu;
inline constexpr uint32_t kErrInvalidCall = 0x88780032u;
inline constexpr uint32_t kErrBadFormat = 0x88780064u;
inline constexpr uint32_t kErrNoDriver = 0x88780078u;

// Buffer creation flags. Volume and pan can be changed only on a buffer made with
// their control flag.
inline constexpr uint32_t kBufferPrimary = 0x1;
inline constexpr uint32_t kBufferCtrl3D = 0x10;
inline constexpr uint32_t kBufferCtrlPan = 0x40;
inline constexpr uint32_t kBufferCtrlVolume = 0x80;
inline constexpr uint32_t kBufferGlobalFocus = 0x8000;

inline constexpr uint32_t kPlayLooping = 1;    // Play flag
inline constexpr uint32_t kStatusPlaying = 1;  // GetStatus bits
inline constexpr uint32_t kStatusLooping = 4;
inline constexpr uint32_t kLockFromWriteCursor = 1;  // Lock flags
inline constexpr uint32_t kLockEntireBuffer = 2;

inline constexpr int32_t kVolumeSilent = -10000;
inline constexpr int32_t kVolumeFull = 0;
inline constexpr int32_t kPanLeft = -10000;
inline constexpr int32_t kPanCenter = 0;
inline constexpr int32_t kPanRight = 10000;
inline constexpr uint32_t kFrequencyMin = 100;
inline constexpr uint32_t kFrequencyMax = 200000;
inline constexpr uint32_t kBufferSizeMin = 4;
inline constexpr uint32_t kBufferSizeMax = 0x0FFFFFFF;

// 8- or 16-bit PCM with one or two channels whose block alignment and byte rate
// agree with its channels, bits and rate (the formats buffers accept).
bool IsPlayablePcm(const WaveFormat& format);

// 10^(attenuation / 2000); exactly 0 at or below -10000 and 1 at or above 0.
float AttenuationToGain(int32_t attenuation);

}  // namespace platform::sound
