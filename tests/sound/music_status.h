// What the installed music window says of itself, for the tests of every folder
// that plays music.
#pragma once

#include "sound/music_procedure.h"

// An empty status while no window is installed.
inline music_status_t MusicStatus() {
    music_procedure_i* window = CurrentMusicWindow();
    return window ? window->status() : music_status_t{};
}
