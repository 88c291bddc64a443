// Font descriptions as the game stores them.
//
// `LOGFONTA` is the 60-byte record the message-font setting stores and the face
// presets are built of; `FontDesc` adds the vertical offset ratio and the flags
// (68 bytes). Face names are Shift-JIS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct LOGFONTA {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;  // 0 ANSI, 128 Shift-JIS
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;  // 3 not antialiased
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};
static_assert(sizeof(LOGFONTA) == 60);

inline constexpr uint8_t kAnsiCharset = 0;
inline constexpr uint8_t kShiftJisCharset = 128;
inline constexpr uint8_t kQualityNonAntialiased = 3;
inline constexpr uint8_t kQualityAntialiased = 4;

struct FontDesc {
    LOGFONTA lf;
    float offsetRatio = 0;
    uint32_t flags = 0;
};
static_assert(sizeof(FontDesc) == 68);

// Equal face names (case-sensitive) and equal first 28 bytes.
inline bool SameLogFont(const LOGFONTA& a, const LOGFONTA& b) {
    return std::strncmp(a.lfFaceName, b.lfFaceName, sizeof a.lfFaceName) == 0 &&
           std::memcmp(&a, &b, offsetof(LOGFONTA, lfFaceName)) == 0;
}

// Copies a face name with the record's limit (terminator included).
inline void SetFaceName(LOGFONTA& lf, const char* face) {
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    if (face) std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
}
