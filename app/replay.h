// Recorded replays: a script of key presses played into the game in place of the
// devices, so that a headless run gives the same frames and the same battle every
// time.
//
// $QUENLOW_REPLAY names the script, $QUENLOW_REPLAY_OUT the folder its pictures and
// results go to (the current folder when unset); $QUENLOW_REPLAY_LAST_SHOT names a picture
// of the script after which the replay ends as at its end line. During a replay the random source
// starts from the script's seed (scripts find it in $QUENLOW_REPLAY_SEED), every frame advances by exactly
// 1/60 s without waiting for the display (the timers and the sounds, mixed unheard, keep
// that clock too), the keyboard delivers only the script's keys, and the mouse and
// pads stay silent: the keys read as held are the script's, never the real keyboard's.
//
// Script lines ('#' starts a comment; frames count update passes from 1):
//   seed <n>                   the random source's start value (default 1)
//   nodraw                     frames are updated but not drawn (timing runs; the
//                              menus still hear the keys)
//   <frame> draw <on|off>      from that frame on, frames are drawn or not (a long
//                              replay draws only where its pictures need it; a
//                              screen that copies the picture behind it when it
//                              opens needs drawn frames before it)
//   <frame> down <key>         the key goes down before that frame's input poll
//   <frame> up <key>           the key goes up
//   <frame> press <key> [n]    down at the frame, up n frames later (default 2)
//   <frame> shot <name.png>    the back buffer after that frame is drawn
//   <frame> command <id>       the window command is posted to the main window
//   <frame> vkey <key>         a key-down message of the virtual key is posted to the
//                              main window (screens that read key messages, the
//                              title): a number or up, down, left, right, return, escape
//   <frame> flag <n> <0|1>     the scene's system flag n is set or cleared (what
//                              the scripts' own switch will do)
//   <frame> end                the results are written and the window closes
//   stage <name>               names the stage the following waits lead into (for
//                              the log and for the message of a wait that fails)
//   wait [<n>] process <name>  waits until the process of that name is on top
//   wait [<n>] log <text>      waits until a log line holds the text (a line
//                              written since the previous wait was met counts)
// Keys are scan codes ("0xC8") or names: up, down, left, right, return, escape,
// space, tab, shift, control, a-z, 0-9, f1-f12.
//
// A wait starts once every earlier line has been played, and the frames of the
// lines after it count from the frame it was met on (that frame's input is frame
// 1), so a script survives content that takes a few frames more or less. A wait not
// met within n frames (default 3600, a minute of game time) is a desynchronised
// replay: it stops with a message naming the frame, the stage and the process on
// top, and the program exits with a failure. After "wait process", the keys of its
// lines must find that process still on top, or the replay stops the same way
// rather than feed a key to a screen it was not meant for. A met wait logs
// "Replay: stage <name> at frame <n> (CPU <s> s)", the process's CPU time so far.
//
// At the end, "<out>/outcome.txt" receives the latest battle result, value and flags
// and whether a battle runs, and "<out>/battle.bin" the running battle's backup
// document (empty without a battle). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::d3d {
class Device;
}

namespace quenlow::app {

struct replay_script_t {
    // Frames count from the start of the entry's segment: the script's start for
    // segment 0, the frame on which wait k-1 was met for segment k.
    struct key_t {
        uint32_t frame = 0;
        uint8_t code = 0;
        bool down = false;
        uint32_t segment = 0;
    };
    struct shot_t {
        uint32_t frame = 0;
        std::string name;
        uint32_t segment = 0;
    };
    uint32_t seed = 1;
    bool draw = true;
    std::vector<key_t> keys;  // in frame order, equal frames in script order
    std::vector<shot_t> shots;
    // Window commands and system flags, given before the frame's input poll.
    struct event_t {
        uint32_t frame = 0;
        bool command = false;  // else a flag (or a key)
        uint32_t value = 0;    // the command id or the flag's number
        bool on = false;
        bool key = false;  // a key-down message of the virtual key `value`
        uint32_t segment = 0;
        bool draw = false;  // drawing switched on or off (`on`)
    };
    std::vector<event_t> events;  // in frame order
    uint32_t end_frame = 0;       // 0: no end line
    uint32_t end_segment = 0;
    struct wait_t {
        bool process = false;  // else a log line
        std::string what;      // the process's name or the line's text
        std::string stage;     // the stage named before it, if any
        uint32_t within = 3600;
    };
    std::vector<wait_t> waits;  // wait k starts segment k + 1
    // The last frame of each segment's own lines (keys, releases, events, shots,
    // the end); its wait starts after it.
    std::vector<uint32_t> segment_last;
};

// The scan code of a key name or "0xNN"; nothing for an unknown name.
std::optional<uint8_t> ReplayKeyCode(std::string_view name);
// Parses a script; on a fault, false with "line N: what" in `error`.
bool ParseReplay(std::string_view text, replay_script_t* out, std::string* error);

// Reads the environment; with $QUENLOW_REPLAY set, loads the script and starts the
// replay (false, reported to stderr and the log, when the script cannot be read or
// parsed: the program should stop). Without it, true and nothing changes. Call
// before the input devices start.
bool StartReplayFromEnvironment();
bool ReplayActive();
// False when the replay updates frames without drawing them.
bool ReplayDraws();
// The fixed step of every replayed frame.
inline constexpr double kReplayStep = 1.0 / 60.0;
// The sound frames of one step at the mixer's 44100 Hz.
inline constexpr size_t kReplaySoundFrames = 44100 / 60;
// Once a frame, as the frame takes the fixed step: the game's clock moves by it.
void ReplayAdvanceClock();
// Before the input poll of update pass `frame`: the script's keys of that frame.
void ReplayBeforePoll(uint32_t frame);
// After update pass `frame` is drawn: its pictures; at the end frame the results,
// after which the caller closes the window (true).
bool ReplayAfterDraw(platform::d3d::Device* device, uint32_t frame);
// A wait was not met in time or a key found another process on top (reported
// when it happened); the program should exit with a failure.
bool ReplayFailed();
// Ends the replay and puts the input system back.
void StopReplay();

}  // namespace quenlow::app
