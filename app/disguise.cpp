/*
 * Builds, swaps and ends the screen that stands in for the game, holding the one in force in
 * `g_active`. Construction saves the volume, title and icon before changing them and destruction
 * puts them back, so ending a disguise is just destroying it. BeginDisguise works as a toggle:
 * with one active it asks and ends it, otherwise it starts the chosen kind and falls back to
 * black. For the hidden window, the icon's messages enter through FilterMessage, which posts
 * commands to the main window or opens a menu.
 */
#include "app/disguise.h"

#include <memory>

#include "app/dialog_mode.h"
#include "app/disguise_icons.h"
#include "app/editor_disguise.h"
#include "app/input_link.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "app/shell_state.h"
#include "app/sound_link.h"
#include "olib/module_info.h"
#include "olib/trace.h"
#include "platform/d3d/device.h"
#include "platform/window/cursor.h"
#include "platform/window/menu.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/overlay/overlay.h"
#include "platform/window/tray.h"
#include "platform/window/window.h"
#include "sound/direct_sound.h"

namespace quenlow::app {

namespace disguise_local {

std::unique_ptr<disguise_t> g_active;

}  // namespace disguise_local

disguise_t::disguise_t(const char* title, int icon) {
    namespace pw = platform::window;
    // Read before the mute below, or the destructor would restore silence.
    saved_master_ = ::DirectSound::GetMasterVolume();
    // Null leaves the title bar alone, as the hidden window does; an empty string is a real title,
    // which the black screen uses to blank the bar.
    if (title && g_main_window) {
        has_title_ = true;
        title_ = title;
        saved_title_ = pw::WindowTitle(g_main_window);
        pw::SetTitle(g_main_window, title_);
    }
    if (g_main_window) {
        has_icon_ = true;
        saved_icon_ = pw::WindowIcon(g_main_window);
        pw::SetWindowIcon(g_main_window, DisguiseIcon(icon ? icon : kIconDisguise));
    }
    ::DirectSound::SetMasterVolume(-10000);
    PauseMusic(true);
}

// A derived destructor runs first, so a hidden window is shown again before its sound, icon and
// title return. Volume and music come back even when there is no main window.
disguise_t::~disguise_t() {
    namespace pw = platform::window;
    ::DirectSound::SetMasterVolume(saved_master_);
    PauseMusic(false);
    if (has_icon_ && g_main_window) pw::SetWindowIcon(g_main_window, saved_icon_);
    if (has_title_ && g_main_window) pw::SetTitle(g_main_window, saved_title_);
}

intptr_t disguise_t::FilterMessage(platform::window::Window*, uint32_t, uintptr_t, intptr_t) {
    return 1;
}

int disguise_t::Ask(platform::window::Window* owner, const char* text, const char* caption) {
    namespace pw = platform::window;
    std::string shown = caption ? caption : has_title_ ? title_ : GetFileDescription();
    EnableDialogBox(true);
    const int answer =
        pw::MessageBox(owner ? owner : g_main_window, text, shown, pw::kMbYesNo | pw::kMbDefButton2);
    EnableDialogBox(false);
    // Every answer but Yes becomes No, so an answer outside the two still keeps the disguise.
    return answer == pw::kIdYes ? pw::kIdYes : pw::kIdNo;
}

int disguise_t::ConfirmRestore(platform::window::Window* owner, const char* caption) {
    // Where no confirmation is needed, the `&&` skips the question and the result is 0, go back.
    return NeedsConfirmation() && Ask(owner, "戻しますか？", caption) == platform::window::kIdNo ? 1 : 0;
}

int disguise_t::ConfirmQuit(platform::window::Window* owner, const char* caption) {
    return NeedsConfirmation() && Ask(owner, "終了しますか？", caption) == platform::window::kIdNo ? 1 : 0;
}

bool disguise_t::DrawFrame(platform::d3d::Device* device) {
    namespace d3d = platform::d3d;
    if (device) device->Clear(0, nullptr, d3d::kClearTarget, 0xff000000u, 1.0f, 0);
    return true;
}

// ---- the icon in the notification area ------------------------------------------------------------

namespace disguise_local {

// The tip holds 127 characters at most (UTF-8 text, cut between characters).
std::string TipText(const std::string& text) {
    constexpr size_t kTipCharacters = 127;
    size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a character and aren't counted. The post-increment makes
    // the test true at the start of character 128, so the cut at `i` keeps 127 whole characters; a
    // shorter text is returned uncut.
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == kTipCharacters)
            return text.substr(0, i);
    return text;
}

// No area came back in time: the window shows again, or the game would stay lost.
void OnAreaGone(platform::window::Window* window, uint32_t, uintptr_t id, uint32_t) {
    platform::window::KillTimer(window, id);
    // The disguise may have ended or changed kind while the timer ran; a null `g_active` also
    // fails the cast.
    if (!dynamic_cast<hide_disguise_t*>(g_active.get())) return;
    EndDisguise();
    g_shell.paused = 0;
    RefreshInput();
}

}  // namespace disguise_local

