/*
 * Builds fonts as textures of glyph coverage and hands out counted handles to them. New normalises
 * a description and registers a handle, and Create then joins an existing shared object with equal
 * settings or builds a new one. A shared object holds an atlas of the printable ASCII characters,
 * a grid of cells that RenderGlyph fills on demand, or both. Both textures are filled the same
 * way: glyphs are drawn into a scratch coverage bitmap, and ConvertGlyphPixels turns that into
 * texels. The handle list, the registry of shared objects and the teardown are guarded by
 * FontLock, which has to be recursive because releasing a handle can destroy its shared object
 * under the same lock.
 */
#include "graphics/d3d_font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "graphics/font_faces.h"
#include "graphics/font_icons.h"
#include "graphics/font_render.h"
#include "olib/log.h"
#include "platform/os/text.h"
#include "platform/text/font.h"

namespace pt = platform::text;

quenlow::critical_section_t& FontLock() {
    static quenlow::critical_section_t lock;
    return lock;
}

std::list<std::unique_ptr<D3DFont>>& FontList() {
    static std::list<std::unique_ptr<D3DFont>> list;
    return list;
}

namespace {

// Weak references to the shared objects, searched for an equal description.
std::vector<std::weak_ptr<D3DFont::SSharedObject>>& SharedObjectRegistry() {
    // Being weak, the entries keep nothing alive: a shared object dies with its last handle, and
    // its expired entry stays until the next Create sweeps the list.
    static std::vector<std::weak_ptr<D3DFont::SSharedObject>> registry;
    return registry;
}

std::mutex& RendererLock() {
    static std::mutex lock;
    return lock;
}
bool renderer_started = false;

// Texture formats of the glyph textures, as far as the conversion knows them.
uint32_t AlphaDepth(d3d::Format f) {
    // Gives the alpha bits per texel. Zero marks a format ConvertGlyphPixels cannot write, and it
    // then leaves the texels untouched.
    switch (f) {
        case d3d::Format::A8R8G8B8:
        case d3d::Format::A8:
        case d3d::Format::A8L8:
        case d3d::Format::A8R3G3B2:
            return 8;
        case d3d::Format::A4R4G4B4:
        case d3d::Format::A4L4:
            return 4;
        case d3d::Format::A2B10G10R10:
            return 2;
        case d3d::Format::A1R5G5B5:
            return 1;
        default:
            return 0;
    }
}

HRESULT CreateGlyphTextureOfFormat(uint32_t size, d3d::Format format, D3DTexture** out) {
    D3DTexture* t = nullptr;
    HRESULT r = D3DTexture::New(size, size, 0, format, d3d::Pool::Managed, &t);
    if (d3d::Failed(r)) return r;
    d3d::SurfaceDesc desc;
    // Texels are later packed by format, so a texture whose top level has another format than the
    // one asked for is released and reported as a failure, which lets the caller try its next
    // candidate.
    if (!t->plain() || d3d::Failed(t->plain()->GetLevelDesc(0, &desc)) || desc.format != format) {
        t->Release();
        return 0x88760818u;  // wrong texture format
    }
    *out = t;
    return S_OK;
}

// Tries formats from the most to the least wanted and stops at the first that can be made; if none
// can, the last failure is returned. A8 leads only where the device reports the capability bit.
// Smooth glyphs prefer eight alpha bits to four, while hard-edged ones take the smaller A4L4
// first.
HRESULT CreateGlyphTexture(uint32_t size, bool antialiased, D3DTexture** out) {
    std::vector<d3d::Format> formats;
    constexpr uint32_t kPerStageConstant = 0x8000;
    if (g_d3d_app && (g_d3d_app->caps.primitive_misc_caps & kPerStageConstant))
        formats.push_back(d3d::Format::A8);
    if (antialiased) {
        formats.push_back(d3d::Format::A8L8);
        formats.push_back(d3d::Format::A4L4);
    } else {
        formats.push_back(d3d::Format::A4L4);
        formats.push_back(d3d::Format::A8L8);
    }
    for (d3d::Format f :
         {d3d::Format::A4R4G4B4, d3d::Format::A8R8G8B8, d3d::Format::A2B10G10R10, d3d::Format::A1R5G5B5})
        formats.push_back(f);
    HRESULT r = E_FAIL;
    for (d3d::Format f : formats) {
        r = CreateGlyphTextureOfFormat(size, f, out);
        if (d3d::Succeeded(r)) break;
    }
    return r;
}

// Fills a locked texture rectangle from coverage and unlocks it.
bool WriteCoverage(D3DTexture* texture, const d3d::Rect& rect, const pt::CoverageBitmap& cover,
                   int32_t gamma) {
    d3d::Texture* plain = texture ? texture->plain() : nullptr;
    if (!plain) return false;
    d3d::LockedRect locked;
    if (d3d::Failed(plain->LockRect(0, &locked, &rect, 0))) return false;
    // The locked pointer addresses the rectangle's top left corner, so the conversion counts
    // texels from zero and needs only the width and height.
    ConvertGlyphPixels(texture->format, locked.bits, locked.pitch, cover,
                       static_cast<uint32_t>(rect.right - rect.left),
                       static_cast<uint32_t>(rect.bottom - rect.top), gamma);
    plain->UnlockRect(0);
    return true;
}

// The width every ASCII character gets in the atlas of a monospaced face, else 0.
int32_t FixedAsciiWidth(const LOGFONTA& lf) {
    static std::unordered_map<uint32_t, int32_t> widths;
    uint32_t hash = 0x811C9DC5u;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&lf);
    // The key is an FNV-1a hash of the fields before the face name followed by the name, so every
    // size and weight of a face gets its own entry.
    for (size_t i = 0; i < offsetof(LOGFONTA, lfFaceName); ++i) hash = (hash ^ bytes[i]) * 16777619u;
    for (const char* p = lf.lfFaceName; *p && p < lf.lfFaceName + sizeof lf.lfFaceName; ++p)
        hash = (hash ^ static_cast<uint8_t>(*p)) * 16777619u;
    auto it = widths.find(hash);
    if (it != widths.end()) return it->second;
    int32_t width = 0;
    if (auto font = GetCachedFont(lf)) {
        const pt::TextMetrics& m = font->metrics();
        const int32_t spread = m.max_char_width - m.ave_char_width;
        // A face counts as monospaced when its widest character exceeds the average by at most one
        // unit: average 8 and maximum 9 give 8, while 7 and 14 give 0. The 0 is cached too, also
        // when the font could not be had.
        if (spread == 0 || spread == 1) width = m.ave_char_width;
    }
    widths.emplace(hash, width);
    return width;
}

