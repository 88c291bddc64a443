/*
 * Turns a sound name into one or more playing device copies, decoding each file once and keeping
 * its PCM in a map keyed by the upper-cased name. A request goes through get_buffer, which checks
 * the name and decodes or finds the sound, and then play_buffer, which works out the loudness and
 * has start_copy make the device sounds. Map access happens under soundCacheLock. The loudness
 * worked out for a buffer stays on it, with NaN meaning it must be computed again, which is how a
 * settings change takes effect.
 */
#include "sound/sound_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "data/game_data.h"
#include "engine/core.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"
#include "olib/log.h"
#include "olib/logged_path.h"
#include "olib/start_globals.h"
#include "olib/time_utils.h"
#include "platform/os/text.h"
#include "sound/decode.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "sound/volume_settings.h"

namespace quenlow::sound {

namespace sound_cache_local {

double cache_now() {
    return sound_cache_clock != nullptr ? sound_cache_clock() : GetTimeSeconds();
}

constexpr double kPanPerDecade = 3320.0000000000005;

bool is_separator(unsigned char c) {
    return c == '\\' || c == '/';
}

// Drops the one entry used longest ago, never `keep`.
void evict_one(const counted_string_t& keep) {
    // Scans the whole map, so the caller must hold soundCacheLock. Erasing drops just the cache's
    // own reference; a buffer_t that a caller still holds stays alive.
    auto oldest = soundBufferCache.end();
    for (auto it = soundBufferCache.begin(); it != soundBufferCache.end(); ++it) {
        if (it->first == keep) continue;
        if (oldest == soundBufferCache.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    if (oldest != soundBufferCache.end()) soundBufferCache.erase(oldest);
}

// One device copy of a cached sound; true when it started.
bool start_copy(const buffer_t& buffer, uint32_t flags, float pan, int32_t base, float factor,
                sound_list_t* list) {
    // A success code with no sound object counts as failure too, hence both tests below.
    std::shared_ptr<DSSound> sound;
    if (DirectSound::CreateBuffer(&sound, flags, buffer.format, buffer.pcm.get(),
                                  static_cast<uint32_t>(buffer.bytes)) != platform::sound::kOk ||
        !sound) {
        // Without a device every sound fails: that was told once, when it did not open.
        if (DirectSound::Exists())
            WriteLogLine("sound: \"%s\" cannot become a sound buffer", buffer.name.c_str());
        return false;
    }
    // play_buffer requests pan control only for a nonzero pan, so this test must match the one
    // that builds the flags there.
    if (pan != 0.0f) sound->SetPan(pan_to_attenuation(pan));
    // The settings page re-levels playing sounds by their kind and share.
    sound->kind = buffer.kind;
    // Rounded to the nearest whole percent: a factor of 0.75 gives 75.
    sound->percent = static_cast<int32_t>(factor * 100.0f + 0.5f);
    sound->SetVolume(factor != 1.0f ? ScaleAttenuation(base, factor) : base);
    // Without a list nobody keeps the sound, so it has to release itself after playing; with a
    // list the caller receives ownership, and a sound that fails to start is released here instead
    // of being listed.
    if (list == nullptr) return sound->PlayAndRelease() == platform::sound::kOk;
    if (sound->Play(0) != platform::sound::kOk) {
        sound->Release();
        return false;
    }
    list->push_back(std::move(sound));
    return true;
}

}  // namespace sound_cache_local

using namespace sound_cache_local;

buffer_t::buffer_t() : effective_volume(std::numeric_limits<float>::quiet_NaN()) {}

// Accepts only relative names with no colon and no ".." component, since the name is later joined
// to a data path. In "a\..\b" the separator at index 4 closes a component that began at 2, and its
// two dots cause the refusal.
bool sound_name_is_confined(const char* name) {
    if (name == nullptr) return false;
    const size_t n = std::strlen(name);
    if (n == 0 || is_separator(static_cast<unsigned char>(name[0]))) return false;
    size_t component = 0;
    // Runs up to and including the terminator so that the last component is checked as well.
    for (size_t i = 0; i <= n;) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == ':') return false;
        if (i == n || is_separator(c)) {
            if (i - component == 2 && name[component] == '.' && name[component + 1] == '.') return false;
            component = i + 1;
            ++i;
            continue;
        }
        // The second byte of a Shift-JIS character can have the value of a backslash, so a pair is
        // stepped over whole and never taken for a separator.
        i += platform::os::IsShiftJisLeadByte(c) && i + 1 < n ? 2 : 1;
    }
    return true;
}

std::shared_ptr<buffer_t> get_buffer(int32_t kind, const char* name, int32_t speaker_flag) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    if (kind < 0 || kind > kKindVoice || !sound_name_is_confined(name)) return nullptr;
    counted_string_t key = counted_string_t::from_cstr(name);
    key.to_upper();

