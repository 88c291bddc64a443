/*
 * Parses cursor designs, keeps one picture cell of the chosen design ready on the device, and
 * moves the pointer towards menu targets. Data runs from the design records to a sheet in system
 * memory, and from there one cell at a time into either a hardware cursor surface or a texture
 * drawn as a quad. All steps share g_cursor, where kind 4 as the applied kind means that the cell
 * must be built again. Window system calls go mostly through the replaceable functions of
 * CursorHost. Designs must be loaded before updates can show anything but the system cursor.
 */
#include "app/cursor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/settings.h"
#include "app/shell_state.h"
#include "app/window_placement.h"
#include "graphics/d3d_plane.h"
#include "graphics/d3d_texture.h"
#include "menu/menu2.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"
#include "olib/log.h"
#include "platform/d3d/cursor.h"
#include "platform/window/placement.h"
#include "platform/window/window.h"

namespace quenlow::app {

namespace pw = platform::window;

cursor_state_t g_cursor;

namespace {

// A function's static, so the list is built on first use, whatever the order of start-up.
std::vector<cursor_design_t>& Designs() {
    static std::vector<cursor_design_t> designs;
    return designs;
}

// Puts the bytes together lowest first, so the result doesn't depend on the machine's byte order
// or on alignment: 68 01 00 00 (hex) gives 360.
int32_t ReadI32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return static_cast<int32_t>(v);
}

// A NUL-terminated text inside a fixed field; a field without its NUL ends at the field.
std::string FieldText(const uint8_t* p, size_t field) {
    const char* text = reinterpret_cast<const char*>(p);
    return std::string(text, strnlen(text, field));
}

// Kinds index tables of 16; one from elsewhere that lies outside reads kind 0's entries.
int KindIndex(int32_t kind) {
    return kind >= 0 && kind < kCursorKinds ? kind : 0;
}

// Null when no designs are loaded. Otherwise the index is already clamped into the list. The
// pointer lasts only until the list is replaced.
const cursor_design_t* Design() {
    const auto& designs = Designs();
    return designs.empty() ? nullptr : &designs[static_cast<size_t>(CurrentCursorDesign())];
}

// An empty design list counts as the system cursor too, so code past this check may rely on a
// design being there.
bool UsesSystemCursor() {
    const cursor_design_t* design = Design();
    return !design || design->system();
}

// The release also resets both kinds to 4, so the next update starts again from loading the sheet.
void Fail(HRESULT result) {
    WriteLogLine("%s", HResultText(result));
    ReleaseCursor();
}

// Loads the design's sheet into system memory; false when it cannot be had.
bool LoadSheet(const cursor_design_t& design, d3d::Format format) {
    const char* path = GetDataPathA(g_data_file_table, 18, design.sheet.c_str());
    // A missing sheet is retried every frame, so it says nothing.
    if (!path || !FileExistsA(path, nullptr, nullptr)) return false;
    D3DPlane* plane = nullptr;
    // System memory, because UpdateSurface copies from there into default pool surfaces. It also
    // needs equal formats on both sides, which is why the caller passes the same format here and
    // to CopyCell.
    const HRESULT r = D3DPlane::NewFromFile(path, false, 0, format, d3d::Pool::SystemMem, &plane);
    if (d3d::Failed(r)) {
        if (plane) plane->Release();
        return false;
    }
    // The reference from the load passes to g_cursor; ReleaseCursor gives it back.
    g_cursor.sheet = plane;
    return true;
}

// The cell's frame after the clock moved by `step`; the frame before it in `previous`.
int32_t AdvanceFrame(const cursor_design_t* design, int cell, double step, int32_t* previous) {
    *previous = 0;
    if (!design || design->system()) return 0;
    const int32_t count = design->frame_count[cell];
    // A period of 0 would divide by zero: it counts as 1 ms.
    const double period = std::max<uint32_t>(design->frame_period_ms[cell], 1u) / 1000.0;
    // Whole periods elapsed, wrapped at the frame count. With 4 frames of 100 ms, a time of 0.35 s
    // gives frame 3, and 0.45 s gives 4, which wraps to 0.
    const auto frame_at = [&](double time) {
        return static_cast<int32_t>(std::fmod(std::trunc(time / period), static_cast<double>(count)));
    };
    // A still cell has no frame to work out, but the clock runs on. This also keeps a count of 0
    // away from the fmod.
    if (count < 2) {
        g_cursor.animation_time += step;
        return 0;
    }
    *previous = frame_at(g_cursor.animation_time);
    g_cursor.animation_time += step;
    return frame_at(g_cursor.animation_time);
}

enum class copy_t { copied, not_yet, failed };

// Copies the cell into the device cursor or the drawn texture. `failed` after a failure
// (logged, everything released); `not_yet` when the drawn texture could not be made, so
// that the next update tries again.
copy_t CopyCell(d3d::Device* device, const cursor_design_t& design, int cell, int32_t frame,
                d3d::Format format) {
    // Columns are kinds and rows are frames: with cells of 32 by 32, kind 2 at frame 1 is the
    // rectangle from (64, 32) to (96, 64).
    const d3d::Rect source{cell * design.cell_width, frame * design.cell_height,
                           (cell + 1) * design.cell_width, (frame + 1) * design.cell_height};
    const int32_t origin[2] = {0, 0};
    const auto width = static_cast<uint32_t>(std::max(design.cell_width, 0));
    const auto height = static_cast<uint32_t>(std::max(design.cell_height, 0));
    HRESULT r = S_OK;
    if (settings::HWCursor) {
        // Made once and then overwritten by each new cell. Its size is that of the design's cells,
        // so a change of design must release it first, as UpdateCursor does.
        if (!g_cursor.hardware_plane) {
            g_cursor.hardware_plane = D3DPlane::Make();
            r = g_cursor.hardware_plane->CreateSurface(width, height, format, d3d::Pool::Default,
                                                       "HW Cursor");
            g_cursor.hardware_plane->SetName("HW Cursor");
        }
        // Each step runs only if the one before it succeeded, and r carries the first failure down
        // to the common check at the end.
        if (d3d::Succeeded(r))
            r = device->UpdateSurface(g_cursor.sheet->surface.get(), &source,
                                      g_cursor.hardware_plane->surface.get(), origin);
        if (d3d::Succeeded(r))
            r = d3d::SetCursorProperties(device, static_cast<uint32_t>(design.hotspot[cell][0]),
                                         static_cast<uint32_t>(design.hotspot[cell][1]),
                                         g_cursor.hardware_plane->surface.get());
    } else {
        if (!g_cursor.software_texture) {
            D3DTexture* texture = nullptr;
            // This failure isn't logged and releases nothing, unlike the copy failures below: the
            // sheet stays loaded for the next try.
            if (d3d::Failed(D3DTexture::New(width, height, 0, format, d3d::Pool::Default, &texture)) ||
                !texture)
                return copy_t::not_yet;
            texture->SetName("SW Cursor");
            g_cursor.software_texture = texture;
        }
        d3d::Texture* plain = g_cursor.software_texture->plain();
        std::shared_ptr<d3d::Surface> level = plain ? plain->GetSurfaceLevel(0) : nullptr;
        r = level ? device->UpdateSurface(g_cursor.sheet->surface.get(), &source, level.get(), origin)
                  : E_FAIL;
    }
    if (d3d::Failed(r)) {
        Fail(r);
        return copy_t::failed;
    }
    return copy_t::copied;
}

}  // namespace

