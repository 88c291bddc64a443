/*
 * Gives the top-level menus and the scene code their access to the main window through callbacks,
 * then installs the top-level services. The callbacks look up the window and shell state at each
 * call, so they follow later changes. Requests to post, hide or restart do nothing while there is
 * no main window.
 */
#include "app/toplevel_link.h"

#include "app/main_window.h"
#include "app/shell_state.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "scenario/process/script_process.h"
#include "system/toplevel.h"
#include "system/toplevel_actions.h"

namespace quenlow::app {

namespace pw = platform::window;

void InstallToplevelShell() {
    system::toplevel_shell_t& shell = system::ToplevelShell();
    shell.post = [](uint32_t message, uintptr_t wparam, intptr_t lparam) {
        if (g_main_window) pw::PostMessage(g_main_window, message, wparam, lparam);
    };
    shell.flush_input = [] { pw::RemoveKeyboardMessages(g_main_window); };
    shell.windowed = [] { return g_shell.windowed; };
    scenario::SceneHooks().quitting = [] { return g_shell.shuttingDown; };
    shell.native_box = [](const std::string& text, const std::string& caption, uint32_t type) {
        // Only the low 16 bits of the type are passed on; higher flags are dropped.
        return AskInDialogMode(g_main_window, text, caption, type & 0xFFFFu);
    };
    // Quitting waits for a farewell voice with the window already gone.
    shell.hide_window = [] {
        if (g_main_window) pw::ShowWindow(g_main_window, pw::kSwHide);
    };
    // "Back to the title" restarts through the queue, never inside a menu's answer.
    shell.restart_scenario = [] {
        if (g_main_window) pw::PostMessage(g_main_window, pw::kWmCommand, kCommandRestartScenario, 0);
    };
    shell.client_cursor = [](int32_t* x, int32_t* y) {
        // Without shell services the cursor is reported as 0, 0. Whether it is inside the window
        // is not passed on, and fractions are cut toward zero, so 12.9 becomes 12.
        float fx = 0, fy = 0;
        bool inside = false;
        if (shell_services) shell_services->GetClientCursor(&fx, &fy, &inside);
        *x = static_cast<int32_t>(fx);
        *y = static_cast<int32_t>(fy);
    };
    system::InstallToplevelServices();
}

}  // namespace quenlow::app
