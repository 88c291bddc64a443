// One sound: a buffer of the sound device with the state the game keeps around it.
//
// A DSSound is made by DirectSound::CreateBuffer holding one reference (the game's
// own count, kept beside the shared pointer that keeps the object's memory). It is
// destroyed (stopped, its buffer dropped, its timer killed, unlinked from the list)
// when its count reaches 0, when a play-once timer finds it stopped, or when the
// device shuts down; a holder may keep the object afterwards, but every buffer
// operation then fails with DSERR_INVALIDCALL or does nothing.
//
// The volume applied to the buffer is always the most attenuated of the sound's own
// volume, its limit and the device's master volume. A sound has one window timer
// (id = number + 9000), shared by its fade and its play-once watch: starting one
// replaces the other.
//
// Every operation takes the sound lock (the two settings fields excepted).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/sound/buffer.h"
#include "platform/sound/types.h"

class DirectSound;

// A locked region of a sound's buffer; the buffer stays alive while the lock is held.
struct ds_lock_t {
    platform::sound::LockedRegion region;
    std::shared_ptr<platform::sound::Buffer> buffer;
};

class DSSound {
public:
    static constexpr uint32_t kTimerBase = 9000;
    static constexpr int32_t kFadeSteps = 100;

    // ---- references --------------------------------------------------------------------
    // Count − 1; at 0 the sound is destroyed.
    void Release();
    // Stops and drops the buffer, frees the name, kills the timer, unlinks the sound.
    void Destroy();
    bool destroyed() const;

    // ---- volume and name ------------------------------------------------------------------
    // Does nothing (0) when `attenuation` equals the current volume; else stores it and
    // applies the minimum rule.
    uint32_t SetVolume(int32_t attenuation);
    int32_t volume() const;
    // A copy of `text`; null frees the name and returns E_OUTOFMEMORY.
    uint32_t SetName(const char* text);
    std::optional<std::string> name() const;

    // What the shell's settings pages store on a sound (main thread only, no lock):
    // its kind (1 sound effect, 2 voice, 0 unset) and its share of the kind's level
    // in percent.
    int32_t kind = 0;
    int32_t percent = 100;

    // ---- buffer ------------------------------------------------------------------------------
    // Status flags (kStatusPlaying, kStatusLooping); 0 without a buffer.
    uint32_t GetStatus() const;
    // The play cursor in bytes; a failure is logged and the call still returns 0.
    uint32_t GetPlayPosition(uint32_t* bytes) const;
    uint32_t GetDuration(double* seconds) const;
    // How loud the sound came out in the last block mixed (0..32767; 0 when silent or
    // stopped).
    int32_t OutputLevel() const;
    // Seconds left: the duration when stopped, infinity when looping.
    uint32_t GetRemaining(double* seconds) const;
    uint32_t Play(uint32_t play_flags);
    uint32_t Stop();
    uint32_t SetPan(int32_t pan);
    uint32_t Lock(uint32_t offset, uint32_t bytes, ds_lock_t* lock);
    uint32_t Unlock(ds_lock_t* lock);

    // ---- play once and fade ------------------------------------------------------------------
    // Plays once from the current position; a 1 s timer destroys the sound when it has
    // stopped. A failed play destroys it at once.
    uint32_t PlayAndDelete();
    // The same, releasing the reference the caller handed over instead of destroying.
    uint32_t PlayAndRelease();
    // 100 steps of (target − volume) / 100 over `duration_ms`; the last sets the target.
    void FadeVolume(int32_t target, uint32_t duration_ms);

    // Timer procedures (by timer id).
    static void OnDeleteTimer(uint32_t id);
    static void OnReleaseTimer(uint32_t id);
    static void OnFadeTimer(uint32_t id);

private:
    friend class DirectSound;
    // The sound tests read the count, number, flags, limit and fade state.
    friend struct ds_sound_test_access_t;
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    explicit DSSound(PrivateTag) {}

private:
    uint32_t PlayOnce(const char* what, void (*timer)(uint32_t), bool destroy_on_failure);
    void ApplyVolumeLocked();
    void DestroyLocked();
    void KillTimerLocked();
    static std::shared_ptr<DSSound> FindByTimerLocked(uint32_t id);

    int32_t refs_ = 1;
    std::optional<std::string> name_;
    int32_t volume_ = 0;
    int32_t limit_ = 0;
    int32_t number_ = 0;
    uint32_t flags_ = 0;
    DirectSound* owner_ = nullptr;  // while linked; guarded by the sound lock
    std::shared_ptr<platform::sound::Buffer> buffer_;
    int32_t fade_left_ = 0;
    int32_t fade_step_ = 0;
    int32_t fade_target_ = 0;
};

// Plays a sound file once at `volume` and lets it free itself: E_FAIL without a
// device, else the creation's result.
uint32_t PlayOneShotSound(int32_t volume, const char* path, uint32_t flags, float gain);
