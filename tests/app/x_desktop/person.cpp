#include "tests/app/x_desktop/person.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "tests/app/x_desktop/errors.h"
#include "tests/app/x_desktop/pictures.h"
#include "tests/app/x_desktop/window_manager.h"

namespace x_input {

XPerson::~XPerson() {
    Close();
}

platform::d3d::ArgbImage XPerson::WindowIcon(const std::string& name) {
    // The windows it asks about are other programs', which may go between being listed
    // and being asked about, as in every call below that finds windows by name.
    const expected_errors_t racing(display_);
    platform::d3d::ArgbImage icon;
    const unsigned long window = WindowId(name);
    if (!window) return icon;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_ICON", False), 0, 1 << 16, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
        !data) {
        return icon;
    }
    // Format 32 comes as longs: width, height, then the pixels as ARGB.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    if (format == 32 && count >= 2 && values[0] > 0 && values[1] > 0 && count - 2 >= values[0] * values[1]) {
        icon.width = static_cast<uint32_t>(values[0]);
        icon.height = static_cast<uint32_t>(values[1]);
        for (unsigned long i = 0; i < values[0] * values[1]; ++i)
            icon.pixels.push_back(static_cast<uint32_t>(values[2 + i]));
    }
    XFree(data);
    return icon;
}

void XPerson::SetResources(const std::string& text) {
    if (!display_) return;
    XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    XSync(display_, False);
}

void XPerson::Close() {
    CloseWatched(display_);
    display_ = nullptr;
}

bool XPerson::Open(const std::string& display) {
    display_ = OpenWatched(display, "the person");
    if (!display_) return false;
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(display_, &event, &error, &major, &minor);
}

bool XPerson::Key(const std::string& key, bool down) {
    const KeySym sym = XStringToKeysym(key.c_str());
    if (sym == NoSymbol) return false;
    const KeyCode code = XKeysymToKeycode(display_, sym);
    if (code == 0) return false;
    // The server stamps a synthesized key with the time it handles it, and the game's
    // toolkit reads a release followed within 2 ms by a press of the same key as the
    // key's own repeat: the release is dropped and the press is no press. A loaded
    // server that handles an Up and the next Down in one go would stamp them alike, so
    // a press waits until the key's last release (handled by the time XSync returned)
    // is older than that, as a finger's is.
    constexpr auto kReleaseToPress = std::chrono::milliseconds(20);
    if (const auto released = released_.find(code); down && released != released_.end())
        std::this_thread::sleep_until(released->second + kReleaseToPress);
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    XSync(display_, False);
    if (!down) released_[code] = std::chrono::steady_clock::now();
    return true;
}

bool XPerson::Down(const std::string& key) {
    return Key(key, true);
}
bool XPerson::Up(const std::string& key) {
    return Key(key, false);
}

bool XPerson::Tap(const std::string& key, int hold_ms) {
    if (!Down(key)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
    return Up(key);
}

void XPerson::MoveTo(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
}

bool XPerson::PointerAt(int* x, int* y) {
    if (!display_) return false;
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    return XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, x, y, &wx, &wy, &mask) == True;
}

void XPerson::Click(int button) {
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    XSync(display_, False);
}

namespace {

// The windows right inside `window`, bottom to top as the tree lists them; empty when
// the server cannot say.
std::vector<Window> Children(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return {};
    std::vector<Window> out(children, children + count);
    if (children) XFree(children);
    return out;
}

struct named_window_t {
    Window window;  // the program's own window
    Window frame;   // the top-level window holding it: a window manager's frame, or itself
    std::string name;
};

// The window's name; false when it has none.
bool NameOf(Display* display, Window window, std::string* name) {
    XTextProperty text{};
    if (!XGetWMName(display, window, &text) || !text.value) return false;
    *name = std::string(reinterpret_cast<const char*>(text.value), text.nitems);
    XFree(text.value);
    return true;
}

// The program's window below a window manager's frame: the one the manager marked
// with WM_STATE (a window embedded elsewhere, a tray icon, has none); 0 when none.
Window ClientWithin(Display* display, Window window, Atom wm_state) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    const bool managed = XGetWindowProperty(display, window, wm_state, 0, 0, False, AnyPropertyType, &type,
                                            &format, &count, &after, &value) == Success &&
                         type != None;
    if (value) XFree(value);
    if (managed) return window;
    for (const Window child : Children(display, window))
        if (const Window found = ClientWithin(display, child, wm_state)) return found;
    return 0;
}

