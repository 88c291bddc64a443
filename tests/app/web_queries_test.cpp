// The web queries against a local HTTPS server: the product query, the login with the
// account in the body only, and every case in which nothing may be sent.
#include "app/web_queries.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/login_params.h"
#include "app/online_account.h"
#include "app/settings.h"
#include "app/version_info.h"
#include "app/web_service.h"
#include "olib/file_ids.h"
#include "olib/http_client.h"
#include "olib/log.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialogs.h"
#include "tests/support/sandbox.h"
#include "tests/support/tls_test_server.h"

namespace web_queries_test {

namespace app = quenlow::app;
namespace st = quenlow::app::settings;
namespace pw = platform::window;

// Runs the real queries against a local HTTPS server that gives the same answer_ to every request.
// Tests change answer_ before a call, then read the server's requests and told_, the last message
// shown to the player.
class WebQueriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFileIdTables();
        ResetLogPathForTests();
        app::InstallVersionInfo();
        st::ResetSettingsToDefaults();
        st::ConnectNetwork = 1;
        st::NewsServer = server_.origin();
        app::SetWebTrustFile(server_.cert_file());
        // Installing nullptr hands back the service that was there, which TearDown puts in again.
        previous_ = app::InstallWebService(nullptr);
        app::InstallWebQueries();
        pw::SetDialogAnswerHook([this](pw::DialogRequest& request) {
            told_ = request.caption + "|" + request.text;
            return pw::kIdOk;
        });
    }
    void TearDown() override {
        pw::SetDialogAnswerHook({});
        app::InstallWebService(previous_);
        app::SetWebTrustFile({});
        // The account is shared by the whole program; left in place, it would break the next test
        // that counts on having none.
        app::ClearAccount();
        st::ResetSettingsToDefaults();
        ResetLogPathForTests();
    }

    testing_support::Sandbox sandbox_;
    // Declared before the server, whose handler reads it at each request.
    std::string answer_ = "200 OK\r\n\r\n*rules";
    testing_support::TlsTestServer server_{sandbox_.root(),
                                           [this](const testing_support::tls_request_t&) { return answer_; }};
    app::web_service_i* previous_ = nullptr;
    std::string told_;
};

TEST_F(WebQueriesTest, TheProductQueryNamesProductEditionAndVersion) {
    // regex_match must match the whole string, so any further key in the query fails the test.
    EXPECT_TRUE(
        std::regex_match(app::BuildProductQuery(),
                         std::regex("product=ostralim_20&type=trial&major=\\d+&minor=\\d+&revision=\\d+")));
}

TEST_F(WebQueriesTest, AQueryCarriesTheProductQueryAndNoAccount) {
    app::SetAccount("player", "secret");
    std::string reply;
    ASSERT_TRUE(app::WebQuery("../ss_regulation.php", "a=1", &reply));
    EXPECT_EQ(reply, "*rules");
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/ss_regulation.php?" + app::BuildProductQuery() + "&a=1");

    // A longer reply is read as far as the buffer holds, and goes on with that.
    answer_ = "200 OK\r\n\r\n" + std::string(4096, 'x') + "tail";
    ASSERT_TRUE(app::WebQuery("../ss_regulation.php", {}, &reply));
    EXPECT_EQ(reply, std::string(4096, 'x'));
}

TEST_F(WebQueriesTest, TheLoginSendsTheAccountInItsBodyOnly) {
    app::SetAccount("a&b", "p w");
    // The lines end in CR LF, yet the parameters below carry no CR, and the empty rank is kept as
    // an entry with an empty value. The OK after the status becomes the text of the message.
    answer_ = "200 OK\r\n\r\n100 OK\r\nname=abc\r\nrank=\r\n";
    ASSERT_TRUE(app::StartLoginTest());
    ASSERT_TRUE(app::FinishLoginTest(nullptr, true, true));
    EXPECT_EQ(told_, "ログインに成功しました|OK");
    EXPECT_TRUE(app::loggedIn);
    EXPECT_EQ(app::LoginParams(), (std::vector<app::login_param_t>{{"name", "abc"}, {"rank", ""}}));
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/login.html?" + app::BuildProductQuery());
    // The "&" in the name has to be escaped, or it would end the username field early.
    EXPECT_EQ(requests[0].body, "username=a%26b&password=p%20w");
}

// Takes away one condition at a time and puts it back before the next, so each refusal has a
// single cause: no account, no permission, no server, and last an address without TLS on the same
// port.
TEST_F(WebQueriesTest, NothingIsSentWithoutPermissionServerOrAccount) {
    std::string reply;
    EXPECT_FALSE(app::WebQuery("../ss_regulation.php", {}, &reply));  // no account
    app::SetAccount("player", "secret");
    st::ConnectNetwork = 0;
    EXPECT_FALSE(app::WebQuery("../ss_regulation.php", {}, &reply));
    EXPECT_FALSE(app::WebLogin("username=a", &reply, 4096));
    st::ConnectNetwork = 1;
    st::NewsServer.clear();
    EXPECT_FALSE(app::WebPostForm(http_form_t{{{"comment", "t"}}, {}}, &reply));
    st::NewsServer = "http://localhost:" + std::to_string(server_.port()) + "/";
    EXPECT_FALSE(app::WebQuery("../ss_regulation.php", {}, &reply));
    // Counts connections, not requests, so even one opened and dropped without a request would
    // show.
    EXPECT_EQ(server_.connections(), 0);
}

}  // namespace web_queries_test
