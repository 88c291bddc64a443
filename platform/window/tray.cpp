/*
 * Keeps the shown tray icons in one list and links them to the desktop's side. AddTrayIcon docks
 * an icon and lists it; PumpTrayIcons then reads the events of each listed icon, and Tell turns
 * them into messages posted to the owner window. An icon whose area went away stays listed, so
 * that a later docking can still be reported.
 */
#include "platform/window/tray.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/os/debug_output.h"
#include "platform/window/desktop/desktop.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"

namespace platform::window {

namespace tray_local {

void TraySay(const std::string& text) {
    os::DebugOutput(("Tray: " + text + "\n").c_str());
}

// The picture in spec is read through a pointer held by x's drawing callback. Members are
// destroyed in reverse order, so x must stay declared after spec.
struct icon_t {
    TrayIcon spec;
    std::unique_ptr<desktop::tray_icon_t> x;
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

void PostToOwner(const icon_t& icon, intptr_t what) {
    PostMessage(icon.spec.owner, icon.spec.callback_message, icon.spec.id, what);
}

void Tell(const icon_t& icon, desktop::tray_icon_t::event_t event) {
    using event_t = desktop::tray_icon_t::event_t;
    switch (event) {
        case event_t::LeftUp:
            PostToOwner(icon, kWmLButtonUp);
            break;
        case event_t::RightUp:
            PostToOwner(icon, kWmRButtonUp);
            break;
        case event_t::AreaLost:
            TraySay("the notification area went away");
            PostToOwner(icon, kTrayIconLost);
            break;
        // Both changes are logged, but the owner gets only kTrayIconDocked, as the icon is already
        // back in an area.
        case event_t::AreaLostRedocked:
            TraySay("the notification area went away");
            [[fallthrough]];
        case event_t::Docked:
            TraySay("docked into a new notification area");
            PostToOwner(icon, kTrayIconDocked);
            break;
    }
}

}  // namespace tray_local

using namespace tray_local;

bool AddTrayIcon(const TrayIcon& spec) {
    // The old icon goes first, so when docking the new one fails, neither is left.
    RemoveTrayIcon(spec.owner, spec.id);
    // Only a desktop the game's windows are on has an area the player sees.
    if (!spec.owner) return false;
    auto icon = std::make_unique<icon_t>();
    icon->spec = spec;
    // The record is on the heap: moving its unique_ptr into the list leaves this address valid.
    const IconPicture* picture = &icon->spec.picture;  // the record outlives the desktop's icon
    icon->x = desktop::Desktop().OpenTrayIcon(
        spec.tip, [picture](unsigned side) { return detail::TrayIconSquare(*picture, side); });
    if (!icon->x) return false;
    if (!icon->x->Dock()) {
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

namespace detail {

std::vector<uint32_t> TrayIconSquare(const IconPicture& picture, unsigned side) {
    const IconPicture& p = picture;
    // An empty result also covers a zero side, which the scaling below would divide by.
    if (side == 0 || p.width == 0 || p.height == 0 || p.argb.size() != size_t{p.width} * p.height) return {};
    std::vector<uint32_t> square(size_t{side} * side);
    // Each row of the square from one row of the picture, each column from one column:
    // never a pixel of the next row.
    for (unsigned y = 0; y < side; ++y) {
        // Rounding down keeps the index inside the picture: for 32 rows drawn at side 22, the last
        // row, 21, reads row 21 * 32 / 22 = 30.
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
        // Only the address is compared here, since a removed icon's record is already freed and
        // must not be read.
        if (std::none_of(all.begin(), all.end(), [icon](const auto& p) { return p.get() == icon; })) continue;
        for (const auto event : icon->x->Pump()) Tell(*icon, event);
    }
}

bool TrayIconsShown() {
    return !TrayIconList().empty();
}

}  // namespace detail

}  // namespace platform::window
