/*
 * Finds a screen's DPI by trying the desktop's font setting, then the toolkit's environment
 * variables, then the measured screen size. Zero stands for "not told" throughout, and each later
 * source is asked only while the horizontal value is still zero. The caller's outputs are written
 * only on success.
 */
#include "platform/window/dpi.h"

#include <SDL.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/window/desktop/desktop.h"
#include "platform/window/windowing.h"

namespace platform::window {

namespace {

constexpr double kStandardDpi = 96.0;
constexpr double kQuarterStep = kStandardDpi / 4.0;

// A positive number in the variable; 0 when unset or not one.
double EnvironmentScale(const char* name) {
    const char* text = std::getenv(name);
    if (!text || !*text) return 0.0;
    double value = 0.0;
    const char* end = text + std::strlen(text);
    // The whole text must be a number: "1.5" gives 1.5, while "2x" stops early and counts as
    // unset. Unlike strtod, from_chars does not depend on the locale's decimal sign.
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value) || value <= 0.0) return 0.0;
    return value;
}

uint32_t ToDpi(double dpi) {
    // The cap keeps the rounded value well within uint32_t, however large the scale in the
    // environment is.
    return static_cast<uint32_t>(std::lround(std::fmin(dpi, 9600.0)));
}

}  // namespace

namespace detail {

uint32_t DpiOfScreenSize(float measured) {
    if (!std::isfinite(measured) || measured <= 0.0f) return 0;
    // Steps are 24 DPI wide: 110 / 24 is 4.58, rounds to 5 and gives 120, while 105 rounds to 4
    // steps and gives 96. A measured 80 would give 72 and is raised to 96.
    const double steps = std::round(static_cast<double>(measured) / kQuarterStep);
    return ToDpi(std::fmax(kStandardDpi, steps * kQuarterStep));
}

}  // namespace detail

bool ScreenDpi(int monitor, uint32_t* dpi_x, uint32_t* dpi_y) {
    uint32_t x = 0, y = 0;
    if (!WindowingStarted()) return false;
    if (const double desktop = desktop::Desktop().FontDpi(); desktop > 0.0) x = y = ToDpi(desktop);
    if (x == 0) {
        const double scale = EnvironmentScale("GDK_SCALE"), text_scale = EnvironmentScale("GDK_DPI_SCALE");
        if (scale > 0.0 || text_scale > 0.0)
            x = y = ToDpi(kStandardDpi * (scale > 0.0 ? scale : 1.0) * (text_scale > 0.0 ? text_scale : 1.0));
    }
    if (x == 0 && !IsHeadless()) {
        float horizontal = 0.0f, vertical = 0.0f;
        if (SDL_GetDisplayDPI(monitor < 0 ? 0 : monitor, nullptr, &horizontal, &vertical) == 0) {
            x = detail::DpiOfScreenSize(horizontal);
            y = detail::DpiOfScreenSize(vertical);
        }
    }
    // The measured values can fail one by one, so a screen that tells only one direction counts as
    // not telling.
    if (x == 0 || y == 0) return false;
    if (dpi_x) *dpi_x = x;
    if (dpi_y) *dpi_y = y;
    return true;
}

}  // namespace platform::window
