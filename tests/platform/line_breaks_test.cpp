#include "platform/text/line_breaks.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/text.h"

namespace line_breaks_test {

using namespace platform::text;

TEST(LineBreaks, MarksOfBothKinds) {
    struct case_t {
        char32_t c;
        bool closing;
        bool opening;
    };
    const case_t cases[] = {
        {U'。', true, false},  {U'、', true, false},  {U'」', true, false},  {U'っ', true, false},
        {U'ー', true, false},  {U'♪', true, false},   {U'！', true, false},  {U'.', true, false},
        {U')', true, false},   {U'「', false, true},  {U'（', false, true},  {U'“', false, true},
        {U'(', false, true},   {U'あ', false, false}, {U'漢', false, false}, {U'a', false, false},
        {U'　', false, false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.c));
        EXPECT_EQ(IsClosingMark(c.c), c.closing);
        EXPECT_EQ(IsOpeningMark(c.c), c.opening);
    }
}

TEST(LineBreaks, WhereALineMayBreak) {
    struct case_t {
        char32_t previous, next;
        bool may;
    };
    const case_t cases[] = {
        {U'a', U'b', false},   // inside a word
        {U' ', U'b', true},    // before the next word
        {U'a', U' ', false},   // never before a space
        {U'あ', U'い', true},  // between any two Japanese characters
        {U'a', U'あ', true},   {U'あ', U'a', true},  {U'あ', U'。', false},  // a closing mark hangs on the
                                                                             // line before
        {U'「', U'あ', false},  // an opening mark stays with what follows
        {U'あ', U'「', true},  {U'。', U'あ', true}, {U'x', U')', false},   {U'(', U'x', false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<uint32_t>(c.previous) << " " << static_cast<uint32_t>(c.next));
        EXPECT_EQ(MayBreakBetween(c.previous, c.next), c.may);
    }
}

// The message window asks in Shift-JIS, the dialogs in Unicode: every two-byte
// character of the symbol and kana rows answers the same in both.
TEST(LineBreaks, ShiftJisAnswersAsUnicode) {
    int closing = 0, opening = 0;
    for (unsigned lead = 0x81; lead <= 0x83; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            std::wstring wide;
            if (!platform::os::MultiByteToWide(platform::os::kCodePageShiftJis, bytes, wide) ||
                wide.size() != 1)
                continue;
            SCOPED_TRACE(testing::Message() << std::hex << lead << trail);
            const auto c = static_cast<char32_t>(wide[0]);
            EXPECT_EQ(IsClosingMarkShiftJis(lead, trail), IsClosingMark(c));
            EXPECT_EQ(IsOpeningMarkShiftJis(lead, trail), IsOpeningMark(c));
            closing += IsClosingMark(c) ? 1 : 0;
            opening += IsOpeningMark(c) ? 1 : 0;
        }
    }
    // Every full-width mark of the sets has its Shift-JIS code.
    EXPECT_EQ(closing, 55);
    EXPECT_EQ(opening, 11);
}

}  // namespace line_breaks_test
