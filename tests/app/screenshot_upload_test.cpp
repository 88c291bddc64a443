// The screenshot upload: what each server answer tells the player, and the whole
// dialog against a local HTTPS server (rules, title, spoiler mark, confirmation, the
// progress while the request runs, the picture by its base name), and an ending game
// that waits for neither request.
#include "app/screenshot_upload.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/online_account.h"
#include "app/settings.h"
#include "app/version_info.h"
#include "app/web_queries.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialog_page.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/window_internal.h"
#include "platform/window/windowing.h"
#include "tests/support/sandbox.h"
#include "tests/support/tls_test_server.h"

namespace screenshot_upload_test {

namespace app = quenlow::app;
namespace st = quenlow::app::settings;
namespace pw = platform::window;

const std::string kFailed =
    "サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\nしばらく間を空けてから試してみてくだ"
    "さい。";

TEST(UploadReplyTest, CodesDecideCaptionAndText) {
    const struct {
        const char* reply;
        const char* caption;
        std::string text;
    } cases[] = {
        {"100 thanks\r\nmore", "お知らせ", "thanks"},
        {"100", "お知らせ", ""},
        {"200 too big", "エラー", "too big"},
        {"-5 odd", "エラー", "odd"},
        {"42 x", "エラー", kFailed},
        {"abc def", "エラー", kFailed},
        {"", "エラー", "Error"},
        {"  \r\n", "エラー", "Error"},
    };
    for (const auto& c : cases) {
        const app::upload_outcome_t outcome = app::ParseUploadReply(c.reply);
        EXPECT_EQ(outcome.caption, c.caption) << c.reply;
        EXPECT_EQ(outcome.text, c.text) << c.reply;
    }
}

// The whole dialog against a local server that holds its answer to the upload until
// the page has been looked at: No at the question leaves the page as it was; Yes
// disables the title and the spoiler box and shows the progress text while the
// request runs; the spoiler box reaches the question and the form.
TEST(UploadReplyTest, TheWholeDialogPostsThePictureByItsBaseName) {
    testing_support::Sandbox sandbox;
    InstallFileIdTables();
    ResetLogPathForTests();
    app::InstallVersionInfo();
    st::ResetSettingsToDefaults();
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false, released = false;
    testing_support::TlsTestServer server(sandbox.root(), [&](const testing_support::tls_request_t& r) {
        if (r.method == "GET") return std::string("200 OK\r\n\r\n*rules");
        std::unique_lock lock(mutex);
        arrived = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        return std::string("200 OK\r\n\r\n100 posted");
    });
    st::ConnectNetwork = 1;
    st::NewsServer = server.origin();
    app::SetWebTrustFile(server.cert_file());
    app::SetAccount("player", "secret");
    sandbox.WriteFile("ss/260101_000000.png", "PNG");

    for (const bool spoiler : {true, false}) {
        arrived = released = false;
        std::vector<std::string> told;  // caption: text of every box
        int confirm = pw::kIdNo;
        pw::SetDialogAnswerHook([&](pw::DialogRequest& r) {
            told.push_back(r.caption + ": " + r.text);
            return r.caption == "確認" ? std::exchange(confirm, pw::kIdYes) : pw::kIdOk;
        });
        pw::SetDialogPageHook([&](pw::DialogPage& page, const std::function<void(int)>& press) {
            EXPECT_EQ(page.resource(), 125);
            EXPECT_EQ(page.Text(1303), "*rules");
            press(1);                  // no title yet
            page.SetText(1305, "  ");  // blanks are a title
            page.SetCheck(1306, spoiler);
            press(1);  // No at the question
            for (const int id : {1304, 1305, 1306}) EXPECT_TRUE(page.IsEnabled(id)) << id;
            EXPECT_EQ(page.Text(1303), "*rules");
            press(1);  // Yes
            std::unique_lock lock(mutex);
            const bool sent = changed.wait_for(lock, std::chrono::seconds(60), [&] { return arrived; });
            EXPECT_TRUE(sent);
            // The request runs: the page shows it and no longer answers.
            for (const int id : {1304, 1305, 1306}) EXPECT_FALSE(page.IsEnabled(id)) << id;
            EXPECT_EQ(page.Text(1303), "\nデータをアップロード中です...");
            press(2);
            EXPECT_FALSE(page.close_requested());
            released = true;
            changed.notify_all();
        });
        app::RunScreenshotUpload(nullptr, sandbox.root() + "ss/260101_000000.png");
        pw::SetDialogPageHook({});
        pw::SetDialogAnswerHook({});
        const std::string question = std::string("確認:   \r\n") +
                                     (spoiler ? "ネタバレ属性：あり" : "ネタバレ属性：なし") +
                                     "\r\nこの内容でアップロードしてもよろしいですか？";
        EXPECT_EQ(told, (std::vector<std::string>{"お知らせ: タイトルを入力してください。", question,
                                                  question, "お知らせ: posted"}));
        const auto requests = server.requests();
        ASSERT_GE(requests.size(), 2u);
        const testing_support::tls_request_t& upload = requests.back();
        EXPECT_EQ(upload.target, "/ss_upload.php?" + app::BuildProductQuery());
        EXPECT_NE(upload.body.find("filename=\"260101_000000.png\""), std::string::npos);
        EXPECT_NE(upload.body.find(std::string("name=\"secret\"\r\n\r\n") + (spoiler ? "1" : "0") + "\r\n"),
                  std::string::npos);
        EXPECT_NE(upload.body.find("name=\"comment\"\r\n\r\n  \r\n"), std::string::npos);
        EXPECT_EQ(upload.body.find(sandbox.root()), std::string::npos);  // no folder of the player's
        EXPECT_EQ(upload.body.find("player"), std::string::npos);        // no account in the upload
    }
    app::SetWebTrustFile({});
    app::ClearAccount();
    st::ResetSettingsToDefaults();
    ResetLogPathForTests();
}

// A server's answer held until the test releases it, beyond the request's own timeout
// of 20 s: a dialog that waits for it is seen waiting.
struct held_answer_t {
    // The server's thread may still be inside Hold when the test ends: it leaves first.
    ~held_answer_t() {
        Release();
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding == 0; });
    }
    std::string Hold(std::string reply) {
        std::unique_lock lock(mutex);
        ++holding;
        arrived = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(40), [&] { return released; });
        answered = true;
        --holding;
        changed.notify_all();
        return reply;
    }
    // The request reached the server (false after a minute without it).
    bool Arrived() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return arrived; });
    }
    // Lets the answer go; whether it had gone before (its request was waited for).
    bool Release() {
        bool before = false;
        {
            std::lock_guard lock(mutex);
            before = answered;
            released = true;
        }
        changed.notify_all();
        return before;
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false, released = false, answered = false;
    int holding = 0;
};

