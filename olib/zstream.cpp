#include "olib/zstream.h"

#include <algorithm>
#include <climits>

namespace {

// The version the init calls announce; zlib only checks that it is a 1.x.
constexpr const char kZlibVersion[] = "1.2.11";
constexpr int kRawWindowBits = -15;

}  // namespace

ZStream::~ZStream() {
    reset();
}

void ZStream::reset() {
    if (mode_ == kDeflate)
        deflateEnd(&stream_);
    else if (mode_ == kInflate)
        inflateEnd(&stream_);
    mode_ = kNone;
    stream_ = z_stream{};
    produced_ = 0;
    last_flush_ = Z_NO_FLUSH;
    ended_ = false;
}

int ZStream::begin_inflate() {
    reset();
    int ret = inflateInit2_(&stream_, kRawWindowBits, kZlibVersion, static_cast<int>(sizeof(z_stream)));
    if (ret == Z_OK) mode_ = kInflate;
    return ret;
}

int ZStream::begin_deflate(int level) {
    reset();
    int ret = deflateInit2_(&stream_, level, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY, kZlibVersion,
                            static_cast<int>(sizeof(z_stream)));
    if (ret == Z_OK) mode_ = kDeflate;
    return ret;
}

int ZStream::pump(const uint8_t*& in, size_t& in_size, uint8_t*& out, size_t& out_size, int flush) {
    if (mode_ == kNone) return Z_STREAM_ERROR;
    // zlib refuses a null output pointer even when there is no room to write.
    static uint8_t no_output;
    uInt in_avail = static_cast<uInt>(std::min<size_t>(in_size, UINT_MAX));
    uInt out_avail = static_cast<uInt>(std::min<size_t>(out_size, UINT_MAX));
    stream_.next_in = const_cast<Bytef*>(in);
    stream_.avail_in = in_avail;
    stream_.next_out = out ? out : &no_output;
    stream_.avail_out = out ? out_avail : 0;
    int ret = mode_ == kDeflate ? deflate(&stream_, flush) : inflate(&stream_, flush);
    size_t taken = in_avail - stream_.avail_in;
    size_t given = (out ? out_avail : 0) - stream_.avail_out;
    in += taken;
    in_size -= taken;
    if (out) out += given;
    out_size -= given;
    produced_ += static_cast<uint32_t>(given);
    last_flush_ = flush;
    if (ret == Z_STREAM_END) ended_ = true;
    // Nothing may keep pointing into the caller's memory after the call.
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    stream_.next_out = nullptr;
    stream_.avail_out = 0;
    return ret;
}
