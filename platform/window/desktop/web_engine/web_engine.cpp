// The web view over WebKitGTK 4.1, built as a module of its own that links the engine
// as any library does (web_engine.h): the window layer loads it when the first page
// is shown. The view's window is a GTK pop-up (no window manager touches it) whose X
// window is made a child of the page's SDL window; GTK and SDL talk to the same X
// display over connections of their own.
#include "platform/window/web_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/desktop/web_engine/toolkit_log.h"
#include "platform/window/messages.h"

// After our own headers: these bring X11's macros.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xproto.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace platform::window {

namespace web_engine_local {

// The save-set request's error, looked for on its own; every other error goes to the
// handler in force (the game's).
int (*g_handler_before_save_set)(Display*, XErrorEvent*) = nullptr;
bool g_save_set_refused = false;

int OnSaveSetError(Display* display, XErrorEvent* error) {
    if (error->request_code == X_ChangeSaveSet) {
        g_save_set_refused = true;
        return 0;
    }
    return g_handler_before_save_set ? g_handler_before_save_set(display, error) : 0;
}

// Puts the toolkit's window into the save-set of another connection (SDL's); false when
// the server refused it. The toolkit's requests go first: its window must stand under
// the page's window on the server when SDL's connection names it.
bool AddToSaveSet(Display* display, unsigned long window) {
    gdk_display_sync(gdk_display_get_default());
    XSync(display, False);  // the errors of earlier calls are not this request's
    g_save_set_refused = false;
    g_handler_before_save_set = XSetErrorHandler(OnSaveSetError);
    XAddToSaveSet(display, window);
    XSync(display, False);
    XSetErrorHandler(g_handler_before_save_set);
    return !g_save_set_refused;
}

template <typename F>
void Connect(void* instance, const char* signal, F* handler, void* data) {
    g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(handler), data, nullptr,
                          static_cast<GConnectFlags>(0));
}