// ---- designs ---------------------------------------------------------------------------------------

std::vector<cursor_design_t> ParseCursorDesigns(const uint8_t* bytes, size_t size) {
    std::vector<cursor_design_t> out;
    if (!bytes) return out;
    // Only whole records are read: 800 bytes give two records, and the last 80 bytes are left
    // alone.
    for (size_t at = 0; at + kCursorDesignSize <= size; at += kCursorDesignSize) {
        const uint8_t* r = bytes + at;
        cursor_design_t d;
        d.name = FieldText(r, 64);
        d.sheet = FieldText(r + 64, 32);
        d.cell_width = ReadI32(r + 96);
        d.cell_height = ReadI32(r + 100);
        // Two tables of 16 pairs, 128 bytes each: hotspots x and y from byte 104, then frame count
        // and period from byte 232, ending at 360, the record's size.
        for (int k = 0; k < kCursorKinds; ++k) {
            d.hotspot[k][0] = ReadI32(r + 104 + 8 * k);
            d.hotspot[k][1] = ReadI32(r + 108 + 8 * k);
            d.frame_count[k] = ReadI32(r + 232 + 8 * k);
            d.frame_period_ms[k] = static_cast<uint32_t>(ReadI32(r + 236 + 8 * k));
        }
        out.push_back(std::move(d));
    }
    return out;
}

