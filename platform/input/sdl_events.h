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
// once. Repeats add nothing. False for the repeat or the release of a taken key (below):
// that key is not the game's, and no window hears of it either.
bool NoteKeyEvent(const SDL_Event& event);
// The SDL scan codes noted since the last call, which forgets them.
std::vector<int> TakeNotedKeyPresses();
// A key event that a box, a menu or the window layer took (their own loops): a key
// whose press they took is theirs until it is up again, also when its release comes
// after they ended.
void NoteTakenKeyEvent(const SDL_Event& event);
// Whether the key (an SDL scan code) is taken: it went down with Alt held (the
// window's accelerators) or into a box or a menu, and is not up again. The game's
// keyboard reads it as up.
bool IsKeyTaken(int code);
// Forgets the taken keys that SDL holds up: a release that never came through an
// event loop (dropped while nobody attended) leaves no key taken for good.
void ForgetTakenKeysNotHeld();
// A key going down (other than Alt itself) with Alt held: the window's, not the game's.
bool IsPressWithAlt(const SDL_Event& event);

}  // namespace platform::input
