/*
 * Draws and measures Shift-JIS text with mark-up: `<angle:dx,dy>` turns and shifts glyphs, `[hex]`
 * sets the colour and `{hex}` places an icon. Draw and Measure walk the bytes with the same
 * character reader and colour and icon parser. Glyphs come from the font's ASCII atlas or its
 * glyph cache, and their quads gather in one static pending run. That run must be flushed before
 * its texture or states change, before a cache cell may be overwritten, before an icon is drawn
 * over it, and when Draw ends.
 */
#include "graphics/font_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

#include "graphics/d3d_font.h"
#include "graphics/font_icons.h"
#include "graphics/font_render.h"
#include "graphics/render_scopes.h"
#include "graphics/screen_quad.h"
#include "olib/log.h"

namespace {

constexpr uint32_t kVoicedMark = 0x4A81;      // "゛", lead byte low
constexpr uint32_t kSemiVoicedMark = 0x4B81;  // "゜"
constexpr float kDegrees = 0.017453292f;

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}
const char* SkipLineBreak(const char* p, const char* end) {
    return *p == '\r' && p + 1 < end && p[1] == '\n' ? p + 2 : p + 1;
}

// Moves past a transform mark-up starting at "<".
const char* SkipTransform(const char* p, const char* end) {
    // Must consume the same bytes as the parser in Draw. For `<30:5,-2>` the three calls stop at
    // ':', ',' and '>', and the last step passes the '>'. The empty form `<>` works too, as the
    // first call stops at '>' at once.
    char stop = SkipMarkupNumber(&p, end);
    if (stop == ':') {
        stop = SkipMarkupNumber(&p, end);
        if (stop == ',') SkipMarkupNumber(&p, end);
    }
    return p < end ? p + 1 : p;
}

// The angle is in radians, the shifts in pixels. Draw keeps one of these for all glyphs up to the
// next transform mark-up.
struct GlyphTransform {
    float angle = 0, dx = 0, dy = 0;
};

// The settings for one character. The offsets and the transform are borrowed pointers, so a
// context must not outlive the Draw call that made it.
struct DrawContext {
    const FontOffset* offsets;
    uint32_t count;
    uint32_t colour;
    float scale_x, scale_y;
    RectF clip;
    const GlyphTransform* transform;  // null: none
};

// Glyph quads not drawn yet. Consecutive glyphs of one sheet under the same states go
// to the device as one draw: a software renderer pays for every draw call, and the
// quads keep their order inside the draw, so the picture is the same.
struct glyph_run_t {
    // Not owned: the run has to be drawn while this texture still exists.
    D3DTexture* texture = nullptr;
    bool filtered = false;
    std::vector<TexturedScreenVertex> vertices;
    std::vector<uint16_t> indices;
};
glyph_run_t& PendingGlyphRun() {
    static glyph_run_t run;
    return run;
}

// Draws the pending glyph quads with the states each of them was drawn with alone.
HRESULT FlushGlyphRun() {
    glyph_run_t& run = PendingGlyphRun();
    // An empty run may have a null texture, which the code below dereferences.
    if (run.indices.empty()) return S_OK;
    HRESULT r = E_FAIL;
    if (d3d::Device* device = D3DDevice()) {
        std::optional<quenlow::graphic::scoped_texture_stage_state_t> arg, constant;
        // An A8 texture has no colour of its own and samples as black in Direct3D 9, so a white
        // constant stands in for the first colour argument. The optionals are declared outside
        // this block to stay alive through the draw call.
        if (run.texture->format == d3d::Format::A8) {
            arg.emplace(0, d3d::tss::kColorArg1, d3d::ta::kConstant);
            constant.emplace(0, d3d::tss::kConstant, 0xFFFFFFFFu);
        }
        std::optional<quenlow::graphic::scoped_sampler_pair_t> filters;
        if (run.filtered)
            filters.emplace(0, d3d::ss::kMinFilter, d3d::filter::kLinear, d3d::ss::kMagFilter,
                            d3d::filter::kLinear);
        r = device->SetTexture(0, run.texture->texture);
        if (d3d::Failed(r)) LogGraphicsFailure("D3D_SetTexture", r);
        device->SetFVF(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse | d3d::fvf::Tex(1));
        const auto vertex_count = static_cast<uint32_t>(run.vertices.size());
        r = device->DrawIndexedPrimitiveUP(
            d3d::Primitive::TriangleList, 0, vertex_count, static_cast<uint32_t>(run.indices.size() / 3),
            run.indices.data(), d3d::Format::Index16, run.vertices.data(), sizeof(TexturedScreenVertex));
    }
    // Emptied even after a failure, so a bad run is not drawn again with the next glyphs. The
    // vectors keep their memory for reuse.
    run.vertices.clear();
    run.indices.clear();
    run.texture = nullptr;
    return r;
}

