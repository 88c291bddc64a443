#include "platform/window/desktop/tray_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>

namespace platform::window::x11 {

namespace {

// The system tray protocol's request and XEmbed's flag that asks the area to map us.
constexpr long kRequestDock = 0;
constexpr long kXembedMapped = 1;
// Until the area gives the icon its size.
constexpr unsigned kFirstSize = 22;

// A channel of eight bits placed where the visual's mask says.
unsigned long PlaceChannel(uint32_t channel, unsigned long visual_mask) {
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
}

}  // namespace

std::unique_ptr<tray_icon_t> tray_icon_t::Open(std::string tip, square_t square) {
    display_t* display = OpenDisplay();
    if (!display) return nullptr;
    std::unique_ptr<tray_icon_t> icon(new tray_icon_t);
    icon->tip_ = std::move(tip);
    icon->square_ = std::move(square);
    icon->display_ = display;
    icon->width_ = icon->height_ = kFirstSize;
    Display* d = display;
    error_scope_t scope(d);
    const int screen = DefaultScreen(d);
    icon->root_ = RootWindow(d, screen);
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    icon->selection_ = XInternAtom(d, selection.c_str(), False);
    icon->opcode_ = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
    icon->manager_atom_ = XInternAtom(d, "MANAGER", False);
    icon->xembed_info_ = XInternAtom(d, "_XEMBED_INFO", False);
    icon->net_wm_name_ = XInternAtom(d, "_NET_WM_NAME", False);
    icon->utf8_ = XInternAtom(d, "UTF8_STRING", False);
    // A new area's announcement comes to the root window.
    XSelectInput(d, icon->root_, StructureNotifyMask);
    return icon;
}

tray_icon_t::~tray_icon_t() {
    if (!display_) return;
    {
        error_scope_t scope(display_);
        if (window_) XDestroyWindow(display_, window_);
    }
    CloseDisplay(display_);
}

// The icon's pixels in the server's format: the square the icon asks for, centred in
// its window, and a one-bit mask of its opaque pixels so that the area's own
// background shows around it.
void tray_icon_t::Draw() {
    if (!window_) return;
    Display* d = display_;
    const unsigned w = width_, h = height_, side = std::min(w, h);
    const std::vector<uint32_t> square = square_ ? square_(side) : std::vector<uint32_t>{};
    if (square.size() != size_t{side} * side || square.empty()) return;
    const unsigned left = (w - side) / 2, top = (h - side) / 2;
    Visual* visual = DefaultVisual(d, DefaultScreen(d));
    const int depth = DefaultDepth(d, DefaultScreen(d));
    XImage* image =
        XCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr, side, side, 32, 0);
    if (!image) return;
    image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line) * side, 1));
    const size_t mask_line = (side + 7) / 8;
    std::vector<char> mask(mask_line * side, 0);
    // The image's pixels are the square's, no more.
    for (size_t i = 0; i < square.size(); ++i) {
        const unsigned x = static_cast<unsigned>(i % side), y = static_cast<unsigned>(i / side);
        const uint32_t c = square[i];
        if ((c >> 24) < 0x80) continue;
        XPutPixel(image, static_cast<int>(x), static_cast<int>(y),
                  PlaceChannel((c >> 16) & 0xFF, visual->red_mask) |
                      PlaceChannel((c >> 8) & 0xFF, visual->green_mask) |
                      PlaceChannel(c & 0xFF, visual->blue_mask));
        mask[y * mask_line + x / 8] = static_cast<char>(mask[y * mask_line + x / 8] | (1 << (x % 8)));
    }
    const Pixmap clip = XCreateBitmapFromData(d, window_, mask.data(), side, side);
    GC gc = XCreateGC(d, window_, 0, nullptr);
    XSetClipMask(d, gc, clip);
    XSetClipOrigin(d, gc, static_cast<int>(left), static_cast<int>(top));
    XClearWindow(d, window_);
    XPutImage(d, window_, gc, image, 0, 0, static_cast<int>(left), static_cast<int>(top), side, side);
    XFreeGC(d, gc);
    XFreePixmap(d, clip);
    XDestroyImage(image);  // frees the pixels too
    XFlush(d);
}

