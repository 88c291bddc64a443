// The stand-in desktop's players fail the running test on an X error they did not
// expect, count the ones a scope expects, and leave the errors of other connections to
// the handler in force before theirs. Skipped where no virtual X server is installed.
#include "tests/app/x_desktop/errors.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/x_desktop/person.h"
#include "tests/app/x_desktop/virtual_display.h"
// clang-format off
#include <X11/Xlib.h>
// clang-format on

namespace x_desktop_errors_test {

// An id no client made (in the range of a client that never connected).
constexpr unsigned long kNeverMade = 0x7fff001;

// The failures `act` reports on this thread, taken from the running test.
std::vector<std::string> Reported(const std::function<void()>& act) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        act();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i) messages.push_back(results.GetTestPartResult(i).message());
    return messages;
}

class XErrorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(x_input::VirtualDisplay::kServer)) GTEST_SKIP() << "no virtual X server";
        name_ = server_.Start(64, 64);
        ASSERT_FALSE(name_.empty());
    }
    x_input::VirtualDisplay server_;
    std::string name_;
};

TEST_F(XErrorsTest, AnErrorFailsTheTestUnlessAScopeExpectsItsCode) {
    enum class scopes_t { kNone, kGoneWindows, kAnotherCode, kAnotherInsideGoneWindows };
    const struct {
        const char* name;
        scopes_t scopes;
        bool reported;
        int counted;  // by the outermost scope
    } cases[] = {
        {"outside any scope", scopes_t::kNone, true, 0},
        {"in a scope of gone windows", scopes_t::kGoneWindows, false, 1},
        {"in a scope of another code", scopes_t::kAnotherCode, true, 0},
        {"in a scope of another code inside one of gone windows", scopes_t::kAnotherInsideGoneWindows, false,
         1},
    };
    Display* display = x_input::OpenWatched(name_, "the test's player");
    ASSERT_NE(display, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int counted = 0;
        const std::vector<std::string> reported = Reported([&] {
            const auto mistake = [&] {
                XMapWindow(display, kNeverMade);
                XSync(display, False);
            };
            if (c.scopes == scopes_t::kNone) {
                mistake();
            } else if (c.scopes == scopes_t::kAnotherCode) {
                x_input::expected_errors_t scope(display, {BadAccess});
                mistake();
                counted = scope.Errors();
            } else {
                x_input::expected_errors_t scope(display);
                if (c.scopes == scopes_t::kAnotherInsideGoneWindows) {
                    x_input::expected_errors_t inner(display, {BadAccess});
                    mistake();
                    EXPECT_EQ(inner.Errors(), 0);
                } else {
                    mistake();
                }
                counted = scope.Errors();
            }
        });
        EXPECT_EQ(counted, c.counted);
        if (!c.reported) {
            EXPECT_TRUE(reported.empty()) << reported.front();
            continue;
        }
        ASSERT_EQ(reported.size(), 1u);
        for (const std::string& said : {std::string("the test's player"), name_, std::string("BadWindow"),
                                        std::string("request 8.0 on 0x7fff001")})
            EXPECT_NE(reported[0].find(said), std::string::npos) << reported[0];
    }
    x_input::CloseWatched(display);
}

// The person's own calls are watched as well: one on a window nobody made is the
// test's mistake, not a window gone meanwhile.
TEST_F(XErrorsTest, ThePersonsMistakeFailsTheTest) {
    x_input::XPerson person;
    ASSERT_TRUE(person.Open(name_));
    const std::vector<std::string> reported = Reported([&] { person.DestroyWindowById(kNeverMade); });
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("the person's connection to " + name_ + ": BadWindow"), std::string::npos)
        << reported[0];
    // Asking about windows by name is no mistake, whether or not they are there.
    EXPECT_TRUE(Reported([&] { EXPECT_EQ(person.WindowId("nobody's"), 0u); }).empty());
    person.Close();
}

bool g_earlier_heard = false;

// In a process of its own, which has no handler of the players' yet (the fixture's
// display is started again there).
TEST_F(XErrorsTest, AnotherConnectionsErrorGoesToTheHandlerInForceBefore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            XSetErrorHandler([](Display*, XErrorEvent* error) {
                g_earlier_heard = error->error_code == BadWindow;
                return 0;
            });
            Display* watched = x_input::OpenWatched(name_, "the test's player");
            Display* theirs = XOpenDisplay(name_.c_str());
            if (!watched || !theirs) _exit(3);
            XMapWindow(theirs, kNeverMade);
            XSync(theirs, False);
            XCloseDisplay(theirs);
            x_input::CloseWatched(watched);
            // The server's end closes the pipe the death test reads: stopped before the exit.
            server_.Stop();
            _exit(g_earlier_heard ? 7 : 4);
        },
        ::testing::ExitedWithCode(7), "");
}

}  // namespace x_desktop_errors_test
