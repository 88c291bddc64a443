/*
 * Checks the shared, counted string type together with the conversions between Shift-JIS and wide
 * text that its filtering relies on. The string tests look at two things side by side: the
 * characters, and the address from c_str, which tells whether two strings still share one block.
 * The conversion tests fix what lengths, embedded NULs and failures give, and the last ones cover
 * the templated casts. The battle text filter is shared state, so the test that installs one also
 * removes it.
 */
#include "olib/counted_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "olib/text_convert.h"

namespace counted_string_test {

using quenlow::counted_string_t;

// 日本語 in Shift-JIS.
const char kNihongo[] = "\x93\xfa\x96\x7b\x8c\xea";

// The hash as a plain loop over chosen positions, without the 0 -> 1 step.
uint32_t SampledHash(const std::string& text, const std::vector<size_t>& positions) {
    // The sign extension matters for bytes from 0x80 up: 0x93 enters as 0xFFFFFF93 and so flips
    // the upper 24 bits as well. An unsigned reading would give another hash for Japanese text.
    uint32_t h = 0x811C9DC5u;
    for (size_t i : positions)
        h = (h * 16777619u) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(text[i])));
    return h;
}

TEST(CountedStringTest, EmptyTextsAreTheNullString) {
    counted_string_t s;
    EXPECT_TRUE(s.empty());
    // An empty string still gives a readable "" and not a null pointer.
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_TRUE(counted_string_t::from_cstr("").empty());
    EXPECT_TRUE(counted_string_t::from_cstr(nullptr).empty());
    EXPECT_TRUE(quenlow::counted_string_from_chars("abc", 0).empty());
    EXPECT_TRUE(counted_string_t().format("%s", "").empty());

    s = counted_string_t::from_cstr("x");
    s.format("%s", "");  // formatting to nothing drops the block
    EXPECT_TRUE(s.empty());
}

TEST(CountedStringTest, MakesFromTextsAndLengths) {
    EXPECT_EQ(quenlow::counted_string_from_chars("abcdef", 3).to_std_string(), "abc");
    // A length of -1 means up to the terminator.
    EXPECT_EQ(quenlow::counted_string_from_chars("abcdef", -1).to_std_string(), "abcdef");
    // The length is stored and not searched for, so a NUL inside the text counts as a character.
    EXPECT_EQ(counted_string_t::from_std_string(std::string("a\0b", 3)).length(), 3);
    // A null source gives the empty string even when a length is claimed.
    EXPECT_TRUE(quenlow::counted_string_from_chars(nullptr, 4).empty());
}

TEST(CountedStringTest, CopiesShareTheBlockAndModifiersDoNot) {
    counted_string_t a = counted_string_t::from_cstr("hello");
    counted_string_t b = a;
    // EXPECT_EQ on char pointers compares addresses, so this asks for the same block; EXPECT_STREQ
    // compares the characters.
    EXPECT_EQ(a.c_str(), b.c_str());

    // b must get a block of its own before its letters change, or a would turn upper case with it.
    b.to_upper();
    EXPECT_STREQ(a.c_str(), "hello");
    EXPECT_STREQ(b.c_str(), "HELLO");

    counted_string_t c = a;
    // The first append separates c from a; the second works on the block c then has.
    c.append_format("%d", 1);
    c.append(counted_string_t::from_cstr("!"));
    EXPECT_STREQ(a.c_str(), "hello");
    EXPECT_STREQ(c.c_str(), "hello1!");

    counted_string_t moved = std::move(c);
    EXPECT_TRUE(c.empty());  // NOLINT(bugprone-use-after-move): moving takes the pointer
    EXPECT_STREQ(moved.c_str(), "hello1!");
    moved.release();
    EXPECT_TRUE(moved.empty());
}