// Makes the pending run one of `texture` with room for `quads` more quads, drawing
// the pending one first when it is of another sheet or other states.
HRESULT JoinGlyphRun(D3DTexture* texture, bool filtered, uint32_t quads) {
    glyph_run_t& run = PendingGlyphRun();
    HRESULT r = S_OK;
    // Indices have 16 bits, so a run holds at most 65536 vertices, which is 16384 quads; one more
    // starts a new run. A flush error returned from here belongs to the earlier glyphs, not to the
    // one being added.
    if (run.texture != texture || run.filtered != filtered ||
        run.vertices.size() + size_t{quads} * 4 > 0x10000)
        r = FlushGlyphRun();
    run.texture = texture;
    run.filtered = filtered;
    return r;
}

// Adds a quad whose corners are in a triangle strip's order: the two triangles a strip
// of them makes, in the strip's own vertex order.
void AddStripQuad(const TexturedScreenVertex corners[4]) {
    glyph_run_t& run = PendingGlyphRun();
    const auto first = static_cast<uint16_t>(run.vertices.size());
    run.vertices.insert(run.vertices.end(), corners, corners + 4);
    // The second triangle is 2, 1, 3 because a strip swaps the order of every other triangle to
    // keep the winding. With 8 vertices already present the indices are 8, 9, 10, 10, 9, 11.
    // JoinGlyphRun must have made room first.
    for (uint16_t k : {0, 1, 2, 2, 1, 3}) run.indices.push_back(static_cast<uint16_t>(first + k));
}

