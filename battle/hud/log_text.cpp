/*
 * Trims log lines and strips their display mark-up. Trimming first splits the text into characters
 * and drops blank ones from both ends; the plain form is made in one pass that copies, unescapes
 * or skips at each position. A bracket that does not open a well-formed tag is ordinary text.
 */
#include "battle/hud/log_text.h"

#include <cctype>
#include <cstddef>
#include <vector>

namespace quenlow::Interface {

namespace {

bool lead_byte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Splits into characters: one byte, or a lead byte with its trail byte.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

bool blank(const std::string& c) {
    if (c.size() == 2) return c == "\x81\x40";
    return c[0] == ' ' || c[0] == '\t' || c[0] == '\r' || c[0] == '\n' || c[0] == '\v' || c[0] == '\f';
}

// The cast matters: passing a negative char to isalnum is undefined.
bool alnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Length of a tag that opens at `i` and closes with `close`, its body matching `ok`; 0 when none.
template <class Ok>
std::size_t tag_length(const std::string& s, std::size_t i, char close, Ok ok) {
    // An empty body counts, so "[]" has length 2; a character that fails the test or a missing
    // close gives 0.
    std::size_t j = i + 1;
    while (j < s.size() && s[j] != close) {
        if (!ok(s[j])) return 0;
        ++j;
    }
    return j < s.size() ? j - i + 1 : 0;
}

// "<" then up to three signed numbers separated by ':' and ',', then ">".
std::size_t position_tag(const std::string& s, std::size_t i) {
    std::size_t j = i + 1;
    for (int n = 0; n < 3; ++n) {
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const std::size_t digits = j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        // A sign without digits is no number. "<10:-5,3>" gives 9 and "<5>" gives 3, but a
        // separator after the third number gives 0.
        if (j == digits) return 0;
        if (j < s.size() && s[j] == '>') return j - i + 1;
        if (j >= s.size() || (s[j] != ':' && s[j] != ',')) return 0;
        ++j;
    }
    return 0;
}

}  // namespace

std::string trim_log_text(const std::string& text) {
    const std::vector<std::string> chars = characters(text);
    std::size_t first = 0, last = chars.size();
    while (first < last && blank(chars[first])) ++first;
    while (last > first && blank(chars[last - 1])) --last;
    std::string out;
    for (std::size_t i = first; i < last; ++i) out += chars[i];
    return out;
}

std::string plain_log_text(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (lead_byte(c) && i + 1 < s.size()) {
            out += s.substr(i, 2);
            i += 2;
            continue;
        }
        if (c == 0) {
            ++i;
            continue;
        }
        // The escaped character is copied without being looked at again, so an escaped "<" before
        // "1>" leaves "<1>" in the text. A backslash at the very end is kept.
        if (c == '\\' && i + 1 < s.size()) {
            const std::size_t n = lead_byte(static_cast<unsigned char>(s[i + 1])) && i + 2 < s.size() ? 2 : 1;
            out += s.substr(i + 1, n);
            i += 1 + n;
            continue;
        }
        std::size_t tag = 0;
        if (c == '<') tag = position_tag(s, i);
        if (c == '[') tag = tag_length(s, i, ']', alnum);
        if (c == '{') tag = tag_length(s, i, '}', alnum);
        // Length 0 means no tag, and the bracket is copied: "[a b]" comes out unchanged because of
        // the space.
        if (tag != 0) {
            i += tag;
            continue;
        }
        out += static_cast<char>(c);
        ++i;
    }
    return out;
}

}  // namespace quenlow::Interface
