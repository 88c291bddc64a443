// Connects the save and load actions and screens at start-up: their boxes, voices
// and sounds, and the openers the scripts, the camp's command menu and the message
// window's buttons call.
#include "battle/system/battle_auto_save.h"
#include "camp/places/places.h"
#include "platform/window/messages.h"
#include "scenario/system_script.h"
#include "scenario/windows/window_buttons.h"
#include "system/game_save.h"
#include "system/messagebox.h"
#include "system/save_load_actions.h"
#include "system/save_load_menu.h"
#include "system/system_menu.h"
#include "system/system_voice.h"
#include "system/toplevel.h"

namespace quenlow::system {

namespace save_load_install_local {

// The start-up script's "restart" label, after the window's command queue.
constexpr uint32_t kRestartCommand = 41036;

void OpenActionBox(bool nested, const std::string& text, const std::string& caption, uint32_t type,
                   std::function<void(int32_t)> answer) {
    messagebox_t::callback_t callback;
    if (answer) callback = [answer = std::move(answer)](int result) { answer(result); };
    OpenMessageBox(nested, text.c_str(), caption.c_str(), type, std::move(callback));
}

}  // namespace save_load_install_local

void InstallSaveLoadScreens() {
    using namespace save_load_install_local;
    save_action_hooks_t& hooks = SaveActionHooks();
    hooks.open_box = OpenActionBox;
    hooks.system_voice = PlaySystemVoice;
    hooks.play_sound = PlayMenuSound;
    hooks.mark_interrupted = MarkToplevelInterrupted;
    hooks.restart_scenario = [] {
        if (ToplevelShell().post) ToplevelShell().post(platform::window::kWmCommand, kRestartCommand, 0);
    };
    // The scripts' `_SaveMenu` and `_LoadMenu` open the screens as their own.
    scenario::SystemScriptServices().open_save_menu = [](bool flag) {
        return OpenSaveMenu(true, flag ? 1 : 0);
    };
    scenario::SystemScriptServices().open_load_menu = [] { return OpenLoadMenu(true); };
    // The camp's command menu and the message window's buttons open them too.
    camp::camp_system_link().open_save_menu = [] { return OpenSaveMenu(false, 0); };
    camp::camp_system_link().open_load_menu = [] { return OpenLoadMenu(false); };
    // The camp's "Save" first brings the save point up to date, for the screen it opens
    // to write: nothing goes to the automatic ring, so that a cancelled screen costs no
    // automatic save. Named, the point keeps the image's title and takes the label the
    // battle was entered under; otherwise only the document is renewed.
    camp::camp_system_link().save_point = [](bool named) {
        if (!named) {
            BuildGameSave(nullptr, nullptr, false, true, false, 0);
            return;
        }
        const std::string label = battle::battle_save_label ? *battle::battle_save_label : std::string();
        BuildGameSave("*", label.c_str(), false, true, false, 0);
    };
    scenario::system_menu_link_t& link = scenario::SystemMenuLink();
    link.open_save_menu = [] { OpenSaveMenu(false, 0); };
    link.open_load_menu = [] { OpenLoadMenu(false); };
    link.save_load_menu_open = &IsSaveLoadMenuOpen;
    // The system menu's "セーブ" and "ロード" push a screen above it.
    SlotScreenLink().make_nested = [](bool save) -> std::shared_ptr<toplevel_menu_t> {
        auto screen = std::make_shared<save_load_menu_t>(true, save, false, -1, -1, 0);
        screen->attach();
        return screen;
    };
}

}  // namespace quenlow::system
