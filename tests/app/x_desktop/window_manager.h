// A real window manager on a virtual display, and the sign that one has finished
// taking the display.
#pragma once

#include <string>

struct _XDisplay;

namespace x_input {

// A window manager (openbox) on a display, for runs where windows get frames as on a
// desktop; stopped when destroyed.
class WindowManager {
public:
    static constexpr const char* kProgram = "/usr/bin/openbox";
    WindowManager() = default;
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    // Starts it on the display (":91"); false when it cannot start.
    bool Start(const std::string& display);

private:
    int pid_ = 0;
};

// A manager has finished starting on the display: it announced itself and published
// its work area.
bool ManagerReady(_XDisplay* display);

}  // namespace x_input
