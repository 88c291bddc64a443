// Names of scripts: the base name and Lua identifier of a script frame, and the
// data path of a script by name.
//
// Script names are Shift-JIS bytes; every scan here steps over double-byte
// characters, so a trail byte that happens to equal '\' is never taken for a
// folder separator.
#pragma once

#include <string>
#include <string_view>

namespace quenlow::script {

// True for a Shift-JIS lead byte (0x81-0x9F, 0xE0-0xFC).
constexpr bool is_lead_byte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The file-name part of a path, without folder and extension, cut to 255 bytes.
std::string base_name_of(std::string_view path);

// A base name made usable inside a Lua function name: a double-byte character
// becomes two underscores, any other byte that is not a letter, a digit, a
// single-byte katakana or an underscore becomes one.
std::string identifier_of(std::string_view base_name);

// Compares two names without regard to ASCII case (trail bytes compared exactly).
bool equal_ignoring_case(std::string_view a, std::string_view b);

// The path of a script by name: the precompiled form ("script\%s" with ".scb")
// when it exists, else the text form with ".lua"; a name that carries its own
// extension resolves to that file.
std::string script_path_of(std::string_view name);

// The source file beside a precompiled one: the path with ".scb" (any case) made
// ".lua"; empty for any other path.
std::string source_path_of(std::string_view path);

}  // namespace quenlow::script
