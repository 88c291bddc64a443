/*
 * Turns a line-based script into a string of fixed-size binary records. build_roll looks up the
 * first word of a line in the Keywords table, whose flags say which fields follow; they are read
 * in the fixed order font, alignment, value, text. The first bad line ends the build with its
 * number in the error and no bytes.
 */
#include "tools/datamake/roll_source.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>

#include "tools/datamake/source_text.h"

namespace quenlow::datamake {

namespace roll_source_local {

// 4 bytes of type, 4 of value, 1 of alignment and the 256 of kTextField.
constexpr size_t kRecordSize = 265;
constexpr size_t kTextField = 256;

struct keyword_t {
    uint32_t type;       // the first of its types
    bool has_font;       // line: the font picks the type
    bool has_alignment;  // the letter picks the picture's type, or is kept for a line
    bool has_value;
    bool has_text;
};

const std::map<std::string, keyword_t>& Keywords() {
    static const std::map<std::string, keyword_t> keywords = {
        {"start", {0, false, false, true, false}},   {"duration", {1, false, false, true, false}},
        {"line", {10, true, true, false, true}},     {"scroll", {20, false, true, false, true}},
        {"still", {23, false, true, true, true}},    {"unstill", {26, false, false, true, true}},
        {"space", {100, false, false, true, false}}, {"end", {101, false, false, true, false}},
    };
    return keywords;
}

// v is 64 bits wide so that a number just past int32 is still read and then refused by the range.
// Reading stops at the first character that cannot belong to the number: "start 12.5" yields 12,
// and ".5" is then refused as unexpected.
bool ReadInt(std::istringstream& in, int64_t low, int64_t high, int32_t& out) {
    int64_t v = 0;
    if (!(in >> v) || v < low || v > high) return false;
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace roll_source_local

roll_build_t build_roll(const std::string& text) {
    using namespace roll_source_local;
    roll_build_t out;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto reject = [&](const std::string& why) {
        out.bytes.clear();
        out.error = "line " + std::to_string(number) + ": " + why;
        return out;
    };
    while (std::getline(lines, line)) {
        ++number;
        // Without this, a CR LF source would leave a CR at the end of each text, and its blank
        // lines would not count as blank.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream in(line);
        std::string word;
        in >> word;
        const auto found = Keywords().find(word);
        if (found == Keywords().end()) return reject("unknown keyword \"" + word + "\"");
        const keyword_t& k = found->second;
        uint32_t type = k.type;
        int32_t value = 0, font = 0;
        char align = 0;
        if (k.has_font) {
            if (!ReadInt(in, 0, 4, font)) return reject("a font 0 to 4 is wanted");
            type += static_cast<uint32_t>(font);
        }
        if (k.has_alignment) {
            std::string letter;
            in >> letter;
            if (letter != "C" && letter != "L" && letter != "R")
                return reject("an alignment C, L or R is wanted");
            align = letter[0];
            if (!k.has_font) type += align == 'C' ? 0 : align == 'L' ? 1 : 2;
        }
        if (k.has_value && !ReadInt(in, INT32_MIN, INT32_MAX, value))
            return reject("a whole number is wanted");
        std::string rest;
        if (k.has_text) {
            // Spaces before the text are skipped; those inside and after it are kept.
            std::getline(in >> std::ws, rest);
            if (rest.empty()) return reject("a text is wanted");
        } else if (in >> rest) {
            return reject("unexpected \"" + rest + "\"");
        }
        const std::optional<std::string> game_text = to_game_text(rest);
        if (!game_text) return reject("a character has no Shift-JIS form");
        // Measured in converted bytes, not characters. The record starts zeroed, so even the
        // longest text is followed by a zero.
        if (game_text->size() >= kTextField) return reject("the text is longer than 255 bytes");
        char record[kRecordSize] = {};
        std::memcpy(record, &type, 4);
        std::memcpy(record + 4, &value, 4);
        record[8] = align;
        std::memcpy(record + 9, game_text->data(), game_text->size());
        out.bytes.append(record, kRecordSize);
    }
    if (out.bytes.empty()) return reject("no records");
    return out;
}

}  // namespace quenlow::datamake