// The dialog against a local server whose answers each test gives; the player's
// boxes as "caption: text".
class UploadServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFileIdTables();
        ResetLogPathForTests();
        // The log of this run, made as start-up makes it.
        const std::string log = platform::os::NativePath(platform::os::Utf8FromWide(GetLogPath()));
        ASSERT_EQ(log.rfind(sandbox_.root(), 0), 0u) << log;
        log_ = log.substr(sandbox_.root().size());
        sandbox_.WriteFile(log_, "");
        app::InstallVersionInfo();
        st::ResetSettingsToDefaults();
        st::ConnectNetwork = 1;
        st::NewsServer = server_.origin();
        app::SetWebTrustFile(server_.cert_file());
        app::SetAccount("player", "secret");
        sandbox_.WriteFile("ss/260101_000000.png", "PNG");
        pw::SetDialogAnswerHook([this](pw::DialogRequest& r) {
            told_.push_back(r.caption + ": " + r.text);
            return r.caption == "確認" ? pw::kIdYes : pw::kIdOk;
        });
    }
    void TearDown() override {
        pw::SetDialogPageHook({});
        pw::SetDialogAnswerHook({});
        pw::ResetMessageQueue();
        app::SetWebTrustFile({});
        app::ClearAccount();
        st::ResetSettingsToDefaults();
        ResetLogPathForTests();
    }
    // Names the picture and sends it, then `after` (the request may still run).
    void Upload(const std::function<void(pw::DialogPage&)>& after = {}) {
        pw::SetDialogPageHook([&](pw::DialogPage& page, const std::function<void(int)>& press) {
            page.SetText(1305, "cave");
            press(1);
            if (after) after(page);
        });
        app::RunScreenshotUpload(nullptr, sandbox_.root() + "ss/260101_000000.png");
    }
    std::string Log() const { return sandbox_.ReadFile(log_); }

    testing_support::Sandbox sandbox_;
    std::function<std::string(const testing_support::tls_request_t&)> answer_;
    testing_support::TlsTestServer server_{
        sandbox_.root(), [this](const testing_support::tls_request_t& r) { return answer_(r); }};
    std::vector<std::string> told_;
    std::string log_;  // below the sandbox
};

