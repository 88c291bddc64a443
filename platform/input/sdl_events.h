// What the window's event loop hands to the input layer: SDL mouse events become
// raw mouse reports, SDL key events become key messages with virtual-key codes and
// the lParam bits the window procedure reads.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/device_types.h"

union SDL_Event;

namespace platform::input {

inline constexpr uint32_t kMessageKeyDown = 0x0100;
inline constexpr uint32_t kMessageKeyUp = 0x0101;
inline constexpr uint32_t kMessageSysKeyDown = 0x0104;
inline constexpr uint32_t kMessageSysKeyUp = 0x0105;

struct key_message_t {
    uint32_t message = 0;
    uint32_t wparam = 0;  // virtual-key code
    uint32_t lparam = 0;
};

// A mouse motion, button or wheel event as a raw report; false for other events.
// Wheel movement counts 120 per notch, positive away from the user.
bool RawMouseReportFromEvent(const SDL_Event& event, raw_mouse_report_t* report);

// A key event as a key message; false for other events and for keys without a
// virtual key. Keys pressed with Alt, and F10, are system keys.
bool KeyMessageFromEvent(const SDL_Event& event, key_message_t* message);

// A key event the window's event loop takes for the game (not one a dialog's own
// loop took): a key that went down reads as held at the keyboard's next state read,
// let go by then or not, so that a key pressed and let go between two reads counts
// once. Repeats add nothing.
void NoteKeyEvent(const SDL_Event& event);
// The SDL scan codes noted since the last call, which forgets them.
std::vector<int> TakeNotedKeyPresses();
// Whether the key (an SDL scan code) went down with Alt held and is not up again:
// such a key is the window's (its accelerators), not the game's.
bool IsSystemKeyDown(int code);
// A key going down (other than Alt itself) with Alt held: the window's, not the game's.
bool IsPressWithAlt(const SDL_Event& event);

}  // namespace platform::input
