// The launcher's settings page (dialog 129) opened on its own, as the launcher's tab
// lays it out and drives it, for tests that look at the page without the launcher.
#pragma once

#include "app/screen_page.h"
#include "platform/window/overlay/dialog_page.h"

namespace testing_support {

// Opens the page in the owner's window, or a window of its own without one.
inline void ShowScreenSettingsPage(platform::window::Window* owner = nullptr) {
    namespace pw = platform::window;
    pw::DialogPage page(129, {});
    quenlow::app::LayoutScreenSettingsPage(page);
    const pw::PageEvents events = quenlow::app::ScreenSettingsPageEvents();
    pw::PageTabs caption;
    caption.caption = "環境設定";
    pw::RunDialogPage(page, events, owner, &caption);
}

}  // namespace testing_support
