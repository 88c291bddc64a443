/*
 * A format is scanned against the expected letters before any argument is read. Only a format that
 * fits reaches vsnprintf, which runs once to measure and once to write.
 */
#include "olib/checked_format.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/os/c_numbers.h"

namespace quenlow {

bool format_fits(const char* format, const char* expected) {
    if (format == nullptr || expected == nullptr) return false;
    size_t used = 0;
    const size_t available = std::strlen(expected);
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // The format broke off inside a conversion, or it wants more arguments than there are
        // letters: with "d", "%d %d" fails at its second conversion.
        if (*p == '\0' || used == available) return false;
        const char wanted = expected[used++];
        const char conversion = *p;
        if (wanted == 'd' && std::strchr("diuxXoc", conversion) != nullptr) continue;
        if (wanted == 's' && conversion == 's') continue;
        return false;  // '*', %n, length modifiers, floats and mismatches
    }
    // Letters left over are accepted, since printf ignores surplus arguments: "%d" passes against
    // "ds".
    return true;
}

bool checked_format(std::string& out, const char* format, const char* expected, ...) {
    out.clear();
    if (!format_fits(format, expected)) return false;
    const platform::os::scoped_c_locale_t c_rules;  // numbers as "1.5" whatever the locale
    va_list args;
    va_start(args, expected);
    va_list copy;
    // Measuring uses up its va_list, so it gets a copy and args still stands at the first argument
    // for the writing call.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        std::vector<char> buffer(static_cast<size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        out.assign(buffer.data(), static_cast<size_t>(n));
    }
    va_end(args);
    return n >= 0;
}

}  // namespace quenlow
