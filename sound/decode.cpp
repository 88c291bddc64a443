/*
 * Turns a sound file into PCM bytes and their format, choosing the decoder from the first bytes.
 * DecodeWaveFile loads the file, steps past a leading ID3v2 tag and passes the rest to DecodeMpeg,
 * DecodeOgg or, for anything else, DecodeWav; a request_t carries the limit and the output
 * pointers. A decoder answers with a byte count, and 0 makes DecodeWaveFile log the failure and
 * drop the PCM. Gain comes last, on the finished block.
 */
#include "sound/decode.h"

#include <algorithm>
#include <cstring>

#include "olib/file.h"
#include "olib/float_utils.h"
#include "olib/log.h"
#include "olib/logged_path.h"
#include "sound/decode_parts.h"
#include "sound/direct_sound.h"

namespace sound_decode {

namespace {
constexpr uint32_t kWavHeaderSize = 44;
}

local_block_t ZeroBlock(size_t bytes) {
    local_block_t block = LocalAllocBlock(bytes);
    if (block) std::memset(block.get(), 0, bytes ? bytes : 1);
    return block;
}

uint32_t DecodeWav(const request_t& request, const uint8_t* data, size_t size) {
    if (size < kWavHeaderSize) return 0;
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(data[at] | data[at + 1] << 8); };
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16;
    };
    platform::sound::WaveFormat format;
    format.format_tag = platform::sound::kFormatPcm;
    format.channels = u16(22);
    format.samples_per_sec = u32(24);
    format.block_align = u16(32);
    format.bits_per_sample = u16(34);
    // Derived from the two fields above, so it agrees with them: 22050 Hz with 4-byte blocks gives
    // 88200.
    format.avg_bytes_per_sec = format.samples_per_sec * format.block_align;
    const uint32_t data_size = u32(40);
    if (request.format != nullptr) *request.format = format;

    // Only the loaded bytes exist: PCM never comes from beyond them, and without a
    // limit a header that claims more gives what is there.
    const uint32_t loaded = static_cast<uint32_t>(std::min<size_t>(size - kWavHeaderSize, 0xFFFFFFFFu));
    // With a limit or without PCM, DecodeWaveFile may load just part of the file, so a shortfall
    // counts only for a full decode.
    if (request.limit == 0 && request.pcm != nullptr && data_size > loaded)
        WriteLogLine("DecodeWaveFile: the sound data is cut short (%u of %u bytes) \"%s\"", loaded, data_size,
                     request.path != nullptr ? LoggedPath(request.path).c_str() : "");
    uint32_t length = request.limit;
    // Without PCM perhaps only the header is loaded, so the claimed size is the answer.
    if (length == 0) length = request.pcm != nullptr ? std::min(data_size, loaded) : data_size;
    if (request.pcm == nullptr || length == 0) return length;

    local_block_t block = ZeroBlock(length);
    if (!block) return 0;
    // length bounds the write and loaded bounds the read. With limit 4096 and a data size of 1000,
    // 1000 bytes are copied, 3096 stay zero and 4096 is returned.
    std::memcpy(block.get(), data + kWavHeaderSize, std::min({data_size, length, loaded}));
    *request.pcm = std::move(block);
    return length;
}

}  // namespace sound_decode

uint32_t DecodeWaveFile(const char* path, platform::sound::WaveFormat* format, local_block_t* pcm,
                        uint32_t limit, float gain) {
    using namespace sound_decode;
    // Cleared first, so an early return cannot leave the caller holding an old block.
    if (pcm != nullptr) pcm->reset();
    uint32_t read_limit = 0;
    // The extra 44 bytes leave room for the WAV header. A limit so large that the sum would wrap
    // loads the whole file instead.
    if (pcm == nullptr || limit != 0)
        read_limit = limit > 0xFFFFFFFFu - kWavHeaderSize ? 0 : limit + kWavHeaderSize;
    uint32_t size = 0;
    local_block_t file = LoadFileToMemoryA(path, &size, read_limit);
    if (!file) return 0;
    const uint8_t* data = file.get();
    size_t left = size;

    bool as_wav = false;
    if (left >= 10 && data[0] == 'I' && data[1] == 'D' && data[2] == '3') {
        // Each size byte carries seven bits, and the tag's own 10-byte header is added: 0, 0, 2, 1
        // gives 2 * 128 + 1 + 10 = 267 bytes to skip.
        const size_t tag =
            (static_cast<size_t>(data[6] & 0x7F) << 21 | static_cast<size_t>(data[7] & 0x7F) << 14 |
             static_cast<size_t>(data[8] & 0x7F) << 7 | static_cast<size_t>(data[9] & 0x7F)) +
            10;
        if (tag > left) {
            as_wav = true;
        } else {
            data += tag;
            left -= tag;
        }
    }

    // The decoders fill this local format, so the caller's stays untouched when decoding fails.
    platform::sound::WaveFormat decoded;
    const request_t request{path, &decoded, pcm, limit};
    uint32_t bytes;
    if (as_wav)
        bytes = DecodeWav(request, file.get(), size);
    else if (left >= 2 && data[0] == 0xFF && data[1] > 0xDF)
        bytes = DecodeMpeg(request, data, left);
    else if (left >= 4 && std::memcmp(data, "OggS", 4) == 0)
        bytes = DecodeOgg(request, data, left);
    else
        bytes = DecodeWav(request, data, left);
    if (bytes == 0) {
        if (pcm != nullptr) pcm->reset();
        WriteLogLine("DecodeWaveFile: the file holds no sound that can be played \"%s\"",
                     path != nullptr ? LoggedPath(path).c_str() : "");
        return 0;
    }
    if (format != nullptr) *format = decoded;
    if (pcm != nullptr && *pcm && gain != 1.0f && decoded.format_tag == platform::sound::kFormatPcm)
        ApplyGain(pcm->get(), bytes, decoded.bits_per_sample, gain);
    return bytes;
}

uint32_t DecodeWaveFileIfDevice(const char* path, platform::sound::WaveFormat* format, local_block_t* pcm,
                                uint32_t limit, float gain) {
    // Tested before loading, so no file is read without a device, and format is not written.
    if (!DirectSound::Exists()) {
        if (pcm != nullptr) pcm->reset();
        return 0;
    }
    return DecodeWaveFile(path, format, pcm, limit, gain);
}

void ApplyGain(uint8_t* pcm, uint32_t bytes, uint16_t bits_per_sample, float gain) {
    if (pcm == nullptr) return;
    if (bits_per_sample == 16) {
        // An odd last byte is left unchanged. A sample of 20000 at gain 2 reaches 40000 and is
        // stored as 32767.
        for (uint32_t i = 0; i + 1 < bytes; i += 2) {
            int16_t s;
            std::memcpy(&s, pcm + i, 2);
            const int32_t v = float_to_i32(static_cast<float>(s) * gain);
            s = static_cast<int16_t>(std::clamp(v, -32768, 32767));
            std::memcpy(pcm + i, &s, 2);
        }
    } else if (bits_per_sample == 8) {
        for (uint32_t i = 0; i < bytes; ++i) {
            // Silence is 128 in 8-bit PCM, so the distance from it is scaled: 192 at gain 0.5
            // gives 64 * 0.5 + 128 = 160.
            const int32_t v = float_to_i32(static_cast<float>(pcm[i] - 128) * gain + 128.0f);
            pcm[i] = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }
    }
}
