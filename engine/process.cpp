#include "engine/process.h"

#include <algorithm>
#include <new>

#include "graphics/draw_device.h"
#include "olib/trace.h"

CProcess::CProcess(std::string process_name) : name(std::move(process_name)) {
    ProcessStack().push_back(this);
}

CProcess::~CProcess() {
    auto& stack = ProcessStack();
    auto it = std::find(stack.begin(), stack.end(), this);
    if (it != stack.end()) stack.erase(it);
}

int32_t CProcess::Update(double) {
    return 1;
}
int32_t CProcess::Draw() {
    return 1;
}
int32_t CProcess::OnWindowMessage(window_handle_t, uint32_t, uintptr_t, intptr_t) {
    return 1;
}
void CProcess::Reserved() {}

std::vector<CProcess*>& ProcessStack() {
    // Never destroyed: processes owned by static objects leave the stack at exit.
    alignas(std::vector<CProcess*>) static unsigned char storage[sizeof(std::vector<CProcess*>)];
    static std::vector<CProcess*>* stack = ::new (static_cast<void*>(storage)) std::vector<CProcess*>();
    return *stack;
}

CProcess* FindProcessByName(std::string_view name) {
    auto& stack = ProcessStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (*it && (*it)->name == name) return *it;
    return nullptr;
}

CProcess* GetTopProcess() {
    auto& stack = ProcessStack();
    return stack.empty() ? nullptr : stack.back();
}

std::string TopProcessName() {
    CProcess* top = GetTopProcess();
    return top ? top->name : std::string();
}

bool IsTopProcess(std::string_view name) {
    CProcess* top = GetTopProcess();
    return top && top->name == name;
}

CProcess* BringProcessToTop(CProcess* process) {
    if (!process) return nullptr;
    auto& stack = ProcessStack();
    auto it = std::find(stack.begin(), stack.end(), process);
    if (it == stack.end()) return nullptr;
    std::rotate(it, it + 1, stack.end());
    return stack.back();
}

namespace {

// One pass of the frame's update.
void UpdatePass(double step) {
    auto& stack = ProcessStack();
    if (stack.empty()) return;
    if (CProcess* menu = FindProcessByName("SystemMenu")) {
        // The system menu runs whatever its active flag says; it decides whether the
        // process beneath the top runs too. Only its address is used after the call.
        if (menu->Update(step) != 0 && stack.size() >= 2) {
            CProcess* second = stack[stack.size() - 2];
            if (second && second != menu && second->active) second->Update(step);
        }
        return;
    }
    CProcess* top = stack.back();
    if (top && top->active) top->Update(step);
}

}  // namespace

namespace {

// The top as the trace last named it.
void TraceTopProcess(const std::string& top) {
    if (!TraceEnabled()) return;
    static std::string traced;
    if (top == traced) return;
    traced = top;
    WriteTraceLine("process %s on top", top.empty() ? "(none)" : top.c_str());
}

}  // namespace

void UpdateProcessStack(double step, std::string top_name_before) {
    // The frame runs with 53-bit precision already: doubles are computed in SSE registers.
    std::string remembered = std::move(top_name_before);
    for (;;) {
        UpdatePass(step);
        std::string now = TopProcessName();
        TraceTopProcess(now);
        if (now == remembered) return;
        // The top changed during the pass: the new top gets a pass of its own, with
        // step 0. Names are compared, not identities.
        remembered = std::move(now);
        step = 0.0;
    }
}

void DrawTopProcess(bool script_frame_exists) {
    namespace d3d = platform::d3d;
    if (!script_frame_exists) {
        if (auto* device = quenlow::graphic::draw_device)
            device->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xff000000u, 1.0f, 0);
        return;
    }
    CProcess* top = GetTopProcess();
    if (top && top->visible) top->Draw();
}
