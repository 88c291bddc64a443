/*
 * Converts non-ASCII UTF-8 text to the thread's ANSI code page and accepts it only if converting
 * back gives the same text.
 */
#include "tools/datamake/source_text.h"

#include "olib/text_convert.h"

namespace quenlow::datamake {

std::optional<std::string> to_game_text(const std::string& utf8) {
    bool ascii = true;
    for (const char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Empty input also returns here, so an empty result further down means a failed conversion.
    if (ascii) return utf8;
    const std::wstring wide = ToWide(utf8, CP_UTF8);
    if (wide.empty()) return std::nullopt;
    std::string narrow = ToMultiByte(wide, CP_THREAD_ACP);
    // A character without a Shift-JIS form must not pass silently as a question mark.
    if (narrow.empty() || ToWide(narrow, CP_THREAD_ACP) != wide) return std::nullopt;
    return narrow;
}

std::optional<std::string> to_game_document(const std::string& utf8) {
    std::string lines;
    lines.reserve(utf8.size() + utf8.size() / 16);
    for (const char c : utf8) {
        // Dropping each CR first keeps a CR LF source from gaining a second one.
        if (c == '\r') continue;
        if (c == '\n') lines += '\r';
        lines += c;
    }
    return to_game_text(lines);
}

}  // namespace quenlow::datamake
