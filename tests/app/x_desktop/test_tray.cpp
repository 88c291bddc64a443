/*
 * Plays the desktop's tray on the caller's thread. Start puts a small window at the screen's
 * corner, makes it the owner of the tray selection and announces it; WaitForDock then reads events
 * until an icon asks to dock and moves that icon into the window. IconSize, IconCount and Picture
 * ask the server for the outcome. While display_ is null, before Start or after Stop, the methods
 * that need the server give 0, false or an empty picture.
 */
#include "tests/app/x_desktop/test_tray.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/app/x_desktop/errors.h"
#include "tests/app/x_desktop/pictures.h"

namespace x_input {

TestTray::~TestTray() {
    Stop();
}

bool TestTray::Start(const std::string& display) {
    display_ = OpenWatched(display, "the tray");
    if (!display_) return false;
    const int screen = DefaultScreen(display_);
    const Window root = RootWindow(display_, screen);
    const Atom selection =
        XInternAtom(display_, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str(), False);
    if (XGetSelectionOwner(display_, selection) != None) return false;
    // On a 1280 × 720 screen the slot's corner is (1240, 680).
    x_ = DisplayWidth(display_, screen) - kSlot;
    y_ = DisplayHeight(display_, screen) - kSlot;
    XSetWindowAttributes attributes{};
    // Keeps a window manager from intercepting the map and placing the area elsewhere, which would
    // make x_ and y_ wrong.
    attributes.override_redirect = True;
    attributes.background_pixel = 0x404850;
    attributes.event_mask = SubstructureNotifyMask;
    window_ = XCreateWindow(display_, root, x_, y_, kSlot, kSlot, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display_, window_);
    // The selection belongs to this window, so it is given up when the connection closes and the
    // window goes.
    XSetSelectionOwner(display_, selection, window_, CurrentTime);
    // Icons already waiting for an area hear of this one on the root window.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = root;
    e.xclient.message_type = XInternAtom(display_, "MANAGER", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = static_cast<long>(selection);
    e.xclient.data.l[2] = static_cast<long>(window_);
    XSendEvent(display_, root, False, StructureNotifyMask, &e);
    XSync(display_, False);
    // Reading the owner back shows whether the claim held.
    return XGetSelectionOwner(display_, selection) == window_;
}

void TestTray::Stop() {
    CloseWatched(display_);
    display_ = nullptr;
    window_ = 0;
}

unsigned long TestTray::WaitForDock(int limit_ms) {
    // An icon is its program's to destroy at any time.
    const expected_errors_t racing(display_);
    if (!display_) return 0;
    const Atom opcode = XInternAtom(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        // Reads until a dock request turns up; other events are dropped. Later requests stay
        // queued for the next call, since each call takes in one icon.
        while (XPending(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
            // In a tray message the second value is the operation, 0 being a request to dock, and
            // the third is the icon's window.
            if (e.type != ClientMessage || e.xclient.message_type != opcode || e.xclient.data.l[1] != 0)
                continue;
            const Window icon = static_cast<Window>(e.xclient.data.l[2]);
            int width = kIconSize, height = kIconSize;
            if (by_hints_) {
                XSizeHints hints{};
                long supplied = 0;
                // A base size of 24 × 24 beside a least size of 16 × 16 gives 24 × 24; with
                // neither, the icon stays at one pixel.
                width = height = 1;
                if (XGetWMNormalHints(display_, icon, &hints, &supplied)) {
                    if (hints.flags & PBaseSize) {
                        width = hints.base_width, height = hints.base_height;
                    } else if (hints.flags & PMinSize) {
                        width = hints.min_width, height = hints.min_height;
                    }
                }
                // A size of 0 would be an X error and one above the slot would make the offsets
                // below negative, so 0 becomes 1 and 64 becomes 40.
                width = std::clamp(width, 1, static_cast<int>(kSlot));
                height = std::clamp(height, 1, static_cast<int>(kSlot));
            }
            // Centres the icon: 32 pixels in a slot of 40 leave 4 on each side.
            XReparentWindow(display_, icon, window_, (kSlot - width) / 2, (kSlot - height) / 2);
            XResizeWindow(display_, icon, static_cast<unsigned>(width), static_cast<unsigned>(height));
            XMapRaised(display_, icon);
            // By the time the caller gets the icon, the server has moved, sized and mapped it.
            XSync(display_, False);
            return icon;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

bool TestTray::IconSize(unsigned long icon, int* width, int* height) {
    // An icon is its program's to destroy at any time.
    const expected_errors_t racing(display_);
    if (!display_) return false;
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    // For a window already destroyed the call fails, and the caller's width and height stay as
    // they were.
    if (!XGetGeometry(display_, icon, &root, &x, &y, &w, &h, &border, &depth)) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

int TestTray::IconCount() {
    if (!display_) return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Docked icons are children of the area's window, so a destroyed one drops out of the count
    // without any bookkeeping here.
    if (!XQueryTree(display_, window_, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    return static_cast<int>(count);
}

void TestTray::IconCentre(int* x, int* y) const {
    *x = x_ + kSlot / 2;
    *y = y_ + kSlot / 2;
}

platform::d3d::ArgbImage TestTray::Picture() {
    if (!display_) return {};
    // What the screen shows there, the icon's own window included.
    platform::d3d::ArgbImage screen = WindowPicture(display_, DefaultRootWindow(display_));
    platform::d3d::ArgbImage out;
    // Also catches a failed shot, whose width and height are 0, so the copy below stays within the
    // screen's pixels.
    if (screen.width < static_cast<uint32_t>(x_ + kSlot) || screen.height < static_cast<uint32_t>(y_ + kSlot))
        return out;
    out.width = out.height = kSlot;
    for (int y = 0; y < kSlot; ++y)
        for (int x = 0; x < kSlot; ++x)
            out.pixels.push_back(
                screen.pixels[static_cast<size_t>(y_ + y) * screen.width + static_cast<size_t>(x_ + x)]);
    return out;
}

}  // namespace x_input
