#include "platform/window/tray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/os/debug_output.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/window_internal.h"
#include "platform/window/x11.h"

namespace platform::window {

namespace tray_local {

// The system tray protocol's request and XEmbed's flag that asks the area to map us.
constexpr long kRequestDock = 0;
constexpr long kXembedMapped = 1;
// Until the area gives the icon its size.
constexpr unsigned kFirstSize = 22;

void TraySay(const std::string& text) {
    os::DebugOutput(("Tray: " + text + "\n").c_str());
}

struct icon_t {
    TrayIcon spec;
    Display* display = nullptr;
    ::Window root = 0;
    ::Window manager = 0;  // the area's window, 0 while none
    ::Window window = 0;   // the icon's window, 0 while it does not exist
    unsigned width = kFirstSize, height = kFirstSize;
    Atom selection = 0, opcode = 0, manager_atom = 0, xembed_info = 0, net_wm_name = 0, utf8 = 0;

    ~icon_t() {
        if (!display) return;
        {
            x11::error_scope_t scope(display);
            if (window) XDestroyWindow(display, window);
        }
        x11::CloseDisplay(display);
    }
};

std::vector<std::unique_ptr<icon_t>>& TrayIconList() {
    static std::vector<std::unique_ptr<icon_t>> icons;
    return icons;
}

icon_t* FindIcon(Window* owner, uint32_t id) {
    for (auto& icon : TrayIconList())
        if (icon->spec.owner == owner && icon->spec.id == id) return icon.get();
    return nullptr;
}

// The icon's pixels in the server's format: the picture scaled (nearest pixel) into
// the largest centred square, and a one-bit mask of its opaque pixels so that the
// area's own background shows around it.
void DrawIcon(icon_t& icon) {
    if (!icon.window) return;
    Display* d = icon.display;
    const unsigned w = icon.width, h = icon.height, side = std::min(w, h);
    const std::vector<uint32_t> square = detail::TrayIconSquare(icon.spec.picture, side);
    if (square.empty()) return;
    const unsigned left = (w - side) / 2, top = (h - side) / 2;
    Visual* visual = DefaultVisual(d, DefaultScreen(d));
    const int depth = DefaultDepth(d, DefaultScreen(d));
    XImage* image =
        XCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr, side, side, 32, 0);
    if (!image) return;
    image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line) * side, 1));
    const size_t mask_line = (side + 7) / 8;
    std::vector<char> mask(mask_line * side, 0);
    // A channel of eight bits placed where the visual's mask says.
    const auto place = [](uint32_t channel, unsigned long visual_mask) {
        unsigned long shifted = visual_mask;
        int shift = 0;
        while (shifted && !(shifted & 1)) {
            shifted >>= 1;
            ++shift;
        }
        int bits = 0;
        while (shifted & 1) {
            shifted >>= 1;
            ++bits;
        }
        return bits >= 8 ? static_cast<unsigned long>(channel) << (shift + bits - 8)
                         : static_cast<unsigned long>(channel >> (8 - bits)) << shift;
    };
    // The image's pixels are the square's, no more.
    for (size_t i = 0; i < square.size(); ++i) {
        const unsigned x = static_cast<unsigned>(i % side), y = static_cast<unsigned>(i / side);
        const uint32_t c = square[i];
        if ((c >> 24) < 0x80) continue;
        XPutPixel(image, static_cast<int>(x), static_cast<int>(y),
                  place((c >> 16) & 0xFF, visual->red_mask) | place((c >> 8) & 0xFF, visual->green_mask) |
                      place(c & 0xFF, visual->blue_mask));
        mask[y * mask_line + x / 8] = static_cast<char>(mask[y * mask_line + x / 8] | (1 << (x % 8)));
    }
    const Pixmap clip = XCreateBitmapFromData(d, icon.window, mask.data(), side, side);
    GC gc = XCreateGC(d, icon.window, 0, nullptr);
    XSetClipMask(d, gc, clip);
    XSetClipOrigin(d, gc, static_cast<int>(left), static_cast<int>(top));
    XClearWindow(d, icon.window);
    XPutImage(d, icon.window, gc, image, 0, 0, static_cast<int>(left), static_cast<int>(top), side, side);
    XFreeGC(d, gc);
    XFreePixmap(d, clip);
    XDestroyImage(image);  // frees the pixels too
    XFlush(d);
}

