// Ogg Vorbis from memory through vorbisfile.
// Only our own memory callbacks are used: the header's stdio ones stay out.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "olib/log.h"
#include "olib/logged_path.h"
#include "sound/decode.h"
#include "sound/decode_parts.h"

size_t memory_ogg_read(void* buffer, size_t element_size, size_t count, void* source) {
    auto* s = static_cast<memory_ogg_source_t*>(source);
    if (s == nullptr) return static_cast<size_t>(-1);
    if (element_size == 0 || buffer == nullptr) return 0;
    const size_t left = s->size - std::min(s->position, s->size);
    // Dividing what is left, rather than multiplying count by element_size, cannot overflow. With
    // 10 bytes left and 4-byte elements, a request for 5 gives 2 and moves the position by 8.
    const size_t n = std::min(count, left / element_size);
    std::memcpy(buffer, s->data + s->position, n * element_size);
    s->position += n * element_size;
    return n;
}

int memory_ogg_seek(void* source, int64_t offset, int origin) {
    auto* s = static_cast<memory_ogg_source_t*>(source);
    if (s == nullptr) return -1;
    int64_t target;
    switch (origin) {
        case 1:
            target = static_cast<int64_t>(s->position) + offset;
            break;
        case 2:
            target = static_cast<int64_t>(s->size) + offset;
            break;
        default:  // the start, also for an unknown origin
            target = offset;
            break;
    }
    if (target < 0) return -1;
    // Stopping at the end keeps position within size, so the next read finds 0 bytes left rather
    // than running past the data.
    s->position = std::min(static_cast<size_t>(target), s->size);
    // The cap keeps a large position from turning negative in an int, where vorbisfile could take
    // it for the -1 of a failed seek.
    return static_cast<int>(std::min<size_t>(s->position, INT_MAX));
}

// Frees nothing: the source lives on DecodeOgg's stack and the bytes belong to its caller.
int memory_ogg_close(void* source) {
    return source == nullptr ? -1 : 0;
}

// vorbisfile seeks to the end and asks for this position to learn the size of the stream.
long memory_ogg_tell(void* source) {
    auto* s = static_cast<memory_ogg_source_t*>(source);
    if (s == nullptr) return -1;
    return static_cast<long>(s->position);
}

namespace sound_decode {

namespace {

// Null for a code without a text; DecodeOgg then logs nothing itself and leaves the failure to
// DecodeWaveFile's line.
const char* OpenErrorText(int code) {
    switch (code) {
        case OV_EREAD:
            return "A read from media returned an error.";
        case OV_EFAULT:
            return "Internal logic fault; indicates a bug or heap/stack corruption.";
        case OV_ENOTVORBIS:
            return "Bitstream does not contain any Vorbis data.";
        case OV_EBADHEADER:
            return "Invalid Vorbis bitstream header.";
        case OV_EVERSION:
            return "Vorbis version mismatch.";
        default:
            return nullptr;
    }
}

// The callback table needs this exact signature, and ogg_int64_t need not be the same type as
// int64_t.
int SeekCallback(void* source, ogg_int64_t offset, int origin) {
    return memory_ogg_seek(source, offset, origin);
}

// Closes the stream however the decode ends.
struct vorbis_file_t {
    OggVorbis_File file{};
    // Set once the open has succeeded; after a failed open vorbisfile has already cleaned up the
    // structure.
    bool open = false;
    ~vorbis_file_t() {
        if (open) ov_clear(&file);
    }
};

}  // namespace

uint32_t DecodeOgg(const request_t& request, const uint8_t* data, size_t size) {
    // Declared before vorbis so that it is destroyed after it: ov_clear still calls
    // memory_ogg_close with this source.
    memory_ogg_source_t source{data, size, 0};
    const ov_callbacks callbacks{&memory_ogg_read, &SeekCallback, &memory_ogg_close, &memory_ogg_tell};
    vorbis_file_t vorbis;
    const int opened = ov_open_callbacks(&source, &vorbis.file, nullptr, 0, callbacks);
    if (opened != 0) {
        if (const char* text = OpenErrorText(opened))
            WriteLogLine("%s:Ogg/Vorbis Error(%s): %s", "dslib",
                         request.path != nullptr ? LoggedPath(request.path).c_str() : "", text);
        return 0;
    }
    vorbis.open = true;
    const vorbis_info* info = ov_info(&vorbis.file, -1);
    // Guards the narrowing to 16-bit channels and keeps block_align and the rate from being zero
    // in the format below.
    if (info == nullptr || info->channels < 1 || info->channels > 0xFFFF || info->rate <= 0) return 0;

    platform::sound::WaveFormat format;
    format.format_tag = platform::sound::kFormatPcm;
    format.channels = static_cast<uint16_t>(info->channels);
    format.samples_per_sec = static_cast<uint32_t>(info->rate);
    format.bits_per_sample = 16;
    format.block_align = static_cast<uint16_t>(format.channels * 2);
    format.avg_bytes_per_sec = format.block_align * format.samples_per_sec;
    if (request.format != nullptr) *request.format = format;

    uint64_t length = request.limit;
    if (length == 0) {
        const ogg_int64_t samples = ov_pcm_total(&vorbis.file, -1);
        if (samples <= 0) return 0;
        // The total counts samples per channel, so one second of 44100 Hz stereo is 44100 * 4 =
        // 176400 bytes.
        length = static_cast<uint64_t>(samples) * format.block_align;
        if (length > 0x7FFFFFFFu) return 0;  // larger than any buffer can be
    }
    if (request.pcm == nullptr) return static_cast<uint32_t>(length);

    local_block_t block = ZeroBlock(static_cast<size_t>(length));
    if (!block) return 0;
    uint64_t got = 0;
    int bitstream = 0;
    // One ov_read call delivers only a small piece, so the loop goes on until the block is full.
    // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, matching the format
    // above.
    while (got < length) {
        const int want = static_cast<int>(std::min<uint64_t>(length - got, INT_MAX));
        const long read =
            ov_read(&vorbis.file, reinterpret_cast<char*>(block.get() + got), want, 0, 2, 1, &bitstream);
        // Zero is the end of the stream and a negative value an error; both stop the loop, and
        // what was decoded before is kept.
        if (read < 1) break;
        got += static_cast<uint64_t>(read);
    }
    if (got == 0) return 0;
    *request.pcm = std::move(block);
    // Returns the bytes really decoded, so the block can be larger than the count when the stream
    // ends before the limit.
    return static_cast<uint32_t>(got);
}

}  // namespace sound_decode
