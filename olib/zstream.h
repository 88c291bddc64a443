// ZStream: a small raw-deflate stream over zlib.
//
// It owns one zlib stream (raw deflate, no zlib or gzip wrapper). Use:
// begin_deflate or begin_inflate, then pump the caller's input into the caller's
// output until the stream ends; reset (or destruction) ends the zlib stream. The
// archive reader inflates members straight into the caller's memory that way, and
// the "ZF" blocks pack and unpack in one call.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

class ZStream {
public:
    enum Mode : int32_t { kNone = 0, kDeflate = 1, kInflate = 2 };

    ZStream() = default;
    ~ZStream();
    ZStream(const ZStream&) = delete;
    ZStream& operator=(const ZStream&) = delete;

    // Ends the zlib stream; the mode is kNone until the next begin call.
    void reset();
    // Both return zlib's result of the init call.
    int begin_inflate();
    int begin_deflate(int level);

    // One zlib call over caller buffers: `in`/`in_size` and `out`/`out_size`
    // advance by what zlib took and gave. Returns zlib's result (Z_STREAM_ERROR
    // without a mode).
    int pump(const uint8_t*& in, size_t& in_size, uint8_t*& out, size_t& out_size, int flush);

    int mode() const { return mode_; }
    int last_flush() const { return last_flush_; }
    // Bytes produced since the last begin or reset.
    uint32_t produced() const { return produced_; }
    bool ended() const { return ended_; }
    const char* message() const { return stream_.msg; }

private:
    int32_t mode_ = kNone;
    z_stream stream_{};
    int32_t last_flush_ = Z_NO_FLUSH;
    uint32_t produced_ = 0;
    bool ended_ = false;
};
