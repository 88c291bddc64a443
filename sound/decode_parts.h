// The three decoders behind DecodeWaveFile; each gets the loaded bytes from where
// its content starts and follows DecodeWaveFile's rules (decode.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "olib/local_block.h"
#include "platform/sound/types.h"

namespace sound_decode {

struct request_t {
    const char* path;                     // for log lines
    platform::sound::WaveFormat* format;  // may be null
    local_block_t* pcm;                   // null: format and length only
    uint32_t limit;                       // 0: none
};

uint32_t DecodeMpeg(const request_t& request, const uint8_t* data, size_t size);
uint32_t DecodeOgg(const request_t& request, const uint8_t* data, size_t size);
uint32_t DecodeWav(const request_t& request, const uint8_t* data, size_t size);

// A zero-filled block of `bytes` (at least one byte); null when it cannot be had.
local_block_t ZeroBlock(size_t bytes);

}  // namespace sound_decode