TEST(CountedStringTest, FormatsAndAppends) {
    counted_string_t s;
    s.append_format("%d-%s", 5, "x");  // on the empty string it formats
    EXPECT_STREQ(s.c_str(), "5-x");
    EXPECT_EQ(s.length(), 3);

    // Kept to compare the address: appending nothing must not build a new block.
    const char* before = s.c_str();
    s.append_format("%s", "");  // nothing to add: unchanged, same block
    EXPECT_EQ(s.c_str(), before);

    // 2.25 lies exactly between 2.2 and 2.3 and rounds to the even digit; the zeros fill it up to
    // five characters.
    s.append_format("|%05.1f", 2.25);
    EXPECT_STREQ(s.c_str(), "5-x|002.2");

    // The arguments may be the string's own text.
    s.format("[%s]", s.c_str());
    EXPECT_STREQ(s.c_str(), "[5-x|002.2]");
    // The argument points into the very block being extended, so that block has to stay readable
    // until the new text is complete. Eleven characters become twenty-two.
    s.append_format("%s", s.c_str());
    EXPECT_STREQ(s.c_str(), "[5-x|002.2][5-x|002.2]");
}

TEST(CountedStringTest, ConcatenatesWithText) {
    counted_string_t s = counted_string_t::from_cstr("ab");
    // Adding nothing returns the same block, which is why the addresses are compared.
    EXPECT_EQ(quenlow::concat_cstr(s, nullptr).c_str(), s.c_str());  // the string itself
    EXPECT_STREQ(quenlow::concat_cstr(s, "cd").c_str(), "abcd");
    EXPECT_STREQ(quenlow::concat_cstr(counted_string_t(), "cd").c_str(), "cd");
    EXPECT_TRUE(quenlow::concat_cstr(counted_string_t(), "").empty());
}

TEST(CountedStringTest, UpperCasesAsciiButNeverATrailByte) {
    struct Case {
        std::string in, out;
    };
    // The text has to be walked from the start, since a byte's role depends on the one before it.
    // In "a\x83\x61z" the a is raised, 0x83 opens a pair and takes 0x61 with it, and only then is
    // z looked at. Raising 0x61 to 0x41 there would make another character.
    const Case cases[] = {
        {"abc xyz 09", "ABC XYZ 09"},
        // ヂ is 0x83 0x61: its trail byte looks like 'a' and must stay.
        {"a\x83\x61z", "A\x83\x61Z"},
        {"\x83\x7a\x82\x61\x82\x7a", "\x83\x7a\x82\x61\x82\x7a"},
        {"\xe0\x61q", "\xe0\x61Q"},
        {"\xb1\x61", "\xb1\x41"},  // a half-width katakana is a single byte
        {"b\x83", "B\x83"},        // a lead byte at the end has no trail
    };
    for (const auto& c : cases) {
        counted_string_t s = counted_string_t::from_std_string(c.in);
        s.to_upper();
        EXPECT_EQ(s.to_std_string(), c.out);
    }
}

TEST(CountedStringTest, HashSamplesAboutTenPositions) {
    // With nothing to sample, the starting value comes back unchanged.
    EXPECT_EQ(counted_string_t().hash(), 0x811C9DC5u);

    // 25 characters: step 3, positions 0, 3, ..., 24.
    const std::string text25 = "abcdefghijklmnopqrstuvwxy";
    std::vector<size_t> every_third;
    for (size_t i = 0; i < 25; i += 3) every_third.push_back(i);
    EXPECT_EQ(every_third.back(), 24u);
    EXPECT_EQ(counted_string_t::from_std_string(text25).hash(), SampledHash(text25, every_third));
    std::string other = text25;
    // Position 1 is no multiple of 3, so the change goes unseen. Equal hashes therefore don't
    // prove equal texts, and a table must still compare the keys.
    other[1] = '#';  // not sampled
    EXPECT_EQ(counted_string_t::from_std_string(other).hash(),
              counted_string_t::from_std_string(text25).hash());

    // 5 characters: every one, taken as signed bytes.
    const std::string text5 = "a\x93\xfa\x7f!";
    EXPECT_EQ(counted_string_t::from_std_string(text5).hash(), SampledHash(text5, {0, 1, 2, 3, 4}));
}

