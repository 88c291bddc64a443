// Byte fixtures written as hexadecimal text ("08 14 05"; blanks are ignored).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// The returned vector ends exactly at the last byte, so that a read past it is
// caught by the address sanitizer.
inline std::vector<uint8_t> HexBytes(const std::string& text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return {out.begin(), out.end()};
}

}  // namespace testing_support
