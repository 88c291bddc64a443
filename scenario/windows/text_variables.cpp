/*
 * Turns page text into plain strings by expanding number marks and reducing ruby groups. The scans
 * step by CharLength, because the second byte of a two-byte Shift-JIS character can have the value
 * of a brace or bracket and must not be taken for one. StripMessageMarkup expands the whole text
 * first and then reduces the groups, while PlainMessageText does both in a single pass of its own.
 * Number marks end in GetGlobalWord, which reads the game variables at the call, so the same text
 * can give another result later.
 */
#include "scenario/windows/text_variables.h"

#include <cinttypes>
#include <cstdio>

#include "engine/script/game_variables.h"
#include "olib/log.h"
#include "platform/os/text.h"

namespace quenlow::scenario {

namespace text_variables_local {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The ruby group's base, or the text itself when the group is not closed.
size_t RubyBase(const std::string& text, size_t i, std::string& base) {
    // For "{ab/cd}x" with i at the brace, base becomes "ab" and the result is 7, the index of "x".
    // Without a closing brace the scan uses up the text and returns its size, which ends the
    // caller's loop.
    size_t j = i + 1;
    std::string b;
    while (j < text.size() && text[j] != '/' && text[j] != '}') {
        const size_t n = CharLength(text, j);
        b.append(text, j, n);
        j += n;
    }
    while (j < text.size() && text[j] != '}') j += CharLength(text, j);
    base = b;
    return j < text.size() ? j + 1 : j;
}

}  // namespace text_variables_local

size_t CharLength(const std::string& text, size_t i) {
    // A lead byte that is the last byte counts as 1, so a step never passes the end of the text.
    if (i + 1 < text.size() && platform::os::IsShiftJisLeadByte(static_cast<unsigned char>(text[i])))
        return 2;
    return 1;
}

std::string CutOnCharacter(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t i = 0;
    while (i < text.size()) {
        const size_t n = CharLength(text, i);
        if (i + n > limit) break;
        i += n;
    }
    return text.substr(0, i);
}

std::string GetGlobalWord(int number) {
    char buffer[32];
    const int64_t result = static_cast<int64_t>(GetNamedVarBits("Result"));
    const int64_t code = static_cast<int64_t>(GetNamedVarBits("Code"));
    switch (number) {
        case 0:
            std::snprintf(buffer, sizeof buffer, "%d", GetNamedVarInt("Result"));
            break;
        case 1:
            std::snprintf(buffer, sizeof buffer, "%d", GetNamedVarInt("Code"));
            break;
        case 2:
            std::snprintf(buffer, sizeof buffer, "%u", static_cast<uint32_t>(GetNamedVarInt("Result")));
            break;
        case 3:
            std::snprintf(buffer, sizeof buffer, "%u", static_cast<uint32_t>(GetNamedVarInt("Code")));
            break;
        case 4:
            std::snprintf(buffer, sizeof buffer, "%" PRId64, result);
            break;
        case 5:
            std::snprintf(buffer, sizeof buffer, "%" PRId64, code);
            break;
        default:
            WriteLogLine("GetGlobalWord: error. no(%d)", number);
            return {};
    }
    return buffer;
}

std::string ExpandTextVariables(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size() && out.size() <= kExpandedTextLimit;) {
        if (text[i] != '#') {
            const size_t n = CharLength(text, i);
            out.append(text, i, n);
            i += n;
            continue;
        }
        size_t j = i + 1;
        int number = 0;
        while (j < text.size() && text_variables_local::IsDigit(text[j])) {
            // Further digits are skipped once the number reaches 100000, so a long run cannot
            // overflow the int and still ends as an unknown number.
            if (number < 100000) number = number * 10 + (text[j] - '0');
            ++j;
        }
        out += GetGlobalWord(number);
        i = j;
    }
    // The loop may overshoot by one piece: 4,094 bytes plus a two-byte character give 4,096, cut
    // back to 4,094.
    return CutOnCharacter(out, kExpandedTextLimit);
}

std::string StripMessageMarkup(const std::string& text) {
    const std::string expanded = ExpandTextVariables(text);
    std::string out;
    for (size_t i = 0; i < expanded.size();) {
        if (expanded[i] == '{') {
            std::string base;
            i = text_variables_local::RubyBase(expanded, i, base);
            out += base;
            continue;
        }
        const size_t n = CharLength(expanded, i);
        out.append(expanded, i, n);
        i += n;
    }
    return out;
}

void PlainMessageText(std::string& out, const std::string& text) {
    // True while something has been added since the last colour tag: "[x]ab" gets the four spaces,
    // "ab[x]" does not.
    bool pending = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '[') {
            while (i < text.size() && text[i] != ']') i += CharLength(text, i);
            ++i;
            pending = false;
            continue;
        }
        if (c == '{') {
            std::string base;
            i = text_variables_local::RubyBase(text, i, base);
            out += base;
            pending = !base.empty() || pending;
            continue;
        }
        // Just one digit is read here, so "#12" gives variable 1 followed by "2", whereas
        // ExpandTextVariables looks up 12.
        if (c == '#' && i + 1 < text.size() && text_variables_local::IsDigit(text[i + 1])) {
            out += GetGlobalWord(text[i + 1] - '0');
            i += 2;
            pending = true;
            continue;
        }
        const size_t n = CharLength(text, i);
        out.append(text, i, n);
        i += n;
        pending = true;
    }
    if (pending) out += "    ";
}

}  // namespace quenlow::scenario
