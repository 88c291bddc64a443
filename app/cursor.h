// The game's own mouse cursor.
//
// The cursor designs of "mainCursor.dat" each name an image sheet with one column per
// cursor kind and one row per animation frame. The cell of the current kind and
// frame is shown as the device cursor ("HWCursor" on) or drawn as a quad at the end
// of every frame ("HWCursor" off); a design whose sheet is "*" uses the system arrow.
// Menus may ask the cursor to glide to a point ("CursorAutoMove").
//
// Lifecycle: start-up loads the designs (with the settings) and sets kind 0; each
// frame runs `RunCursorFrame`; a device reset or a dialog calls `SetCursorKind` 4 to
// apply the cell again; shut-down calls `ReleaseCursor`. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/cursor.h"

class D3DPlane;
class D3DTexture;

namespace quenlow::app {

inline constexpr int kCursorKinds = 16;
inline constexpr uint32_t kCursorDesignSize = 360;

// One record of "mainCursor.dat".
struct cursor_design_t {
    std::string name;   // display name (Shift-JIS)
    std::string sheet;  // base name of the image sheet (file id 18); "*": the system cursor
    int32_t cell_width = 0, cell_height = 0;
    int32_t hotspot[kCursorKinds][2] = {};
    int32_t frame_count[kCursorKinds] = {};
    uint32_t frame_period_ms[kCursorKinds] = {};
    bool system() const { return !sheet.empty() && sheet[0] == '*'; }
};

// The records of a file's bytes: size / 360 of them, a remainder ignored.
std::vector<cursor_design_t> ParseCursorDesigns(const uint8_t* bytes, size_t size);
// Reads "mainCursor.dat" (file id 5) into the design list; a missing file gives none.
void LoadCursorDesigns();
const std::vector<cursor_design_t>& CursorDesigns();
// Tests: the design list as given.
void SetCursorDesignsForTesting(std::vector<cursor_design_t> designs);
// The design in use: "CursorImage", kept within the list.
int32_t CurrentCursorDesign();

// The process-wide cursor state.
struct cursor_state_t {
    int32_t requested_kind = 4;
    int32_t applied_kind = 4;  // 4 forces a rebuild
    int32_t loaded_design = -1;
    double animation_time = 0.0;
    int32_t frame = 0;  // the frame shown
    bool device_cursor_wanted = false;
    bool device_cursor_shown = false;
    D3DPlane* sheet = nullptr;                // one reference held
    D3DPlane* hardware_plane = nullptr;       // "HW Cursor", one reference held
    D3DTexture* software_texture = nullptr;   // "SW Cursor", one reference held
    int32_t glide_target[2] = {-1, -1};       // client point; x below 0: none
    double glide_position[2] = {-1.0, -1.0};  // x below 0: not started
    double glide_clock = 0.0;
};
extern cursor_state_t g_cursor;

// What the cursor asks of the window system; tests put fakes in its place.
struct cursor_host_t {
    // In a window: the cursor lies outside the main window.
    std::function<bool()> outside_window;
    // The cursor in client coordinates (screen ones when the cursor uses them); false when unknown.
    std::function<bool(int32_t* x, int32_t* y)> get_position;
    std::function<void(int32_t x, int32_t y)> set_position;
    std::function<void(platform::window::SystemCursor cursor)> set_system_cursor;
};
cursor_host_t& CursorHost();

// ---- operations --------------------------------------------------------------------------------
// 4 applies the current kind again at once; another kind is applied at the next update.
void SetCursorKind(int32_t kind);
// Brings the shown cursor up to date; false when nothing could be done or on failure.
bool UpdateCursor(double step);
// The device's previous visibility, or false when nothing was done.
bool ShowDeviceCursor(bool show, bool force);
void ReleaseCursor();
// The main window's mouse messages: in the client area the game's cursor replaces the
// system's; over the frame the system arrow returns.
void CursorMovedInClientArea();
void CursorLeftClientArea();
// The frame's cursor pass: update, glide, then the drawn cursor.
void RunCursorFrame(double step);
void GlideCursor(double step);
void DrawSoftwareCursor();
// Lets the menus glide the pointer onto their cursor, or set it at once.
void InstallMenuPointer();

}  // namespace quenlow::app
