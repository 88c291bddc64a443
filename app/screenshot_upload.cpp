#include "app/screenshot_upload.h"

#include <cstdlib>

#include "app/dialog_mode.h"
#include "app/ui_text.h"
#include "app/web_queries.h"
#include "olib/http_client.h"
#include "platform/window/dialogs.h"
#include "platform/window/messages.h"

namespace quenlow::app {

namespace screenshot_upload_local {

constexpr const char* kConnectFailed =
    "サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\nしばらく間を空けてから試してみてくだ"
    "さい。";
constexpr int kSend = 1, kCancel = 2, kSendSpoiler = 3;

}  // namespace screenshot_upload_local

upload_outcome_t ParseUploadReply(std::string_view reply) {
    const size_t start = reply.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {"エラー", "Error"};
    const size_t token_end = reply.find_first_of(" \t\r\n", start);
    const std::string token(reply.substr(start, token_end - start));
    // The leading digits (after an optional sign), compared unsigned: a negative code
    // counts as above 100.
    const auto code = static_cast<unsigned long>(std::strtol(token.c_str(), nullptr, 10));
    std::string message;
    if (token_end != std::string_view::npos && reply[token_end] == ' ') {
        const size_t line_end = reply.find_first_of("\r\n", token_end + 1);
        message = std::string(reply.substr(token_end + 1, line_end - token_end - 1));
    }
    if (code == 100) return {"お知らせ", Utf8FromAnsi(message)};
    if (code < 100) return {"エラー", screenshot_upload_local::kConnectFailed};
    return {"エラー", Utf8FromAnsi(message)};
}

void RunScreenshotUpload(platform::window::Window* owner, const std::string& path) {
    namespace pw = platform::window;
    namespace l = screenshot_upload_local;
    EnableDialogBox(true);
    std::string reply;
    if (!WebQuery("../ss_regulation.php", {}, &reply)) {
        pw::MessageBox(owner, l::kConnectFailed, "エラー", pw::kMbOk);
    } else if (reply.empty() || reply[0] != '*') {
        pw::MessageBox(owner, Utf8FromAnsi(reply), "エラー", pw::kMbOk);
    } else {
        pw::DialogRequest request;
        request.owner = owner;
        request.caption = "スクリーンショットの投稿";
        request.text = Utf8FromAnsi(reply) + "\n\nタイトル";
        request.edit = true;
        request.edit_limit = 140;
        request.buttons = {{l::kSend, "送信する"},
                           {l::kSendSpoiler, "ネタバレ扱いで送信する（サムネイルに表示されません）"},
                           {l::kCancel, "キャンセル"}};
        request.default_result = l::kSend;
        request.cancel_result = l::kCancel;
        for (;;) {
            const int chosen = pw::ShowEditDialog(request);
            if (chosen != l::kSend && chosen != l::kSendSpoiler) break;
            if (request.edit_text.empty()) {
                pw::MessageBox(owner, "タイトルを入力してください。", "お知らせ", pw::kMbOk);
                continue;
            }
            const bool spoiler = chosen == l::kSendSpoiler;
            const std::string question = request.edit_text + "\r\n" +
                                         (spoiler ? "ネタバレ属性：あり" : "ネタバレ属性：なし") +
                                         "\r\nこの内容でアップロードしてもよろしいですか？";
            if (pw::MessageBox(owner, question, "確認",
                               pw::kMbYesNo | pw::kMbIconQuestion | pw::kMbDefButton2) != pw::kIdYes)
                continue;
            // The form's file part carries the picture's base name only (the client's rule).
            const http_form_t form{
                {{"comment", AnsiFromUtf8(request.edit_text)}, {"secret", spoiler ? "1" : "0"}},
                {{"ss", path, ""}}};
            if (!WebPostForm(form, &reply)) {
                pw::MessageBox(owner, l::kConnectFailed, "エラー", pw::kMbOk);
            } else {
                const upload_outcome_t outcome = ParseUploadReply(reply);
                pw::MessageBox(owner, outcome.text, outcome.caption, pw::kMbOk);
            }
            break;
        }
    }
    EnableDialogBox(false);
}

}  // namespace quenlow::app
