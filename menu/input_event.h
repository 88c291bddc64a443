// Menu input events and the ids the widget registry turns key, pad, mouse and wheel
// state into.
#pragma once

#include <array>
#include <cstdint>

struct DIApplicationState;

namespace menu2 {

enum Input_ID : uint32_t {
    kInputUp = 1,
    kInputDown = 2,
    kInputLeft = 3,
    kInputRight = 4,
    kInputPageUp = 9,
    kInputPageDown = 10,
    kInputShiftPageUp = 11,
    kInputShiftPageDown = 12,
    kInputHome = 13,
    kInputEnd = 14,
    kInputShiftHome = 15,
    kInputShiftEnd = 16,
    kInputPrevious = 17,
    kInputNext = 18,
    kInputConfirm = 19,
    kInputCancel = 20,
    kInputLeftClick = 21,
    kInputRightClick = 22,
    kInputWheelUp = 23,
    kInputWheelDown = 24,
    kInputPointerMove = 25,
};
inline constexpr uint32_t kInputIdCount = 25;

// Event flags: the modifier and button mask in bits 0-15, then the event kind.
inline constexpr uint32_t kModShift = 0x1;
inline constexpr uint32_t kModCtrl = 0x2;
inline constexpr uint32_t kModAlt = 0x4;
inline constexpr uint32_t kModLeftButton = 0x8;
inline constexpr uint32_t kModRightButton = 0x10;
inline constexpr uint32_t kModMiddleButton = 0x20;
inline constexpr uint32_t kEventPressed = 0x10000;
inline constexpr uint32_t kEventRepeated = 0x20000;  // with kEventPressed
inline constexpr uint32_t kEventSynthetic = 0x40000;
// x and y when the game window is not the active window.
inline constexpr int32_t kNoPosition = static_cast<int32_t>(0x80000000u);

struct input_event_t {
    uint32_t id = 0;
    uint32_t flags = 0;
    int32_t x = 0, y = 0;
};

// Result flags of CWidget::Input.
inline constexpr uint32_t kResultConsumed = 0x1;
inline constexpr uint32_t kResultOffered = 0x4;
inline constexpr uint32_t kResultPointerOver = 0x8;

// Which of the ids 1 to 24 are down in the state, opposite pairs cancelled (index
// by id; 0 and 23 to 25 stay false, the wheel being counted apart).
std::array<bool, kInputIdCount + 1> DownInputs(const DIApplicationState& state);
// The modifier and button mask of the state.
uint32_t ModifierMask(const DIApplicationState& state);

}  // namespace menu2
