// The timing of the scene player's timed commands (a move, a fade, a wait).
//
// A SceneCommand is made with its duration and asked each frame for its progress
// from 0 to 1, optionally bent by an ease. Every command made raises a process-wide
// total of durations, which the scene player clears before a script step and reads
// after it. While the scenario skips messages every command reports itself done.
// Which codes exist and what they do with the progress is the scene player's.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

namespace quenlow::script {

// The sum of the durations of the commands made since the scene player cleared it.
extern double g_scene_command_total;

struct SceneCommand {
    // The values are floats (the scene player may store integers in them after).
    SceneCommand(int32_t code, int32_t ease, double duration, float first, float second);

    // Progress of the command after `step` more seconds, 0 to 1; a negative step
    // resets the timing.
    float Progress(double step);

    float first_float() const { return std::bit_cast<float>(first); }
    float second_float() const { return std::bit_cast<float>(second); }
    int32_t first_int() const { return static_cast<int32_t>(first); }

    int32_t state;     // 3 when made with a positive duration, else 1
    int32_t code;      // the scene player's command code
    uint32_t first;    // a float's bits, or an integer the scene player stores
    uint32_t second;   // the same
    double duration;   // seconds, the magnitude of the duration given
    int32_t ease;      // 0 linear; positive starts slowly, negative ends slowly
    std::string name;  // empty when made
    int32_t started = 0;
    double elapsed = 0.0;
};

}  // namespace quenlow::script
