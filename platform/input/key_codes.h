// The two key-code spaces of the game and their mapping from SDL.
//
// Polled key states and key configuration files use keyboard scan codes, with the
// extended keys (those reached with the 0xE0 prefix) at 0x80 and above: keypad Enter
// 0x9C, the arrows 0xC8, 0xCB, 0xCD, 0xD0, and so on. Window messages and hotkeys use
// virtual-key codes. Both keep their numbers; these functions give both for an SDL
// scan code (and, for the virtual key, the SDL key code so that letters follow the
// keyboard layout). SDL values are passed as plain integers so that callers need no
// SDL header.
#pragma once

#include <cstdint>

namespace platform::input {

// Scan codes the game's code names.
namespace dik {
inline constexpr uint8_t kEscape = 0x01;
inline constexpr uint8_t kBackspace = 0x0E;
inline constexpr uint8_t kReturn = 0x1C;
inline constexpr uint8_t kLeftControl = 0x1D;
inline constexpr uint8_t kLeftShift = 0x2A;
inline constexpr uint8_t kRightShift = 0x36;
inline constexpr uint8_t kLeftAlt = 0x38;
inline constexpr uint8_t kSpace = 0x39;
inline constexpr uint8_t kNumpad7 = 0x47;
inline constexpr uint8_t kNumpad8 = 0x48;
inline constexpr uint8_t kNumpad9 = 0x49;
inline constexpr uint8_t kNumpad4 = 0x4B;
inline constexpr uint8_t kNumpad6 = 0x4D;
inline constexpr uint8_t kNumpad1 = 0x4F;
inline constexpr uint8_t kNumpad2 = 0x50;
inline constexpr uint8_t kNumpad3 = 0x51;
inline constexpr uint8_t kNumpadEnter = 0x9C;
inline constexpr uint8_t kRightControl = 0x9D;
inline constexpr uint8_t kRightAlt = 0xB8;
inline constexpr uint8_t kPause = 0xC5;
inline constexpr uint8_t kUp = 0xC8;
inline constexpr uint8_t kLeft = 0xCB;
inline constexpr uint8_t kRight = 0xCD;
inline constexpr uint8_t kDown = 0xD0;
inline constexpr uint8_t kLeftWindows = 0xDB;
inline constexpr uint8_t kRightWindows = 0xDC;
inline constexpr uint8_t kApps = 0xDD;
}  // namespace dik

// Virtual-key codes the window procedure names.
namespace vk {
inline constexpr uint8_t kBack = 0x08;
inline constexpr uint8_t kReturn = 0x0D;
inline constexpr uint8_t kShift = 0x10;
inline constexpr uint8_t kControl = 0x11;
inline constexpr uint8_t kMenu = 0x12;  // Alt
inline constexpr uint8_t kPause = 0x13;
inline constexpr uint8_t kEscape = 0x1B;
inline constexpr uint8_t kSpace = 0x20;
inline constexpr uint8_t kLeft = 0x25;
inline constexpr uint8_t kUp = 0x26;
inline constexpr uint8_t kRight = 0x27;
inline constexpr uint8_t kDown = 0x28;
inline constexpr uint8_t kSnapshot = 0x2C;  // Print Screen
inline constexpr uint8_t kF1 = 0x70;
inline constexpr uint8_t kF10 = 0x79;
inline constexpr uint8_t kF12 = 0x7B;
}  // namespace vk

// The scan code of an SDL scan code; 0 for keys without one.
uint8_t ScanCodeFromSdl(int sdl_scancode);
// The SDL scan code of a scan code (the first SDL key that has it); 0 for none.
int SdlScanCodeOfScanCode(uint8_t scan_code);
// The virtual key a key message reports for a key: letters and digits of the main
// block from the key code (the layout's letter), everything else from the scan
// code's US-layout key. Modifiers give their generic codes (Shift, Control, Alt);
// 0 for keys without one.
uint8_t VirtualKeyFromSdl(int sdl_scancode, int sdl_keycode);
// The virtual key of a scan code as a US-layout keyboard reports it (a replay's keys
// held by scan code); 0 for scan codes without one.
uint8_t VirtualKeyFromScanCode(uint8_t scan_code);
// The extended flag of a key message: the keys sent with the 0xE0 prefix (scan
// codes 0x80 and above, less Pause) and Num Lock.
bool IsExtendedScanCode(uint8_t scan_code);

// The lParam of a key message: repeat count, the scan code without its extended bit,
// the extended flag, Alt held, the key's previous state and the transition (set
// while releasing).
uint32_t KeyMessageLParam(uint8_t scan_code, uint16_t repeat, bool alt_down, bool was_down, bool releasing);

}  // namespace platform::input
