// The game's narrow texts (Shift-JIS) as the UTF-8 the window layer shows.
#pragma once

#include <string>

#include "olib/text_convert.h"
#include "platform/os/text.h"

namespace quenlow::app {

inline std::string Utf8FromAnsi(const std::string& text) {
    return platform::os::Utf8FromWide(ToWide(text, CP_THREAD_ACP));
}

// What a person typed, back into the game's narrow text.
inline std::string AnsiFromUtf8(const std::string& text) {
    return ToMultiByte(platform::os::WideFromUtf8(text), CP_THREAD_ACP);
}

}  // namespace quenlow::app
