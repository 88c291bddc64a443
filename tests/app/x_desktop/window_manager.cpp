#include "tests/app/x_desktop/window_manager.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/app/x_desktop/errors.h"
#include "tests/app/x_desktop/spawn.h"

extern char** environ;

namespace x_input {

WindowManager::~WindowManager() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

namespace {

// Whether the root window carries the property (the window manager sets it).
bool RootHas(Display* display, const char* name) {
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    const bool found =
        XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 1, False, AnyPropertyType, &type,
                           &format, &count, &after, &value) == Success &&
        type != None;
    if (value) XFree(value);
    return found;
}

}  // namespace

// The manager has finished starting: it announces itself (the supporting check) as it
// takes the screen, and only later, its screen set up, publishes the work area. A
// window that asks to be mapped between the two is never managed by openbox, and
// SDL then waits for ever for the window to be mapped.
bool ManagerReady(Display* display) {
    return RootHas(display, "_NET_SUPPORTING_WM_CHECK") && RootHas(display, "_NET_WORKAREA");
}

bool WindowManager::Start(const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    env.push_back("DISPLAY=" + display);
    pid_ = SpawnQuietly({kProgram, "--sm-disable"}, env);
    if (pid_ <= 0) return false;
    // Every window a test opens must find the manager ready (a loaded machine may take
    // seconds to start it).
    Display* connection = OpenWatched(display, "the window manager's watch");
    if (!connection) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool ready = ManagerReady(connection);
    while (!ready && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ready = ManagerReady(connection);
    }
    CloseWatched(connection);
    return ready;
}

}  // namespace x_input