// Integer bounds of a character's measured box: its range when it has one, else the
// measured string (a space).
d3d::Rect MeasureBox(const pt::Font& font, char32_t c) {
    // The returned rectangle carries width and height in right and bottom. Bounds are rounded
    // outwards: x 0.4 with width 7.3 gives left 0 and width 8. Without a range the size is rounded
    // to the nearest whole number, so 4.6 becomes 5.
    pt::BoxF box;
    if (font.MeasureRange(c, &box)) {
        const int32_t left = static_cast<int32_t>(std::floor(box.x));
        const int32_t top = static_cast<int32_t>(std::floor(box.y));
        return {left, top, static_cast<int32_t>(std::ceil(box.x + box.width)) - left,
                static_cast<int32_t>(std::ceil(box.y + box.height)) - top};
    }
    box = font.MeasureString(c);
    return {static_cast<int32_t>(box.x), static_cast<int32_t>(box.y), static_cast<int32_t>(box.width + 0.5f),
            static_cast<int32_t>(box.height + 0.5f)};
}

// Lays the printable ASCII characters out in rows of a w × h picture, drawing them
// when a target is given. D3DERR_MOREDATA when they do not fit.
HRESULT BuildAsciiAtlas(D3DFont::SSharedObject& so, const pt::Font& font, uint32_t w, uint32_t h,
                        pt::CoverageBitmap* target) {
    // Runs once per size without a target to measure, then once more with a target to draw and
    // fill the ascii rectangles. The shared lineHeight only grows across these runs, so each row
    // is as tall as the tallest box met so far.
    const int32_t fixed = FixedAsciiWidth(so.desc.lf);
    int32_t x = 0, y = 0, row_height = 0;
    // The empty strip between characters grows with the picture: 5 texels at width 128, 8 at width
    // 256.
    const int32_t gap = static_cast<int32_t>(w / 40 + 2);
    for (uint32_t code = 0x20; code <= 0x7E; ++code) {
        const d3d::Rect box = MeasureBox(font, static_cast<char32_t>(code));  // (x, y, width, height)
        const int32_t bx = box.left, by = box.top, bh = box.bottom;
        int32_t bw = fixed != 0 ? fixed : box.right;
        // Leaves one texel free on each side of the glyph; the drawing step below starts the glyph
        // one texel in to match.
        bw += 2;
        so.lineHeight = std::max(so.lineHeight, bh);
        row_height = so.lineHeight;
        int32_t nx = x + gap + bw;
        if (nx > static_cast<int32_t>(w)) {
            y += row_height;
            x = 0;
            nx = gap + bw;
        }
        if (y + row_height > static_cast<int32_t>(h)) return 0x88760867u;  // more data
        if (target) {
            // Shifts the drawing origin so that the measured box lands in its slot: with x 20 and
            // bx 2, dx is 19, the glyph starts at 21 and the rectangle at 20. The origin cannot go
            // below 0, so with x 0 and bx 3 the glyph stays at 3 and left becomes 2. The row's y
            // moves down to by for the same reason.
            const int32_t dx = std::max(0, x - bx + 1), dy = std::max(0, y - by);
            font.Draw(static_cast<char32_t>(code), static_cast<float>(dx), static_cast<float>(dy), *target);
            y += std::max(0, by - y);
            const int32_t left = x + std::max(0, -(x - bx + 1));
            so.ascii[code - 0x20] = {left, y, left + bw, y + bh};
        }
        x = nx;
    }
    return S_OK;
}

