// The output that feeds a mixer to an AudioSystem's device, from a thread of its own
// that owns the system's audio (sdl_output.cpp). A device that stops is closed, the
// mixer runs on silently in real time, and the driver that was lost is started again
// about every ReopenEvery until a device opens on it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound/audio_system.h"
#include "platform/sound/device.h"

namespace platform::sound {

// Seldom enough that a sound server coming back is not raced for the hardware.
inline constexpr std::chrono::seconds kReopenEvery{2};

// Null, with the system's reason in `error_text` when given, when no device opens.
std::unique_ptr<Output> OpenOutputOver(std::unique_ptr<AudioSystem> system,
                                       const std::shared_ptr<Mixer>& mixer, uint32_t rate,
                                       DeviceDescription* description, std::string* error_text);

}  // namespace platform::sound