void LoadCursorDesigns() {
    // Cleared before anything can fail, so a failed load leaves an empty list and not the old
    // designs.
    Designs().clear();
    const char* path = GetDataPathA(g_data_file_table, 5, "mainCursor");
    if (!path) return;
    uint32_t size = 0;
    local_block_t block = LoadFileToMemoryA(path, &size, 0);
    if (!block) return;
    Designs() = ParseCursorDesigns(block.get(), size);
    // A file that is empty, cut or of another size leaves the cursor other than planned.
    if (size == 0 || size % kCursorDesignSize != 0)
        WriteLogLine("error: mainCursor size error. %u is not a multiple of %u \"%s\"", size,
                     kCursorDesignSize, path);
    // The name and the sheet end within their fields; a record whose do not is damaged
    // (its sheet will not be found and the system cursor stands in).
    uint32_t damaged = 0;
    // Looks at the raw bytes again, since parsing ends an overlong text at its field and leaves no
    // trace of the missing NUL.
    for (size_t at = 0; at + kCursorDesignSize <= size; at += kCursorDesignSize) {
        const uint8_t* r = block.get() + at;
        if (!std::memchr(r, 0, 64) || !std::memchr(r + 64, 0, 32)) ++damaged;
    }
    if (damaged != 0)
        WriteLogLine("error: mainCursor damaged. %u of %u records have a name without its end \"%s\"",
                     damaged, size / kCursorDesignSize, path);
}

const std::vector<cursor_design_t>& CursorDesigns() {
    return Designs();
}

void SetCursorDesignsForTesting(std::vector<cursor_design_t> designs) {
    Designs() = std::move(designs);
}

int32_t CurrentCursorDesign() {
    const auto count = static_cast<int32_t>(Designs().size());
    // With three designs, a setting of 7 gives 2 and a setting of -1 gives 0. An empty list also
    // gives 0, so callers must check for records before they index.
    return count == 0 ? 0 : std::clamp(settings::CursorImage, 0, count - 1);
}

// ---- the window system -----------------------------------------------------------------------------

namespace {

cursor_host_t RealHost() {
    cursor_host_t host;
    host.outside_window = [] {
        // In full screen there is no outside. In a window, an unknown position counts as outside,
        // which makes UpdateCursor leave everything as it is.
        if (!g_shell.windowed) return false;
        int32_t x = 0, y = 0;
        if (!pw::GetCursorScreenPos(&x, &y)) return true;
        const pw::Rect r = pw::GetWindowRect(g_main_window);
        // Right and bottom are exclusive: a window from 0 to 640 has its last column at 639.
        return x < r.left || x >= r.right || y < r.top || y >= r.bottom;
    };
    // Positions are the picture's, in every window mode: full screen on a screen of
    // another size or shape scales the picture and sets it between black bars, as a
    // window does, and a glide worked out in the screen's own pixels would land on
    // another menu item, whose hover takes the cursor back.
    host.get_position = [](int32_t* x, int32_t* y) {
        return pw::GetCursorScreenPos(x, y) && pw::ScreenToClient(g_main_window, x, y);
    };
    host.set_position = [](int32_t x, int32_t y) {
        if (pw::ClientToScreen(g_main_window, &x, &y)) pw::SetCursorScreenPos(x, y);
    };
    host.set_system_cursor = [](pw::SystemCursor cursor) { pw::SetSystemCursor(cursor); };
    return host;
}

}  // namespace

