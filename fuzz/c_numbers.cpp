// Numbers in text: the locale-free reader and writer against the C library's own
// strtod and printf in the "C" locale, which they promise to match.
#include "platform/os/c_numbers.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first two bytes choose the precision (as a signed number, up past the longest
    // text a double has), the rest is the text to read.
    if (size < 2) return 0;
    const int precision = static_cast<int16_t>(data[0] | data[1] << 8) % 1200;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    char* end = nullptr;
    const double value = platform::os::ReadCDouble(text.c_str(), &end);
    char* want_end = nullptr;
    const double want = std::strtod(text.c_str(), &want_end);  // the process stays in "C"
    if (end != want_end) __builtin_trap();
    if (std::memcmp(&value, &want, sizeof value) != 0 && !(std::isnan(value) && std::isnan(want)))
        __builtin_trap();

    const std::string written = platform::os::WriteCNumber(value, precision);
    static char printed[2048];
    const int length = std::snprintf(printed, sizeof printed, "%.*g", precision, value);
    if (length < 0 || static_cast<size_t>(length) >= sizeof printed) return 0;
    // printf writes a NaN's sign, which the number's text form does not keep.
    if (std::isnan(value)) return 0;
    if (written != std::string(printed, static_cast<size_t>(length))) __builtin_trap();
    return 0;
}
