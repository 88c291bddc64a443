// Restores the "C" locale after a library, and says so in the log.
#include "olib/locale_guard.h"

#include <string>

#include "olib/log.h"
#include "platform/os/c_numbers.h"

void KeepCLocaleAfter(const char* library) {
    const std::string found = platform::os::KeepCLocale();
    if (found.empty()) return;
    WriteLogLine("Locale: %s set the process's locale to %s; it is \"C\" again",
                 library ? library : "a library", found.c_str());
}
