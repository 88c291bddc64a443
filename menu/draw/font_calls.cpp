/*
 * Forwards texts to a font as begin and end pointers.
 */
#include "menu/draw/font_calls.h"

#include "graphics/d3d_font.h"

namespace quenlow::graphic {

void draw_font_text(D3DFont* font, int32_t x, int32_t y, std::string_view text) {
    if (!font) return;
    font->Draw(x, y, nullptr, 0, text.data(), text.data() + text.size());
}

text_extent_t measure_font_text(D3DFont* font, uint32_t flags, std::string_view text) {
    text_extent_t out;
    if (!font) return out;
    const uint32_t saved = font->drawFlags;
    // The flags live in the font and draw_font_text passes none, so they must be put back or the
    // next draw would use the measuring flags.
    font->drawFlags = flags;
    font->Measure(text.data(), text.data() + text.size(), &out.width, &out.height);
    font->drawFlags = saved;
    return out;
}

}  // namespace quenlow::graphic
