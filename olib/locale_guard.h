// A look at the process's locale after a library that may have changed it.
//
// Numbers in the game's text are read and written with the "C" rules whatever the
// locale (platform/os/c_numbers.h), and the web toolkit is told to leave the locale
// alone before it starts. A library that set it anyway is named in the log; nothing is
// put back: setlocale while the toolkit's threads run would race them.
#pragma once

// When the C or the C++ global locale is no longer "C", one log line that names
// `library` and what it set.
void CheckCLocaleAfter(const char* library);
