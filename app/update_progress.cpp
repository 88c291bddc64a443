/*
 * Runs an update download on a worker thread while the calling thread shows a progress page for
 * it. The worker's callback writes text and permille into a shared state under a mutex, and the
 * page's tick copies them into the controls. Two atomics carry the control: cancel goes from the
 * dialog to the download, and result comes back once the download has ended. The worker is joined
 * before the dialog function returns, so the shared state can live on its stack.
 */
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "app/update_check.h"
#include "olib/system_report.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialog_page.h"
#include "platform/window/overlay/dialogs.h"

namespace quenlow::app {

namespace update_progress_local {

constexpr int kProgressText = 1301, kProgressBar = 1302, kCancelButton = 2;
constexpr const char* kDeclinedHintText =
    "環境設定でアップデートのチェックを行わないようにすることが出来ます。";

// What the worker hands to the dialog; the dialog alone touches its controls.
struct download_state_t {
    std::mutex mutex;
    std::string text;
    int32_t permille = 0;
    std::chrono::steady_clock::time_point text_time;
    std::atomic<bool> cancel{false};
    std::atomic<int> result{0};  // 0 while the worker runs, then 1 or 3
};

// The player is asked once; Yes stops the download after its current read.
void AskToStop(platform::window::Window* owner, download_state_t& state) {
    namespace pw = platform::window;
    // Nothing is left to stop once cancel is set or the worker has a result. The download goes on
    // while both boxes are open, since cancel is set only after the second one closes.
    if (state.cancel || state.result) return;
    if (pw::MessageBox(owner, "アップデートを中断しますか？", "確認",
                       pw::kMbYesNo | pw::kMbIconQuestion | pw::kMbDefButton2) != pw::kIdYes)
        return;
    pw::MessageBox(owner, kDeclinedHintText, "お知らせ", pw::kMbIconInformation);
    state.cancel = true;
}

}  // namespace update_progress_local

// permille counts tenths of a percent, so 437 prints as 43.7%. The first half is copied into out
// before text is filled again for the second size.
std::string UpdateProgressText(const std::string& file, uint64_t done, uint64_t size, int32_t permille) {
    char text[512];
    std::snprintf(text, sizeof text, "%s をダウンロードしています(%s/", file.c_str(),
                  FormatByteSizeTemp(static_cast<int64_t>(done)));
    std::string out = text;
    std::snprintf(text, sizeof text, "%s)\n%d.%01d%% 完了しました。",
                  FormatByteSizeTemp(static_cast<int64_t>(size)), permille / 10, permille % 10);
    return out + text;
}

platform::window::DialogPage UpdateProgressPage() {
    namespace pw = platform::window;
    namespace l = update_progress_local;
    pw::DialogPage page(130, {});
    page.Add(l::kProgressText, pw::LabelControl(""));
    page.Add(l::kProgressBar, pw::ProgressControl(0, 1000));
    page.Add(l::kCancelButton, pw::ButtonControl("キャンセル"));
    page.SetCloseButton(false);
    return page;
}

void ShowUpdateProgress(platform::window::DialogPage& page, const std::string& text, int32_t permille) {
    page.SetText(update_progress_local::kProgressText, text);
    page.SetValue(update_progress_local::kProgressBar, permille);
}

int RunUpdateProgressDialog(platform::window::Window* owner, const std::string& title,
                            const update_info_t& info, bool* cancelled) {
    namespace pw = platform::window;
    namespace l = update_progress_local;
    l::download_state_t state;
    const update_progress_t progress = [&state](const std::string& file, uint64_t done, uint64_t size,
                                                int32_t permille) {
        // The text changes at most every 100 ms, and at the end of each file.
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(state.mutex);
        state.permille = permille;
        // The permille changes on each call, the text does not: after a text at 0 ms, a call at 40
        // ms leaves it and one at 120 ms replaces it. A call with done >= size gets through even
        // within the 100 ms.
        if (done >= size || now - state.text_time >= std::chrono::milliseconds(100)) {
            state.text = UpdateProgressText(file, done, size, permille);
            state.text_time = now;
        }
    };
    std::thread worker([&state, &info, &progress] {
        // The closure holds references to state, info and progress, so all three must outlive the
        // thread. result turns nonzero only after DownloadUpdateFiles has returned.
        state.result = DownloadUpdateFiles(info, state.cancel, progress) ? 1 : 3;
    });

    pw::DialogPage page = UpdateProgressPage();
    pw::PageEvents events;
    events.tick = [&state](pw::DialogPage& p) {
        {
            std::lock_guard lock(state.mutex);
            ShowUpdateProgress(p, state.text, state.permille);
        }
        // result is atomic and needs no lock. This closes the page by itself when the download
        // ends.
        if (state.result) p.RequestClose();
    };
    events.command = [&state, owner](pw::DialogPage&, int id) {
        if (id == l::kCancelButton) l::AskToStop(owner, state);
    };
    pw::PageTabs caption;
    caption.caption = title;
    // Each pass shows the page again until the worker has a result, so a No after Escape brings it
    // back about 10 ms later.
    while (!state.result) {
        if (!pw::SomeoneAnswersPages() || pw::SessionEnding()) {
            // Nobody watches: the download runs to its end. The session ends the
            // program: it stops, without a question.
            if (pw::SessionEnding()) state.cancel = true;
            while (!state.result) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            break;
        }
        pw::RunDialogPage(page, events, owner, &caption);
        // Escape or the window's close button: the same question as the button.
        if (!state.result && !page.close_requested() && !pw::SessionEnding()) l::AskToStop(owner, state);
        if (!state.result) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Destroying a std::thread that is still joinable would terminate the program, and the worker
    // uses state until it is done.
    worker.join();
    if (cancelled) *cancelled = state.cancel;
    // Success needs a result of 1 and no cancel: a Yes given just as the download finished still
    // returns 3.
    return state.result == 1 && !state.cancel ? 1 : 3;
}

}  // namespace quenlow::app
