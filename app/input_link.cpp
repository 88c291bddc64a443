/*
 * Passes the shell's input calls on to the input objects. Apart from start and release, each call
 * first tests that its object exists and otherwise does nothing or answers false or zero, so
 * callers need not know whether input has started.
 */
#include "app/input_link.h"

#include "app/input_devices.h"
#include "platform/input/device_types.h"
#include "platform/window/message_queue.h"

namespace quenlow::app {

void StartInputDevices(platform::window::Window* window) {
    input_devices_t::Start(window);
}

void ReleaseInputDevices() {
    input_devices_t::Release();
}

void AcquireInputDevices(bool acquire) {
    if (input_devices_t* devices = input_devices_t::Get()) devices->SetAcquire(kAcquireAll, acquire);
}

void RefreshInput() {
    if (DIApplication::current) DIApplication::current->Refresh();
}

void PollInputDevices() {
    if (DIApplication::current) DIApplication::current->Poll(7);
}

bool PadButtonTriggered(uint32_t button) {
    return DIApplication::current && DIApplication::current->IsPadButtonTriggered(button);
}

bool TakeInputChanged() {
    input_devices_t* devices = input_devices_t::Get();
    if (!devices || !devices->input_changed) return false;
    // Reading clears the flag, so several changes between two calls come out as a single true.
    devices->input_changed = 0;
    return true;
}

bool InputStarted() {
    return DIApplication::current != nullptr;
}

intptr_t HandleRawInput(intptr_t lparam) {
    platform::input::raw_mouse_report_t report;
    const bool have = platform::window::TakeRawMouseReport(lparam, &report);
    input_devices_t* devices = input_devices_t::Get();
    if (!devices) return 0;
    // The devices get the call even when no report could be taken, with null in its place.
    return devices->HandleRawInput(have ? &report : nullptr);
}

}  // namespace quenlow::app
