/*
 * Steers the zoom and background of a web view from its navigation events. The base zoom is the
 * shared state: NaN marks it as unread, and ApplyBrowserZoom reads it once and reuses it until the
 * next navigation. The background waits on a repeating timer whose id, 0 for none, keeps a second
 * one from being started.
 */
#include "app/news_page.h"

#include <cmath>

#include "app/settings.h"
#include "olib/dpi.h"
#include "olib/log.h"
#include "olib/timer_callbacks.h"
#include "olib/trace.h"

namespace quenlow::app {

CWebEvent::CWebEvent(platform::window::WebBrowser* browser, Opener open)
    : browser_(browser), open_(std::move(open)) {}

// The timer holds a bare pointer to this object, so it must be gone first.
CWebEvent::~CWebEvent() {
    StopBackgroundTimer();
}

void CWebEvent::BeforeNavigate(const std::string&) {
    // The base zoom is marked unread only when the reset worked. Otherwise the scaled zoom would
    // be read as the base: at a scale of 1.5, 150 % would become 225 %.
    if (browser_ && browser_->SetZoom(1.0)) base_zoom_ = std::numeric_limits<float>::quiet_NaN();
}

void CWebEvent::NavigateComplete(const std::string&) {
    ApplyBrowserZoom(*this);
    if (settings::ConnectNetwork && background_timer_ == 0)
        background_timer_ = RegisterTimerCallback(&CWebEvent::BackgroundTick, this);
}

void CWebEvent::NavigateError(long status, const std::string& url) {
    // A failed page has no zoom of its own to read, so 100 % is the base.
    base_zoom_ = 1.0f;
    ApplyBrowserZoom(*this);
    WriteLogLine("[Infomation Navigate error]");
    WriteLogLine("Status code: %ld", status);
    WriteLogLine("URL        : %s", url.c_str());
    WriteLogLine("%s", "");
}

void CWebEvent::NewWindow(const std::string& url) {
    // Exactly these prefixes: nothing else reaches the desktop's opener.
    if (url.rfind("http:", 0) == 0 || url.rfind("https:", 0) == 0) {
        if (open_) open_(url);
    }
}

void CWebEvent::BackgroundTick(uint32_t, void* context) {
    auto* self = static_cast<CWebEvent*>(context);
    if (self->browser_ && self->browser_->Busy()) return;  // the next tick looks again
    if (self->browser_) self->browser_->SetBodyBackground(0x000000);
    self->StopBackgroundTimer();
}

void CWebEvent::StopBackgroundTimer() {
    if (background_timer_ != 0) UnregisterTimerCallback(background_timer_);
    background_timer_ = 0;
}

int BrowserZoomPercent(float dpi_scale, float base_zoom) {
    // Adding 0.5 before the cut rounds to the nearest percent: 1.25 × 1.0 gives 125.5, then 125.
    return static_cast<int>(std::trunc(dpi_scale * base_zoom * 100.0f + 0.5f));
}

void ApplyBrowserZoom(CWebEvent& sink) {
    if (!sink.browser_) return;
    if (std::isnan(sink.base_zoom_)) {
        sink.base_zoom_ = 1.0f;
        double zoom = 0.0;
        if (sink.browser_->GetZoom(&zoom) && std::isfinite(zoom)) sink.base_zoom_ = static_cast<float>(zoom);
    }
    // The launcher's window stands on the primary screen.
    float scale_y = 1.0f;
    GetWindowDpiScale(nullptr, nullptr, &scale_y);
    const int percent = BrowserZoomPercent(scale_y, sink.base_zoom_);
    sink.browser_->SetZoom(percent / 100.0);
    WriteTraceLine("the news page is zoomed to %d %%", percent);
}

}  // namespace quenlow::app
