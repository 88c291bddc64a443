/*
 * Routes each message of the main window down a fixed chain: an active disguise, the early
 * handlers, the script windows, the top process, the late handlers, and at last the default
 * handling. Menu items, accelerators and the full-screen pop-up meet as kWmCommand in OnCommand.
 * The handlers share g_shell, above all its paused, running and closing fields, so a change to one
 * case has to be checked against the others that set the same field. Steps that should wait until
 * the current handler has returned, such as quitting, are posted back to the window as private
 * messages.
 */
#include "app/main_window.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "app/about_dialog.h"
#include "app/cursor.h"
#include "app/dialog_mode.h"
#include "app/disguise.h"
#include "app/display_loss.h"
#include "app/frame.h"
#include "app/input_link.h"
#include "app/screenshot.h"
#include "app/screenshot_upload.h"
#include "app/settings.h"
#include "app/settings_sheet.h"
#include "app/shell_state.h"
#include "app/sound_link.h"
#include "app/support_mail.h"
#include "app/ui_text.h"
#include "app/window_placement.h"
#include "battle/system/battle_options.h"
#include "engine/process.h"
#include "engine/script/text_input_request.h"
#include "graphics/d3d_app.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/module_info.h"
#include "olib/registry_settings.h"
#include "olib/trace.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "platform/window/cursor.h"
#include "platform/window/keys.h"
#include "platform/window/menu.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/overlay/overlay.h"
#include "platform/window/placement.h"
#include "platform/window/shell.h"
#include "platform/window/windowing.h"
#include "scenario/scene_services.h"
#include "system/system_services.h"