TEST(CountedStringTest, AHashOfZeroIsStoredAsOne) {
    const std::string text = "o.h!T3";  // found by search: its sampled hash is 0
    // Secures the premise: if the hash formula changes, the test stops here and a new text has to
    // be found.
    ASSERT_EQ(SampledHash(text, {0, 1, 2, 3, 4, 5}), 0u);
    counted_string_t s = counted_string_t::from_std_string(text);
    EXPECT_EQ(s.hash(), 1u);
    // Asked twice, because the second answer must agree with the first even if it comes from a
    // stored value.
    EXPECT_EQ(s.hash(), 1u);
}

TEST(CountedStringTest, ComparesAndKeysTables) {
    EXPECT_FALSE(quenlow::counted_string_differs(counted_string_t(), counted_string_t::from_cstr("")));
    // Two strings made separately, so equality has to come from the characters and not from a
    // shared block.
    EXPECT_FALSE(quenlow::counted_string_differs(counted_string_t::from_cstr(kNihongo),
                                                 counted_string_t::from_cstr(kNihongo)));
    EXPECT_TRUE(quenlow::counted_string_differs(counted_string_t::from_cstr("a"), counted_string_t()));
    EXPECT_TRUE(quenlow::counted_string_differs(counted_string_t::from_cstr("ab"),
                                                counted_string_t::from_cstr("ac")));

    std::unordered_map<counted_string_t, int> table;
    table[counted_string_t::from_cstr("one")] = 1;
    table[counted_string_t::from_cstr("two")] = 2;
    // The key is built anew, so the lookup depends on hash and equality both working by content.
    EXPECT_EQ(table.at(counted_string_t::from_cstr("two")), 2);

    std::ostringstream out;
    out << counted_string_t::from_cstr("x") << counted_string_t() << '|';
    EXPECT_EQ(out.str(), "x|");
}

TEST(CountedStringTest, FiltersThroughWideText) {
    counted_string_t s = counted_string_t::from_cstr(kNihongo);
    s.filter_through_wide();  // no filter installed: unchanged
    EXPECT_STREQ(s.c_str(), kNihongo);

    // The filter stays installed for the whole process until it is replaced.
    quenlow::SetBattleTextFilter([](std::wstring& text) {
        for (auto& c : text)
            if (c == L'\u672c') c = L'X';  // 本
    });
    s.filter_through_wide();
    // The two bytes of the middle character became one, so the text shrinks from six bytes to five
    // and can't be patched in place at equal length.
    EXPECT_STREQ(s.c_str(), "\x93\xfaX\x8c\xea");

    counted_string_t broken = counted_string_t::from_cstr("ok\x83");  // lead byte without trail
    // Such a text can't be converted to wide characters. The conversion gives an empty result,
    // which must not be taken over as the new text.
    broken.filter_through_wide();
    EXPECT_STREQ(broken.c_str(), "ok\x83");  // kept rather than lost
    // Without this, later tests in the same process would run with the filter. The checks above
    // don't end the test when they fail, so this line is still reached.
    quenlow::SetBattleTextFilter(nullptr);
}