// Queues one character, once per offset, from a source rectangle in texels. The quad is shifted,
// scaled, clipped and snapped in that order, then added to the pending run. Nothing reaches the
// device here unless joining the run forces a flush.
HRESULT DrawGlyphQuads(float x, float y, const DrawContext& ctx, D3DTexture* texture, float u0, float v0,
                       float u1, float v1) {
    d3d::Device* device = D3DDevice();
    if (!device || !texture) return E_FAIL;
    float left = x, top = y, right = x + (u1 - u0), bottom = y + (v1 - v0);
    if (ctx.transform) {
        left += ctx.transform->dx;
        right += ctx.transform->dx;
        top += ctx.transform->dy;
        bottom += ctx.transform->dy;
    }
    // Scaling keeps the top left corner in place, so the shift of a transform is not scaled.
    right = left + (right - left) * ctx.scale_x;
    bottom = top + (bottom - top) * ctx.scale_y;
    const RectF& clip = ctx.clip;
    // A glyph wholly outside the clip is a success and leaves the pending run alone.
    if (clip.right <= left || clip.bottom <= top || right <= clip.left || bottom <= clip.top) return S_OK;
    if (left < clip.left) {
        // The cut is in screen pixels and the source in texels, hence the division: 10 pixels cut
        // at scale 2 remove 5 texels. Without it the visible part would be squeezed instead of
        // cropped.
        u0 += (clip.left - left) / ctx.scale_x;
        left = clip.left;
    }
    if (top < clip.top) {
        v0 += (clip.top - top) / ctx.scale_y;
        top = clip.top;
    }
    if (right > clip.right) {
        u1 -= (right - clip.right) / ctx.scale_x;
        right = clip.right;
    }
    if (bottom > clip.bottom) {
        v1 -= (bottom - clip.bottom) / ctx.scale_y;
        bottom = clip.bottom;
    }
    // Unscaled glyphs go on whole pixels so that one texel lands on one pixel.
    if (ctx.scale_x == 1.0f && ctx.scale_y == 1.0f) {
        left = std::trunc(left);
        top = std::trunc(top);
        right = std::trunc(right);
        bottom = std::trunc(bottom);
    }
    const bool filtered = ctx.transform || ctx.scale_x != 1.0f || ctx.scale_y != 1.0f;
    const float angle = filtered && ctx.transform ? ctx.transform->angle : 0.0f;
    // Has to come before any vertex is added, and before `first` is read below, because it may
    // flush and empty the run.
    const HRESULT joined = JoinGlyphRun(texture, filtered, ctx.count);
    const RectF source{u0, v0, u1, v1};
    // The common case of one copy without an offset leaves the corner work to ScreenQuadOfRect.
    if (ctx.count == 1 && ctx.offsets[0].x == 0 && ctx.offsets[0].y == 0) {
        TexturedScreenVertex corners[4];
        ScreenQuadOfRect(texture, {left, top, right, bottom}, &source, ctx.colour, angle, corners);
        AddStripQuad(corners);
        return joined;
    }

    // Every offset in one indexed draw.
    float tu0 = u0, tu1 = u1, tv0 = v0, tv1 = v1;
    // The source is in pixels of the original image, while the texture may hold it at another
    // size. With an image width of 100, a content width of 64 and a texture width of 64, u = 50
    // becomes 32 and then 0.5.
    if (texture->content_width != texture->image_width && texture->image_width) {
        const float k = static_cast<float>(texture->content_width) / static_cast<float>(texture->image_width);
        tu0 *= k;
        tu1 *= k;
    }
    if (texture->content_height != texture->image_height && texture->image_height) {
        const float k =
            static_cast<float>(texture->content_height) / static_cast<float>(texture->image_height);
        tv0 *= k;
        tv1 *= k;
    }
    const float tw = texture->width ? static_cast<float>(texture->width) : 1.0f;
    const float th = texture->height ? static_cast<float>(texture->height) : 1.0f;
    tu0 /= tw;
    tu1 /= tw;
    tv0 /= th;
    tv1 /= th;
    using Vertex = TexturedScreenVertex;
    glyph_run_t& run = PendingGlyphRun();
    const size_t first = run.vertices.size();
    run.vertices.resize(first + size_t{ctx.count} * 4);
    // Taken after the resize, which may move the storage; the vector must not grow again while
    // this pointer is in use.
    Vertex* vertices = run.vertices.data() + first;
    d3d::Matrix rotation;
    if (angle != 0) {
        d3d::MatrixRotationZ(&rotation, angle);
    }
    for (uint32_t q = 0; q < ctx.count; ++q) {
        const float ox = ctx.offsets[q].x, oy = ctx.offsets[q].y;
        Vertex* v = vertices + size_t{q} * 4;
        // Direct3D 9 has pixel centres at whole coordinates, so corners move by half a pixel to
        // line texels up with pixels. The positions are already in screen space, with a reciprocal
        // w of 1.
        v[0] = {left + ox - 0.5f, top + oy - 0.5f, D3D_ScreenZ, 1.0f, ctx.colour, tu0, tv0};
        v[1] = {right + ox - 0.5f, top + oy - 0.5f, D3D_ScreenZ, 1.0f, ctx.colour, tu1, tv0};
        v[2] = {left + ox - 0.5f, bottom + oy - 0.5f, D3D_ScreenZ, 1.0f, ctx.colour, tu0, tv1};
        v[3] = {right + ox - 0.5f, bottom + oy - 0.5f, D3D_ScreenZ, 1.0f, ctx.colour, tu1, tv1};
        if (angle != 0) {
            // The centre is midway between opposite corners, with the half pixel added back:
            // corners at 9.5 and 19.5 give 15. Each copy turns about its own centre, so the
            // offsets themselves are not rotated.
            const float cx = (v[0].x + v[3].x) * 0.5f + 0.5f, cy = (v[0].y + v[3].y) * 0.5f + 0.5f;
            d3d::Matrix to, back;
            d3d::MatrixTranslation(&to, -cx, -cy, 0);
            d3d::MatrixTranslation(&back, cx, cy, 0);
            // Direct3D multiplies row vectors from the left, so this reads in order: move the
            // centre to the origin, rotate, move back.
            d3d::Vec2TransformCoordArray(v, sizeof(Vertex), v, sizeof(Vertex), to * rotation * back, 4);
        }
    }
    // The corners lie top left, top right, bottom left, bottom right, so 0, 1, 3 and 3, 2, 0 are
    // two triangles with the same winding that share the diagonal from 0 to 3.
    for (uint32_t q = 0; q < ctx.count; ++q)
        for (uint16_t k : {0, 1, 3, 3, 2, 0}) run.indices.push_back(static_cast<uint16_t>(first + 4 * q + k));
    return joined;
}

