// Measuring a text before it is drawn, for layouts that place texts by their width.
#pragma once

#include <cstdint>
#include <string>

namespace quenlow::widget {

// How wide a font text of `size` and `flags` shows `text` (mark-up left out, icons
// without a sheet taking no room), in the units of a transform that draws `scale`
// screen pixels to a unit; measured with the font that draws it there. 0 when no font
// can be made.
float font_text_width(int32_t size, double scale, uint32_t flags, const std::string& text);

// How far below its cell's place the font that draws a font text of `size` puts its
// glyphs (the face's own baseline shift), in the units of a transform that draws
// `scale` screen pixels to a unit. 0 when no font can be made.
float font_text_shift(int32_t size, double scale);

}  // namespace quenlow::widget
