// The desktop's notification area, played by the test, for the game's tray icon.
#pragma once

#include <string>

#include "platform/d3d/pixels.h"

struct _XDisplay;

namespace x_input {

// The desktop's notification area, played by the test: it owns the screen's tray
// selection, announces itself, and takes in the icons that ask to dock (XEmbed),
// each at 32 × 32 in a row at the screen's bottom right. Its end (Stop or the
// destructor) closes its connection, so its window and the icons in it go.
class TestTray {
public:
    static constexpr int kSlot = 40, kIconSize = 32;
    TestTray() = default;
    ~TestTray();
    TestTray(const TestTray&) = delete;
    TestTray& operator=(const TestTray&) = delete;

    // Takes the selection on the display; false when it cannot connect or another owns it.
    bool Start(const std::string& display);
    void Stop();
    // Waits up to `limit_ms` for a dock request and takes the icon in; the icon's
    // window, 0 when none asked.
    unsigned long WaitForDock(int limit_ms);
    // From now on icons are sized as an embedding socket sizes them, by what their size
    // hints ask for (the base size, else the least size; one pixel when they ask for
    // nothing), not at kIconSize.
    void SizeIconsByTheirHints() { by_hints_ = true; }
    // The icon window's size now; false when it has none.
    bool IconSize(unsigned long icon, int* width, int* height);
    // The icons docked in the area now.
    int IconCount();
    // The middle of the area's first slot on the screen.
    void IconCentre(int* x, int* y) const;
    // The area as the screen shows it (ARGB, kSlot × kSlot).
    platform::d3d::ArgbImage Picture();

private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    int x_ = 0, y_ = 0;
    bool by_hints_ = false;
};

}  // namespace x_input
