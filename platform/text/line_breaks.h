// Where a line of Japanese text may not break.
//
// A closing mark (a comma or full stop, a closing bracket or quote, a small kana,
// an iteration or sound mark, the long-vowel mark, the middle dot) may not begin a
// line: it hangs at the end of the line before. An opening bracket or quote may not
// end a line. One table serves both encodings the game lays text out in: UTF-8
// characters (the dialogs) and Shift-JIS two-byte characters (the message window),
// so that the two cannot drift apart.
#pragma once

namespace platform::text {

// Unicode characters. The closing marks include the ASCII ones (,.;:!?)]}) and the
// opening ones the ASCII brackets (([{).
bool IsClosingMark(char32_t c);
bool IsOpeningMark(char32_t c);

// Whether a line of Unicode text may break between two characters: at a space between
// words (the break takes the spaces before the next word), between any two characters
// that are not both of one word of ASCII letters, but never before a space or a
// closing mark nor after an opening mark.
bool MayBreakBetween(char32_t previous, char32_t next);

// The same sets for one Shift-JIS character of two bytes: its lead and trail byte.
// Single-byte characters are never in them.
bool IsClosingMarkShiftJis(unsigned char lead, unsigned char trail);
bool IsOpeningMarkShiftJis(unsigned char lead, unsigned char trail);

}  // namespace platform::text
