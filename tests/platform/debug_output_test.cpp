/*
 * Runs DebugOutput under several values of QUENLOW_DEBUG_OUTPUT and compares what reaches stderr.
 * The variable is changed before each call within one process, so a value remembered from an
 * earlier call would fail the test.
 */
#include "platform/os/debug_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace debug_output_test {

using platform::os::DebugOutput;

// What DebugOutput writes to stderr, caught in a temporary file.
std::string StderrOf(const char* text) {
    std::fflush(stderr);
    FILE* caught = std::tmpfile();
    if (caught == nullptr) return "(no temporary file)";
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(caught), STDERR_FILENO);
    DebugOutput(text);
    // Flushed while the descriptor still leads to the temporary file; after the next dup2 any
    // buffered text would go to the real stderr.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string out;
    std::rewind(caught);
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, caught)) > 0;) out.append(buffer, n);
    std::fclose(caught);
    return out;
}

struct case_t {
    const char* value;  // null: not set
    bool shown;
};

TEST(DebugOutput, OnlyOneSendsTheLinesToStderr) {
    const char* before = std::getenv("QUENLOW_DEBUG_OUTPUT");
    // Copied into a string, since setenv may invalidate the pointer that getenv returned.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    // "10" and " 1" show that the whole value counts, not its first character or a trimmed form.
    const case_t cases[] = {{nullptr, false}, {"", false},   {"0", false}, {"1", true},
                            {"yes", false},   {"10", false}, {" 1", false}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("QUENLOW_DEBUG_OUTPUT", c.value, 1);
        else
            unsetenv("QUENLOW_DEBUG_OUTPUT");
        EXPECT_EQ(StderrOf("a logged line\n"), c.shown ? "a logged line\n" : "");
    }
    if (saved)
        setenv("QUENLOW_DEBUG_OUTPUT", saved->c_str(), 1);
    else
        unsetenv("QUENLOW_DEBUG_OUTPUT");
}

}  // namespace debug_output_test
