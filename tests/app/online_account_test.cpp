// The launcher page's online account and its connection test, answered by a fake web
// service: the reply's status, message and pairs, what the person is told, and an
// account that is kept for the run only and shown decoded.
#include "app/online_account.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/login_params.h"
#include "app/screen_page.h"
#include "app/settings.h"
#include "app/web_service.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/registry_settings.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialog_page.h"
#include "platform/window/overlay/dialogs.h"
#include "tests/app/screen_page_alone.h"
#include "tests/support/sandbox.h"

namespace online_account_test {

namespace app = quenlow::app;
namespace st = quenlow::app::settings;
namespace pw = platform::window;

// Stands in for the web service without any network: a test sets what comes back and reads here
// what was sent.
class fake_web_t : public app::web_service_i {
public:
    // The parameter hides the member of the same name, so the member is reached through this. The
    // copy is cut to limit, as the caller asked.
    bool Login(std::string_view account_form, std::string* reply, size_t limit) override {
        // Counted, and the form kept, before the answers check, so a call that fails still leaves
        // its trace.
        ++calls;
        form = std::string(account_form);
        if (!answers) return false;
        *reply = this->reply.substr(0, limit);
        return true;
    }
    bool answers = true;
    std::string reply;
    std::string form;
    int calls = 0;
};

struct told_t {
    std::string caption, text;
};

class OnlineAccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFileIdTables();
        ResetLogPathForTests();
        st::ResetSettingsToDefaults();
        st::ConnectNetwork = 1;  // the player lets the game go online
        previous_ = app::InstallWebService(&web_);
        // The hook reads answer_ at the moment a dialog asks, so a test can change the answer
        // between two dialogs.
        pw::SetDialogAnswerHook([this](pw::DialogRequest& request) {
            told_.push_back({request.caption, request.text});
            return answer_;
        });
    }
    // The service and the hooks point into this fixture, and one page hook into a test body's
    // locals, so they must go before those objects do.
    void TearDown() override {
        app::InstallWebService(previous_);
        pw::SetDialogAnswerHook({});
        pw::SetDialogPageHook({});
        app::ClearAccount();
        st::ResetSettingsToDefaults();
        ResetLogPathForTests();
    }
    // Runs the test to its end and gives what the person was told.
    told_t RunLoginTest() {
        told_.clear();
        EXPECT_TRUE(app::StartLoginTest());
        EXPECT_TRUE(app::FinishLoginTest(nullptr, true, true));
        EXPECT_FALSE(app::LoginTestRunning());
        // Unless exactly one message was told, the caption becomes the count, such as "(told 0)",
        // so the caller's comparison fails and shows why.
        return told_.size() == 1 ? told_[0] : told_t{"(told " + std::to_string(told_.size()) + ")", ""};
    }

    testing_support::Sandbox sandbox_;
    fake_web_t web_;
    app::web_service_i* previous_ = nullptr;
    std::vector<told_t> told_;
    int answer_ = pw::kIdOk;
};

TEST_F(OnlineAccountTest, RepliesGiveStatusMessageAndPairs) {
    using pairs_t = std::vector<app::login_param_t>;
    // An empty value is kept when its line is ended, as in "rank=\r\n", but dropped in "last="
    // with no line end. Without a leading number the status is -1 and the pairs are not read, even
    // well-formed ones.
    const struct {
        const char* reply;
        int32_t status;
        const char* message;
        pairs_t pairs;
    } cases[] = {
        {"100 OK\r\nname=abc\r\nrank=\r\n", 100, "OK", {{"name", "abc"}, {"rank", ""}}},
        {"403 名前が違います\r\n", 403, "名前が違います", {}},
        {"100 OK\r\na=1\r\nno pair\r\nb=2\r\n", 100, "OK", {{"a", "1"}}},  // a line without "=" ends them
        {"100 OK\r\n=1\r\n", 100, "OK", {}},                               // so does one without a key
        {"100 OK\r\nlast=", 100, "OK", {}},                                // and "=" at the very end
        {"", -1, "Error", {}},
        {"OK\r\nname=abc\r\n", -1, "Error", {}},
    };
    for (const auto& c : cases) {
        const app::login_reply_t reply = app::ParseLoginReply(c.reply);
        EXPECT_EQ(reply.status, c.status) << c.reply;
        EXPECT_EQ(reply.message, c.message) << c.reply;
        EXPECT_EQ(reply.pairs, c.pairs) << c.reply;
    }
    std::string many = "100 OK\r\n";
    // 130 pairs go in and 128 come out: the rest are dropped without an error. The equal keys also
    // show that duplicates stay separate entries.
    for (int i = 0; i < 130; ++i) many += "k=v\r\n";
    EXPECT_EQ(app::ParseLoginReply(many).pairs.size(), 128u);
}

