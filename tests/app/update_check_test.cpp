// The update check (and the scripts' encoders and update question): the reply's keys, the shown version,
// which file names may be stored, the progress, and a download from a local HTTPS server that never runs
// anything.
#include "app/update_check.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <lua.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "app/shell_script_functions.h"
#include "app/version_info.h"
#include "app/web_queries.h"
#include "app/web_sites.h"
#include "battle/system/script_api.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialog_page.h"
#include "platform/window/overlay/dialogs.h"
#include "scenario/script_api/online_services.h"
#include "tests/support/sandbox.h"
#include "tests/support/tls_test_server.h"

namespace update_check_test {

namespace app = quenlow::app;
namespace st = quenlow::app::settings;
namespace pw = platform::window;

// Each row is a whole reply with what must come out of it, so the table fixes how repeated and
// missing keys count. The first name and the first exec win, while the last major wins: major=1
// then major=3 shows 3.00. A missing number counts as 0, minor is shown with two digits, and
// filesize is not mistaken for file.
TEST(UpdateReplyTest, KeysNamesVersionsAndFiles) {
    const struct {
        std::string reply;
        int32_t status;
        // The version ends in one place for the revision: a space for 0, "a" for 1, "b" for 2.
        // That is why the strings without a letter end in a space.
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
        // The reply is streamed into each failure message, as the loop would otherwise not tell
        // which row failed.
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
    // A total of 0 must give 0 and not divide by it.
    EXPECT_EQ(app::UpdatePermille(0, 0), 0);
    EXPECT_EQ(app::UpdatePermille(5, 10), 500);
    // The permille is rounded down: 9999 of 10000 is 999.9 and gives 999, so 1000 is kept for a
    // download that is complete.
    EXPECT_EQ(app::UpdatePermille(9999, 10000), 999);
    EXPECT_EQ(app::UpdatePermille(10000, 10000), 1000);
    // The low 32 bits of both numbers are zero, so sizes cut to 32 bits would read as 0 of 0 and
    // give 0 instead of 750.
    EXPECT_EQ(app::UpdatePermille(uint64_t{6} << 40, uint64_t{8} << 40), 750);  // beyond 32 bits
}

// Gives each test its own sandbox, a local HTTPS server and a recorder in place of the message
// boxes. A test sets reply_ and answer_ before it calls the update check, then reads asked_ and
// the server's request list to see what the player was asked and what was sent.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFileIdTables();
        ResetLogPathForTests();
        app::InstallVersionInfo();
        // The reset comes before the two settings below, which it would otherwise overwrite. The
        // trust file names the local server's own certificate, so that the HTTPS connection to it
        // is accepted.
        st::ResetSettingsToDefaults();
        st::ConnectNetwork = 1;
        st::UpdateServer = server_.origin() + "update";
        app::SetWebTrustFile(server_.cert_file());
        // The hook reads answer_ at each question, so a test can change the player's answer
        // between two calls.
        pw::SetDialogAnswerHook([this](pw::DialogRequest& request) {
            asked_.push_back(request.text);
            return answer_;
        });
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture, so it has to go before the fixture does.
        pw::SetDialogAnswerHook({});
        app::SetWebTrustFile({});
        st::ResetSettingsToDefaults();
        ResetLogPathForTests();
    }
    // The server's side of each test: status line, empty line, body. reply_ is read at each
    // request, so a test may change it between two checks. The files differ in length (300 and 700
    // bytes), which lets a test tell by size alone that each one arrived whole under its own name.
    std::string Answer(const testing_support::tls_request_t& request) {
        if (request.target.rfind("/update?", 0) == 0) return "200 OK\r\n\r\n" + reply_;
        if (request.target == "/files/a.bin") return "200 OK\r\n\r\n" + std::string(300, 'a');
        if (request.target == "/files/b.bin") return "200 OK\r\n\r\n" + std::string(700, 'b');
        if (request.target == "/files/slow.bin") {
            // Held until the test lets it go, so that a cancel meets a running download.
            for (int i = 0; request.method == "GET" && !release_slow_ && i < 1000; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return "200 OK\r\n\r\n" + std::string(5000, 's');
        }
        return "404 Not Found\r\n\r\n";
    }

    testing_support::Sandbox sandbox_;
    // Stands after sandbox_ because members are built in the order they are declared, and the
    // server is given the sandbox's folder.
    testing_support::TlsTestServer server_{
        sandbox_.root(), [this](const testing_support::tls_request_t& r) { return Answer(r); }};
    std::string reply_;
    std::vector<std::string> asked_;
    int answer_ = pw::kIdYes;
    // Atomic because the handler polls it while the test sets it from elsewhere.
    std::atomic<bool> release_slow_{false};
};

TEST_F(UpdateCheckTest, TheQueryCarriesNoAccountAndOnly101Asks) {
    // A status of 100, another of 102 and a reply with no status at all: each must end the check
    // with 0 and without a question.
    for (const char* reply : {"100 none\n", "102\n", ""}) {
        reply_ = reply;
        asked_.clear();
        EXPECT_EQ(app::CheckForUpdate(nullptr), 0);
        EXPECT_TRUE(asked_.empty()) << reply;
    }
    const auto requests = server_.requests();
    ASSERT_FALSE(requests.empty());
    // Compares the whole target, so anything added to the product query, such as an account name,
    // would fail here.
    EXPECT_EQ(requests[0].target, "/update?" + app::BuildProductQuery());
    // With the network setting off the query fails before anything leaves: the server's count
    // stays at that of the copy taken above.
    st::ConnectNetwork = 0;
    std::string reply;
    EXPECT_FALSE(app::QueryUpdateServer(&reply));
    EXPECT_EQ(server_.requests().size(), requests.size());
}

TEST_F(UpdateCheckTest, FilesArriveInOrderWithProgressAndNothingRuns) {
    const std::string files = server_.origin() + "files/";
    // exec names a file that really is among the downloads, so the reply does offer something to
    // run.
    reply_ =
        "101\nname=Game\nmajor=1\nminor=2\nfile=" + files + "a.bin\nfile=" + files + "b.bin\nexec=a.bin\n";
    std::string reply;
    ASSERT_TRUE(app::QueryUpdateServer(&reply));
    const app::update_info_t info = app::ParseUpdateReply(reply);
    std::vector<int32_t> seen;
    std::atomic<bool> cancel{false};
    // Only the permille is kept from each progress report; the file name and the two byte counts
    // are ignored.
    ASSERT_TRUE(app::DownloadUpdateFiles(
        info, cancel, [&](const std::string&, uint64_t, uint64_t, int32_t p) { seen.push_back(p); }));
    ASSERT_FALSE(seen.empty());
    // The reports of both files go into one list. A permille that began again with the second file
    // would step back and break the order.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1000);
    // At least one report must be below 1000, or a single jump to the end would pass as progress.
    EXPECT_LT(std::count(seen.begin(), seen.end(), 1000), static_cast<long>(seen.size()));
    EXPECT_EQ(std::filesystem::file_size(app::UpdateFolder() + "/a.bin"), 300u);
    EXPECT_EQ(std::filesystem::file_size(app::UpdateFolder() + "/b.bin"), 700u);

    // The whole check: asked with the shown version, told where the files are.
    asked_.clear();
    EXPECT_EQ(app::CheckForUpdate(nullptr), 0);
    ASSERT_EQ(asked_.size(), 2u);
    // Two spaces stand after 1.02: the first is the empty revision place at the end of the shown
    // version, the second belongs to the sentence.
    EXPECT_EQ(asked_[0], "Game ver.1.02  が見つかりました。\nアップデートを行いますか？");

    // A cancelled download leaves no file; a refused name fetches nothing.
    cancel = true;
    EXPECT_FALSE(app::DownloadUpdateFiles(info, cancel, {}));
    // The a.bin and b.bin of the download that succeeded above are gone as well, not just those of
    // the cancelled one.
    EXPECT_TRUE(std::filesystem::is_empty(app::UpdateFolder()));
    app::update_info_t bad = info;
    bad.files.push_back(files + "../x");
    const size_t before = server_.requests().size();
    // Cleared again so that the refused name is the only reason left for the failure.
    cancel = false;
    EXPECT_FALSE(app::DownloadUpdateFiles(bad, cancel, {}));
    // The bad name stands last, behind two good ones. Two requests therefore mean that no file's
    // content is fetched before every name has been looked at.
    EXPECT_EQ(server_.requests().size(), before + 2);  // only the sizes of the good names
}

// The progress dialog: its text, a download carried to its end while the player says
// No to stopping, and a cancel that empties the folder of files already complete.
TEST_F(UpdateCheckTest, TheProgressDialogShowsTheDownloadAndItsCancelEmptiesTheFolder) {
    // 300 of 700 is 428 permille, shown as 42.8%: the last digit goes behind the point.
    EXPECT_EQ(app::UpdateProgressText("a.bin", 300, 700, 428),
              "a.bin をダウンロードしています(300byte/700byte)\n42.8% 完了しました。");
    const std::string files = server_.origin() + "files/";
    app::update_info_t info;
    info.files = {files + "a.bin", files + "b.bin"};
    // Closing the dialog asks to stop; No lets the download finish.
    answer_ = pw::kIdNo;
    int opened = 0;
    // This hook returns without pressing a button, which counts as closing the dialog. As the
    // answer is No, the dialog may open more than once before the download is through, so the
    // count below is only a lower bound.
    pw::SetDialogPageHook([&](pw::DialogPage& page, const std::function<void(int)>&) {
        EXPECT_EQ(page.resource(), 130);
        ++opened;
    });
    // Starts as true so that the false checked below must have been written by the call.
    bool cancelled = true;
    EXPECT_EQ(
        app::RunUpdateProgressDialog(nullptr, "Game ver.1.02  をダウンロードしています...", info, &cancelled),
        1);
    EXPECT_FALSE(cancelled);
    EXPECT_GE(opened, 1);
    EXPECT_EQ(std::filesystem::file_size(app::UpdateFolder() + "/b.bin"), 700u);

    // The cancel button, once the first file is complete and the second is running.
    info.files = {files + "a.bin", files + "slow.bin"};
    answer_ = pw::kIdYes;
    asked_.clear();
    pw::SetDialogPageHook([&](pw::DialogPage&, const std::function<void(int)>& notify) {
        const std::string first = app::UpdateFolder() + "/a.bin";
        std::error_code ec;
        // Waits up to about 5 seconds for a.bin to have its 300 bytes. While the file is missing,
        // the overload with the error code returns a huge number instead of throwing, and the loop
        // goes on.
        for (int i = 0; i < 500 && std::filesystem::file_size(first, ec) != 300u; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Presses cancel while slow.bin is still held by the server, and only then lets it go. In
        // the other order the second file could be complete before the cancel arrives.
        notify(2);
        release_slow_ = true;
    });
    // 3 is the result of a cancelled run, against 1 for the finished one above.
    EXPECT_EQ(app::RunUpdateProgressDialog(nullptr, "t", info, &cancelled), 3);
    // The hook refers to this test's locals and TearDown takes out only the answer hook, so it is
    // removed here.
    pw::SetDialogPageHook({});
    EXPECT_TRUE(cancelled);
    ASSERT_GE(asked_.size(), 2u);
    EXPECT_EQ(asked_[0], "アップデートを中断しますか？");
    EXPECT_TRUE(std::filesystem::is_empty(app::UpdateFolder()));
}

// The scripts' functions: a Lua state with the shell's bodies installed.
class ShellScriptTest : public UpdateCheckTest {
protected:
    // The base comes first, as the functions need its settings and server. The Lua libraries
    // supply the assert and string.rep the chunks use. Both sets of functions are added before
    // OpenScriptApi is called on the state.
    void SetUp() override {
        UpdateCheckTest::SetUp();
        luaL_openlibs(state_);
        app::InstallShellScriptFunctions();
        quenlow::battle::add_script_functions(quenlow::scenario::OnlineScriptFunctions());
        ASSERT_EQ(::OpenScriptApi(state_), 1);
    }
    // Passing nullptr takes out whatever services a test installed, such as a recorder that lived
    // on its stack, so that the next test does not meet them.
    void TearDown() override {
        lua_close(state_);
        quenlow::battle::clear_script_functions();
        quenlow::scenario::InstallOnlineServices(nullptr);
        UpdateCheckTest::TearDown();
    }
    // Runs a chunk; "" when it succeeded, else the error text.
    std::string Run(const std::string& chunk) {
        if (luaL_dostring(state_, chunk.c_str()) == 0) return "";
        // The text is copied before the pop, since Lua's pointer holds only while the value is on
        // the stack. The chunks given to Run return nothing, so the stack is level after success
        // too.
        std::string error = lua_tostring(state_, -1);
        lua_pop(state_, 1);
        return error;
    }
    lua_State* state_ = luaL_newstate();
};

TEST_F(ShellScriptTest, TheEncodersEncodeUpToTheFirstNulAndKeepTheirLimits) {
    // The doubled backslashes leave the escapes to Lua. Its '\251\255\191' is the bytes FB FF BF,
    // which split into the values 62, 63, 62, 63, or "+/+/"; with true, both signs are escaped for
    // an address, in lower case.
    const struct {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"return _UrlEncode('a b&c')", "a%20b%26c"},
        {"return _EncodeBase64('abc', false)", "YWJj"},
        {"return _EncodeBase64('ab', false)", "YWI="},
        {"return _EncodeBase64('ab\\0cd', false)", "YWI="},
        {"return _EncodeBase64('\\251\\255\\191', true)", "%2b%2f%2b%2f"},
        {"return _EncodeBase64('\\251\\255\\191', false)", "+/+/"},
        {"return _UrlEncode('x\\0y')", "x"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(luaL_dostring(state_, c.chunk), 0) << c.chunk;
        EXPECT_EQ(std::string(lua_tostring(state_, -1)), c.expected) << c.chunk;
        lua_pop(state_, 1);
    }
    // 60 bytes give 80 characters: a line of 76, CR LF, the last 4.
    ASSERT_EQ(luaL_dostring(state_, "return _EncodeBase64(string.rep('\\255', 60), false)"), 0);
    EXPECT_EQ(std::string(lua_tostring(state_, -1)), std::string(76, '/') + "\r\n" + std::string(4, '/'));
    lua_pop(state_, 1);
    // 2000 spaces escape to 6000 characters, cut to 4094 without half an escape.
    ASSERT_EQ(luaL_dostring(state_, "return _UrlEncode(string.rep(' ', 2000))"), 0);
    // 4094 leaves room for 1364 whole escapes of 3 characters, which is 4092; the two characters
    // left over stay unused.
    std::string cut = lua_tostring(state_, -1);
    lua_pop(state_, 1);
    EXPECT_EQ(cut.size(), 4092u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "%20");
}

TEST_F(ShellScriptTest, CheckUpdateAnswersTheServersStatusAndSendsNothingWithoutPermission) {
    reply_ = "101\nname=Game\nmajor=1\n";
    EXPECT_EQ(Run("assert(CheckUpdate() == true)"), "");
    reply_ = "100\n";
    EXPECT_EQ(Run("assert(CheckUpdate() == false)"), "");
    const size_t sent = server_.requests().size();
    // One request for each call, and the number the later calls are held against.
    EXPECT_EQ(sent, 2u);
    // No question is ever asked of the player by the script's check.
    EXPECT_TRUE(asked_.empty());
    st::ConnectNetwork = 0;
    // This reply would make CheckUpdate answer true if it were fetched, so a false shows that it
    // was not.
    reply_ = "101\n";
    EXPECT_EQ(Run("assert(CheckUpdate() == false)"), "");
    // Allowed again, so that the empty server address alone stops the next call.
    st::ConnectNetwork = 1;
    st::UpdateServer.clear();
    EXPECT_EQ(Run("assert(CheckUpdate() == false)"), "");
    EXPECT_EQ(server_.requests().size(), sent);
}

TEST_F(ShellScriptTest, TheScriptsPageNumbersOpenTheMakersPages) {
    // The shell's table behind the numbers; the opener itself is replaced by a recorder.
    struct recorder_t final : quenlow::scenario::online_services_i {
        bool logged_in() override { return false; }
        const char* find_login_param(const char*) override { return nullptr; }
        bool query_game_server(const std::string&, const std::string&, std::string*) override {
            return false;
        }
        bool check_update() override { return false; }
        bool open_web_page(const std::string& address) override {
            opened = address;
            return true;
        }
        std::string opened;
    } recorder;
    quenlow::scenario::InstallOnlineServices(&recorder);
    namespace w = app::web_sites;
    // The index is the page number. 0 opens the address the script passes, the others ignore it; 5
    // and 6 share one page, and 4 and 10 open nothing.
    const std::string expected[] = {
        "https://own.example/", w::kMakerSite,  w::kProductPage, w::kAddOnPage, "", w::kShopList,
        w::kShopList,           w::kSecondShop, w::kThirdShop,   w::kMakerShop, ""};
    for (int number = 0; number <= 10; ++number) {
        // Without this, number 4 would still show the address recorded for number 3.
        recorder.opened.clear();
        ASSERT_EQ(Run("_ShowWebSite(" + std::to_string(number) + ", 'https://own.example/')"), "");
        EXPECT_EQ(recorder.opened, expected[number]) << number;
    }
}

}  // namespace update_check_test
