#include "platform/window/picture.h"

#include "platform/d3d/picture_fit.h"
#include "platform/window/window_internal.h"

namespace platform::window {

namespace {

void PictureWindowInside(Window* window, int32_t* width, int32_t* height) {
    int w = window->placement.width(), h = window->placement.height();
    if (window->native) SDL_GetWindowSize(window->native, &w, &h);
    *width = w;
    *height = h;
}

// The fit of the window's picture, false when the picture is the window's own size.
bool PictureFitOf(Window* window, d3d::PictureFit* fit) {
    if (!IsWindow(window) || window->picture_width <= 0 || window->picture_height <= 0) return false;
    int32_t w = 0, h = 0;
    PictureWindowInside(window, &w, &h);
    if (w == window->picture_width && h == window->picture_height) return false;
    *fit = d3d::FitPicture(window->picture_width, window->picture_height, w, h);
    return true;
}

bool SameFit(const Window& window, const d3d::PictureFit& fit) {
    return window.told_fit_x == fit.x && window.told_fit_y == fit.y && window.told_fit_width == fit.width &&
           window.told_fit_height == fit.height;
}

}  // namespace

void SetPictureSize(Window* window, int32_t width, int32_t height) {
    if (!IsWindow(window)) return;
    window->picture_width = width > 0 && height > 0 ? width : 0;
    window->picture_height = width > 0 && height > 0 ? height : 0;
    window->told_known = false;
}

namespace detail {

void WindowToPicture(Window* window, int32_t* x, int32_t* y) {
    d3d::PictureFit fit;
    if (!PictureFitOf(window, &fit)) return;
    // A point the game put the pointer at reads back as itself, though a smaller
    // window has fewer pixels than the picture: a cursor glide would take the
    // difference for a move of the mouse.
    const bool told = window->told_known && SameFit(*window, fit);
    const bool x_told = told && x && *x == window->told_window_x;
    const bool y_told = told && y && *y == window->told_window_y;
    d3d::AreaToPicture(fit, window->picture_width, window->picture_height, x, y);
    if (x_told) *x = window->told_picture_x;
    if (y_told) *y = window->told_picture_y;
}

void PictureToWindow(Window* window, int32_t* x, int32_t* y) {
    d3d::PictureFit fit;
    if (!PictureFitOf(window, &fit) || !x || !y) return;
    window->told_picture_x = *x;
    window->told_picture_y = *y;
    d3d::PictureToArea(fit, window->picture_width, window->picture_height, x, y);
    window->told_window_x = *x;
    window->told_window_y = *y;
    window->told_fit_x = fit.x;
    window->told_fit_y = fit.y;
    window->told_fit_width = fit.width;
    window->told_fit_height = fit.height;
    window->told_known = true;
}

}  // namespace detail
}  // namespace platform::window
