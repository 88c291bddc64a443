/*
 * Queries go to one atomically swapped provider callback and fall back to 96 by 96; the scale
 * query builds on the DPI query.
 */
#include "olib/dpi.h"

#include <atomic>

namespace {

constexpr uint32_t kDefaultDpi = 96;
std::atomic<DpiProvider> g_provider{nullptr};

}  // namespace

DpiProvider SetDpiProvider(DpiProvider provider) {
    return g_provider.exchange(provider, std::memory_order_acq_rel);
}

void GetDpiForMonitorOrWindow(void* monitor, void* window, uint32_t* dpi_x, uint32_t* dpi_y) {
    uint32_t x = kDefaultDpi;
    uint32_t y = kDefaultDpi;
    DpiProvider provider = g_provider.load(std::memory_order_acquire);
    // A provider may fill in one value and then fail, so both are reset together: 144 by 0 becomes
    // 96 by 96.
    if (provider == nullptr || !provider(monitor, window, &x, &y) || x == 0 || y == 0) {
        x = kDefaultDpi;
        y = kDefaultDpi;
    }
    if (dpi_x != nullptr) *dpi_x = x;
    if (dpi_y != nullptr) *dpi_y = y;
}

void GetWindowDpiScale(void* window, float* scale_x, float* scale_y) {
    // The provider finds the window's monitor itself.
    uint32_t x = kDefaultDpi;
    uint32_t y = kDefaultDpi;
    GetDpiForMonitorOrWindow(nullptr, window, &x, &y);
    // 144 DPI gives a scale of 1.5.
    if (scale_x != nullptr) *scale_x = static_cast<float>(x) / 96.0f;
    if (scale_y != nullptr) *scale_y = static_cast<float>(y) / 96.0f;
}
