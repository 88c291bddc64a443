// Sound effects and voice files played by name through a cache of decoded sounds.
//
// A name is decoded once into a buffer_t kept in the process-wide cache
// (soundBufferCache, keyed by the name upper-cased in ASCII only, so Shift-JIS
// trail bytes are never changed); every play copies its PCM into a fresh device
// sound that releases itself when it stops, or that a caller's list takes over. A
// sound and a voice of the same name share one entry, made by whichever came
// first. The cache holds at most 128 entries past an insertion: each successful
// load evicts the least recently used entry (names that failed to decode first).
//
// Volumes here are linear (1.0 as recorded); the base levels come from the volume
// settings. Plays run on the main thread; the cache map itself is guarded by
// soundCacheLock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "olib/counted_string.h"
#include "olib/local_block.h"
#include "platform/sound/types.h"

class DSSound;

namespace quenlow::sound {

inline constexpr int32_t kKindSound = 1;
inline constexpr int32_t kKindVoice = 2;
inline constexpr size_t kSoundCacheLimit = 128;

struct buffer_t {
    counted_string_t name;  // the upper-cased key
    int32_t speaker_flag = 0;
    int32_t kind = 0;
    local_block_t pcm;
    int32_t bytes = 0;
    platform::sound::WaveFormat format;
    double length = 0.0;            // seconds
    float effective_volume;         // NaN while not computed
    float requested_volume = 1.0f;  // the volume of the last play
    buffer_t();
};

// Sounds a caller keeps to stop them later; each holds the reference the play made.
using sound_list_t = std::vector<std::shared_ptr<DSSound>>;

// The cached buffer of `name` for kind 0 or 1 (sound effects) or 2 (voices),
// decoding the file when the entry is empty; null for an empty or unsafe name or a
// file that does not decode (the next request tries again).
std::shared_ptr<buffer_t> get_buffer(int32_t kind, const char* name, int32_t speaker_flag);

// Starts one copy (volume up to 1.0) or two (above) at `base_level` (0..10000)
// scaled by the volume; true when any started.
bool play_buffer(const std::shared_ptr<buffer_t>& buffer, float volume, float pan, int32_t base_level,
                 sound_list_t* list);

// A sound effect by name, or a voice file with a leading '*'; the buffer when a
// sound started, else null.
std::shared_ptr<buffer_t> play(const char* name, float volume, float pan, sound_list_t* list = nullptr);

// A voice-table file at the voice level: kind 1 or 2, no list.
std::shared_ptr<buffer_t> play_voice_file(int32_t kind, const char* name, int32_t speaker_flag, float volume,
                                          float pan);

// Pan -1 (left) .. 1 (right) to the device's pan in hundredths of a decibel.
int32_t pan_to_attenuation(float pan);

// Marks every cached buffer's volume for recomputing at its next play and sets its
// requested volume back to 1.0 (after the settings changed). The scene cores call it
// from the settings-changed message.
void on_settings_changed();

// Empties the cache, then the voice category priorities (the game-data reset).
void reset_sound_cache();
// Makes the game-data reset empty the cache (once, however often it is called) and
// the scene cores' settings-changed message recompute the volumes; the shell calls it
// when sound starts.
void register_sound_cache_hooks();

// True when a name from data may become a sound path: no drive, no leading
// separator, no ".." component (separators found Shift-JIS aware).
bool sound_name_is_confined(const char* name);

// The clock the cache stamps its entries with (null: GetTimeSeconds); the tests set
// their own.
inline double (*sound_cache_clock)() = nullptr;

}  // namespace quenlow::sound
