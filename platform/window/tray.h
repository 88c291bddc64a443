// Icons in the desktop's notification area (the system tray).
//
// An icon belongs to a window and carries an id, a picture and a tip; what happens to
// it comes to the window as a message of its own choosing, posted with the icon's id
// in wParam and in lParam the mouse message (kWmLButtonUp, kWmRButtonUp) or one of
// the area's changes below. The area is the freedesktop system tray of the X display:
// the icon is a small window the area's program takes in (XEmbed). Where no such
// program runs (no X display, offscreen video, none on the desktop) an icon cannot
// be added.
//
// When the area's program ends while an icon is shown, the owner hears
// kTrayIconLost; when a new one starts, the icon goes into it by itself and the owner
// hears kTrayIconDocked. Icons are checked for input whenever the message queue looks
// for messages. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace platform::window {

struct TrayIcon {
    Window* owner = nullptr;
    uint32_t id = 0;
    uint32_t callback_message = 0;
    IconPicture picture;  // drawn at the size the area gives the icon
    std::string tip;      // UTF-8: the icon's name, shown when the pointer rests on it
};

// lParam values of the callback message besides the mouse messages.
inline constexpr intptr_t kTrayIconLost = 0x7F01;
inline constexpr intptr_t kTrayIconDocked = 0x7F02;

// Shows the icon in the area; false when no area answers (nothing is kept then). An
// icon with the owner and id of a shown one replaces it.
bool AddTrayIcon(const TrayIcon& icon);
// Takes the icon out of the area; false when there was none.
bool RemoveTrayIcon(Window* owner, uint32_t id);

namespace detail {
// Reads what the icons' area reported and posts it (the message queue's pump).
void PumpTrayIcons();
// True while icons are shown: the queue's wait must come back to read them.
bool TrayIconsShown();
// The icon's picture scaled (nearest pixel) into a square of that side, row by row, as
// the area shows it; empty when the picture's pixels do not fill its size.
std::vector<uint32_t> TrayIconSquare(const IconPicture& picture, unsigned side);
}  // namespace detail

}  // namespace platform::window
