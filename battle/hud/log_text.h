// Log line texts: trimming and the plain form without display mark-up.
//
// Texts are Shift-JIS bytes: a lead byte and its trail byte are kept or dropped
// together, so no trail byte is ever read as a space, a bracket or a backslash.
#pragma once

#include <string>

namespace quenlow::Interface {

// Without leading and trailing white space (ASCII blanks and the wide space).
std::string trim_log_text(const std::string& text);
// Without NUL bytes, position tags <x:y,z>, colour tags [..] and icon tags {..};
// a backslash-escaped character becomes that character.
std::string plain_log_text(const std::string& text);

}  // namespace quenlow::Interface
