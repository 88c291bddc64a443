// Forgets every key state a test injected, so that the next test reads the devices.
#pragma once

#include <cstdint>

#include "platform/window/keys.h"

namespace testing_support {

// Virtual-key codes run from 0 to 255.
inline void ClearInjectedKeys() {
    for (uint16_t key = 0; key < 256; ++key) platform::window::ClearInjectedKey(key);
}

}  // namespace testing_support
