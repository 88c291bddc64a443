// The debugger output channel. Lines logged by the game go here as well as to the
// log file. By default the text goes to stderr when $QUENLOW_DEBUG_OUTPUT is "1"
// and nowhere otherwise; a test can install a hook to see what was written.
#pragma once

#include <functional>

namespace platform::os {

void DebugOutput(const char* text);
// Replaces the sink (an empty function restores the default). Returns the old hook.
std::function<void(const char*)> SetDebugOutputHook(std::function<void(const char*)> hook);

}  // namespace platform::os
