// The launcher: its tabs, Start (also the answer when nobody is there) and its
// question without display modes, quit, the pad tool, and the news page's address.
#include "app/launcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "app/version_info.h"
#include "app/web_queries.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "platform/window/overlay/dialog_page.h"
#include "platform/window/overlay/dialogs.h"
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

// The news tab opens first with Start ready (no archive to wait for); the settings
// tab follows. Without a display mode Start asks first: No keeps the launcher on its
// settings tab, Yes starts.
TEST_F(LauncherTest, StartAsksWithoutModesAndQuitEnds) {
    std::vector<int> shown;
    int asked = 0;
    pw::SetDialogAnswerHook([&](pw::DialogRequest& r) {
        EXPECT_NE(r.text.find("このままゲームを起動しますか？"), std::string::npos);
        return ++asked == 1 ? pw::kIdNo : pw::kIdYes;
    });
    pw::SetDialogPageHook([&](pw::DialogPage& page, const std::function<void(int)>& notify) {
        shown.push_back(page.resource());
        EXPECT_TRUE(page.IsEnabled(1));
        EXPECT_EQ(page.find(1)->label, "ゲームを開始します");
        EXPECT_TRUE(page.find(1271)->hidden);
        EXPECT_TRUE(page.find(41028)->hidden);
        if (page.resource() == 128) {
            notify(1);  // no modes: asked, No, on to the settings tab
            return;
        }
        notify(1);
    });
    EXPECT_EQ(app::RunLauncher(), app::kLauncherStart);
    EXPECT_EQ(shown, (std::vector<int>{128, 129}));
    EXPECT_EQ(asked, 2);

    for (const bool press_quit : {true, false}) {  // the quit button, or Escape
        pw::SetDialogPageHook([&](pw::DialogPage&, const std::function<void(int)>& notify) {
            if (press_quit) notify(2);
        });
        EXPECT_EQ(app::RunLauncher(), app::kLauncherQuit);
    }
    pw::SetDialogPageHook({});
    pw::SetDialogAnswerHook({});
    // Nobody there: the game starts without a question.
    EXPECT_EQ(app::RunLauncher(), app::kLauncherStart);
}

// The pad tool of the program folder starts with its arguments and no shell; a
// missing one is reported.
TEST_F(LauncherTest, ThePadToolStartsOrIsReported) {
    std::vector<std::string> told;
    pw::SetDialogAnswerHook([&](pw::DialogRequest& r) {
        told.push_back(r.text);
        return pw::kIdOk;
    });
    int presses = 0;
    pw::SetDialogPageHook([&](pw::DialogPage&, const std::function<void(int)>& notify) {
        ++presses;
        notify(1271);
        notify(2);
    });
    EXPECT_EQ(app::RunLauncher(), app::kLauncherQuit);
    EXPECT_EQ(told, std::vector<std::string>{"キーカスタマイズを起動できませんでした。"});
    const std::string marker = sandbox_.root() + "pad_ran";
    sandbox_.WriteFile("program/padconfig.exe", "#!/bin/sh\necho \"$1\" > '" + marker + "'\n");
    std::filesystem::permissions(sandbox_.root() + "program/padconfig.exe",
                                 std::filesystem::perms::owner_all);
    told.clear();
    EXPECT_EQ(app::RunLauncher(), app::kLauncherQuit);
    EXPECT_TRUE(told.empty());
    for (int i = 0; i < 300 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(marker));
    pw::SetDialogPageHook({});
}

// Without an X display the news tab says it cannot show the page there and offers it
// in the desktop's browser, the log says why once, and Start still starts.
TEST_F(LauncherTest, WithoutAWebEngineTheNewsTabSaysSoAndOffersTheBrowser) {
    sandbox_.WriteFile("program/doc/index.html", "<html></html>");
    pw::SetDialogAnswerHook([](pw::DialogRequest&) { return pw::kIdYes; });  // no display modes here
    // The log of this run, made as start-up makes it.
    const std::string log_path = platform::os::NativePath(platform::os::Utf8FromWide(GetLogPath()));
    ASSERT_EQ(log_path.rfind(sandbox_.root(), 0), 0u) << log_path;
    sandbox_.WriteFile(log_path.substr(sandbox_.root().size()), "");
    std::vector<int> news_controls;
    std::string said, offered;
    pw::SetDialogPageHook([&](pw::DialogPage& page, const std::function<void(int)>& notify) {
        if (page.resource() == 128) {
            news_controls = page.order();
            if (const pw::PageControl* label = page.find(1298)) said = label->text;
            if (const pw::PageControl* button = page.find(1299)) offered = button->label;
        }
        notify(1);
    });
    EXPECT_EQ(app::RunLauncher(), app::kLauncherStart);
    pw::SetDialogPageHook({});
    EXPECT_EQ(news_controls, (std::vector<int>{1, 2, 41028, 1271, 1298, 1299}));
    EXPECT_EQ(said, "お知らせはここには表示できません（no X11 display to show it on）。");
    EXPECT_EQ(offered, "ブラウザで開く");
    std::ifstream in(log_path, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string line = "Launcher: the news page is not shown: no X11 display to show it on\r\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

// Each visit of the news tab makes its page anew; the log says what became of it once.
TEST_F(LauncherTest, TheNewsTabVisitedAgainIsLoggedOnce) {
    sandbox_.WriteFile("program/doc/index.html", "<html></html>");
    pw::SetDialogAnswerHook([](pw::DialogRequest&) { return pw::kIdYes; });
    const std::string log_path = platform::os::NativePath(platform::os::Utf8FromWide(GetLogPath()));
    ASSERT_EQ(log_path.rfind(sandbox_.root(), 0), 0u) << log_path;
    sandbox_.WriteFile(log_path.substr(sandbox_.root().size()), "");
    std::vector<int> visits;
    pw::SetDialogPageHook([&](pw::DialogPage& page, const std::function<void(int)>& notify) {
        visits.push_back(page.resource());
        if (visits.size() < 4)
            page.RequestTab(page.resource() == 128 ? 1 : 0);
        else
            notify(1);
    });
    EXPECT_EQ(app::RunLauncher(), app::kLauncherStart);
    pw::SetDialogPageHook({});
    EXPECT_EQ(visits, (std::vector<int>{128, 129, 128, 129}));
    std::ifstream in(log_path, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string line = "Launcher: the news page is not shown: no X11 display to show it on\r\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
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