TEST(TextConvertTest, ConvertsShiftJis) {
    for (uint32_t code_page : {CP_ACP, CP_THREAD_ACP, 932u}) {
        EXPECT_EQ(ToWide(kNihongo, -1, code_page), L"日本語");
        EXPECT_EQ(ToMultiByte(L"日本語", -1, code_page), kNihongo);
    }
    // The literal is split because "\x5ca" would be read as one longer hex escape.
    EXPECT_EQ(ToWide("\x83\x5c"
                     "a",
                     -1, CP_THREAD_ACP),
              L"ソa");  // trail byte 0x5C is not '\'
    // The length counts source units, here bytes: two bytes make one character.
    EXPECT_EQ(ToWide(kNihongo, 2, CP_THREAD_ACP), L"日");
    EXPECT_EQ(ToWide(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
    EXPECT_EQ(ToWide("\xb1", -1, CP_THREAD_ACP), L"\uff71");  // half-width ｱ
    EXPECT_EQ(ToMultiByte(L"abc", -1, CP_UTF8), "abc");
}

TEST(TextConvertTest, ToAnsiRoundTripsTheGamesTexts) {
    // A line as the game writes it: kana, a trail byte 0x5C, half-width kana, mark-up.
    const std::string line = std::string(kNihongo) + "\x83\x5c\xb1[ff4040]{0a}" + "\x81\x42";
    const std::wstring wide = ToWide(line);
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(ToAnsi(wide.c_str(), -1), line);
    // Here the length counts wide characters, so 2 gives four bytes.
    EXPECT_EQ(ToAnsi(wide.c_str(), 2), std::string(kNihongo, 4));
    const std::wstring with_nul(L"a\0b", 3);
    EXPECT_EQ(ToAnsi(with_nul.c_str(), 3), std::string("a\0b", 3));
    // With -1 the text ends at the first NUL, while the explicit length above keeps it.
    EXPECT_EQ(ToAnsi(with_nul.c_str(), -1), "a");
    EXPECT_EQ(ToAnsi(nullptr, -1), "");
    EXPECT_EQ(ToAnsi(L"abc", 0), "");
    EXPECT_EQ(ToAnsi(L"\u00e9", -1), "");  // no Shift-JIS form
}

TEST(TextConvertTest, FailuresGiveEmptyResults) {
    EXPECT_EQ(ToWide(nullptr, -1, CP_THREAD_ACP), L"");
    EXPECT_EQ(ToWide("abc", 0, CP_THREAD_ACP), L"");
    EXPECT_EQ(ToWide("abc", -1, 12345), L"");             // unknown code page, no fallback here
    // One incomplete character empties the whole result, "ab" included. A caller can't tell such a
    // failure from empty input by the result alone.
    EXPECT_EQ(ToWide("ab\x83", -1, CP_THREAD_ACP), L"");  // incomplete character
    EXPECT_EQ(ToMultiByte(nullptr, -1, CP_THREAD_ACP), "");
    EXPECT_EQ(ToMultiByte(L"abc", -1, 12345), "");
    EXPECT_EQ(ToMultiByte(L"a\U0001F600", -1, CP_THREAD_ACP), "");  // not in the code page
}

TEST(StringCastTest, ConvertsBothWays) {
    using narrow_cast = quenlow::string_cast_t<char, wchar_t>;
    using wide_cast = quenlow::string_cast_t<wchar_t, char>;
    EXPECT_STREQ(narrow_cast::work_t<counted_string_t>(L"日本語", 3).c_str(), kNihongo);
    EXPECT_TRUE(narrow_cast::work_t<counted_string_t>(L"", 0).empty());
    // The length of 1 covers the whole character where wchar_t has 32 bits.
    EXPECT_TRUE(narrow_cast::work_t<counted_string_t>(L"\U0001F600", 1).empty());
    EXPECT_EQ(wide_cast::work_t<std::wstring>(kNihongo, 6), L"日本語");
}

TEST(StringCastTest, LengthsBeyondIntThrowWithTheirMessage) {
    // The cast comes before the addition, since INT_MAX + 1 would overflow as an int.
    const size_t too_long = static_cast<size_t>(INT_MAX) + 1;
    try {
        // The text has a single character, so the length must be refused before anything is read.
        quenlow::string_cast_t<char, wchar_t>::work_t<counted_string_t>(L"x", too_long);
        ADD_FAILURE() << "no exception";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(
            e.what(),
            "string_cast_t<char,wchar_t>::work_t<R> length limit is std::numeric_limits<int>::max().");
    }
    try {
        quenlow::string_cast_t<wchar_t, char>::work_t<std::wstring>("x", too_long);
        ADD_FAILURE() << "no exception";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(
            e.what(),
            "string_cast_t<wchar_t,char>::work_t<R> length limit is std::numeric_limits<int>::max().");
    }
}

}  // namespace
