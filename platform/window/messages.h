// Numbers of the window layer: messages, their parameters, styles, virtual keys and
// dialog results.
//
// The game's code was written against these numbers and other parts of the game
// post them (window commands, internal messages from 0x400 up), so they keep their
// values. Only what the game uses is listed.
#pragma once

#include <cstdint>

namespace platform::window {

// ---- messages ---------------------------------------------------------------------------
inline constexpr uint32_t kWmCreate = 0x0001;
inline constexpr uint32_t kWmDestroy = 0x0002;
inline constexpr uint32_t kWmSize = 0x0005;
inline constexpr uint32_t kWmActivate = 0x0006;
inline constexpr uint32_t kWmPaint = 0x000F;
inline constexpr uint32_t kWmClose = 0x0010;
inline constexpr uint32_t kWmQuit = 0x0012;
inline constexpr uint32_t kWmActivateApp = 0x001C;
inline constexpr uint32_t kWmGetMinMaxInfo = 0x0024;
inline constexpr uint32_t kWmNcMouseMove = 0x00A0;
inline constexpr uint32_t kWmInput = 0x00FF;
inline constexpr uint32_t kWmKeyDown = 0x0100;
inline constexpr uint32_t kWmKeyUp = 0x0101;
inline constexpr uint32_t kWmChar = 0x0102;
inline constexpr uint32_t kWmSysKeyDown = 0x0104;
inline constexpr uint32_t kWmSysKeyUp = 0x0105;
inline constexpr uint32_t kWmCommand = 0x0111;
inline constexpr uint32_t kWmSysCommand = 0x0112;
inline constexpr uint32_t kWmTimer = 0x0113;
inline constexpr uint32_t kWmInitMenuPopup = 0x0117;
inline constexpr uint32_t kWmMouseMove = 0x0200;
inline constexpr uint32_t kWmLButtonDown = 0x0201;
inline constexpr uint32_t kWmLButtonUp = 0x0202;
inline constexpr uint32_t kWmRButtonDown = 0x0204;
inline constexpr uint32_t kWmRButtonUp = 0x0205;
inline constexpr uint32_t kWmMButtonDown = 0x0207;
inline constexpr uint32_t kWmMButtonUp = 0x0208;
inline constexpr uint32_t kWmMouseWheel = 0x020A;
inline constexpr uint32_t kWmEnterMenuLoop = 0x0211;
inline constexpr uint32_t kWmExitMenuLoop = 0x0212;
inline constexpr uint32_t kWmEnterSizeMove = 0x0231;
inline constexpr uint32_t kWmExitSizeMove = 0x0232;
inline constexpr uint32_t kWmImeNotify = 0x0282;
inline constexpr uint32_t kWmDpiChanged = 0x02E0;
inline constexpr uint32_t kWmUser = 0x0400;

// ---- parameters ---------------------------------------------------------------------------
// kWmSize wParam.
inline constexpr uintptr_t kSizeRestored = 0;
inline constexpr uintptr_t kSizeMinimized = 1;
// kWmActivate wParam (low word).
inline constexpr uintptr_t kWaInactive = 0;
inline constexpr uintptr_t kWaActive = 1;
inline constexpr uintptr_t kWaClickActive = 2;
// kWmSysCommand wParam (low four bits are the system's own).
inline constexpr uintptr_t kScClose = 0xF060;
inline constexpr uintptr_t kScMouseMenu = 0xF090;
inline constexpr uintptr_t kScScreenSave = 0xF140;
inline constexpr uintptr_t kScMonitorPower = 0xF170;
// Mouse message wParam: buttons and modifiers held.
inline constexpr uintptr_t kMkLButton = 0x01;
inline constexpr uintptr_t kMkRButton = 0x02;
inline constexpr uintptr_t kMkShift = 0x04;
inline constexpr uintptr_t kMkControl = 0x08;
inline constexpr uintptr_t kMkMButton = 0x10;
// kWmImeNotify wParam.
inline constexpr uintptr_t kImnSetOpenStatus = 0x0008;
inline constexpr uintptr_t kImnOpenStatusWindow = 0x0002;

// Packing of wParam and lParam.
constexpr uint16_t LowWord(uintptr_t value) {
    return static_cast<uint16_t>(value & 0xFFFF);
}
constexpr uint16_t HighWord(uintptr_t value) {
    return static_cast<uint16_t>((value >> 16) & 0xFFFF);
}
constexpr uintptr_t MakeWParam(uint16_t low, uint16_t high) {
    return uintptr_t{low} | (uintptr_t{high} << 16);
}
// Client coordinates of mouse messages: signed 16-bit x in the low word, y above.
constexpr intptr_t MakePointLParam(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(x))) |
                                 (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
constexpr int PointX(intptr_t lparam) {
    return static_cast<int16_t>(lparam & 0xFFFF);
}
constexpr int PointY(intptr_t lparam) {
    return static_cast<int16_t>((lparam >> 16) & 0xFFFF);
}

// ---- window styles ---------------------------------------------------------------------------
inline constexpr uint32_t kWsPopup = 0x80000000u;
inline constexpr uint32_t kWsVisible = 0x10000000u;
inline constexpr uint32_t kWsMaximize = 0x01000000u;
inline constexpr uint32_t kWsCaption = 0x00C00000u;
inline constexpr uint32_t kWsSysMenu = 0x00080000u;
inline constexpr uint32_t kWsMinimizeBox = 0x00020000u;
inline constexpr uint32_t kWsExTopmost = 0x00000008u;
inline constexpr uint32_t kWsExAppWindow = 0x00040000u;

// ShowWindow commands.
inline constexpr int kSwHide = 0;
inline constexpr int kSwShowNormal = 1;
inline constexpr int kSwShowMinimized = 2;
inline constexpr int kSwMaximize = 3;
inline constexpr int kSwShowNoActivate = 4;
inline constexpr int kSwShow = 5;
inline constexpr int kSwMinimize = 6;
inline constexpr int kSwShowNa = 8;
inline constexpr int kSwRestore = 9;

// ---- virtual keys (window messages and accelerators) --------------------------------------
inline constexpr uint16_t kVkRButton = 0x02;  // the right mouse button
inline constexpr uint16_t kVkBack = 0x08;
inline constexpr uint16_t kVkTab = 0x09;
inline constexpr uint16_t kVkReturn = 0x0D;
inline constexpr uint16_t kVkShift = 0x10;
inline constexpr uint16_t kVkControl = 0x11;
inline constexpr uint16_t kVkMenu = 0x12;  // Alt
inline constexpr uint16_t kVkPause = 0x13;
inline constexpr uint16_t kVkEscape = 0x1B;
inline constexpr uint16_t kVkSpace = 0x20;
inline constexpr uint16_t kVkSnapshot = 0x2C;  // Print Screen
inline constexpr uint16_t kVkF1 = 0x70;        // F2 .. F24 follow in order

// ---- message box styles and dialog results ---------------------------------------------------
inline constexpr uint32_t kMbOk = 0x0;
inline constexpr uint32_t kMbOkCancel = 0x1;
inline constexpr uint32_t kMbYesNoCancel = 0x3;
inline constexpr uint32_t kMbYesNo = 0x4;
inline constexpr uint32_t kMbRetryCancel = 0x5;
inline constexpr uint32_t kMbIconError = 0x10;
inline constexpr uint32_t kMbIconQuestion = 0x20;
inline constexpr uint32_t kMbIconWarning = 0x30;
inline constexpr uint32_t kMbIconInformation = 0x40;
inline constexpr uint32_t kMbDefButton2 = 0x100;
inline constexpr uint32_t kMbDefButton3 = 0x200;

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

}  // namespace platform::window
