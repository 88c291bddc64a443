/*
 * Keeps one device buffer together with a reference count, a name, a volume and a timer. Calls
 * from the game lock sound_lock and go straight to the buffer, while play-once and fades continue
 * later from the timer window, which hands back only an id that FindByTimerLocked turns into a
 * sound again. Whichever way a sound ends, it passes through DestroyLocked, which empties the
 * buffer and owner pointers; the other methods test those two to see what is still possible. The
 * count in refs_ decides when the sound is destroyed, the shared_ptr when its memory goes.
 */
#include "sound/ds_sound.h"

#include <algorithm>
#include <limits>

#include "olib/log.h"
#include "sound/direct_sound.h"
#include "sound/timer_window.h"

using platform::sound::kErrFail;
using platform::sound::kErrInvalidCall;
using platform::sound::kOk;

namespace {
constexpr uint32_t kErrBadFormat = platform::sound::kErrBadFormat;
constexpr uint32_t kErrOutOfMemory = platform::sound::kErrOutOfMemory;
constexpr uint32_t kPlayOncePeriodMs = 1000;
}  // namespace

// ---- references ---------------------------------------------------------------------------

void DSSound::Release() {
    quenlow::critical_section_guard_t guard(&sound_lock);
    // Only the step to exactly 0 destroys. The shared_ptr through which the caller came still
    // holds the memory.
    if (--refs_ == 0) DestroyLocked();
}

void DSSound::Destroy() {
    quenlow::critical_section_guard_t guard(&sound_lock);
    DestroyLocked();
}

// May run more than once on the same sound: buffer_, name_ and owner_ are empty after the first
// run, so a Release that follows a Destroy finds nothing left to do.
void DSSound::DestroyLocked() {
    if (buffer_) {
        buffer_->Stop();
        buffer_.reset();
    }
    name_.reset();
    // Must come before owner_ is cleared, since the timer window is reached through it.
    KillTimerLocked();
    if (owner_ != nullptr) {
        auto& list = owner_->sounds_;
        // Drops the list's reference, yet owner_ is written afterwards. The caller must therefore
        // hold a shared_ptr of its own, as DestroyAllLocked and the timer procedures do.
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& s) { return s.get() == this; }),
                   list.end());
        owner_ = nullptr;
    }
}

void DSSound::KillTimerLocked() {
    // Sound number 5 uses timer 9005. An unlinked sound has no owner_ and nothing happens.
    if (owner_ != nullptr && owner_->window_ != nullptr)
        owner_->window_->kill_timer(static_cast<uint32_t>(number_) + kTimerBase);
}

bool DSSound::destroyed() const {
    quenlow::critical_section_guard_t guard(&sound_lock);
    return !buffer_;
}

// ---- volume and name ----------------------------------------------------------------------

void DSSound::ApplyVolumeLocked() {
    if (!buffer_) return;
    // Attenuations are 0 or negative and lower means quieter, so the minimum is the quietest: a
    // volume of -500, a limit of 0 and a master volume of -1200 give -1200. Only the value sent to
    // the buffer is clamped; volume_ keeps what was set.
    int32_t applied = std::min(volume_, limit_);
    if (owner_ != nullptr) applied = std::min(applied, owner_->master_volume_);
    buffer_->SetVolume(std::clamp(applied, platform::sound::kVolumeSilent, platform::sound::kVolumeFull));
}

uint32_t DSSound::SetVolume(int32_t attenuation) {
    quenlow::critical_section_guard_t guard(&sound_lock);
    // An unchanged value skips the buffer call. A new value is stored even after the buffer is
    // gone.
    if (attenuation == volume_) return kOk;
    volume_ = attenuation;
    ApplyVolumeLocked();
    return kOk;
}

int32_t DSSound::volume() const {
    quenlow::critical_section_guard_t guard(&sound_lock);
    return volume_;
}

uint32_t DSSound::SetName(const char* text) {
    quenlow::critical_section_guard_t guard(&sound_lock);
    if (text == nullptr) {
        name_.reset();
        return kErrOutOfMemory;
    }
    name_ = std::string(text);
    return kOk;
}

std::optional<std::string> DSSound::name() const {
    quenlow::critical_section_guard_t guard(&sound_lock);
    return name_;
}

// ---- buffer -------------------------------------------------------------------------------

uint32_t DSSound::GetStatus() const {
    quenlow::critical_section_guard_t guard(&sound_lock);
    // Without a buffer the status stays 0, so a destroyed sound counts as stopped.
    uint32_t status = 0;
    if (buffer_) buffer_->GetStatus(&status);
    return status;
}

