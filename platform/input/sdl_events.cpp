#include "platform/input/sdl_events.h"

#include <SDL2/SDL.h>

#include <bitset>
#include <cmath>

#include "platform/input/key_codes.h"

namespace platform::input {

namespace {

// SDL's button numbers in the order of the raw report: left, right, middle, side.
int report_button(uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            return -1;
    }
}

int16_t wheel_delta(const SDL_MouseWheelEvent& wheel) {
    float notches = wheel.preciseY;
    if (!std::isfinite(notches) || (notches == 0.0f && wheel.y != 0)) notches = static_cast<float>(wheel.y);
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    float delta = std::round(notches * static_cast<float>(kWheelDelta));
    if (delta > 32767.0f) delta = 32767.0f;
    if (delta < -32768.0f) delta = -32768.0f;
    return static_cast<int16_t>(delta);
}

}  // namespace

bool RawMouseReportFromEvent(const SDL_Event& event, raw_mouse_report_t* report) {
    *report = raw_mouse_report_t{};
    switch (event.type) {
        case SDL_MOUSEMOTION:
            report->dx = event.motion.xrel;
            report->dy = event.motion.yrel;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int button = report_button(event.button.button);
            if (button < 0) return false;
            report->button_flags =
                event.type == SDL_MOUSEBUTTONDOWN ? RawButtonDownFlag(button) : RawButtonUpFlag(button);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            const int16_t delta = wheel_delta(event.wheel);
            if (delta == 0) return false;
            report->button_flags = kRawWheel;
            report->wheel_delta = delta;
            return true;
        }
        default:
            return false;
    }
}

bool KeyMessageFromEvent(const SDL_Event& event, key_message_t* message) {
    *message = key_message_t{};
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    const SDL_Keysym& key = event.key.keysym;
    const uint8_t vk = VirtualKeyFromSdl(key.scancode, key.sym);
    if (vk == 0) return false;
    const bool down = event.type == SDL_KEYDOWN;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool system = alt || vk == vk::kF10 || vk == vk::kMenu;
    message->message =
        down ? (system ? kMessageSysKeyDown : kMessageKeyDown) : (system ? kMessageSysKeyUp : kMessageKeyUp);
    message->wparam = vk;
    // A key going up was down before; a repeated key down was down too.
    const bool was_down = !down || event.key.repeat != 0;
    message->lparam = KeyMessageLParam(ScanCodeFromSdl(key.scancode), 1, alt, was_down, !down);
    return true;
}

namespace {

// Main thread only, like the event loop.
std::vector<int>& NotedPresses() {
    static std::vector<int> presses;
    return presses;
}
// Keys whose press a box, a menu or the window layer took, until they are up again.
std::bitset<SDL_NUM_SCANCODES>& TakenKeys() {
    static std::bitset<SDL_NUM_SCANCODES> keys;
    return keys;
}

// The event's SDL scan code; 0 for another event or a code out of range.
int KeyCode(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return 0;
    const int code = event.key.keysym.scancode;
    return code > 0 && code < SDL_NUM_SCANCODES ? code : 0;
}

}  // namespace

bool IsPressWithAlt(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN) return false;
    const int code = event.key.keysym.scancode;
    return (event.key.keysym.mod & KMOD_ALT) != 0 && code != SDL_SCANCODE_LALT && code != SDL_SCANCODE_RALT;
}

bool NoteKeyEvent(const SDL_Event& event) {
    const int code = KeyCode(event);
    if (code == 0) return true;
    const auto key = static_cast<size_t>(code);
    if (event.type == SDL_KEYUP) {
        const bool taken = TakenKeys().test(key);
        TakenKeys().reset(key);
        return !taken;
    }
    if (event.key.repeat) return !TakenKeys().test(key);
    // A key pressed with Alt is the window's (Alt+Enter switches the screen): the
    // game's keyboard does not see it, or Enter would also answer the box on screen.
    const bool system = IsPressWithAlt(event);
    TakenKeys().set(key, system);
    if (!system) NotedPresses().push_back(code);
    return true;
}

void NoteTakenKeyEvent(const SDL_Event& event) {
    const int code = KeyCode(event);
    if (code == 0) return;
    if (event.type == SDL_KEYUP)
        TakenKeys().reset(static_cast<size_t>(code));
    else if (!event.key.repeat)
        TakenKeys().set(static_cast<size_t>(code));
}

bool IsKeyTaken(int code) {
    return code > 0 && code < SDL_NUM_SCANCODES && TakenKeys().test(static_cast<size_t>(code));
}

void ForgetTakenKeysNotHeld() {
    if (TakenKeys().none()) return;
    int count = 0;
    const Uint8* held = SDL_GetKeyboardState(&count);
    for (int code = 1; code < SDL_NUM_SCANCODES; ++code)
        if (!held || code >= count || !held[code]) TakenKeys().reset(static_cast<size_t>(code));
}

std::vector<int> TakeNotedKeyPresses() {
    std::vector<int> presses;
    presses.swap(NotedPresses());
    return presses;
}

}  // namespace platform::input
