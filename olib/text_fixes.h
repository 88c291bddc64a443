// A fix for wide text taken from outside: making every line end CR LF. It takes a
// length, -1 meaning up to the NUL; a null or empty text gives an empty result.
#pragma once

#include <string>

// Every CR LF, lone CR and lone LF becomes CR LF.
std::wstring NormalizeLineEndsW(const wchar_t* text, int length);
