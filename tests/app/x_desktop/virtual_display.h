// A virtual X display (Xvfb) for the tests that play the game on a screen of its own.
#pragma once

#include <string>

namespace x_input {

// A virtual X display (Xvfb) of its own, on a free display number; stopped when
// destroyed.
class VirtualDisplay {
public:
    static constexpr const char* kServer = "/usr/bin/Xvfb";
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // Starts the server with one screen of that size; the display's name (":91"),
    // empty when it did not start.
    std::string Start(int width, int height);
    // Ends the server (the display's connections end with it).
    void Stop();

private:
    int pid_ = 0;
};

}  // namespace x_input
