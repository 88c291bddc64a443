/*
 * Applies one frame's mouse or key input to a camera record in place and tells the caller whether
 * the picture has to change. Both controls snapshot the six values through CameraValues, work on
 * the record, then compare with a second snapshot. Only the mouse control carries anything between
 * frames: the drag's last cursor position and the zoom still owed, both in the caller's state, so
 * the same state has to come back each frame for a glide to finish.
 */
#include "field/mouse_camera.h"

#include <cmath>

#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "graphics/shared_values.h"
#include "graphics/shell_services.h"

namespace quenlow::field {

namespace mouse_camera_local {

// Radians in one degree; the camera's angles are kept in radians.
constexpr double kDegree = 0.017453292;
constexpr double kElevationSpeed = 0.4363323;  // 25° a second
constexpr double kAzimuthSpeed = 1.5707963267948966;
constexpr double kZoomSpeed = 100.0;
constexpr double kWheelZoom = 5.0;

// Scan codes of the camera keys.
constexpr uint32_t kKeyUp = 0xC8, kKeyDown = 0xD0, kKeyLeft = 0xCB, kKeyRight = 0xCD;
constexpr uint32_t kKeyPageUp = 0xC9, kKeyPageDown = 0xD1;

constexpr uint32_t kLeftButton = 0, kRightButton = 1, kMiddleButton = 2;

// Without an application no key counts as held, so the keyboard control leaves the camera alone.
bool KeyHeld(uint32_t key) {
    return DIApplication::current && DIApplication::current->IsKeyDown(key);
}

// Exact comparison, with no tolerance: the smallest float step counts as a change, and so does a
// NaN, which never equals itself.
bool SameValues(const float a[6], const float b[6]) {
    for (int i = 0; i < 6; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace mouse_camera_local

void CameraValues(const graphic::raw_camera_t& camera, float out[6]) {
    out[0] = camera.at.x;
    out[1] = camera.at.y;
    out[2] = camera.at.z;
    out[3] = camera.yaw;
    out[4] = camera.pitch;
    out[5] = camera.distance;
}

// Rounds down rather than towards zero, so a cursor at -0.5 is in pixel -1 and not in pixel 0. Any
// of the three pointers may be null.
void ClientCursor(int32_t* x, int32_t* y, bool* inside) {
    float fx = 0, fy = 0;
    bool in = false;
    if (app::shell_services) app::shell_services->GetClientCursor(&fx, &fy, &in);
    if (x) *x = static_cast<int32_t>(std::floor(fx));
    if (y) *y = static_cast<int32_t>(std::floor(fy));
    if (inside) *inside = in;
}

bool MouseCameraControl(graphic::raw_camera_t& camera, mouse_drag_t& state, double step) {
    namespace l = mouse_camera_local;
    float kept[6];
    CameraValues(camera, kept);
    const DIApplicationState* input =
        DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
    // Stands in when there is no device state, so the code below needs no null checks and a zoom
    // still pending goes on gliding.
    static const DIApplicationState kNoInput{};
    if (!input) input = &kNoInput;

    int32_t x = 0, y = 0;
    bool inside = false;
    ClientCursor(&x, &y, &inside);

    const bool left = input->mouse_down(l::kLeftButton), right = input->mouse_down(l::kRightButton),
               middle = input->mouse_down(l::kMiddleButton);
    const bool went_down = input->mouse_triggered(l::kLeftButton) ||
                           input->mouse_triggered(l::kRightButton) ||
                           input->mouse_triggered(l::kMiddleButton);
    // A drag starts only from a press inside the client area, but then follows the cursor outside
    // it. Another press inside restarts the measuring from the current pixel.
    if (went_down && inside) {
        state.dragging = true;
        state.last_x = x;
        state.last_y = y;
    }
    // Letting go of the right button ends the drag even while another button is held; letting go
    // of the left one in a two-button zoom carries on as a turn.
    const bool right_went_up = !right && (input->previous_mouse.buttons[l::kRightButton] & 0x80) != 0;
    if (right_went_up || (!left && !right && !middle)) state.dragging = false;

    double azimuth = camera.yaw, elevation = camera.pitch, distance = camera.distance;
    if (state.dragging) {
        // Right wins over middle when left is up. Moving 40 pixels across turns 10 degrees, 40
        // down raises the elevation by 5.
        if (right && !left) {
            azimuth += (x - state.last_x) * l::kDegree * 0.25;
            elevation += (y - state.last_y) * l::kDegree * 0.125;
            state.last_x = x;
            state.last_y = y;
        } else if (middle || (left && right)) {
            // About 1.117 units a pixel: dragging 10 pixels down moves the camera roughly 11.2
            // further away.
            distance += (y - state.last_y) * l::kDegree * 64.0;
            state.last_x = x;
            state.last_y = y;
        }
    }
    // One notch or many: a frame's turn asks for the same zoom.
    if (input->mouse.wheel != 0)
        state.pending_zoom += input->mouse.wheel < 0 ? l::kWheelZoom : -l::kWheelZoom;
    // The most the glide may move this frame. With a step of 0.02 that is 2, so one notch of 5 is
    // paid out as 2, 2 and 1; notches turned meanwhile add to the rest, and opposite ones cancel.
    const double r = step * l::kZoomSpeed;
    if (r > std::fabs(state.pending_zoom)) {
        distance += state.pending_zoom;
        state.pending_zoom = 0;
    } else {
        // The sign of the pending zoom gives the direction, since the allowance itself carries
        // none.
        const double move = std::copysign(r, state.pending_zoom);
        distance += move;
        state.pending_zoom -= move;
    }
    // The sums are made in double and narrowed only here, so a move too small for a float is not
    // reported as a change.
    camera.yaw = static_cast<float>(azimuth);
    camera.pitch = static_cast<float>(elevation);
    camera.distance = static_cast<float>(distance);

    float now[6];
    CameraValues(camera, now);
    return !l::SameValues(kept, now);
}

bool KeyboardCameraControl(graphic::raw_camera_t& camera, double step, bool rotate, bool zoom) {
    namespace l = mouse_camera_local;
    float kept[6];
    CameraValues(camera, kept);
    if (rotate) {
        if (l::KeyHeld(l::kKeyUp))
            camera.pitch = static_cast<float>(camera.pitch + step * l::kElevationSpeed);
        if (l::KeyHeld(l::kKeyDown))
            camera.pitch = static_cast<float>(camera.pitch - step * l::kElevationSpeed);
        // The right arrow lowers the azimuth, whereas a right drag towards the right raises it.
        if (l::KeyHeld(l::kKeyRight)) camera.yaw = static_cast<float>(camera.yaw - step * l::kAzimuthSpeed);
        if (l::KeyHeld(l::kKeyLeft)) camera.yaw = static_cast<float>(camera.yaw + step * l::kAzimuthSpeed);
    }
    if (zoom) {
        if (l::KeyHeld(l::kKeyPageUp))
            camera.distance = static_cast<float>(camera.distance - step * l::kZoomSpeed);
        if (l::KeyHeld(l::kKeyPageDown))
            camera.distance = static_cast<float>(camera.distance + step * l::kZoomSpeed);
    }
    float now[6];
    CameraValues(camera, now);
    return !l::SameValues(kept, now);
}

}  // namespace quenlow::field
