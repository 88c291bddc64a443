// Message fonts: the comparison of font descriptions, the built-in and the user's
// message font, a small cache of other fonts (texts of a page or the backlog written
// in another font) that forgets the least recently used, the 2D text render states
// and the shadowed text of the message and backlog views.
//
// A description is a `FontDesc`: the logical font, then the offset ratio and the
// flags, compared by what changes the glyphs (height, weight, style, face). Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/font_desc.h"
#include "graphics/render_scopes.h"

class D3DFont;

namespace quenlow::scenario {

// The user's message font: the settings' stored record (the shell copies it here),
// or empty when none is stored.
struct user_message_font_t {
    LOGFONTA lf{};
    bool stored = false;
};
user_message_font_t& UserMessageFont();

// The base text height int(S × 1.1) of the message font size S.
int32_t BaseTextHeight();
// The built-in message font (the Gothic preset) at the base text height.
FontDesc DefaultMessageFontDesc();
// The user's message font when one is stored, else the built-in one; base height.
// A stored face sits at its own vertical position (the per-face adjustment, with the
// user's override) and, at the built-in weight, keeps its metrics when they are known,
// else its spacing follows the built-in font; another weight lays out as the built-in
// font's proportional form.
FontDesc UserMessageFontDesc();
// The faces whose metrics are known (UTF-8), and whether a Shift-JIS face is one of
// them (ASCII letters compared without regard to case).
const std::vector<std::string>& KnownMetricsFaces();
bool IsKnownMetricsFace(const char* face);

// Equal offset ratios, flags, heights (0 in `desc` takes `window_height`), weights,
// italic, underline and strike-out bytes and face names.
bool FontDescEquals(const FontDesc& desc, const FontDesc& font, int32_t window_height);
// A new font of the description with its width set to 0; empty when it cannot be made.
std::shared_ptr<D3DFont> NewMessageFont(FontDesc desc);
// The description a font was made from.
const FontDesc* DescOf(const D3DFont* font);

// ---- the cache -------------------------------------------------------------------------------
struct cached_font_t {
    std::shared_ptr<D3DFont> font;
    double last_use = 0.0;
};
std::vector<cached_font_t>& FontCache();
// The first cached font matching `desc` (its use renewed), else `window_font` when it
// matches, else empty.
std::shared_ptr<D3DFont> FindCachedFont(const FontDesc& desc, const std::shared_ptr<D3DFont>& window_font);
void AddCachedFont(const std::shared_ptr<D3DFont>& font);
void ClearFontCache();
// Down to four fonts, the one used longest ago first.
void TrimFontCache();
// A matching cached font, the window font when it matches, or a new font added to
// the cache.
std::shared_ptr<D3DFont> FontForDesc(const FontDesc& desc, const std::shared_ptr<D3DFont>& window_font);

// ---- drawing -----------------------------------------------------------------------------------
// Point filtering, alpha blending (source alpha, inverse source alpha, no separate
// alpha), no alpha test, no depth; restored in reverse order at the end.
class RenderStateGuard {
public:
    RenderStateGuard();
    ~RenderStateGuard();
    RenderStateGuard(const RenderStateGuard&) = delete;
    RenderStateGuard& operator=(const RenderStateGuard&) = delete;

private:
    graphic::scoped_sampler_pair_t filters_;
    std::vector<graphic::scoped_render_state_t> states_;
};

// The outline's alpha for a text alpha a: int((a / 255)² × 255).
uint32_t OutlineAlpha(uint32_t alpha);
// The text at (x, y) with a shadow 2 pixels down and right and a one-pixel outline,
// at alpha `alpha` (0..255); `current` (may be null or 0) starts the colour tags and
// receives the colour in force at the end.
void DrawShadowedText(int32_t x, int32_t y, D3DFont* font, uint32_t colour, uint32_t* current,
                      const std::string& text, uint32_t alpha);

}  // namespace quenlow::scenario
