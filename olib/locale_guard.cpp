/*
 * Collects the names of the C and C++ global locales that differ from "C" into one text, logged
 * only when non-empty.
 */
#include "olib/locale_guard.h"

#include <clocale>
#include <locale>
#include <string>
#include <string_view>

#include "olib/log.h"

void CheckCLocaleAfter(const char* library) {
    std::string found;
    const char* current = std::setlocale(LC_ALL, nullptr);  // a question only
    if (current == nullptr || std::string_view(current) != "C") found = current ? current : "(unknown)";
    const std::string cpp = std::locale().name();
    // Checked separately because setlocale leaves the C++ locale unchanged; with both at "de_DE"
    // the text becomes "de_DE, C++ de_DE".
    if (cpp != "C") found += (found.empty() ? "C++ " : ", C++ ") + cpp;
    if (found.empty()) return;
    WriteLogLine("Locale: %s set the process's locale to %s; numbers in text keep the \"C\" rules",
                 library ? library : "a library", found.c_str());
}
