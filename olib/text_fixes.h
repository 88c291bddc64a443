// Two fixes for wide text taken from outside: trimming white space and making
// every line end CR LF.
//
// White space is what "\s" matches in the standard library's ECMAScript regular
// expressions: tab, LF, VT, FF, CR, space, U+00A0, U+1680, U+2000-U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000 and U+FEFF. Both functions take a length, -1
// meaning up to the NUL; a null or empty text gives an empty result.
#pragma once

#include <string>

// The text without leading and trailing white space.
std::wstring TrimWhitespaceW(const wchar_t* text, int length);
// Every CR LF, lone CR and lone LF becomes CR LF.
std::wstring NormalizeLineEndsW(const wchar_t* text, int length);
