// Where the device's picture stands in a window of another shape (a full-screen
// window on a 16:10 or 4:3 screen, a maximised window): as large as it fits whole,
// centred, the rest black bars. The same fit maps the pointer from the window into
// the picture's pixels, so that a click lands where the picture shows it. Pure
// integer arithmetic: the device's present and the window layer's pointer agree to
// the pixel.
#pragma once

#include <algorithm>
#include <cstdint>

namespace platform::d3d {

struct PictureFit {
    int32_t x = 0, y = 0, width = 0, height = 0;  // in the window's pixels
};

// The picture of `picture_w` × `picture_h` in an area of `area_w` × `area_h`. An empty
// picture or area fills the area.
inline PictureFit FitPicture(int32_t picture_w, int32_t picture_h, int32_t area_w, int32_t area_h) {
    if (picture_w <= 0 || picture_h <= 0 || area_w <= 0 || area_h <= 0) return {0, 0, area_w, area_h};
    const int64_t pw = picture_w, ph = picture_h, aw = area_w, ah = area_h;
    int64_t w = aw, h = ah;
    if (aw * ph <= ah * pw)
        h = std::max<int64_t>(1, aw * ph / pw);  // as wide as the area: bars above and below
    else
        w = std::max<int64_t>(1, ah * pw / ph);  // as tall as the area: bars at the sides
    return {static_cast<int32_t>((aw - w) / 2), static_cast<int32_t>((ah - h) / 2), static_cast<int32_t>(w),
            static_cast<int32_t>(h)};
}

namespace picture_fit_detail {
// floor(a / b) for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
// The pixel of a line of `to` pixels under the centre of pixel `v` of a line of `from`.
inline int32_t Scale(int64_t v, int64_t from, int64_t to) {
    return static_cast<int32_t>(FloorDiv((2 * v + 1) * to, 2 * from));
}
}  // namespace picture_fit_detail

// A pixel of the area to the picture's pixel under it; a point in a bar maps outside
// the picture (below 0, or at or beyond its size).
inline void AreaToPicture(const PictureFit& fit, int32_t picture_w, int32_t picture_h, int32_t* x,
                          int32_t* y) {
    if (fit.width <= 0 || fit.height <= 0 || picture_w <= 0 || picture_h <= 0) return;
    if (x) *x = picture_fit_detail::Scale(int64_t{*x} - fit.x, fit.width, picture_w);
    if (y) *y = picture_fit_detail::Scale(int64_t{*y} - fit.y, fit.height, picture_h);
}

// A pixel of the picture to the area's pixel that shows it.
inline void PictureToArea(const PictureFit& fit, int32_t picture_w, int32_t picture_h, int32_t* x,
                          int32_t* y) {
    if (fit.width <= 0 || fit.height <= 0 || picture_w <= 0 || picture_h <= 0) return;
    if (x) *x = fit.x + picture_fit_detail::Scale(*x, picture_w, fit.width);
    if (y) *y = fit.y + picture_fit_detail::Scale(*y, picture_h, fit.height);
}

}  // namespace platform::d3d
