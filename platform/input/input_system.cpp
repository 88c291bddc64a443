/*
 * Holds the pointer behind system(), which a null install sends back to the lazily made SDL back
 * end, and the US-layout default of layout_character().
 */
#include "platform/input/input_system.h"

#include "platform/input/key_layout.h"
#include "platform/input/sdl_input.h"

namespace platform::input {

char32_t input_system_i::layout_character(uint8_t scan_code) {
    return static_cast<unsigned char>(UsLetterOfScanCode(scan_code));
}

namespace {

input_system_i* installed_system = nullptr;

}  // namespace

input_system_i& system() {
    if (installed_system) return *installed_system;
    static sdl_input_system_t sdl_system;
    return sdl_system;
}

input_system_i* install_system(input_system_i* installed) {
    // Only the pointer changes hands; neither system is deleted here.
    input_system_i* before = installed_system;
    installed_system = installed;
    return before;
}

}  // namespace platform::input
