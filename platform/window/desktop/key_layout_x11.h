// What the X server's keyboard map types on the keys of the digit row.
//
// SDL reports the digit row as the digits on every layout, but a French keyboard types
// "&", "é", "\"", "'", "(", "-", "è", "_", "ç", "à" there without Shift: a screen that
// asks for the key that prints "-" must hear it from the server's map itself.
#pragma once

namespace platform::window::x11 {

// What the digit row's key (an SDL scan code from SDL_SCANCODE_1 to SDL_SCANCODE_0)
// types without a modifier in the layout group in force, as a code point; 0 for other
// keys, where no X display answers, or where the key types nothing printable. The map
// is read once and again after SDL reports the keymap changed.
char32_t DigitRowCharacter(int sdl_scancode);
// Closes the connection the map was read over (the windowing stops).
void ForgetKeyboardMap();

}  // namespace platform::window::x11
