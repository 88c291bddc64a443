// An icon in the X display's notification area (the freedesktop system tray): a small
// window of the icon's own, on a connection of its own, that the area's program takes
// in (XEmbed). The window layer's icons (tray.h) are drawn and heard through it.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/desktop/desktop.h"
#include "platform/window/desktop/x11.h"

namespace platform::window::x11 {

class tray_icon_t final : public desktop::tray_icon_t {
public:
    // Opens the icon's connection to the default display; null when none answers.
    static std::unique_ptr<tray_icon_t> Open(std::string tip, square_t square);
    ~tray_icon_t() override;
    tray_icon_t(const tray_icon_t&) = delete;
    tray_icon_t& operator=(const tray_icon_t&) = delete;

    // Asks the area that owns the tray selection now to take the icon in; false when no
    // area runs or the request could not reach it.
    bool Dock() override;
    // Reads what the icon's connection holds, without waiting.
    std::vector<event_t> Pump() override;

private:
    tray_icon_t() = default;
    void Draw();
    void MakeWindow();
    // The area's window went away: none any more; true when another took it in at once.
    bool LoseArea();
    void Handle(const void* event, std::vector<event_t>& out);

    std::string tip_;
    square_t square_;
    display_t* display_ = nullptr;
    unsigned long root_ = 0;
    unsigned long manager_ = 0;  // the area's window, 0 while none
    unsigned long window_ = 0;   // the icon's window, 0 while it does not exist
    unsigned width_ = 0, height_ = 0;
    unsigned long selection_ = 0, opcode_ = 0, manager_atom_ = 0, xembed_info_ = 0, net_wm_name_ = 0,
                  utf8_ = 0;
};

}  // namespace platform::window::x11
