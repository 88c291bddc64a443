// The one routine that draws every text of the menu framework inside a box: it
// aligns the text horizontally and vertically, caches the measured offsets per box
// (by the style's revision, the font and the box size), lets a trailing Japanese
// comma or full stop hang out of right-aligned and centred lines, and draws a soft
// eight-direction outline under the text.
//
// An outlined line is nine copies of every glyph: drawn as they are each frame they
// cost most of a text-heavy screen. Drawing into the back buffer with ordinary
// blending, a box keeps its text as one picture (colour times coverage, and the
// coverage it adds up to) and puts that down with one draw while the text, font,
// colours and states stay as they were.
#pragma once

#include <cstdint>
#include <memory>

class D3DFont;

namespace menu2 {

// Style flags.
inline constexpr uint32_t kAlignHorizontalMask = 0x30000;
inline constexpr uint32_t kAlignCentre = 0x10000;
inline constexpr uint32_t kAlignRight = 0x20000;
inline constexpr uint32_t kAlignVerticalMask = 0x300000;
inline constexpr uint32_t kAlignTop = 0x100000;
inline constexpr uint32_t kAlignBottom = 0x200000;
inline constexpr uint32_t kHangingPunctuation = 0x400;

struct text_picture_t;

struct alignment_cache_t {
    uint32_t revision = 0;
    const D3DFont* font = nullptr;
    float width = 0, height = 0;
    int32_t x = 0, y = 0;
    // The box's text as last drawn, made on demand.
    std::shared_ptr<text_picture_t> picture;
};

struct text_style_t {
    uint32_t flags = 0;
    // The owner changes it whenever the text or its look changes.
    uint32_t revision = 0;
    std::unique_ptr<alignment_cache_t> cache;
};

struct text_box_t {
    float x = 0, y = 0, width = 0, height = 0;
    text_style_t style;
};

struct text_offset_t {
    float x = 0, y = 0;
};

// Draws `length` bytes of the text (-1: up to its NUL) in the box; nothing for a
// null or empty text or a transparent colour. An outline colour of 0 draws none.
void DrawBoxText(text_box_t& box, D3DFont* font, uint32_t colour, uint32_t outline_colour,
                 const text_offset_t* offset, const char* text, int32_t length);

// The outline's alpha for a text colour's alpha.
uint32_t OutlineAlpha(uint32_t text_alpha);
// The text as measured for alignment: a trailing full-width comma or full stop
// (followed only by white space) becomes its half-width form. Shift-JIS in and out.
std::string HangPunctuation(const std::string& text);
// Counts the tests read: how often texts were measured, and how often a box's text
// was drawn glyph by glyph rather than put down as its picture.
extern uint32_t g_box_text_measures;
extern uint32_t g_box_text_glyph_draws;
// The bytes the kept text pictures hold: past a budget the oldest give theirs up.
uint64_t BoxTextPictureBytes();

}  // namespace menu2
