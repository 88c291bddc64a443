/*
 * Plays back scripted answers for the input interfaces: a test writes a shared state block, and
 * the system and its devices read their answers from it and record there what was called. The
 * system hands its keyboard and joystick devices a shared pointer to that block, so acquisition
 * flags and failure counters live in the state rather than in the device. A call that finds its
 * device works through the scripted failures first, and only then reaches the normal path. Calls
 * that can be refused report it through a result code.
 */
#include "platform/input/fake_input.h"

namespace platform::input {

namespace {

// Answers kInputLost while the state still owes lost answers.
bool take_lost(int& owed) {
    // The counter is shared by all devices, so with two owed, one poll of the keyboard and one of
    // a joystick use them up. Zero or less means nothing is owed.
    if (owed <= 0) return false;
    --owed;
    return true;
}

class fake_keyboard_t final : public keyboard_i {
public:
    explicit fake_keyboard_t(std::shared_ptr<fake_input_state_t> state) : s_(std::move(state)) {}
    // The flag outlives the device, so without this a keyboard created later would get kNoEffect
    // from its first acquire.
    ~fake_keyboard_t() override { s_->keyboard_acquired = false; }

    uint32_t acquire() override {
        ++s_->acquire_calls;
        // Owed losses come before the lasting result: with lost_acquires 2 and acquire_result
        // kAccessDenied, two calls answer kInputLost and later ones kAccessDenied.
        if (take_lost(s_->lost_acquires)) return kInputLost;
        if (Failed(s_->acquire_result)) return s_->acquire_result;
        if (s_->keyboard_acquired) return kNoEffect;
        s_->keyboard_acquired = true;
        return kOk;
    }
    uint32_t unacquire() override {
        ++s_->unacquire_calls;
        if (!s_->keyboard_acquired) return kNoEffect;
        s_->keyboard_acquired = false;
        return kOk;
    }
    uint32_t poll() override {
        if (take_lost(s_->lost_polls)) {
            // A lost poll also ends the acquisition, so further polls answer kNotAcquired until
            // acquire succeeds again.
            s_->keyboard_acquired = false;
            return kInputLost;
        }
        if (!s_->keyboard_acquired) return kNotAcquired;
        return s_->keyboard_poll_result;
    }
    uint32_t get_caps(device_caps_t* caps) override {
        *caps = device_caps_t{};
        // Eleven 32-bit fields of device_caps_t, 4 bytes each.
        caps->size = 44;
        caps->flags = kCapsAttached;
        // Class in the low byte, subtype 4 in the next: 0x0413.
        caps->dev_type = kDevTypeKeyboard | (4u << 8);
        caps->buttons = 128;
        return kOk;
    }
    uint32_t get_state(std::array<uint8_t, 256>* keys) override {
        // Cleared before the checks, so a failed read shows no key as held.
        keys->fill(0);
        if (!s_->keyboard_acquired) return kNotAcquired;
        if (Failed(s_->keyboard_state_result)) return s_->keyboard_state_result;
        *keys = s_->keys;
        return kOk;
    }

private:
    std::shared_ptr<fake_input_state_t> s_;
};

class fake_joystick_device_t final : public joystick_i {
public:
    fake_joystick_device_t(std::shared_ptr<fake_input_state_t> state, size_t index)
        : s_(std::move(state)), index_(index) {}
    ~fake_joystick_device_t() override {
        // The test may have shortened the joystick list by now, in which case there is no flag to
        // clear.
        if (fake_joystick_t* j = joystick()) j->acquired = false;
    }

