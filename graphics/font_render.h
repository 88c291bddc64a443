// What the font code shares about rendering characters: the cache of opened
// fonts by description, the one scratch bitmap, and Shift-JIS character helpers.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/font_desc.h"

namespace platform::text {
class Font;
struct CoverageBitmap;
}  // namespace platform::text

// The font of a description (its height taken as the character height), from a cache
// of at most 33 fonts that drops the one used longest ago. Null when no face loads.
std::shared_ptr<platform::text::Font> GetCachedFont(const LOGFONTA& lf);
// The scratch bitmap, at least w × h.
platform::text::CoverageBitmap& GlyphScratchBitmap(uint32_t w, uint32_t h);
void ClearCoverage(platform::text::CoverageBitmap& bitmap, uint32_t w, uint32_t h);
// Empties the font cache and drops the scratch bitmap.
void ClearFontRenderCaches();

// Bytes of the Shift-JIS character at p (1 or 2; never past end).
inline uint32_t CharLength(const char* p, const char* end) {
    const auto c = static_cast<unsigned char>(*p);
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    return lead && p + 1 < end && p[1] != 0 ? 2 : 1;
}
// The character code of the bytes at p: lead byte low.
inline uint32_t CharCode(const char* p, uint32_t length) {
    return length == 2 ? static_cast<unsigned char>(p[0]) |
                             static_cast<uint32_t>(static_cast<unsigned char>(p[1])) << 8
                       : static_cast<unsigned char>(p[0]);
}
// The Unicode character of a code (U+FFFD when it does not convert).
char32_t CodeToChar(uint32_t code);
bool IsWhiteSpace(char32_t c);
// Shift-JIS face name to UTF-8.
std::string FaceNameUtf8(const char* face);
