// What the shell's tests read from the message queue: every waiting message taken
// without blocking (paints are validated and left out), and the commands among them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/message_queue.h"
#include "platform/window/messages.h"

namespace testing_support {

inline std::vector<platform::window::Message> DrainPosted() {
    namespace pw = platform::window;
    std::vector<pw::Message> out;
    pw::Message m;
    while (pw::PeekMessage(&m, true)) {
        if (m.message == pw::kWmPaint) {
            pw::ValidateWindow(m.window);
            continue;
        }
        out.push_back(m);
    }
    return out;
}

// The commands posted, in order.
inline std::vector<uint32_t> PostedCommands() {
    namespace pw = platform::window;
    std::vector<uint32_t> out;
    for (const pw::Message& m : DrainPosted())
        if (m.message == pw::kWmCommand) out.push_back(pw::LowWord(m.wparam));
    return out;
}

}  // namespace testing_support
