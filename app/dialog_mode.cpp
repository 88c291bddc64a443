#include "app/dialog_mode.h"

#include <string>

#include "app/shell_state.h"
#include "app/support_mail.h"
#include "app/ui_text.h"
#include "graphics/shell_services.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/module_info.h"
#include "olib/registry_settings.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialogs.h"

namespace quenlow::app {

namespace dialog_mode_local {

int32_t g_nesting = 0;

constexpr uint32_t kSFalse = 1;

}  // namespace dialog_mode_local

using namespace dialog_mode_local;

uint32_t EnableDialogBox(bool enable) {
    uint32_t result = 0;
    if (enable) {
        if (++g_nesting != 1) result = kSFalse;
    } else {
        if (--g_nesting != 0) result = kSFalse;
    }
    if (result == 0) {
        if (enable)
            g_shell.paused = 1;
        else if (!DisguiseActive())
            g_shell.paused = 0;
        g_shell.dialogMode = enable ? 1 : 0;
        // The device draws nothing over a dialog here, so it has no dialog mode to switch.
        if (shell_services) shell_services->SetCursorKind(4);
    } else {
        WriteLogLine("EnableDialogBox(%s): %s: %s", enable ? "true" : "false", "warning",
                     HResultText(result));
    }
    return result;
}

int ShowPreviousRunNotice() {
    namespace pw = platform::window;
    pw::DialogRequest request;
    request.resource = 116;
    request.caption = Utf8FromAnsi(GetFileDescription());
    const char* path = GetDataPathA(g_data_file_table, 4, "emergency.txt");
    uint32_t size = 0;
    if (local_block_t text = path ? LoadFileToMemoryA(path, &size, 0) : local_block_t{})
        request.text = Utf8FromAnsi(std::string(reinterpret_cast<const char*>(text.get()), size));
    // Without its document the notice still says why it is shown.
    if (request.text.find_first_not_of(" \t\r\n") == std::string::npos)
        request.text = "前回のゲームは正常に終了しませんでした。";
    request.buttons = {
        {1, "ゲームを起動する(&G)"}, {2, "デスクトップに戻る(&X)"}, {1266, "サポートにメールを送る(&S)"}};
    request.default_result = 1;
    request.cancel_result = 2;
    // Unanswered, the game starts: ending at once would lose nothing, but would
    // leave a program that never runs without a person.
    request.safe_result = 1;
    int answer = pw::ShowDialog(request);
    // The mail leaves the notice open, as the log it sends is the previous run's.
    while (answer == 1266) {
        SendSupportMail(nullptr);
        answer = pw::ShowDialog(request);
    }
    if (answer == 1) {
        WriteRegistryDword(0, "main", "SafetyQuit");
        return 1;
    }
    return 2;
}

int ShowModeSwitchFailure(bool to_windowed) {
    namespace pw = platform::window;
    pw::DialogRequest request;
    request.resource = 112;
    request.owner = g_main_window;
    request.caption = Utf8FromAnsi(GetFileDescription());
    request.text = to_windowed ? "ウィンドウモードへの切り替えに失敗しました。"
                               : "フルスクリーンモードへの切り替えに失敗しました。";
    request.text += "\n未対応の解像度である可能性があります。";
    request.style = pw::kMbIconWarning;
    request.buttons = {{1, "解像度を切り替えずに、ゲームを再開"}, {7, "ゲームを終了"}};
    request.default_result = 1;
    request.cancel_result = 2;
    request.safe_result = 1;  // the game goes on
    return pw::ShowDialog(request);
}

}  // namespace quenlow::app