// Makes the icon's window when it has none: the area takes it in and maps it.
void tray_icon_t::MakeWindow() {
    if (window_) return;
    Display* d = display_;
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = ParentRelative;
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask;
    window_ = XCreateWindow(d, root_, 0, 0, width_, height_, 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixmap | CWEventMask, &attributes);
    width_ = height_ = kFirstSize;
    XStoreName(d, window_, tip_.c_str());
    XChangeProperty(d, window_, net_wm_name_, utf8_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(tip_.data()), static_cast<int>(tip_.size()));
    XClassHint hint{const_cast<char*>("tray"), const_cast<char*>("quenlow")};
    XSetClassHint(d, window_, &hint);
    // An area that sizes its icons by what they ask for (an embedding socket reads the
    // size hints) would otherwise give the icon a single column of pixels.
    XSizeHints size{};
    size.flags = PMinSize | PBaseSize;
    size.min_width = size.base_width = static_cast<int>(kFirstSize);
    size.min_height = size.base_height = static_cast<int>(kFirstSize);
    XSetWMNormalHints(d, window_, &size);
    const long info[2] = {0, kXembedMapped};
    XChangeProperty(d, window_, xembed_info_, xembed_info_, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);
}

bool tray_icon_t::Dock() {
    Display* d = display_;
    error_scope_t scope(d);
    manager_ = XGetSelectionOwner(d, selection_);
    if (!manager_) return false;
    // Its end is heard as the destruction of its window.
    XSelectInput(d, manager_, StructureNotifyMask);
    MakeWindow();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = manager_;
    e.xclient.message_type = opcode_;
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = kRequestDock;
    e.xclient.data.l[2] = static_cast<long>(window_);
    XSendEvent(d, manager_, False, NoEventMask, &e);
    if (scope.Errors()) {
        manager_ = 0;
        return false;
    }
    return true;
}

bool tray_icon_t::LoseArea() {
    manager_ = 0;
    // A window the area kept in its save set comes back to the root and is mapped
    // there; a new one is made for the next area instead.
    if (window_) {
        XDestroyWindow(display_, window_);
        window_ = 0;
    }
    // Another may have taken the selection already; then the icon goes there at once.
    return Dock();
}

// One event of the icon's connection.
void tray_icon_t::Handle(const void* event, std::vector<event_t>& out) {
    const XEvent& e = *static_cast<const XEvent*>(event);
    switch (e.type) {
        case Expose:
            if (e.xexpose.window == window_ && e.xexpose.count == 0) Draw();
            break;
        case ConfigureNotify:
            if (e.xconfigure.window == window_ && (static_cast<unsigned>(e.xconfigure.width) != width_ ||
                                                   static_cast<unsigned>(e.xconfigure.height) != height_)) {
                width_ = static_cast<unsigned>(std::max(1, e.xconfigure.width));
                height_ = static_cast<unsigned>(std::max(1, e.xconfigure.height));
                Draw();
            }
            break;
        case ButtonRelease:
            if (e.xbutton.window != window_) break;
            if (e.xbutton.button == Button1) out.push_back(event_t::LeftUp);
            if (e.xbutton.button == Button3) out.push_back(event_t::RightUp);
            break;
        case DestroyNotify:
            // An area that ends may take the icon's window with it.
            if (e.xdestroywindow.window == window_) window_ = 0;
            if (e.xdestroywindow.window == manager_)
                out.push_back(LoseArea() ? event_t::AreaLostRedocked : event_t::AreaLost);
            break;
        case ClientMessage:
            // A new area announces itself on the root window.
            if (e.xclient.window == root_ && e.xclient.message_type == manager_atom_ &&
                static_cast<Atom>(e.xclient.data.l[1]) == selection_ && !manager_ && Dock())
                out.push_back(event_t::Docked);
            break;
        default:
            break;
    }
}

std::vector<tray_icon_t::event_t> tray_icon_t::Pump() {
    std::vector<event_t> out;
    error_scope_t scope(display_);
    while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        Handle(&e, out);
    }
    return out;
}

}  // namespace platform::window::x11
