// The window layer's X connection-loss handler and the handler it found in force: a
// connection the game neither made nor was told of is the earlier handler's to end,
// as before the game's came in. Skipped where no virtual X server is installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/window/desktop/x11.h"
#include "tests/app/x_input.h"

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

}  // namespace x11_handlers_test