// The cell of a code, rendered when it is not cached yet; -1 without a glyph cache.
int LookUpCell(D3DFont::SSharedObject& so, uint32_t code) {
    if (!so.has_glyph_cache()) return -1;
    const int cell = so.FindCell(code);
    if (cell >= 0) return cell;
    // Rendering a glyph may take the cell of one still waiting to be drawn.
    FlushGlyphRun();
    return D3DFont::RenderGlyph(so, code);
}

HRESULT DrawCachedGlyph(D3DFont::SSharedObject& so, uint32_t code, float x, float y, const DrawContext& ctx,
                        float* advance) {
    const int cell = LookUpCell(so, code);
    // A character without a cell is left out with zero advance and no error, so the rest of the
    // text is still drawn.
    if (cell < 0) {
        if (advance) *advance = 0;
        return S_OK;
    }
    const D3DFont::GlyphCell& c = so.cells[static_cast<size_t>(cell)];
    if (advance) *advance = c.advance;
    return DrawGlyphQuads(x, y, ctx, so.glyphTexture, static_cast<float>(c.source.left),
                          static_cast<float>(c.source.top), static_cast<float>(c.source.right),
                          static_cast<float>(c.source.bottom));
}

// This range is also what makes `code - 0x20` a usable index into the ASCII rectangles, from 0 to
// 94.
bool IsAscii(uint32_t n, uint32_t code) {
    return n == 1 && code >= 0x20 && code <= 0x7E;
}

// One character to draw or measure, after an optional backslash.
struct TextChar {
    uint32_t n = 0, code = 0;
    bool ascii = false, mark = false;
};
// Reads the character at p (false at a backslash that ends the text).
bool NextChar(const char*& p, const char* end, uint32_t draw_flags, TextChar* out) {
    // A backslash makes the next character plain text, so `\[` shows a bracket. Two-byte
    // characters are read whole, so a trail byte equal to a backslash is not taken for one.
    if (*p == '\\' && ++p >= end) return false;
    out->n = CharLength(p, end);
    out->code = CharCode(p, out->n);
    p += out->n;
    out->ascii = IsAscii(out->n, out->code);
    out->mark = out->n == 2 && (draw_flags & kFontSoundMarks) &&
                (out->code == kVoicedMark || out->code == kSemiVoicedMark);
    return true;
}

// The handle's icon sheet, else the default one; null when it has no picture.
std::shared_ptr<const D3DFont_UserIcon> SheetOf(const std::shared_ptr<D3DFont_UserIcon>& own) {
    // A sheet of the handle's own wins even without a picture; the result is then null, not the
    // default sheet. The returned pointer keeps the sheet alive while it is drawn, even if the
    // default is replaced.
    std::shared_ptr<const D3DFont_UserIcon> sheet = own;
    if (!sheet) sheet = DefaultIconSheet();
    return sheet && sheet->texture ? sheet : nullptr;
}

}  // namespace

