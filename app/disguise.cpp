#include "app/disguise.h"

#include <memory>

#include "app/dialog_mode.h"
#include "app/editor_disguise.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "app/shell_state.h"
#include "app/sound_link.h"
#include "olib/module_info.h"
#include "platform/d3d/device.h"
#include "platform/window/dialogs.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "sound/direct_sound.h"

namespace quenlow::app {

namespace disguise_local {

std::unique_ptr<disguise_t> g_active;

}  // namespace disguise_local

disguise_t::disguise_t(const char* title) {
    namespace pw = platform::window;
    saved_master_ = ::DirectSound::GetMasterVolume();
    if (title && g_main_window) {
        has_title_ = true;
        title_ = title;
        saved_title_ = pw::WindowTitle(g_main_window);
        pw::SetTitle(g_main_window, title_);
    }
    ::DirectSound::SetMasterVolume(-10000);
    PauseMusic(true);
}

disguise_t::~disguise_t() {
    namespace pw = platform::window;
    ::DirectSound::SetMasterVolume(saved_master_);
    PauseMusic(false);
    if (has_title_ && g_main_window) pw::SetTitle(g_main_window, saved_title_);
}

int disguise_t::Ask(platform::window::Window* owner, const char* text, const char* caption) {
    namespace pw = platform::window;
    std::string shown = caption ? caption : has_title_ ? title_ : GetFileDescription();
    EnableDialogBox(true);
    const int answer =
        pw::MessageBox(owner ? owner : g_main_window, text, shown, pw::kMbYesNo | pw::kMbDefButton2);
    EnableDialogBox(false);
    return answer == pw::kIdYes ? pw::kIdYes : pw::kIdNo;
}

int disguise_t::ConfirmRestore(platform::window::Window* owner, const char* caption) {
    return Ask(owner, "戻しますか？", caption) == platform::window::kIdNo ? 1 : 0;
}

int disguise_t::ConfirmQuit(platform::window::Window* owner, const char* caption) {
    return Ask(owner, "終了しますか？", caption) == platform::window::kIdNo ? 1 : 0;
}

bool disguise_t::DrawFrame(platform::d3d::Device* device) {
    namespace d3d = platform::d3d;
    if (device) device->Clear(0, nullptr, d3d::kClearTarget, 0xff000000u, 1.0f, 0);
    return true;
}

disguise_t* ActiveDisguise() {
    return disguise_local::g_active.get();
}

void EndDisguise() {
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
        const bool quit = RunEditorDisguise();
        EndDisguise();
        if (quit && g_main_window) platform::window::PostMessage(g_main_window, kMsgQuitNow, 0, 0);
        return true;
    }
    // No tray here, and no editor where nobody could use it: the black screen stands in.
    l::g_active = std::make_unique<black_disguise_t>();
    return true;
}

}  // namespace quenlow::app
