// The launcher: Start (also the answer when nobody is there) starts the game once the
// archives are indexed, quitting ends it, and the news page's address.
#include "app/launcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings.h"
#include "app/version_info.h"
#include "app/web_queries.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "platform/window/dialogs.h"
#include "tests/support/sandbox.h"

namespace launcher_test {

namespace app = quenlow::app;
namespace st = quenlow::app::settings;
namespace pw = platform::window;

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFileIdTables();
        ResetLogPathForTests();
        app::InstallVersionInfo();
        st::ResetSettingsToDefaults();
    }
    void TearDown() override {
        pw::SetDialogAnswerHook({});
        st::ResetSettingsToDefaults();
        ResetLogPathForTests();
    }
    testing_support::Sandbox sandbox_;
};

TEST_F(LauncherTest, StartQuitAndTheAnswerWithoutAPerson) {
    std::vector<int> answers = {10, 1};  // the news (nothing opens headless), then Start
    pw::SetDialogAnswerHook([&](pw::DialogRequest& r) {
        EXPECT_EQ(pw::UnattendedAnswer(r), app::kLauncherStart);
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    EXPECT_EQ(app::RunLauncher(), app::kLauncherStart);
    EXPECT_TRUE(answers.empty());
    pw::SetDialogAnswerHook([](pw::DialogRequest&) { return 2; });
    EXPECT_EQ(app::RunLauncher(), app::kLauncherQuit);
}

TEST_F(LauncherTest, TheNewsPageIsTheServerOnlyWhenAllowedAndSet) {
    EXPECT_EQ(app::NewsPageAddress(), "");  // offline and no local page
    sandbox_.WriteFile("program/doc/index.html", "<html></html>");
    const std::string local = app::NewsPageAddress();
    EXPECT_EQ(local.rfind("file://", 0), 0u) << local;
    EXPECT_NE(local.find("index.html?" + app::BuildProductQuery() + "&title="), std::string::npos) << local;
    st::NewsServer = "https://news.example/";
    EXPECT_EQ(app::NewsPageAddress().rfind("file://", 0), 0u);  // the network is not allowed
    st::ConnectNetwork = 1;
    EXPECT_EQ(app::NewsPageAddress(), "https://news.example/?" + app::BuildProductQuery());
}

}  // namespace launcher_test