    // Held through the decode, so two threads asking for the same new sound cannot both load it.
    critical_section_guard_t guard(&soundCacheLock);
    sound_cache_entry_t& entry = soundBufferCache[key];
    if (entry.buffer) {
        entry.lastUse = cache_now();
        return entry.buffer;
    }

    auto buffer = std::make_shared<buffer_t>();
    buffer->name = key;
    buffer->speaker_flag = speaker_flag;
    buffer->kind = kind;
    const float gain = kind == kKindVoice && volume_settings().voice_power ? 2.0f : 1.0f;
    const char* path = GetDataPathA(g_data_file_table, kind == kKindVoice ? 11 : 9, name);
    // Logging is off only during the decode and must be restored before the failure line below, or
    // that line would be lost.
    const int saved_logging = g_log_enabled;
    g_log_enabled = 0;
    const uint32_t bytes = path != nullptr ? DecodeWaveFile(path, &buffer->format, &buffer->pcm, 0, gain) : 0;
    g_log_enabled = saved_logging;
    if (bytes == 0 || bytes > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        // A missing sound stays silent; one that is there but cannot be played is named.
        if (path != nullptr && FileExistsA(path, nullptr, nullptr))
            WriteLogLine("sound: \"%s\" holds no sound that can be played", LoggedPath(path).c_str());
        return nullptr;
    }

    buffer->bytes = static_cast<int32_t>(bytes);
    // Length in seconds: 88200 bytes at 44100 bytes per second give 2.0. A zero rate gives the
    // smallest positive double, which avoids the division and keeps the length above zero.
    buffer->length = buffer->format.avg_bytes_per_sec != 0
                         ? static_cast<double>(bytes) / buffer->format.avg_bytes_per_sec
                         : std::numeric_limits<double>::denorm_min();
    entry.lastUse = cache_now();
    entry.buffer = buffer;
    // Runs after the new entry is filled, and passing its key keeps the sound just loaded from
    // being the one dropped.
    if (soundBufferCache.size() > kSoundCacheLimit) evict_one(key);
    return buffer;
}

// Maps pan -1..1 to an attenuation on a logarithmic curve, negative for left and positive for
// right. A pan of -0.5 gives log10(0.5) * 3320, about -999, and 0.5 gives the same with a plus
// sign. The ends are answered first because log10(0) is minus infinity.
int32_t pan_to_attenuation(float pan) {
    if (pan < 0.0f) {
        if (pan <= -1.0f) return platform::sound::kPanLeft;
        const int32_t v = float_to_i32(std::log10(static_cast<double>(pan) + 1.0) * kPanPerDecade);
        return std::clamp(v, platform::sound::kPanLeft, 0);
    }
    if (pan > 0.0f) {
        if (pan >= 1.0f) return platform::sound::kPanRight;
        const int32_t v = float_to_i32(std::log10(1.0 - static_cast<double>(pan)) * -kPanPerDecade);
        return std::clamp(v, 0, platform::sound::kPanRight);
    }
    return 0;
}

