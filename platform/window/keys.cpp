/*
 * Answers whether a key is held by looking at injected states first and at SDL's devices only when
 * none is set for that key. The injected map and the injected-only switch are shared by the whole
 * process and last until they are changed.
 */
#include "platform/window/keys.h"

#include <SDL.h>

#include <map>

#include "platform/input/key_codes.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/windowing.h"

namespace platform::window {

namespace {

std::map<uint16_t, bool>& Injected() {
    static std::map<uint16_t, bool> keys;
    return keys;
}

bool g_injected_only = false;

}  // namespace

bool IsKeyHeld(uint16_t virtual_key) {
    // An entry that says "not held" wins as well, so injecting false hides a key that is really
    // pressed until ClearInjectedKey removes the entry.
    if (auto it = Injected().find(virtual_key); it != Injected().end()) return it->second;
    if (g_injected_only || !WindowingStarted()) return false;
    const SDL_Keymod mod = SDL_GetModState();
    switch (virtual_key) {
        case kVkShift:
            return (mod & KMOD_SHIFT) != 0;
        case kVkControl:
            return (mod & KMOD_CTRL) != 0;
        case kVkMenu:
            return (mod & KMOD_ALT) != 0;
        case kVkRButton:
            return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0;
        default:
            break;
    }
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // SDL's state is indexed by scancode, so each pressed key is translated through the current
    // layout and compared. Several physical keys may give the same virtual key, and one of them
    // held is enough.
    for (int sc = 0; sc < count; ++sc)
        if (state[sc] && input::VirtualKeyFromSdl(
                             sc, SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc))) == virtual_key)
            return true;
    return false;
}

void InjectKeyHeld(uint16_t virtual_key, bool held) {
    Injected()[virtual_key] = held;
}

void ClearInjectedKey(uint16_t virtual_key) {
    Injected().erase(virtual_key);
}

void SetHeldKeysInjectedOnly(bool only) {
    g_injected_only = only;
}

void CloseIme(Window*) {
    if (WindowingStarted()) SDL_ClearComposition();
}

}  // namespace platform::window
