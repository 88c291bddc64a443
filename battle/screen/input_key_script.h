// The script function _BTL_GetInputKeyText: the text naming a key-configuration
// entry's key or pad button, or an input command's keys as the operation guide
// shows them. Handed to the script interface by install_screen_services.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
#include <lua.h>
}

namespace quenlow::battle {

// Codes below 1000 name a key-configuration entry (kind 2 the keyboard, 3 the pad,
// others nothing); 1000 to 1999 the command code - 642 with the option (mode 0,
// else 2) and the short form; 2000 and above the command code - 1642 in mode 2.
std::string input_key_text_for_script(int32_t code, int32_t kind, bool option, bool short_form);

int btl_get_input_key_text(lua_State* L);

}  // namespace quenlow::battle
