// The toolkit's messages reach the game's log with their domain and level, and not
// the terminal.
#include "platform/window/desktop/web_engine/toolkit_log.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace toolkit_log_test {

namespace we = platform::window::web_engine;

std::vector<std::string> g_lines;

void Keep(const char* line) {
    g_lines.emplace_back(line);
}

TEST(ToolkitLogTest, MessagesGoToTheSinkWithTheirDomainAndLevel) {
    unsetenv("G_MESSAGES_DEBUG");
    we::RouteToolkitLog(&Keep);
    g_lines.clear();
    // What GDK says when another program destroys its window; a structured message
    // of the web engine's; one without a domain; a debug line nobody asked for.
    g_log("Gdk", G_LOG_LEVEL_WARNING, "GdkWindow %s unexpectedly destroyed", "0x3a00004");
    const GLogField web[] = {{"GLIB_DOMAIN", "WebKit", -1}, {"MESSAGE", "the web process started", -1}};
    g_log_structured_array(G_LOG_LEVEL_MESSAGE, web, G_N_ELEMENTS(web));
    g_log(nullptr, G_LOG_LEVEL_CRITICAL, "a check failed");
    g_log("Gtk", G_LOG_LEVEL_DEBUG, "not asked for");
    we::RouteToolkitLog(nullptr);
    EXPECT_EQ(g_lines, (std::vector<std::string>{"Gdk-WARNING: GdkWindow 0x3a00004 unexpectedly destroyed",
                                                 "WebKit-Message: the web process started",
                                                 "toolkit-CRITICAL: a check failed"}));
}

}  // namespace toolkit_log_test
