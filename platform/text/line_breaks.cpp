/*
 * Tells where a line may break by looking characters up in fixed sets of marks. The Unicode tests
 * search the literals directly, while the Shift-JIS tests search sorted code lists built from the
 * same wide literals on first use, so a mark added to a wide set reaches both encodings.
 * MayBreakBetween joins the two Unicode tests with its own rules for spaces and ASCII.
 */
#include "platform/text/line_breaks.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/text.h"

namespace platform::text {

namespace {

// The full-width marks, in Unicode; the ASCII ones follow apart, since a Shift-JIS
// text holds them in one byte.
constexpr std::u32string_view kClosingWide =
    U"’”′″、。々〉》」』】〕ぁぃぅぇぉっゃゅょゎ゛゜ゝゞァィゥェォッャュョヮヵヶ・ーヽヾ！％），．：；？］｝‥"
    U"♪";
constexpr std::u32string_view kClosingAscii = U",.;:!?)]}";
constexpr std::u32string_view kOpeningWide = U"‘“〈《「『【〔（［｛";
constexpr std::u32string_view kOpeningAscii = U"([{";

// The two-byte Shift-JIS codes of a set, sorted, worked out once through the code
// page converter.
std::vector<uint16_t> ShiftJisCodes(std::u32string_view set) {
    std::vector<uint16_t> codes;
    for (const char32_t c : set) {
        std::string bytes;
        const wchar_t wide[] = {static_cast<wchar_t>(c), 0};
        // A character that does not convert to exactly two bytes is left out, so each entry is a
        // full lead and trail pair.
        if (os::WideToMultiByte(os::kCodePageShiftJis, wide, bytes) && bytes.size() == 2)
            codes.push_back(static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                                  static_cast<unsigned char>(bytes[1])));
    }
    // The binary search in Holds needs ascending order.
    std::sort(codes.begin(), codes.end());
    return codes;
}

bool Holds(const std::vector<uint16_t>& codes, unsigned char lead, unsigned char trail) {
    // The lead byte is the high half, as in ShiftJisCodes: 0x81 and 0x41 are looked up as 0x8141.
    return std::binary_search(codes.begin(), codes.end(), static_cast<uint16_t>(lead << 8 | trail));
}

}  // namespace

bool IsClosingMark(char32_t c) {
    return kClosingWide.find(c) != std::u32string_view::npos ||
           kClosingAscii.find(c) != std::u32string_view::npos;
}

bool IsOpeningMark(char32_t c) {
    return kOpeningWide.find(c) != std::u32string_view::npos ||
           kOpeningAscii.find(c) != std::u32string_view::npos;
}

bool MayBreakBetween(char32_t previous, char32_t next) {
    // Digits and ASCII punctuation count as parts of a word too: "a" and "1" stay together, while
    // "a" and a kanji may part.
    const bool word = previous < 0x80 && next < 0x80 && previous != U' ' && next != U' ';
    return !word && next != U' ' && !IsClosingMark(next) && !IsOpeningMark(previous);
}

bool IsClosingMarkShiftJis(unsigned char lead, unsigned char trail) {
    static const std::vector<uint16_t> codes = ShiftJisCodes(kClosingWide);
    return Holds(codes, lead, trail);
}

bool IsOpeningMarkShiftJis(unsigned char lead, unsigned char trail) {
    static const std::vector<uint16_t> codes = ShiftJisCodes(kOpeningWide);
    return Holds(codes, lead, trail);
}

}  // namespace platform::text
