// What tests and benchmarks read and change inside a device: its running work totals
// (since it was made; a reset keeps them), whether it takes its renderer for a software
// one, a device loss, which OpenGL never gives on its own, and what its cursor holds.
#pragma once

#include "platform/d3d/counters.h"
#include "platform/d3d/cursor.h"
#include "platform/d3d/device.h"
#include "platform/d3d/gl_core.h"

namespace platform::d3d {

inline const frame_counters_t& DeviceCounters(const Device& device) {
    return device.core()->counters;
}

inline void SetDrawsInSoftware(Device& device, bool software) {
    device.core()->draws_in_software = software;
}

// Lost until regained; then it wants a reset.
inline void LoseDevice(Device& device) {
    device.core()->cooperative = DeviceCore::Cooperative::Lost;
}
inline void RegainDevice(Device& device) {
    if (device.core()->cooperative == DeviceCore::Cooperative::Lost)
        device.core()->cooperative = DeviceCore::Cooperative::NotReset;
}

// What the device cursor holds while that device owns it; null otherwise.
inline const DeviceCursorState* DeviceCursorStateOf(const Device* device) {
    const DeviceCursorRecord& r = TheDeviceCursor();
    return device && r.device == device ? &r.state : nullptr;
}

}  // namespace platform::d3d
