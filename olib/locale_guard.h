// The process's locale kept at "C" after a library that may have changed it.
//
// Numbers in the game's text are read and written with the "C" rules; a toolkit
// that sets the locale from the desktop's language at its start-up would otherwise
// change what every printf and strtod of the process and its libraries does. The
// callers run this right after such a library started.
#pragma once

// Puts the C and C++ locales back to "C" when they are not, with one log line that
// names `library` and what it had set.
void KeepCLocaleAfter(const char* library);