// Returns a reference, so single functions can be replaced. Callers in this code test a function
// before calling it, as any of them may be empty.
cursor_host_t& CursorHost() {
    static cursor_host_t host = RealHost();
    return host;
}

// ---- operations --------------------------------------------------------------------------------------

void SetCursorKind(int32_t kind) {
    // Kind 4 is not stored as the request: the kind asked for earlier stays and is applied again.
    // The step of 0 rebuilds the cell without moving the animation on.
    if (kind == 4) {
        g_cursor.applied_kind = 4;
        UpdateCursor(0.0);
        return;
    }
    g_cursor.requested_kind = kind;
}

bool UpdateCursor(double step) {
    cursor_host_t& host = CursorHost();
    // Returns before the clock is touched, so the animation stands still while the pointer is
    // outside.
    if (host.outside_window && host.outside_window()) return false;
    const int32_t design_index = CurrentCursorDesign();
    if (g_cursor.loaded_design != design_index) {
        // ReleaseCursor sets the requested kind to 4, so the caller's choice is carried across it.
        const int32_t kind = g_cursor.requested_kind;
        ReleaseCursor();
        g_cursor.requested_kind = kind;
    }
    // A disguise overrides the kind for this update only; the request is kept and counts again
    // once the disguise ends.
    const int32_t effective = DisguiseActive() ? 0 : g_cursor.requested_kind;
    const int cell = effective == 4 ? 0 : KindIndex(effective);
    const cursor_design_t* design = Design();
    int32_t previous = 0;
    const int32_t frame = AdvanceFrame(design, cell, step, &previous);
    // The usual way out: same design, same kind and no frame boundary crossed by this step. An
    // applied kind of 4 never matches, which is how a rebuild is forced.
    if (g_cursor.loaded_design == design_index && g_cursor.applied_kind != 4 &&
        g_cursor.applied_kind == effective && frame == previous)
        return true;

    d3d::Device* device = D3DDevice();
    if (UsesSystemCursor()) {
        if (host.set_system_cursor)
            host.set_system_cursor(effective == 0 || effective == 4 ? pw::SystemCursor::None
                                                                    : pw::SystemCursor::Arrow);
    } else {
        if (!device) return false;
        const d3d::Format format = settings::HWCursor ? d3d::Format::A8R8G8B8 : d3d::Format::A1R5G5B5;
        // The sheet stays loaded between cells, so a new frame or kind costs only a copy.
        if (!g_cursor.sheet && !LoadSheet(*design, format)) return false;
        const copy_t copied = CopyCell(device, *design, cell, frame, format);
        if (copied == copy_t::failed) return false;
        // Nothing is marked as applied, so the next update builds the cell again.
        if (copied == copy_t::not_yet) return true;
    }
    // Reached only when the cell is in place or the system cursor was chosen. A failed return
    // above leaves these fields unmarked, so a later update can try again.
    g_cursor.frame = frame;
    g_cursor.applied_kind = effective;
    g_cursor.loaded_design = design_index;
    // Kind 0 hides the device cursor without dropping the wish to show it; the next other kind
    // brings it back.
    const bool show = g_cursor.device_cursor_wanted && !UsesSystemCursor() && effective != 0;
    if (show != g_cursor.device_cursor_shown) {
        g_cursor.device_cursor_shown = show;
        if (device) d3d::ShowCursor(device, show);
    }
    return true;
}

