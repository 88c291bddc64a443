/*
 * Finds the text of a key for a script's numeric code, from the key configuration or from the
 * screen service for input commands, by the range of the code.
 */
#include "battle/screen/input_key_script.h"

#include "battle/screen/key_config.h"
#include "battle/screen/screen_services.h"
#include "battle/system/script_api.h"

namespace quenlow::battle {

std::string input_key_text_for_script(int32_t code, int32_t kind, bool option, bool short_form) {
    counted_string_t text;
    if (code < 1000) {
        const int32_t device = kind == 2 ? 1 : kind == 3 ? 2 : -1;
        text = data::KEYCFG::key_config_text(device, code);
    } else if (const auto& command_text = screen_services().input_command_text) {
        // Codes 1000 and 2000 both ask for command 358; without the service the text stays empty.
        text = code < 2000 ? command_text(code - 642, kind, option ? 0 : 2, short_form)
                           : command_text(code - 1642, kind, 2, false);
    }
    return std::string(text.c_str(), text.length());
}

int btl_get_input_key_text(lua_State* L) {
    const std::string text = input_key_text_for_script(script_int(L, 1), script_int(L, 2),
                                                       lua_toboolean(L, 3) != 0, lua_toboolean(L, 4) != 0);
    // Pushed with its length, so a zero byte inside would not cut it.
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

}  // namespace quenlow::battle
