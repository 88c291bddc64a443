// The shell's calls into the sound subsystem: the sound device and its timers, the
// hidden music window, pausing music with the game, the volume settings it plays
// by, and the system sounds of window commands.
//
// Without a working output device the game runs silent; every call here then does
// nothing.
#pragma once

#include <cstdint>

namespace quenlow::app {

// Starts the sound device (a failure leaves the game silent) with the volumes of
// the settings.
void StartSoundDevice();
// Stops and releases every sound and the device.
void StopSoundDevice();
// The music window for "MusicDevice" 1 (streamed music); false for any other value
// (CD audio has no device here) or when it cannot be made.
bool CreateMusicWindow(int32_t music_device);
void DestroyMusicWindow();
void PauseMusic(bool paused);
// The settings' volume levels handed to the sound subsystem.
void ApplyVolumeSettings();
// Plays a sound effect by name once at the sound-effect level ("se001").
void PlaySystemSound(const char* name);
// The sound timers (fades, sounds that free themselves), run from the main loop.
void RunSoundTimers(uint64_t now_ms);

}  // namespace quenlow::app
