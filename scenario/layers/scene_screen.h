// Where the scene lies on the back buffer: the client size, the visual area (the
// largest 16:9 rectangle centred in the client area, inside the letterbox bars) and
// the layout scale (min(client width / 1280, client height / 720)).
//
// The application shell writes `scene_screen` at start-up and on every resize; until
// then it holds the 1280 × 720 design screen. Tests set it directly. Main thread only.
#pragma once

#include <cstdint>

namespace quenlow::scenario {

struct scene_screen_t {
    int32_t left = 0, top = 0, right = 1280, bottom = 720;  // the visual area in client pixels
    int32_t client_width = 1280, client_height = 720;
    double scale = 1.0;  // the layout scale

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
};

inline scene_screen_t scene_screen;

}  // namespace quenlow::scenario
