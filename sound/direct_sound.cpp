/*
 * Opens the output device, keeps the list of live sounds and converts between linear volumes and
 * attenuations. Initialize prepares a DirectSound completely before storing it in object_, so the
 * static functions can tell under sound_lock whether there is a device by testing that one
 * pointer. New sounds pass through CreateBufferFrom, which fills a device buffer, numbers the
 * sound and links it into sounds_; they leave the list through DSSound::DestroyLocked. Shutdown
 * destroys the remaining sounds before the device and carries the master volume over to the next
 * object.
 */
#include "sound/direct_sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "olib/float_utils.h"
#include "olib/log.h"
#include "platform/sound/cd_audio.h"
#include "sound/decode.h"
#include "sound/ds_sound.h"
#include "sound/sprite_sounds.h"
#include "sound/timer_window.h"

using platform::sound::kErrFail;
using platform::sound::kOk;
using platform::sound::WaveFormat;

// Functions that hold this lock call others that take it again: Initialize calls Shutdown, and the
// timer procedures of DSSound call DirectSound::Sounds. With a lock that one thread cannot take
// twice they would hang.
quenlow::critical_section_t sound_lock;
std::vector<sound_driver_info_t> sound_driver_list;

namespace {

// The master volume while no object exists; a new object starts from it.
int32_t g_master_volume_fallback = 0;

constexpr double kAttenuationPerDecade = 3320.0000000000005;  // 33.2 dB × 100

}  // namespace

std::unique_ptr<DirectSound> DirectSound::object_;
uint32_t DirectSound::refused_flags_ = 0;

int32_t VolumeToAttenuation(double volume) {
    // Written as a negation so that NaN ends as silence too, and log10 sees only numbers above 0.
    // Half volume gives log10(0.5) × 3320 = -999.4, cut to -999; 0.0005 gives about -10959, which
    // the clamp raises to -10000.
    if (!(volume > 0.0)) return platform::sound::kVolumeSilent;
    if (volume >= 1.0) return platform::sound::kVolumeFull;
    const int32_t attenuation = float_to_i32(std::log10(volume) * kAttenuationPerDecade);
    return std::clamp(attenuation, platform::sound::kVolumeSilent, platform::sound::kVolumeFull);
}

int32_t ScaleAttenuation(int32_t attenuation, double factor) {
    // Silence needs its own case: the formula below turns -10000 into about 0.00097, not 0, and a
    // factor of 2 would lift that to about -9000, which can be heard.
    if (attenuation <= platform::sound::kVolumeSilent) return VolumeToAttenuation(0.0 * factor);
    if (attenuation >= platform::sound::kVolumeFull) return VolumeToAttenuation(factor);
    // The inverse of VolumeToAttenuation. -1000 gives a linear volume of about 0.4998; with a
    // factor of 0.5 the result is -1999, so scaling amounts to adding the factor's own
    // attenuation.
    const double linear = std::clamp(std::pow(10.0, attenuation / 100.0 / 33.2), 0.0, 1.0);
    return VolumeToAttenuation(linear * factor);
}

uint32_t DirectSound::Initialize(quenlow::sound::timer_window_t* window, platform::sound::OutputKind output) {
    quenlow::critical_section_guard_t guard(&sound_lock);
    // Must come before the fallback is read below: Shutdown stores the old object's master volume
    // there, and that is how the volume survives a change of device.
    Shutdown();
    auto object = std::make_unique<DirectSound>(PrivateTag{});
    object->window_ = window;
    object->master_volume_ = g_master_volume_fallback;
    sound_driver_list.clear();

    WaveFormat primary;
    primary.format_tag = platform::sound::kFormatPcm;
    primary.channels = 2;
    primary.samples_per_sec = 44100;
    // Has to agree with the other fields: 44100 frames per second × 4 bytes per frame (2 channels
    // of 16 bits).
    primary.avg_bytes_per_sec = 176400;
    primary.block_align = 4;
    primary.bits_per_sample = 16;
    std::string reason;
    const uint32_t result = platform::sound::Device::Open(output, primary, &object->device_, &reason);
    // object_ is still null here because of the Shutdown above, so returning leaves no object, and
    // the half-made one is freed with its unique_ptr.
    if (result != kOk) {
        WriteLogLine("%s: %s", "DirectSound::Initialize", HResultText(result));
        if (!reason.empty()) WriteLogLine("%s", reason.c_str());
        return result;
    }
    // refused_flags_ is static, so it outlives the objects and is handed to each new device before
    // a buffer can be made on it.
    object->device_->RefuseFlags(refused_flags_);
    // A sound server that restarts takes the output with it for a while: the player is
    // told once in the log, and the game plays on silently until it is back.
    object->device_->SetOutputEvents([](bool back, const std::string& what) {
        if (back)
            WriteLogLine("DirectSound: the sound output is back: %s", what.c_str());
        else
            WriteLogLine(
                "DirectSound: the sound output %s was lost; the game plays on silently until an "
                "output comes back",
                what.c_str());
    });

    const platform::sound::DeviceDescription& d = object->device_->description();
    sound_driver_list.push_back({d.description, std::string(), d.version_high, d.version_low});
    WriteLogLine("Sound Driver Name: %s", d.description.c_str());
    // Each version word packs two 16-bit parts: a high word of 0x00020005 prints as "2.05".
    WriteLogLine("Driver Version: %d.%02d.%02d.%04d", static_cast<int>(d.version_high >> 16),
                 static_cast<int>(d.version_high & 0xFFFF), static_cast<int>(d.version_low >> 16),
                 static_cast<int>(d.version_low & 0xFFFF));
    // Stored only once the device is open, so Exists and the creation functions never see an
    // object without one. The two calls that follow come after it because they belong to a working
    // device.
    object_ = std::move(object);
    // Audio CDs play through this device's mixer too.
    platform::sound::SetCdAudioOutput(object_->device_.get());
    quenlow::sound::install_sprite_sounds();
    return kOk;
}

