// The support library's readers and writers of numbers in text under a desktop
// language that writes a decimal comma: every one gives what it gives in "C".
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include "olib/any.h"
#include "olib/counted_string.h"
#include "olib/locale_guard.h"
#include "olib/log.h"
#include "olib/tagged_convert.h"
#include "olib/tagged_value.h"
#include "tests/support/decimal_comma_locale.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/log_capture.h"

namespace quenlow {
namespace decimal_comma_test {

using testing_support::DecimalCommaLocale;
using Bytes = std::vector<uint8_t>;

TEST(DecimalComma, TaggedStringsAndFloatsConvertAsInC) {
    // The comma locale is in force while this object lives. Where it can't be set up, the test is
    // skipped with the reason, as it would prove nothing.
    DecimalCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.why();
    // The encoded value in hex, then the number and the text it must convert to.
    struct case_t {
        const char* bytes;
        double number;  // from tagged_read_double
        const char* text;
    };
    // A reader that followed the locale would stop at the point and take "2.5" as 2. For 1.5e400
    // the two readings part: the number becomes infinity, but the text keeps its digits.
    const case_t cases[] = {
        {"17 03 32 2E 35", 2.5, "2.5"},                                                      // the string 2.5
        {"17 07 31 2E 35 65 34 30 30", std::numeric_limits<double>::infinity(), "1.5e400"},  // past a double
        {"36 00 00 20 40", 2.5, "2.5"},                                                      // a single
        {"46 9A 99 99 99 99 99 B9 3F", 0.1, "0.1"},                                          // a double
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Bytes bytes = testing_support::HexBytes(c.bytes);
        EXPECT_EQ(tagged_read_double(bytes.data(), bytes.data() + bytes.size(), nullptr).value, c.number);
        // The single result is checked against the expected double rounded to a float, so 0.1 is
        // compared at single precision; infinity stays infinity.
        EXPECT_EQ(tagged_read_float(bytes.data(), bytes.data() + bytes.size(), nullptr).value,
                  static_cast<float>(c.number));
        const auto text = tagged_to_text(bytes.data(), bytes.data() + bytes.size(), nullptr);
        EXPECT_EQ(std::string(tagged_string_view(text.value)), c.text);
    }
    // The text form of a tree: [0.25,"x"].
    const Bytes tree = testing_support::HexBytes("08 36 00 00 80 3E 17 01 78 80");
    tagged_node_t root;
    const uint8_t* cursor = tree.data();
    tagged_parse(root, cursor, tree.data() + tree.size(), false);
    // A decimal comma would do more than look wrong here: [0,25,"x"] is a list of three members.
    EXPECT_EQ(tagged_print_text(root), R"([0.25,"x"])");
}

TEST(DecimalComma, AnyStringsConvertAsInC) {
    DecimalCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.why();
    const any::CAny half(std::string("0.5"));
    // Read with a decimal comma, "0.5" would end after the 0, giving 0 here and false in the next
    // check.
    EXPECT_EQ(*half.AsFloat().GetFloat(), 0.5f);
    EXPECT_TRUE(*half.AsBool().GetBool()) << "0.5 and more is true";
    const any::CAny text(std::string("-2.75e1"));
    any::CAny boxed = text.AsBoxedDouble();
    // Ends the test before the address is asked for, which throws on a value that is no boxed
    // double.
    ASSERT_TRUE(boxed.IsBoxedDouble());
    EXPECT_EQ(*boxed.BoxedDoubleAddress(), -27.5);
    // The integer reading stops at the point under every locale, so the exponent is not applied
    // and the result is not -27.
    EXPECT_EQ(*text.AsInt64().GetInt64(), -2);
}

TEST(DecimalComma, LogLinesAndFormattedTextWriteAPoint) {
    DecimalCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.why();
    testing_support::LogCapture log;
    WriteLogLine("speed %g, rate %.2f", 1.5, 0.25);
    // The wide writer formats separately from the narrow one in its call, so it gets a check of
    // its own.
    WriteLogLineW(L"zoom %g", 1.25);
    WriteLogLine("ratio %.1f", 2.5);
    EXPECT_TRUE(log.contains("speed 1.5, rate 0.25\r\n")) << log.text();
    EXPECT_TRUE(log.contains("zoom 1.25\r\n")) << log.text();
    EXPECT_TRUE(log.contains("ratio 2.5\r\n")) << log.text();
    basic_string_t<char> text;
    // format returns the string, so the append works on the same object and both ways of
    // formatting are checked at once.
    text.format("%.1f", 3.5).append_format(" %g", 0.75);
    EXPECT_EQ(std::string(text.c_str()), "3.5 0.75");
}

// A library that set the locale is named with what it set, the C library's and the C++
// global one alike; the locale is left as it is (the numbers keep their rules anyway).
TEST(DecimalComma, TheLocaleCheckSaysWhoChangedItAndChangesNothing) {
    // Declared outside the block so that it records the check made under the comma locale and the
    // one made after it.
    testing_support::LogCapture log;
    {
        DecimalCommaLocale comma;
        if (!comma.active()) GTEST_SKIP() << comma.why();
        // A null second argument only asks for the name. The name is copied because a later
        // setlocale call may overwrite the returned buffer.
        const std::string set = std::setlocale(LC_ALL, nullptr);
        CheckCLocaleAfter("the toolkit");
        EXPECT_EQ(log.count("Locale: the toolkit set the process's locale to " + set + ";"), 1u)
            << log.text();
        EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), set) << "the check wrote the locale";
        WriteLogLine("speed %g", 1.5);
        EXPECT_TRUE(log.contains("speed 1.5\r\n")) << log.text();
    }
    // The comma locale ended with the block. Clearing the log keeps the first report from being
    // counted against the second check.
    log.clear();
    CheckCLocaleAfter("the toolkit");
    EXPECT_FALSE(log.contains("Locale:")) << "nothing changed, nothing said";
    try {
        // The constructor throws when the system lacks this locale, before the global one is
        // replaced, so skipping leaves nothing to undo.
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    }
    // Without a name the report speaks of "a library".
    CheckCLocaleAfter(nullptr);
    EXPECT_TRUE(log.contains("Locale: a library set the process's locale to ")) << log.text();
    EXPECT_TRUE(log.contains("C++ de_DE.UTF-8;")) << log.text();
    EXPECT_EQ(std::locale().name(), "de_DE.UTF-8");
    // The global locale outlives the test, so it is put back for the tests that follow.
    std::locale::global(std::locale::classic());
}

}  // namespace decimal_comma_test
}  // namespace quenlow
