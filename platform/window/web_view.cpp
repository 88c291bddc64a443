// The web view over WebKitGTK 4.1. The engine is loaded with dlopen on the first view,
// so only the launcher's news page pays for it, and a machine without it gets a
// reason instead of a program that does not start. Its window is a GTK pop-up
// (no window manager touches it) whose X window is made a child of the page's SDL
// window; GTK and SDL talk to the same X display over connections of their own.
// Compiled on its own (outside the folder's batches): the GTK headers bring macros
// that no other source of the folder should see.
#include "platform/window/web_view.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/messages.h"

// After our own headers: these bring X11's macros.
#include <SDL.h>
#include <SDL_syswm.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>

namespace platform::window {

namespace web_view_local {

// Every engine function the view calls, looked up in the loaded library (which
// brings GTK, GDK, GLib and Xlib along with it).
#define QUENLOW_WEB_FUNCTIONS(X)                                     \
    X(g_free)                                                        \
    X(g_main_context_iteration)                                      \
    X(g_object_unref)                                                \
    X(g_signal_connect_data)                                         \
    X(g_signal_handlers_disconnect_matched)                          \
    X(gdk_set_allowed_backends)                                      \
    X(gdk_display_get_default)                                       \
    X(gdk_x11_display_get_xdisplay)                                  \
    X(gdk_x11_window_foreign_new_for_display)                        \
    X(gdk_x11_window_get_xid)                                        \
    X(gdk_get_default_root_window)                                   \
    X(gdk_window_reparent)                                           \
    X(gtk_disable_setlocale)                                         \
    X(gtk_init_check)                                                \
    X(gtk_window_new)                                                \
    X(gtk_window_move)                                               \
    X(gtk_window_resize)                                             \
    X(gtk_container_add)                                             \
    X(gtk_widget_realize)                                            \
    X(gtk_widget_get_window)                                         \
    X(gtk_widget_show_all)                                           \
    X(gtk_widget_hide)                                               \
    X(gtk_widget_destroy)                                            \
    X(gtk_widget_grab_focus)                                         \
    X(webkit_network_error_quark)                                    \
    X(webkit_policy_error_quark)                                     \
    X(webkit_website_data_manager_new)                               \
    X(webkit_website_data_manager_get_cookie_manager)                \
    X(webkit_cookie_manager_set_persistent_storage)                  \
    X(webkit_web_context_new_with_website_data_manager)              \
    X(webkit_web_context_set_sandbox_enabled)                        \
    X(webkit_web_view_new_with_context)                              \
    X(webkit_web_view_get_settings)                                  \
    X(webkit_settings_set_enable_developer_extras)                   \
    X(webkit_settings_set_javascript_can_open_windows_automatically) \
    X(webkit_settings_set_allow_file_access_from_file_urls)          \
    X(webkit_settings_set_allow_universal_access_from_file_urls)     \
    X(webkit_settings_set_enable_webgl)                              \
    X(webkit_settings_set_enable_media_stream)                       \
    X(webkit_settings_set_enable_webrtc)                             \
    X(webkit_settings_set_hardware_acceleration_policy)              \
    X(webkit_web_view_load_uri)                                      \
    X(webkit_web_view_get_uri)                                       \
    X(webkit_web_view_is_loading)                                    \
    X(webkit_web_view_get_zoom_level)                                \
    X(webkit_web_view_set_zoom_level)                                \
    X(webkit_web_view_evaluate_javascript)                           \
    X(webkit_policy_decision_use)                                    \
    X(webkit_policy_decision_ignore)                                 \
    X(webkit_navigation_policy_decision_get_navigation_action)       \
    X(webkit_navigation_action_get_request)                          \
    X(webkit_uri_request_get_uri)                                    \
    X(webkit_response_policy_decision_get_response)                  \
    X(webkit_response_policy_decision_is_mime_type_supported)        \
    X(webkit_response_policy_decision_is_main_frame_main_resource)   \
    X(webkit_uri_response_get_status_code)                           \
    X(webkit_uri_response_get_uri)                                   \
    X(webkit_download_cancel)                                        \
    X(XSetInputFocus)

struct engine_t {
#define QUENLOW_WEB_DECLARE(name) decltype(&::name) name = nullptr;
    QUENLOW_WEB_FUNCTIONS(QUENLOW_WEB_DECLARE)
#undef QUENLOW_WEB_DECLARE
    bool ready = false;
    std::string why;  // why it is not ready
};

constexpr const char* kLibrary = "libwebkit2gtk-4.1.so.0";

// Loaded and started once; GTK keeps the display it opened for the whole process.
engine_t& Engine() {
    static engine_t engine = [] {
        engine_t e;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::string(driver) != "x11") {
            e.why = "no X11 display to show it on";
            return e;
        }
        void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            e.why = std::string("the web engine is not installed (") + kLibrary + ")";
            return e;
        }
        bool complete = true;
#define QUENLOW_WEB_FIND(name)                                                   \
    e.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));         \
    if (!e.name) {                                                               \
        complete = false;                                                        \
        if (e.why.empty()) e.why = std::string("the web engine lacks ") + #name; \
    }
        QUENLOW_WEB_FUNCTIONS(QUENLOW_WEB_FIND)
