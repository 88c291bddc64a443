// Inside the sound subsystem: the procedure of the one music window. The streaming
// window and the CD-audio window implement it; the free functions of
// music_window.h drive whichever is installed.
#pragma once

#include <cstdint>
#include <memory>

#include "sound/music_window.h"

// The state both windows keep: the same fields drive the same messages.
struct music_state_t {
    bool enabled = false;
    bool playing = false;
    bool paused = false;
    int32_t mode = kMusicLoop;
    int32_t target_volume = 10000;
    int32_t current_volume = 10000;
    float fade_step = 0.0f;
    float fade_accumulator = 0.0f;
    uint32_t start_time = 0;

    // A fade to `target` in ticks of `tick_ms`, starting from the current volume.
    void begin_fade(uint32_t duration_ms, uint32_t tick_ms, int32_t target);
    // The status fields this state holds.
    void fill(music_status_t& status) const;
};

class music_procedure_i {
public:
    virtual ~music_procedure_i() = default;
    virtual void on_create() = 0;
    virtual void on_destroy() = 0;
    virtual intptr_t handle(uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;
    // Paths for play messages; the CD window plays track numbers and keeps none.
    virtual uint32_t add_request(const char*) { return 0; }
    // The CD window's play message names a track instead of a request.
    virtual bool plays_tracks() const { return false; }
    virtual void fade_to(uint32_t duration_ms, int32_t target) = 0;
    virtual void fade_tick() = 0;
    virtual void stop_music() = 0;
    virtual music_status_t status() = 0;
};

// Destroys the window there is, then creates this one (on_create, then the volume
// message with 10000).
void InstallMusicWindow(std::unique_ptr<music_procedure_i> window);
// The installed window, null while none.
music_procedure_i* CurrentMusicWindow();
