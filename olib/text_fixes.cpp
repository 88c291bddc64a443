// Trimming and line ends by hand: the same results as the regular expressions
// "(^\s+)|(\s+$)" and "((\r\n)|\r|\n)", without building a regex per call.
#include "olib/text_fixes.h"

#include <cwchar>

namespace {

// The range [text, text + size), or an empty range for a null or empty text.
size_t TextSize(const wchar_t* text, int length) {
    if (text == nullptr || length < -1) return 0;
    return length == -1 ? std::wcslen(text) : static_cast<size_t>(length);
}

bool IsRegexWhitespace(wchar_t c) {
    switch (static_cast<uint32_t>(c)) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        case 0xFEFF:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

}  // namespace

std::wstring TrimWhitespaceW(const wchar_t* text, int length) {
    size_t end = TextSize(text, length);
    if (end == 0) return {};
    size_t begin = 0;
    while (begin < end && IsRegexWhitespace(text[begin])) ++begin;
    while (end > begin && IsRegexWhitespace(text[end - 1])) --end;
    return std::wstring(text + begin, end - begin);
}

std::wstring NormalizeLineEndsW(const wchar_t* text, int length) {
    const size_t size = TextSize(text, length);
    if (size == 0) return {};
    std::wstring out;
    out.reserve(size + size / 8);
    for (size_t i = 0; i < size; ++i) {
        const wchar_t c = text[i];
        if (c == L'\r') {
            if (i + 1 < size && text[i + 1] == L'\n') ++i;
            out += L"\r\n";
        } else if (c == L'\n') {
            out += L"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}