int32_t DSSound::OutputLevel() const {
    quenlow::critical_section_guard_t guard(&sound_lock);
    return buffer_ ? buffer_->OutputLevel() : 0;
}

uint32_t DSSound::GetPlayPosition(uint32_t* bytes) const {
    quenlow::critical_section_guard_t guard(&sound_lock);
    uint32_t play = 0;
    const uint32_t result = buffer_ ? buffer_->GetCurrentPosition(&play, nullptr) : kErrInvalidCall;
    if (result != kOk) WriteLogLine("%s: %s", "DSSound::GetCurrentPosition", HResultText(result));
    if (bytes != nullptr) *bytes = play;
    return kOk;
}

uint32_t DSSound::GetDuration(double* seconds) const {
    quenlow::critical_section_guard_t guard(&sound_lock);
    // Set first, so the error returns below leave 0 and not an old value.
    if (seconds != nullptr) *seconds = 0.0;
    if (!buffer_) return kErrInvalidCall;
    const platform::sound::WaveFormat& format = buffer_->format();
    if (format.format_tag != platform::sound::kFormatPcm || format.avg_bytes_per_sec == 0)
        return kErrBadFormat;
    // A buffer of 88200 bytes at 176400 bytes per second lasts 0.5 seconds.
    if (seconds != nullptr) *seconds = static_cast<double>(buffer_->size()) / format.avg_bytes_per_sec;
    return kOk;
}

uint32_t DSSound::GetRemaining(double* seconds) const {
    quenlow::critical_section_guard_t guard(&sound_lock);
    const uint32_t status = GetStatus();
    // A destroyed sound has status 0 and leaves here with GetDuration's error. Past this point
    // buffer_ is therefore set, and the lock held since before the test keeps it so.
    if ((status & platform::sound::kStatusPlaying) == 0) return GetDuration(seconds);
    if ((status & platform::sound::kStatusLooping) != 0) {
        if (seconds != nullptr) *seconds = std::numeric_limits<double>::infinity();
        return kOk;
    }
    uint32_t cursor = 0;
    GetPlayPosition(&cursor);
    const platform::sound::WaveFormat& format = buffer_->format();
    if (format.avg_bytes_per_sec == 0) return kErrBadFormat;
    // With 176400 bytes, the cursor at 44100 and 88200 bytes per second, 1.5 seconds are left. The
    // subtraction is done in double so that a cursor past the size gives a negative number, which
    // becomes 0, and not a huge unsigned one.
    const double left = (static_cast<double>(buffer_->size()) - cursor) / format.avg_bytes_per_sec;
    if (seconds != nullptr) *seconds = std::max(left, 0.0);
    return kOk;
}

uint32_t DSSound::Play(uint32_t play_flags) {
    quenlow::critical_section_guard_t guard(&sound_lock);
    return buffer_ ? buffer_->Play(play_flags) : kErrInvalidCall;
}

uint32_t DSSound::Stop() {
    quenlow::critical_section_guard_t guard(&sound_lock);
    return buffer_ ? buffer_->Stop() : kErrInvalidCall;
}

uint32_t DSSound::SetPan(int32_t pan) {
    quenlow::critical_section_guard_t guard(&sound_lock);
    return buffer_ ? buffer_->SetPan(pan) : kErrInvalidCall;
}

uint32_t DSSound::Lock(uint32_t offset, uint32_t bytes, ds_lock_t* lock) {
    quenlow::critical_section_guard_t guard(&sound_lock);
    if (lock == nullptr) return platform::sound::kErrInvalidParam;
    *lock = {};
    if (!buffer_) return kErrInvalidCall;
    const uint32_t result = buffer_->Lock(offset, bytes, &lock->region, 0);
    // Filled only on success, so Unlock recognises a failed or empty lock by its null buffer.
    if (result == kOk) lock->buffer = buffer_;
    return result;
}

uint32_t DSSound::Unlock(ds_lock_t* lock) {
    if (lock == nullptr || !lock->buffer) return kErrInvalidCall;
    // Uses the buffer kept in the lock, not buffer_, so the region goes back to the buffer it came
    // from even if the sound was destroyed in between. Clearing the lock makes a second Unlock
    // fail.
    const uint32_t result = lock->buffer->Unlock(lock->region);
    *lock = {};
    return result;
}

// ---- play once and fade ---------------------------------------------------------------------