float GammaOf(const LOGFONTA& lf) {
    // Small text gets the lowest value and the result rises with height: 0.6 up to height 25, 0.8
    // at 30 and 1.0 at 35. Create turns anything from 1.0 upwards into no correction.
    const float g = static_cast<float>(std::max(0, lf.lfHeight - 25)) / 10.0f * 0.4f + 0.6f;
    return g;
}

}  // namespace

// ---- the glyph renderer's state ------------------------------------------------------------------

namespace GDIPLUS {

bool Initialize() {
    std::lock_guard lock(RendererLock());
    // True is returned only by the call that starts the renderer; a repeated call gives false just
    // as a missing font library does, but without the log line.
    if (renderer_started) return false;
    if (!pt::FontLibraryAvailable()) {
        WriteLogLine("%s: %s", "GDIPLUS::Initialize", "Generic Error");
        return false;
    }
    renderer_started = true;
    return true;
}

void Shutdown() {
    std::lock_guard lock(RendererLock());
    // The caches are cleared under the same lock that guards the flag, and a later Initialize can
    // start the renderer again.
    ClearFontRenderCaches();
    renderer_started = false;
}

}  // namespace GDIPLUS

// ---- coverage to texels -----------------------------------------------------------------------------

void ConvertGlyphPixels(d3d::Format format, void* bits, int32_t pitch, const pt::CoverageBitmap& cover,
                        uint32_t width, uint32_t height, int32_t gamma) {
    const uint32_t depth = AlphaDepth(format);
    if (depth == 0) return;
    // Coverage has six bits, so formats with eight alpha bits are computed at six and widened when
    // the texel is packed. Narrower formats drop the low bits first: with four bits, coverage 16
    // becomes level 4.
    const uint32_t n = depth == 8 ? 6 : depth;
    std::array<uint32_t, 64> curve{};
    for (uint32_t c = 0; c < 64; ++c) {
        const uint32_t level = depth == 8 ? c : c >> (6 - depth);
        uint32_t out = level;
        if (gamma != 0) {
            const double full = static_cast<double>(1u << n);
            // An exponent below one lifts the middle tones. With gamma 60, level 16 of 64 becomes
            // 0.25 to the power 0.6 times 64, which is 27 after truncation. Gamma 0 keeps the
            // level as it is.
            const double v = std::pow(level / full, gamma / 100.0) * full;
            out = std::min((1u << n) - 1, static_cast<uint32_t>(v));
        }
        curve[c] = out;
    }
    // Texels beyond the smaller of the rectangle and the bitmap are left as they were.
    const uint32_t w = std::min(width, cover.width), h = std::min(height, cover.height);
    for (uint32_t y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(bits) + static_cast<ptrdiff_t>(y) * pitch;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = cover.at(x, y) & 63u;
            const uint32_t a = curve[c];
            switch (format) {
                case d3d::Format::A8R8G8B8: {
                    // Covered texels are white with the coverage in alpha, so 27 gives alpha 111
                    // and 63 gives 255. Uncovered texels are zero in every channel, which also
                    // wipes whatever was there before. The other formats follow the same pattern.
                    const uint32_t v = c ? (a << 26) | 0x03FFFFFFu : 0;
                    std::memcpy(row + 4 * x, &v, 4);
                    break;
                }
                case d3d::Format::A8:
                    row[x] = static_cast<uint8_t>(c ? (a << 2) | 3 : 0);
                    break;
                case d3d::Format::A8L8:
                case d3d::Format::A8R3G3B2: {
                    const uint16_t v = static_cast<uint16_t>(c ? (a << 10) | 0x03FF : 0);
                    std::memcpy(row + 2 * x, &v, 2);
                    break;
                }
                case d3d::Format::A4R4G4B4: {
                    const uint16_t v = static_cast<uint16_t>(c ? (a << 12) | 0x0FFF : 0);
                    std::memcpy(row + 2 * x, &v, 2);
                    break;
                }
                case d3d::Format::A4L4:
                    row[x] = static_cast<uint8_t>(c ? (a << 4) | 0x0F : 0);
                    break;
                case d3d::Format::A2B10G10R10: {
                    const uint32_t v = c ? (a << 30) | 0x3FFFFFFFu : 0;
                    std::memcpy(row + 4 * x, &v, 4);
                    break;
                }
                case d3d::Format::A1R5G5B5: {
                    const uint16_t v = static_cast<uint16_t>(c ? (a << 15) | 0x7FFF : 0);
                    std::memcpy(row + 2 * x, &v, 2);
                    break;
                }
                default:
                    break;
            }
        }
    }
}