// ---- mark-up helpers --------------------------------------------------------------------------------

char SkipMarkupNumber(const char** cursor, const char* end) {
    // Starts on the character before the number ('<', ':' or ','), steps over it, an optional sign
    // and the digits, and returns the character it stopped at, or 0 at the end of the text.
    const char* p = *cursor;
    if (p < end) ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    while (p < end && std::isdigit(static_cast<unsigned char>(*p))) ++p;
    *cursor = p;
    return p < end ? *p : 0;
}

// Unlike SkipMarkupNumber, starts on the number itself. From `-45:` it returns -45 and leaves the
// cursor on the ':'. Without digits the value is 0.
float ParseMarkupNumber(const char** cursor, const char* end) {
    const char* p = *cursor;
    if (p >= end || *p == 0) return 0;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    float value = 0;
    while (p < end && std::isdigit(static_cast<unsigned char>(*p)))
        value = value * 10 + static_cast<float>(*p++ - '0');
    *cursor = p;
    return negative ? -value : value;
}

// Starts on the opening bracket and leaves the cursor after the character that ended the number,
// so `[ff8000]` gives 0xFF8000 and is used up whole. Empty brackets give 0.
uint32_t ParseMarkupHex(const char** cursor, const char* end) {
    const char* p = *cursor + 1;
    uint32_t value = 0;
    while (p < end && *p != ']' && *p != '}' && std::isalnum(static_cast<unsigned char>(*p))) {
        const int c = std::tolower(static_cast<unsigned char>(*p++));
        // 87 is 'a' minus 10, so 'a' (97) counts as 10; tolower has already folded capitals.
        value = (value << 4) + static_cast<uint32_t>(std::isdigit(c) ? c - '0' : c - 87);
    }
    if (p < end) ++p;
    *cursor = p;
    return value;
}

uint32_t MarkupColour(uint32_t value, uint32_t default_colour) {
    // Zero stands for the default colour. A value of up to six digits has no alpha and is made
    // opaque, then the default's alpha scales it: 0xFF8000 with a default of 0x80FFFFFF gives
    // 0x80FF8000. Faded text therefore stays faded when it changes colour.
    if (value == 0) return default_colour;
    if (value < 0x1000000u) value |= 0xFF000000u;
    const uint32_t alpha = (value >> 24) * (default_colour >> 24) / 255;
    return (value & 0xFFFFFFu) | alpha << 24;
}

uint32_t MarkupIconColor(uint32_t colour, bool grey) {
    const uint32_t alpha = colour >> 24;
    // White leaves the icon's own colours as they are; only the text's alpha carries over.
    if (!grey) return alpha << 24 | 0xFFFFFFu;
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    // Halfway between the strongest and weakest channel: 0xFF204060 has 96 and 32, which gives 64
    // and so 0xFF404040. The multiplication copies the level into all three channels.
    const uint32_t l = (std::max({r, g, b}) + std::min({r, g, b})) / 2;
    return alpha << 24 | l * 0x010101u;
}

// ---- drawing ------------------------------------------------------------------------------------------

int32_t D3DFont::DrawShift() const {
    if (!shared) return 0;
    const SSharedObject& so = *shared;
    int32_t shift = so.baselineOffset;
    // The product is cut to whole pixels: a height of 20 with a ratio of 0.5 adds 10.
    if (so.desc.offsetRatio != 0)
        shift += static_cast<int32_t>(static_cast<float>(so.desc.lf.lfHeight) * so.desc.offsetRatio);
    return shift;
}

