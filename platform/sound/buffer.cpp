/*
 * Forwards playback calls to a voice held jointly with the mixer, taking the mixer's mutex around
 * changes to playback state. Methods ending in Locked expect that mutex to be held already. Sample
 * data takes another path: Lock hands out raw pointers into the voice's memory, so writes land
 * there directly and Unlock only checks the ranges.
 */
#include "platform/sound/buffer.h"

#include <algorithm>
#include <mutex>

#include "platform/sound/mixer.h"

namespace platform::sound {

Buffer::Buffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<Voice> voice)
    : mixer_(std::move(mixer)), voice_(std::move(voice)) {}

Buffer::~Buffer() {
    // The guard is released at the end of this body, before mixer_ is destroyed, so the mutex
    // still exists when it is unlocked.
    std::lock_guard guard(mixer_->mutex());
    mixer_->StopLocked(*voice_);
}

const WaveFormat& Buffer::format() const {
    return voice_->format;
}
uint32_t Buffer::size() const {
    return static_cast<uint32_t>(voice_->data.size());
}
uint32_t Buffer::Play(uint32_t play_flags) {
    std::lock_guard guard(mixer_->mutex());
    // Set under the same lock as the start, so Play on a buffer that is already playing can also
    // switch looping on or off.
    voice_->looping = (play_flags & kPlayLooping) != 0;
    mixer_->StartLocked(voice_);
    return kOk;
}

uint32_t Buffer::Stop() {
    std::lock_guard guard(mixer_->mutex());
    mixer_->StopLocked(*voice_);
    return kOk;
}

uint32_t Buffer::GetStatus(uint32_t* status) const {
    if (status == nullptr) return kErrInvalidParam;
    std::lock_guard guard(mixer_->mutex());
    *status = 0;
    // Looping is reported only while playing: a stopped buffer gives 0 even if its looping flag is
    // still set.
    if (voice_->playing) *status = kStatusPlaying | (voice_->looping ? kStatusLooping : 0);
    return kOk;
}

int32_t Buffer::OutputLevel() const {
    std::lock_guard guard(mixer_->mutex());
    return voice_->playing ? voice_->output_level : 0;
}

uint32_t Buffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const {
    std::lock_guard guard(mixer_->mutex());
    // The upper 32 bits of position are whole frames, the lower 32 a fraction that is dropped:
    // frame 10.5 with a block_align of 4 gives byte 40.
    const uint32_t bytes = static_cast<uint32_t>(voice_->position >> 32) * voice_->format.block_align;
    if (play != nullptr) *play = bytes;
    if (write != nullptr) *write = bytes;
    return kOk;
}

uint64_t Buffer::PlayedFrames() const {
    std::lock_guard guard(mixer_->mutex());
    return voice_->consumed >> 32;
}

uint32_t Buffer::SetVolume(int32_t attenuation) {
    if ((voice_->flags & kBufferCtrlVolume) == 0) return kErrControlUnavail;
    if (attenuation < kVolumeSilent || attenuation > kVolumeFull) return kErrInvalidParam;
    std::lock_guard guard(mixer_->mutex());
    voice_->volume = attenuation;
    Mixer::UpdateGainsLocked(*voice_);
    return kOk;
}

uint32_t Buffer::SetPan(int32_t pan) {
    if ((voice_->flags & kBufferCtrlPan) == 0) return kErrControlUnavail;
    if (pan < kPanLeft || pan > kPanRight) return kErrInvalidParam;
    std::lock_guard guard(mixer_->mutex());
    voice_->pan = pan;
    Mixer::UpdateGainsLocked(*voice_);
    return kOk;
}

uint32_t Buffer::Lock(uint32_t offset, uint32_t bytes, LockedRegion* region, uint32_t lock_flags) {
    if (region == nullptr) return kErrInvalidParam;
    *region = {};
    const uint32_t total = size();
    if ((lock_flags & kLockEntireBuffer) != 0) {
        offset = 0;
        bytes = total;
    } else if ((lock_flags & kLockFromWriteCursor) != 0) {
        GetCurrentPosition(nullptr, &offset);
    }
    // Keeps total - offset from underflowing and the two parts from overlapping. With total 1000,
    // offset 900 and bytes 300, first gets 100 bytes and second 200.
    if (offset >= total || bytes == 0 || bytes > total) return kErrInvalidParam;
    uint8_t* data = voice_->data.data();
    region->first = data + offset;
    region->first_bytes = std::min(bytes, total - offset);
    if (region->first_bytes < bytes) {
        region->second = data;
        region->second_bytes = bytes - region->first_bytes;
    }
    return kOk;
}

uint32_t Buffer::Unlock(const LockedRegion& region) {
    const uint8_t* begin = voice_->data.data();
    const uint8_t* end = begin + voice_->data.size();
    auto inside = [&](const uint8_t* p, uint32_t n) {
        // An empty part passes whatever its pointer, as the second does when nothing wrapped.
        return n == 0 || (p >= begin && p <= end && n <= static_cast<size_t>(end - p));
    };
    return inside(region.first, region.first_bytes) && inside(region.second, region.second_bytes)
               ? kOk
               : kErrInvalidParam;
}

}  // namespace platform::sound
