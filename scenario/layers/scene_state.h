// The scene state: the process-wide values the "Script" process, the message window
// and the scene's script functions share. The script functions only record what they
// want (a wait, a page end, a curtain); the process turns it into time each frame.
//
// The curtain's remaining time (`curtain_wait`) lives with the curtain it draws
// (scenario/layers/scene_draw.h). Main thread only.
#pragma once

#include <cstdint>

namespace quenlow::scenario {

struct scene_state_t {
    int32_t page_wait = 0;          // the page is finished and waits for the player or auto mode
    int32_t auto_mode = 0;          // system flag 3
    int32_t skip_requested = 0;     // skip mode switched on by the player
    uint32_t auto_wait_ms = 0;      // remaining auto-advance wait; 0 none
    double timed_wait_until = 0.0;  // program clock until which the script is held; 0 none
    int32_t timed_wait_state = 0;   // 0 none, 1 pending, -1 cut short
    int32_t script_hold_count = 0;  // above 0 the script is not stepped
    double input_cooldown = 0.0;    // above 0 this frame's input counts as used
    double click_cooldown = 0.0;    // above 0 a wheel turn does not advance
    double message_fade = 0.0;      // 0.2 down to 0 while the message windows fade
    int32_t wheel_accumulator = 0;
    uint8_t input_release_wait = 0;  // input ignored until every held input is released
    int32_t system_menu_open = 0;
    int32_t input_locked = 0;   // system flag 8
    int32_t skip_disabled = 0;  // system flag 4
    uint8_t restart_requested = 0;
    int32_t pages_since_save_point = 0;
    int32_t message_window_index = 0;  // system flag 17
    int32_t two_window_mode = 0;       // system flag 19
    // The window message handler's wheel counter (120 per notch).
    int32_t message_wheel = 0;
    // The stick latch and the advance carried over from a wheel advance.
    bool stick_latch = false;
    bool advance_carry = false;
    // A choice menu is shown; a link selection runs (the choices and links set them).
    int32_t choice_active = 0;
    int32_t links_active = 0;
    // The stored values of the system flags that have no field of their own. Loading,
    // saving and going back to the title (0 to 2) are allowed until a script says not.
    uint8_t system_flags[26] = {1, 1, 1};
};

inline constexpr int32_t kSystemFlagCount = 26;

scene_state_t& SceneState();

// `skip_effective`: skipping takes effect this frame (the shell's skip flag, which the
// layer actions' timing reads too).
bool SkipEffective();

}  // namespace quenlow::scenario
