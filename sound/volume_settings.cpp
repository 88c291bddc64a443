/*
 * Holds the process-wide volume settings and speaker lookup, and turns percentages into levels.
 */
#include "sound/volume_settings.h"

#include <algorithm>

#include "sound/direct_sound.h"

namespace quenlow::sound {

namespace {
speaker_volume_lookup_t g_speaker_lookup = nullptr;
}

volume_settings_t& volume_settings() {
    static volume_settings_t settings;
    return settings;
}

int32_t level_for_percentage(int32_t master_percent, int32_t kind_percent, bool muted, double p) {
    if (muted) return 0;
    // Three percentages multiply, hence the divisor of 100 cubed: kind 50, master 80 and p 100
    // give 0.4. Converting to double first keeps the product out of integer range limits.
    const double x = std::clamp(static_cast<double>(kind_percent) * master_percent * p / 1000000.0, 0.0, 1.0);
    return VolumeToAttenuation(x) + 10000;
}

void set_speaker_volume_lookup(speaker_volume_lookup_t lookup) {
    g_speaker_lookup = lookup;
}

int32_t GetSpeakerVoiceVolume(const char* name, int32_t speaker_flag) {
    return g_speaker_lookup != nullptr ? g_speaker_lookup(name, speaker_flag) : 100;
}

}  // namespace quenlow::sound
