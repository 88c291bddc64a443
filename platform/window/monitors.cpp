#include "platform/window/monitors.h"

#include <SDL.h>

#include <algorithm>

#include "platform/window/placement.h"
#include "platform/window/windowing.h"

namespace platform::window {

namespace {

constexpr Rect kScreenWithoutVideo{0, 0, 1920, 1080};

}  // namespace

int MonitorCount() {
    if (!WindowingStarted()) return 1;
    // SDL reports a failure as a negative count; at least one monitor is always claimed.
    return std::max(1, SDL_GetNumVideoDisplays());
}

Rect MonitorRect(int index) {
    if (!WindowingStarted()) return kScreenWithoutVideo;
    SDL_Rect r;
    if (SDL_GetDisplayBounds(index, &r) != 0 && SDL_GetDisplayBounds(0, &r) != 0) return kScreenWithoutVideo;
    // Right and bottom lie just past the last pixel: x 1920 with width 1280 gives right 3200.
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

Rect PrimaryScreenRect() {
    return MonitorRect(0);
}

// The largest overlap wins. Distance from the rectangle's centre decides only among monitors it
// does not touch: centre x -200 beside a monitor starting at 0 gives dx 200. On a tie the lower
// index stays.
int MonitorNearest(const Rect& rect) {
    const int count = MonitorCount();
    int best = 0;
    // Below any real area, so the first monitor is taken even without overlap.
    int64_t best_area = -1;
    int64_t best_distance = INT64_MAX;
    const int64_t cx = (int64_t{rect.left} + rect.right) / 2, cy = (int64_t{rect.top} + rect.bottom) / 2;
    for (int i = 0; i < count; ++i) {
        const Rect m = MonitorRect(i);
        const int64_t w = std::max<int64_t>(0, std::min(rect.right, m.right) - std::max(rect.left, m.left));
        const int64_t h = std::max<int64_t>(0, std::min(rect.bottom, m.bottom) - std::max(rect.top, m.top));
        const int64_t area = w * h;
        const int64_t dx = std::max<int64_t>({m.left - cx, 0, cx - m.right});
        const int64_t dy = std::max<int64_t>({m.top - cy, 0, cy - m.bottom});
        const int64_t distance = dx * dx + dy * dy;
        if (area > best_area || (area == 0 && best_area == 0 && distance < best_distance)) {
            best = i;
            best_area = area;
            best_distance = distance;
        }
    }
    return best;
}

int DisplayRefreshRate(Window* window) {
    constexpr int kWithoutDisplay = 60;
    if (!WindowingStarted() || IsHeadless()) return kWithoutDisplay;
    SDL_Window* native = IsWindow(window) ? window->native.get() : nullptr;
    const int index = native ? SDL_GetWindowDisplayIndex(native) : 0;
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) != 0 || mode.refresh_rate <= 0)
        return kWithoutDisplay;
    return mode.refresh_rate;
}

int MonitorOfWindow(Window* window) {
    if (IsWindow(window) && window->native) {
        const int index = SDL_GetWindowDisplayIndex(window->native);
        if (index >= 0) return index;
    }
    return MonitorNearest(GetWindowRect(window));
}
}  // namespace platform::window
