// Line ends by hand: the same results as the regular expression "((\r\n)|\r|\n)",
// without building a regex per call.
#include "olib/text_fixes.h"

#include <cwchar>

namespace {

// The range [text, text + size), or an empty range for a null or empty text.
size_t TextSize(const wchar_t* text, int length) {
    if (text == nullptr || length < -1) return 0;
    return length == -1 ? std::wcslen(text) : static_cast<size_t>(length);
}

}  // namespace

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
