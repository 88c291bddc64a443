// Which keys are held, by the virtual-key codes of window messages.
//
// Window messages and accelerators name keys by their virtual-key codes (letters
// and digits by their upper-case character, F1 = 0x70, ...); the input layer maps
// SDL's keys to them (platform/input/key_codes.h).
#pragma once

#include <cstdint>

namespace platform::window {

class Window;

// Whether a key is held now, by virtual key. Shift, Ctrl and Alt (either side) come
// from the keyboard's modifier state, the right mouse button from the mouse's, other
// keys from the keyboard's key state. Tests may set
// a key's state with InjectKeyHeld, which wins until cleared.
bool IsKeyHeld(uint16_t virtual_key);
void InjectKeyHeld(uint16_t virtual_key, bool held);
// Forgets one injected state: the key reads from the devices again.
void ClearInjectedKey(uint16_t virtual_key);
// While set (a recorded replay, whose input is its script's alone), only injected
// states count: the real keyboard's keys and mouse buttons read as not held.
void SetHeldKeysInjectedOnly(bool only);

// Drops an unfinished composition of the input method.
void CloseIme(Window* window);

}  // namespace platform::window
