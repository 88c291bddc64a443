// The update check: the reply's keys, the shown version, which file names may be
// stored, the progress, and a download from a local HTTPS server that never runs
// anything.
#include "app/update_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/version_info.h"
#include "app/web_queries.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "platform/window/dialogs.h"
#include "platform/window/messages.h"
#include "tests/support/sandbox.h"
#include "tests/support/tls_test_server.h"

namespace update_check_test {

namespace app = quenlow::app;
namespace st = quenlow::app::settings;
namespace pw = platform::window;

TEST(UpdateReplyTest, KeysNamesVersionsAndFiles) {
    const struct {
        std::string reply;
        int32_t status;
        std::string shown;
        std::vector<std::string> files;
        std::string exec;
    } cases[] = {
        {"101 name=Game\nmajor=1\nminor=2\nrevision=0\n", 101, "Game ver.1.02 ", {}, ""},
        {"101\nname=Game\nmajor=1\nminor=2\nrevision=1\n", 101, "Game ver.1.02a", {}, ""},
        {"101\nname=A\nname=B\nmajor=1\nmajor=3\nrevision=2\n", 101, "A ver.3.00b", {}, ""},
        {"101\nfile=https://u/a.bin\nfilesize=9\nfile=https://u/b\nexec=x.exe\nexec=y.exe\n",
         101,
         " ver.0.00 ",
         {"https://u/a.bin", "https://u/b"},
         "x.exe"},
        {"101\nname=Game\r\n", 101, "Game\r ver.0.00 ", {}, ""},  // only LF ends a line
        {"100\nname=Game\n", 100, "Game ver.0.00 ", {}, ""},
        {"", 0, " ver.0.00 ", {}, ""},
    };
    for (const auto& c : cases) {
        const app::update_info_t info = app::ParseUpdateReply(c.reply);
        EXPECT_EQ(info.status, c.status) << c.reply;
        EXPECT_EQ(app::ShownVersion(info), c.shown) << c.reply;
        EXPECT_EQ(info.files, c.files) << c.reply;
        EXPECT_EQ(info.exec, c.exec) << c.reply;
    }
}

TEST(UpdateReplyTest, OnlyPlainFileNamesAndASafePermille) {
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"https://u/d/setup_1-2.exe?x=1", "setup_1-2.exe"},
        {"https://u/patch", "patch.tmp"},
        {"https://u/../x", ""},
        {"https://u/a..b", ""},
        {"https://u/.hidden", ""},
        {"https://u/dir/", ""},
        {"https://u/a%2f..%2fb", ""},
        {"https://u/a\\b", ""},
        {"https://u/a b", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(app::UpdateFileName(c.url), c.name) << c.url;
    EXPECT_EQ(app::UpdatePermille(0, 0), 0);
    EXPECT_EQ(app::UpdatePermille(5, 10), 500);
    EXPECT_EQ(app::UpdatePermille(9999, 10000), 999);
    EXPECT_EQ(app::UpdatePermille(10000, 10000), 1000);
    EXPECT_EQ(app::UpdatePermille(uint64_t{6} << 40, uint64_t{8} << 40), 750);  // beyond 32 bits
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFileIdTables();
        ResetLogPathForTests();
        app::InstallVersionInfo();
        st::ResetSettingsToDefaults();
        st::ConnectNetwork = 1;
        st::UpdateServer = server_.origin() + "update";
        app::SetWebTrustFile(server_.cert_file());
        pw::SetDialogAnswerHook([this](pw::DialogRequest& request) {
            asked_.push_back(request.text);
            return answer_;
        });
    }
    void TearDown() override {
        pw::SetDialogAnswerHook({});
        app::SetWebTrustFile({});
        st::ResetSettingsToDefaults();
        ResetLogPathForTests();
    }
    std::string Answer(const testing_support::tls_request_t& request) {
        if (request.target.rfind("/update?", 0) == 0) return "200 OK\r\n\r\n" + reply_;
        if (request.target == "/files/a.bin") return "200 OK\r\n\r\n" + std::string(300, 'a');
        if (request.target == "/files/b.bin") return "200 OK\r\n\r\n" + std::string(700, 'b');
        return "404 Not Found\r\n\r\n";
    }

    testing_support::Sandbox sandbox_;
    testing_support::TlsTestServer server_{
        sandbox_.root(), [this](const testing_support::tls_request_t& r) { return Answer(r); }};
    std::string reply_;
    std::vector<std::string> asked_;
    int answer_ = pw::kIdYes;
};

TEST_F(UpdateCheckTest, TheQueryCarriesNoAccountAndOnly101Asks) {
    for (const char* reply : {"100 none\n", "102\n", ""}) {
        reply_ = reply;
        asked_.clear();
        EXPECT_EQ(app::CheckForUpdate(nullptr), 0);
        EXPECT_TRUE(asked_.empty()) << reply;
    }
    const auto requests = server_.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].target, "/update?" + app::BuildProductQuery());
    st::ConnectNetwork = 0;
    std::string reply;
    EXPECT_FALSE(app::QueryUpdateServer(&reply));
    EXPECT_EQ(server_.requests().size(), requests.size());
}

TEST_F(UpdateCheckTest, FilesArriveInOrderWithProgressAndNothingRuns) {
    const std::string files = server_.origin() + "files/";
    reply_ =
        "101\nname=Game\nmajor=1\nminor=2\nfile=" + files + "a.bin\nfile=" + files + "b.bin\nexec=a.bin\n";
    std::string reply;
    ASSERT_TRUE(app::QueryUpdateServer(&reply));
    const app::update_info_t info = app::ParseUpdateReply(reply);
    std::vector<int32_t> seen;
    std::atomic<bool> cancel{false};
    ASSERT_TRUE(
        app::DownloadUpdateFiles(info, cancel, [&](const std::string&, int32_t p) { seen.push_back(p); }));
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1000);
    EXPECT_LT(std::count(seen.begin(), seen.end(), 1000), static_cast<long>(seen.size()));
    EXPECT_EQ(std::filesystem::file_size(app::UpdateFolder() + "/a.bin"), 300u);
    EXPECT_EQ(std::filesystem::file_size(app::UpdateFolder() + "/b.bin"), 700u);

    // The whole check: asked with the shown version, told where the files are.
    asked_.clear();
    EXPECT_EQ(app::CheckForUpdate(nullptr), 0);
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(asked_[0], "Game ver.1.02  が見つかりました。\nアップデートを行いますか？");

    // A cancelled download leaves no file; a refused name fetches nothing.
    cancel = true;
    EXPECT_FALSE(app::DownloadUpdateFiles(info, cancel, {}));
    EXPECT_TRUE(std::filesystem::is_empty(app::UpdateFolder()));
    app::update_info_t bad = info;
    bad.files.push_back(files + "../x");
    const size_t before = server_.requests().size();
    cancel = false;
    EXPECT_FALSE(app::DownloadUpdateFiles(bad, cancel, {}));
    EXPECT_EQ(server_.requests().size(), before + 2);  // only the sizes of the good names
}

}  // namespace update_check_test
