// Voice lines: records of the voice table btVoice, played at their speaker's volume.
//
// A record names a main file and up to two alternates (a leading '*' marks a sound
// effect file); a sound::voice_t key (line, sub-number, category) addresses it by
// its voice id. Playing a record picks an alternate at random; playing one of
// several keys shuffles their records, orders them by their categories' priorities
// and plays the first that starts. Random draws use the process-wide voice engine.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "sound/sound_cache.h"

namespace quenlow::sound {

struct voiceinf_t;

struct voice_t {
    int32_t line = 0;
    int32_t sub = 0;
    int32_t category = 0;
    uint32_t voice_id() const {
        return static_cast<uint32_t>(category) << 24 | (static_cast<uint32_t>(sub) & 0xFF) << 16 |
               (static_cast<uint32_t>(line) & 0xFFFF);
    }
};

// The fields of a btVoice record (44 bytes).
uint32_t voice_record_id(const voiceinf_t& record);
int16_t voice_record_priority(const voiceinf_t& record);
int32_t voice_record_speaker_flag(const voiceinf_t& record);
// File names 0 (main), 1 and 2 (alternates), up to their NUL within 12 bytes.
std::string_view voice_record_file(const voiceinf_t& record, int which);

// The record with exactly this id, or null.
const voiceinf_t* find_voiceinf(uint32_t voice_id);

bool voice_audible(const voiceinf_t& record, float volume);
std::shared_ptr<buffer_t> play_voice_record(const voiceinf_t& record, float volume, float pan);
std::shared_ptr<buffer_t> play_voice(const voice_t& key, float volume, float pan);

struct random_voice_result_t {
    std::shared_ptr<buffer_t> buffer;
    int32_t line = 0;
    int32_t sub = 0;
    int32_t category = 0;
};
random_voice_result_t play_random_voice(const std::vector<voice_t>& keys, float volume, float pan);

// Lowers both levels for a quieter scene: saves and returns {sound, voice} levels;
// a factor ≤ 0 mutes both, a factor below 1 recomputes them for factor × 100 %,
// 1 or more leaves them. The caller writes the saved pair back.
struct saved_levels_t {
    int32_t sound_effect_level;
    int32_t voice_level;
};
saved_levels_t scale_volume_levels(float factor);

}  // namespace quenlow::sound
