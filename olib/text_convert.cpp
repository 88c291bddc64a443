// Conversions between multibyte code pages and wide text, over the platform's
// converter. Code pages 0 and 3 are the ANSI code page, Shift-JIS (932) here.
#include "olib/text_convert.h"

#include <cstring>
#include <cwchar>

#include "platform/os/text.h"

std::wstring ToWide(const char* text, int length, uint32_t code_page) {
    if (text == nullptr || length == 0 || length < -1) return {};
    const size_t size = length == -1 ? std::strlen(text) : static_cast<size_t>(length);
    if (size == 0) return {};
    std::wstring out;
    if (platform::os::MultiByteToWide(code_page, std::string_view(text, size), out)) return out;
    // A code page the converter does not know would go to the system's
    // multi-language component, which this system lacks: such a conversion ends
    // empty like any other failure.
    return {};
}

std::string ToMultiByte(const wchar_t* text, int length, uint32_t code_page) {
    if (text == nullptr || length == 0 || length < -1) return {};
    const size_t size = length == -1 ? std::wcslen(text) : static_cast<size_t>(length);
    if (size == 0) return {};
    std::string out;
    if (platform::os::WideToMultiByte(code_page, std::wstring_view(text, size), out)) return out;
    return {};  // as above: no multi-language fallback here
}
