#include "app/screenshot_upload.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "app/dialog_mode.h"
#include "app/ui_text.h"
#include "app/web_queries.h"
#include "olib/http_client.h"
#include "olib/log.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialog_page.h"
#include "platform/window/overlay/dialogs.h"

namespace quenlow::app {

namespace screenshot_upload_local {

namespace pw = platform::window;

constexpr const char* kConnectFailed =
    "サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\nしばらく間を空けてから試してみてくだ"
    "さい。";
constexpr int kSend = 1, kCancel = 2;
constexpr int kRules = 1303, kTitleLabel = 1304, kTitle = 1305, kSpoiler = 1306;
constexpr int32_t kTitleLimit = 140;

// The session asked the game to end (SIGTERM, Ctrl+C) or its window is gone: nobody
// waits for the server's answer any more.
bool GameEnding(pw::Window* owner) {
    return pw::SessionEnding() || (owner && pw::NativeWindowLost(owner));
}

// A request on a thread of its own. Its end is waited for while this thread goes on
// hearing the session and the window (their events are read, nothing is dispatched):
// a game that is ending ends the request at once instead of waiting for the server's
// answer.
class request_thread_t {
public:
    ~request_thread_t() {
        if (worker_.joinable()) worker_.join();
    }
    // `run` is asked, while it waits for the server, whether to stop.
    void Start(std::function<void(const std::function<bool()>& stop)> run) {
        worker_ = std::thread([this, run = std::move(run)] {
            run([this] { return stop_.load(); });
            std::lock_guard lock(mutex_);
            done_ = true;
            finished_.notify_all();
        });
    }
    bool Started() const { return worker_.joinable(); }
    bool Done() {
        std::lock_guard lock(mutex_);
        return done_;
    }
    // Waits for the request's end; true when the game's end stopped it.
    bool Join(pw::Window* owner) {
        if (GameEnding(owner)) stop_ = true;
        for (;;) {
            std::unique_lock lock(mutex_);
            if (finished_.wait_for(lock, std::chrono::milliseconds(20), [&] { return done_; })) break;
            lock.unlock();
            pw::PeekMessage(nullptr, false);
            if (GameEnding(owner)) stop_ = true;
        }
        worker_.join();
        return stop_;
    }

private:
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::atomic<bool> stop_{false};
};

// The post runs on a thread of its own, so that the page goes on being drawn with its
// progress text until the server answers; the page alone touches its controls.
struct upload_t {
    bool drawn = false;           // the page is drawn in a window (else a hook answers it)
    int frames_before_start = 0;  // confirmed: frames to draw before the request starts
    request_thread_t request;
    bool ok = false;    // read after the join
    std::string reply;  // written by the request's thread
};

pw::DialogPage UploadPage(const std::string& rules) {
    pw::DialogPage page(125, {});
    page.Add(kRules, pw::LabelControl(rules));
    page.Add(kTitleLabel, pw::LabelControl("タイトル"));
    page.Add(kTitle, pw::EditControl("##title", kTitleLimit));
    page.Add(kSpoiler, pw::CheckBoxControl("ネタバレ扱いにする（サムネイルに表示されません）"));
    page.Add(kSend, pw::ButtonControl("送信する"));
    page.Add(kCancel, pw::SameLine(pw::ButtonControl("キャンセル")));
    page.SetCloseButton(false);
    page.SetDefaultButton(kSend);
    return page;
}

// The title and the spoiler mark as the page holds them now, and the picture by its
// base name only: the full path would tell the server the player's home folder.
void StartUpload(const std::string& path, const pw::DialogPage& page, upload_t& upload) {
    const http_form_t form{
        {{"comment", AnsiFromUtf8(page.Text(kTitle))}, {"secret", page.IsChecked(kSpoiler) ? "1" : "0"}},
        {{"ss", path, ""}}};
    upload.request.Start([form, &upload](const std::function<bool()>& stop) {
        upload.ok = WebPostForm(form, &upload.reply, stop);
    });
}

void OnCommand(pw::Window* owner, const std::string& path, pw::DialogPage& page, int id, upload_t& upload) {
    // Once confirmed, nothing on the page answers any more.
    if (upload.frames_before_start > 0 || upload.request.Started()) return;
    if (id == kCancel) {
        page.RequestClose();
        return;
    }
    if (id != kSend) return;
    const std::string title = page.Text(kTitle);
    if (title.empty()) {
        pw::MessageBox(owner, "タイトルを入力してください。", "お知らせ", pw::kMbOk);
        return;
    }
    const std::string question = title + "\r\n" +
                                 (page.IsChecked(kSpoiler) ? "ネタバレ属性：あり" : "ネタバレ属性：なし") +
                                 "\r\nこの内容でアップロードしてもよろしいですか？";
    if (pw::MessageBox(owner, question, "確認", pw::kMbYesNo | pw::kMbIconQuestion | pw::kMbDefButton2) !=
        pw::kIdYes)
        return;
    page.Enable(kTitleLabel, false);
    page.Enable(kTitle, false);
    page.Enable(kSpoiler, false);
    page.SetText(kRules, "\nデータをアップロード中です...");
    // A drawn page shows the progress for a frame first; a page nobody draws posts now.
    if (upload.drawn)
        upload.frames_before_start = 2;
    else
        StartUpload(path, page, upload);
}

// The rules are fetched on a thread of their own while this one goes on hearing the
// session and the window.
bool FetchRules(pw::Window* owner, std::string* reply) {
    bool ok = false;
    request_thread_t request;
    request.Start(
        [&](const std::function<bool()>& stop) { ok = WebQuery("../ss_regulation.php", {}, reply, stop); });
    request.Join(owner);
    return ok;
}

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
    const bool fetched = l::FetchRules(owner, &reply);
    if (l::GameEnding(owner)) {
        WriteLogLine("Screenshot upload: stopped, the game is ending");
    } else if (!fetched) {
        pw::MessageBox(owner, l::kConnectFailed, "エラー", pw::kMbOk);
    } else if (reply.empty() || reply[0] != '*') {
        pw::MessageBox(owner, Utf8FromAnsi(reply), "エラー", pw::kMbOk);
    } else {
        l::upload_t upload;
        pw::DialogPage page = l::UploadPage(Utf8FromAnsi(reply));
        pw::PageEvents events;
        events.command = [&](pw::DialogPage& p, int id) { l::OnCommand(owner, path, p, id, upload); };
        events.tick = [&](pw::DialogPage& p) {
            upload.drawn = true;
            // The progress text has been drawn once when the request starts.
            if (upload.frames_before_start > 0 && --upload.frames_before_start == 0)
                l::StartUpload(path, p, upload);
            if (upload.request.Done()) p.RequestClose();
        };
        pw::PageTabs caption;
        caption.caption = "スクリーンショットの投稿";
        for (;;) {
            pw::RunDialogPage(page, events, owner, &caption);
            if (l::GameEnding(owner)) break;
            // Once confirmed the upload goes on, even when the page closed before its frame.
            if (upload.frames_before_start > 0) {
                upload.frames_before_start = 0;
                l::StartUpload(path, page, upload);
            }
            if (!upload.request.Started()) break;
            // The page stays up while the request runs, where someone watches it.
            if (upload.request.Done() || !upload.drawn || !pw::SomeoneAnswersPages()) break;
        }
        if (upload.request.Started()) {
            const bool ending = upload.request.Join(owner);
            // The page is gone before the answer is shown.
            if (ending) {
                WriteLogLine("Screenshot upload: stopped, the game is ending");
            } else if (!upload.ok) {
                pw::MessageBox(owner, l::kConnectFailed, "エラー", pw::kMbOk);
            } else {
                const upload_outcome_t outcome = ParseUploadReply(upload.reply);
                pw::MessageBox(owner, outcome.text, outcome.caption, pw::kMbOk);
            }
        }
    }
    EnableDialogBox(false);
}

}  // namespace quenlow::app
