/*
 * Builds a few lines of frame rate, display mode, mouse position and device counters, and draws
 * them over the picture while the overlay is switched on. The formatting functions work only from
 * the values they are given, and DrawDebugOverlay gathers those from the shell, the settings and
 * the device. The font is made at the first drawing and shared by later ones until it is released.
 */
#include "app/debug_overlay.h"

#include <SDL_keyboard.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/frame.h"
#include "app/settings.h"
#include "app/shell_state.h"
#include "graphics/d3d_app.h"
#include "graphics/d3d_font.h"
#include "platform/d3d/counters.h"
#include "platform/os/c_numbers.h"
#include "platform/window/cursor.h"
#include "platform/window/window.h"

namespace quenlow::app {

namespace debug_overlay_local {

// Made on first use and kept for the rest of the process.
D3DFont* g_font = nullptr;

}  // namespace debug_overlay_local

std::string FormatOverlayText(const overlay_facts_t& facts) {
    const platform::os::scoped_c_locale_t c_rules;  // numbers as "1.5" whatever the locale
    char text[512];
    // The rate is frames divided by the seconds they were counted over: 120 in 2.0 s prints 60.00.
    // The floor of 0.01 avoids a division by zero before any time has been measured.
    std::snprintf(text, sizeof text, "FPS=%.02f%s\r\n%dx%d(%s:%uHz)\r\n%s(%s)\r\n(%d,%d)",
                  static_cast<double>(facts.fps) / std::max(facts.window_length, 0.01),
                  facts.recording ? " REC" : "", facts.screen_width, facts.screen_height,
                  facts.full_screen ? "Full" : "Win", facts.refresh_rate, facts.format.c_str(),
                  facts.depth_format.c_str(), facts.mouse_x, facts.mouse_y);
    return text;
}

std::string FormatDeviceCountsLine(const d3d::frame_counters_t& counts) {
    char text[160];
    // Bytes are rounded up to whole KiB, so a small upload doesn't show as 0: 1 byte gives 1 and
    // 1025 bytes give 2. Counters are widened to match %llu.
    std::snprintf(text, sizeof text,
                  "draws=%llu states=%llu/%llu uploads=%llu(%lluKiB) targets=%llu clears=%llu",
                  static_cast<unsigned long long>(counts.draw_calls),
                  static_cast<unsigned long long>(counts.state_changes),
                  static_cast<unsigned long long>(counts.redundant_states),
                  static_cast<unsigned long long>(counts.texture_uploads),
                  static_cast<unsigned long long>((counts.upload_bytes + 1023) / 1024),
                  static_cast<unsigned long long>(counts.target_switches),
                  static_cast<unsigned long long>(counts.clears));
    return text;
}

int32_t OverlayFontHeight(int32_t screen_width) {
    // Grows with the square root of the width and never goes below 13: a width of 1280 gives 13,
    // 2560 gives 18 (from 18.38), and 800 stays at 13.
    const float scale = std::max(std::sqrt(static_cast<float>(screen_width) / 1280.0f), 1.0f);
    return static_cast<int32_t>(scale * 13.0f);
}

void ReleaseDebugOverlayFont() {
    if (debug_overlay_local::g_font) debug_overlay_local::g_font->Release();
    // Cleared so that the next drawing makes a new font, and a second release does nothing.
    debug_overlay_local::g_font = nullptr;
}

void DrawDebugOverlay() {
    namespace l = debug_overlay_local;
    if (!g_shell.debugOverlay || !g_d3d_app || !g_d3d_app->device) return;
    d3d::Device* device = g_d3d_app->device.get();
    // Blending is set here and not put back afterwards, so later drawing must set its own.
    device->SetRenderState(d3d::rs::kAlphaBlendEnable, 1);
    device->SetRenderState(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
    device->SetRenderState(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
    if (!l::g_font) {
        FontDesc desc{};
        // The height comes from the width at the time the font is made; after a change of
        // resolution it stays until the font is released.
        desc.lf.lfHeight = OverlayFontHeight(settings::ScreenWidth);
        D3DFont* font = nullptr;
        D3DFont::New(&font, &desc, 0);
        // Nothing is stored on failure, so the next frame tries again.
        if (!font) return;
        l::g_font = font;
    }
    overlay_facts_t facts;
    facts.fps = static_cast<uint32_t>(fps);
    facts.window_length = fpsWindowLength;
    // Scroll Lock stands for a recording in progress.
    facts.recording = (SDL_GetModState() & KMOD_SCROLL) != 0;
    facts.screen_width = settings::ScreenWidth;
    facts.screen_height = settings::ScreenHeight;
    facts.full_screen = g_d3d_app->present.windowed == 0;
    d3d::DisplayMode mode;
    // Without the Direct3D object the mode keeps its initial values, and the text is still drawn.
    if (g_d3d_app->direct3d) g_d3d_app->direct3d->GetAdapterDisplayMode(g_d3d_app->adapter, &mode);
    facts.refresh_rate = mode.refresh_rate;
    facts.format = FormatName(mode.format, nullptr);
    facts.depth_format = FormatName(g_d3d_app->present.auto_depth_stencil_format, nullptr);
    platform::window::GetCursorClientPos(g_main_window, &facts.mouse_x, &facts.mouse_y);
    const std::string text =
        FormatOverlayText(facts) + "\r\n" + FormatDeviceCountsLine(d3d::LastFrameCounters(*device));
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    // The same text is drawn twice: black, two pixels right and down, then green on top. The dark
    // edge keeps it readable on bright pictures, and the order must stay or the black would cover
    // the green.
    l::g_font->defaultColor = 0xFF000000u;
    l::g_font->pendingColor = 0;
    l::g_font->Draw(g_letterbox.left + 2, g_letterbox.top + 2, nullptr, 0, begin, end);
    l::g_font->defaultColor = 0xFF00FF00u;
    l::g_font->pendingColor = 0;
    l::g_font->Draw(g_letterbox.left, g_letterbox.top, nullptr, 0, begin, end);
}

}  // namespace quenlow::app