// A failed request tells the player, once the page is gone: the rules that cannot be
// fetched or that the server refuses, and an upload the server does not take.
TEST_F(UploadServerTest, AFailedRequestTellsThePlayerWhy) {
    const std::string question =
        "確認: cave\r\nネタバレ属性：なし\r\nこの内容でアップロードしてもよろしいですか？";
    const struct {
        std::string rules;   // the answer to the rules' GET
        const char* upload;  // to the upload's POST
        std::vector<std::string> told;
    } cases[] = {
        {"500 Internal Server Error\r\n\r\n", "", {"エラー: " + kFailed}},
        // Rules longer than the reply buffer: its first bytes are the rules.
        {"200 OK\r\n\r\n*" + std::string(5000, 'r'),
         "500 Internal Server Error\r\n\r\n",
         {question, "エラー: " + kFailed}},
        {"200 OK\r\n\r\nclosed for today", "", {"エラー: closed for today"}},
        {"200 OK\r\n\r\n*rules", "500 Internal Server Error\r\n\r\n", {question, "エラー: " + kFailed}},
        {"200 OK\r\n\r\n*rules", "200 OK\r\n\r\n42 busy", {question, "エラー: " + kFailed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rules.substr(0, 40) + " / " + c.upload);
        told_.clear();
        answer_ = [&](const testing_support::tls_request_t& r) {
            return r.method == "GET" ? c.rules : std::string(c.upload);
        };
        bool paged = false;
        Upload([&](pw::DialogPage&) { paged = true; });
        EXPECT_EQ(told_, c.told);
        EXPECT_EQ(paged, c.told.size() > 1) << "the page opened without its rules";
    }
}

// The session ends (SIGTERM, Ctrl+C) while the server holds its answer to the upload:
// the request ends then, not at its timeout or the server's answer, and nobody is
// asked to read an answer.
TEST_F(UploadServerTest, AnEndingGameStopsTheUploadAtOnce) {
    held_answer_t held;
    answer_ = [&](const testing_support::tls_request_t& r) {
        if (r.method == "GET") return std::string("200 OK\r\n\r\n*rules");
        return held.Hold("200 OK\r\n\r\n100 posted");
    };
    Upload([&](pw::DialogPage&) {
        ASSERT_TRUE(held.Arrived());
        pw::detail::EndSession();
    });
    EXPECT_FALSE(held.Release()) << "the dialog waited for the server";
    const std::string question =
        "確認: cave\r\nネタバレ属性：なし\r\nこの内容でアップロードしてもよろしいですか？";
    EXPECT_EQ(told_, std::vector<std::string>{question});
    EXPECT_NE(Log().find("Screenshot upload: stopped, the game is ending"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Connect failed"), std::string::npos) << Log();
}

// SIGTERM while the server holds its answer: to the rules' request, made before the
// dialog shows anything (no box or page is shown then), or to the upload, once the page
// is gone and only the request is waited for. The request ends then, not at its timeout
// or the server's answer.
TEST_F(UploadServerTest, AnEndingGameDoesNotWaitForTheServer) {
    // SDL's handlers take the signal, as in the game.
    ASSERT_TRUE(pw::StartWindowing());
    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &now), 0);
    ASSERT_NE(now.sa_handler, SIG_DFL) << "SIGTERM would end the test program";
    const std::string question =
        "確認: cave\r\nネタバレ属性：なし\r\nこの内容でアップロードしてもよろしいですか？";
    const struct {
        const char* held;  // the method whose answer the server holds
        bool paged;
        std::vector<std::string> told;
    } cases[] = {
        {"GET", false, {}},
        {"POST", true, {question}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        told_.clear();
        sandbox_.WriteFile(log_, "");
        held_answer_t held;
        answer_ = [&](const testing_support::tls_request_t& r) {
            if (r.method != c.held) return std::string("200 OK\r\n\r\n*rules");
            return held.Hold(r.method == "GET" ? "200 OK\r\n\r\n*rules" : "200 OK\r\n\r\n100 posted");
        };
        std::thread signaller([&] {
            if (held.Arrived()) kill(getpid(), SIGTERM);
        });
        bool paged = false;
        Upload([&](pw::DialogPage&) { paged = true; });
        EXPECT_FALSE(held.Release()) << "the dialog waited for the server";
        signaller.join();
        EXPECT_TRUE(pw::SessionEnding());
        EXPECT_EQ(paged, c.paged);
        EXPECT_EQ(told_, c.told);
        EXPECT_NE(Log().find("Screenshot upload: stopped, the game is ending"), std::string::npos) << Log();
        EXPECT_EQ(Log().find("Connect failed"), std::string::npos) << Log();
        pw::StopWindowing();
        ASSERT_TRUE(pw::StartWindowing());
    }
    pw::StopWindowing();
}

}  // namespace screenshot_upload_test
