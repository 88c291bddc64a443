// The process stack: every running mode of the game (a scenario scene, the title,
// the camp, the battle, the system menu) is a process on one global stack.
//
// Constructing a `CProcess` pushes it on top; destroying it removes it. The stack
// owns nothing: a process is owned by whoever created it, and leaves the stack in its
// destructor, so the stack never refers to a destroyed process. Each frame the
// application shell runs `UpdateProcessStack` and then `DrawTopProcess`, and offers
// window messages to the top process. All of this runs on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Window handles and message parameters as the window procedure passes them.
using window_handle_t = void*;

class CVirtual {
public:
    virtual ~CVirtual() = default;
};

class CProcess : public CVirtual {
public:
    // Pushes the process on top of the stack.
    explicit CProcess(std::string name);
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;
    // Removes the process from the stack (its lowest occurrence).
    ~CProcess() override;

    // Returns non-zero to keep running; only the system menu's result is used.
    virtual int32_t Update(double step);
    // The result is ignored by the frame.
    virtual int32_t Draw();
    // 0 when the message is consumed, non-zero to let the window procedure go on.
    virtual int32_t OnWindowMessage(window_handle_t hwnd, uint32_t msg, uintptr_t wparam, intptr_t lparam);
    virtual void Reserved();

    std::string name;     // compared exactly and case-sensitively
    uint8_t active = 1;   // an inactive process is not updated by the frame
    uint8_t visible = 1;  // an invisible process is not drawn by the frame
};

// Bottom first; the last element is the top.
std::vector<CProcess*>& ProcessStack();

// The topmost process with this name, or null.
CProcess* FindProcessByName(std::string_view name);
// The top process, or null when the stack is empty.
CProcess* GetTopProcess();
// The top's name, empty when the stack is empty.
std::string TopProcessName();
bool IsTopProcess(std::string_view name);
// Moves a process on the stack to the top, keeping the others' order; returns it.
// Null (or a process not on the stack) gives null.
CProcess* BringProcessToTop(CProcess* process);

// The frame's update: `top_name_before` is the top process's name taken before the
// frame measured its time. Updates the system menu (and, when it lets it, the process
// beneath it) or else the active top process; while the top's name changed, updates
// again with step 0.
void UpdateProcessStack(double step, std::string top_name_before);
// The frame's draw: clears the target to black while no script frame exists,
// otherwise draws the top process when it is visible.
void DrawTopProcess(bool script_frame_exists);