void DirectSound::DestroyAllLocked() {
    // Destroying unlinks, so take the sounds from the front until none is left.
    while (!sounds_.empty()) {
        // A copy of the pointer, not a reference: DestroyLocked erases the list's own pointer and
        // still writes to the sound afterwards.
        std::shared_ptr<DSSound> sound = sounds_.front();
        sound->DestroyLocked();
        // A sound whose owner_ is already null does not unlink itself. Without this erase it would
        // stay at the front and the loop would never end.
        if (!sounds_.empty() && sounds_.front() == sound) sounds_.erase(sounds_.begin());
    }
}

void DirectSound::Shutdown() {
    quenlow::critical_section_guard_t guard(&sound_lock);
    if (!object_) return;
    // The CD audio output is a raw pointer to the device, so it is cleared before object_.reset()
    // destroys that device.
    platform::sound::SetCdAudioOutput(nullptr);
    quenlow::sound::remove_sprite_sounds();
    // Done while the object is whole: destroying a sound reaches back through owner_ for the timer
    // window and the list. It also clears owner_, so a holder that keeps a DSSound after this has
    // no pointer to the dead object.
    object_->DestroyAllLocked();
    g_master_volume_fallback = object_->master_volume_;
    object_.reset();
}

bool DirectSound::Exists() {
    quenlow::critical_section_guard_t guard(&sound_lock);
    return object_ != nullptr;
}

uint32_t DirectSound::CreateBuffer(std::shared_ptr<DSSound>* out, uint32_t flags, const WaveFormat& format,
                                   const void* pcm, uint32_t size) {
    // A null pcm is passed on as 0 bytes to copy, while the buffer still gets the full size.
    return CreateBufferFrom(out, flags, format, pcm, pcm != nullptr ? size : 0, size);
}

uint32_t DirectSound::CreateBufferFrom(std::shared_ptr<DSSound>* out, uint32_t flags,
                                       const WaveFormat& format, const void* pcm, uint32_t pcm_bytes,
                                       uint32_t size) {
    quenlow::critical_section_guard_t guard(&sound_lock);
    // Cleared before anything can fail, so a caller that reuses its pointer does not keep the
    // previous sound after an error.
    if (out != nullptr) out->reset();
    auto sound = std::make_shared<DSSound>(DSSound::PrivateTag{});
    if (!object_) return kErrFail;
    DirectSound& self = *object_;

    std::shared_ptr<platform::sound::Buffer> buffer;
    // Asks for global focus first. If the device refuses, the second try leaves that flag out but
    // keeps volume control, which the master volume depends on.
    uint32_t result = self.device_->CreateBuffer(
        flags | platform::sound::kBufferGlobalFocus | platform::sound::kBufferCtrlVolume, format, size,
        &buffer);
    if (result != kOk)
        result =
            self.device_->CreateBuffer(flags | platform::sound::kBufferCtrlVolume, format, size, &buffer);
    if (result != kOk) {
        WriteLogLine("%s: %s", "DirectSound::CreateBuffer", HResultText(result));
        return result;
    }
    if (pcm != nullptr && pcm_bytes != 0) {
        ds_lock_t lock;
        if (buffer->Lock(0, size, &lock.region, platform::sound::kLockEntireBuffer) == kOk) {
            const auto* bytes = static_cast<const uint8_t*>(pcm);
            // A locked region may come in two pieces, so the copy fills the first and puts what is
            // left in the second. Both lengths are limited by pcm_bytes, which can be smaller than
            // the buffer.
            const uint32_t first = std::min(pcm_bytes, lock.region.first_bytes);
            std::memcpy(lock.region.first, bytes, first);
            if (pcm_bytes > first && lock.region.second != nullptr)
                std::memcpy(lock.region.second, bytes + first,
                            std::min(pcm_bytes - first, lock.region.second_bytes));
            buffer->Unlock(lock.region);
        }
    }
    sound->buffer_ = std::move(buffer);
    sound->owner_ = &self;
    // The caller's flags as given, without the two added above.
    sound->flags_ = flags;
    // The number also makes the sound's timer id (number + 9000), so two sounds of one object must
    // not share it.
    sound->number_ = self.next_number_++;
    self.sounds_.push_back(sound);
    // The new sound's own volume and limit are both 0, so the smallest of the three values is the
    // master volume. This sets the same level ApplyVolumeLocked would.
    sound->buffer_->SetVolume(
        std::clamp(self.master_volume_, platform::sound::kVolumeSilent, platform::sound::kVolumeFull));
    if (out != nullptr) *out = sound;
    return kOk;
}

