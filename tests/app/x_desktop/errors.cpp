#include "tests/app/x_desktop/errors.h"

// GoogleTest before Xlib: its macros (None, Bool) would break GoogleTest's names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace x_input {

struct expected_access_t {
    static bool expects(const expected_errors_t& s, int code) {
        return std::find(s.codes_.begin(), s.codes_.end(), code) != s.codes_.end();
    }
    static void count(expected_errors_t& s) { ++s.errors_; }
    static int counted(const expected_errors_t& s) { return s.errors_; }
};

namespace {

struct watched_t {
    Display* display;
    std::string whose;
    std::vector<expected_errors_t*> scopes;  // the innermost last
};

// The handler runs on whichever thread met the error (the placing manager has one).
std::mutex g_mutex;
std::vector<watched_t> g_watched;
int (*g_previous)(Display*, XErrorEvent*) = nullptr;
std::once_flag g_installed;
// Set while an error of another connection is passed to the earlier handler: one that
// passes it back here (a handler that took ours as a library's) has no owner left.
thread_local bool t_passing_on = false;

watched_t* Find(Display* display) {
    for (watched_t& w : g_watched)
        if (w.display == display) return &w;
    return nullptr;
}

std::string Describe(Display* display, const XErrorEvent& error, const std::string& whose) {
    char text[128] = {};
    XGetErrorText(display, error.error_code, text, sizeof text);
    char line[320];
    std::snprintf(line, sizeof line,
                  "X error on %s's connection to %s: %s (code %d) from request %d.%d on 0x%lx", whose.c_str(),
                  DisplayString(display), text, error.error_code, error.request_code, error.minor_code,
                  error.resourceid);
    return line;
}

int OnError(Display* display, XErrorEvent* error) {
    std::string report;
    {
        std::lock_guard lock(g_mutex);
        watched_t* watched = Find(display);
        if (watched) {
            for (auto s = watched->scopes.rbegin(); s != watched->scopes.rend(); ++s)
                if (expected_access_t::expects(**s, error->error_code)) {
                    expected_access_t::count(**s);
                    return 0;
                }
            report = Describe(display, *error, watched->whose);
        }
    }
    if (!report.empty()) {
        ADD_FAILURE() << report;
        return 0;
    }
    if (t_passing_on || !g_previous) {
        std::fprintf(stderr, "%s\n", Describe(display, *error, "a connection no handler owns").c_str());
        return 0;
    }
    t_passing_on = true;
    const int result = g_previous(display, error);
    t_passing_on = false;
    return result;
}

}  // namespace

_XDisplay* OpenWatched(const std::string& display, const std::string& whose) {
    std::call_once(g_installed, [] { g_previous = XSetErrorHandler(OnError); });
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return nullptr;
    std::lock_guard lock(g_mutex);
    g_watched.push_back({connection, whose, {}});
    return connection;
}

void CloseWatched(_XDisplay* display) {
    if (!display) return;
    XSync(display, False);
    {
        // Before the close: a connection opened on another thread may get its address.
        std::lock_guard lock(g_mutex);
        g_watched.erase(std::remove_if(g_watched.begin(), g_watched.end(),
                                       [&](const watched_t& w) { return w.display == display; }),
                        g_watched.end());
    }
    XCloseDisplay(display);
}

expected_errors_t::expected_errors_t(_XDisplay* display)
    : expected_errors_t(display, {BadWindow, BadDrawable, BadMatch}) {}

expected_errors_t::expected_errors_t(_XDisplay* display, std::initializer_list<int> codes)
    : display_(display), codes_(codes) {
    if (!display_) return;
    // Errors of earlier requests are not this scope's.
    XSync(display_, False);
    std::lock_guard lock(g_mutex);
    if (watched_t* w = Find(display_)) w->scopes.push_back(this);
}

expected_errors_t::~expected_errors_t() {
    if (!display_) return;
    XSync(display_, False);
    std::lock_guard lock(g_mutex);
    if (watched_t* w = Find(display_))
        w->scopes.erase(std::remove(w->scopes.begin(), w->scopes.end(), this), w->scopes.end());
}

int expected_errors_t::Errors() {
    if (display_) XSync(display_, False);
    std::lock_guard lock(g_mutex);
    return expected_access_t::counted(*this);
}

}  // namespace x_input