// ---- baseline -----------------------------------------------------------------------------------------

namespace {

// A face name, which fills its field without a terminator when it is 32 bytes long.
std::string_view FaceOf(const LOGFONTA& lf) {
    return {lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName)};
}

int32_t ComputeBaselineOffset(const FontDesc& desc) {
    // The first record of the second face preset is the reference, and the result is its ascent
    // minus this font's at the same height. With ascents 22 and 19 the offset is 3. The reference
    // face itself, height 0 and fonts that cannot be had give 0.
    const FontDesc& gothic = FacePresets()[1].records[0];
    if (desc.lf.lfHeight == 0 || platform::os::SameTextIgnoringCase(FaceOf(desc.lf), FaceOf(gothic.lf)))
        return 0;
    // Reference ascents are kept per height, because that font is the same for every face compared
    // with it. A failed lookup is stored as 0, which yields offset 0 from then on.
    static std::unordered_map<int32_t, int32_t> gothic_ascents;
    const int32_t height = desc.lf.lfHeight;
    auto it = gothic_ascents.find(height);
    if (it == gothic_ascents.end()) {
        LOGFONTA lf = gothic.lf;
        lf.lfHeight = height;
        lf.lfWidth = std::max(1, height / 2);
        auto font = GetCachedFont(lf);
        it = gothic_ascents.emplace(height, font ? font->metrics().ascent : 0).first;
    }
    if (it->second == 0) return 0;
    auto own = GetCachedFont(desc.lf);
    if (!own) return 0;
    return it->second - own->metrics().ascent;
}

}  // namespace

int32_t GetBaselineOffset(const FontDesc* desc) {
    // Works on a copy so that the caller's description stays unchanged, and fills in a missing
    // width by the same rule as New. The pointer must not be null.
    FontDesc copy = *desc;
    if (copy.lf.lfWidth == 0) copy.lf.lfWidth = std::max(1, copy.lf.lfHeight / 2);
    return ComputeBaselineOffset(copy);
}

// ---- handles ----------------------------------------------------------------------------------------------

uint32_t DefaultGlyphTextureSize(const FontDesc& desc) {
    // Sizes grow in steps with the font height, up to 2048 in both cases. At height 40 a
    // proportional font or one without an atlas gets 2 times 512, and any other font 2 times 256.
    const float height = static_cast<float>(desc.lf.lfHeight);
    if (desc.flags & (kFontNoAsciiAtlas | kFontProportional))
        return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(height / 25.0f + 0.5f), 1, 4)) * 512;
    return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(height / 20.0f + 0.6f), 1, 8)) * 256;
}

