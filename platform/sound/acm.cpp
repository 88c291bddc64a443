/*
 * Decodes MPEG layer III data to 16-bit PCM through mpg123's feed interface. The suggested PCM
 * format is derived from the source description, and opening a stream accepts only that format, so
 * both steps share one validity check. An open stream owns its decoder handle and keeps copies of
 * both formats. The size query is plain arithmetic on those formats and does not touch the
 * decoder, while conversion feeds the input and drains the decoder into the caller's buffer.
 */
#include "platform/sound/acm.h"

#include <mpg123.h>

#include <mutex>

namespace platform::sound {

namespace {

// The nonzero block size matters beyond validation: Size divides by it.
bool SourceIsValid(const Mpeg3WaveFormat& source) {
    const WaveFormat& w = source.wave;
    return w.format_tag == kFormatMpegLayer3 && (w.channels == 1 || w.channels == 2) &&
           w.samples_per_sec >= 8000 && w.samples_per_sec <= 48000 && source.block_size != 0;
}

void StartLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

// `pcm` is written only once the source has passed. Stereo at 44100 Hz gives a block align of 4
// and 176400 bytes per second.
uint32_t AcmSuggestPcm(const Mpeg3WaveFormat& source, WaveFormat* pcm) {
    if (pcm == nullptr || !SourceIsValid(source)) return kAcmErrInvalidParam;
    pcm->format_tag = kFormatPcm;
    pcm->channels = source.wave.channels;
    pcm->samples_per_sec = source.wave.samples_per_sec;
    pcm->bits_per_sample = 16;
    pcm->block_align = static_cast<uint16_t>(pcm->channels * 2);
    pcm->avg_bytes_per_sec = pcm->samples_per_sec * pcm->block_align;
    return kAcmOk;
}

AcmStream::AcmStream(PrivateTag, const Mpeg3WaveFormat& source, const WaveFormat& pcm,
                     mpg123_handle_struct* handle)
    : source_(source), pcm_(pcm), handle_(handle) {}

// Releases the handle that Open passed to the constructor.
AcmStream::~AcmStream() {
    mpg123_delete(handle_);
}

uint32_t AcmStream::Open(const Mpeg3WaveFormat& source, const WaveFormat& pcm,
                         std::unique_ptr<AcmStream>* out) {
    if (out == nullptr) return kAcmErrInvalidParam;
    // Cleared first, so a later failure leaves the caller with no stream.
    out->reset();
    WaveFormat suggested;
    if (AcmSuggestPcm(source, &suggested) != kAcmOk) return kAcmErrInvalidParam;
    // A bad source is an invalid parameter, but a well-formed request for another PCM format is
    // "not possible". The average byte rate is not compared.
    if (pcm.format_tag != kFormatPcm || pcm.channels != suggested.channels ||
        pcm.samples_per_sec != suggested.samples_per_sec || pcm.bits_per_sample != 16 ||
        pcm.block_align != suggested.block_align)
        return kAcmErrNotPossible;
    StartLibrary();
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle == nullptr) return error == MPG123_OUT_OF_MEM ? kAcmErrNoMemory : kAcmErrUnspecified;
    // From here the stream owns the handle, so the early return below frees it as well.
    auto stream = std::make_unique<AcmStream>(PrivateTag{}, source, pcm, handle);
    // A raw converter: every decoded sample comes out, no encoder delay is trimmed.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    // Clearing mpg123's accepted formats and adding one back leaves the requested rate, channel
    // count and 16-bit encoding as the only output allowed.
    if (mpg123_format_none(handle) != MPG123_OK ||
        mpg123_format(handle, static_cast<long>(pcm.samples_per_sec),
                      pcm.channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
        mpg123_open_feed(handle) != MPG123_OK)
        return kAcmErrNotPossible;
    *out = std::move(stream);
    return kAcmOk;
}

uint32_t AcmStream::Size(uint32_t source_bytes, uint32_t* destination_bytes) const {
    if (destination_bytes == nullptr) return kAcmErrInvalidParam;
    // Rounds up in 64 bits so the addition cannot wrap. With 417-byte blocks, 1000 bytes count as
    // 3 blocks, which in stereo makes 3 * 1152 * 4 = 13824 bytes.
    const uint64_t blocks =
        (static_cast<uint64_t>(source_bytes) + source_.block_size - 1) / source_.block_size;
    const uint64_t bytes = blocks * kAcmSamplesPerBlock * pcm_.block_align;
    if (bytes > 0xFFFFFFFFu) return kAcmErrNotPossible;
    *destination_bytes = static_cast<uint32_t>(bytes);
    return kAcmOk;
}

uint32_t AcmStream::Convert(const uint8_t* source, uint32_t source_bytes, uint8_t* destination,
                            uint32_t destination_bytes, uint32_t* used) {
    if (used == nullptr || (source == nullptr && source_bytes != 0) ||
        (destination == nullptr && destination_bytes != 0))
        return kAcmErrInvalidParam;
    *used = 0;
    if (source_bytes != 0 && mpg123_feed(handle_, source, source_bytes) != MPG123_OK)
        return kAcmErrUnspecified;
    size_t written = 0;
    while (written < destination_bytes) {
        size_t done = 0;
        const int result = mpg123_read(handle_, destination + written, destination_bytes - written, &done);
        written += done;
        // A format notice can arrive without any samples, so it must not be taken for the end of
        // the output.
        if (result == MPG123_NEW_FORMAT) continue;
        if (result == MPG123_OK) {
            if (done == 0) break;  // nothing more comes out of this input
            continue;
        }
        // The input was fed in full beforehand, so a request for more simply marks its end.
        if (result == MPG123_NEED_MORE || result == MPG123_DONE) break;
        // A broken stream ends the output; what came before it stands.
        if (written == 0) return result == MPG123_OUT_OF_MEM ? kAcmErrNoMemory : kAcmErrUnspecified;
        break;
    }
    *used = static_cast<uint32_t>(written);
    return kAcmOk;
}

}  // namespace platform::sound
