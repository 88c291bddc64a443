// A web page inside one of our windows, through the system's web engine (WebKitGTK,
// in a module of its own that is loaded when a page is about to be shown, so that a
// program that shows no page never loads it and a machine without it still runs).
//
// A view is a hosted child (hosted_view.h): the page that shows it places it over its
// area and runs its events. Its owner drives it through `WebBrowser` and hears it
// through `WebBrowserEvents`. What a view may do is fixed when it is made: the
// engine's web-process sandbox is on, it navigates only to http, https and the local
// folder it is given, it opens no window of its own (a request for one is told to the
// owner), it refuses downloads, and its cache and cookies live in the data folder it
// is given. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/window/hosted_view.h"

namespace platform::window {

// What the owner may ask of the page.
class WebBrowser {
public:
    virtual ~WebBrowser() = default;
    virtual void Navigate(const std::string& url) = 0;
    // A navigation or its loading is under way.
    virtual bool Busy() const = 0;
    // The page's zoom as a factor (1.0 is 100 %); false when the engine cannot tell.
    virtual bool GetZoom(double* zoom) const = 0;
    virtual bool SetZoom(double zoom) = 0;
    // The document's body takes this background colour (0xRRGGBB).
    virtual bool SetBodyBackground(uint32_t rgb) = 0;
};

// What the page tells its owner, in the order it happens.
class WebBrowserEvents {
public:
    virtual ~WebBrowserEvents() = default;
    // An allowed navigation is about to start.
    virtual void BeforeNavigate(const std::string& url) = 0;
    // The navigation's document arrived and is being shown.
    virtual void NavigateComplete(const std::string& url) = 0;
    // A navigation failed: the server's HTTP status when it answered with an error,
    // else the engine's error code.
    virtual void NavigateError(long status, const std::string& url) = 0;
    // The page asked for a new window; none opens, whatever the owner does.
    virtual void NewWindow(const std::string& url) = 0;
};

struct WebViewSettings {
    std::string data_folder;   // the engine's cache, cookies and storage go below it
    std::string local_folder;  // "file:" addresses below it may be shown (empty: none)
};

class WebView : public HostedView, public WebBrowser {
public:
    // Null when nothing should be told any more (before the owner goes away).
    virtual void SetEvents(WebBrowserEvents* events) = 0;
};

// Where the toolkit's and the web engine's own messages go (GLib's log, which GTK,
// GDK and WebKit write to), each as one line with its domain and level, such as
// "Gdk-WARNING: ...": set before the engine starts. Without one they go to stderr,
// as the toolkit sends them. The messages of the engine's own processes are theirs.
using ToolkitLogSink = void (*)(const char* line);
void SetToolkitLog(ToolkitLogSink sink);

// False where no view can be shown at all (no X display): CreateWebView says why at once.
bool WebEngineCanStart();
// Starts loading the engine off the caller's loop (once; nothing without an X display).
// The load holds the dynamic linker's lock a library at a time, which the GL driver
// also takes when it loads or compiles a shader, and lets it go for a moment between
// libraries: a caller may start it while it makes and first draws its window.
void PrepareWebEngine();
// Whether the load PrepareWebEngine began is over (or nothing is to be loaded).
bool WebEngineLoaded();
// Goes on with the start that PrepareWebEngine began: once the load off the loop is
// done, each call runs one short piece of the start that must run on the caller's
// thread (the toolkit's start, its first-use work). True while more remains (call
// again on a later frame), false once CreateWebView would not wait.
bool ContinueWebEngineStart();
// Null, with the reason in `why`, when the engine is missing or cannot start here
// (no X display, the engine or its module absent, the view not made). Prepares the
// engine and waits for its load when that has not been done.
std::shared_ptr<WebView> CreateWebView(const WebViewSettings& settings, std::string* why);

// The addresses a view navigates to: http, https, "about:blank", and "file:" below
// the local folder (an absolute path; none when empty).
bool WebAddressAllowed(const std::string& url, const std::string& local_folder);

}  // namespace platform::window
