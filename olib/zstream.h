// ZStream: a small raw-deflate stream over zlib.
//
// It owns one zlib stream (raw deflate, no zlib or gzip wrapper), a work buffer
// that receives output and a buffer of input the stream has not taken yet. Use:
// begin_deflate or begin_inflate, then write input and read output until the
// stream ends; reset (or destruction) ends the zlib stream. Callers that already
// hold their input and output whole can run the stream over them directly with
// pump, which bypasses both buffers (the archive reader inflates members straight
// into the caller's memory that way).
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "olib/local_block.h"

class ZStream {
public:
    enum Mode : int32_t { kNone = 0, kDeflate = 1, kInflate = 2 };

    // A work buffer of `work_size` bytes: 32768 for -1, none for 0.
    explicit ZStream(int work_size = -1);
    ~ZStream();
    ZStream(const ZStream&) = delete;
    ZStream& operator=(const ZStream&) = delete;

    // Ends the zlib stream and drops waiting input and output; the mode is kNone
    // until the next begin call.
    void reset();
    // Both return zlib's result of the init call.
    int begin_inflate();
    int begin_deflate(int level);

    // One deflate or inflate call over the waiting input into the free part of the
    // work buffer. The bytes produced are added to produced() and stored in
    // `produced_out`. Returns zlib's result (Z_STREAM_ERROR without a mode).
    int process(int flush, uint32_t* produced_out = nullptr);
    // Feeds input (no flush). Returns the last process result; Z_BUF_ERROR when
    // input is left waiting after Z_OK (take output first), Z_MEM_ERROR when the
    // waiting input cannot be stored, -1 before a begin call.
    int write(const void* data, size_t size);
    // Delivers up to `size` bytes: first the output waiting in the work buffer,
    // then lets the stream continue over the waiting input straight into the rest
    // of `dest` (with the last flush value). Returns the bytes delivered.
    size_t read(void* dest, size_t size);

    // Runs the stream over caller buffers without touching the work buffer or the
    // waiting input: `in`/`in_size` and `out`/`out_size` advance by what zlib took
    // and gave. Returns zlib's result.
    int pump(const uint8_t*& in, size_t& in_size, uint8_t*& out, size_t& out_size, int flush);

    int mode() const { return mode_; }
    int last_flush() const { return last_flush_; }
    uint32_t produced() const { return produced_; }
    // Output waiting in the work buffer, and input the stream has not taken.
    size_t available() const { return work_fill_ - work_read_; }
    size_t pending() const { return pending_.size() - pending_read_; }
    bool ended() const { return ended_; }
    const char* message() const { return stream_.msg; }

private:
    // One zlib call with the given buffers; keeps produced_ and ended_.
    int run(const uint8_t*& in, size_t& in_size, uint8_t*& out, size_t& out_size, int flush);
    void compact_pending();

    int32_t mode_ = kNone;
    z_stream stream_{};
    int32_t last_flush_ = Z_NO_FLUSH;
    std::vector<uint8_t> pending_;
    size_t pending_read_ = 0;
    local_block_t work_;
    size_t work_capacity_ = 0;
    size_t work_fill_ = 0;  // bytes of output in the work buffer
    size_t work_read_ = 0;  // of which already delivered by read
    uint32_t produced_ = 0;
    bool ended_ = false;
};