// The named window a top-level window stands for: itself, or the program's window
// a window manager's frame holds; 0 when it has no name.
Window NamedWithin(Display* display, Window window, std::string* name) {
    if (NameOf(display, window, name)) return window;
    const Atom wm_state = XInternAtom(display, "WM_STATE", True);
    if (wm_state == None) return 0;
    const Window client = ClientWithin(display, window, wm_state);
    return client != 0 && NameOf(display, client, name) ? client : 0;
}

// The mapped top-level windows with a name, the topmost first (the tree lists them
// bottom to top).
std::vector<named_window_t> MappedWindows(Display* display) {
    std::vector<named_window_t> windows;
    const std::vector<Window> tops = Children(display, DefaultRootWindow(display));
    for (auto top = tops.rbegin(); top != tops.rend(); ++top) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, *top, &attributes) || attributes.map_state != IsViewable) continue;
        std::string name;
        if (const Window named = NamedWithin(display, *top, &name); named != 0)
            windows.push_back({named, *top, name});
    }
    return windows;
}

}  // namespace

std::vector<std::string> XPerson::WindowNames() {
    const expected_errors_t racing(display_);
    std::vector<std::string> names;
    for (const named_window_t& w : MappedWindows(display_)) names.push_back(w.name);
    return names;
}

bool XPerson::Focus(const std::string& name) {
    const expected_errors_t racing(display_);
    for (const named_window_t& w : MappedWindows(display_))
        if (w.name == name) {
            XRaiseWindow(display_, w.frame);
            XSetInputFocus(display_, w.window, RevertToParent, CurrentTime);
            XSync(display_, False);
            return true;
        }
    return false;
}

bool XPerson::AskToClose(const std::string& name) {
    const expected_errors_t racing(display_);
    for (const named_window_t& w : MappedWindows(display_))
        if (w.name == name) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w.window;
            e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(display_, w.window, False, NoEventMask, &e);
            XSync(display_, False);
            return true;
        }
    return false;
}

bool XPerson::DestroyWindow(const std::string& name) {
    const expected_errors_t racing(display_);
    const unsigned long window = WindowId(name);
    if (window != 0) DestroyWindowById(window);
    return window != 0;
}

unsigned long XPerson::WindowId(const std::string& name) {
    const expected_errors_t racing(display_);
    for (const named_window_t& w : MappedWindows(display_))
        if (w.name == name) return w.window;
    return 0;
}

void XPerson::DestroyWindowById(unsigned long window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

bool XPerson::KillClient(const std::string& name) {
    // A client that went meanwhile is no resource to kill.
    const expected_errors_t racing(display_, {BadWindow, BadDrawable, BadMatch, BadValue});
    for (const named_window_t& w : MappedWindows(display_))
        if (w.name == name) {
            XKillClient(display_, w.window);
            XSync(display_, False);
            return true;
        }
    return false;
}

bool XPerson::WindowRect(const std::string& name, int* x, int* y, int* width, int* height) {
    const expected_errors_t racing(display_);
    for (const named_window_t& w : MappedWindows(display_)) {
        XWindowAttributes attributes{};
        if (w.name != name || !XGetWindowAttributes(display_, w.window, &attributes)) continue;
        // On the screen: a window manager's frame holds the window at its own place.
        Window child = 0;
        if (!XTranslateCoordinates(display_, w.window, DefaultRootWindow(display_), 0, 0, x, y, &child))
            continue;
        *width = attributes.width;
        *height = attributes.height;
        return true;
    }
    return false;
}

bool XPerson::FocusAt(int x, int y) {
    const expected_errors_t racing(display_);
    const std::vector<Window> tops = Children(display_, DefaultRootWindow(display_));
    for (auto top = tops.rbegin(); top != tops.rend(); ++top) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display_, *top, &a) || a.map_state != IsViewable || x < a.x || y < a.y ||
            x >= a.x + a.width || y >= a.y + a.height)
            continue;
        XRaiseWindow(display_, *top);
        XSetInputFocus(display_, *top, RevertToParent, CurrentTime);
        XSync(display_, False);
        return true;
    }
    return false;
}

