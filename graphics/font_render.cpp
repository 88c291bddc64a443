/*
 * Opens fonts by description and keeps them in a small cache, lends out one reusable coverage
 * bitmap, and turns Shift-JIS codes and face names into Unicode. Both caches are function statics
 * that live until ClearFontRenderCaches empties them.
 */
#include "graphics/font_render.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cwctype>
#include <map>
#include <string>

#include "olib/time_utils.h"
#include "platform/os/text.h"
#include "platform/text/font.h"

namespace pt = platform::text;

namespace {

struct CachedFont {
    std::shared_ptr<pt::Font> font;
    double last_use = 0;
};

std::map<std::array<uint8_t, 60>, CachedFont>& FontCache() {
    static std::map<std::array<uint8_t, 60>, CachedFont> cache;
    return cache;
}

std::unique_ptr<pt::CoverageBitmap>& Scratch() {
    static std::unique_ptr<pt::CoverageBitmap> scratch;
    return scratch;
}

// A counter that orders uses when the clock does not move between two of them.
double UseStamp() {
    static double last = 0;
    last = std::max(last + 1e-9, GetTimeSeconds());
    return last;
}

}  // namespace

std::string FaceNameUtf8(const char* face) {
    // A face name may fill its whole field without a terminator, so the length is bounded by the
    // field.
    const size_t n = strnlen(face, sizeof(LOGFONTA::lfFaceName));
    std::wstring wide;
    if (!platform::os::MultiByteToWide(platform::os::kCodePageShiftJis, std::string_view(face, n), wide))
        return std::string(face, n);
    return platform::os::Utf8FromWide(wide);
}

std::shared_ptr<pt::Font> GetCachedFont(const LOGFONTA& lf) {
    auto& cache = FontCache();
    // Room is made before the lookup: at 33 entries the oldest goes, and a miss then brings the
    // count back to 33. Fonts already handed out live on through their shared_ptr.
    if (cache.size() > 32) {
        auto oldest = cache.begin();
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->second.last_use < oldest->second.last_use) oldest = it;
        cache.erase(oldest);
    }
    LOGFONTA key_lf = lf;
    // Heights 20 and -20 share one entry, as both are opened as character height 20.
    key_lf.lfHeight = -std::abs(lf.lfHeight);
    std::array<uint8_t, 60> key;
    // The key is the raw bytes of the description, so bytes after the face name's terminator count
    // too.
    std::memcpy(key.data(), &key_lf, key.size());
    auto it = cache.find(key);
    if (it == cache.end()) {
        pt::FontSpec spec;
        spec.face = FaceNameUtf8(lf.lfFaceName);
        spec.height = key_lf.lfHeight;
        spec.weight = lf.lfWeight ? lf.lfWeight : 400;
        spec.italic = lf.lfItalic != 0;
        spec.antialiased = lf.lfQuality != kQualityNonAntialiased;
        auto font = pt::Font::Open(spec);
        // A failure is not cached; the next call tries to open the face again.
        if (!font) return nullptr;
        it = cache.emplace(key, CachedFont{std::move(font), 0}).first;
    }
    it->second.last_use = UseStamp();
    return it->second.font;
}

pt::CoverageBitmap& GlyphScratchBitmap(uint32_t w, uint32_t h) {
    auto& scratch = Scratch();
    if (!scratch || scratch->width < w || scratch->height < h) {
        scratch = std::make_unique<pt::CoverageBitmap>();
        // The width is rounded up to a multiple of 4 plus 32: 301 gives 336. Replacing the bitmap
        // ends the life of references returned earlier.
        scratch->Resize(std::max(256u, ((w + 3) & ~3u) + 32), std::max(256u, h + 32));
    }
    return *scratch;
}

void ClearCoverage(pt::CoverageBitmap& bitmap, uint32_t w, uint32_t h) {
    w = std::min(w, bitmap.width);
    h = std::min(h, bitmap.height);
    for (uint32_t y = 0; y < h; ++y)
        std::fill_n(bitmap.levels.begin() + static_cast<ptrdiff_t>(size_t{y} * bitmap.width), w, 0);
}

void ClearFontRenderCaches() {
    FontCache().clear();
    Scratch().reset();
}

char32_t CodeToChar(uint32_t code) {
    // The lead byte is the low one: 0x4A81 becomes the bytes 81 4A.
    char bytes[2] = {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
    const size_t n = code > 255 ? 2 : 1;
    if (n == 1 && code < 0x80) return static_cast<char32_t>(code);
    std::wstring wide;
    if (!platform::os::MultiByteToWide(platform::os::kCodePageShiftJis, std::string_view(bytes, n), wide) ||
        wide.empty())
        return U'\uFFFD';
    return static_cast<char32_t>(wide[0]);
}

bool IsWhiteSpace(char32_t c) {
    return std::iswspace(static_cast<wint_t>(c)) || c == 0x3000;
}
