// The binding tests of the key configuration against the input layer's state of the
// current and the previous poll.
#include "battle/screen/key_config.h"
#include "battle/screen/screen_services.h"
#include "engine/inputter.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"

namespace quenlow::data::KEYCFG {

namespace {

// Keys: code 0 is no key; a left-hand modifier also answers for its right-hand twin.
bool one_key(uint32_t key, bool now) {
    // With no input state every test answers false, so callers need no null check of their own.
    const DIApplicationState* s = quenlow::battle::screen_input_state();
    if (s == nullptr || key == 0) return false;
    return now ? s->key_down(key) : s->key_was_down(key);
}

bool key_down(uint32_t key, bool now = true) {
    return one_key(key, now) || one_key(inputter::other_side_key(static_cast<uint8_t>(key)), now);
}

// A press is an edge between two polls: down in the current one and up in the previous one. A key
// that stays down counts once.
bool one_key_pressed(uint32_t key) {
    return one_key(key, true) && !one_key(key, false);
}

bool one_key_released(uint32_t key) {
    return !one_key(key, true) && one_key(key, false);
}

// Each side is judged on its own edge, so pressing the right-hand modifier while the left one is
// already down still counts as a press.
bool key_pressed(uint32_t key) {
    return one_key_pressed(key) || one_key_pressed(inputter::other_side_key(static_cast<uint8_t>(key)));
}

// Letting go of one twin counts here even while the other is still down, so tap and tap_device
// also ask that the key is no longer down on either side.
bool key_released(uint32_t key) {
    return one_key_released(key) || one_key_released(inputter::other_side_key(static_cast<uint8_t>(key)));
}

// Pads: a code of 1 to 127 is the button code - 1; any other is no button.
bool button_state(int32_t code, bool now) {
    // Code 1 is button 0 and code 127 is button 126. The range check must come before the
    // subtraction and the array read, since code 0 or a negative code would otherwise index
    // outside the buttons.
    const DIApplicationState* s = quenlow::battle::screen_input_state();
    if (s == nullptr || code < 1 || code > 127) return false;
    const uint32_t button = static_cast<uint32_t>(code - 1);
    return now ? s->pad_down(button) : (s->previous_pad.joy.buttons[button] & 0x80) != 0;
}

bool button_down(int32_t code) {
    return button_state(code, true);
}

bool button_pressed(int32_t code) {
    return button_state(code, true) && !button_state(code, false);
}

bool button_released(int32_t code) {
    return !button_state(code, true) && button_state(code, false);
}

// Anything but the keyboard is taken for the pad here, so the public methods filter other device
// numbers first. A keyboard code is cut to its low byte.
bool down(int32_t device, int32_t code) {
    return device == kDeviceKeyboard ? key_down(static_cast<uint32_t>(code) & 0xFF) : button_down(code);
}

bool released(int32_t device, int32_t code) {
    return device == kDeviceKeyboard ? key_released(static_cast<uint32_t>(code) & 0xFF)
                                     : button_released(code);
}

bool pressed_on(int32_t device, int32_t code) {
    return device == kDeviceKeyboard ? key_pressed(static_cast<uint32_t>(code) & 0xFF) : button_pressed(code);
}

// The overlap's own code: the key, or the pad byte sign-extended as it was stored.
int32_t overlap_code(int32_t device, const overlapable_t::overlap_t& o) {
    // A pad code stored as 0xFFFF reads as -1 here, which button_state refuses just as it refuses
    // 0.
    return device == kDevicePad ? static_cast<int16_t>(o.code) : o.code;
}

// Overlaps of held keys that a head action has not spent are spent now.
void spend_held(overlapable_t& b) {
    // An overlap's state is 0 when idle, 1 when armed to fire on release and 2 when spent. A spent
    // overlap cannot fire when the key comes up.
    for (int32_t device : {kDeviceKeyboard, kDevicePad})
        for (auto& o : b.overlaps(device))
            if (o->state != 2 && down(device, b.code(device))) o->state = 2;
}

}  // namespace

device_mask_t device_mask_t::from(bool enabled) {
    device_mask_t mask;
    mask.keyboard = enabled;
    // The pad counts only while the application reports no pad triggers; without an application it
    // follows the flag alone.
    mask.pad =
        enabled && (DIApplication::current == nullptr || DIApplication::current->GetPadTriggers() == 0);
    return mask;
}

// Device -1 stands for both devices; any other unknown number changes nothing.
void overlapable_t::set_overlap_state(int32_t device, uint16_t state) {
    if (device == -1) {
        set_overlap_state(kDeviceKeyboard, state);
        set_overlap_state(kDevicePad, state);
        return;
    }
    if (device != kDeviceKeyboard && device != kDevicePad) return;
    for (auto& o : overlaps(device)) o->state = state;
}

// Returns whether the action fires and whether it did so on a release. A device without overlaps
// fires on the press; one with overlaps waits for the release, and fires only if its first overlap
// is still armed. Force fires at once, with no release reported.
std::pair<bool, bool> overlapable_t::tap(device_mask_t mask, bool force) {
    bool fired = force, on_release = false;
    if (!force && mask.keyboard) {
        if (keyboard_overlaps.empty()) {
            fired = fired || key_pressed(key);
        } else if (keyboard_overlaps.front()->state == 1 && !key_down(key) && key_released(key)) {
            fired = on_release = true;
        }
    }
    if (!force && mask.pad) {
        const int32_t button = code(kDevicePad);
        if (pad_overlaps.empty()) {
            fired = fired || button_pressed(button);
        } else if (pad_overlaps.front()->state == 1 && !button_down(button) && button_released(button)) {
            fired = on_release = true;
        }
    }
    if (fired) {
        // Firing on one device clears the overlaps of both, so the same hold cannot fire again
        // through the other.
        set_overlap_state(-1, 0);
        return {fired, on_release};
    }
    // The states move only after the test above, because on the poll of the release the code is
    // already up and this loop would reset the armed state first. For example, an overlap's code
    // goes down and its state turns from 0 to 1; some polls later the binding's key comes up, the
    // test finds 1 and fires. A state of 2 stays until the code is up. The index needs the device
    // constants to be 1 and 2.
    const bool flags[2] = {mask.keyboard, mask.pad};
    for (int32_t device : {kDeviceKeyboard, kDevicePad}) {
        for (auto& o : overlaps(device)) {
            const int32_t c = overlap_code(device, *o);
            if (!flags[device - 1] || c == 0 || !down(device, c))
                o->state = 0;
            else if (o->state == 0)
                o->state = 1;
        }
    }
    return {false, false};
}

bool overlapable_t::pressed(device_mask_t mask) {
    // This fires on the press itself, overlaps or not. On later polls of the same hold there is no
    // edge, so the overlaps become spent and the release does not fire them.
    if ((mask.keyboard && key_pressed(key)) || (mask.pad && button_pressed(code(kDevicePad)))) return true;
    spend_held(*this);
    return false;
}

bool overlapable_t::held(device_mask_t mask, bool force) {
    // A key that is down on an enabled device returns before spend_held, which leaves the spending
    // to a device that the mask turns off.
    if (force || (mask.keyboard && key_down(key)) || (mask.pad && button_down(code(kDevicePad)))) return true;
    spend_held(*this);
    return false;
}

// The arming half of tap for one device, judged by the binding's own code. Force, a disabled
// device or a key that is up resets to 0; a held key lifts 0 to 1 and leaves 1 and 2 as they are.
void overlapable_t::arm(int32_t device, bool enabled, bool force) {
    if (device != kDeviceKeyboard && device != kDevicePad) return;
    for (auto& o : overlaps(device)) {
        if (force || !enabled || !down(device, code(device)))
            o->state = 0;
        else if (o->state == 0)
            o->state = 1;
    }
}

// The testing half of tap for one device; it changes no state. The second value is true whenever
// overlaps make the device answer on release, even if nothing fired. Ask it before arm in the same
// poll, as arm resets the state once the key is up.
std::pair<bool, bool> overlapable_t::tap_device(int32_t device, bool enabled) {
    if (!enabled || (device != kDeviceKeyboard && device != kDevicePad)) return {false, false};
    const overlaps_t& list = overlaps(device);
    const int32_t c = code(device);
    if (list.empty()) return {pressed_on(device, c), false};
    if (list.front()->state == 1 && !down(device, c) && released(device, c)) return {true, true};
    return {false, true};
}

// Marks the overlaps of held keys as spent and resets the others. Those already at 2 keep it even
// with the key up, until tap, arm or set_overlap_state clears them.
void overlapable_t::settle(device_mask_t mask) {
    const bool flags[2] = {mask.keyboard, mask.pad};
    for (int32_t device : {kDeviceKeyboard, kDevicePad})
        for (auto& o : overlaps(device))
            if (o->state != 2) o->state = flags[device - 1] && down(device, code(device)) ? 2 : 0;
}

}  // namespace quenlow::data::KEYCFG
