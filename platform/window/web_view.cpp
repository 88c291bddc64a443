// The window layer's side of the web view. The view itself lives in the web engine's
// module (web_engine/), linked to WebKitGTK; it is loaded on a thread of its own when
// a page is about to be shown, as the dynamic linker's work on the engine and its
// libraries takes a good part of a second that the page's window would otherwise not
// draw in. The toolkit then starts on the main thread (GTK stays on the thread that
// started it), and the game's X handlers are put back over the ones it installs.
#include "platform/window/web_view.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/window/web_engine.h"
#include "platform/window/x11.h"

namespace platform::window {

namespace web_view_local {

struct engine_t {
    std::thread loader;
    std::atomic<bool> loaded{false};  // the loader is done, with the module or a reason
    const web_engine::api_t* api = nullptr;
    std::string why;  // why there is no engine
    bool started = false;
    bool ready = false;

    ~engine_t() {
        if (loader.joinable()) loader.join();
    }
};

engine_t& Engine() {
    static engine_t engine;
    return engine;
}

std::string ModulePath() {
    if (const char* named = std::getenv("QUENLOW_WEB_MODULE")) return named;
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return web_engine::kModuleFile;
    const std::string program(path, static_cast<size_t>(n));
    return program.substr(0, program.rfind('/') + 1) + web_engine::kModuleFile;
}

// On the loader thread. The module stays loaded for the process: GTK cannot be
// unloaded once started.
void Load(engine_t& e) {
    const std::string path = ModulePath();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = dlerror();
        e.why = "the web engine is not installed (" + std::string(error ? error : path) + ")";
    } else {
        const auto entry = reinterpret_cast<web_engine::entry_t>(dlsym(module, web_engine::kEntryPoint));
        const web_engine::api_t* api = entry ? entry() : nullptr;
        if (api && api->version == web_engine::kVersion && api->start && api->make_view) {
            e.api = api;
        } else {
            e.why = "the web engine's module " + path + " has no " + web_engine::kEntryPoint;
            dlclose(module);
        }
    }
    e.loaded = true;
}

// The module loaded and the toolkit started, waiting for the loader when it still
// runs; false with the reason in `why`.
bool Ready(engine_t& e) {
    PrepareWebEngine();
    if (e.loader.joinable()) e.loader.join();
    if (!e.api) return false;
    if (!e.started) {
        e.started = true;
        x11::display_t* toolkit = e.api->start(&e.why);
        if (toolkit) {
            // The toolkit put its own X handlers in: the game's go back in force, the
            // toolkit's kept for its own connection, whose loss ends the game as a close.
            x11::EndOnLoss(toolkit);
            x11::KeepHandlers(nullptr);
            e.ready = true;
        }
    }
    return e.ready;
}

}  // namespace web_view_local

void PrepareWebEngine() {
    web_view_local::engine_t& e = web_view_local::Engine();
    if (e.loader.joinable() || e.loaded) return;
    if (!x11::VideoIsX11()) {
        e.why = "no X11 display to show it on";
        e.loaded = true;
        return;
    }
    e.loader = std::thread([&e] { web_view_local::Load(e); });
}

bool WebEngineLoading() {
    const web_view_local::engine_t& e = web_view_local::Engine();
    return e.loader.joinable() && !e.loaded;
}

std::shared_ptr<WebView> CreateWebView(const WebViewSettings& settings, std::string* why) {
    web_view_local::engine_t& e = web_view_local::Engine();
    std::string reason;
    std::shared_ptr<WebView> made;
    if (web_view_local::Ready(e))
        made.reset(e.api->make_view(settings, &reason));
    else
        reason = e.why;
    if (why) *why = reason;
    return made;
}

}  // namespace platform::window
