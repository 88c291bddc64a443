// Numbers in text read and written the same way whatever the process's locale.
//
// A library may set the process's locale from the desktop's language (a toolkit's
// start-up does), and the C library's strtod, printf and their kin then read and
// write "1,5" for 1.5. Every reader and writer of numbers in the game's text (data
// files, meshes, settings, scripts, the log) goes through here instead, and
// `scoped_c_locale_t` runs a printf-style formatter or a script with the C rules on
// the calling thread.
#pragma once

#include <string>
#include <string_view>

namespace platform::os {

// strtod and strtof as they read in the "C" locale: leading blanks, a sign, decimal
// or hexadecimal digits with a point and an exponent, "inf" and "nan"; `end` (when
// given) receives where the reading stopped, the text itself when nothing was read.
double ReadCDouble(const char* text, char** end = nullptr);
float ReadCFloat(const char* text, char** end = nullptr);

// The number as printf's "%.<precision>g" writes it in the "C" locale.
std::string WriteCNumber(double value, int precision = 6);

// While it lives, the calling thread formats and reads numbers with the "C" rules
// (printf, strtod, the character classes), whatever the process's locale is.
class scoped_c_locale_t {
public:
    scoped_c_locale_t() noexcept;
    ~scoped_c_locale_t();
    scoped_c_locale_t(const scoped_c_locale_t&) = delete;
    scoped_c_locale_t& operator=(const scoped_c_locale_t&) = delete;

private:
    void* previous_;
};

}  // namespace platform::os