TEST_F(OnlineAccountTest, TheLoginTestTellsTheReplyAndKeepsTheLoginOnErrors) {
    // The characters would break an unescaped form: & would start a new field and = would end a
    // name. They must arrive as %26 and %3D, and the space as %20.
    app::SetAccount("a&b=c", "p w");
    EXPECT_FALSE(RegValueExists("main", "UserAccount"));  // kept for this run only
    web_.reply = "100 OK\r\nname=abc\r\nrank=\r\n";
    told_t told = RunLoginTest();
    EXPECT_EQ(web_.form, "username=a%26b%3Dc&password=p%20w");
    EXPECT_EQ(told.caption, "ログインに成功しました");
    EXPECT_EQ(told.text, "OK");
    EXPECT_TRUE(app::loggedIn);
    EXPECT_EQ(app::LoginParams(), (std::vector<app::login_param_t>{{"name", "abc"}, {"rank", ""}}));

    web_.reply = "403 denied\r\n";
    told = RunLoginTest();
    EXPECT_EQ(told.caption, "エラー");
    EXPECT_EQ(told.text, "denied");
    EXPECT_TRUE(app::loggedIn);
    // The refused reply carries no pairs, and that empty list replaces the two from the success
    // before, while loggedIn stays set.
    EXPECT_TRUE(app::LoginParams().empty());

    const std::string failed =
        "サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\nしばらく間を空けてから試してみて"
        "ください。";
    web_.answers = false;
    EXPECT_EQ(RunLoginTest().text, failed);
    EXPECT_TRUE(app::loggedIn);

    // Without leave to go online, without an account or without a service nothing is sent.
    web_.answers = true;
    // Stands at 3 here: the success, the refusal and the unanswered call. The three runs below
    // must not raise it.
    const int calls = web_.calls;
    st::ConnectNetwork = 0;
    EXPECT_EQ(RunLoginTest().text, failed);
    // Each condition is put back before the next is taken away, so each run fails for one reason
    // only.
    st::ConnectNetwork = 1;
    app::ClearAccount();
    EXPECT_EQ(RunLoginTest().text, failed);
    EXPECT_EQ(web_.calls, calls);
    app::SetAccount("a", "b");
    app::InstallWebService(nullptr);
    EXPECT_EQ(RunLoginTest().text, failed);
    EXPECT_FALSE(app::FinishLoginTest(nullptr, true));  // nothing left to take
}

TEST_F(OnlineAccountTest, ThePageShowsTheHiddenAccountDecodedAndClearsIt) {
    app::SetAccount("a&b=c", "p w");
    // Starts as logged in with a pair, so that the edit and the clearing below have something to
    // undo.
    app::SetLoginParams({{"name", "abc"}});
    app::loggedIn = true;
    web_.reply = "100 OK\r\n";
    pw::SetDialogPageHook([&](pw::DialogPage& page, const std::function<void(int)>& notify) {
        for (int id : {1289, 1290, 1291, 1292, 1293, 1294}) EXPECT_TRUE(page.find(id)->hidden) << id;
        EXPECT_TRUE(page.find(1292)->password);
        EXPECT_EQ(page.Text(1290), "a&b=c");
        EXPECT_EQ(page.Text(1292), "p w");
        page.SetText(1290, "ユーザー");
        // Setting the text alone is not enough: the page learns of the edit through notify. Only
        // the user name changes, and the password stays.
        notify(1290);
        EXPECT_FALSE(app::loggedIn);  // another account is not logged in
        std::string user, password;
        // A failed ASSERT leaves only this lambda, and the test goes on after the page closes.
        ASSERT_TRUE(app::ReadAccount(&user, &password));
        EXPECT_EQ(password, "p w");
        answer_ = pw::kIdNo;
        notify(1293);
        EXPECT_TRUE(app::ReadAccount(&user, &password));
        answer_ = pw::kIdYes;
        notify(1293);
        EXPECT_FALSE(app::ReadAccount(&user, &password));
        EXPECT_EQ(page.Text(1290), "");
        EXPECT_TRUE(app::LoginParams().empty());
        // The clearing left no account, and without one the connection test would send nothing.
        app::SetAccount("x", "y");
        answer_ = pw::kIdOk;
        notify(1294);  // the answer is taken when the page closes at the latest
    });
    testing_support::ShowScreenSettingsPage();
    // Shows that the hook ran and sent one request. As the edit had dropped the login, loggedIn
    // below can then only come from the 100 reply.
    EXPECT_EQ(web_.calls, 1);
    EXPECT_TRUE(app::loggedIn);
    EXPECT_FALSE(RegValueExists("main", "UserAccount"));
}

}  // namespace online_account_test
