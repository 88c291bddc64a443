// Numbers in text under the "C" rules, apart from the process's locale.
#include "platform/os/c_numbers.h"

#include <locale.h>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale>
#include <system_error>

namespace platform::os {
namespace {

// One "C" locale object for the whole process, made on first use and kept to the
// end (threads may still be using it while statics are destroyed).
locale_t CLocaleObject() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

double ReadCDouble(const char* text, char** end) {
    return strtod_l(text, end, CLocaleObject());
}

float ReadCFloat(const char* text, char** end) {
    return strtof_l(text, end, CLocaleObject());
}

std::string WriteCNumber(double value, int precision) {
    // The longest text %g writes for a double, at any precision, is the 767 significant
    // digits of the smallest ones with a sign, a point and an exponent (trailing zeros
    // are dropped), so this holds every answer.
    char buffer[1024];
    // %g with no precision given is 6; a precision of 0 counts as 1, as in printf.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    if (result.ec != std::errc()) return {};
    return std::string(buffer, result.ptr);
}

scoped_c_locale_t::scoped_c_locale_t() noexcept : previous_(nullptr) {
    const locale_t c = CLocaleObject();
    if (c != static_cast<locale_t>(nullptr)) previous_ = uselocale(c);
}

scoped_c_locale_t::~scoped_c_locale_t() {
    if (previous_ != nullptr) uselocale(static_cast<locale_t>(previous_));
}

}  // namespace platform::os