    uint32_t acquire() override {
        ++s_->acquire_calls;
        fake_joystick_t* j = joystick();
        if (!j) return kUnplugged;
        // Checked after the lookup, so an unplugged joystick does not use up an owed loss.
        if (take_lost(s_->lost_acquires)) return kInputLost;
        if (Failed(s_->acquire_result)) return s_->acquire_result;
        if (j->acquired) return kNoEffect;
        j->acquired = true;
        return kOk;
    }
    uint32_t unacquire() override {
        ++s_->unacquire_calls;
        fake_joystick_t* j = joystick();
        if (!j || !j->acquired) return kNoEffect;
        j->acquired = false;
        return kOk;
    }
    uint32_t poll() override {
        fake_joystick_t* j = joystick();
        if (!j) return kUnplugged;
        if (take_lost(s_->lost_polls)) {
            j->acquired = false;
            return kInputLost;
        }
        return j->acquired ? kOk : kNotAcquired;
    }
    uint32_t get_caps(device_caps_t* caps) override {
        fake_joystick_t* j = joystick();
        if (!j) return kUnplugged;
        *caps = j->caps;
        return kOk;
    }
    uint32_t get_info(device_instance_t* info) override {
        fake_joystick_t* j = joystick();
        if (!j) return kUnplugged;
        *info = j->info;
        return kOk;
    }
    uint32_t get_state(joy_state_t* state) override {
        *state = joy_state_t{};
        fake_joystick_t* j = joystick();
        if (!j) return kUnplugged;
        if (!j->acquired) return kNotAcquired;
        if (Failed(j->state_result)) return j->state_result;
        *state = j->state;
        return kOk;
    }
    uint32_t get_axis_range(int axis, int32_t* min, int32_t* max) override {
        fake_joystick_t* j = joystick();
        if (!j) return kUnplugged;
        // The negative test must precede the cast. The limit of 8 guards the ranges array even if
        // the test sets caps.axes higher: with 12 axes, axis 8 is still refused.
        if (axis < 0 || static_cast<uint32_t>(axis) >= j->caps.axes || axis >= 8) return kInvalidArg;
        *min = j->ranges[axis].first;
        *max = j->ranges[axis].second;
        return kOk;
    }
    uint32_t set_axis_range(int axis, int32_t min, int32_t max) override {
        fake_joystick_t* j = joystick();
        if (!j) return kUnplugged;
        if (axis < 0 || static_cast<uint32_t>(axis) >= j->caps.axes || axis >= 8) return kInvalidArg;
        if (Failed(j->set_range_result)) return j->set_range_result;
        j->ranges[axis] = {min, max};
        return kOk;
    }

private:
    // The joystick while the test keeps it attached.
    fake_joystick_t* joystick() { return index_ < s_->joysticks.size() ? &s_->joysticks[index_] : nullptr; }

    std::shared_ptr<fake_input_state_t> s_;
    // A position instead of a pointer, because adding joysticks can move the vector's elements.
    size_t index_;
};

}  // namespace

fake_input_system_t::fake_input_system_t() : state_(std::make_shared<fake_input_state_t>()) {
    previous_ = install_system(this);
}

// Fakes that overlap must be destroyed in reverse order of construction, since each reinstalls the
// system it found.
fake_input_system_t::~fake_input_system_t() {
    install_system(previous_);
}

uint32_t fake_input_system_t::start() {
    ++state_->starts;
    return state_->start_result;
}

void fake_input_system_t::stop() {
    ++state_->stops;
}

uint32_t fake_input_system_t::create_keyboard(std::unique_ptr<keyboard_i>* out) {
    // Leaves null on failure. A fake keyboard still held here is destroyed first, which also
    // clears the acquired flag.
    out->reset();
    if (Failed(state_->keyboard_create_result)) return state_->keyboard_create_result;
    *out = std::make_unique<fake_keyboard_t>(state_);
    return kOk;
}

std::vector<device_instance_t> fake_input_system_t::enum_game_controllers() {
    std::vector<device_instance_t> found;
    for (const fake_joystick_t& j : state_->joysticks) found.push_back(j.info);
    return found;
}

uint32_t fake_input_system_t::create_joystick(const guid_t& instance, std::unique_ptr<joystick_i>* out) {
    out->reset();
    for (size_t i = 0; i < state_->joysticks.size(); ++i) {
        const fake_joystick_t& j = state_->joysticks[i];
        // With duplicate instance ids the first joystick in the list wins.
        if (!(j.info.instance == instance)) continue;
        if (Failed(j.create_result)) return j.create_result;
        *out = std::make_unique<fake_joystick_device_t>(state_, i);
        return kOk;
    }
    return kDeviceNotRegistered;
}

uint32_t fake_input_system_t::gamepad_caps(uint32_t port, gamepad_caps_t* caps) {
    *caps = gamepad_caps_t{};
    // Filled in before the checks, so the type and subtype are set even when the call fails.
    caps->type = kGamepadType;
    caps->sub_type = kGamepadSubtype;
    if (port >= kGamepadPorts) return kInvalidArg;
    const fake_gamepad_port_t& p = state_->ports[port];
    return p.connected ? p.caps_result : kDeviceNotConnected;
}

uint32_t fake_input_system_t::gamepad_state(uint32_t port, gamepad_t* state) {
    *state = gamepad_t{};
    if (port >= kGamepadPorts) return kInvalidArg;
    const fake_gamepad_port_t& p = state_->ports[port];
    if (!p.connected) return kDeviceNotConnected;
    // Compared with 0 instead of using Failed, because Win32 error numbers such as 1167 (0x48F)
    // have the top bit clear and would pass as success.
    if (p.state_result != 0) return p.state_result;
    *state = p.state;
    return 0;
}

uint32_t fake_input_system_t::register_raw_mouse() {
    if (state_->raw_mouse_error != 0) return state_->raw_mouse_error;
    state_->raw_mouse_registered = true;
    return 0;
}

void fake_input_system_t::unregister_raw_mouse() {
    state_->raw_mouse_registered = false;
}

}  // namespace platform::input
