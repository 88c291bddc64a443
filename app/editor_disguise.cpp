#include "app/editor_disguise.h"

#include "app/control_font.h"
#include "app/main_window.h"
#include "app/memo.h"
#include "app/replay.h"
#include "app/shell_state.h"
#include "graphics/font_faces.h"
#include "platform/window/menu.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialog_page.h"

namespace quenlow::app {

namespace editor_disguise_local {

constexpr int kTextBox = 1300;
constexpr int kQuitCommand = 41003, kDisguiseCommand = 41027, kRestoreCommand = 41032;
constexpr const char* kEditorCaption = "メモ帳";
// The box's own font: the Gothic face's regular record, a little larger than the page's.
constexpr int kTextFacePreset = 1, kTextFontSize = 14;
ControlFont g_text_font;

// The box edits lines ending in LF; the memo keeps CR LF.
std::string ShownText(const std::string& memo) {
    std::string out;
    for (size_t i = 0; i < memo.size(); ++i)
        if (!(memo[i] == '\r' && i + 1 < memo.size() && memo[i + 1] == '\n')) out += memo[i];
    return out;
}

std::string StoredText(const std::string& shown) {
    std::string lines;
    for (const char c : shown) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    return lines;
}

void BuildEditorMenu(platform::window::Menu& menu) {
    menu.AppendPopup("ファイル(&F)")->AppendItem(kQuitCommand, "終了(&X)");
    // Shown as an editor has them; they do nothing.
    for (const char* title : {"編集(&E)", "書式(&O)", "表示(&V)"}) menu.AppendItem(0xFFFF, title);
    menu.AppendPopup("ヘルプ(&H)")->AppendItem(kRestoreCommand, "元に戻す(&R)\tF1");
}

}  // namespace editor_disguise_local

bool EditorDisguiseAvailable() {
    return platform::window::SomeoneAnswersPages() && !ReplayActive() && g_main_window != nullptr;
}

bool RunEditorDisguise() {
    namespace pw = platform::window;
    namespace l = editor_disguise_local;
    std::string memo;
    LoadMemo(&memo);  // an unreadable file leaves the box empty and is never saved over
    pw::DialogPage page(123, {});
    page.Add(l::kTextBox, pw::TextBoxControl()).text = l::ShownText(memo);
    l::g_text_font.Apply(&page, l::kTextBox, FacePresets()[l::kTextFacePreset].records[0], l::kTextFontSize);
    pw::Menu menu;
    l::BuildEditorMenu(menu);
    page.SetMenuBar(&menu);
    page.SetKeyCommand(pw::kVkF1, l::kDisguiseCommand);
    page.SetFillsWindow(true);
    page.SetCloseButton(false);
    int chosen = 0;
    pw::PageEvents events;
    // The questions are asked once the editor's frame has ended.
    events.command = [&chosen](pw::DialogPage& p, int id) {
        if (id != l::kQuitCommand && id != l::kDisguiseCommand && id != l::kRestoreCommand) return;
        chosen = id;
        p.RequestClose();
    };
    bool quit = false;
    for (;;) {
        chosen = 0;
        pw::RunDialogPage(page, events, g_main_window);
        disguise_t* disguise = ActiveDisguise();
        if (!disguise) break;
        // Nobody is there to answer when the session ends or the window is gone: the
        // editor ends with its memo saved, and the main window's close waiting in the
        // queue ends the game as a close does. Asking would be answered No at once, for ever.
        if (pw::SessionEnding() || pw::NativeWindowLost(g_main_window)) break;
        if (chosen == l::kDisguiseCommand || chosen == l::kRestoreCommand) {
            if (disguise->ConfirmRestore(nullptr, l::kEditorCaption) == 0) break;
        } else if (disguise->ConfirmQuit(nullptr, l::kEditorCaption) == 0) {  // 終了, Escape, the close box
            quit = true;
            break;
        }
        if (!pw::SomeoneAnswersPages()) break;
    }
    SaveMemo(l::StoredText(page.Text(l::kTextBox)));
    l::g_text_font.Release();
    return quit;
}

}  // namespace quenlow::app
