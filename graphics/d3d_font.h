// Fonts drawn from glyph textures.
//
// A `D3DFont` is a small reference-counted handle owned by a widget, a window or a
// viewer. The glyph textures live in a shared object, one per distinct font
// description, shared by every handle whose description is equal: an ASCII atlas
// (the printable ASCII characters rendered once, in rows) and a glyph cache (a
// square texture cut into equal cells, each holding one character rendered the
// first time it was drawn or measured; when all cells are used the cell rendered
// longest ago is reused).
//
// Text is Shift-JIS; a character's code is its one or two bytes as a 16-bit value
// with the lead byte in the low byte. Drawing and measuring with mark-up (colours,
// icons, transforms) is in font_text.cpp; the face presets in font_faces.h.
//
// Lifecycle: `GDIPLUS::Initialize` at start-up; `D3DFont::New` hands out a handle
// holding one reference (also when its textures failed: the result tells); every
// holder calls Release once; `FreeAllFonts` at shut-down frees every handle left,
// then `GDIPLUS::Shutdown`. Fonts are used on the main thread only; `FontLock`
// guards the handle list, the shared-object registry and the icon sheets.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "graphics/d3d_texture.h"
#include "graphics/font_desc.h"

namespace platform::text {
class Font;
struct CoverageBitmap;
}  // namespace platform::text

// The font lock.
quenlow::critical_section_t& FontLock();

namespace GDIPLUS {
// True only when this call started the glyph renderer.
bool Initialize();
// Drops the renderer's caches (fonts, scratch bitmap).
void Shutdown();
}  // namespace GDIPLUS

class D3DFont_UserIcon;

// Description flags (FontDesc::flags).
inline constexpr uint32_t kFontNoAsciiAtlas = 0x1;
inline constexpr uint32_t kFontProportional = 0x2;
inline constexpr uint32_t kFontPitchFromFace = 0x4;

// Drawing flags (D3DFont::drawFlags).
inline constexpr uint32_t kFontIgnoreColours = 0x100;
inline constexpr uint32_t kFontNoIcons = 0x200;
inline constexpr uint32_t kFontIconsAtOffsets = 0x400;
inline constexpr uint32_t kFontGreyIcons = 0x800;
inline constexpr uint32_t kFontMeasureIcons = 0x10000;
inline constexpr uint32_t kFontSoundMarks = 0x1000000;
inline constexpr uint32_t kFontTransforms = 0x2000000;

// An offset of the offset list of a draw call.
struct FontOffset {
    float x = 0, y = 0;
};

// What the shared-font factory makes a font from: the height, a face preset
// (font_faces.h), bold (first switch) and antialiased (second switch), the glyph
// cells wanted (0: the default), the vertical offset ratio (NaN: the preset's own)
// and extra description flags.
struct FontSpec {
    int32_t size = 0;
    int32_t face = 0;
    uint8_t first_switch = 0;
    uint8_t second_switch = 1;
    int32_t cells = 0;
    float parameter = 0;
    uint32_t flags = 0;
};

class D3DFont {
public:
    struct GlyphCell {
        uint32_t age = 0;   // 0: free; 32766 when just rendered
        uint32_t code = 0;  // one or two bytes, lead byte low
        d3d::Rect source;   // texels of the glyph texture
        float advance = 0;
    };

    struct SSharedObject {
        ~SSharedObject();
        D3DTexture* atlas = nullptr;
        D3DTexture* glyphTexture = nullptr;
        FontDesc desc{};
        int32_t lineHeight = 0;
        uint32_t textureSize = 0;
        int32_t baselineOffset = 0;
        int32_t renderHint = 0;  // 1 one bit per pixel, 4 antialiased
        int32_t gamma = 0;       // percent exponent of the coverage curve, 0 linear
        d3d::Rect ascii[95]{};   // 0x20..0x7E
        int32_t cellWidth = 0, cellHeight = 0;
        uint32_t cellCount = 0;
        std::vector<GlyphCell> cells;

        bool has_glyph_cache() const { return glyphTexture != nullptr && cellCount != 0; }
        // The cell holding the code (no age change), or -1.
        int FindCell(uint32_t code) const;
    };

    // ---- making and releasing --------------------------------------------------------------
    // Normalises `desc` in place; `size` 0 chooses the glyph texture size. *out is set
    // even when the textures failed; the caller releases it.
    static HRESULT New(D3DFont** out, FontDesc* desc, uint32_t size);
    void AddRef() { ++refcount; }
    // The remaining count; at 0 the handle is freed.
    int Release();
    // A font whose holder's release frees it; empty when it cannot be made.
    static std::shared_ptr<D3DFont> CreateShared(const FontSpec& spec);
    // Antialiased, no extra flags.
    static std::shared_ptr<D3DFont> MakeShared(int32_t size, int32_t face, bool first_switch, int32_t cells,
                                               float parameter);

    // ---- glyphs --------------------------------------------------------------------------------
    // Renders the character into the cell rendered longest ago; returns the cell index.
    static int RenderGlyph(SSharedObject& shared, uint32_t code);

    // ---- text (font_text.cpp) -------------------------------------------------------------------
    // Draws [begin, end) with its mark-up at (x, y), once per offset.
    // How far `Draw` moves a line down from the y it is given (the face's baseline
    // offset and offset ratio); 0 without a shared object.
    int32_t DrawShift() const;
    HRESULT Draw(int32_t x, int32_t y, const FontOffset* offsets, uint32_t count, const char* begin,
                 const char* end);
    // Unscaled size of [begin, end).
    void Measure(const char* begin, const char* end, int32_t* width, int32_t* height);

    // ---- fields ------------------------------------------------------------------------------------
    int32_t refcount = 1;
    std::shared_ptr<SSharedObject> shared;
    uint32_t drawFlags = 0;
    uint32_t defaultColor = 0xFFFFFFFFu;
    uint32_t pendingColor = 0;
    uint32_t currentColor = 0xFFFFFFFFu;
    std::shared_ptr<D3DFont_UserIcon> iconSheet;
    float scaleX = 1.0f, scaleY = 1.0f;

private:
    HRESULT Create(FontDesc* desc, uint32_t size, uint32_t draw_flags);
    friend void FreeAllFonts();
};

// Inside the graphics layer: the live handles (under FontLock).
std::list<std::unique_ptr<D3DFont>>& FontList();

// Frees every font handle however many references remain, resets the default icon
// sheet and empties the icon-sheet registry.
void FreeAllFonts();

// Pixels the description's text is moved down to sit on the Gothic preset's baseline.
int32_t GetBaselineOffset(const FontDesc* desc);

// ---- internals shared with the tests ---------------------------------------------------------------
// Writes six-bit coverage into a locked texture rectangle of the format, with the
// gamma curve (percent, 0 linear).
void ConvertGlyphPixels(d3d::Format format, void* bits, int32_t pitch,
                        const platform::text::CoverageBitmap& cover, uint32_t width, uint32_t height,
                        int32_t gamma);
// The glyph texture sizes New chooses for a normalised description.
uint32_t DefaultGlyphTextureSize(const FontDesc& desc);
// The largest ASCII atlas edge tried; a font needing more works from its glyph cache.
inline constexpr uint32_t kMaxAsciiAtlasSize = 4096;
