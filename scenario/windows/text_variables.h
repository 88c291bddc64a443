// The text variables of a page: "#" and a number in a page text or a speaker name
// stand for a game variable ("Result" or "Code") written in one of three ways, and
// the helpers that expand them or strip a text's mark-up for measuring.
//
// Results are strings, never fixed buffers; a result longer than 4,095 bytes is cut
// on a character boundary. Main thread only.
#pragma once

#include <cstddef>
#include <string>

namespace quenlow::scenario {

// The longest expanded text kept (bytes).
inline constexpr size_t kExpandedTextLimit = 4095;

// 0 "Result" signed, 1 "Code" signed, 2 "Result" unsigned, 3 "Code" unsigned, 4 and 5
// the two as 64-bit numbers; any other number logs "GetGlobalWord: error. no(%d)" and
// gives "".
std::string GetGlobalWord(int number);
// Every "#" with decimal digits replaced by its text variable ("#" alone is 0).
std::string ExpandTextVariables(const std::string& text);
// Variables expanded and every ruby group "{base/ruby}" reduced to its base.
std::string StripMessageMarkup(const std::string& text);
// Appends the text with colour tags removed, ruby groups reduced to their base and
// "#" with one digit replaced; four spaces after it when text follows the last tag.
void PlainMessageText(std::string& out, const std::string& text);

// The length of the Shift-JIS character at text[i] (1 or 2; 1 at the end).
size_t CharLength(const std::string& text, size_t i);
// `text` cut to at most `limit` bytes on a character boundary.
std::string CutOnCharacter(const std::string& text, size_t limit);

}  // namespace quenlow::scenario