HRESULT D3DFont::New(D3DFont** out, FontDesc* desc, uint32_t size) {
    // The low three flag bits describe the font and may be compared for sharing; the rest belong
    // to this handle alone. The caller's description is rewritten in place, and its normal form
    // lets equal requests match in Create.
    const uint32_t draw_flags = desc->flags & ~7u;
    desc->flags &= 7u;
    desc->lf.lfHeight = std::abs(desc->lf.lfHeight);
    if (desc->lf.lfWidth == 0) desc->lf.lfWidth = std::max(1, desc->lf.lfHeight / 2);
    if (desc->lf.lfQuality != kQualityNonAntialiased) desc->lf.lfQuality = kQualityAntialiased;
    if (desc->flags & kFontPitchFromFace) {
        // The request bit is always cleared and replaced by its answer: a face of variable pitch
        // becomes proportional and gets no ASCII atlas, while any other keeps its flags.
        desc->flags &= ~kFontPitchFromFace;
        if (!(desc->flags & kFontProportional)) {
            auto font = GetCachedFont(desc->lf);
            if (font && font->metrics().variable_pitch) desc->flags |= kFontNoAsciiAtlas | kFontProportional;
        }
    }
    if (size == 0) size = DefaultGlyphTextureSize(*desc);
    D3DFont* handle = nullptr;
    {
        std::lock_guard lock(FontLock());
        FontList().push_back(std::make_unique<D3DFont>());
        handle = FontList().back().get();
        handle->refcount = 1;
        handle->drawFlags = draw_flags;
    }
    *out = handle;
    // The handle is already registered and stored in out, so a caller that gets a failure still
    // holds one reference to release.
    return handle->Create(desc, size, draw_flags);
}

int D3DFont::Release() {
    const int count = --refcount;
    if (count <= 0) {
        std::lock_guard lock(FontLock());
        iconSheet.reset();
        auto& list = FontList();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() != this) continue;
            // Moving the owner out before erasing keeps the handle alive while its shared object
            // is dropped. After the loop this object is gone, so only the local count is returned.
            std::unique_ptr<D3DFont> self = std::move(*it);
            list.erase(it);
            self->shared.reset();
            break;  // `self` frees the handle here
        }
    }
    return count;
}

D3DFont::SSharedObject::~SSharedObject() {
    // Can run inside D3DFont::Release, which already holds this lock.
    std::lock_guard lock(FontLock());
    if (atlas) atlas->Release();
    if (glyphTexture) glyphTexture->Release();
}

int D3DFont::SSharedObject::FindCell(uint32_t code) const {
    // RenderGlyph does not look for an existing cell, so this search has to come first to keep a
    // character from taking a second one.
    for (uint32_t i = 0; i < cellCount; ++i)
        if (cells[i].code == code) return static_cast<int>(i);
    return -1;
}

