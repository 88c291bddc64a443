// The web client against a local HTTPS server: what is sent, what comes back, and
// every address or answer that must not be followed (nothing is sent then).
#include "olib/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/sandbox.h"
#include "tests/support/tls_test_server.h"

namespace http_client_test {

// Runs the web client against a local TLS server and compares what the client reports with what
// the server received. The fixture's server hands each request to a replaceable answer function,
// so a test can change the reply between two calls. Results fall into four kinds: ok, truncated
// for a reply over the limit, refused for requests stopped before sending, and failed for those
// that break down afterwards. Refusals are confirmed by the server's own counts, not only by the
// client's result. The encoding tests at the top need no server.
std::string repeat(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Three bytes become four characters, so 60 zeros give 80: a line of 76 and a rest of 4. For 114
// zeros there are 152 characters; the second break comes when the output, first break included,
// reaches 76 + 2 + 74 = 152, twice the line length. Twenty 0xFF bytes give 26 slashes: 25 escapes
// fill 75 columns and the 26th is split after its percent sign.
TEST(Base64Test, EncodesPadsBreaksAndEscapes) {
    const std::string zeros(60, '\0');
    const struct {
        std::string data;
        bool escape;
        std::string encoded;
    } cases[] = {
        {"abc", false, "YWJj"},
        {"ab", false, "YWI="},
        {"a", false, "YQ=="},
        {"", false, ""},
        {zeros, false, std::string(76, 'A') + "\r\n" + std::string(4, 'A')},
        {zeros, true, std::string(76, 'A') + "\r\n" + std::string(4, 'A')},
        // The breaks count themselves: the second line holds 74 characters.
        {std::string(114, '\0'), false,
         std::string(76, 'A') + "\r\n" + std::string(74, 'A') + "\r\n" + std::string(2, 'A')},
        // A break may fall inside an escape; the padding counts the escape once.
        {std::string(20, '\xff'), true, repeat("%2f", 25) + "%\r\n2f8="},
        {"\xfb\xff\xbf", true, "%2b%2f%2b%2f"},
        {"\xfb\xff\xbf", false, "+/+/"},
        {"\xfb\xff", true, "%2b%2f8="},
    };
    // The size is passed along with the pointer because several inputs consist of zero bytes,
    // which would end a C string at once.
    for (const auto& c : cases)
        EXPECT_EQ(Base64Encode(c.data.data(), c.data.size(), c.escape), c.encoded) << c.encoded;
}

TEST(HttpClientTest, FormBodyAndLoggedAddress) {
    // A space is sent as %20, not as the plus sign that many form encoders use.
    EXPECT_EQ(FormBody({{"a", "1"}, {"b", "x y"}}), "a=1&b=x%20y");
    // Query and fragment are both dropped, so account data in an address does not reach the log.
    EXPECT_EQ(UrlForLog("https://h/p?account=secret#x"), "https://h/p");
}

class HttpClientServerTest : public ::testing::Test {
protected:
    // Members are built in the order of declaration: the server needs the sandbox's root, and the
    // client needs the server's origin and certificate. Moving one above what it depends on would
    // read an unbuilt object.
    testing_support::Sandbox sandbox_;
    // Looks at `answer_` anew for each request, which lets a test swap replies midway. An answer
    // starts at the status code and separates headers from body with an empty line.
    testing_support::TlsTestServer server_{sandbox_.root(), [this](const testing_support::tls_request_t& r) {
                                               return answer_ ? answer_(r)
                                                              : std::string("200 OK\r\n\r\nfine");
                                           }};
    std::function<std::string(const testing_support::tls_request_t&)> answer_;
    HttpClient client_{http_policy_t{server_.origin(), server_.cert_file(), 10, {}}};
};

TEST_F(HttpClientServerTest, GetAndPostReachTheServer) {
    std::string reply;
    // The origin already ends in a slash, so paths are appended without one: "game/" arrives as
    // "/game/".
    EXPECT_EQ(client_.Get(server_.origin() + "game/?product=p&major=1", &reply, 4096), http_result_t::ok);
    EXPECT_EQ(reply, "fine");
    // A form without files goes out URL-encoded; the one below carries a file and so takes the
    // multipart form.
    EXPECT_EQ(client_.Post(server_.origin() + "form", {{{"a", "1"}, {"b", "x y"}}, {}}, &reply, 4096),
              http_result_t::ok);
    sandbox_.WriteFile("shots/2026-01-01.png", "PNGDATA");
    // With the third value empty, the part's bytes are read from the file at the given path.
    http_form_t upload{{{"comment", "t"}}, {{"ss", sandbox_.root() + "shots/2026-01-01.png", ""}}};
    EXPECT_EQ(client_.Post(server_.origin() + "up", upload, &reply, 4096), http_result_t::ok);

    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/game/?product=p&major=1");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, "a=1&b=x%20y");
    EXPECT_NE(requests[1].headers.find("application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_NE(requests[1].headers.find("Connection: Keep-Alive"), std::string::npos);
    // The picture goes by its base name, before the fields, with its bytes.
    const std::string& body = requests[2].body;
    EXPECT_NE(body.find("name=\"ss\"; filename=\"2026-01-01.png\""), std::string::npos);
    // The local folder must not leak to the server through the file name or anywhere else in the
    // body.
    EXPECT_EQ(body.find(sandbox_.root()), std::string::npos);
    EXPECT_LT(body.find("PNGDATA"), body.find("name=\"comment\""));
}

TEST_F(HttpClientServerTest, AnInMemoryPartGoesUnderAHexadecimalName) {
    std::string reply;
    // The reverse of a part from disk: no path, and the bytes themselves in the third value, so a
    // file name has to be made up.
    http_form_t upload{{}, {{"ss", "", "BYTES"}}};
    ASSERT_EQ(client_.Post(server_.origin() + "up", upload, &reply, 4096), http_result_t::ok);
    const std::string name = InMemoryFileName("BYTES");
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
    // The name depends on the content: other bytes give another name, and the same bytes give the
    // name that the request carried.
    EXPECT_NE(InMemoryFileName("OTHER"), name);
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find("name=\"ss\"; filename=\"" + name + "\""), std::string::npos);
}

// A URL-encoded body that does not fit the services' form buffer is not sent at all.
TEST_F(HttpClientServerTest, AFormBodyTooLongIsNotSent) {
    std::string reply;
    const struct {
        // With "a=" added, room - 3 gives a body of room - 1, which is sent; room - 2 gives
        // exactly the room and is refused. The limit itself is therefore already too long.
        size_t value_size;
        http_result_t result;
    } cases[] = {{kFormBodyRoom - 3, http_result_t::ok}, {kFormBodyRoom - 2, http_result_t::refused}};
    for (const auto& c : cases) {
        // "a=" and the value: the body's size is the value's plus two.
        const http_form_t form{{{"a", std::string(c.value_size, 'x')}}, {}};
        EXPECT_EQ(client_.Post(server_.origin() + "form", form, &reply, 4096), c.result) << c.value_size;
    }
    // A ready-made body skips the form encoding but is held to the same limit.
    EXPECT_EQ(client_.PostBody(server_.origin() + "form", std::string(kFormBodyRoom, 'x'), &reply, 4096),
              http_result_t::refused);
    // Of the three posts only the first fitted, so only that one may have reached the server.
    EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(HttpClientServerTest, ALongReplyIsCutAndReported) {
    answer_ = [](const testing_support::tls_request_t&) { return "200 OK\r\n\r\n" + std::string(5000, 'x'); };
    std::string reply;
    // The caller still gets the first 4096 of the 5000 bytes; the separate result tells it that
    // the rest is missing.
    EXPECT_EQ(client_.Get(server_.origin(), &reply, 4096), http_result_t::truncated);
    EXPECT_EQ(reply.size(), 4096u);
    // The boundary case: a reply of exactly the limit is complete and must not be reported as cut.
    answer_ = [](const testing_support::tls_request_t&) { return "200 OK\r\n\r\n" + std::string(4096, 'x'); };
    EXPECT_EQ(client_.Get(server_.origin(), &reply, 4096), http_result_t::ok);
}

TEST_F(HttpClientServerTest, NothingIsSentWhereItMayNotGo) {
    const std::string port = std::to_string(server_.port());
    std::string reply;
    const struct {
        std::string url;
        http_result_t result;
    } cases[] = {
        {"http://localhost:" + port + "/", http_result_t::refused},
        {"https://127.0.0.1:" + port + "/", http_result_t::refused},  // another host
        {"https://localhost:1/", http_result_t::refused},             // another port
        {"https://user:pw@localhost:" + port + "/", http_result_t::refused},
        {"ftp://localhost:" + port + "/", http_result_t::refused},
        {"not an address", http_result_t::refused},
    };
    // The numeric address leads to the same machine but is still refused: the host must match the
    // origin's, not merely reach the same server.
    for (const auto& c : cases) EXPECT_EQ(client_.Get(c.url, &reply, 4096), c.result) << c.url;
    EXPECT_EQ(client_.Post("http://localhost:" + port + "/", {{{"a", "1"}}, {}}, &reply, 4096),
              http_result_t::refused);
    // A file part that does not exist: refused before anything goes out.
    EXPECT_EQ(
        client_.Post(server_.origin(), {{}, {{"ss", sandbox_.root() + "missing.png", ""}}}, &reply, 4096),
        http_result_t::refused);
    // Counts connections, not requests, so even a handshake broken off early would show.
    EXPECT_EQ(server_.connections(), 0);

    // A redirect away is not followed.
    answer_ = [](const testing_support::tls_request_t&) {
        return std::string("302 Found\r\nLocation: https://elsewhere.invalid/\r\n\r\n");
    };
    // The first request was allowed and sent, so this is a failure and not a refusal, and the
    // status stays readable for the caller.
    EXPECT_EQ(client_.Get(server_.origin(), &reply, 4096), http_result_t::failed);
    EXPECT_EQ(client_.status(), 302);
    EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(HttpClientServerTest, AnUntrustedCertificateSendsNothing) {
    testing_support::TlsTestServer other(
        sandbox_.root(), [](const testing_support::tls_request_t&) { return std::string("200 OK\r\n\r\n"); });
    // The client trusts only the other server's certificate.
    HttpClient client(http_policy_t{server_.origin(), other.cert_file(), 10, {}});
    std::string reply;
    // The address matches the policy, so the client does connect; the result is failed because the
    // certificate check ends the attempt.
    EXPECT_EQ(client.PostBody(server_.origin() + "login", "username=a&password=b", &reply, 4096),
              http_result_t::failed);
    // The form data must not have left the client: the server saw a connection attempt at most,
    // never a request.
    EXPECT_TRUE(server_.requests().empty());
    // No policy origin: nothing may go anywhere.
    HttpClient closed(http_policy_t{});
    // The default policy has no origin to match, so even the address that works in the other tests
    // is refused.
    EXPECT_EQ(closed.Get(server_.origin(), &reply, 4096), http_result_t::refused);
}

// A request whose caller stops it while the server holds its answer ends then, as a
// failure, without waiting for the answer or the timeout (a program that is ending).
TEST_F(HttpClientServerTest, AStoppedRequestEndsWhileTheServerHoldsItsAnswer) {
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false, released = false, answered = false;
    answer_ = [&](const testing_support::tls_request_t&) {
        std::unique_lock lock(mutex);
        // Set under the mutex and announced, so the stopper acts only when the request has truly
        // reached the server.
        arrived = true;
        changed.notify_all();
        // Far beyond the stop: the test releases it once the request has ended.
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
        // Also set when the 30-second wait runs out, so a client that sat through the delay is
        // caught by the check below.
        answered = true;
        return std::string("200 OK\r\n\r\nheld");
    };
    // Written by the stopper thread and read through the policy during the request, hence atomic.
    std::atomic<bool> stop{false};
    // The 60 lies above the server's 30-second hold, so the timeout cannot end the request first
    // and pass for a working stop.
    http_policy_t policy{server_.origin(), server_.cert_file(), 60, {}};
    // Has to be set before the policy is moved into the client.
    policy.stop = [&] { return stop.load(); };
    HttpClient client(std::move(policy));
    std::thread stopper([&] {
        std::unique_lock lock(mutex);
        if (changed.wait_for(lock, std::chrono::seconds(60), [&] { return arrived; })) stop = true;
    });
    sandbox_.WriteFile("shots/held.png", "PNGDATA");
    std::string reply;
    const http_result_t result =
        client.Post(server_.origin() + "up",
                    {{{"comment", "t"}}, {{"ss", sandbox_.root() + "shots/held.png", ""}}}, &reply, 4096);
    {
        // Checks and release happen under one lock, so the handler cannot set `answered` between
        // them.
        std::lock_guard lock(mutex);
        EXPECT_TRUE(arrived);
        EXPECT_FALSE(answered) << "the request waited for the server's answer";
        released = true;
    }
    changed.notify_all();
    // A thread still joinable when destroyed ends the program, so the join comes before the
    // remaining checks.
    stopper.join();
    EXPECT_EQ(result, http_result_t::failed);
    // The error text tells a stop by the caller apart from a network failure, since both give the
    // same result.
    EXPECT_EQ(client.error(), "stopped");
    EXPECT_TRUE(reply.empty());
}

}  // namespace http_client_test