namespace quenlow::app {

namespace pw = platform::window;

namespace main_window_local {

using pw::kAccelAlt;
using pw::kAccelShift;
using pw::kAccelVirtKey;

// The number added to kVkF1 is one less than the key's name: kVkF1 + 6 is F7 and gives the first
// settings command, and so on to F11 with the fifth. F4 stands here twice, alone for auto mode and
// with Alt for exit, told apart by the modifier flags. F2 has no entry.
constexpr pw::Accelerator kTable103[] = {
    {kAccelVirtKey, pw::kVkF1 + 0, kCommandDisguise},
    {kAccelVirtKey, pw::kVkF1 + 2, kCommandSkipMode},
    {kAccelVirtKey, pw::kVkF1 + 3, kCommandAutoMode},
    {kAccelVirtKey, pw::kVkF1 + 4, kCommandBacklog},
    {kAccelVirtKey, pw::kVkF1 + 5, kCommandSystemMenu},
    {kAccelVirtKey, pw::kVkF1 + 6, kCommandSettingsFirst + 0},
    {kAccelVirtKey, pw::kVkF1 + 7, kCommandSettingsFirst + 1},
    {kAccelVirtKey, pw::kVkF1 + 8, kCommandSettingsFirst + 2},
    {kAccelVirtKey, pw::kVkF1 + 9, kCommandSettingsFirst + 3},
    {kAccelVirtKey, pw::kVkF1 + 10, kCommandSettingsFirst + 4},
    {kAccelVirtKey, pw::kVkF1 + 11, kCommandBattleText},
    {kAccelVirtKey | kAccelAlt, pw::kVkReturn, kCommandScreenMode},
    {kAccelVirtKey | kAccelAlt, pw::kVkF1 + 3, kCommandExit},
    {kAccelVirtKey | kAccelShift, 'I', kCommandDebugOverlay},
};

// Holds at most 79 characters and a terminating zero; AppendTypedKey drops the oldest one when it
// is full.
std::array<char, 80> g_typed_keys{};
// Built once on the first mouse move to the top row in full screen; gone with the window.
std::unique_ptr<pw::Menu> g_full_screen_popup;

const char kFullScreenQuestion[] =
    "フルスクリーンモードが解除されますがよろしいですか？\n動作が不安定になることがありますのでセーブをお奨め"
    "します。";

// Asks before leaving full screen; true when the command may go on.
bool LeaveFullScreenFirst(pw::Window* window) {
    if (g_shell.windowed) return true;
    EnableDialogBox(true);
    const int answer = pw::MessageBox(window, kFullScreenQuestion, "警告！",
                                      pw::kMbYesNo | pw::kMbIconWarning | pw::kMbDefButton2);
    // Dialog mode ends before the answer is looked at, so that No cannot leave it switched on.
    EnableDialogBox(false);
    if (answer != pw::kIdYes) return false;
    SwitchScreenMode();
    return true;
}

// kMsgReacquireInput starts this timer with a 10 ms period. The first call that finds the game
// running acquires the devices, then kills the timer by the id it was handed, so one request leads
// to one acquisition.
void ReacquireTimer(pw::Window*, uint32_t, uintptr_t id, uint32_t) {
    if (!g_shell.running) return;  // keeps firing until the game runs again
    AcquireInputDevices(true);
    RefreshInput();
    pw::KillTimer(nullptr, id);
}

// Gathers the facts, leaves the choice to DecideActivation and applies its outcome: the window
// first, then the pause state, the sound and the input. Messages that arrive before g_d3d_app
// exists have no effect.
void OnActivation(bool active) {
    if (!g_d3d_app) return;
    activation_t event;
    event.active = active;
    event.windowed = g_shell.windowed;
    event.closing = g_shell.closing;
    event.minimized = pw::IsMinimized(g_main_window);
    event.pause_inactive = pause_while_inactive;
    event.disguise = DisguiseActive();
    const activation_outcome_t outcome = DecideActivation(event, g_shell.paused);
    // A full-screen window that is closing gets an unchanged outcome. Its other fields were not
    // filled in, so none of them may be applied.
    if (!outcome.changed) return;
    if (outcome.restore_window && pw::IsMinimized(g_main_window))
        pw::ShowWindow(g_main_window, pw::kSwRestore);
    if (outcome.minimize_window) {
        // An active disguise chooses the show command itself and is handed the minimising one as
        // its argument.
        const disguise_t* disguise = ActiveDisguise();
        pw::ShowWindow(g_main_window, disguise ? disguise->DeactivateShowCommand(pw::kSwShowMinimized)
                                               : pw::kSwShowMinimized);
    }
    g_shell.running = outcome.running;
    WriteRegistryDword(static_cast<uint32_t>(outcome.safety_pause), "main", "SafetyPause");
    g_shell.paused = outcome.paused;
    // Music and looping sounds follow the flag both ways. Voices are only stopped, and nothing
    // here starts them again when the pause ends.
    PauseMusic(g_shell.paused != 0);
    PauseLoopingSounds(g_shell.paused != 0);
    if (g_shell.paused) StopAllVoices();
    // The devices follow the activation, not the pause: a window that goes on running while
    // inactive still lets go of its input.
    AcquireInputDevices(active);
    if (active) RefreshInput();
}

// With a zero lparam the whole time is slept in one go. Otherwise it is cut into slices, and the
// sleep ends early once the window is no longer active.
void OnSleep(uintptr_t ms, intptr_t lparam) {
    if (lparam == 0) {
        platform::os::SleepMilliseconds(static_cast<uint32_t>(ms));
        return;
    }
    // Rounded up to whole slices of 80 ms: 200 gives (200 + 79) / 80 = 3 slices, so 240 ms, and 0
    // gives none.
    const uintptr_t slices = (ms + 79) / 80;
    for (uintptr_t i = 0; i < slices; ++i) {
        if (!pw::IsActive(g_main_window)) break;
        platform::os::SleepMilliseconds(80);
    }
}

void OnQuestion(intptr_t lparam) {
    // Takes back the ownership that PostQuestion gave up, so the record is freed on each way out.
    std::unique_ptr<QuestionRecord> question(reinterpret_cast<QuestionRecord*>(lparam));
    if (!question) return;
    const int answer = AskInDialogMode(question->owner, question->text, question->caption, question->style);
    // Which answer quits is the asker's choice, kept in the record. The quit is posted, so it runs
    // after this handler has returned and the record is gone.
    if (answer == question->quit_answer) pw::PostMessage(g_main_window, kMsgQuitNow, 0, 0);
}

void QuitNow(pw::Window* window) {
    // Both flags are raised before the window is touched, because showing or restoring it can send
    // size messages that lead to OnActivation, which reads closing.
    g_shell.closing = true;
    g_shell.shuttingDown = true;
    // A minimised window is restored before SaveWindowRect runs, so that the rectangle is taken
    // from the window in its normal place.
    if (g_shell.deviceReady && g_shell.windowed) {
        if (pw::IsMinimized(window))
            pw::ShowWindow(window, pw::kSwRestore);
        else if (!pw::IsVisible(window))
            pw::ShowWindow(window, pw::kSwShowNa);
    }
    SaveWindowRect();
    pw::ShowWindow(window, pw::kSwHide);
    // Destroying the window brings kWmDestroy, whose late handler posts the quit message.
    pw::DestroyWindow(window);
}

void OpenScreenshotFolder(pw::Window* window) {
    if (!LeaveFullScreenFirst(window)) return;
    const wchar_t* folder = GetDataPathW(g_save_path_table, 0, L"ss");
    if (!folder) return;
    const std::string native = platform::os::NativePath(platform::os::Utf8FromWide(folder));
    // Created before it is opened, so the command also works when no screenshot has been saved
    // yet.
    platform::os::CreateFolders(native);
    pw::OpenWithShell(native);
}

// Message 0x417: the request posted under the id is edited in dialog 118.
void OnInputText(pw::Window* window, uintptr_t request_id) {
    std::shared_ptr<script::INPUTTEXTINFO> request =
        script::TakePostedTextInput(static_cast<uint32_t>(request_id));
    // The message carries an id, not a pointer; when no request can be taken under it, nothing has
    // been changed yet and the message is dropped.
    if (!request) return;
    // The state is 1 while the dialog is open and 3 once it has closed, after OK and cancel alike.
    // Only OK hands the edited text back to the request.
    request->state = 1;
    EnableDialogBox(true);
    pw::DialogRequest dialog;
    dialog.resource = 118;
    dialog.owner = window;
    dialog.caption = Utf8FromAnsi(GetFileDescription());
    // The request keeps its texts in the ANSI code page while the dialog works in UTF-8, so they
    // are converted on the way in and the edited text again on the way back.
    dialog.text = Utf8FromAnsi(request->prompt);
    dialog.buttons = {{pw::kIdOk, "OK"}, {pw::kIdCancel, "キャンセル"}};
    dialog.default_result = pw::kIdOk;
    dialog.cancel_result = pw::kIdCancel;
    dialog.edit = true;
    dialog.edit_text = Utf8FromAnsi(request->text);
    dialog.edit_limit = request->max_length;
    script::BeginTextInput(*request);
    if (pw::ShowEditDialog(dialog) == pw::kIdOk)
        script::AcceptTextInput(*request, AnsiFromUtf8(dialog.edit_text));
    EnableDialogBox(false);
    request->state = 3;
}

// The full-screen pop-up: the menu bar's menus under one "Menu", and a way back.
pw::Menu* FullScreenPopup() {
    // Built by the first call and handed out again by the later ones, until the window's
    // destruction resets it.
    std::unique_ptr<pw::Menu>& popup = g_full_screen_popup;
    if (!popup) {
        popup = std::make_unique<pw::Menu>();
        // This must stay the first entry: TrackFullScreenPopup and OnInitMenuPopup reach the real
        // menu as items()[0].submenu.
        pw::Menu* menu = popup->AppendPopup("Menu");
        if (pw::Menu* bar = MenuBar())
            for (const pw::MenuItem& item : bar->items())
                if (item.submenu) menu->AppendPopup(item.text)->CopyFrom(*item.submenu);
        menu->AppendSeparator();
        menu->AppendItem(kCommandFullScreenMenuBack, "戻る(&R)");
    }
    return popup.get();
}

void OnFullScreenMouseMove(uintptr_t wparam, intptr_t lparam) {
    if (g_shell.windowed) return;
    // Read as a signed 16-bit value, because the cursor can be above the client area: 0xFFFF has
    // to count as -1, which is at the top, and not as 65535.
    const int32_t y = static_cast<int16_t>(pw::HighWord(static_cast<uintptr_t>(lparam)));
    // A held mouse button keeps the pop-up away, so a drag that reaches the top edge does not open
    // it.
    if (y > 0 || (wparam & (pw::kMkLButton | pw::kMkRButton | pw::kMkMButton))) return;
    if (DisguiseActive() && settings::FullScreenDisguiseType != 1) return;
    FullScreenPopup();
    // Posted, so that the mouse move is finished before the menu starts its own tracking.
    pw::PostMessage(g_main_window, pw::kWmCommand, kCommandFullScreenMenu, 0);
}

void TrackFullScreenPopup(pw::Window* window) {
    pw::Menu* popup = FullScreenPopup();
    // The submenu is what gets tracked below; the pop-up itself would show just the one "Menu"
    // entry.
    if (!popup || popup->items().empty() || !popup->items()[0].submenu) return;
    PlaySystemSound("se001");
    int32_t x = 0, y = 0;
    pw::GetCursorClientPos(window, &x, &y);
    EnableDialogBox(true);
    pw::TrackPopupMenu(window, popup->items()[0].submenu.get(), x, y);
    EnableDialogBox(false);
}

void ToggleBattleText() {
    int32_t& visible = battle::BtlTextVisible;
    visible = visible ? 0 : 1;
    // Turning it on writes only over a stored value, so an untouched default stays unstored.
    if (!visible)
        WriteRegistryDword(0, "main", "BtlTextVisible");
    else if (RegValueExists("main", "BtlTextVisible"))
        WriteRegistryDword(1, "main", "BtlTextVisible");
    pw::PostMessage(g_main_window, kMsgSettingsChanged, 0, 0);
}

// The numbers are the setting's stored values, 0 for bitmap, 1 for JPEG and 3 for PNG.
// OnInitMenuPopup compares against the same ones for its check marks, so the two places have to
// change together.
void SetCaptureFormat(int32_t format) {
    settings::CaptureFormat = format;
    settings::WriteSettingIfChanged("CaptureFormat");
}

// A save or load command can carry its mode in the high word: 0x7F010123 is command 0x0123 with
// mode -1. Other high words, such as the 0 of a menu choice or the 1 of an accelerator, give 0.
// Quick load and quick save pass their 1 and -1 directly.
int32_t SaveLoadMode(uintptr_t wparam) {
    const uint16_t high = pw::HighWord(wparam);
    if (high == 0x7F00) return 1;
    if (high == 0x7F01) return -1;
    return 0;
}

// The window commands; returns whether the command was handled (result set).
intptr_t OnCommand(pw::Window* window, uintptr_t wparam, intptr_t lparam) {
    // What comes back from here is the message's result. LateHandlers stores it and counts each
    // kWmCommand as handled, whatever the value.
    const uint32_t id = pw::LowWord(wparam);
    // This is the state before the command runs. The disguise case has to ask again, because
    // BeginDisguise can change it.
    const bool disguise = DisguiseActive();
    const auto def = [&] { return pw::DefWindowProc(window, pw::kWmCommand, wparam, lparam); };
    switch (id) {
        case kCommandQuickLoad:
            if (!disguise) system::OnSaveLoadCommand(kCommandLoadFirst, 1, -1);
            return 0;
        case kCommandQuickSave:
            if (!disguise) system::OnSaveLoadCommand(kCommandSaveFirst, -1, -1);
            return 0;
        case kCommandBackToTitle:
            if (!disguise) system::AskBackToTitle();
            return 0;
        case kCommandExit:
            // Raised before the close message is sent. When the close handler ends in a question
            // it lowers the flag again, since the game goes on until the answer.
            g_shell.closing = true;
            pw::SendMessage(window, pw::kWmClose, 0, 0);
            return 0;
        case kCommandScreenMode:
            if (disguise) return def();
            SaveWindowRect();
            SwitchScreenMode();
            return def();
        case kCommandScreenshot:
        case kCommandScreenshotUpload: {
            PlaySystemSound("se005");
            const std::string shot = TakeScreenshot();
            // Both commands take the picture, and only the upload goes on from here. The menu item
            // is greyed by the same settings, but Ctrl with Print Screen posts the command without
            // the menu, so they are tested again.
            if (id == kCommandScreenshotUpload && !shot.empty() && settings::ConnectNetwork &&
                !settings::UserAccount.empty() && systemFlags[13])
                RunScreenshotUpload(window, shot);
            return 0;
        }
        case kCommandCaptureJpeg:
            SetCaptureFormat(1);
            return 0;
        case kCommandCapturePng:
            SetCaptureFormat(3);
            return 0;
        case kCommandCaptureBitmap:
            SetCaptureFormat(0);
            return 0;
        case kCommandOpenScreenshotFolder:
            if (!disguise) OpenScreenshotFolder(window);
            return 0;
        case kCommandDebugOverlay:
            if (disguise) return def();
            g_shell.debugOverlay = !g_shell.debugOverlay;
            return def();
        case kCommandSkipMode:
            if (!disguise) ToggleSkipMode();
            return 0;
        case kCommandAutoMode:
            if (!disguise) ToggleAutoMode();
            return 0;
        case kCommandBacklog:
            if (!disguise) OpenBacklog();
            return 0;
        case kCommandSystemMenu:
            if (disguise || !system::CanToggleSystemMenu()) return 0;
            PlaySystemSound(system::ToggleSystemMenu() ? "se001" : "se003");
            return 0;
        case kCommandSupportMail:
            if (!LeaveFullScreenFirst(window)) return 0;
            SendSupportMail(window);
            return def();
        case kCommandDisguise:
        case kCommandDisguiseRestore:
            // A restore with no disguise active must stop here, or it would go on to
            // BeginDisguise.
            if (id == kCommandDisguiseRestore && !disguise) return def();
            BeginDisguise();
            // With no disguise active after the call, the pause is lifted and the IME closed.
            if (!DisguiseActive()) {
                g_shell.paused = 0;
                app::CloseIme(window);
            }
            RefreshInput();
            return 0;
        case kCommandAbout:
            if (!disguise) ShowAbout(window);
            return 0;
        case kCommandRestartScenario:
            RestartScenario();
            return 0;
        case kCommandFullScreenMenu:
            TrackFullScreenPopup(window);
            return 0;
        case kCommandFullScreenMenuBack:
            PlaySystemSound("se002");
            return 0;
        case kCommandBattleText:
            ToggleBattleText();
            return 0;
        default:
            break;
    }
    // The ranges are tested after the switch, so an id with a case of its own wins over a range
    // that contains it.
    if (id >= kCommandSettingsFirst && id <= kCommandSettingsLast) {
        if (!disguise) OpenSettingsSheet(id);
        return 0;
    }
    // Sent to the default handling by name, since they would otherwise be taken for save or load
    // ids below.
    if (id == kCommandTrayRestore || id == kCommandTrayQuit) return def();
    if (id >= kCommandMakerSite && id <= kCommandMakerShop) {
        intptr_t result = 0;
        if (!disguise && OpenWebPageCommand(window, pw::kWmCommand, id, lparam, &result)) return result;
        if (disguise) return def();
    }
    if (disguise) return def();
    // Whatever is left is treated as a save or load id. A new command therefore needs a case or a
    // range above, or it ends up here.
    system::OnSaveLoadCommand(id, SaveLoadMode(wparam), 0);
    return 0;
}

// The enabling rules of a menu about to open.
void OnInitMenuPopup(pw::Menu* menu) {
    // The menu bar in a window; the pop-up's menu in full screen.
    pw::Menu* bar = MenuBar();
    // In full screen the player sees the pop-up's menus, so the lookups by command have to go
    // there instead of to the menu bar.
    if (!g_shell.windowed && g_full_screen_popup && !g_full_screen_popup->items().empty() &&
        g_full_screen_popup->items()[0].submenu)
        bar = g_full_screen_popup->items()[0].submenu.get();
    if (!menu || !bar) return;
    bar->SetItemText(
        kCommandScreenMode,
        std::string(g_shell.windowed ? "フルスクリーンにする" : "ウィンドウ表示にする") + "\tAlt+Enter");
    bar->CheckItem(kCommandSkipMode, IsSkipModeOn());
    bar->CheckItem(kCommandAutoMode, IsAutoModeOn());
    bar->CheckItem(kCommandDisguise, DisguiseActive());
    bar->CheckItem(kCommandCaptureJpeg, settings::CaptureFormat == 1);
    bar->CheckItem(kCommandCapturePng, settings::CaptureFormat == 3);
    bar->CheckItem(kCommandCaptureBitmap, settings::CaptureFormat == 0);
    // Under a disguise the opening menu is greyed as a whole, then exit and the two disguise
    // commands are given back. The return keeps the normal rules below from enabling anything
    // else.
    if (DisguiseActive()) {
        for (pw::MenuItem& item : menu->items()) item.enabled = false;
        bar->EnableItem(kCommandExit, true);
        bar->EnableItem(kCommandDisguise, true);
        bar->EnableItem(kCommandDisguiseRestore, true);
        return;
    }
    // The enabled state stays in the items from one opening to the next, so each starts out
    // enabled and the rules below take away what does not apply now.
    for (pw::MenuItem& item : menu->items()) item.enabled = true;
    const bool blocked = system::IsSystemMessageBoxOpen();
    const bool save_load_open = system::IsSaveLoadMenuOpen();
    pw::Menu* file = bar->items().empty() ? nullptr : bar->items()[0].submenu.get();
    // This menu's items are addressed by position, so inserting or moving one means renumbering
    // here. The size test keeps index 8 in range.
    if (menu == file && file->items().size() >= 9) {
        const bool can_load = systemFlags[0] && !save_load_open && !blocked;
        const bool can_save = systemFlags[1] && !save_load_open && !blocked;
        file->items()[0].enabled = can_load;
        file->items()[1].enabled = can_save;
        file->items()[3].enabled = can_load && system::QuickSaveExists();
        file->items()[4].enabled = can_save;
        file->items()[6].enabled = systemFlags[2] && !blocked;
        file->items()[8].enabled = !system::IsQuitConfirmationOpen();
    }
    const bool script_top = IsTopProcess("Script");
    const bool overlay = system::openTopLevelMenus != 0;
    bar->EnableItem(kCommandBacklog,
                    !blocked && script_top && !overlay && !save_load_open && BacklogHasEntries());
    bar->EnableItem(kCommandSystemMenu, system::CanToggleSystemMenu() && !blocked);
    bar->EnableItem(kCommandSettingsSheet, !blocked);
    const bool scene_free = script_top && !overlay && !save_load_open && AreAllMenusHidden();
    // A mode that is on stays enabled whatever is open, so that it can be switched off; switching
    // it on needs the script on top with no menu in the way.
    bar->EnableItem(kCommandAutoMode, IsAutoModeOn() || scene_free);
    bar->EnableItem(kCommandSkipMode, IsSkipModeOn() || scene_free);
    const bool disguise_possible =
        g_shell.windowed ? settings::WindowDisguiseType != 0 : settings::FullScreenDisguiseType != 0;
    bar->EnableItem(kCommandDisguise, disguise_possible);
    bar->EnableItem(kCommandScreenMode, g_shell.windowed);
    system::FillSaveMenus(bar);
    bar->EnableItem(kCommandScreenshotUpload,
                    settings::ConnectNetwork && !settings::UserAccount.empty() && systemFlags[13]);
}

// Handlers before the script windows and the processes; true when consumed.
bool EarlyHandlers(pw::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                   intptr_t* result) {
    *result = 0;
    // True ends the message here with the result given; false sends it on to the script windows,
    // the top process and the late handlers. Cases that only note something therefore return
    // false.
    switch (message) {
        case pw::kWmCreate:
            g_shell.closing = false;
            return false;
        case pw::kWmDestroy:
            // The destruction is handled in two steps: the flags are raised here, before the
            // script windows and processes see the message, and the late handler does the rest.
            g_shell.closing = true;
            main_window_destroyed = true;
            return false;
        case pw::kWmActivateApp:
            // Sent and not posted, so the switch is complete before the later links of the chain
            // see the activation.
            pw::SendMessage(window, kMsgActivation, wparam, 0);
            return false;
        case pw::kWmSize:
            if (wparam == pw::kSizeRestored) {
                pw::SendMessage(window, kMsgActivation, 1, 0);
                // Posted, because the fit may resize the window and should not do so from inside
                // its size message.
                pw::PostMessage(window, kMsgFitWindow, 0, 0);
            } else if (wparam == pw::kSizeMinimized) {
                pw::SendMessage(window, kMsgActivation, 0, 0);
            }
            return false;
        case pw::kWmActivate:
            // When a click activates the window, its button message follows. The flag makes the
            // button case below swallow that one press, so bringing the window forward presses
            // nothing in the game.
            if (pw::LowWord(wparam) == pw::kWaClickActive) g_shell.swallowClick = true;
            if (pw::LowWord(wparam) != pw::kWaInactive && !DisguiseActive()) app::CloseIme(window);
            return false;
        case pw::kWmGetMinMaxInfo:
            return true;
        case pw::kWmNcMouseMove:
            CursorLeftClientArea();
            *result = 0;
            return true;
        case pw::kWmMouseMove:
            CursorMovedInClientArea();
            OnFullScreenMouseMove(wparam, lparam);
            return false;
        case pw::kWmInput:
            // The report is taken even without an input object, so that none is left behind.
            *result = HandleRawInput(lparam);
            return *result != 0;
        case pw::kWmSysCommand: {
            // The low four bits of a system command belong to the system and must be masked off
            // before comparing: 0xF063 becomes 0xF060.
            const uintptr_t command = wparam & 0xFFF0;
            // Consuming these two keeps the screen saver and the monitor's power saving from
            // starting over the game.
            if (command == pw::kScScreenSave || command == pw::kScMonitorPower) return true;
            // While a full-screen window is showing, closing it and the mouse menu are the only
            // system commands that pass; moving, sizing or minimising it this way is refused.
            if (!g_shell.windowed && pw::IsVisible(window) && !pw::IsMinimized(window) &&
                command != pw::kScClose && command != pw::kScMouseMenu)
                return true;
            return false;
        }
        case pw::kWmLButtonDown:
        case pw::kWmRButtonDown:
        case pw::kWmMButtonDown:
            if (!g_shell.swallowClick) return false;
            g_shell.swallowClick = false;
            RefreshInput();
            return true;
        case pw::kWmEnterSizeMove:
            g_shell.paused = 1;
            return false;
        case pw::kWmExitSizeMove:
            // A disguise holds its own pause, which the end of a move must not lift. The end of
            // the menu loop keeps the same rule.
            if (!DisguiseActive()) g_shell.paused = 0;
            return false;
        case pw::kWmImeNotify:
            if (wparam == pw::kImnOpenStatusWindow || wparam == pw::kImnSetOpenStatus)
                pw::PostMessage(window, kMsgCloseIme, 0, 0);
            return false;
        case pw::kWmDpiChanged:
        case kMsgFitWindow:
            if (g_shell.windowed) {
                // The settings give the size of the client area; the next call grows the rectangle
                // by the frame and the menu.
                pw::Rect want{0, 0, settings::ScreenWidth, settings::ScreenHeight};
                AdjustWindowRectForWindow(&want, kWindowedStyle, pw::GetMenu(window) != nullptr,
                                          pw::kWsExAppWindow);
                const pw::Rect now = pw::GetWindowRect(window);
                // The size is set only when it differs. Otherwise each fit could raise a size
                // message that posts the next fit, without end.
                if (want.width() != now.width() || want.height() != now.height())
                    pw::SetWindowPos(window, 0, 0, want.width(), want.height(),
                                     pw::kSwpNoMove | pw::kSwpFrameChanged | pw::kSwpNoZOrder);
            }
            // The private message ends here, while a DPI change goes on down the chain.
            return message == kMsgFitWindow;
        case kMsgQuitNow:
            // Marks the closing and lets the message go on; QuitNow runs in the late handlers if
            // nothing in between consumes it.
            g_shell.closing = true;
            return false;
        case kMsgActivation:
            OnActivation(wparam != 0);
            return true;
        case kMsgReacquireInput:
            if (InputStarted()) pw::SetTimer(nullptr, 0, 10, ReacquireTimer);
            return true;
        case kMsgCloseIme:
            if (!DisguiseActive()) app::CloseIme(window);
            *result = 1;
            return true;
        default:
            return false;
    }
}

// Handlers after the script windows and the processes; true when handled.
bool LateHandlers(pw::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t* result) {
    *result = 0;
    // Only messages that neither the script windows nor the top process consumed arrive here, so
    // those can take a key or a close before these cases act on it.
    switch (message) {
        case pw::kWmDestroy:
            g_shell.shuttingDown = true;
            g_full_screen_popup.reset();
            pw::PostQuitMessage(0);
            *result = pw::DefWindowProc(window, message, wparam, lparam);
            return true;
        case pw::kWmPaint:
            // Validated whether or not a frame is drawn, because an area left invalid would keep
            // bringing the paint message back.
            pw::ValidateWindow(window);
            if (g_shell.loopStarted) RunFrameGuarded(false);
            return true;
        case pw::kWmClose:
            // Nobody is there to answer when the session ends, when the window was
            // destroyed from outside, or when a test run has played its frames: that
            // close quits as a confirmed question would.
            if (g_close_without_asking || pw::SessionEnding() || pw::NativeWindowLost(window)) {
                // The first reason that holds is the one told. A close that rests on
                // g_close_without_asking alone writes nothing.
                if (pw::DisplayConnectionLost())
                    TellDisplayLost();
                else if (pw::NativeWindowLost(window))
                    WriteLogLine("Shell: the window was destroyed from outside; the game ends");
                else if (pw::SessionEnding())
                    WriteLogLine("Shell: the session asked the game to end; it ends");
                pw::PostMessage(window, kMsgQuitNow, 0, 0);
                return true;
            }
            // A disguise asks first: staying keeps it, anything else quits at once.
            if (ActiveDisguise()) {
                if (ActiveDisguise()->ConfirmQuit(nullptr, nullptr) == 0)
                    pw::PostMessage(window, kMsgQuitNow, 0, 0);
                // Takes back what the exit command raised; if the game does quit, kMsgQuitNow
                // raises it again.
                g_shell.closing = false;
                return true;
            }
            // The question needs a window the player can see, so a minimised or hidden one is
            // brought back first.
            if (pw::IsMinimized(window))
                pw::ShowWindow(window, pw::kSwRestore);
            else if (!pw::IsVisible(window))
                pw::ShowWindow(window, pw::kSwShowNa);
            system::AskQuit();
            g_shell.closing = false;
            return true;
        case kMsgQuitNow:
            QuitNow(window);
            return true;
        case pw::kWmKeyDown:
            if (wparam == pw::kVkPause && !DisguiseActive()) {
                g_shell.singleStep = 0;
                g_shell.paused = g_shell.paused ? 0 : 1;
                return true;
            }
            // Space counts only while paused: it lifts the pause with singleStep set. The Pause
            // key clears singleStep, so an ordinary resume is not taken for a step.
            if (wparam == pw::kVkSpace && g_shell.paused && !DisguiseActive()) {
                g_shell.singleStep = 1;
                g_shell.paused = 0;
                return true;
            }
            return false;
        case pw::kWmKeyUp:
            if (wparam != pw::kVkSnapshot) return false;
            // Shift is tested first, so with Shift and Ctrl both held the scene is dumped and no
            // screenshot is taken.
            if (pw::IsKeyHeld(pw::kVkShift)) {
                DumpSceneState();
                return true;
            }
            pw::PostMessage(window, pw::kWmCommand,
                            pw::IsKeyHeld(pw::kVkControl) ? kCommandScreenshotUpload : kCommandScreenshot, 0);
            return false;
        case pw::kWmChar:
            // Characters from 0x80 up are left out of the typed keys but still count as handled.
            if (wparam < 0x80) AppendTypedKey(static_cast<char>(wparam));
            return true;
        case pw::kWmCommand:
            *result = OnCommand(window, wparam, lparam);
            return true;
        case pw::kWmInitMenuPopup:
            OnInitMenuPopup(reinterpret_cast<pw::Menu*>(wparam));
            return true;
        case pw::kWmEnterMenuLoop:
            WriteTraceLine("the menu loop starts");
            g_shell.paused = 1;
            AcquireInputDevices(false);
            return true;
        case pw::kWmExitMenuLoop:
            WriteTraceLine("the menu loop ends");
            if (!DisguiseActive()) g_shell.paused = 0;
            RefreshInput();
            return true;
        case kMsgSleep:
            OnSleep(wparam, lparam);
            return true;
        case kMsgQuestion:
            OnQuestion(lparam);
            return true;
        case kMsgModeSwitchFailed: {
            EnableDialogBox(true);
            const int answer = ShowModeSwitchFailure(lparam != 0);
            EnableDialogBox(false);
            if (answer == pw::kIdNo) pw::PostMessage(window, kMsgQuitNow, 0, 0);
            return true;
        }
        case kMsgInputText:
            OnInputText(window, wparam);
            return true;
        default:
            return false;
    }
}

}  // namespace main_window_local

using namespace main_window_local;

std::span<const pw::Accelerator> MainAccelerators() {
    // The span points into a constant table, so it stays valid for the whole run.
    return kTable103;
}

intptr_t MainWindowProc(pw::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    intptr_t result = 0;
    // The links signal in different ways: the disguise's filter and the top process consume a
    // message by returning 0, the script windows by returning nonzero, and the two handler
    // functions by returning true. Mixing these up would swallow or leak messages.
    if (disguise_t* disguise = ActiveDisguise();
        disguise && disguise->FilterMessage(window, message, wparam, lparam) == 0)
        return 0;
    if (EarlyHandlers(window, message, wparam, lparam, &result)) return result;
    if (CMenu::HandleWindowMessage(window, message, wparam, lparam) != 0) return 0;
    if (CProcess* top = GetTopProcess())
        if (top->OnWindowMessage(window, message, wparam, lparam) == 0) return 0;
    if (LateHandlers(window, message, wparam, lparam, &result)) return result;
    return pw::DefWindowProc(window, message, wparam, lparam);
}

// Works from its arguments alone and touches no window or global, so the rules can be tried
// without either. A window stays as it is; only full screen is restored on activation and
// minimised on loss.
activation_outcome_t DecideActivation(const activation_t& event, int32_t paused_before) {
    activation_outcome_t out;
    if (!event.windowed && event.closing) return out;
    out.changed = true;
    if (event.active) {
        out.restore_window = !event.windowed;
        out.running = 1;
        out.safety_pause = 0;
    } else {
        out.minimize_window = !event.windowed;
        // This is the one case that runs on while inactive. In a window that is not minimised,
        // pause_inactive 0 gives running 1 and safety_pause 1; any other value of it gives 0 for
        // both, and paused becomes 1.
        if (event.pause_inactive == 0 && event.windowed && !event.minimized) {
            out.running = 1;
            out.safety_pause = 1;
        } else {
            out.running = 0;
            out.safety_pause = 0;
        }
    }
    // A stopped game is paused as well. A running one is unpaused except under a disguise, where
    // the earlier value is kept: a paused_before of 1 stays 1 although running is 1.
    if (out.running == 0)
        out.paused = 1;
    else
        out.paused = event.disguise ? paused_before : 0;
    return out;
}

// Expects text and caption in the ANSI code page and returns once the box is answered, with dialog
// mode on just for that time.
int AskInDialogMode(pw::Window* owner, const std::string& text, const std::string& caption, uint32_t style) {
    EnableDialogBox(true);
    const int answer = pw::MessageBox(owner, Utf8FromAnsi(text), Utf8FromAnsi(caption), style);
    EnableDialogBox(false);
    return answer;
}

bool PostQuestion(std::unique_ptr<QuestionRecord> question) {
    if (!question) return false;
    // The pointer travels inside the message, so ownership has to be let go before posting. Once
    // posted, the record belongs to OnQuestion; if the post fails, it is taken back and freed
    // here, and false tells the caller that nobody will be asked.
    QuestionRecord* record = question.release();
    if (pw::PostMessage(g_main_window, kMsgQuestion, 0, reinterpret_cast<intptr_t>(record))) return true;
    std::unique_ptr<QuestionRecord> dropped(record);
    return false;
}

// This is the live buffer: its text changes with the next key or matched word, so a caller that
// wants to keep it must copy it.
const char* TypedKeys() {
    return g_typed_keys.data();
}

void AppendTypedKey(char c) {
    size_t length = std::strlen(g_typed_keys.data());
    if (length >= 79) {
        // Moving length bytes takes the terminating zero along. At 79 characters, bytes 1 to 79
        // move to 0 to 78, the new character goes to index 78 and the zero to 79, the last place
        // in the buffer.
        std::memmove(g_typed_keys.data(), g_typed_keys.data() + 1, length);
        --length;
    }
    g_typed_keys[length] = c;
    g_typed_keys[length + 1] = '\0';
}

bool TestTypedWord(const char* word) {
    // Null is a request to forget what has been typed so far.
    if (!word) {
        g_typed_keys[0] = '\0';
        return false;
    }
    const size_t length = std::strlen(g_typed_keys.data()), n = std::strlen(word);
    if (n == 0 || n > length) return false;
    // Only the end of the buffer is compared, so earlier keys do not matter: with "xxAbc" typed
    // and the word "abc", the comparison starts at 5 - 3 = 2 and matches, as case is ignored.
    const char* tail = g_typed_keys.data() + (length - n);
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) !=
            std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    // Cleared on a match, so that one typing of the word is reported once.
    g_typed_keys[0] = '\0';
    return true;
}

}  // namespace quenlow::app
