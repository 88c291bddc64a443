/*
 * Defines the shell's shared globals and derives the screen geometry from the back buffer's size.
 * ComputeLetterbox takes one design area and hands its edges and scale to the shell and the
 * scenario layer, so both place things alike. Start-up calls it once the main window and the
 * device exist.
 */
#include "app/shell_state.h"

#include <algorithm>
#include <cmath>

#include "app/disguise.h"
#include "graphics/settings.h"
#include "platform/window/picture.h"
#include "platform/window/window.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/layers/scene_settings.h"

namespace quenlow::app {

ShellState g_shell;
platform::window::Window* g_main_window = nullptr;
LetterboxRect g_letterbox;
double g_ui_scale = 1.0;
double g_letterbox_aspect = 1280.0 / 720.0;
// ComputeLetterbox leaves this alone: start-up sets it from the configured screen size and
// truncates, so 1920 × 1080 gives 25 × 1.5 = 37.
int32_t g_text_size_unit = 25;

void ComputeLetterbox(uint32_t width, uint32_t height) {
    graphic::settings::place_letterbox(width, height);
    const graphic::settings::design_area_t area = graphic::settings::design_area_of(width, height);
    const double scale = area.scale;
    const int32_t left = area.left, top = area.top, w = area.right - area.left, h = area.bottom - area.top;
    g_letterbox = {left, top, left + w, top + h};
    g_ui_scale = scale;
    // An area without height would divide by zero, so the design's ratio stands in.
    g_letterbox_aspect = h > 0 ? static_cast<double>(w) / h : 1280.0 / 720.0;
    graphic::settings::screen_scale = static_cast<float>(scale);
    scenario::scene_screen = {
        left, top, left + w, top + h, static_cast<int32_t>(width), static_cast<int32_t>(height), scale};
    // The message font's 28 design pixels on this screen.
    scenario::settings::message_font_size = std::max(1, static_cast<int32_t>(std::lround(28.0 * scale)));
    // The window shows the back buffer fitted in it, and takes the pointer into it.
    platform::window::SetPictureSize(g_main_window, static_cast<int32_t>(width),
                                     static_cast<int32_t>(height));
}

bool DisguiseActive() {
    return ActiveDisguise() != nullptr;
}

}  // namespace quenlow::app
