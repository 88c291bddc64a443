// A native child window that a page shows over one of its areas (the launcher's news
// page is one): the overlay keeps it placed over the area while the page is drawn,
// takes it off while a question stands over the page or when the page closes, and
// runs its events from the page's own loop, so that neither waits on the other.
#pragma once

#include "platform/window/window.h"

namespace platform::window {

class HostedView {
public:
    virtual ~HostedView() = default;

    // Shown over `area` (pixels of the page's SDL window, from its top left corner);
    // called on every frame the page is drawn.
    virtual void Place(void* sdl_window, const Rect& area) = 0;
    // Taken off the page's window (it may be placed again later).
    virtual void Hide() = 0;
    // Runs whatever its engine has ready, without waiting.
    virtual void RunEvents() = 0;
    // The page's window was clicked outside the view: the view gives up the keyboard.
    virtual void Blur() = 0;
    // A key of the page's own that reached the view: kVkReturn while the view does not
    // hold the keyboard, kVkEscape always; 0 for none. Each press is told once.
    virtual int TakePageKey() = 0;
};

}  // namespace platform::window