HRESULT D3DFont::Draw(int32_t x, int32_t y, const FontOffset* offsets, uint32_t count, const char* begin,
                      const char* end) {
    static const FontOffset kOrigin{};
    // Without offsets the text is drawn once, in place; the glyph code relies on at least one
    // entry.
    if (!offsets || count == 0) {
        offsets = &kOrigin;
        count = 1;
    }
    if (!shared) return E_FAIL;
    SSharedObject& so = *shared;
    // The pending colour serves one draw, with 0 meaning none is set. It is cleared before the
    // device checks, so a draw that fails there uses it up too.
    uint32_t current = pendingColor ? pendingColor : defaultColor;
    pendingColor = 0;
    currentColor = current;
    y += DrawShift();

    d3d::Device* device = D3DDevice();
    if (!device) return E_FAIL;
    std::shared_ptr<d3d::Surface> target;
    HRESULT r = device->GetRenderTarget(0, &target);
    if (d3d::Failed(r) || !target) {
        if (!d3d::Failed(r)) r = E_FAIL;
        LogGraphicsFailure("D3DFont::Draw", r);
        return r;
    }
    // The target's size is the clip rectangle for the glyphs.
    const int32_t target_w = static_cast<int32_t>(target->width()),
                  target_h = static_cast<int32_t>(target->height());
    if (x > target_w || y > target_h) return S_OK;

    const bool grey = (drawFlags & kFontGreyIcons) != 0;
    uint32_t icon_colour = MarkupIconColor(current, grey);
    float pen_x = static_cast<float>(x), pen_y = static_cast<float>(y);
    GlyphTransform transform;
    bool transformed = false;
    const bool proportional = (so.desc.flags & kFontProportional) != 0;
    const bool ansi = so.desc.lf.lfCharSet == kAnsiCharset;
    // The space's rectangle in the ASCII table gives the line height.
    const float line_step = static_cast<float>(so.ascii[0].bottom - so.ascii[0].top);
    // Built afresh for each character, since mark-up changes the colour and the transform along
    // the way.
    auto context = [&]() {
        return DrawContext{offsets,
                           count,
                           current,
                           scaleX,
                           scaleY,
                           RectF{0, 0, static_cast<float>(target_w), static_cast<float>(target_h)},
                           transformed ? &transform : nullptr};
    };

    const char* p = begin;
    r = S_OK;
    while (p < end && d3d::Succeeded(r)) {
        const char c = *p;
        // A zero byte is skipped and does not end the text; only `end` does.
        if (c == 0) {
            ++p;
            continue;
        }
        if (IsLineBreak(c)) {
            p = SkipLineBreak(p, end);
            pen_x = static_cast<float>(x);
            pen_y += line_step * scaleY;
            continue;
        }
        if (c == '<' && (drawFlags & kFontTransforms)) {
            // `<>` ends the current transform. Otherwise it stays in force, across line breaks
            // too, until the next one replaces it.
            if (p + 1 < end && p[1] == '>') {
                transformed = false;
                transform = {};
                p += 2;
                continue;
            }
            ++p;
            transform = {};
            transform.angle = ParseMarkupNumber(&p, end) * kDegrees;
            // Shifts are in hundredths of the font height. With height 20, `<30:10,-5>` turns by
            // 30 degrees and moves by 2 and -1 pixels. A single number is the vertical shift, so
            // `<0:10>` moves by 2 vertically.
            const float unit = static_cast<float>(so.desc.lf.lfHeight) / 100.0f;
            if (p < end && *p == ':') {
                ++p;
                const float first = ParseMarkupNumber(&p, end);
                if (p < end && *p == ',') {
                    ++p;
                    transform.dx = first * unit;
                    transform.dy = ParseMarkupNumber(&p, end) * unit;
                } else {
                    transform.dy = first * unit;
                }
            }
            if (p < end) ++p;
            transformed = true;
            continue;
        }
        if (c == '[') {
            const bool reset = p + 1 < end && p[1] == ']';
            // Parsed even when colours are ignored, so that the mark-up never shows as text.
            // Colours do not nest: each is worked out against the default colour, and `[]` returns
            // to that default but leaves the icon tint as it was.
            const uint32_t value = ParseMarkupHex(&p, end);
            current =
                (drawFlags & kFontIgnoreColours) || reset ? defaultColor : MarkupColour(value, defaultColor);
            currentColor = current;
            if (!reset) icon_colour = MarkupIconColor(current, grey);
            continue;
        }
        if (c == '{') {
            const int32_t index = static_cast<int32_t>(ParseMarkupHex(&p, end));
            const auto sheet = SheetOf(iconSheet);
            // Without a sheet the mark-up takes no space, whereas kFontNoIcons only hides the
            // picture and still moves the pen.
            if (!sheet) continue;
            if (!(drawFlags & kFontNoIcons)) {
                FlushGlyphRun();  // the icon goes over the glyphs before it
                // The icon is a square centred in the character cell: in a 24 by 20 cell it is 20
                // wide and starts 2 pixels in. Adding 0.5 before floor rounds to whole pixels.
                const float size = static_cast<float>(std::min(so.cellWidth, so.cellHeight));
                const bool at_offsets = (drawFlags & kFontIconsAtOffsets) != 0;
                const float extra = at_offsets ? 0.85f * static_cast<float>(so.baselineOffset) : 0.0f;
                for (uint32_t i = 0; i < (at_offsets ? count : 1u); ++i) {
                    const float ox = at_offsets ? offsets[i].x : 0.0f, oy = at_offsets ? offsets[i].y : 0.0f;
                    const float left =
                        std::floor((static_cast<float>(so.cellWidth) - size) * 0.5f + pen_x + ox + 0.5f);
                    const float top = std::floor((static_cast<float>(so.cellHeight) - size) * 0.5f + pen_y +
                                                 extra + oy + 0.5f);
                    sheet->Draw({left, top, left + size * scaleX, top + size * scaleY}, index, icon_colour);
                }
            }
            if (so.cellWidth > 0) pen_x += static_cast<float>(so.cellWidth) * scaleX;
            continue;
        }
        TextChar ch;
        // A lone backslash at the end stops the loop, but the flush below still draws what came
        // before.
        if (!NextChar(p, end, drawFlags, &ch)) break;
        const uint32_t n = ch.n, code = ch.code;
        const bool ascii = ch.ascii, mark = ch.mark;
        const DrawContext ctx = context();
        float advance = 0;
        auto draw_atlas = [&]() {
            const d3d::Rect& e = so.ascii[code - 0x20];
            return DrawGlyphQuads(pen_x, pen_y, ctx, so.atlas, static_cast<float>(e.left),
                                  static_cast<float>(e.top), static_cast<float>(e.right),
                                  static_cast<float>(e.bottom));
        };
        if (proportional) {
            if (so.atlas && ascii) {
                r = draw_atlas();
                // The table's rectangles are 2 pixels wider than the advance, so a 12 pixel entry
                // moves the pen by 10.
                advance = static_cast<float>(so.ascii[code - 0x20].right - so.ascii[code - 0x20].left - 2);
            } else {
                float draw_x = pen_x;
                if (mark) {
                    // A sound mark goes over the character before it. The pen steps back by the
                    // mark's own width and the normal advance brings it forward again, so the mark
                    // takes no room. With width 20 at pen 100 and scale 1, it is drawn at 95 while
                    // the pen goes to 80 and back to 100.
                    const int cell = LookUpCell(so, code);
                    const float own = cell >= 0 ? so.cells[static_cast<size_t>(cell)].advance : 0.0f;
                    draw_x = pen_x - own * scaleX * 25 / 100;
                    pen_x -= own * scaleX;
                }
                r = DrawCachedGlyph(so, code, draw_x, pen_y, ctx, &advance);
            }
        } else if (n == 1) {
            if (so.atlas && ascii)
                r = draw_atlas();
            else
                r = DrawCachedGlyph(so, code, pen_x, pen_y, ctx, nullptr);
            // In a fixed-width font a one-byte character takes half a cell, except that ASCII in
            // an ANSI font uses the widths from the table.
            advance = ascii && ansi
                          ? static_cast<float>(so.ascii[code - 0x20].right - so.ascii[code - 0x20].left - 2)
                          : static_cast<float>(so.cellWidth / 2);
        } else {
            if (!ansi) {
                float draw_x = pen_x;
                if (mark) {
                    draw_x = pen_x - static_cast<float>(so.cellWidth) * scaleX * 25 / 100;
                    pen_x -= static_cast<float>(so.cellWidth) * scaleX;
                }
                r = DrawCachedGlyph(so, code, draw_x, pen_y, ctx, nullptr);
            }
            advance = static_cast<float>(so.cellWidth);
        }
        if (advance > 0) pen_x += advance * scaleX;
    }
    // Runs after an error as well, so no quads of this font stay behind for a later draw. The
    // first error is the one returned.
    const HRESULT flushed = FlushGlyphRun();
    if (d3d::Succeeded(r)) r = flushed;
    if (d3d::Failed(r)) WriteLogLine("%s: %s", "D3DFont::Draw", HResultText(r));
    return r;
}

