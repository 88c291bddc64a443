// The device cursor: a colour image with a hot spot that the window shows as its
// mouse cursor, in place of the system's while it is shown.
//
// Where the video driver cannot show colour cursors (headless runs), the image is
// still taken and kept, so that what would be shown can be read back. The cursor
// belongs to the device that set it last and goes with that device. Main thread only.
#pragma once

#include <cstdint>

#include "platform/d3d/pixels.h"
#include "platform/d3d/types.h"

struct SDL_Cursor;

namespace platform::d3d {

class Device;
class Surface;

// Takes the image (an A8R8G8B8 surface of any pool) and its hot spot, which is kept
// inside the image; kInvalidCall for another format or an empty image.
Result SetCursorProperties(Device* device, uint32_t hot_x, uint32_t hot_y, Surface* image);
// Where the game last placed the cursor; the system moves the shown image with the mouse itself.
void SetCursorPosition(Device* device, int32_t x, int32_t y, uint32_t flags);
// Shows or hides the device cursor; the previous visibility.
bool ShowCursor(Device* device, bool show);

// What the device cursor holds: its image (empty before any), hot spot and visibility.
struct DeviceCursorState {
    ArgbImage image;
    uint32_t hot_x = 0, hot_y = 0;
    bool shown = false;
};
// The one device cursor of the process: the device that set it last, what it holds,
// and the system's cursor made of it (null where the driver shows no colour cursors).
struct DeviceCursorRecord {
    const Device* device = nullptr;
    DeviceCursorState state;
    SDL_Cursor* native = nullptr;
};
DeviceCursorRecord& TheDeviceCursor();

// Inside the layer: the device's destructor lets its cursor go.
void ForgetDeviceCursor(const Device* device);

}  // namespace platform::d3d