bool ShowDeviceCursor(bool show, bool force) {
    // Stores what the caller wants before the checks below turn it down, so UpdateCursor can show
    // the cursor later when the kind or design allows it.
    g_cursor.device_cursor_wanted = show;
    if (UsesSystemCursor() || g_cursor.applied_kind == 0) show = false;
    // The force flag repeats the device call even when the recorded state already agrees.
    if (show == g_cursor.device_cursor_shown && !force) return false;
    g_cursor.device_cursor_shown = show;
    d3d::Device* device = D3DDevice();
    return device ? d3d::ShowCursor(device, show) : false;
}

// Drops the picture references and resets the kinds and the animation. The wish for a device
// cursor, the loaded design's index and any glide stay. It can be called repeatedly, as the
// pointers are null after the first time.
void ReleaseCursor() {
    if (g_cursor.software_texture) g_cursor.software_texture->Release();
    if (g_cursor.hardware_plane) g_cursor.hardware_plane->Release();
    if (g_cursor.sheet) g_cursor.sheet->Release();
    g_cursor.software_texture = nullptr;
    g_cursor.hardware_plane = nullptr;
    g_cursor.sheet = nullptr;
    g_cursor.requested_kind = 4;
    g_cursor.applied_kind = 4;
    g_cursor.device_cursor_shown = false;
    g_cursor.animation_time = 0.0;
    g_cursor.frame = 0;
    if (CursorHost().set_system_cursor) CursorHost().set_system_cursor(pw::SystemCursor::None);
}

namespace {

void CancelGlide() {
    // Both fields go back to their negative marks together, so a later glide starts from the
    // pointer's real place.
    g_cursor.glide_position[0] = g_cursor.glide_position[1] = -1.0;
    g_cursor.glide_target[0] = g_cursor.glide_target[1] = -1;
}

}  // namespace

void GlideCursor(double step) {
    if (g_cursor.glide_target[0] < 0) return;
    if (!settings::CursorAutoMove) {
        CancelGlide();
        return;
    }
    cursor_host_t& host = CursorHost();
    constexpr double kTick = 1.0 / 60.0;
    // A speed of 0 would divide by zero: it counts as 1 (a jump).
    const double speed = std::max(settings::CursorSpeed, 1);
    const auto rounded = [](double v) { return float_to_i32(v + 0.5); };
    g_cursor.glide_clock += step;
    // Moves in fixed ticks of 1/60 s, so the glide's pace doesn't follow the frame rate. A step of
    // 0.04 s runs two ticks and leaves about 0.007 s for the next call.
    while (g_cursor.glide_clock >= kTick) {
        g_cursor.glide_clock -= kTick;
        int32_t at[2] = {0, 0};
        if (!host.get_position || !host.get_position(&at[0], &at[1])) return;
        const bool started = g_cursor.glide_position[0] >= 0;
        // Ends the glide if the pointer isn't where the last tick put it, meaning something else
        // moved it, or if it has arrived. The comparison must round just as set_position below
        // does, or the glide would stop itself.
        if ((started && (at[0] != rounded(g_cursor.glide_position[0]) ||
                         at[1] != rounded(g_cursor.glide_position[1]))) ||
            (at[0] == g_cursor.glide_target[0] && at[1] == g_cursor.glide_target[1])) {
            CancelGlide();
            g_cursor.glide_clock = 0.0;
            return;
        }
        if (!started) {
            g_cursor.glide_position[0] = at[0];
            g_cursor.glide_position[1] = at[1];
        }
        for (int i = 0; i < 2; ++i) {
            // Covers a fixed share of the remaining way, so it slows towards the end. From 0 to
            // 100 at speed 4 the position goes to 25, then 43.75. Once a share is under one pixel
            // it takes the target itself, as it would otherwise only creep closer.
            const double d = (g_cursor.glide_target[i] - g_cursor.glide_position[i]) / speed;
            g_cursor.glide_position[i] =
                std::fabs(d) < 1.0 ? g_cursor.glide_target[i] : g_cursor.glide_position[i] + d;
        }
        if (host.set_position)
            host.set_position(rounded(g_cursor.glide_position[0]), rounded(g_cursor.glide_position[1]));
    }
}

