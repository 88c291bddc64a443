/*
 * Opens, toggles and closes the top-level menus, and asks the two questions that leave the game:
 * back to the title and quit. The open-state queries scan the shared menu deque by runtime type or
 * nested flag, so there is no separate state to keep in step with it. Opening ends in a push to
 * that deque, and closing goes through each menu's own `close`. The two questions return at once,
 * and their effects run later in the answer callback, through the shell's optional entries.
 */
#include "system/toplevel_actions.h"

#include <algorithm>
#include <string>

#include "engine/core.h"
#include "olib/module_info.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/message/speaker_voices.h"
#include "scenario/process/script_process.h"
#include "system/messagebox.h"
#include "system/system_menu.h"
#include "system/system_voice.h"
#include "system/toplevel.h"

namespace quenlow::system {

namespace toplevel_actions_local {

// "タイトルに戻ってもよろしいですか？" and "本当に終了してもよろしいですか？" in Shift-JIS.
constexpr const char* kBackToTitleQuestion =
    "\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xc9\x96\xdf\x82\xc1\x82\xc4\x82\xe0\x82\xe6\x82\xeb\x82\xb5\x82\xa2"
    "\x82\xc5\x82\xb7\x82\xa9\x81\x48";
constexpr const char* kQuitQuestion =
    "\x96\x7b\x93\x96\x82\xc9\x8f\x49\x97\xb9\x82\xb5\x82\xc4\x82\xe0\x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5"
    "\x82\xb7\x82\xa9\x81\x48";
constexpr uint32_t kYesNo = 4;
// WM_USER + 12 (wait before the next message) and WM_USER + 10 (quit at once).
constexpr uint32_t kMessageWaitVoice = 0x40c, kMessageQuitNow = 0x40a;

// The `dynamic_cast` also matches classes derived from `T`. An empty deque gives false.
template <class T>
bool AnyOpen() {
    const auto& menus = ToplevelMenus();
    return std::any_of(menus.begin(), menus.end(),
                       [](const auto& m) { return dynamic_cast<T*>(m.get()) != nullptr; });
}

bool AnyNestedOpen() {
    const auto& menus = ToplevelMenus();
    return std::any_of(menus.begin(), menus.end(), [](const auto& m) { return m->nested(); });
}

void PostToShell(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (ToplevelShell().post) ToplevelShell().post(message, wparam, lparam);
}

// The application is ending: system flag 7.
bool Quitting() {
    return scenario::GetSystemFlag(7) != 0;
}

}  // namespace toplevel_actions_local

using namespace toplevel_actions_local;

bool IsSystemMenuOpen() {
    return AnyOpen<system_menu_t>();
}

bool IsQuitBoxOpen() {
    return AnyOpen<end_messagebox_t>();
}

bool IsSystemMessageBoxOpen() {
    return AnyOpen<messagebox_t>();
}

// The order matters: `attach` binds to the menu's weak self, so the shared pointer must exist
// first, and the push comes last so that the deque receives a menu already set up.
bool OpenSystemMenu() {
    if (IsSystemMenuOpen()) return false;
    auto menu = std::make_shared<system_menu_t>();
    menu->attach();
    menu->setup();
    PushToplevelMenu(std::move(menu));
    return true;
}

// With no system menu open, only the quitting flag forbids opening one. With one open, any other
// nested menu blocks the toggle, while a menu that isn't nested does not.
bool CanToggleSystemMenu() {
    if (!IsSystemMenuOpen()) return !Quitting();
    const auto& menus = ToplevelMenus();
    return std::none_of(menus.begin(), menus.end(), [](const auto& m) {
        return m->nested() && dynamic_cast<system_menu_t*>(m.get()) == nullptr;
    });
}

bool ToggleSystemMenu() {
    if (IsSystemMenuOpen()) return CloseNestedMenus(false);
    if (CanToggleSystemMenu()) return OpenSystemMenu();
    return false;
}

// Each close can change the deque and invalidate iterators, so the search restarts from the front
// every time. The loop relies on `close` removing the menu. Returns true if at least one was
// closed.
bool CloseNestedMenus(bool interrupted) {
    bool closed = false;
    for (;;) {
        const auto& menus = ToplevelMenus();
        // A question to quit ends only by its answer: a close that came while a save was
        // written must still be asked when the save's screens close under it.
        const auto it = std::find_if(menus.begin(), menus.end(), [](const auto& m) {
            return m->nested() && dynamic_cast<const end_messagebox_t*>(m.get()) == nullptr;
        });
        if (it == menus.end()) return closed;
        // Held across the close: the menu must not end inside its own search.
        std::shared_ptr<toplevel_menu_t> menu = *it;
        menu->close(interrupted);
        closed = true;
    }
}

// Unlike `CloseNestedMenus`, this spares nothing, not even the question to quit, and marks every
// close as interrupted.
void CloseAllToplevelMenus() {
    while (!ToplevelMenus().empty()) {
        // The copy keeps the menu alive while `close` takes it out of the deque.
        std::shared_ptr<toplevel_menu_t> front = ToplevelMenus().front();
        front->close(true);
    }
}

void AskReturnToTitle() {
    PlaySystemVoice("pre_restart", nullptr);
    PlayMenuSound("se001");
    const std::string title = GetFileDescription();
    OpenMessageBox(AnyNestedOpen(), kBackToTitleQuestion, title.c_str(), kYesNo, [](int answer) {
        if (answer != kAnswerYes) return;
        // Marked before the restart, so that the caller object already counts as interrupted when
        // it ends.
        MarkToplevelInterrupted();
        if (ToplevelShell().restart_scenario) ToplevelShell().restart_scenario();
        PlaySystemVoice("post_restart", "se001");
    });
}

void AskQuit() {
    if (IsQuitBoxOpen()) return;
    PlaySystemVoice("pre_quit", "se001");
    const std::string title = GetFileDescription();
    auto box = MakeMessageBox<end_messagebox_t>(
        AnyNestedOpen(), kQuitQuestion, title.c_str(), kYesNo, [](int answer) {
            toplevel_shell_t& shell = ToplevelShell();
            // Either answer enables the close item again.
            if (shell.enable_close_item) shell.enable_close_item(true);
            if (answer != kAnswerYes) return;
            if (PlaySystemVoice("post_quit", "se001")) {
                const double t = scenario::LongestVoiceRemaining();
                if (shell.windowed && shell.windowed() && shell.hide_window) shell.hide_window();
                // Seconds become whole milliseconds: 1.25 gives 1250, and zero or less gives 0.
                // This message is posted ahead of the quit message so that the wait is handled
                // first.
                const auto ms = t > 0.0 ? static_cast<uintptr_t>(t * 1000.0) : 0;
                PostToShell(kMessageWaitVoice, ms, 1);
            }
            MarkToplevelInterrupted();
            PostToShell(kMessageQuitNow, 0, 0);
        });
    if (ToplevelShell().enable_close_item) ToplevelShell().enable_close_item(false);
    PushToplevelMenu(std::move(box));
}

void InstallToplevelServices() {
    // Evaluated on each call, so the answer follows the deque.
    core::system_window_open = [] { return !ToplevelMenus().empty(); };
    scenario::SceneHooks().close_toplevel_menus = &CloseAllToplevelMenus;
}

}  // namespace quenlow::system
