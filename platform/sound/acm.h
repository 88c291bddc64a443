// Conversion of compressed audio to PCM, in the manner of the system's audio
// compression manager: the caller describes the source, asks for the PCM format
// the converter suggests, opens a stream, asks how large the output of its whole
// input will be, and converts once. Only MPEG audio layer III is known.
//
// Results are the converter's own small codes (kAcm*), not HRESULTs.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/sound/types.h"

struct mpg123_handle_struct;

namespace platform::sound {

inline constexpr uint32_t kAcmOk = 0;
inline constexpr uint32_t kAcmErrUnspecified = 1;
inline constexpr uint32_t kAcmErrNoMemory = 7;
inline constexpr uint32_t kAcmErrInvalidParam = 11;
inline constexpr uint32_t kAcmErrNotPossible = 512;

// An MPEG layer III source: the wave format (tag kFormatMpegLayer3) and the 12
// extra bytes of its description.
struct Mpeg3WaveFormat {
    WaveFormat wave;
    uint16_t extra_size = 12;
    uint16_t id = 1;     // MPEG
    uint32_t flags = 2;  // padding off
    uint16_t block_size = 0;
    uint16_t frames_per_block = 1;
    uint16_t codec_delay = 1393;
};

// Samples one block of the source describes: 1152 (an MPEG-1 frame, or two of
// the later versions' 576-sample frames, which is what the block size counts).
inline constexpr uint32_t kAcmSamplesPerBlock = 1152;

// The PCM format for a source: 16-bit with the source's channels and rate.
uint32_t AcmSuggestPcm(const Mpeg3WaveFormat& source, WaveFormat* pcm);

class AcmStream {
public:
    // A non-real-time stream from `source` to `pcm` (which must be the suggested format).
    static uint32_t Open(const Mpeg3WaveFormat& source, const WaveFormat& pcm,
                         std::unique_ptr<AcmStream>* out);
    ~AcmStream();
    AcmStream(const AcmStream&) = delete;
    AcmStream& operator=(const AcmStream&) = delete;

    // Output bytes for `source_bytes` of input: the blocks it holds, a partial one
    // counted whole, of kAcmSamplesPerBlock frames each.
    uint32_t Size(uint32_t source_bytes, uint32_t* destination_bytes) const;
    // Decodes the whole input once into `destination`, stopping when it is full;
    // `used` receives the bytes written (the rest is left as it was).
    uint32_t Convert(const uint8_t* source, uint32_t source_bytes, uint8_t* destination,
                     uint32_t destination_bytes, uint32_t* used);

private:
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    AcmStream(PrivateTag, const Mpeg3WaveFormat& source, const WaveFormat& pcm, mpg123_handle_struct* handle);

private:
    const Mpeg3WaveFormat source_;
    const WaveFormat pcm_;
    mpg123_handle_struct* handle_;
};

}  // namespace platform::sound
