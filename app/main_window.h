// The main window's procedure: what pauses and resumes the game with the focus,
// the keys, menu items and accelerators that become window commands, the commands
// themselves, and the internal messages other parts of the game post to the window.
//
// A message goes first to the procedure's early handlers, then to the script
// windows, then to the top process, then to the late handlers, and finally to the
// default procedure. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "graphics/shell_services.h"  // kCommandSystemMenu
#include "platform/window/message_queue.h"
#include "platform/window/window.h"

namespace quenlow::app {

// ---- internal messages -------------------------------------------------------------------------
inline constexpr uint32_t kMsgQuitNow = 0x40a;
inline constexpr uint32_t kMsgSleep =
    0x40c;  // wParam ms; lParam non-zero: stop when the window loses the foreground
inline constexpr uint32_t kMsgFitWindow = 0x410;
inline constexpr uint32_t kMsgQuestion = 0x411;  // lParam: a QuestionRecord (PostQuestion)
inline constexpr uint32_t kMsgActivation = 0x412;
inline constexpr uint32_t kMsgModeSwitchFailed = 0x413;  // lParam 1: the switch to windowed failed
inline constexpr uint32_t kMsgReacquireInput = 0x414;
inline constexpr uint32_t kMsgCloseIme = 0x415;
inline constexpr uint32_t kMsgSettingsChanged = 0x416;
inline constexpr uint32_t kMsgInputText = 0x417;

// ---- window commands --------------------------------------------------------------------------------
inline constexpr uint32_t kCommandLoadFirst = 40200;  // + slot 0..109
inline constexpr uint32_t kCommandLoadSuspended = 40310;
inline constexpr uint32_t kCommandSaveFirst = 40400;  // + slot 0..99
inline constexpr uint32_t kCommandQuickLoad = 41000;
inline constexpr uint32_t kCommandQuickSave = 41001;
inline constexpr uint32_t kCommandBackToTitle = 41002;
inline constexpr uint32_t kCommandExit = 41003;
inline constexpr uint32_t kCommandScreenMode = 41004;
inline constexpr uint32_t kCommandScreenshot = 41005;
inline constexpr uint32_t kCommandScreenshotUpload = 41006;
inline constexpr uint32_t kCommandCaptureJpeg = 41007;
inline constexpr uint32_t kCommandCapturePng = 41008;
inline constexpr uint32_t kCommandCaptureBitmap = 41009;
inline constexpr uint32_t kCommandOpenScreenshotFolder = 41010;
inline constexpr uint32_t kCommandSettingsFirst = 41011;  // to 41015
inline constexpr uint32_t kCommandSettingsSheet = 41012;
inline constexpr uint32_t kCommandSettingsLast = 41015;
inline constexpr uint32_t kCommandDebugOverlay = 41016;
inline constexpr uint32_t kCommandSkipMode = 41017;
inline constexpr uint32_t kCommandAutoMode = 41018;
inline constexpr uint32_t kCommandBacklog = 41019;
inline constexpr uint32_t kCommandMakerSite = 41021;
inline constexpr uint32_t kCommandProductPage = 41022;
inline constexpr uint32_t kCommandAddOnPage = 41023;
inline constexpr uint32_t kCommandShopList = 41025;
inline constexpr uint32_t kCommandSupportMail = 41026;
inline constexpr uint32_t kCommandDisguise = 41027;
inline constexpr uint32_t kCommandManual = 41028;
inline constexpr uint32_t kCommandAbout = 41029;
inline constexpr uint32_t kCommandTrayRestore = 41030;  // the tray icon's menu (the disguise's own)
inline constexpr uint32_t kCommandTrayQuit = 41031;
inline constexpr uint32_t kCommandDisguiseRestore = 41032;
inline constexpr uint32_t kCommandRestartScenario = 41036;
inline constexpr uint32_t kCommandShopListAgain = 41037;
inline constexpr uint32_t kCommandSecondShop = 41038;
inline constexpr uint32_t kCommandThirdShop = 41039;
inline constexpr uint32_t kCommandMakerShop = 41040;
inline constexpr uint32_t kCommandFullScreenMenu = 41041;
inline constexpr uint32_t kCommandFullScreenMenuBack = 41042;
inline constexpr uint32_t kCommandBattleText = 1337;

// Accelerator table 103 of the main window.
std::span<const platform::window::Accelerator> MainAccelerators();

intptr_t MainWindowProc(platform::window::Window* window, uint32_t message, uintptr_t wparam,
                        intptr_t lparam);

// ---- the pause and run rules of the activation change ---------------------------------------------
struct activation_t {
    bool active = false;  // the window gained the focus
    bool windowed = true;
    bool closing = false;
    bool minimized = false;  // the window is minimised (after a full-screen deactivation: as it stays)
    int32_t pause_inactive = 0;
    bool disguise = false;
};
struct activation_outcome_t {
    bool changed = false;  // false: nothing happens (full screen while closing)
    int32_t running = 0;
    int32_t paused = 0;
    int32_t safety_pause = 0;      // the "SafetyPause" written
    bool restore_window = false;   // full screen regained: a minimised window is shown
    bool minimize_window = false;  // full screen lost: the window is minimised
};
// What an activation change does to `running`, `paused` and "SafetyPause".
activation_outcome_t DecideActivation(const activation_t& event, int32_t paused_before);

// ---- the question of message 0x411 ---------------------------------------------------------------
struct QuestionRecord {
    platform::window::Window* owner = nullptr;
    std::string text;     // Shift-JIS, as the game writes it
    std::string caption;  // Shift-JIS
    uint32_t style = 0;
    int quit_answer = 0;  // the answer that ends the program
};
// Posts 0x411 with the record; the window procedure frees it.
bool PostQuestion(std::unique_ptr<QuestionRecord> question);
// Shows a message box (Shift-JIS texts) with the game paused in dialog mode; the answer.
int AskInDialogMode(platform::window::Window* owner, const std::string& text, const std::string& caption,
                    uint32_t style);

// Set by the runs that close the window themselves (a frame count, a replay's end):
// their close quits without the quit question.
inline bool g_close_without_asking = false;

// ---- typed keys
// -------------------------------------------------------------------------------------------- The last typed
// characters (at most 79).
const char* TypedKeys();
void AppendTypedKey(char c);
// True when the typed keys end with the word (ASCII case ignored); a match, and a
// null word, empty the buffer.
bool TestTypedWord(const char* word);

}  // namespace quenlow::app