void InstallMenuPointer() {
    menu2::pointer::glide_to = [](int32_t x, int32_t y) {
        g_cursor.glide_target[0] = x;
        g_cursor.glide_target[1] = y;
        // A new target also restarts the glide, so it begins at the pointer's current place and
        // isn't taken for a moved pointer.
        g_cursor.glide_position[0] = g_cursor.glide_position[1] = -1.0;
    };
    menu2::pointer::glide_pending = [] { return g_cursor.glide_target[0] >= 0; };
    menu2::pointer::set_at_once = [](int32_t x, int32_t y) {
        // A glide still on its way (asked for when the menu opened, say, and not begun
        // before a key moved the menu's cursor) heads for where the cursor was: left
        // on, it would carry the pointer back there, and the menu's hover the cursor.
        CancelGlide();
        if (CursorHost().set_position) CursorHost().set_position(x, y);
    };
}

void DrawSoftwareCursor() {
    const cursor_design_t* design = Design();
    d3d::Device* device = D3DDevice();
    // The texture exists only after a cell was copied for the drawn cursor, so this also skips the
    // hardware and system cursors. Nothing is drawn in dialog mode.
    if (!g_cursor.software_texture || g_shell.dialogMode != 0 || !design || !device) return;
    int32_t x = 0, y = 0;
    cursor_host_t& host = CursorHost();
    if (!host.get_position || !host.get_position(&x, &y) || x < 0 || y < 0) return;
    device->SetRenderState(d3d::rs::kAlphaBlendEnable, 1);
    device->SetRenderState(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
    device->SetRenderState(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
    const int k = KindIndex(g_cursor.requested_kind);
    // The hotspot, not the corner, lies on the pointer: with the pointer at x 200 and a hotspot of
    // 5, the quad starts at 195.
    const float left = static_cast<float>(x - design->hotspot[k][0]);
    const float top = static_cast<float>(y - design->hotspot[k][1]);
    const float w = static_cast<float>(design->cell_width), h = static_cast<float>(design->cell_height);
    // Starts at 0, since the texture holds just the current cell and not the whole sheet.
    const RectF source{0, 0, w, h};
    D3DTexture::DrawRectF(g_cursor.software_texture, {left, top, left + w, top + h}, &source, 0xFFFFFFFFu, 0);
}

void CursorMovedInClientArea() {
    if (UsesSystemCursor()) return;
    cursor_host_t& host = CursorHost();
    // Hides the system's pointer first, so it doesn't show together with the game's.
    if (host.set_system_cursor) host.set_system_cursor(pw::SystemCursor::None);
    if (!settings::HWCursor) return;
    ShowDeviceCursor(true, true);
    int32_t x = 0, y = 0;
    // The device takes screen coordinates here, so the position doesn't go through the host, whose
    // positions are the client's.
    if (d3d::Device* device = D3DDevice(); device && pw::GetCursorScreenPos(&x, &y))
        d3d::SetCursorPosition(device, x, y, 1);
}

void CursorLeftClientArea() {
    if (!settings::HWCursor) return;
    ShowDeviceCursor(false, true);
    if (CursorHost().set_system_cursor) CursorHost().set_system_cursor(pw::SystemCursor::Arrow);
}

void RunCursorFrame(double step) {
    // The order matters: the update puts the current cell into the texture, and the glide moves
    // the pointer before the drawing reads its position.
    UpdateCursor(step);
    GlideCursor(step);
    DrawSoftwareCursor();
}

}  // namespace quenlow::app