uint32_t DSSound::PlayOnce(const char* what, void (*timer)(uint32_t), bool destroy_on_failure) {
    quenlow::critical_section_guard_t guard(&sound_lock);
    const uint32_t result = buffer_ ? buffer_->Play(0) : kErrInvalidCall;
    if (result != kOk) {
        WriteLogLine("%s: %s", what, HResultText(result));
        // Nothing is left to wait for, so the sound is given up at once in the way the timer would
        // have done: destroyed outright, or with one reference released.
        if (destroy_on_failure)
            DestroyLocked();
        else if (--refs_ == 0)
            DestroyLocked();
        return result;
    }
    // The procedure looks once a second whether the sound has stopped, so the sound can outlast
    // its end by up to about a second.
    if (owner_ != nullptr && owner_->window_ != nullptr)
        owner_->window_->set_timer(static_cast<uint32_t>(number_) + kTimerBase, kPlayOncePeriodMs, timer);
    return kOk;
}

uint32_t DSSound::PlayAndDelete() {
    return PlayOnce("DSSound::PlayAndDelete", &DSSound::OnDeleteTimer, true);
}

uint32_t DSSound::PlayAndRelease() {
    return PlayOnce("DSSound::PlayAndRelease", &DSSound::OnReleaseTimer, false);
}

void DSSound::FadeVolume(int32_t target, uint32_t duration_ms) {
    quenlow::critical_section_guard_t guard(&sound_lock);
    fade_left_ = kFadeSteps;
    fade_target_ = target;
    // Whole-number division drops the remainder. From 0 to -1050 the step is -10; 99 ticks reach
    // -990 and the hundredth sets -1050. A change of less than 100 gives a step of 0, and the
    // volume moves only at the last tick.
    fade_step_ = (target - volume_) / kFadeSteps;
    if (owner_ != nullptr && owner_->window_ != nullptr)
        owner_->window_->set_timer(static_cast<uint32_t>(number_) + kTimerBase,
                                   duration_ms / static_cast<uint32_t>(kFadeSteps), &DSSound::OnFadeTimer);
}

std::shared_ptr<DSSound> DSSound::FindByTimerLocked(uint32_t id) {
    // Walks a copy of the list and returns a shared_ptr, so the caller may destroy the sound it
    // gets. Null means that the sound was unlinked before this tick arrived.
    for (const std::shared_ptr<DSSound>& sound : DirectSound::Sounds())
        if (static_cast<uint32_t>(sound->number_) + kTimerBase == id) return sound;
    return nullptr;
}

void DSSound::OnDeleteTimer(uint32_t id) {
    quenlow::critical_section_guard_t guard(&sound_lock);
    std::shared_ptr<DSSound> sound = FindByTimerLocked(id);
    // Destroys whatever the reference count is. DestroyLocked also ends the timer; while the sound
    // still plays, the timer keeps running and asks again.
    if (sound && (sound->GetStatus() & platform::sound::kStatusPlaying) == 0) sound->DestroyLocked();
}

void DSSound::OnReleaseTimer(uint32_t id) {
    quenlow::critical_section_guard_t guard(&sound_lock);
    std::shared_ptr<DSSound> sound = FindByTimerLocked(id);
    if (!sound || (sound->GetStatus() & platform::sound::kStatusPlaying) != 0) return;
    // Other references can keep the sound alive, and then no DestroyLocked ends the timer. Left
    // running, it would release one more reference every second.
    sound->KillTimerLocked();
    if (--sound->refs_ == 0) sound->DestroyLocked();
}

void DSSound::OnFadeTimer(uint32_t id) {
    quenlow::critical_section_guard_t guard(&sound_lock);
    std::shared_ptr<DSSound> sound = FindByTimerLocked(id);
    if (!sound) return;
    // The decrement happens on each tick, so the value is 1 only on the last of the 100. That tick
    // sets the target itself and makes up for what the division dropped.
    if (sound->fade_left_-- == 1) {
        if (sound->volume_ != sound->fade_target_) {
            sound->volume_ = sound->fade_target_;
            sound->ApplyVolumeLocked();
        }
        sound->KillTimerLocked();
    } else if (sound->fade_step_ != 0) {
        sound->volume_ += sound->fade_step_;
        sound->ApplyVolumeLocked();
    }
}

uint32_t PlayOneShotSound(int32_t volume, const char* path, uint32_t flags, float gain) {
    // Tested before the file is decoded, so a game without a sound device does not spend time on
    // it.
    if (!DirectSound::Exists()) return kErrFail;
    std::shared_ptr<DSSound> sound;
    const uint32_t result = DirectSound::CreateWaveBuffer(path, &sound, flags, 0, gain);
    if (result != kOk || !sound) return result;
    // Set before playing, so the sound does not start at the default full volume. The local
    // pointer goes away on return; the list keeps the sound until its timer finds it stopped.
    sound->SetVolume(volume);
    sound->PlayAndDelete();
    return result;
}
