// The volume settings the sound cache plays by, and the speaker lookup of voices.
//
// The shell reads the user's percentages and mute switches at start-up and derives
// two levels from them, each an attenuation plus 10000 (0 silent or muted, 10000
// full): the sound effect level and the voice level. Until the shell's settings
// exist, these defaults (everything at 100 %, nothing muted) stand; the shell writes
// the fields and the levels it computes. Main thread only.
//
// A voice line plays at its speaker's volume, which the message window knows; it
// installs its lookup here. Without one every speaker is at 100 %.
#pragma once

#include <cstdint>

namespace quenlow::sound {

struct volume_settings_t {
    int32_t sound_effect_level = 10000;
    int32_t voice_level = 10000;
    bool voice_power = false;  // voices decode with a gain of 2.0
    // What the levels are computed from.
    int32_t master_percent = 100;
    int32_t sound_percent = 100;
    int32_t voice_percent = 100;
    bool master_muted = false;
    bool sound_muted = false;
    bool voice_muted = false;
};

volume_settings_t& volume_settings();

// The level for a percentage `p` of a kind: 0 when the master or the kind is muted,
// else x = kind % × master % × p / 1000000 limited to 0..1, as an attenuation + 10000.
int32_t level_for_percentage(int32_t master_percent, int32_t kind_percent, bool muted, double p);

// The voice volume of the speaker a voice file belongs to, in percent (0 or below
// mutes the line).
using speaker_volume_lookup_t = int32_t (*)(const char* name, int32_t speaker_flag);
void set_speaker_volume_lookup(speaker_volume_lookup_t lookup);  // null: 100 % for all
int32_t GetSpeakerVoiceVolume(const char* name, int32_t speaker_flag);

}  // namespace quenlow::sound
