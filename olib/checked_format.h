// printf with a format that comes from a data file.
//
// A text from a data file used as a printf format must not decide what printf reads
// from its arguments. checked_format takes the conversions the caller passes, one
// letter each in order ('d' an int, 's' a text), and formats only when every
// conversion of the format asks for what is there: integer conversions (d i u x X o
// c) without a length modifier for 'd', 's' for 's', no '*' width or precision, no
// %n, and no more conversions than arguments ("%%" is no conversion). Otherwise it
// answers false and leaves the output empty.
#pragma once

#include <string>

namespace quenlow {

// Whether the format's conversions fit the expected letters (see above).
bool format_fits(const char* format, const char* expected);
// Formats into out when the format fits; false (out empty) when it does not.
bool checked_format(std::string& out, const char* format, const char* expected, ...);

}  // namespace quenlow
