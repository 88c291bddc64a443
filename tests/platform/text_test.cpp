/*
 * Checks the conversions between byte strings and wide strings, by code page and as UTF-8, and the
 * caseless comparison of Shift-JIS text. The two sides treat bad input differently: code page
 * conversion fails as a whole and empties its output, while the UTF-8 functions return a result
 * with U+FFFD in place of what they can't convert. Outputs often start as "stale" and flags at the
 * opposite value, so that a call that leaves them untouched fails the test.
 */
#include "platform/os/text.h"

#include <gtest/gtest.h>

namespace text_test {

using namespace platform::os;

// "日本語" in CP932.
const std::string kNihongoSjis = "\x93\xfa\x96\x7b\x8c\xea";

TEST(CodePages, ShiftJisRoundTripsThroughEveryAnsiAlias) {
    // The two ANSI aliases have to convert as CP932 too, whatever the locale of the machine that
    // runs the test.
    for (uint32_t code_page : {kCodePageAcp, kCodePageThreadAcp, kCodePageShiftJis}) {
        SCOPED_TRACE(code_page);
        std::wstring wide;
        ASSERT_TRUE(MultiByteToWide(code_page, kNihongoSjis, wide));
        EXPECT_EQ(wide, L"日本語");
        std::string narrow;
        ASSERT_TRUE(WideToMultiByte(code_page, wide, narrow));
        EXPECT_EQ(narrow, kNihongoSjis);
    }
}

TEST(CodePages, UsesTheVendorTableNotPlainShiftJis) {
    // 0x8160 is U+FF5E in CP932 (U+301C in plain Shift-JIS); 0x8740 is an
    // extension character that plain Shift-JIS lacks.
    std::wstring wide;
    ASSERT_TRUE(MultiByteToWide(kCodePageShiftJis, "\x81\x60\x87\x40", wide));
    EXPECT_EQ(wide, std::wstring(L"\uFF5E\u2460"));
}

TEST(CodePages, Utf8AndOtherKnownCodePages) {
    std::wstring wide;
    ASSERT_TRUE(MultiByteToWide(kCodePageUtf8, "\xe6\x97\xa5\x41", wide));
    EXPECT_EQ(wide, L"日A");
    // Byte 0x80 is the euro sign in code page 1252 but a control character in Latin-1, so this
    // tells the two tables apart.
    ASSERT_TRUE(MultiByteToWide(1252, "\x80", wide));
    EXPECT_EQ(wide, L"\u20AC");
}

TEST(CodePages, UnknownCodePageFailsAndSaysWhy) {
    std::wstring wide = L"stale";
    bool unknown = false;
    EXPECT_FALSE(MultiByteToWide(54321, "abc", wide, &unknown));
    EXPECT_TRUE(unknown);
    EXPECT_TRUE(wide.empty());
    std::string narrow = "stale";
    // The call above left the flag true, so without this reset the next check would prove nothing.
    unknown = false;
    EXPECT_FALSE(WideToMultiByte(54321, L"abc", narrow, &unknown));
    EXPECT_TRUE(unknown);
    EXPECT_TRUE(narrow.empty());
}

TEST(CodePages, InvalidOrUnmappableTextFailsWithEmptyOutput) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"lead byte cut off at the end", kNihongoSjis + "\x93"},
        {"lead byte followed by a control byte", "\x93\x0a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring wide = L"stale";
        bool unknown = true;
        // The code page is known and only the text is bad, so the flag must come back false.
        // Callers can tell the two failures apart by it.
        EXPECT_FALSE(MultiByteToWide(kCodePageShiftJis, c.bytes, wide, &unknown));
        EXPECT_FALSE(unknown);
        EXPECT_TRUE(wide.empty());
    }
    std::string narrow = "stale";
    bool unknown = true;
    // The emoji has no CP932 form. The "a" before it could be converted, yet no partial result may
    // remain.
    EXPECT_FALSE(WideToMultiByte(kCodePageShiftJis, L"a\U0001F600b", narrow, &unknown));
    EXPECT_FALSE(unknown);
    EXPECT_TRUE(narrow.empty());
}

TEST(CodePages, EmptyAndLongTextConvert) {
    std::wstring wide = L"stale";
    // Empty input succeeds with empty output, so a caller must look at the return value, not at
    // the length, to detect failure.
    EXPECT_TRUE(MultiByteToWide(kCodePageShiftJis, "", wide));
    EXPECT_TRUE(wide.empty());
    // Long enough to outgrow the first output buffer.
    std::string long_text;
    for (int i = 0; i < 5000; ++i) long_text += kNihongoSjis;
    ASSERT_TRUE(MultiByteToWide(kCodePageShiftJis, long_text, wide));
    // Each copy is 6 bytes and 3 characters: 5000 copies make 30000 bytes and 15000 wide
    // characters.
    EXPECT_EQ(wide.size(), 15000u);
    std::string back;
    ASSERT_TRUE(WideToMultiByte(kCodePageShiftJis, wide, back));
    EXPECT_EQ(back, long_text);
}

TEST(CaseFolding, AsciiLettersFoldAndTwoByteCharactersCompareExactly) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"bmp\\Face.png", "BMP\\FACE.PNG", true},
        {"bmp\\Face.png", "bmp\\Face.jpg", false},
        {"face", "faces", false},
        // Trail bytes 'A' and 'a': two katakana, not one in two cases.
        {"\x83\x41", "\x83\x61", false},
        {"x\x83\x41y", "X\x83\x41Y", true},
        // A lead byte that ends the text stands alone.
        {"a\x83", "A\x83", true},
        {"", "", true},
    };
    // Folding byte by byte would get the katakana pair wrong, because the trail bytes 0x41 and
    // 0x61 differ just as "A" and "a" do. The comparison therefore has to step over a two-byte
    // character as a unit.
    for (const auto& c : cases) EXPECT_EQ(SameTextIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(Utf8, MalformedSequencesBecomeReplacementCharacters) {
    struct Case {
        const char* what;
        std::string utf8;
        std::wstring wide;
    };
    const Case cases[] = {
        {"valid, all lengths", "A\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80", L"A\u00e9\u65e5\U0001F600"},
        {"lone lead byte at the end", "A\xc3", L"A\uFFFD"},
        {"lead byte before ASCII",
         "\xe6\x97"
         "A",
         L"\uFFFD"
         L"A"},
        {"stray continuation byte",
         "\x80"
         "A",
         L"\uFFFD"
         L"A"},
        {"overlong form", "\xc0\xaf", L"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xed\xa0\x80", L"\uFFFD"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", L"\uFFFD"},
        {"Shift-JIS bytes", kNihongoSjis.substr(0, 2), L"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The number of replacements matters as well: a truncated but well-begun sequence gives
        // one, while the overlong form gives one for each of its two bytes.
        EXPECT_EQ(WideFromUtf8(c.utf8), c.wide);
    }
    EXPECT_EQ(Utf8FromWide(L"A\u00e9\u65e5\U0001F600"), "A\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80");
    // A lone surrogate and a value past U+10FFFF have no UTF-8 form; both become the three bytes
    // of U+FFFD.
    EXPECT_EQ(Utf8FromWide(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xef\xbf\xbd");
    EXPECT_EQ(Utf8FromWide(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xef\xbf\xbd");
}

}  // namespace