class gtk_web_view_t final : public WebView {
public:
    ~gtk_web_view_t() override {
        // Nothing is told from here on, not even the cancelled load of the teardown.
        events_ = nullptr;
        if (context_)
            g_signal_handlers_disconnect_matched(context_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
        if (WindowAlive()) {
            g_signal_handlers_disconnect_matched(view_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
            g_signal_handlers_disconnect_matched(window_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
            EndWebProcess();
            gtk_widget_destroy(window_);
        }
        // The context's last reference: its network process ends with it.
        if (context_) g_object_unref(context_);
        for (GdkWindow* parent : parents_) g_object_unref(parent);
        RunEvents();
    }

    bool Make(const WebViewSettings& settings, std::string* why) {
        local_folder_ = settings.local_folder;
        std::error_code ignored;
        const std::string data = settings.data_folder + "/data", cache = settings.data_folder + "/cache";
        std::filesystem::create_directories(data, ignored);
        std::filesystem::create_directories(cache, ignored);
        WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
            "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
        webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                     (data + "/cookies.sqlite").c_str(),
                                                     WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        context_ = webkit_web_context_new_with_website_data_manager(manager);
        g_object_unref(manager);  // the context keeps it
        // bubblewrap confines the web processes where it is installed and allowed.
        webkit_web_context_set_sandbox_enabled(context_, TRUE);
        Connect(context_, "download-started", &OnDownload, this);
        window_ = gtk_window_new(GTK_WINDOW_POPUP);
        view_ = webkit_web_view_new_with_context(context_);
        if (!window_ || !view_) {
            *why = "the web view could not be made";
            return false;
        }
        WebKitSettings* s = webkit_web_view_get_settings(reinterpret_cast<WebKitWebView*>(view_));
        webkit_settings_set_enable_developer_extras(s, FALSE);
        webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
        webkit_settings_set_allow_file_access_from_file_urls(s, FALSE);
        webkit_settings_set_allow_universal_access_from_file_urls(s, FALSE);
        webkit_settings_set_enable_webgl(s, FALSE);
        webkit_settings_set_enable_media_stream(s, FALSE);
        webkit_settings_set_enable_webrtc(s, FALSE);
        // A news page needs no GPU; drawing in software also spares the web process a
        // GL driver of its own.
        webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        gtk_container_add(reinterpret_cast<GtkContainer*>(window_), view_);
        gtk_widget_realize(window_);
        gtk_widget_grab_focus(view_);
        Connect(view_, "decide-policy", &OnDecidePolicy, this);
        Connect(view_, "create", &OnCreate, this);
        Connect(view_, "load-changed", &OnLoadChanged, this);
        Connect(view_, "load-failed", &OnLoadFailed, this);
        Connect(view_, "button-press-event", &OnButtonPress, this);
        Connect(window_, "key-press-event", &OnKeyPress, this);
        Connect(window_, "destroy", &OnWindowDestroyed, this);
        Connect(window_, "destroy-event", &OnWindowGone, this);
        return true;
    }

    // ---- HostedView ----
    void Place(void* sdl_window, const Rect& area) override {
        if (!window_) return;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!sdl_window || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdl_window), &info) ||
            info.subsystem != SDL_SYSWM_X11 || area.width() <= 0 || area.height() <= 0) {
            Hide();
            return;
        }
        const unsigned long parent = info.info.x11.window;
        GdkWindow* own = gtk_widget_get_window(window_);
        if (parent != parent_xid_) {
            GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), parent);
            if (!foreign) return;
            parents_.push_back(foreign);
            gdk_window_reparent(own, foreign, area.left, area.top);
            // Should the page window's connection end (`xkill` of the page's window),
            // the server takes the view's window out to the root instead of destroying
            // it under the toolkit, whose calls on it would then fail, and the program
            // ends by the loss of its own connection.
            if (!AddToSaveSet(info.info.x11.display, gdk_x11_window_get_xid(own)))
                g_log("WebView", G_LOG_LEVEL_MESSAGE,
                      "the view's window is not in the page window's save-set: an end of the page window's "
                      "connection destroys it");
            parent_xid_ = parent;
            placed_ = {};
        }
        if (area != placed_) {
            gtk_window_move(reinterpret_cast<GtkWindow*>(window_), area.left, area.top);
            gtk_window_resize(reinterpret_cast<GtkWindow*>(window_), area.width(), area.height());
            placed_ = area;
        }
        if (!shown_) {
            gtk_widget_show_all(window_);
            shown_ = true;
        }
    }

    void Hide() override {
        if (!WindowAlive()) return;
        if (shown_) gtk_widget_hide(window_);
        shown_ = false;
        if (parent_xid_ != 0) {
            // Off the page's window, which may go away before the view does.
            gdk_window_reparent(gtk_widget_get_window(window_), gdk_get_default_root_window(), 0, 0);
            parent_xid_ = 0;
        }
        GiveBackKeyboard();
    }

    void RunEvents() override {
        // A bounded number: a page that keeps the engine busy does not hold the loop.
        for (int i = 0; i < 200 && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }

    void Blur() override { GiveBackKeyboard(); }

    int TakePageKey() override { return std::exchange(page_key_, 0); }

    // ---- WebBrowser ----
    void Navigate(const std::string& url) override {
        if (view_) webkit_web_view_load_uri(web_view(), url.c_str());
    }
    bool Busy() const override { return view_ && webkit_web_view_is_loading(web_view()) != FALSE; }
    bool GetZoom(double* zoom) const override {
        if (!view_) return false;
        *zoom = webkit_web_view_get_zoom_level(web_view());
        return true;
    }
    bool SetZoom(double zoom) override {
        if (!view_ || !(zoom > 0.0)) return false;
        webkit_web_view_set_zoom_level(web_view(), zoom);
        return true;
    }
    bool SetBodyBackground(uint32_t rgb) override {
        if (!view_) return false;
        char script[96];
        std::snprintf(script, sizeof script,
                      "if (document.body) document.body.style.backgroundColor = '#%06x';", rgb & 0xFFFFFFu);
        webkit_web_view_evaluate_javascript(web_view(), script, -1, nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
        return true;
    }

    void SetEvents(WebBrowserEvents* events) override { events_ = events; }

private:
    WebKitWebView* web_view() const { return reinterpret_cast<WebKitWebView*>(view_); }

    // The window may have gone with the X window it stood in (the page's window
    // destroyed from outside): the toolkit hears of that first (a round trip, then its
    // events), before anything touches the window.
    bool WindowAlive() {
        if (window_ && parent_xid_ != 0) {
            gdk_display_sync(gdk_display_get_default());
            RunEvents();
        }
        return window_ != nullptr;
    }

    // A page that keeps its web process busy (a large document, an endless script)
    // would keep it running after the view is gone: it ends with the view.
    void EndWebProcess() {
        if (view_) webkit_web_view_terminate_web_process(web_view());
    }

    // The view and its window are never touched again; its web process ends now,
    // while the view still exists.
    void Forget() {
        g_signal_handlers_disconnect_matched(view_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
        g_signal_handlers_disconnect_matched(window_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
        EndWebProcess();
        window_ = view_ = nullptr;
        shown_ = focused_ = false;
        parent_xid_ = 0;
    }

    // The window is being destroyed (by the toolkit at its end).
    static void OnWindowDestroyed(GtkWidget*, gpointer data) { static_cast<gtk_web_view_t*>(data)->Forget(); }

    // The window's X window was destroyed from outside, with the page's window it stood
    // in: the toolkit would take the widgets apart over windows that are gone (its
    // criticals on the terminal); the view forgets them instead, and they stay as they
    // are until the process ends.
    static gboolean OnWindowGone(GtkWidget*, GdkEvent*, gpointer data) {
        static_cast<gtk_web_view_t*>(data)->Forget();
        return TRUE;
    }

    // The keyboard goes back to the page's window when the view took it.
    void GiveBackKeyboard() {
        if (!focused_) return;
        focused_ = false;
        if (parent_xid_ != 0)
            XSetInputFocus(gdk_x11_display_get_xdisplay(gdk_display_get_default()), parent_xid_,
                           RevertToParent, CurrentTime);
    }

    static std::string RequestUri(WebKitNavigationAction* action) {
        const char* uri =
            action ? webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)) : nullptr;
        return uri ? uri : "";
    }

    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
        auto* self = static_cast<gtk_web_view_t*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto* response = reinterpret_cast<WebKitResponsePolicyDecision*>(decision);
            // What the engine cannot show would become a download: refused.
            if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            WebKitURIResponse* r = webkit_response_policy_decision_get_response(response);
            const unsigned status = r ? webkit_uri_response_get_status_code(r) : 0;
            if (status >= 400 && webkit_response_policy_decision_is_main_frame_main_resource(response) &&
                self->events_) {
                const char* uri = webkit_uri_response_get_uri(r);
                self->events_->NavigateError(static_cast<long>(status), uri ? uri : "");
            }
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        auto* navigation = reinterpret_cast<WebKitNavigationPolicyDecision*>(decision);
        const std::string uri =
            RequestUri(webkit_navigation_policy_decision_get_navigation_action(navigation));
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            webkit_policy_decision_ignore(decision);
            if (self->events_) self->events_->NewWindow(uri);
            return TRUE;
        }
        if (!WebAddressAllowed(uri, self->local_folder_)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (self->events_) self->events_->BeforeNavigate(uri);
        webkit_policy_decision_use(decision);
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
        const char* uri = webkit_web_view_get_uri(view);
        self->events_->NavigateComplete(uri ? uri : "");
    }

    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        auto* self = static_cast<gtk_web_view_t*>(data);
        // A navigation stopped by the view itself (refused, or replaced by the next) is no error.
        const bool stopped =
            error && ((error->domain == webkit_network_error_quark() &&
                       error->code == WEBKIT_NETWORK_ERROR_CANCELLED) ||
                      (error->domain == webkit_policy_error_quark() &&
                       error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE));
        if (!stopped && self->events_) self->events_->NavigateError(error ? error->code : 0, uri ? uri : "");
        return FALSE;  // the engine shows its own error page
    }

    static void OnDownload(WebKitWebContext*, WebKitDownload* download, gpointer) {
        webkit_download_cancel(download);
    }

    // A click in the page gives it the keyboard, until the page's window is clicked.
    static gboolean OnButtonPress(GtkWidget*, GdkEventButton*, gpointer data) {
        auto* self = static_cast<gtk_web_view_t*>(data);
        if (!self->focused_ && self->parent_xid_ != 0) {
            self->focused_ = true;
            XSetInputFocus(gdk_x11_display_get_xdisplay(gdk_display_get_default()),
                           gdk_x11_window_get_xid(gtk_widget_get_window(self->window_)), RevertToParent,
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

// The toolkit's font DPI setting (in 1024ths) that its text scale, read as the toolkit
// reads it, turns into 96.
int UnscaledFontDpi(const char* text_scale) {
    const double scale = text_scale ? g_ascii_strtod(text_scale, nullptr) : 0.0;
    if (!std::isfinite(scale) || scale <= 0.0) return 96 * 1024;
    return static_cast<int>(std::lround(std::clamp(96.0 * 1024.0 / scale, 1.0, 96.0 * 1024.0 * 64.0)));
}

// Once for the process: GTK keeps the display it opened until the process ends.
_XDisplay* Start(std::string* why, ToolkitLogSink log) {
    static _XDisplay* display = nullptr;
    static std::string failure;
    static const bool started = [log] {
        // The toolkit's warnings are the game's log's, not the player's terminal's.
        web_engine::RouteToolkitLog(log);
        // The process's locale is the game's: the toolkit must not take it from the
        // environment (numbers in text would follow it).
        gtk_disable_setlocale();
        // A game's desktop has no accessibility bus as a rule: without these, the
        // toolkit and every web process say on the terminal that they cannot reach
        // one. A player who runs one keeps it.
        // (setenv's last argument keeps a value the player set.)
        setenv("NO_AT_BRIDGE", "1", 0);
        setenv("GTK_A11Y", "none", 0);
        setenv("WEBKIT_A11Y_BUS_ADDRESS", "", 0);
        // SDL draws on X11 here: GTK must open the same display, not a Wayland one.
        gdk_set_allowed_backends("x11");
        if (!gtk_init_check(nullptr, nullptr)) {
            failure = "GTK cannot open the display";
            return false;
        }
        GdkDisplay* gdk = gdk_display_get_default();
        display = gdk_x11_display_get_xdisplay(gdk);
        // The game zooms its pages by the screen's DPI itself, and places the view in the
        // page window's pixels: the toolkit's own scaling would come on top. Its window
        // scale ($GDK_SCALE, or the desktop's) doubles the view's window and its page on
        // a desktop scaled twice; held at 1, it stays so whatever the desktop says later.
        gdk_x11_display_set_window_scale(gdk, 1);
        // Its scaling by the desktop's font DPI would zoom a 144-DPI desktop's page to 225 %.
        // The font DPI it gives the engine is this one times $GDK_DPI_SCALE, which it reads
        // anew whenever the setting changes: the setting divides it out again.
        if (GtkSettings* settings = gtk_settings_get_default())
            g_object_set(settings, "gtk-xft-dpi", UnscaledFontDpi(g_getenv("GDK_DPI_SCALE")), nullptr);
        return true;
    }();
    if (!started && why) *why = failure;
    return started ? display : nullptr;
}

// What the first view would do all at once, a piece a call (each some tens of
// milliseconds in software GL), so that the caller draws between them.
bool WarmUp(int piece) {
    switch (piece) {
        case 0:
            // The toolkit's settings, and with them its theme (its style sheets parsed),
            // which the engine's first context would otherwise ask for.
            gtk_settings_get_default();
            return true;
        case 1: {
            // The toolkit's GL on its own connection (the GL driver's start for that
            // display), which the engine's first context probes.
            GError* error = nullptr;
            GdkGLContext* gl = gdk_window_create_gl_context(gdk_get_default_root_window(), &error);
            if (gl) {
                gdk_gl_context_realize(gl, nullptr);
                g_object_unref(gl);
            }
            if (error) g_error_free(error);
            return true;
        }
        case 2:
            // The engine's process-wide start (its display connection and GL probe) is
            // made by its first context: one that keeps nothing on disk and starts no
            // process, let go at once. The view's own context is then quickly made.
            g_object_unref(webkit_web_context_new_ephemeral());
            return true;
        default:
            return false;
    }
}

WebView* MakeView(const WebViewSettings& settings, std::string* why) {
    auto view = std::make_unique<gtk_web_view_t>();
    if (!view->Make(settings, why)) return nullptr;
    return view.release();
}

const web_engine::api_t kApi{web_engine::kVersion, Start, WarmUp, MakeView};

}  // namespace web_engine_local

}  // namespace platform::window

extern "C" __attribute__((visibility("default"))) const platform::window::web_engine::api_t*
quenlow_web_engine() {
    return &platform::window::web_engine_local::kApi;
}
