// Decoding sound files to what a sound buffer needs: a wave format and PCM bytes.
//
// DecodeWaveFile recognises three kinds of content by their first bytes: MPEG audio
// layer III (after an optional ID3v2 tag), converted by the sound layer's
// converter; Ogg Vorbis, decoded from memory with vorbisfile; anything else is read
// as a WAV file with the canonical 44-byte header. It can stop at a byte limit,
// report only the format and length, and scale the samples by a gain.
//
// Nothing is read beyond the bytes loaded: a WAV whose header claims more data than
// the file holds gives what the file holds, and MPEG headers with reserved
// bit-rate or sample-rate indices fail to decode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "olib/local_block.h"
#include "platform/sound/types.h"

// Decodes `path` (a narrow data path) and returns the number of PCM bytes, 0 on
// failure.
// - `format` (may be null) receives the 16-byte PCM format.
// - `pcm` null asks for the format and length only; otherwise *pcm receives a new
//   zero-filled block holding at least the returned byte count.
// - `limit` (0 = none): the result is exactly `limit` bytes (zero-filled past the
//   data) for WAV; at most `limit` for the others. The file is read only up to
//   limit + 44 bytes when a limit is given or no PCM is wanted.
// - `gain` ≠ 1 scales PCM samples (16-bit: truncated toward zero and saturated;
//   8-bit: around 128, saturated to 0..255).
// Only the converter's and Vorbis's own errors are logged here.
uint32_t DecodeWaveFile(const char* path, platform::sound::WaveFormat* format, local_block_t* pcm,
                        uint32_t limit, float gain);

// The same call when the sound device exists; else no PCM and 0.
uint32_t DecodeWaveFileIfDevice(const char* path, platform::sound::WaveFormat* format, local_block_t* pcm,
                                uint32_t limit, float gain);

// Scales 16-bit or 8-bit PCM samples in place by `gain` (the rule above).
void ApplyGain(uint8_t* pcm, uint32_t bytes, uint16_t bits_per_sample, float gain);

// ---- the in-memory source read by vorbisfile ---------------------------------------------------

struct memory_ogg_source_t {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};
// Copies whole elements up to the end; the count copied, or (size_t)-1 without a source.
size_t memory_ogg_read(void* buffer, size_t element_size, size_t count, void* source);
// Origin 0 start, 1 current, 2 end, anything else offset from the start. -1 for a
// negative target; else the position, limited to the size.
int memory_ogg_seek(void* source, int64_t offset, int origin);
int memory_ogg_close(void* source);
long memory_ogg_tell(void* source);

// ---- MPEG audio headers ---------------------------------------------------------------------------

struct mpeg_header_t {
    int version;       // 1, 2, or 25 for 2.5
    int layer;         // 1..3, 0 reserved
    int bitrate_kbps;  // 0 for the free and the reserved indices
    int sample_rate;   // 0 for the reserved index
    int channels;
};
// Reads the four bytes of a frame header (the caller checked the sync). False when
// the header is not a layer III header with a usable bit rate and sample rate.
bool ReadMpegHeader(const uint8_t* header, mpeg_header_t* out);

// The converter's error text for a code ("unknown error." for others).
const char* AcmErrorText(uint32_t code);
