/*
 * Reads from the X server what the ten digit keys type, over a display connection of its own, and
 * keeps the characters until SDL reports a keymap change. DigitRowCharacter adds the event watch
 * on first use, reads the map when it is stale and answers from the table; the watch itself only
 * marks the table stale.
 */
#include "platform/window/desktop/key_layout_x11.h"

#include <SDL.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon.h>

#include <array>

#include "platform/window/desktop/x11.h"

namespace platform::window::x11 {

namespace {

// The X key codes of the digit row, "1" to "0" (the server's keyboard driver numbers
// them 10 to 19, the evdev one as the older one did).
constexpr int kFirstDigitKeyCode = 10;
constexpr int kDigitKeys = 10;

struct keyboard_map_t {
    display_t* display = nullptr;
    bool watching = false;
    bool read = false;
    std::array<char32_t, kDigitKeys> characters{};
};
keyboard_map_t& Map() {
    static keyboard_map_t map;
    return map;
}

int OnKeymapChanged(void*, SDL_Event* event) {
    if (event->type == SDL_KEYMAPCHANGED) Map().read = false;
    return 0;
}

void Read(keyboard_map_t& map) {
    map.characters.fill(0);
    // Set before anything can fail: a failed read leaves zeros and is not tried again until the
    // keymap changes or the map is forgotten.
    map.read = true;
    if (!map.display) map.display = OpenDisplay();
    if (!map.display || DisplayLost(map.display)) return;
    XkbStateRec state{};
    if (XkbGetState(map.display, XkbUseCoreKbd, &state) != Success) return;
    XkbDescPtr desc = XkbGetMap(map.display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!desc) return;
    for (int i = 0; i < kDigitKeys; ++i) {
        const int code = kFirstDigitKeyCode + i;
        if (code < desc->min_key_code || code > desc->max_key_code || XkbKeyNumGroups(desc, code) == 0)
            continue;
        // A key may have fewer groups than the layout in force: with group index 1 and a key of
        // one group, index 0 is used.
        const int group = state.group < XkbKeyNumGroups(desc, code) ? state.group : 0;
        const KeySym sym = XkbKeySymEntry(desc, code, 0, group);
        const uint32_t character = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(sym));
        // Keys without a character, control characters and Delete stay 0.
        if (character >= 0x20 && character != 0x7F) map.characters[static_cast<size_t>(i)] = character;
    }
    XkbFreeKeyboard(desc, 0, True);
}

}  // namespace

char32_t DigitRowCharacter(int sdl_scancode) {
    if (sdl_scancode < SDL_SCANCODE_1 || sdl_scancode > SDL_SCANCODE_0) return 0;
    keyboard_map_t& map = Map();
    if (!map.watching) {
        SDL_AddEventWatch(OnKeymapChanged, nullptr);
        map.watching = true;
    }
    if (!map.read) Read(map);
    // SDL's scan codes run from 1 to 9 and then 0, like the X key codes: the "0" key is index 9,
    // read from key code 19.
    return map.characters[static_cast<size_t>(sdl_scancode - SDL_SCANCODE_1)];
}

void ForgetKeyboardMap() {
    keyboard_map_t& map = Map();
    if (map.watching) SDL_DelEventWatch(OnKeymapChanged, nullptr);
    CloseDisplay(map.display);
    // Back to the starting state, so a later question adds the watch and opens a connection anew.
    map = keyboard_map_t{};
}

}  // namespace platform::window::x11
