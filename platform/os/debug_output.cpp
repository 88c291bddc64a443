// The debugger output channel: stderr when asked for, or a test's hook.
#include "platform/os/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

namespace platform::os {
namespace {

std::mutex g_hook_mutex;
std::function<void(const char*)> g_hook;

}  // namespace

void DebugOutput(const char* text) {
    if (text == nullptr) return;
    std::function<void(const char*)> hook;
    {
        std::lock_guard lock(g_hook_mutex);
        hook = g_hook;
    }
    if (hook) {
        hook(text);
        return;
    }
    // Only "1" asks for it: "0" and an empty value leave stderr quiet.
    const char* wanted = std::getenv("QUENLOW_DEBUG_OUTPUT");
    if (wanted != nullptr && std::string_view(wanted) == "1") {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

std::function<void(const char*)> SetDebugOutputHook(std::function<void(const char*)> hook) {
    std::lock_guard lock(g_hook_mutex);
    return std::exchange(g_hook, std::move(hook));
}

}  // namespace platform::os