bool XPerson::PopupRect(unsigned long except, int* x, int* y, int* width, int* height) {
    const expected_errors_t racing(display_);
    const std::vector<Window> tops = Children(display_, DefaultRootWindow(display_));
    for (auto top = tops.rbegin(); top != tops.rend(); ++top) {
        XWindowAttributes a{};
        if (*top == except || !XGetWindowAttributes(display_, *top, &a) || a.map_state != IsViewable ||
            !a.override_redirect || a.width < 8 || a.height < 8)
            continue;
        *x = a.x;
        *y = a.y;
        *width = a.width;
        *height = a.height;
        return true;
    }
    return false;
}

namespace {

// The windows below `top`, all levels.
void Descendants(Display* display, Window top, std::vector<Window>& out) {
    for (const Window child : Children(display, top)) {
        out.push_back(child);
        Descendants(display, child, out);
    }
}

}  // namespace

int XPerson::ChildWindows(const std::string& name) {
    const expected_errors_t racing(display_);
    for (const named_window_t& w : MappedWindows(display_))
        if (w.name == name) {
            std::vector<Window> below;
            Descendants(display_, w.window, below);
            int mapped = 0;
            for (Window c : below) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display_, c, &attributes) && attributes.map_state == IsViewable)
                    ++mapped;
            }
            return mapped;
        }
    return -1;
}

std::vector<XPerson::child_rect_t> XPerson::ChildRects(const std::string& name) {
    std::vector<child_rect_t> rects;
    for (const named_window_t& w : MappedWindows(display_)) {
        if (w.name != name) continue;
        for (const Window child : Children(display_, w.window)) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display_, child, &a) && a.map_state == IsViewable)
                rects.push_back({a.x, a.y, a.width, a.height});
        }
        break;
    }
    return rects;
}

namespace {
// The window that holds the keyboard, and the topmost mapped window of that name (0
// when there is none).
std::pair<Window, Window> FocusAndWindow(Display* display, const std::string& name) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    for (const named_window_t& w : MappedWindows(display))
        if (w.name == name) return {focus, w.window};
    return {focus, 0};
}
}  // namespace

bool XPerson::FocusIsInside(const std::string& name) {
    const expected_errors_t racing(display_);
    const auto [focus, window] = FocusAndWindow(display_, name);
    if (!window) return false;
    std::vector<Window> below;
    Descendants(display_, window, below);
    return std::find(below.begin(), below.end(), focus) != below.end();
}

bool XPerson::FocusIsOn(const std::string& name) {
    const expected_errors_t racing(display_);
    const auto [focus, window] = FocusAndWindow(display_, name);
    return window && focus == window;
}

bool XPerson::Framed(const std::string& name) {
    const expected_errors_t racing(display_);
    for (const named_window_t& w : MappedWindows(display_)) {
        if (w.name != name) continue;
        const auto property = [&](const char* atom_name, std::vector<long>& out) {
            out.clear();
            const Atom atom = XInternAtom(display_, atom_name, True);
            if (atom == None) return;
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* value = nullptr;
            if (XGetWindowProperty(display_, w.window, atom, 0, 64, False, AnyPropertyType, &type, &format,
                                   &count, &after, &value) == Success &&
                value && format == 32)
                out.assign(reinterpret_cast<long*>(value), reinterpret_cast<long*>(value) + count);
            if (value) XFree(value);
        };
        std::vector<long> extents, state;
        property("_NET_FRAME_EXTENTS", extents);
        property("_NET_WM_STATE", state);
        const Atom above = XInternAtom(display_, "_NET_WM_STATE_ABOVE", True);
        return extents.size() == 4 && extents[2] > 0 &&
               std::find(state.begin(), state.end(), static_cast<long>(above)) == state.end();
    }
    return false;
}

bool XPerson::WindowManagerRunning() {
    return ManagerReady(display_);
}

platform::d3d::ArgbImage XPerson::Screen() {
    return display_ ? WindowPicture(display_, DefaultRootWindow(display_)) : platform::d3d::ArgbImage{};
}

}  // namespace x_input
