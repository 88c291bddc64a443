// The screenshot upload: what each server answer tells the player, and the whole
// dialog against a local HTTPS server (rules, title, confirmation, the picture by its
// base name).
#include "app/screenshot_upload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/online_account.h"
#include "app/settings.h"
#include "app/version_info.h"
#include "app/web_queries.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "platform/window/dialogs.h"
#include "platform/window/messages.h"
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

TEST(UploadReplyTest, TheWholeDialogPostsThePictureByItsBaseName) {
    testing_support::Sandbox sandbox;
    InstallFileIdTables();
    ResetLogPathForTests();
    app::InstallVersionInfo();
    st::ResetSettingsToDefaults();
    testing_support::TlsTestServer server(sandbox.root(), [](const testing_support::tls_request_t& r) {
        return std::string(r.method == "GET" ? "200 OK\r\n\r\n*rules" : "200 OK\r\n\r\n100 posted");
    });
    st::ConnectNetwork = 1;
    st::NewsServer = server.origin();
    app::SetWebTrustFile(server.cert_file());
    app::SetAccount("player", "secret");
    sandbox.WriteFile("ss/260101_000000.png", "PNG");
    std::vector<std::string> told;
    int confirm = pw::kIdNo;
    pw::SetDialogAnswerHook([&](pw::DialogRequest& r) {
        told.push_back(r.caption);
        if (r.edit) {
            r.edit_text = "  ";              // blanks are a title
            return told.size() < 4 ? 3 : 2;  // spoiler send twice, then cancel
        }
        return r.caption == "確認" ? std::exchange(confirm, pw::kIdYes) : pw::kIdOk;
    });
    app::RunScreenshotUpload(nullptr, sandbox.root() + "ss/260101_000000.png");
    pw::SetDialogAnswerHook({});
    // No at the confirmation keeps the dialog; Yes posts and tells the answer.
    EXPECT_EQ(told, (std::vector<std::string>{"スクリーンショットの投稿", "確認", "スクリーンショットの投稿",
                                              "確認", "お知らせ"}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].target, "/ss_upload.php?" + app::BuildProductQuery());
    EXPECT_NE(requests[1].body.find("filename=\"260101_000000.png\""), std::string::npos);
    EXPECT_NE(requests[1].body.find("name=\"secret\"\r\n\r\n1\r\n"), std::string::npos);
    EXPECT_EQ(requests[1].body.find("secret\r\n\r\nsecret"), std::string::npos);
    EXPECT_EQ(requests[1].body.find("player"), std::string::npos);  // no account in the upload
    app::SetWebTrustFile({});
    app::ClearAccount();
    st::ResetSettingsToDefaults();
    ResetLogPathForTests();
}

}  // namespace screenshot_upload_test
