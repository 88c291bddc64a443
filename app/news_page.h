// The launcher's news page: the web view in the news tab and its event sink.
//
// `CWebEvent` hears the page's browser (platform/window/web_view.h) and keeps its zoom
// and look as the launcher wants them: before a navigation the zoom goes back to
// 100 % and the page's base zoom is to be read again; once the document arrives the
// zoom is the window's DPI scale × the base zoom; online, the page's body turns black
// once it has loaded; a failed navigation is logged; a page that asks for a new window
// with an http or https address gets it in the desktop's browser. One sink belongs to
// one page and lives as long as its view; it removes its timers when it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "platform/window/web_view.h"

namespace quenlow::app {

class CWebEvent;
void ApplyBrowserZoom(CWebEvent& sink);

class CWebEvent final : public platform::window::WebBrowserEvents {
public:
    // Opens an address in the desktop's browser; true when it did.
    using Opener = std::function<bool(const std::string& url)>;
    // The browser may be null (no browser: every event does nothing).
    CWebEvent(platform::window::WebBrowser* browser, Opener open);
    ~CWebEvent() override;
    CWebEvent(const CWebEvent&) = delete;
    CWebEvent& operator=(const CWebEvent&) = delete;

    // ---- the browser's events ----
    void BeforeNavigate(const std::string& url) override;
    void NavigateComplete(const std::string& url) override;
    void NavigateError(long status, const std::string& url) override;
    void NewWindow(const std::string& url) override;

    float base_zoom() const { return base_zoom_; }
    bool background_timer_running() const { return background_timer_ != 0; }

private:
    friend void ApplyBrowserZoom(CWebEvent& sink);
    static void BackgroundTick(uint32_t id, void* context);
    void StopBackgroundTimer();

    platform::window::WebBrowser* browser_;
    Opener open_;
    float base_zoom_ = std::numeric_limits<float>::quiet_NaN();  // NaN: to be read
    uint32_t background_timer_ = 0;
};

// The zoom in percent for a DPI scale and a page's own zoom (1.0 is 100 %):
// trunc(scale × base × 100 + 0.5).
int BrowserZoomPercent(float dpi_scale, float base_zoom);

}  // namespace quenlow::app