// Works in unscaled pixels: scaleX, scaleY and DrawShift do not enter, so a caller who scales the
// text must scale the result. Transforms are skipped and do not widen the box.
void D3DFont::Measure(const char* begin, const char* end, int32_t* width_out, int32_t* height_out) {
    int32_t width = 0, height = 0, line_height = 0;
    float pen_x = 0;
    if (!shared) {
        *width_out = *height_out = 0;
        return;
    }
    SSharedObject& so = *shared;
    const int32_t space_height = so.ascii[0].bottom - so.ascii[0].top;
    const bool proportional = (so.desc.flags & kFontProportional) != 0;
    const bool ansi = so.desc.lf.lfCharSet == kAnsiCharset;
    const char* p = begin;
    while (p < end) {
        const char c = *p;
        float slack = 0;
        if (c == 0) {
            ++p;
            continue;
        }
        if (IsLineBreak(c)) {
            p = SkipLineBreak(p, end);
            pen_x = 0;
            line_height = 0;
            continue;
        }
        if (c == '<' && (drawFlags & kFontTransforms)) {
            p = SkipTransform(p, end);
            continue;
        }
        if (c == '[') {
            ParseMarkupHex(&p, end);
            continue;
        }
        if (c == '{') {
            ParseMarkupHex(&p, end);
            // Icons count only when the handle asks for it, and only when there is a sheet to draw
            // them from.
            if (!(drawFlags & kFontMeasureIcons)) continue;
            if (!SheetOf(iconSheet)) continue;
            pen_x += static_cast<float>(so.cellWidth);
        } else {
            TextChar ch;
            if (!NextChar(p, end, drawFlags, &ch)) break;
            const uint32_t n = ch.n, code = ch.code;
            const bool ascii = ch.ascii, mark = ch.mark;
            if (mark) {
                // takes no width
            } else if (proportional) {
                if (ascii && so.atlas) {
                    pen_x += static_cast<float>(so.ascii[code - 0x20].right - so.ascii[code - 0x20].left - 2);
                    // The last glyph's picture reaches 2 pixels past its advance. Three entries of
                    // 12 pixels move the pen to 30, but the width is 32.
                    slack = 2;
                } else {
                    // Measuring needs the real advance, so it may render the glyph into the cache,
                    // which also flushes pending quads.
                    const int cell = LookUpCell(so, code);
                    if (cell >= 0) pen_x += so.cells[static_cast<size_t>(cell)].advance;
                }
            } else if (n == 2) {
                pen_x += static_cast<float>(so.cellWidth);
            } else if (ascii && ansi) {
                pen_x += static_cast<float>(so.ascii[code - 0x20].right - so.ascii[code - 0x20].left - 2);
                slack = 2;
            } else {
                pen_x += static_cast<float>(so.cellWidth / 2);
            }
        }
        // The widest line wins, since pen_x starts again at 0 after each break.
        width = std::max(width, static_cast<int32_t>(pen_x + slack));
        // The first character of a line adds the line's height and later ones find it already
        // counted; a break sets it back to 0. Two lines of height 20 give 40.
        if (space_height > line_height) {
            height += space_height - line_height;
            line_height = space_height;
        }
    }
    *width_out = width;
    *height_out = height;
}
