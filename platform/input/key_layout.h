// The letters of the player's keyboard layout on the keys of the main block.
//
// Polled key states are indexed by the key's place (its scan code), as a US keyboard
// names it. A screen that asks for a key by its letter ("Y", "N", "-") wants the key
// that prints that letter under the desktop's layout, wherever it stands (on a German
// keyboard Y and Z trade places); moving keys and key bindings keep the place. And a
// key's name shown to the player is what the player's keyboard prints on it.
#pragma once

#include <cstdint>
#include <string>

namespace platform::input {

// The scan code of the main-block key that prints `letter` (ASCII, either case) under
// the layout, a digit key too (a French keyboard prints "-" on the 6); where no key
// prints it, the key of that letter on a US keyboard; 0 for a letter a US keyboard lacks.
uint8_t ScanCodeOfLetter(char letter);
// What the layout prints on a main-block key, upper case, as UTF-8 ("Z", "Ü", "-");
// empty for other keys and where the layout is not known.
std::string KeyLetterName(uint8_t scan_code);
// The character a US keyboard prints on a main-block key (lower case), 0 for others.
char UsLetterOfScanCode(uint8_t scan_code);

}  // namespace platform::input
