#include "app/sound_link.h"

#include "app/replay.h"
#include "app/settings.h"
#include "battle/hud/alert.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "sound/cd_music_window.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "sound/music_window.h"
#include "sound/sound_cache.h"
#include "sound/timer_window.h"
#include "sound/volume_settings.h"

namespace quenlow::app {

namespace {

// The timers the sound subsystem would keep on the game window.
quenlow::sound::timer_table_t& SoundTimers() {
    static quenlow::sound::timer_table_t timers;
    return timers;
}

constexpr uint32_t kPlayOnceFlags = 0x80;

}  // namespace

void StartSoundDevice() {
    quenlow::sound::register_sound_cache_hooks();
    ApplyVolumeSettings();
    // A replay's sounds play by its clock: mixed a frame's worth every frame, unheard,
    // so that what has finished playing never depends on how fast the frames come.
    DirectSound::Initialize(&SoundTimers(), ReplayActive() ? platform::sound::OutputKind::Null
                                                           : platform::sound::OutputKind::Sdl);
    Interface::open_alert_fades();
}

void StopSoundDevice() {
    // The alarms still fading let go of their buffers while the device exists.
    Interface::end_alert_fades();
    // The CD drives' readers end (a bounded wait) before the device they play into goes.
    ShutDownCdAudio();
    DirectSound::Shutdown();
}

bool CreateMusicWindow(int32_t music_device) {
    if (music_device == 1) {
        if (!::CreateMusicWindow(&SoundTimers())) return false;
    } else if (music_device == 2) {
        if (!::CreateCdMusicWindow(&SoundTimers())) return false;
    } else {
        return false;
    }
    music_volume_cap.store(10000);
    SendMusicMessage(kMusicVolumeMessage, static_cast<uintptr_t>(settings::g_music_level), 0);
    return true;
}

void DestroyMusicWindow() {
    ::DestroyMusicWindow();
}

void PauseMusic(bool paused) {
    ::PauseMusic(paused ? 1 : 0);
}

void ApplyVolumeSettings() {
    quenlow::sound::volume_settings_t& v = quenlow::sound::volume_settings();
    v.master_percent = settings::MasterVolume;
    v.sound_percent = settings::SoundVolume;
    v.voice_percent = settings::VoiceVolume;
    v.master_muted = settings::MasterMute != 0;
    v.sound_muted = settings::SoundMute != 0;
    v.voice_muted = settings::VoiceMute != 0;
    v.voice_power = settings::VoicePower != 0;
    v.sound_effect_level = settings::g_sound_level;
    v.voice_level = settings::g_voice_level;
}

void PlaySystemSound(const char* name) {
    if (!name || !DirectSound::Exists()) return;
    const char* path = GetDataPathA(g_data_file_table, 9, name);
    if (!path) return;
    PlayOneShotSound(settings::g_sound_level - 10000, path, kPlayOnceFlags, 1.0f);
}

void RunSoundTimers(uint64_t now_ms) {
    SoundTimers().run_due(now_ms);
}

}  // namespace quenlow::app
