// What tests and benchmarks read and change inside a device: its running work totals
// (since it was made; a reset keeps them), whether it takes its renderer for a software
// one, a device loss, which OpenGL never gives on its own, what its cursor holds, and
// what some drivers do: formats refused, resets and state reads that fail, fewer
// capabilities.
#pragma once

#include <cstdint>
#include <set>
#include <utility>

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

struct device_probe_t {
    static void RefuseFormats(Direct3D& d3d, std::set<Format> formats) { d3d.refused_ = std::move(formats); }
    static void FailResets(Device& device, int count) { device.failing_resets_ = count; }
    static void FailReads(Device& device, Device::read_failures_t failures) {
        device.read_failures_ = std::move(failures);
    }
    static void SetRasterCaps(Device& device, uint32_t caps) { device.raster_caps_override_ = caps; }
    static void SetTextureOpCaps(Device& device, uint32_t caps) { device.texture_op_caps_override_ = caps; }
};

// Formats that CheckDeviceFormat refuses from now on, for every use.
inline void RefuseFormats(Direct3D& d3d, std::set<Format> formats) {
    device_probe_t::RefuseFormats(d3d, std::move(formats));
}
// The next `count` resets fail (kNotAvailable, as a mode the adapter cannot show) and
// leave the device to be reset again.
inline void FailResets(Device& device, int count) {
    device_probe_t::FailResets(device, count);
}
// State reads that fail from now on.
inline void FailReads(Device& device, Device::read_failures_t failures) {
    device_probe_t::FailReads(device, std::move(failures));
}
// The raster and stage-operation capabilities reported instead of the real ones.
inline void SetRasterCaps(Device& device, uint32_t caps) {
    device_probe_t::SetRasterCaps(device, caps);
}
inline void SetTextureOpCaps(Device& device, uint32_t caps) {
    device_probe_t::SetTextureOpCaps(device, caps);
}

// What the device cursor holds while that device owns it; null otherwise.
inline const DeviceCursorState* DeviceCursorStateOf(const Device* device) {
    const DeviceCursorRecord& r = TheDeviceCursor();
    return device && r.device == device ? &r.state : nullptr;
}

}  // namespace platform::d3d
