// One sound buffer: PCM memory of a fixed size that the device's mixer plays.
//
// A buffer is made by Device::CreateBuffer and is always held by shared pointer.
// It plays once or looping from its current position; Stop keeps the position, so
// Play resumes. The play cursor advances as the mixer consumes the buffer (in real
// time through SDL, or as a test pulls from the null output). Streaming writers Lock
// a region (one part, or two when it wraps past the end), write it, and Unlock it;
// they must write only behind the play cursor. Dropping the last reference stops it.
//
// Every operation may be called from any thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/sound/types.h"

namespace platform::sound {

class Mixer;
struct Voice;

// The one or two parts of a locked region; the second is empty unless the region
// wraps past the end of the buffer.
struct LockedRegion {
    uint8_t* first = nullptr;
    uint32_t first_bytes = 0;
    uint8_t* second = nullptr;
    uint32_t second_bytes = 0;
};

class Buffer {
public:
    Buffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<Voice> voice);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    const WaveFormat& format() const;
    uint32_t size() const;  // bytes

    // ---- playing --------------------------------------------------------------------
    uint32_t Play(uint32_t play_flags);  // kPlayLooping, or 0 to play once
    uint32_t Stop();
    uint32_t GetStatus(uint32_t* status) const;  // kStatusPlaying | kStatusLooping
    // Byte positions; the write cursor equals the play cursor (no device lead).
    uint32_t GetCurrentPosition(uint32_t* play, uint32_t* write) const;
    // Frames the mixer has taken from this buffer since it was made, every loop
    // counted: unlike the cursor it never wraps, so a writer that polls late still
    // knows how far playing has gone.
    uint64_t PlayedFrames() const;
    // The loudest sample of the last block this buffer gave the mix (0..32767).
    int32_t OutputLevel() const;

    // ---- controls (each needs its creation flag, else kErrControlUnavail) ----------
    uint32_t SetVolume(int32_t attenuation);  // -10000 .. 0
    uint32_t SetPan(int32_t pan);             // -10000 (right silent) .. 10000 (left silent)

    // ---- streaming ------------------------------------------------------------------
    // Locks `bytes` from `offset` (or from the write cursor, or the whole buffer, by
    // flag). The parts stay valid while this buffer lives.
    uint32_t Lock(uint32_t offset, uint32_t bytes, LockedRegion* region, uint32_t lock_flags);
    uint32_t Unlock(const LockedRegion& region);

private:
    std::shared_ptr<Mixer> mixer_;
    std::shared_ptr<Voice> voice_;
};

}  // namespace platform::sound
