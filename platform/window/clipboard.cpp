/*
 * Keeps the game's bytes unchanged in one static string and, where video runs, gives the desktop a
 * UTF-8 copy decoded from code page 932.
 */
#include "platform/window/clipboard.h"

#include <SDL.h>

#include <cstring>

#include "platform/os/text.h"
#include "platform/window/window.h"
#include "platform/window/windowing.h"

namespace platform::window {

namespace clipboard_local {

std::string& Held() {
    static std::string bytes;
    return bytes;
}

}  // namespace clipboard_local

void SetClipboardBytes(const std::string& bytes) {
    // Stored ahead of the early returns, so ClipboardBytes gives the new content even when
    // headless or when the conversion fails.
    clipboard_local::Held() = bytes;
    if (IsHeadless() || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    // The desktop takes UTF-8 up to the first zero byte.
    const std::string text(bytes.c_str(), std::strlen(bytes.c_str()));
    std::wstring wide;
    if (!os::MultiByteToWide(932, text, wide)) return;
    SDL_SetClipboardText(os::Utf8FromWide(wide).c_str());
}

const std::string& ClipboardBytes() {
    return clipboard_local::Held();
}

}  // namespace platform::window
