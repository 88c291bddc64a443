// The bodies of the script functions of the dungeon screen's operation guide and key
// texts: _BTL_SetOperationGuide, BTL_IsOperationGuide and _BTL_GetInputKeyText.
//
// The guide, the key texts and the key configuration belong to layers above the
// battle system, so the bodies reach them through `guide_script_services`, which
// the HUD installs at start-up and tests fill with fakes. While a slot is missing
// its function answers the empty result of its kind (nothing, false, ""). Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "olib/counted_string.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace quenlow::battle {

struct guide_script_services_t {
    // Shows a new guide (or only dismisses the current ones) at a vertical position
    // (NaN: the default) with a fade in seconds.
    std::function<void(bool show, float vertical, double fade)> set_operation_guide;
    // Whether any scripted guide is shown or fading in.
    std::function<bool()> operation_guide_showing;
    // The text naming an action's inputs (never empty).
    std::function<counted_string_t(int32_t action, int32_t type, int32_t mode, bool first_only)>
        input_key_text;
    // The name of the key (device 1) or pad button (device 2) bound to an entry.
    std::function<counted_string_t(int32_t device, int32_t entry)> key_config_text;
};

guide_script_services_t& guide_script_services();

// The bodies, ending in {nullptr, nullptr}.
const luaL_Reg* guide_script_functions();

}  // namespace quenlow::battle