// Makes the icon's window when it has none: the area takes it in and maps it.
void MakeIconWindow(icon_t& icon) {
    if (icon.window) return;
    Display* d = icon.display;
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = ParentRelative;
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask;
    icon.window = XCreateWindow(d, icon.root, 0, 0, icon.width, icon.height, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    icon.width = icon.height = kFirstSize;
    const std::string& tip = icon.spec.tip;
    XStoreName(d, icon.window, tip.c_str());
    XChangeProperty(d, icon.window, icon.net_wm_name, icon.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(tip.data()), static_cast<int>(tip.size()));
    XClassHint hint{const_cast<char*>("tray"), const_cast<char*>("quenlow")};
    XSetClassHint(d, icon.window, &hint);
    // An area that sizes its icons by what they ask for (an embedding socket reads the
    // size hints) would otherwise give the icon a single column of pixels.
    XSizeHints size{};
    size.flags = PMinSize | PBaseSize;
    size.min_width = size.base_width = static_cast<int>(kFirstSize);
    size.min_height = size.base_height = static_cast<int>(kFirstSize);
    XSetWMNormalHints(d, icon.window, &size);
    const long info[2] = {0, kXembedMapped};
    XChangeProperty(d, icon.window, icon.xembed_info, icon.xembed_info, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);
}

// Asks the area that owns the tray selection now to take the icon in; false when no
// area runs or the request could not reach it.
bool DockIcon(icon_t& icon) {
    Display* d = icon.display;
    icon.manager = XGetSelectionOwner(d, icon.selection);
    if (!icon.manager) return false;
    // Its end is heard as the destruction of its window.
    x11::error_scope_t scope(d);
    XSelectInput(d, icon.manager, StructureNotifyMask);
    MakeIconWindow(icon);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = icon.manager;
    e.xclient.message_type = icon.opcode;
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = kRequestDock;
    e.xclient.data.l[2] = static_cast<long>(icon.window);
    XSendEvent(d, icon.manager, False, NoEventMask, &e);
    if (scope.Errors()) {
        icon.manager = 0;
        return false;
    }
    return true;
}

void PostToOwner(icon_t& icon, intptr_t what) {
    PostMessage(icon.spec.owner, icon.spec.callback_message, icon.spec.id, what);
}

// The area went away: the icon waits for the next one.
void LoseArea(icon_t& icon) {
    icon.manager = 0;
    TraySay("the notification area went away");
    // A window the area kept in its save set comes back to the root and is mapped
    // there; a new one is made for the next area instead.
    if (icon.window) {
        XDestroyWindow(icon.display, icon.window);
        icon.window = 0;
    }
    // Another may have taken the selection already; then the icon goes there at once.
    if (DockIcon(icon)) {
        TraySay("docked into a new notification area");
        PostToOwner(icon, kTrayIconDocked);
        return;
    }
    PostToOwner(icon, kTrayIconLost);
}

// One event of the icon's connection.
void HandleEvent(icon_t& icon, const XEvent& e) {
    switch (e.type) {
        case Expose:
            if (e.xexpose.window == icon.window && e.xexpose.count == 0) DrawIcon(icon);
            break;
        case ConfigureNotify:
            if (e.xconfigure.window == icon.window &&
                (static_cast<unsigned>(e.xconfigure.width) != icon.width ||
                 static_cast<unsigned>(e.xconfigure.height) != icon.height)) {
                icon.width = static_cast<unsigned>(std::max(1, e.xconfigure.width));
                icon.height = static_cast<unsigned>(std::max(1, e.xconfigure.height));
                DrawIcon(icon);
            }
            break;
        case ButtonRelease:
            if (e.xbutton.window != icon.window) break;
            if (e.xbutton.button == Button1) PostToOwner(icon, kWmLButtonUp);
            if (e.xbutton.button == Button3) PostToOwner(icon, kWmRButtonUp);
            break;
        case DestroyNotify:
            // An area that ends may take the icon's window with it.
            if (e.xdestroywindow.window == icon.window) icon.window = 0;
            if (e.xdestroywindow.window == icon.manager) LoseArea(icon);
            break;
        case ClientMessage:
            // A new area announces itself on the root window.
            if (e.xclient.window == icon.root && e.xclient.message_type == icon.manager_atom &&
                static_cast<Atom>(e.xclient.data.l[1]) == icon.selection && !icon.manager) {
                if (DockIcon(icon)) {
                    TraySay("docked into a new notification area");
                    PostToOwner(icon, kTrayIconDocked);
                }
            }
            break;
        default:
            break;
    }
}

}  // namespace tray_local