bool play_buffer(const std::shared_ptr<buffer_t>& buffer, float volume, float pan, int32_t base_level,
                 sound_list_t* list) {
    if (!buffer || !buffer->pcm || buffer->bytes <= 0) return false;
    const volume_settings_t& settings = volume_settings();
    // The stored loudness holds for one requested volume only, so a different one discards it.
    if (volume != buffer->requested_volume)
        buffer->effective_volume = std::numeric_limits<float>::quiet_NaN();
    if (std::isnan(buffer->effective_volume)) {
        buffer->requested_volume = volume;
        const bool named = !buffer->name.empty();
        float effective = 0.0f;
        if (buffer->kind == kKindSound) {
            if (volume > 0.0f && settings.sound_effect_level > 0 && named) effective = volume;
        } else if (buffer->kind == kKindVoice) {
            if (volume > 0.0f && settings.voice_level > 0 && named) {
                const int32_t speaker = GetSpeakerVoiceVolume(buffer->name.c_str(), buffer->speaker_flag);
                // A speaker volume of 50 with a requested volume of 0.8 gives 0.4.
                if (speaker > 0) effective = static_cast<float>(speaker) * volume / 100.0f;
            }
        }
        buffer->effective_volume = effective;
    }
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(buffer->effective_volume > 0.0f)) return false;

    // Shifts the level to an attenuation where 0 is full volume: 10000 becomes 0 and 8000 becomes
    // -2000.
    const int32_t base = base_level - 10000;
    const uint32_t flags =
        platform::sound::kBufferCtrlVolume | (pan != 0.0f ? platform::sound::kBufferCtrlPan : 0);
    if (buffer->effective_volume <= 1.0f)
        return start_copy(*buffer, flags, pan, base, buffer->effective_volume, list);
    // Louder than the recording: two copies at half each.
    const float half = buffer->effective_volume * 0.5f;
    // Both calls are made before the results are combined; putting them straight into the || would
    // skip the second copy whenever the first started. An effective volume of 1.5 plays as two
    // copies at 0.75.
    const bool first = start_copy(*buffer, flags, pan, base, half, list);
    const bool second = start_copy(*buffer, flags, pan, base, half, list);
    return first || second;
}

std::shared_ptr<buffer_t> play(const char* name, float volume, float pan, sound_list_t* list) {
    if (name == nullptr) return nullptr;
    int32_t kind = kKindSound;
    // A leading '*' selects the voice kind and is stripped, so it reaches neither the cache key
    // nor the file path.
    if (name[0] == '*') {
        kind = kKindVoice;
        ++name;
    }
    if (!(volume > 0.0f) || volume_settings().sound_effect_level <= 0 || name[0] == '\0') return nullptr;
    std::shared_ptr<buffer_t> buffer = get_buffer(kind, name, 0);
    if (!buffer) return nullptr;
    return play_buffer(buffer, volume, pan, volume_settings().sound_effect_level, list) ? buffer : nullptr;
}

// Passes no list, so the copies release themselves; the returned buffer tells the caller that at
// least one started.
std::shared_ptr<buffer_t> play_voice_file(int32_t kind, const char* name, int32_t speaker_flag, float volume,
                                          float pan) {
    std::shared_ptr<buffer_t> buffer = get_buffer(kind, name, speaker_flag);
    if (!buffer) return nullptr;
    return play_buffer(buffer, volume, pan, volume_settings().voice_level, nullptr) ? buffer : nullptr;
}

void on_settings_changed() {
    critical_section_guard_t guard(&soundCacheLock);
    for (auto& [key, entry] : soundBufferCache)
        if (entry.buffer) {
            // NaN makes the next play_buffer recompute from the current settings even when the
            // requested volume is unchanged.
            entry.buffer->effective_volume = std::numeric_limits<float>::quiet_NaN();
            entry.buffer->requested_volume = 1.0f;
        }
}

void reset_sound_cache() {
    {
        critical_section_guard_t guard(&soundCacheLock);
        soundBufferCache.clear();
    }
    // Cleared after the inner scope has ended, so outside soundCacheLock.
    voiceShuffleOrder.clear();
}

// May be called repeatedly: the settings hook is simply assigned again, while the cache hook is
// appended only if the list does not already hold this function pointer.
void register_sound_cache_hooks() {
    core::settings_changed = &on_settings_changed;
    auto& hooks = data::game_data_hooks::clear_game_caches;
    const bool registered = std::any_of(hooks.begin(), hooks.end(), [](const std::function<void()>& hook) {
        const auto* target = hook.target<void (*)()>();
        return target && *target == &reset_sound_cache;
    });
    if (!registered) hooks.push_back(&reset_sound_cache);
}

}  // namespace quenlow::sound
