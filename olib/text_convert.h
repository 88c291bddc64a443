// Conversions between the thread's ANSI code page (Shift-JIS) and wide text.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint32_t CP_ACP = 0;
inline constexpr uint32_t CP_THREAD_ACP = 3;
inline constexpr uint32_t CP_UTF8 = 65001;

// `length` -1 converts up to the NUL (which is not part of the result). A null text,
// a length of 0, an unknown code page or text that does not convert gives an empty
// result.
std::wstring ToWide(const char* text, int length, uint32_t code_page);
std::string ToMultiByte(const wchar_t* text, int length, uint32_t code_page);

// Wide text to the thread's ANSI code page (Shift-JIS): `length` -1 converts up to the
// NUL; an explicit length converts exactly that many characters, NULs included.
inline std::string ToAnsi(const wchar_t* text, int length) {
    return ToMultiByte(text, length, CP_THREAD_ACP);
}

inline std::wstring ToWide(const std::string& text, uint32_t code_page = CP_THREAD_ACP) {
    return ToWide(text.data(), static_cast<int>(text.size()), code_page);
}
inline std::string ToMultiByte(const std::wstring& text, uint32_t code_page = CP_THREAD_ACP) {
    return ToMultiByte(text.data(), static_cast<int>(text.size()), code_page);
}