HRESULT D3DFont::Create(FontDesc* desc, uint32_t size, uint32_t draw_flags) {
    auto so = std::make_shared<SSharedObject>();
    so->desc = *desc;
    shared = so;
    const LOGFONTA& lf = so->desc.lf;
    if (lf.lfQuality == kQualityNonAntialiased) {
        so->renderHint = 1;
        so->gamma = 0;
    } else {
        so->desc.lf.lfQuality = kQualityAntialiased;
        so->renderHint = 4;
        const float g = GammaOf(lf);
        // Heavy and large text is converted without correction; other text stores the factor in
        // hundredths, such as 60 for 0.6.
        so->gamma = lf.lfWeight >= 600 || g >= 1.0f ? 0 : static_cast<int32_t>(g * 100.0f);
    }
    so->baselineOffset = ComputeBaselineOffset(so->desc);
    drawFlags = draw_flags;

    {
        // A match needs equal flags, log font and derived settings, but its glyph texture may be
        // larger than asked: a request for 512 can share an object made with 1024. The new object
        // is then dropped before it owns any texture.
        std::lock_guard lock(FontLock());
        auto& registry = SharedObjectRegistry();
        std::shared_ptr<SSharedObject> found;
        for (const auto& weak : registry) {
            auto other = weak.lock();
            if (!other) continue;
            if (other->desc.flags == so->desc.flags && other->desc.offsetRatio == so->desc.offsetRatio &&
                SameLogFont(other->desc.lf, so->desc.lf) && other->baselineOffset == so->baselineOffset &&
                other->renderHint == so->renderHint && other->gamma == so->gamma &&
                other->textureSize >= size) {
                found = std::move(other);
                break;
            }
        }
        std::erase_if(registry, [](const std::weak_ptr<SSharedObject>& w) { return w.expired(); });
        if (found) {
            shared = std::move(found);
            return S_OK;
        }
    }

    so->textureSize = size;
    const bool antialiased = so->renderHint == 4;
    auto font = GetCachedFont(lf);
    if (!font) {
        LogGraphicsFailure("D3DFont::Create", E_FAIL);
        return E_FAIL;
    }
    HRESULT result = S_OK;

    // The ASCII atlas, doubled until the characters fit (up to a limit).
    if (!(so->desc.flags & kFontNoAsciiAtlas)) {
        uint32_t s = 128;
        HRESULT r = S_OK;
        // Measures at 128, 256 and so on until the characters fit or the limit is reached, so
        // nothing is drawn until the size is settled.
        while ((r = BuildAsciiAtlas(*so, *font, s, s, nullptr)) == 0x88760867u && s < kMaxAsciiAtlasSize)
            s *= 2;
        if (r == S_OK) r = CreateGlyphTexture(s, antialiased, &so->atlas);
        if (r == S_OK) {
            char name[96];
            format_small(name, "ANSI:%s(%d)", lf.lfFaceName, lf.lfHeight);
            so->atlas->SetName(name);
            pt::CoverageBitmap& scratch = GlyphScratchBitmap(s, s);
            ClearCoverage(scratch, s, s);
            BuildAsciiAtlas(*so, *font, s, s, &scratch);
            if (!WriteCoverage(so->atlas, {0, 0, static_cast<int32_t>(s), static_cast<int32_t>(s)}, scratch,
                               so->gamma))
                r = E_FAIL;
        }
        // Losing the atlas does not fail the font. With the pointer null, the steps below record
        // plain character sizes and make the cell texture instead.
        if (r != S_OK && so->atlas) {
            so->atlas->Release();
            so->atlas = nullptr;
        }
    }

    int32_t largest_height = 0;
    if (!so->atlas) {
        for (uint32_t code = 0x20; code <= 0x7E; ++code) {
            const d3d::Rect box = MeasureBox(*font, static_cast<char32_t>(code));
            // Without an atlas these rectangles hold sizes only, all starting at 0,0. The two
            // extra texels match the width an atlas entry would have.
            so->ascii[code - 0x20] = {0, 0, box.right + 2, box.bottom};
            largest_height = std::max(largest_height, box.bottom);
        }
        so->lineHeight = std::max(so->lineHeight, largest_height);
    }

    // An ANSI font with its atlas needs no cells. For all others the cell texture is essential,
    // and failing to make it fails Create.
    if (!(lf.lfCharSet == kAnsiCharset && so->atlas)) {
        result = CreateGlyphTexture(size, antialiased, &so->glyphTexture);
        if (d3d::Failed(result)) {
            WriteLogLine("%s: %s", "D3DFont::Create", HResultText(result));
            return result;
        }
        char name[96];
        format_small(name, "SJIS:%s(%d,%d)", lf.lfFaceName, lf.lfWidth, lf.lfHeight);
        so->glyphTexture->SetName(name);
        // Fonts made from a description measure in world units: the cell is one em wide.
        so->cellWidth = static_cast<int32_t>(font->em() + 0.99f);
        // Adding 0.99 before truncating rounds a fractional size up, so a spacing of 24.1 becomes
        // 25. Bold and italic faces then get extra width for their thicker or slanted strokes.
        so->cellHeight = std::max(largest_height, static_cast<int32_t>(font->line_spacing() + 0.99f));
        if (lf.lfWeight >= 600) so->cellWidth += 1;
        if (lf.lfItalic) {
            const float two_spaces = 2 * font->Advance(U' ') + 2 * font->padding();
            so->cellWidth += static_cast<int32_t>(two_spaces * 0.25f);
        }
        // Only whole cells count: a texture of 512 with cells of 25 by 30 holds 20 columns and 17
        // rows, 340 cells.
        if (so->cellWidth > 0 && so->cellHeight > 0)
            so->cellCount = (size / static_cast<uint32_t>(so->cellWidth)) *
                            (size / static_cast<uint32_t>(so->cellHeight));
        so->cells.assign(so->cellCount, GlyphCell{});
        so->lineHeight = std::max(so->lineHeight, so->cellHeight);
    }

    // The object is registered only now that it is complete, so another Create cannot join one
    // that is half built or failed.
    std::lock_guard lock(FontLock());
    SharedObjectRegistry().push_back(so);
    return result;
}

