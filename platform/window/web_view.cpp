// The window layer's side of the web view. The view itself lives in the web engine's
// module (desktop/web_engine/), linked to WebKitGTK; it is loaded on a thread of its own when
// a page is about to be shown, as the dynamic linker's work on the engine and its
// libraries takes a good part of a second that the page's window would otherwise not
// draw in; its libraries are loaded one at a time, so that the dynamic linker's lock
// is never held for long. The toolkit then starts on the main thread (GTK stays on the
// thread that started it), a short piece a frame, and the game's X handlers are put
// back over the ones it installs.
#include "platform/window/web_view.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/os/folders.h"
#include "platform/window/desktop/desktop.h"
#include "platform/window/web_engine.h"

namespace platform::window {

namespace web_view_local {

struct engine_t {
    std::thread loader;
    std::atomic<bool> loaded{false};  // the loader is done, with the module or a reason
    const web_engine::api_t* api = nullptr;
    std::string why;  // why there is no engine
    bool started = false;
    bool ready = false;
    int warmed = 0;  // the next piece of the toolkit's first use; -1 when all are done

    ~engine_t() {
        if (loader.joinable()) loader.join();
    }
};

ToolkitLogSink g_toolkit_log = nullptr;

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

// The module's libraries one at a time, each after the ones it needs (the list the
// build writes beside the module): a load holds the dynamic linker's lock, and the
// module's whole tree in one load held it for a quarter of a second, in which the
// caller's loop stopped drawing (the GL driver takes that lock whenever it compiles a
// shader). One at a time, each holds it for a few milliseconds. A library that does not
// load alone is left to the module's own load, which says what is really missing.
void LoadNeededLibraries(const std::string& module) {
    std::ifstream list(module + ".order");
    std::string name;
    while (std::getline(list, name)) {
        // Names only, found as the module's own would be: the list names no file.
        if (name.empty() || name.find('/') != std::string::npos) continue;
        // Kept for the process, as the module is.
        static_cast<void>(dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL));
        // The lock is let go, but a waiter wakes too late to take it before the next
        // load: a moment between loads lets the caller's loop (its GL driver) have it.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
}

// On the loader thread. The module stays loaded for the process: GTK cannot be
// unloaded once started.
void Load(engine_t& e) {
    const std::string path = ModulePath();
    if (access(path.c_str(), R_OK) == 0) LoadNeededLibraries(path);
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = dlerror();
        e.why = "the web engine is not installed (" + std::string(error ? error : path) + ")";
    } else {
        const auto entry = reinterpret_cast<web_engine::entry_t>(dlsym(module, web_engine::kEntryPoint));
        const web_engine::api_t* api = entry ? entry() : nullptr;
        if (api && api->version == web_engine::kVersion && api->start && api->warm_up && api->make_view) {
            e.api = api;
        } else {
            e.why = "the web engine's module " + path + " has no " + web_engine::kEntryPoint;
            dlclose(module);
        }
    }
    e.loaded = true;
}

// One piece of the engine's start on the main thread, once the loader is done: the
// toolkit's start, then its first-use work piece by piece, each short enough for the
// caller to draw between them. False once nothing is left (ready, or failed with the
// reason in `why`).
bool StartStep(engine_t& e) {
    if (!e.api) return false;
    if (!e.started) {
        e.started = true;
        void* toolkit = e.api->start(&e.why, g_toolkit_log);
        if (!toolkit) return false;
        // The toolkit put its own handlers in: the game's go back in force, the
        // toolkit's kept for its own connection, whose loss ends the game as a close.
        desktop::Desktop().KeepToolkitConnection(toolkit);
        e.ready = true;
        return true;
    }
    if (!e.ready || e.warmed < 0) return false;
    const bool more = e.api->warm_up(e.warmed);
    e.warmed = more ? e.warmed + 1 : -1;
    return more;
}

// The module loaded and the toolkit started, waiting for the loader when it still
// runs; false with the reason in `why`.
bool Ready(engine_t& e) {
    PrepareWebEngine();
    if (e.loader.joinable()) e.loader.join();
    while (StartStep(e)) {
    }
    return e.ready;
}

}  // namespace web_view_local

void SetToolkitLog(ToolkitLogSink sink) {
    web_view_local::g_toolkit_log = sink;
}

bool WebEngineCanStart() {
    return desktop::Desktop().HostsPages();
}

void PrepareWebEngine() {
    web_view_local::engine_t& e = web_view_local::Engine();
    if (e.loader.joinable() || e.loaded) return;
    if (!desktop::Desktop().HostsPages()) {
        e.why = "no X11 display to show it on";
        e.loaded = true;
        return;
    }
    e.loader = std::thread([&e] { web_view_local::Load(e); });
}

bool WebEngineLoaded() {
    return web_view_local::Engine().loaded;
}

bool ContinueWebEngineStart() {
    web_view_local::engine_t& e = web_view_local::Engine();
    if (!e.loaded) return e.loader.joinable();
    if (e.loader.joinable()) e.loader.join();
    return web_view_local::StartStep(e);
}

std::shared_ptr<WebView> CreateWebView(const WebViewSettings& settings, std::string* why) {
    web_view_local::engine_t& e = web_view_local::Engine();
    std::string reason;
    std::shared_ptr<WebView> made;
    // The engine's own processes keep its data and read the local pages: they get the
    // folders' real paths, since a name through one of our handles holds in this
    // process only.
    WebViewSettings real = settings;
    if (!real.data_folder.empty()) real.data_folder = os::RealPath(real.data_folder);
    if (!real.local_folder.empty()) real.local_folder = os::RealPath(real.local_folder);
    if (web_view_local::Ready(e))
        made.reset(e.api->make_view(real, &reason));
    else
        reason = e.why;
    if (why) *why = reason;
    return made;
}

}  // namespace platform::window
