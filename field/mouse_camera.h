// The user's hold on a field camera: turning and zooming it with the mouse and the
// keyboard, and the glide of a camera towards a target camera.
//
// The controls work on a camera record (the environment's, field_objects.h, in the
// running scene) and read the frame's input from `DIApplication::current` and the
// cursor from the shell's services; they set no limits. The drag state belongs to
// the caller (the scene) and lives as long as it. Main thread only.
#pragma once

#include <cstdint>

namespace quenlow::graphic {
struct raw_camera_t;
}

namespace quenlow::field {

struct SFieldExtend;

// A mouse drag of the camera, kept between frames.
struct mouse_drag_t {
    bool dragging = false;
    int32_t last_x = 0, last_y = 0;
    double pending_zoom = 0;
};

// Right drag turns (a quarter degree a pixel across, an eighth up and down), a middle
// drag (or left and right together) moves the distance, the wheel zooms 5 a turn at
// 100 a second. True when a camera value changed.
bool MouseCameraControl(graphic::raw_camera_t& camera, mouse_drag_t& state, double step);
// The arrows turn (25° a second up and down, 90° across) when `rotate`; Page Up and
// Page Down zoom at 100 a second when `zoom`. True when a camera value changed.
bool KeyboardCameraControl(graphic::raw_camera_t& camera, double step, bool rotate, bool zoom);

// The camera in its six values: target x, y, z, azimuth, elevation, distance.
void CameraValues(const graphic::raw_camera_t& camera, float out[6]);

// The cursor in the device window's client pixels (whole pixels), and whether it lies
// in the client area; (0, 0) and false without a shell.
void ClientCursor(int32_t* x, int32_t* y, bool* inside);

}  // namespace quenlow::field
