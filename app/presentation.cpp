/*
 * Turns the stored screen settings into `g_present_template` in two steps. PrepareScreenSettings
 * settles window or full screen, the adapter, the refresh rate and the size, then calls
 * ReadPresentationSettings for the formats and the interval. That second step reads `windowed` and
 * the two `g_chosen_` values, so they must be set before it runs; called by itself, it works from
 * what the last preparation left there.
 */
#include "app/presentation.h"

#include "app/settings.h"
#include "graphics/d3d_app.h"
#include "olib/log.h"
#include "olib/registry_settings.h"

namespace quenlow::app {

uint32_t g_chosen_refresh_rate = 0;
uint32_t g_chosen_adapter = 0;

namespace {

// Asks whether a depth-stencil surface of format `depth` can be made on the adapter under the
// given colour format. Without a Direct3D object the answer is false, which leads
// ReadPresentationSettings to its last choice, D15S1.
bool DepthMatches(uint32_t adapter, d3d::Format back_buffer, d3d::Format depth) {
    if (!g_d3d_app || !g_d3d_app->direct3d) return false;
    return d3d::Succeeded(g_d3d_app->direct3d->CheckDeviceFormat(adapter, g_d3d_app->device_type, back_buffer,
                                                                 d3d::kUsageDepthStencil,
                                                                 d3d::ResourceType::Surface, depth));
}

}  // namespace

void PrepareScreenSettings() {
    namespace s = settings;
    s::ReadScreenSettings();
    d3d::PresentParameters& p = g_present_template;
    if (g_d3d_app) {
        const auto type = static_cast<d3d::DeviceType>(s::DevType);
        g_d3d_app->CheckDevice(0, type);
    }
    // Bit 2 of the mode support permits a window. Without the record it is assumed, so
    // "Fullscreen" 0 still gives a window; with the bit clear the result is full screen whatever
    // the setting says.
    const uint32_t mode_support = g_d3d_app ? g_d3d_app->mode_support : 2;
    p.windowed = ((mode_support & 2) && s::Fullscreen == 0) ? 1 : 0;
    p.presentation_interval = s::Vsync ? d3d::kPresentIntervalDefault : d3d::kPresentIntervalImmediate;
    if (g_d3d_app) {
        if (!(g_d3d_app->caps.cursor_caps & d3d::kCursorCapsColor)) s::HWCursor = 0;
        if (g_d3d_app->caps.pixel_shader_version < d3d::PixelShaderVersion(2, 0)) s::ShaderEnable = 0;
    }

    d3d::DisplayMode desktop;
    if (g_d3d_app && g_d3d_app->direct3d) g_d3d_app->direct3d->GetAdapterDisplayMode(0, &desktop);
    const uint32_t adapters = g_d3d_app && g_d3d_app->direct3d ? g_d3d_app->direct3d->GetAdapterCount() : 1;
    uint32_t refresh = static_cast<uint32_t>(s::RefreshRate);
    uint32_t adapter = static_cast<uint32_t>(s::DisplayAdapter);
    // The stored rate belongs to the stored adapter, so both are dropped together: with 2 adapters
    // a stored 3 becomes adapter 0 with rate 0, and the rate 0 is replaced by the desktop's below.
    // A negative stored adapter turns into a huge number in the cast and is caught here too.
    if (adapter != 0 && adapter >= adapters) {
        adapter = 0;
        refresh = 0;
    }
    if (p.windowed) {
        adapter = 0;
        refresh = desktop.refresh_rate;
    } else if (refresh == 0) {
        refresh = desktop.refresh_rate;
    }
    g_chosen_adapter = adapter;
    g_chosen_refresh_rate = refresh;
    // A stored size the device could never present, or one smaller than the game is
    // laid out for (a quarter of the design size each way), falls back to the design size.
    constexpr int32_t kSmallestWidth = 320, kSmallestHeight = 180, kLargest = 16384;
    // One side out of range replaces both: 1920 x 100 becomes 1280 x 720, not 1920 x 720.
    if (s::ScreenWidth < kSmallestWidth || s::ScreenHeight < kSmallestHeight || s::ScreenWidth > kLargest ||
        s::ScreenHeight > kLargest) {
        // The launcher's screen page prepares the settings again: the log says it once
        // for each stored size.
        static int32_t logged_width = 0, logged_height = 0;
        if (s::ScreenWidth != logged_width || s::ScreenHeight != logged_height)
            WriteLogLine(
                "Settings: the screen size %d x %d is outside %d x %d to %d x %d; 1280 x 720 is used",
                s::ScreenWidth, s::ScreenHeight, kSmallestWidth, kSmallestHeight, kLargest, kLargest);
        // Noted before the fallback overwrites the size, so that the next call compares against
        // the rejected size and not against 1280 x 720.
        logged_width = s::ScreenWidth;
        logged_height = s::ScreenHeight;
        s::ScreenWidth = 1280;
        s::ScreenHeight = 720;
    }
    // The range check above leaves both sides positive, so the casts to unsigned keep their
    // values.
    p.back_buffer_width = static_cast<uint32_t>(s::ScreenWidth);
    p.back_buffer_height = static_cast<uint32_t>(s::ScreenHeight);
    ReadPresentationSettings();
}

void ReadPresentationSettings() {
    namespace s = settings;
    d3d::PresentParameters& p = g_present_template;
    const uint32_t adapter = p.windowed ? 0 : g_chosen_adapter;
    // The device can always discard its back buffer.
    p.swap_effect = d3d::kSwapDiscard;

    s::Fullcolor = static_cast<int32_t>(ReadMainDword("Fullcolor", 1));
    // Here a missing record counts as no mode support, unlike the 2 assumed in
    // PrepareScreenSettings, so the format starts as R5G6B5 even with "Fullcolor" set.
    const uint32_t mode_support = g_d3d_app ? g_d3d_app->mode_support : 0;
    const int32_t full_colour = (mode_support & 1) ? s::Fullcolor : 0;
    p.back_buffer_format = full_colour ? d3d::Format::X8R8G8B8 : d3d::Format::R5G6B5;
    // A window takes the desktop's format over "Fullcolor"; if the query fails, the format chosen
    // above stays. This has to precede the depth checks, which test against the final back-buffer
    // format.
    if (p.windowed && g_d3d_app && g_d3d_app->direct3d) {
        d3d::DisplayMode mode;
        if (d3d::Succeeded(g_d3d_app->direct3d->GetAdapterDisplayMode(0, &mode)))
            p.back_buffer_format = mode.format;
    }

    // The first match wins: the stored format (0 means none is stored), then D24S8, then D24X4S4,
    // with D15S1 as the last resort.
    if (p.enable_auto_depth_stencil) {
        s::DepthFormat = static_cast<int32_t>(ReadMainDword("DepthFormat", 0));
        const auto stored = static_cast<d3d::Format>(s::DepthFormat);
        if (s::DepthFormat != 0 && DepthMatches(adapter, p.back_buffer_format, stored))
            p.auto_depth_stencil_format = stored;
        else if (DepthMatches(adapter, p.back_buffer_format, d3d::Format::D24S8))
            p.auto_depth_stencil_format = d3d::Format::D24S8;
        else if (DepthMatches(adapter, p.back_buffer_format, d3d::Format::D24X4S4))
            p.auto_depth_stencil_format = d3d::Format::D24X4S4;
        else
            p.auto_depth_stencil_format = d3d::Format::D15S1;
    }

    // Direct3D expects 0 here for a window, while `g_chosen_refresh_rate` then holds the desktop's
    // rate.
    p.fullscreen_refresh_rate = p.windowed ? 0 : g_chosen_refresh_rate;
    s::Vsync = static_cast<int32_t>(ReadMainDword("Vsync", 1));
    p.presentation_interval = s::Vsync ? d3d::kPresentIntervalDefault : d3d::kPresentIntervalImmediate;
    // The device layer offers no multisampled back buffers.
    p.multisample = 0;
    p.multisample_quality = 0;
}

}  // namespace quenlow::app
