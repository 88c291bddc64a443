// The music window: streamed music with an intro and a loop, faded on a timer.
//
// Music is driven through a small set of messages to one process-wide music
// window: play a file in a mode, stop, pause or resume, set the volume, report the
// play time; its timer 2 fades the volume. The shell creates the window after the
// sound device (when the "MusicDevice" setting asks for streamed music), pauses it
// with the game's activity and caps its volume while the screen disguise shows.
// Messages are calls on the main thread, made directly or from the main loop's
// queue; they carry numbers only: the play message carries the id of a request
// that holds the path on our side (PlayMusic makes one).
//
// Each play starts a thread that streams a WAV file (canonical 44-byte header)
// through a 256 KB looping sound, refilling what has been played every 100 ms.
// Mode 0 plays once (then silence until stopped), mode 1 loops the file, mode 2
// plays the file once and then loops the file whose name has the letter before the
// extension advanced by one (bgm01a → bgm01b), without a gap.
//
// Threads: the window's state is shared with the stream thread under one lock; a
// stream thread is asked to stop and joined, never killed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

class DSSound;
namespace quenlow::sound {
class timer_window_t;
}

inline constexpr uint32_t kMusicPlayMessage = 0x400;  // wParam mode, lParam request id
inline constexpr uint32_t kMusicStopMessage = 0x401;
inline constexpr uint32_t kMusicPauseMessage = 0x402;     // wParam 1 pause, 0 resume
inline constexpr uint32_t kMusicVolumeMessage = 0x403;    // wParam 0..10000
inline constexpr uint32_t kMusicPlayTimeMessage = 0x404;  // returns milliseconds
inline constexpr uint32_t kMusicFadeTimer = 2;

inline constexpr int32_t kMusicPlayOnce = 0;
inline constexpr int32_t kMusicLoop = 1;
inline constexpr int32_t kMusicIntroThenLoop = 2;

inline constexpr uint32_t kMusicStreamBytes = 0x40000;
inline constexpr uint32_t kMusicRefillBytes = 0x7FFF;  // refill once more than this was played

// The shell's cap on the music volume (0..10000, 10000 at start); the window applies
// the smaller of the requested volume and the cap.
extern std::atomic<int32_t> music_volume_cap;

// How the stream thread waits between polls: 100 ms, or until it is asked to stop.
// Tests give a pacer that lets the thread poll step by step.
class music_pacer_t {
public:
    virtual ~music_pacer_t() = default;
    // Returns when the next poll is due, or at once when `stop` is requested.
    virtual void wait(std::stop_token stop) = 0;
};

struct music_window_options_t {
    music_pacer_t* pacer = nullptr;  // null: a 100 ms wait; must outlive the window
    uint32_t (*now_ms)() = nullptr;  // the play-time clock; null: the monotonic milliseconds
};

// ---- the window (main thread) ------------------------------------------------------------
// Fails (false) without a sound device. An existing window is destroyed first.
bool CreateMusicWindow(quenlow::sound::timer_window_t* timers, const music_window_options_t& options = {});
void DestroyMusicWindow();
bool MusicWindowExists();

// Handles one message; 0 without a window and for unknown messages.
intptr_t SendMusicMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);

// Keeps `path` for a play message and returns its request id, 0 when there is no
// window or the path is longer than a data path may be. A request is taken by the
// play message that names it; unknown ids are ignored.
uint32_t RegisterMusicRequest(const char* path);

// ---- for the other subsystems ------------------------------------------------------------
// Plays `path` in `mode` (a request and the play message).
intptr_t PlayMusic(int32_t mode, const char* path);
// The CD window plays the tracks of a disc, not files: music number n is track n.
bool MusicWindowPlaysTracks();
// Plays `track` in `mode` when the window plays tracks; else 0 and nothing is sent.
intptr_t PlayMusicTrack(int32_t mode, uint32_t track);
// Ends a fade, stops, and returns the volume to the fade's target.
void StopMusic();
intptr_t PauseMusic(int32_t flag);
// Fades to `target` (0..10000) in ticks of 50 ms.
void FadeMusicTo(uint32_t duration_ms, int32_t target);
void OnMusicFadeTimer(uint32_t id);

// What the window and its stream are doing, as the installed window tells it.
struct music_status_t {
    bool exists = false;
    bool enabled = false;
    bool playing = false;
    bool paused = false;
    int32_t mode = 1;
    int32_t target_volume = 0;
    int32_t current_volume = 0;
    float fade_step = 0.0f;
    uint32_t start_time = 0;
    std::string current_file;
    bool thread_running = false;
    std::shared_ptr<DSSound> stream_sound;
    bool looping = false;
    uint32_t total_bytes = 0;
    uint32_t read_offset = 0;
    uint32_t last_cursor = 0;
    bool loop_file_open = false;
    // The CD window's own: its drive ("%c:\\", empty while none was found), device,
    // tracks and the mixer volume it keeps.
    std::string drive;
    uint32_t device = 0;
    uint32_t track_count = 0;
    uint32_t current_track = 0;
    bool has_mixer = false;
    uint32_t remembered_mixer_volume = 0;
};
