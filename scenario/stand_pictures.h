// Characters on the scene: stand pictures and animated stands at fixed stage places,
// the face picture beside the message window, and the figures' reactions (eyes that
// follow the cursor, touch areas that answer a click, idle lines).
//
// A stand is a scene layer named "s_…" (case ignored) holding a picture (kind 1) or
// a figure (kind 3); it keeps its place code. Main thread only.
#pragma once

#include <cstdint>

class CLayer;
class CL2DModel;

namespace quenlow::scenario {

struct stand_place_t {
    float x, y, scale;
    int32_t priority;
};
// The place of a code 2..10; null for the others (1 keeps a stand where it is).
const stand_place_t* StandPlace(int32_t code);

// Shows, replaces, moves or removes a stand picture "stand\<name>" over `time`
// seconds with the ease; its plane, or null when nothing is shown.
CLayer* ShowStand(const char* name, int32_t code, double time, int32_t ease);
// The same for animated stands from the model "<name>\<name>".
CL2DModel* ShowL2DStand(const char* name, int32_t code, double time, int32_t ease);

// The face picture "face\<name>" beside the current window, on the right while
// system flag 18 is set; null or "*…" removes it.
void SetFace(const char* name);

// What the reactions read of the frame's input.
struct reaction_input_t {
    float cursor_x = 0.0f, cursor_y = 0.0f;
    bool active = false;        // a key, button or axis is in use, or the cursor moved
    bool left_pressed = false;  // the left button went down this frame
};
// Once a frame: eyes, touch areas and idle lines of the figures on screen.
void UpdateL2DReactions(double step, const reaction_input_t& input);
// The voice a reaction plays (installed by the scene; none: silent).
inline bool (*play_reaction_voice)(const char* name) = nullptr;

}  // namespace quenlow::scenario

struct luaL_Reg;

namespace quenlow::scenario {

// The script functions of stands, faces and figures: `_stand`, `_face`, `_l2d_layer`,
// `_l2d_motion`, `_l2d_express`, `_l2d_motion_memo`, `_l2d_speed`, `_l2d_lipsync`
// and `_l2d_stand`.
const luaL_Reg* StandScriptFunctions();

}  // namespace quenlow::scenario
