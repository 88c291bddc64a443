// The CD-audio music window: the music window's messages played from the tracks of
// an audio CD, with the loudness set on the mixer's CD line.
//
// When the "MusicDevice" setting is 2 the shell creates this window in place of the
// streaming one. It answers the same messages and is driven by the same StopMusic,
// PauseMusic and FadeMusicTo (music_window.h); its play message carries a track
// number (1 to the disc's track count, at most 50) instead of a request id. Mode 0
// plays one track, modes 1 and 2 play it again each time it ends (the media notify
// message, platform/sound/cd_audio.h, which a timer of the window fetches from the
// drive every 100 ms). A disc that cannot be read on ends its track and is
// forgotten, as after a failed play.
//
// The drives are the system's CD drives, after the device or disc image that
// $QUENLOW_CD_DEVICE names; the mixer's CD line is the gain of the stream the disc
// plays through. Without a drive the window answers its messages and plays
// nothing. What is wrong with a disc that cannot be read, or only in part, is
// logged, one line for each fault the drive finds. Main thread only.
#pragma once

#include <string>

#include "sound/music_window.h"

inline constexpr uint32_t kMaxCdTracks = 50;

// An existing music window is destroyed first; true (no device is needed).
bool CreateCdMusicWindow(quenlow::sound::timer_window_t* timers, const music_window_options_t& options = {});

// Ends the drives' plays and reads before the program exits, waiting a bounded time
// for their threads; a read still blocked on a drive after it is left behind and
// logged. Call once the music window is gone.
void ShutDownCdAudio();