int D3DFont::RenderGlyph(SSharedObject& so, uint32_t code) {
    if (so.cellCount == 0 || !so.glyphTexture) return 0;
    // Each rendered glyph makes all other cells one step older. The first cell at 0 is reused at
    // once, otherwise the one with the lowest age: 5, 3 and 9 become 4, 2 and 8, and the second
    // cell is taken.
    for (GlyphCell& cell : so.cells)
        if (cell.age != 0) --cell.age;
    uint32_t victim = 0;
    for (uint32_t i = 0; i < so.cellCount; ++i) {
        if (so.cells[i].age == 0) {
            victim = i;
            break;
        }
        if (so.cells[i].age < so.cells[victim].age) victim = i;
    }
    GlyphCell& cell = so.cells[victim];
    // Cells are numbered row by row. With 20 columns of 25 by 30 texels, cell 43 is column 3 of
    // row 2, at 75,60.
    const uint32_t columns = std::max(1u, so.glyphTexture->width / static_cast<uint32_t>(so.cellWidth));
    const int32_t x = so.cellWidth * static_cast<int32_t>(victim % columns);
    const int32_t y = so.cellHeight * static_cast<int32_t>(victim / columns);

    const char32_t c = CodeToChar(code);
    auto font = GetCachedFont(so.desc.lf);
    // Drawing starts a sixth of the height to the left, and the advance loses that margin on both
    // sides. At height 24 the shift is 4, so a measured width of 30 advances by 22, but never by
    // more than the cell width.
    const float xoff = -static_cast<float>(so.desc.lf.lfHeight) / 6.0f;
    cell.advance = static_cast<float>(so.cellWidth);
    const bool white = IsWhiteSpace(c);
    if (font) {
        const pt::BoxF box = font->MeasureString(c);
        if (!white)
            cell.advance = std::min(static_cast<float>(so.cellWidth), std::floor(2 * xoff + box.width));
        else if (so.desc.flags & kFontProportional)
            cell.advance = std::min(static_cast<float>(so.cellWidth), std::floor(box.width));
    }
    // White space in a font that is not proportional takes a full cell for codes above 255 and
    // half a cell otherwise, 12 of 25. The same rule serves when the font cannot be had.
    if (white && !(font && (so.desc.flags & kFontProportional)))
        cell.advance = static_cast<float>(code > 255 ? so.cellWidth : so.cellWidth / 2);

    const uint32_t w = static_cast<uint32_t>(so.cellWidth), h = static_cast<uint32_t>(so.cellHeight);
    pt::CoverageBitmap& cover = GlyphScratchBitmap(w, h);
    // The whole cell is written back, empty parts included, so nothing of the evicted glyph
    // remains. Without a font the cell simply becomes blank.
    ClearCoverage(cover, w, h);
    if (font) font->Draw(c, xoff, 0, cover);
    const d3d::Rect source{x, y, x + so.cellWidth, y + so.cellHeight};
    cell.source = source;
    WriteCoverage(so.glyphTexture, source, cover, so.gamma);
    // The highest age makes the new glyph the last candidate for eviction.
    cell.age = 32766;
    cell.code = code;
    return static_cast<int>(victim);
}

void FreeAllFonts() {
    {
        std::lock_guard lock(FontLock());
        while (!FontList().empty()) {
            D3DFont* first = FontList().front().get();
            // Forcing the count to 1 makes a single Release destroy the handle however many
            // references are still out, so the loop ends and any pointer to a font kept elsewhere
            // is dead afterwards.
            first->refcount = 1;
            first->Release();
        }
    }
    ResetDefaultIconSheet();
    std::lock_guard lock(FontLock());
    IconSheetRegistry().clear();
}