uint32_t DirectSound::CreateWaveBuffer(const char* path, std::shared_ptr<DSSound>* out, uint32_t flags,
                                       uint32_t min_size, float gain) {
    if (out != nullptr) out->reset();
    WaveFormat format;
    local_block_t pcm;
    // Decoding runs before this function needs sound_lock; CreateBufferFrom takes it only for
    // making the buffer.
    const uint32_t bytes = DecodeWaveFile(path, &format, &pcm, min_size, gain);
    if (bytes == 0) {
        WriteLogLine("%s: %s \"%s\"", "DirectSound::CreateWaveBuffer", HResultText(kErrFail),
                     path != nullptr ? path : "");
        return kErrFail;
    }
    // The decoded bytes are copied; a larger minimum size leaves the rest silent.
    const uint32_t result = CreateBufferFrom(out, flags, format, pcm.get(), bytes, std::max(bytes, min_size));
    // Without a device every sound fails: that was told once, when it did not open.
    if (result != kOk && Exists())
        WriteLogLine("%s: %s \"%s\"", "DirectSound::CreateWaveBuffer", HResultText(result),
                     path != nullptr ? path : "");
    return result;
}

std::shared_ptr<DSSound> DirectSound::FindSound(const char* name) {
    quenlow::critical_section_guard_t guard(&sound_lock);
    if (!object_ || name == nullptr) return nullptr;
    for (const std::shared_ptr<DSSound>& sound : object_->sounds_)
        if (sound->name_ && *sound->name_ == name) return sound;
    return nullptr;
}

std::vector<std::shared_ptr<DSSound>> DirectSound::Sounds() {
    quenlow::critical_section_guard_t guard(&sound_lock);
    if (!object_) return {};
    // Returns a copy, so the caller can destroy sounds while walking through it.
    return object_->sounds_;
}

bool DirectSound::TouchSound(const DSSound* sound) {
    quenlow::critical_section_guard_t guard(&sound_lock);
    if (!object_ || sound == nullptr) return false;
    auto& list = object_->sounds_;
    // Compares addresses and does not read through `sound`, so a pointer whose sound is gone
    // simply gives false. The music stream uses this to learn whether its sound still exists.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.get() == sound; });
    if (it == list.end()) return false;
    // Moves one entry to the end and keeps the order of the rest: touching A in A, B, C gives B,
    // C, A. After that the list, and so FindSound's search, no longer follows creation order.
    std::rotate(it, it + 1, list.end());
    return true;
}

void DirectSound::SetMasterVolume(int32_t attenuation) {
    quenlow::critical_section_guard_t guard(&sound_lock);
    if (!object_) {
        g_master_volume_fallback = attenuation;
        return;
    }
    // Stored before the loop because ApplyVolumeLocked reads it through owner_.
    object_->master_volume_ = attenuation;
    for (const std::shared_ptr<DSSound>& sound : object_->sounds_) {
        if (sound->limit_ != attenuation) {
            sound->limit_ = attenuation;
            sound->ApplyVolumeLocked();
        }
    }
}

int32_t DirectSound::GetMasterVolume() {
    quenlow::critical_section_guard_t guard(&sound_lock);
    return object_ ? object_->master_volume_ : g_master_volume_fallback;
}

bool DirectSound::PullOutput(int16_t* out, size_t frames) {
    quenlow::critical_section_guard_t guard(&sound_lock);
    return object_ && object_->device_->Pull(out, frames);
}
