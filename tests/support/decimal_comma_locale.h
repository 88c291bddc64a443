// The process's locale set to a language that writes a decimal comma ("1,5"), as a
// desktop in German, French or Russian sets it, while the object lives; "C" again
// afterwards. A test of a reader or writer of numbers in text runs it inside one:
//
//   testing_support::DecimalCommaLocale comma;
//   if (!comma.active()) GTEST_SKIP() << comma.why();
#pragma once

#include <string>

namespace testing_support {

class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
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