#undef QUENLOW_WEB_FIND
        if (!complete) return e;
        // SDL draws on X11 here: GTK must open the same display, not a Wayland one.
        e.gdk_set_allowed_backends("x11");
        // The game's numbers in text are read with the "C" rules: GTK must not take
        // the desktop's language for the whole process.
        e.gtk_disable_setlocale();
        if (!e.gtk_init_check(nullptr, nullptr)) {
            e.why = "GTK cannot open the display";
            return e;
        }
        e.ready = true;
        return e;
    }();
    return engine;
}

template <typename F>
void Connect(void* instance, const char* signal, F* handler, void* data) {
    Engine().g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(handler), data, nullptr,
                                   static_cast<GConnectFlags>(0));
}

// The path a "file:" address names (no host, no query or fragment, escapes undone);
// empty for another address or a remote host.
std::string FilePath(const std::string& url) {
    constexpr std::string_view kFile = "file://";
    if (url.compare(0, kFile.size(), kFile) != 0) return {};
    std::string rest = url.substr(kFile.size());
    if (rest.compare(0, 9, "localhost") == 0) rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/') return {};
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            path += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // A NUL cannot stand in a path: such an address names nothing.
    return path.find('\0') == std::string::npos ? path : std::string();
}

class gtk_web_view_t final : public WebView {
public:
    ~gtk_web_view_t() override {
        engine_t& e = Engine();
        // Nothing is told from here on, not even the cancelled load of the teardown.
        events_ = nullptr;
        if (!window_ || !view_ || !context_) return;
        e.g_signal_handlers_disconnect_matched(view_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
        e.g_signal_handlers_disconnect_matched(window_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
        e.g_signal_handlers_disconnect_matched(context_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
        e.gtk_widget_destroy(window_);
        // The context's last reference: its network process ends with it.
        e.g_object_unref(context_);
        for (GdkWindow* parent : parents_) e.g_object_unref(parent);
        RunEvents();
    }

    bool Make(const WebViewSettings& settings, std::string* why) {
        engine_t& e = Engine();
        local_folder_ = settings.local_folder;
        std::error_code ignored;
        const std::string data = settings.data_folder + "/data", cache = settings.data_folder + "/cache";
        std::filesystem::create_directories(data, ignored);
        std::filesystem::create_directories(cache, ignored);
        WebKitWebsiteDataManager* manager = e.webkit_website_data_manager_new(
            "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
        e.webkit_cookie_manager_set_persistent_storage(
            e.webkit_website_data_manager_get_cookie_manager(manager), (data + "/cookies.sqlite").c_str(),
            WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        context_ = e.webkit_web_context_new_with_website_data_manager(manager);
        e.g_object_unref(manager);  // the context keeps it
        // bubblewrap confines the web processes where it is installed and allowed.
        e.webkit_web_context_set_sandbox_enabled(context_, TRUE);
        Connect(context_, "download-started", &OnDownload, this);
        window_ = e.gtk_window_new(GTK_WINDOW_POPUP);
        view_ = e.webkit_web_view_new_with_context(context_);
        if (!window_ || !view_) {
            *why = "the web view could not be made";
            return false;
        }
        WebKitSettings* s = e.webkit_web_view_get_settings(reinterpret_cast<WebKitWebView*>(view_));
        e.webkit_settings_set_enable_developer_extras(s, FALSE);
        e.webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
        e.webkit_settings_set_allow_file_access_from_file_urls(s, FALSE);
        e.webkit_settings_set_allow_universal_access_from_file_urls(s, FALSE);
        e.webkit_settings_set_enable_webgl(s, FALSE);
        e.webkit_settings_set_enable_media_stream(s, FALSE);
        e.webkit_settings_set_enable_webrtc(s, FALSE);
        // A news page needs no GPU; drawing in software also spares the web process a
        // GL driver of its own.
        e.webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        e.gtk_container_add(reinterpret_cast<GtkContainer*>(window_), view_);
        e.gtk_widget_realize(window_);
        e.gtk_widget_grab_focus(view_);
        Connect(view_, "decide-policy", &OnDecidePolicy, this);
        Connect(view_, "create", &OnCreate, this);
        Connect(view_, "load-changed", &OnLoadChanged, this);
        Connect(view_, "load-failed", &OnLoadFailed, this);
        Connect(view_, "button-press-event", &OnButtonPress, this);
        Connect(window_, "key-press-event", &OnKeyPress, this);
        return true;
    }

    // ---- HostedView ----
    void Place(void* sdl_window, const Rect& area) override {
        engine_t& e = Engine();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!sdl_window || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdl_window), &info) ||
            info.subsystem != SDL_SYSWM_X11 || area.width() <= 0 || area.height() <= 0) {
            Hide();
            return;
        }
        const unsigned long parent = info.info.x11.window;
        GdkWindow* own = e.gtk_widget_get_window(window_);
        if (parent != parent_xid_) {
            GdkWindow* foreign =
                e.gdk_x11_window_foreign_new_for_display(e.gdk_display_get_default(), parent);
            if (!foreign) return;
            parents_.push_back(foreign);
            e.gdk_window_reparent(own, foreign, area.left, area.top);
            parent_xid_ = parent;
            placed_ = {};
        }
        if (area != placed_) {
            e.gtk_window_move(reinterpret_cast<GtkWindow*>(window_), area.left, area.top);
            e.gtk_window_resize(reinterpret_cast<GtkWindow*>(window_), area.width(), area.height());
            placed_ = area;
        }
        if (!shown_) {
            e.gtk_widget_show_all(window_);
            shown_ = true;
        }
    }

    void Hide() override {
        engine_t& e = Engine();
        if (shown_) e.gtk_widget_hide(window_);
        shown_ = false;
        if (parent_xid_ != 0) {
            // Off the page's window, which may go away before the view does.
            e.gdk_window_reparent(e.gtk_widget_get_window(window_), e.gdk_get_default_root_window(), 0, 0);
            parent_xid_ = 0;
        }
        GiveBackKeyboard();
    }

    void RunEvents() override {
        // A bounded number: a page that keeps the engine busy does not hold the loop.
        for (int i = 0; i < 200 && Engine().g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }

    void Blur() override { GiveBackKeyboard(); }

    int TakePageKey() override { return std::exchange(page_key_, 0); }

    // ---- WebBrowser ----
    void Navigate(const std::string& url) override {
        Engine().webkit_web_view_load_uri(web_view(), url.c_str());
    }
    bool Busy() const override { return Engine().webkit_web_view_is_loading(web_view()) != FALSE; }
    bool GetZoom(double* zoom) const override {
        *zoom = Engine().webkit_web_view_get_zoom_level(web_view());
        return true;
    }
    bool SetZoom(double zoom) override {
        if (!(zoom > 0.0)) return false;
        Engine().webkit_web_view_set_zoom_level(web_view(), zoom);
        return true;
    }
    bool SetBodyBackground(uint32_t rgb) override {
        char script[96];
        std::snprintf(script, sizeof script,
                      "if (document.body) document.body.style.backgroundColor = '#%06x';", rgb & 0xFFFFFFu);
        Engine().webkit_web_view_evaluate_javascript(web_view(), script, -1, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr);
        return true;
    }

    void SetEvents(WebBrowserEvents* events) override { events_ = events; }

private:
    WebKitWebView* web_view() const { return reinterpret_cast<WebKitWebView*>(view_); }

    // The keyboard goes back to the page's window when the view took it.
    void GiveBackKeyboard() {
        if (!focused_) return;
        focused_ = false;
        engine_t& e = Engine();
        if (parent_xid_ != 0)
            e.XSetInputFocus(e.gdk_x11_display_get_xdisplay(e.gdk_display_get_default()), parent_xid_,
                             RevertToParent, CurrentTime);
    }

    static std::string RequestUri(WebKitNavigationAction* action) {
        const char* uri =
            action
                ? Engine().webkit_uri_request_get_uri(Engine().webkit_navigation_action_get_request(action))
                : nullptr;
        return uri ? uri : "";
    }

    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
        auto* self = static_cast<gtk_web_view_t*>(data);
        engine_t& e = Engine();
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto* response = reinterpret_cast<WebKitResponsePolicyDecision*>(decision);
            // What the engine cannot show would become a download: refused.
            if (!e.webkit_response_policy_decision_is_mime_type_supported(response)) {
                e.webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            WebKitURIResponse* r = e.webkit_response_policy_decision_get_response(response);
            const unsigned status = r ? e.webkit_uri_response_get_status_code(r) : 0;
            if (status >= 400 && e.webkit_response_policy_decision_is_main_frame_main_resource(response) &&
                self->events_) {
                const char* uri = e.webkit_uri_response_get_uri(r);
                self->events_->NavigateError(static_cast<long>(status), uri ? uri : "");
            }
            e.webkit_policy_decision_use(decision);
            return TRUE;
        }
        auto* navigation = reinterpret_cast<WebKitNavigationPolicyDecision*>(decision);
        const std::string uri =
            RequestUri(e.webkit_navigation_policy_decision_get_navigation_action(navigation));
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            e.webkit_policy_decision_ignore(decision);
            if (self->events_) self->events_->NewWindow(uri);
            return TRUE;
        }
        if (!WebAddressAllowed(uri, self->local_folder_)) {
            e.webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (self->events_) self->events_->BeforeNavigate(uri);
        e.webkit_policy_decision_use(decision);
        return TRUE;
    }

    // A script's window.open: no view is made, so no window opens.
    static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
        auto* self = static_cast<gtk_web_view_t*>(data);
        if (self->events_) self->events_->NewWindow(RequestUri(action));
        return nullptr;
    }

    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<gtk_web_view_t*>(data);
        if (event != WEBKIT_LOAD_COMMITTED || !self->events_) return;
        const char* uri = Engine().webkit_web_view_get_uri(view);
        self->events_->NavigateComplete(uri ? uri : "");
    }

    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        auto* self = static_cast<gtk_web_view_t*>(data);
        engine_t& e = Engine();
        // A navigation stopped by the view itself (refused, or replaced by the next) is no error.
        const bool stopped =
            error && ((error->domain == e.webkit_network_error_quark() &&
                       error->code == WEBKIT_NETWORK_ERROR_CANCELLED) ||
                      (error->domain == e.webkit_policy_error_quark() &&
                       error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE));
        if (!stopped && self->events_) self->events_->NavigateError(error ? error->code : 0, uri ? uri : "");
        return FALSE;  // the engine shows its own error page
    }

    static void OnDownload(WebKitWebContext*, WebKitDownload* download, gpointer) {
        Engine().webkit_download_cancel(download);
    }

    // A click in the page gives it the keyboard, until the page's window is clicked.
    static gboolean OnButtonPress(GtkWidget*, GdkEventButton*, gpointer data) {
        auto* self = static_cast<gtk_web_view_t*>(data);
        engine_t& e = Engine();
        if (!self->focused_ && self->parent_xid_ != 0) {
            self->focused_ = true;
            e.XSetInputFocus(e.gdk_x11_display_get_xdisplay(e.gdk_display_get_default()),
                             e.gdk_x11_window_get_xid(e.gtk_widget_get_window(self->window_)), RevertToParent,
                             CurrentTime);
        }
        return FALSE;
    }

    // Escape is the page's (it quits the launcher); Enter is the page's unless the view
    // holds the keyboard. The rest are the web page's.
    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* key, gpointer data) {
        auto* self = static_cast<gtk_web_view_t*>(data);
        if (key->keyval == GDK_KEY_Escape) {
            self->page_key_ = kVkEscape;
            return TRUE;
        }
        if ((key->keyval == GDK_KEY_Return || key->keyval == GDK_KEY_KP_Enter) && !self->focused_) {
            self->page_key_ = kVkReturn;
            return TRUE;
        }
        return FALSE;
    }

    WebKitWebContext* context_ = nullptr;
    GtkWidget* window_ = nullptr;
    GtkWidget* view_ = nullptr;
    std::vector<GdkWindow*> parents_;  // foreign windows made for the parents, freed with the view
    unsigned long parent_xid_ = 0;
    Rect placed_;
    bool shown_ = false;
    bool focused_ = false;
    int page_key_ = 0;
    std::string local_folder_;
    WebBrowserEvents* events_ = nullptr;
};

}  // namespace web_view_local

bool WebAddressAllowed(const std::string& url, const std::string& local_folder) {
    for (const char* prefix : {"http://", "https://"})
        if (url.rfind(prefix, 0) == 0) return true;
    if (url == "about:blank") return true;
    if (local_folder.empty()) return false;
    const std::string path = web_view_local::FilePath(url);
    if (path.empty()) return false;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(local_folder, error);
    if (error) return false;
    const fs::path target = fs::weakly_canonical(path, error);
    if (error) return false;
    // Below the folder, after links and ".." are resolved.
    const auto [f, t] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
    return f == folder.end() && t != target.end();
}

std::shared_ptr<WebView> CreateWebView(const WebViewSettings& settings, std::string* why) {
    std::string reason;
    std::shared_ptr<WebView> made;
    if (web_view_local::Engine().ready) {
        auto view = std::make_shared<web_view_local::gtk_web_view_t>();
        if (view->Make(settings, &reason)) made = std::move(view);
    } else {
        reason = web_view_local::Engine().why;
    }
    if (why) *why = reason;
    return made;
}

}  // namespace platform::window
