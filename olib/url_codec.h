// Percent-encoding of form values for the maker's web services.
//
// Texts are the game's narrow (Shift-JIS) text: a double-byte character is kept
// whole and both of its bytes are escaped. Reserved characters, the blank, control
// characters and bytes from 0x80 are written "%XX" (upper-case hexadecimal); every
// other printable ASCII character stays as it is.
#pragma once

#include <string>
#include <string_view>

std::string UrlEncode(std::string_view text);
// Each "%" followed by two hexadecimal digits becomes that byte; "+" stays "+". A "%"
// without two digits after it is kept as it stands.
std::string UrlDecode(std::string_view text);
// Overwrites the text's bytes with zeros before it is released (account texts).
void WipeText(std::string& text);