using namespace tray_local;

bool AddTrayIcon(const TrayIcon& spec) {
    RemoveTrayIcon(spec.owner, spec.id);
    // Only a desktop the game's windows are on has an area the player sees.
    if (!spec.owner || !x11::VideoIsX11()) return false;
    auto icon = std::make_unique<icon_t>();
    icon->spec = spec;
    icon->display = x11::OpenDisplay();
    if (!icon->display) return false;
    Display* d = icon->display;
    x11::error_scope_t scope(d);
    const int screen = DefaultScreen(d);
    icon->root = RootWindow(d, screen);
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    icon->selection = XInternAtom(d, selection.c_str(), False);
    icon->opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
    icon->manager_atom = XInternAtom(d, "MANAGER", False);
    icon->xembed_info = XInternAtom(d, "_XEMBED_INFO", False);
    icon->net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
    icon->utf8 = XInternAtom(d, "UTF8_STRING", False);
    // A new area's announcement comes to the root window.
    XSelectInput(d, icon->root, StructureNotifyMask);
    if (!DockIcon(*icon)) {
        TraySay("no notification area answers");
        return false;
    }
    TraySay("docked into the notification area");
    TrayIconList().push_back(std::move(icon));
    return true;
}

bool RemoveTrayIcon(Window* owner, uint32_t id) {
    icon_t* icon = FindIcon(owner, id);
    if (!icon) return false;
    std::erase_if(TrayIconList(), [icon](const std::unique_ptr<icon_t>& p) { return p.get() == icon; });
    TraySay("icon removed");
    return true;
}

bool TrayIconDocked(Window* owner, uint32_t id) {
    const icon_t* icon = FindIcon(owner, id);
    return icon && icon->manager != 0;
}

namespace detail {

std::vector<uint32_t> TrayIconSquare(const IconPicture& picture, unsigned side) {
    const IconPicture& p = picture;
    if (side == 0 || p.width == 0 || p.height == 0 || p.argb.size() != size_t{p.width} * p.height) return {};
    std::vector<uint32_t> square(size_t{side} * side);
    // Each row of the square from one row of the picture, each column from one column:
    // never a pixel of the next row.
    for (unsigned y = 0; y < side; ++y) {
        const uint32_t* row = p.argb.data() + size_t{y * p.height / side} * p.width;
        for (unsigned x = 0; x < side; ++x) square[size_t{y} * side + x] = row[x * p.width / side];
    }
    return square;
}

void PumpTrayIcons() {
    // A message handled here may remove icons: walk a copy of the list.
    std::vector<icon_t*> icons;
    for (auto& icon : TrayIconList()) icons.push_back(icon.get());
    for (icon_t* icon : icons) {
        const auto& all = TrayIconList();
        if (std::none_of(all.begin(), all.end(), [icon](const auto& p) { return p.get() == icon; })) continue;
        x11::error_scope_t scope(icon->display);
        while (XPending(icon->display)) {
            XEvent e;
            XNextEvent(icon->display, &e);
            HandleEvent(*icon, e);
        }
    }
}

bool TrayIconsShown() {
    return !TrayIconList().empty();
}

}  // namespace detail

}  // namespace platform::window