hide_disguise_t::hide_disguise_t() : disguise_t(nullptr, 0) {
    namespace pw = platform::window;
    window_hidden_ = true;
    // NeedsConfirmation reads this: a window hidden from full screen comes back or quits without a
    // question, one hidden from windowed mode asks.
    was_full_screen_ = !g_shell.windowed;
    if (!g_main_window) return;
    pw::ShowWindow(g_main_window, pw::kSwHide);
    pw::TrayIcon icon;
    icon.owner = g_main_window;
    icon.id = kTrayIconId;
    icon.callback_message = kMsgTrayIcon;
    icon.picture = DisguiseIcon(kIconDisguise);
    icon.tip = disguise_local::TipText(GetFileDescription());
    tray_shown_ = pw::AddTrayIcon(icon);
}

hide_disguise_t::~hide_disguise_t() {
    namespace pw = platform::window;
    if (!g_main_window) return;
    // The timer goes first, so that a wait for an area can't outlive the disguise it was started
    // for.
    pw::KillTimer(g_main_window, kTrayLostTimerId);
    // OnRightClick clears the flag on quitting, which leaves the window hidden through this
    // destructor.
    if (window_hidden_)
        pw::ShowWindow(g_main_window, pw::IsMinimized(g_main_window) ? pw::kSwRestore : pw::kSwShow);
    if (tray_shown_) pw::RemoveTrayIcon(g_main_window, kTrayIconId);
}

int hide_disguise_t::DeactivateShowCommand(int) const {
    return platform::window::kSwHide;
}

intptr_t hide_disguise_t::FilterMessage(platform::window::Window*, uint32_t message, uintptr_t,
                                        intptr_t lparam) {
    namespace pw = platform::window;
    // The menu's loop may read the icon's next clicks: they pass unhandled.
    struct depth_t {
        explicit depth_t(int32_t& d) : depth(d) { ++depth; }
        ~depth_t() { --depth; }
        int32_t& depth;
    } depth(depth_);
    // The guard has already counted this call, so the outermost sees 1; a click read inside the
    // menu's loop sees 2 and passes, which prevents a second menu.
    if (message != kMsgTrayIcon || depth_ != 1) return 1;
    switch (lparam) {
        case pw::kWmLButtonUp:
            // Posted, not sent: going back ends this disguise, which must not happen
            // while its own filter runs.
            pw::PostMessage(g_main_window, pw::kWmCommand, kCommandDisguise, 0);
            return 0;
        case pw::kWmRButtonUp:
            OnRightClick();
            return 0;
        case pw::kTrayIconLost:
            pw::SetTimer(g_main_window, kTrayLostTimerId, kTrayLostWaitMs, disguise_local::OnAreaGone);
            return 0;
        case pw::kTrayIconDocked:
            // The game's word that the window will not come back for want of an area.
            if (pw::KillTimer(g_main_window, kTrayLostTimerId))
                WriteTraceLine("the icon is in a notification area again: no more waiting for one");
            return 0;
        default:
            return 1;
    }
}

