// The process's locale set to a language that writes a decimal comma ("1,5"), as a
// desktop in German, French or Russian sets it, while the object lives; "C" again
// afterwards. A test of a reader or writer of numbers in text runs it inside one:
//
//   testing_support::DecimalCommaLocale comma;
//   if (!comma.active()) GTEST_SKIP() << comma.why();
//
// Header only, so that the test programs of the lowest layers use it without the
// support library.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace testing_support {

class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        // scripts/install-deps.sh generates the first; the others serve where it is missing.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"}) {
            if (std::setlocale(LC_ALL, name) == nullptr) continue;
            char text[16];
            std::snprintf(text, sizeof text, "%g", 1.5);
            if (std::strcmp(text, "1,5") == 0) {
                active_ = true;
                return;
            }
        }
        std::setlocale(LC_ALL, "C");
        why_ = "no locale with a decimal comma is installed (scripts/install-deps.sh generates de_DE.UTF-8)";
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, "C"); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // True when the C library now writes 1.5 as "1,5".
    bool active() const { return active_; }
    // Why not (the locale is not installed here).
    const std::string& why() const { return why_; }

private:
    bool active_ = false;
    std::string why_;
};

}  // namespace testing_support
