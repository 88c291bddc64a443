// MPEG audio layer III through the sound layer's converter.
#include <algorithm>
#include <cstring>

#include "olib/log.h"
#include "olib/logged_path.h"
#include "platform/sound/acm.h"
#include "sound/decode.h"
#include "sound/decode_parts.h"

namespace {

// Layer III bit rates in kbit/s by index; 0 for the free (0) and reserved (15) indices.
constexpr int kBitratesV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
// Serves versions 2 and 2.5 alike; ReadMpegHeader uses it for everything but version 1.
constexpr int kBitratesV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
// Sample rates by version and index; index 3 is reserved.
constexpr int kRatesV1[4] = {44100, 48000, 32000, 0};
constexpr int kRatesV2[4] = {22050, 24000, 16000, 0};
constexpr int kRatesV25[4] = {11025, 12000, 8000, 0};

}  // namespace

// Fills out even when the result is false, as long as both pointers are set. The bytes FF FB 90 00
// read as version 1, layer 3, bit-rate index 9 (128 kbit/s), rate index 0 (44100 Hz) and two
// channels.
bool ReadMpegHeader(const uint8_t* header, mpeg_header_t* out) {
    if (header == nullptr || out == nullptr) return false;
    const int version_bits = (header[1] >> 3) & 3;
    out->version = version_bits == 3 ? 1 : version_bits == 2 ? 2 : 25;
    const int layer_bits = (header[1] >> 1) & 3;
    // The field counts downward: 1 is layer III, 2 is layer II and 3 is layer I.
    out->layer = layer_bits == 0 ? 0 : 4 - layer_bits;
    const int bitrate_index = header[2] >> 4;
    const int rate_index = (header[2] >> 2) & 3;
    out->bitrate_kbps = out->version == 1 ? kBitratesV1[bitrate_index] : kBitratesV2[bitrate_index];
    out->sample_rate = out->version == 1   ? kRatesV1[rate_index]
                       : out->version == 2 ? kRatesV2[rate_index]
                                           : kRatesV25[rate_index];
    // The top two bits hold the channel mode. Mono has both set, so joint stereo and dual channel
    // count as two channels.
    out->channels = header[3] < 0xC0 ? 2 : 1;
    // Free-format and reserved indices leave the block size undefined: not decodable.
    return out->layer == 3 && out->bitrate_kbps != 0 && out->sample_rate != 0;
}

// Hands out string literals, so the text stays valid and must not be freed. Code 0 and the gap
// from 22 to 511 get the default text.
const char* AcmErrorText(uint32_t code) {
    switch (code) {
        case 1:
            return "unspecified error.";
        case 2:
            return "device ID out of range.";
        case 3:
            return "driver failed enable.";
        case 4:
            return "device already allocated.";
        case 5:
            return "device handle is invalid.";
        case 6:
            return "no device driver present.";
        case 7:
            return "memory allocation error.";
        case 8:
            return "function isn't supported.";
        case 9:
            return "error value out of range.";
        case 10:
            return "invalid flag passed.";
        case 11:
            return "invalid parameter passed.";
        case 12:
            return "handle being used.";
        case 13:
            return "specified alias not found.";
        case 14:
            return "bad registry database.";
        case 15:
            return "registry key not found.";
        case 16:
            return "registry read error.";
        case 17:
            return "registry write error.";
        case 18:
            return "registry delete error.";
        case 19:
            return "registry value not found.";
        case 20:
            return "driver does not call DriverCallback.";
        case 21:
            return "more data to be returned.";
        case 512:
            return "The requested operation cannot be performed.";
        case 513:
            return "busy.";
        case 514:
            return "The stream header specified in pash is currently not prepared.";
        case 515:
            return "The user chose the Cancel button or the Close command on the System menu to close the "
                   "dialog box.";
        default:
            return "unknown error.";
    }
}

namespace sound_decode {

namespace {

// Returns 0 so that DecodeMpeg can log and give up in one statement. DecodeWaveFile then adds its
// own line for the same file.
uint32_t Fail(const request_t& request, uint32_t code) {
    WriteLogLine("%s:ACM Error(%s): %s", "dslib",
                 request.path != nullptr ? LoggedPath(request.path).c_str() : "", AcmErrorText(code));
    return 0;
}

}  // namespace

uint32_t DecodeMpeg(const request_t& request, const uint8_t* data, size_t size) {
    using namespace platform::sound;
    mpeg_header_t header;
    // A header that passes has a nonzero sample rate, which the block size division below depends
    // on.
    if (size < 4 || !ReadMpegHeader(data, &header)) return Fail(request, kAcmErrInvalidParam);

    Mpeg3WaveFormat source;
    source.wave.format_tag = kFormatMpegLayer3;
    source.wave.channels = static_cast<uint16_t>(header.channels);
    source.wave.samples_per_sec = static_cast<uint32_t>(header.sample_rate);
    // 1000 bits are 125 bytes, so 128 kbit/s becomes 16000 bytes a second.
    source.wave.avg_bytes_per_sec = static_cast<uint32_t>(header.bitrate_kbps) * 125;
    source.wave.block_align = 1;
    // Compressed audio has no fixed sample width, hence 0.
    source.wave.bits_per_sample = 0;
    // Integer division drops the fraction: 128 kbit/s at 44100 Hz gives 18432000 / 44100 = 417.
    source.block_size = static_cast<uint16_t>(header.bitrate_kbps * 144000 / header.sample_rate);

    // An ID3v1 tag at the end is not audio.
    size_t end = size;
    if (size >= 128 && std::memcmp(data + size - 128, "TAG", 3) == 0) end -= 128;
    // The stream's size is counted from behind the first header, as the converter
    // sizes it; the decode itself starts at the header, so the first frame is kept.
    const uint32_t counted = static_cast<uint32_t>(std::min<size_t>(end > 4 ? end - 4 : 0, 0xFFFFFFFFu));
    const uint32_t input = static_cast<uint32_t>(std::min<size_t>(end, 0xFFFFFFFFu));

    WaveFormat pcm_format;
    // The PCM format comes from the converter, and it is this one, not the MPEG header's values,
    // that the caller receives.
    uint32_t code = AcmSuggestPcm(source, &pcm_format);
    if (code != kAcmOk) return Fail(request, code);
    std::unique_ptr<AcmStream> stream;
    code = AcmStream::Open(source, pcm_format, &stream);
    if (code != kAcmOk) return Fail(request, code);
    uint32_t length = 0;
    code = stream->Size(counted, &length);
    if (code != kAcmOk) return Fail(request, code);
    // Written once the stream has been opened and sized, but ahead of the null check on pcm, so
    // that a format-only call receives it too.
    if (request.format != nullptr) *request.format = pcm_format;
    // A stream sized at 400000 bytes with a limit of 65536 yields 65536; a stream shorter than the
    // limit keeps its own length.
    if (request.limit != 0) length = std::min(length, request.limit);
    if (length == 0) return 0;
    if (request.pcm == nullptr) return length;

    // Held locally until the conversion succeeds, so a failure frees it and leaves the caller's
    // pointer alone.
    local_block_t block = ZeroBlock(length);
    if (!block) return Fail(request, kAcmErrNoMemory);
    uint32_t used = 0;
    code = stream->Convert(data, input, block.get(), length, &used);
    if (code != kAcmOk) return Fail(request, code);
    *request.pcm = std::move(block);
    // This is the sized length, not a count reported by Convert; bytes the converter leaves
    // unwritten are still zero from ZeroBlock.
    return length;
}

}  // namespace sound_decode