void hide_disguise_t::OnRightClick() {
    namespace pw = platform::window;
    pw::Menu menu;
    pw::Menu* popup = menu.AppendPopup("タスクトレイ右クリックメニュー");
    popup->AppendItem(kCommandTrayRestore, "元に戻す(&R)");
    popup->AppendItem(kCommandTrayQuit, "終了(&X)");
    int32_t x = 0, y = 0;
    pw::GetCursorScreenPos(&x, &y);
    EnableDialogBox(true);
    // No owner to prepare it: the main window's preparation greys every item while a
    // disguise is active.
    const uint32_t chosen = pw::TrackPopupMenuOnScreen(nullptr, popup, x, y);
    EnableDialogBox(false);
    if (chosen == kCommandTrayRestore) {
        pw::PostMessage(g_main_window, pw::kWmCommand, kCommandDisguise, 0);
    } else if (chosen == kCommandTrayQuit) {
        if (pw::IsVisible(g_main_window)) {
            pw::PostMessage(g_main_window, pw::kWmClose, 0, 0);
        } else {
            // 1 means stay disguised: returning here keeps the icon, the hidden window's way back.
            if (ConfirmQuit(nullptr, nullptr) == 1) return;
            window_hidden_ = false;  // the game ends hidden
            pw::PostMessage(g_main_window, kMsgQuitNow, 0, 0);
        }
        if (tray_shown_) pw::RemoveTrayIcon(g_main_window, kTrayIconId);
        // Stops the destructor from removing the icon a second time.
        tray_shown_ = false;
    }
}

disguise_t* ActiveDisguise() {
    return disguise_local::g_active.get();
}

void EndDisguise() {
    if (disguise_local::g_active) WriteTraceLine("disguise ended");
    // Destroys the object, so a pointer taken from ActiveDisguise() is invalid afterwards; during
    // the destructor itself ActiveDisguise() already gives null.
    disguise_local::g_active.reset();
}

int32_t ChosenDisguiseKind() {
    return g_shell.windowed ? settings::WindowDisguiseType : settings::FullScreenDisguiseType;
}

bool BeginDisguise() {
    namespace l = disguise_local;
    if (l::g_active) {
        if (l::g_active->ConfirmRestore(nullptr, nullptr) != 0) return false;
        EndDisguise();
        return true;
    }
    const int32_t kind = ChosenDisguiseKind();
    if (kind == 0) return false;
    if (kind == 2 && EditorDisguiseAvailable()) {
        // The editor's loop runs until the player goes back or quits.
        l::g_active = std::make_unique<editor_disguise_t>();
        WriteTraceLine("disguise shown: the text editor");
        // `g_active` has to be set by now: the editor's loop asks ActiveDisguise() for its
        // questions and leaves after the first page without one.
        const bool quit = RunEditorDisguise();
        EndDisguise();
        if (quit && g_main_window) platform::window::PostMessage(g_main_window, kMsgQuitNow, 0, 0);
        return true;
    }
    if (kind == 3) {
        // When no icon could be added, `hide` is destroyed at the end of this block, before the
        // black screen is built. Were it still alive, the black screen would save the muted volume
        // of -10000 and the disguise's icon as the state to restore.
        auto hide = std::make_unique<hide_disguise_t>();
        if (hide->shown()) {
            l::g_active = std::move(hide);
            WriteTraceLine("disguise shown: the notification area's icon");
            return true;
        }
        // No notification area answers: the window shows again, the black screen follows.
    }
    // No editor where nobody could use it, and every other kind: the black screen.
    l::g_active = std::make_unique<black_disguise_t>();
    WriteTraceLine("disguise shown: the black screen");
    return true;
}

}  // namespace quenlow::app
