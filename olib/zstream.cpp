#include "olib/zstream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// The version the init calls announce; zlib only checks that it is a 1.x.
constexpr const char kZlibVersion[] = "1.2.11";
constexpr int kRawWindowBits = -15;
constexpr int kDefaultWorkSize = 32768;

}  // namespace

ZStream::ZStream(int work_size) {
    size_t capacity = work_size < 0 ? kDefaultWorkSize : static_cast<size_t>(work_size);
    if (capacity > 0) {
        work_ = LocalAllocBlock(capacity);
        if (work_) work_capacity_ = capacity;
    }
}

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
    pending_.clear();
    pending_read_ = 0;
    work_fill_ = 0;
    work_read_ = 0;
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

int ZStream::run(const uint8_t*& in, size_t& in_size, uint8_t*& out, size_t& out_size, int flush) {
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

void ZStream::compact_pending() {
    if (pending_read_ == 0) return;
    if (pending_read_ >= pending_.size()) {
        pending_.clear();
    } else {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pending_read_));
    }
    pending_read_ = 0;
}

int ZStream::process(int flush, uint32_t* produced_out) {
    if (mode_ == kNone) {
        if (produced_out) *produced_out = 0;
        return Z_STREAM_ERROR;
    }
    if (work_read_ == work_fill_) work_read_ = work_fill_ = 0;
    const uint8_t* in = pending_.data() + pending_read_;
    size_t in_size = pending();
    uint8_t* out = work_ ? work_.get() + work_fill_ : nullptr;
    size_t out_size = work_capacity_ - work_fill_;
    uint32_t before = produced_;
    int ret = run(in, in_size, out, out_size, flush);
    pending_read_ = pending_.size() - in_size;
    compact_pending();
    work_fill_ = work_capacity_ - out_size;
    if (produced_out) *produced_out = produced_ - before;
    return ret;
}

int ZStream::write(const void* data, size_t size) {
    if (mode_ == kNone) {
        stream_.msg = const_cast<char*>("Call deflate/inflate first.");
        return -1;
    }
    int ret = Z_OK;
    if (pending() > 0) ret = process(Z_NO_FLUSH);
    const uint8_t* in = static_cast<const uint8_t*>(data);
    if (pending() == 0 && size > 0) {
        // Nothing is queued before these bytes: offer them without copying.
        if (work_read_ == work_fill_) work_read_ = work_fill_ = 0;
        uint8_t* out = work_ ? work_.get() + work_fill_ : nullptr;
        size_t out_size = work_capacity_ - work_fill_;
        ret = run(in, size, out, out_size, Z_NO_FLUSH);
        work_fill_ = work_capacity_ - out_size;
    }
    if (size > 0) {
        try {
            pending_.insert(pending_.end(), in, in + size);
        } catch (const std::bad_alloc&) {
            return Z_MEM_ERROR;
        }
    }
    if (pending() > 0 && ret == Z_OK) return Z_BUF_ERROR;
    return ret;
}

size_t ZStream::read(void* dest, size_t size) {
    uint8_t* out = static_cast<uint8_t*>(dest);
    size_t copied = std::min(size, available());
    if (copied > 0) {
        std::memcpy(out, work_.get() + work_read_, copied);
        work_read_ += copied;
    }
    if (work_read_ == work_fill_) work_read_ = work_fill_ = 0;
    if (copied < size && mode_ != kNone && !ended_) {
        const uint8_t* in = pending_.data() + pending_read_;
        size_t in_size = pending();
        uint8_t* next = out + copied;
        size_t room = size - copied;
        run(in, in_size, next, room, last_flush_);
        pending_read_ = pending_.size() - in_size;
        compact_pending();
        copied = size - room;
    }
    return copied;
}

int ZStream::pump(const uint8_t*& in, size_t& in_size, uint8_t*& out, size_t& out_size, int flush) {
    return run(in, in_size, out, out_size, flush);
}
