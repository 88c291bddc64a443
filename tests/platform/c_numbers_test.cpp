/*
 * Checks that numbers are read and written with a decimal point even while a decimal-comma locale
 * is active. Expected values come from a table of readings or from snprintf, and are compared with
 * what ReadCDouble, ReadCFloat and WriteCNumber give. A DecimalCommaLocale object holds the comma
 * locale until its test ends, and a test that needs it is skipped when it is not active.
 */
#include "platform/os/c_numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale>
#include <string>

#include "tests/support/decimal_comma_locale.h"

namespace c_numbers_test {

using namespace platform::os;
using testing_support::DecimalCommaLocale;

struct read_case_t {
    const char* text;
    double value;
    // Counted from the start of text, leading blanks included: "  -2.25e1x" stops at 9, two spaces
    // plus the seven characters of -2.25e1. Zero means that no number was found.
    size_t stop;  // characters read
};
// strtod's own readings in the "C" locale, which the readers keep.
const read_case_t kReads[] = {
    {"1.5", 1.5, 3},   {"  -2.25e1x", -22.5, 9}, {"+.5", 0.5, 3},
    {"0x1p3", 8.0, 5}, {"1,5", 1.0, 1},          {"abc", 0.0, 0},
    {"7.", 7.0, 2},    {"3.25 4", 3.25, 4},      {"-0.000125", -0.000125, 9},
};

TEST(CNumbers, ReadTheDecimalPointUnderADecimalCommaLocale) {
    DecimalCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.why();
    for (const read_case_t& c : kReads) {
        SCOPED_TRACE(c.text);
        char* end = nullptr;
        EXPECT_EQ(ReadCDouble(c.text, &end), c.value);
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.stop);
        end = nullptr;
        EXPECT_EQ(ReadCFloat(c.text, &end), static_cast<float>(c.value));
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.stop);
    }
}

TEST(CNumbers, WriteAsPrintfDoesInTheCLocale) {
    const double values[] = {1.5, 0.1, -0.0, 1e20, 123456789.0, 3.0f, 1.0 / 3.0, 2.5e-7};
    // Filled before the comma locale takes effect, because snprintf follows the current locale and
    // would then write 1,5 for 1.5.
    std::string want[std::size(values)][2];
    for (size_t i = 0; i < std::size(values); ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", values[i]);
        want[i][0] = text;
        std::snprintf(text, sizeof text, "%.14g", values[i]);
        want[i][1] = text;
    }
    DecimalCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.why();
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(want[i][1]);
        EXPECT_EQ(WriteCNumber(values[i]), want[i][0]);
        EXPECT_EQ(WriteCNumber(values[i], 14), want[i][1]);
    }
}

// The longest texts: every digit of the smallest double and of the largest.
TEST(CNumbers, WriteAsPrintfDoesAtEveryPrecision) {
    const double values[] = {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                             -0.1, 1.0 / 3.0};
    // printf treats a negative precision as not given, so -1 means six digits, and %g takes 0 as
    // 1. It also drops trailing zeros, so even 100000 fits the buffer below.
    const int precisions[] = {-1, 0, 57, 58, 100, 767, 1000, 100000};
    for (double value : values) {
        for (int precision : precisions) {
            char text[2048];
            std::snprintf(text, sizeof text, "%.*g", precision, value);
            SCOPED_TRACE(std::to_string(precision) + ": " + text);
            EXPECT_EQ(WriteCNumber(value, precision), text);
        }
    }
}

TEST(CNumbers, ScopeGivesTheThreadTheCRulesAndPutsTheLocaleBack) {
    DecimalCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.why();
    char text[32];
    {
        // Needs a name: a temporary would end with its own statement, before snprintf runs.
        const scoped_c_locale_t c_rules;
        std::snprintf(text, sizeof text, "%g", 2.75);
        EXPECT_STREQ(text, "2.75");
        EXPECT_EQ(std::strtod("2.75", nullptr), 2.75);
    }
    std::snprintf(text, sizeof text, "%g", 2.75);
    EXPECT_STREQ(text, "2,75");
}

}  // namespace c_numbers_test
