// The two calls through which widgets and menus use a texture font: drawing a text
// with the handle's current flags, colour and icon sheet, and measuring one under
// the font's mark-up rules with given flags.
#pragma once

#include <cstdint>
#include <string_view>

class D3DFont;

namespace quenlow::graphic {

struct text_extent_t {
    int32_t width = 0, height = 0;
};

// Nothing for a null font.
void draw_font_text(D3DFont* font, int32_t x, int32_t y, std::string_view text);
// The handle's flags are set to `flags` for the measurement and restored; zero for a
// null font.
text_extent_t measure_font_text(D3DFont* font, uint32_t flags, std::string_view text);

}  // namespace quenlow::graphic
