// The window layer's X handlers: a connection the game neither made nor was told of is
// the earlier handler's to end, as before the game's came in; a call on a window that
// does not exist is told once for each request and window, unless the window is known
// to be gone. Skipped where no virtual X server is installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/window/desktop/x11.h"
#include "tests/app/x_desktop/connection_loss.h"
#include "tests/app/x_desktop/person.h"
#include "tests/app/x_desktop/virtual_display.h"
#include "tests/support/log_capture.h"

namespace x11_handlers_test {

void EarlierHandler() {
    std::fputs("the earlier handler ends it\n", stderr);
    std::fflush(stderr);
    _exit(7);
}

TEST(X11HandlersDeathTest, AConnectionTheGameDoesNotOwnGoesToTheHandlerFoundBefore) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer)) GTEST_SKIP() << "no virtual X server";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            x_input::VirtualDisplay server;
            const std::string name = server.Start(64, 64);
            if (name.empty()) _exit(2);
            x_input::SetConnectionLossHandler(EarlierHandler);
            platform::window::x11::KeepHandlers(nullptr);
            // The test's own connection: neither opened by the layer nor named to it.
            x_input::XPerson theirs;
            if (!theirs.Open(name)) _exit(3);
            server.Stop();
            theirs.WindowNames();
            _exit(4);
        },
        ::testing::ExitedWithCode(7), "the earlier handler ends it");
}

// Ids no client made (in the range of a client that never connected); the last one
// stands for a watched window whose loss was seen.
constexpr unsigned long kNeverMade = 0x7fff001, kOtherNeverMade = 0x7fff002, kKnownGone = 0x7fff003;

bool KnownGone(unsigned long resource) {
    return resource == kKnownGone;
}

TEST(X11HandlersDeathTest, ACallOnAWindowThatDoesNotExistIsToldOnceUnlessItIsKnownGone) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer)) GTEST_SKIP() << "no virtual X server";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    namespace x11 = platform::window::x11;
    EXPECT_EXIT(
        {
            x_input::VirtualDisplay server;
            const std::string name = server.Start(64, 64);
            if (name.empty()) _exit(2);
            setenv("DISPLAY", name.c_str(), 1);
            // The server's end closes the pipe the death test reads: stopped before any exit.
            const int code = [] {
                x11::KeepHandlers(KnownGone);
                x11::display_t* display = x11::OpenDisplay();
                if (!display) return 3;
                x11::AddGameDisplay(display);
                testing_support::LogCapture log;
                for (const unsigned long id :
                     {kNeverMade, kNeverMade, kOtherNeverMade, kKnownGone, kKnownGone})
                    x11::ClearIcon({display, id});
                x11::Sync(display);
                {
                    // Inside a scope the errors are the scope's to count.
                    x11::error_scope_t scope(display);
                    x11::ClearIcon({display, 0x7fff004});
                    if (scope.Errors() != 1) return 4;
                }
                std::fprintf(stderr, "told %zu %zu %zu %zu %zu\n",
                             log.count("X11: BadWindow from request 19.0 on "),
                             log.count("on 0x7fff001, which does not exist"), log.count("on 0x7fff002,"),
                             log.count("on 0x7fff003"), log.count("on 0x7fff004"));
                x11::CloseDisplay(display);
                return 0;
            }();
            server.Stop();
            _exit(code);
        },
        ::testing::ExitedWithCode(0), "told 2 1 1 0 0");
}

}  // namespace x11_handlers_test
