/*
 * Finds a decimal comma locale by trying several names and printing a number under each.
 */
#include "tests/support/decimal_comma_locale.h"

#include <clocale>
#include <cstdio>
#include <cstring>

namespace testing_support {

DecimalCommaLocale::DecimalCommaLocale() {
    // scripts/install-deps.sh generates the first; the others serve where it is missing.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"}) {
        // An accepted name is not enough: the printed 1.5 decides.
        if (std::setlocale(LC_ALL, name) == nullptr) continue;
        char text[16];
        std::snprintf(text, sizeof text, "%g", 1.5);
        if (std::strcmp(text, "1,5") == 0) {
            active_ = true;
            return;
        }
    }
    // A locale that failed the check may still be set.
    std::setlocale(LC_ALL, "C");
    why_ = "no locale with a decimal comma is installed (scripts/install-deps.sh generates de_DE.UTF-8)";
}

DecimalCommaLocale::~DecimalCommaLocale() {
    // Ends in "C", not in whatever locale was set before.
    std::setlocale(LC_ALL, "C");
}

}  // namespace testing_support
