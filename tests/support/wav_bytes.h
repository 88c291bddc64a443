// Sound fixtures: a canonical WAV file of silence.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// 16-bit stereo at 44.1 kHz, `frames` frames long.
inline std::string SilentWav(uint32_t frames) {
    const uint32_t data = frames * 4;
    std::string w = "RIFF";
    auto u32 = [&w](uint32_t v) { w.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&w](uint16_t v) { w.append(reinterpret_cast<const char*>(&v), 2); };
    u32(36 + data);
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    w += "data";
    u32(data);
    w.append(data, '\0');
    return w;
}

}  // namespace testing_support
