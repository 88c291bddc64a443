// The input layer as the engine core reads it: one process-wide object that polls the
// keyboard, the mouse and the first pad and keeps the state of the current and the
// previous poll.
//
// The application shell creates the object when input starts and sets `current`
// (null before that and after shut-down); tests install a fake. Main thread only.
#pragma once

#include <cstdint>

struct DIApplicationState;  // graphics/input_state.h

class DIApplication {
public:
    virtual ~DIApplication() = default;

    // ---- polling -------------------------------------------------------------------
    // Reads every input device (callers pass the mask 7). Returns a result code.
    virtual uint32_t Poll(uint32_t device_mask) = 0;
    // Re-reads the mouse buttons into the input state (marking a change) and polls.
    virtual void Refresh() = 0;
    // The keys held now read as up until they are let go: the key that closed a box
    // or a menu is spent on it and does not act on the screen behind it.
    virtual void SpendHeldKeys() {}

    // ---- state of the current poll -----------------------------------------------------
    // A key by DirectInput code is held (bit 7 of its state byte).
    virtual bool IsKeyDown(uint32_t key) const = 0;
    // A button of the first pad (counted from 0) is held, or went down on this poll.
    virtual bool IsPadButtonDown(uint32_t button) const = 0;
    virtual bool IsPadButtonTriggered(uint32_t button) const = 0;
    // Bit 0: left trigger held, bit 1: right trigger held; 0 without an XInput pad.
    virtual uint32_t GetPadTriggers() const = 0;
    // Everything of the current and the previous poll (keys, mouse, pads, repeat
    // times); null where no such record is kept.
    virtual const DIApplicationState* DeviceState() const { return nullptr; }

    // Seconds of input time: the frame adds its full step, a scene core adds the
    // smallest normal double before each extra poll. Repeat times use it.
    double input_clock = 0.0;
    // Advanced when a poll found a change.
    uint32_t change_counter = 0;

    // The process-wide input object, null while input has not started.
    static inline DIApplication* current = nullptr;
};
