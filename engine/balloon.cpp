/*
 * Draws speech balloons: a frame of nine stretched tiles, a tail towards an anchor point, and
 * either text or content drawn by a callback. The two Create functions load the frame, work out
 * the size and let Place position the rectangle around the anchor. Constructor and destructor keep
 * a shared list of living balloons, which DrawAll walks. Draw marks a balloon as drawn, so DrawAll
 * passes over it until ClearDrawnFlags is called. During Draw the rectangle may be shifted into
 * the viewport, but the placed one is put back afterwards.
 */
#include "engine/balloon.h"

#include <algorithm>
#include <vector>

#include "graphics/d3d_font.h"
#include "graphics/font_faces.h"
#include "graphics/render_scopes.h"
#include "graphics/settings.h"
#include "olib/file_ids.h"

namespace {

namespace rs = d3d::rs;
using quenlow::graphic::scoped_render_state_t;
using quenlow::graphic::scoped_sampler_state_t;

// Holds plain pointers and owns nothing. New balloons go to the end, so DrawAll paints later ones
// over earlier ones.
std::list<CBalloon*>& Balloons() {
    static std::list<CBalloon*> list;
    return list;
}

// The lead byte ranges of Shift-JIS. A trail byte can equal an ASCII character: in 0x81 0x5B the
// second byte is also "[".
bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool IsBreak(char c, bool newline_only) {
    return c == '\n' || (!newline_only && c == '/');
}

enum class piece_kind { visible, tag, line_break };

// Walks the text character by character: two-byte characters are taken whole, so
// that a trail byte is never read as "[" or "/"; bytes from "[" to "]" are a colour
// tag; "\n" and, unless `newline_only`, "/" break the line.
template <class F>
void WalkText(const std::string& text, bool newline_only, F&& fn) {
    bool in_tag = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A lead byte that ends the text has no partner and is taken as a single byte, so the walk
        // stays inside the string.
        const size_t n = IsLeadByte(c) && i + 1 < text.size() ? 2 : 1;
        // Inside a tag nothing breaks the line, and a "[" that is never closed turns the rest of
        // the text into tag.
        if (in_tag) {
            if (n == 1 && c == ']') in_tag = false;
            fn(i, n, piece_kind::tag);
        } else if (n == 1 && c == '[') {
            in_tag = true;
            fn(i, n, piece_kind::tag);
        } else {
            fn(i, n,
               n == 1 && IsBreak(static_cast<char>(c), newline_only) ? piece_kind::line_break
                                                                     : piece_kind::visible);
        }
        // The loop adds 1 itself, so only the second byte of a pair is skipped here.
        i += n - 1;
    }
}

// The text without colour tags and line breaks.
std::string Visible(const std::string& text, bool newline_only) {
    std::string out;
    WalkText(text, newline_only, [&](size_t i, size_t n, piece_kind kind) {
        if (kind == piece_kind::visible) out.append(text, i, n);
    });
    return out;
}

// The pieces of text between line breaks, empty pieces left out.
std::vector<std::string> Pieces(const std::string& text, bool newline_only) {
    std::vector<std::string> pieces;
    std::string piece;
    WalkText(text, newline_only, [&](size_t i, size_t n, piece_kind kind) {
        // Tags stay in the piece, so they reach the font's Draw call along with the text.
        if (kind != piece_kind::line_break) {
            piece.append(text, i, n);
        } else if (!piece.empty()) {
            pieces.push_back(std::move(piece));
            // A moved-from string has an unspecified value; clearing it makes it fit for the next
            // piece.
            piece.clear();
        }
    });
    // The last piece has no break after it and is added here.
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

int32_t ScreenTextHeight() {
    // Truncated to whole pixels: a scale of 1.5 gives 37, not 37.5.
    return static_cast<int32_t>(25.0 * quenlow::graphic::settings::screen_scale);
}

// Draws the piece up to three times: a black shadow one pixel down and right, the text, and the
// text again at a quarter of its alpha to make it denser. Black text gets no shadow. Alpha 255
// gives 63 for the last pass; below 4 the quarter would be 0, so that pass is left out.
void DrawPiece(D3DFont* font, int32_t x, int32_t y, const std::string& piece, uint32_t colour) {
    const char* b = piece.data();
    const char* e = b + piece.size();
    const auto draw = [&](int32_t px, int32_t py, uint32_t c) {
        font->defaultColor = c;
        font->pendingColor = 0;
        font->Draw(px, py, nullptr, 0, b, e);
    };
    if (colour != 0xFF000000u) draw(x + 1, y + 1, 0xFF000000u);
    draw(x, y, colour);
    const uint32_t alpha = colour >> 24;
    if (alpha >= 4) draw(x, y, ((alpha >> 2) << 24) | (colour & 0x00FFFFFFu));
}

}  // namespace

void CountBalloonLines(const std::string& text, bool newline_only, int32_t* longest, int32_t* lines) {
    int32_t best = 0, count = 1, current = 0;
    WalkText(text, newline_only, [&](size_t, size_t n, piece_kind kind) {
        if (kind == piece_kind::visible) {
            current += static_cast<int32_t>(n);
        } else if (kind == piece_kind::line_break) {
            best = std::max(best, current);
            current = 0;
            ++count;
        }
    });
    *longest = std::max(best, current);
    *lines = count;
}

CBalloon::CBalloon() {
    Balloons().push_back(this);
}

// The balloon leaves the list before its callback hears of the end, so a callback that reads
// List() no longer finds it there.
CBalloon::~CBalloon() {
    if (font) font->Release();
    font = nullptr;
    Balloons().remove(this);
    if (callback) callback(this, kEventDestroyed, nullptr, user);
}

const std::list<CBalloon*>& CBalloon::List() {
    return Balloons();
}

// The frame texture is a sheet of 4 by 4 tiles; an image 64 pixels wide has tiles of 16. Without a
// frame the size is 0.
int32_t CBalloon::tile_width() const {
    return frame ? static_cast<int32_t>(frame->image_width / 4) : 0;
}

int32_t CBalloon::tile_height() const {
    return frame ? static_cast<int32_t>(frame->image_height / 4) : 0;
}

bool CBalloon::LoadFrame() {
    const char* path = GetDataPathA(g_data_file_table, 18, "balloon");
    D3DTexture* t = nullptr;
    if (d3d::Failed(D3DTexture::NewFromFile(path, 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &t)) ||
        !t) {
        if (t) t->Release();
        return false;
    }
    // The reference from NewFromFile passes to `frame`, so it is not released here.
    frame = TextureRef::Adopt(t);
    return true;
}

std::unique_ptr<CBalloon> CBalloon::CreateText(int32_t x, int32_t y, const char* text, const char* title,
                                               bool newline_only_flag) {
    std::unique_ptr<CBalloon> b(new CBalloon());
    if (!b->LoadFrame()) return nullptr;
    // A copy, so that weight and height can change without touching the shared preset.
    FontDesc desc = FacePresets()[1].records[0];
    desc.lf.lfWeight = 700;
    desc.lf.lfHeight = ScreenTextHeight();
    D3DFont* font = nullptr;
    if (d3d::Failed(D3DFont::New(&font, &desc, 0)) || !font) {
        if (font) font->Release();
        return nullptr;
    }
    b->font = font;
    b->newline_only = newline_only_flag ? 1 : 0;
    b->text = text ? text : "";
    if (title) b->title = title;
    // For a text balloon content_width is a byte count and content_height a line count;
    // CreateCustom stores its content's size in the same fields.
    CountBalloonLines(b->text, newline_only_flag, &b->content_width, &b->content_height);
    b->anchor_x = x;
    b->anchor_y = y;
    b->flags = 0;

    // The longest line's byte count is at most the stripped copy's length, so the
    // measured range stays inside it.
    const std::string visible = Visible(b->text, newline_only_flag);
    const size_t n = std::min(visible.size(), static_cast<size_t>(b->content_width));
    int32_t width = 0, height = 0;
    font->Measure(visible.data(), visible.data() + n, &width, &height);
    // Text that measures no height, as an empty one may, still needs rows, so the font's own
    // height stands in.
    if (height <= 0) height = std::abs(desc.lf.lfHeight);
    b->line_height = static_cast<int32_t>(height * 1.2);
    const int32_t W = b->tile_width(), T = b->tile_height();
    const int32_t lines = b->content_height + (b->title.empty() ? 0 : 1);
    b->left = 0;
    b->top = 0;
    b->right = width + 2 * W + (b->icon ? 4 * W : 0);
    // One row per line, plus one for a title, and a tile of border above and below: 2 rows of 30
    // with tiles of 16 give 92.
    b->bottom = lines * b->line_height + 2 * T;
    // Place reads the size from the four edges, so they must be set first.
    b->Place();
    b->alive = 1;
    b->callback = nullptr;
    return b;
}

std::unique_ptr<CBalloon> CBalloon::CreateCustom(int32_t x, int32_t y, int32_t content_w, int32_t content_h,
                                                 callback_t cb, uintptr_t user_value, uint32_t flags_value) {
    std::unique_ptr<CBalloon> b(new CBalloon());
    if (!b->LoadFrame()) return nullptr;
    b->anchor_x = x;
    b->anchor_y = y;
    b->content_width = content_w;
    b->content_height = content_h;
    b->flags = flags_value;
    b->line_height = 1;
    const int32_t W = b->tile_width(), T = b->tile_height();
    b->right = content_w + 2 * W;
    b->bottom = content_h + ((flags_value & kCentredOnAnchor) ? 2 : 3) * T;
    b->Place();
    b->alive = 1;
    b->callback = cb;
    b->user = user_value;
    if (cb && cb(b.get(), kEventCreated, nullptr, user_value) != 0) {
        b->callback = nullptr;  // refused: no destroy event for a balloon never made
        return nullptr;
    }
    return b;
}

// Keeps width and height and moves the rectangle to the anchor: centred on it, below it when the
// anchor is nearer the top than the balloon is high, otherwise above it. With h = 92, T = 16 and a
// tail, anchor_y = 300 gives top 192 and bottom 284, which leaves one tile for the tail; anchor_y
// = 50 with line_height 30 gives top 80.
void CBalloon::Place() {
    const int32_t w = right - left, h = bottom - top;
    const int32_t T = tile_height();
    left = anchor_x - w / 2;
    right = left + w;
    if (flags & kCentredOnAnchor) {
        top = anchor_y - h / 2;
    } else if (anchor_y < h) {
        top = no_tail ? anchor_y + T + line_height + T : anchor_y + line_height;
    } else {
        top = no_tail ? anchor_y - h + T : anchor_y - h - T;
    }
    bottom = top + h;
}

void CBalloon::ClearDrawnFlags() {
    for (CBalloon* b : Balloons()) b->flags &= ~kDrawn;
}

void CBalloon::Draw() {
    // Set before the callback is asked, so a balloon whose callback declines the drawing also
    // counts as drawn.
    flags |= kDrawn;
    if (callback && callback(this, kEventBeforeDraw, nullptr, user) != 0) return;
    d3d::Device* device = D3DDevice();
    if (!device) return;
    // Taken after the callback, so a move made there lasts, while the viewport shift below is
    // undone at the end.
    const int32_t saved[4] = {left, top, right, bottom};
    {
        scoped_sampler_state_t au(0, d3d::ss::kAddressU, d3d::address::kWrap);
        scoped_sampler_state_t av(0, d3d::ss::kAddressV, d3d::address::kWrap);
        scoped_sampler_state_t mn(0, d3d::ss::kMinFilter, d3d::filter::kPoint);
        scoped_sampler_state_t mg(0, d3d::ss::kMagFilter, d3d::filter::kPoint);
        scoped_render_state_t ab(rs::kAlphaBlendEnable, 1);
        scoped_render_state_t sb(rs::kSrcBlend, d3d::blend::kSrcAlpha);
        scoped_render_state_t db(rs::kDestBlend, d3d::blend::kInvSrcAlpha);

        if (!(flags & kNotClamped)) {
            d3d::Viewport vp;
            if (d3d::Succeeded(device->GetViewport(&vp))) {
                const int32_t vl = static_cast<int32_t>(vp.x), vt = static_cast<int32_t>(vp.y);
                const int32_t vr = vl + static_cast<int32_t>(vp.width),
                              vb = vt + static_cast<int32_t>(vp.height);
                const auto shift_x = [&](int32_t d) { left += d, right += d; };
                const auto shift_y = [&](int32_t d) { top += d, bottom += d; };
                // The right and bottom edges are corrected last and win when the balloon is too
                // large: 700 wide in a viewport from 0 to 640, it ends up from -60 to 640.
                if (left < vl) shift_x(vl - left);
                if (right > vr) shift_x(vr - right);
                if (top < vt) shift_y(vt - top);
                if (bottom > vb) shift_y(vb - bottom);
            }
        }
        const float W = static_cast<float>(tile_width()), T = static_cast<float>(tile_height());
        const float l = static_cast<float>(left), t = static_cast<float>(top), r = static_cast<float>(right),
                    b = static_cast<float>(bottom);
        D3DTexture* tex = frame.get();
        const auto tile = [&](float dl, float dt, float dr, float db2, float col, float row, float rows = 1) {
            // Column and row count tiles in the sheet. The corners keep their size; the edges and
            // the middle are stretched to fill the rest.
            const RectF src{col * W, row * T, (col + 1) * W, (row + rows) * T};
            D3DTexture::DrawRectF(tex, RectF{dl, dt, dr, db2}, &src, tint, 0.0f);
        };
        if (tex && !(flags & kNoTiles)) {
            tile(l, t, l + W, t + T, 0, 0);
            tile(r - W, t, r, t + T, 2, 0);
            tile(r - W, b - T, r, b, 2, 2);
            tile(l, b - T, l + W, b, 0, 2);
            tile(l + W, t, r - W, t + T, 1, 0);
            tile(l + W, b - T, r - W, b, 1, 2);
            tile(l, t + T, l + W, b - T, 0, 1);
            tile(r - W, t + T, r, b - T, 2, 1);
            tile(l + W, t + T, r - W, b - T, 1, 1);
        }
        if (tex && !no_tail) {
            // Decided after the viewport shift, so the tail follows the balloon's real position.
            // kTailAlwaysUp takes precedence over kTailNeverUp.
            const bool up = (flags & kTailAlwaysUp) || (!(flags & kTailNeverUp) && anchor_y < top);
            // Taken from the anchor and not from the shifted rectangle, so the tail still points
            // at its target.
            const float x0 = static_cast<float>(anchor_x) - W / 2;
            RectF src{3 * W, 0, 4 * W, 2 * T};
            float y0 = b - T;
            if (up) {
                // Swapping the source edges turns the tail upside down.
                std::swap(src.top, src.bottom);
                y0 = t - (T + 1);
            }
            D3DTexture::DrawRectF(tex, RectF{x0, y0, x0 + W, y0 + 2 * T}, &src, tint, 0.0f);
        }
    }
    // The top left corner of the content, inside the border and to the right of the icon's four
    // tiles. It includes the viewport shift, so an after-draw callback can place its content by it
    // although the rectangle has been put back by then.
    origin_t origin{left + tile_width() * (icon ? 5 : 1), top + tile_height()};
    {
        scoped_render_state_t z(rs::kZEnable, 0), zw(rs::kZWriteEnable, 0);
        scoped_render_state_t at(rs::kAlphaTestEnable, 1), af(rs::kAlphaFunc, d3d::cmp::kGreater),
            ar(rs::kAlphaRef, 0);
        scoped_sampler_state_t au(0, d3d::ss::kAddressU, d3d::address::kClamp);
        scoped_sampler_state_t av(0, d3d::ss::kAddressV, d3d::address::kClamp);
        if (text_visible >= 0 && font) {
            int32_t y = origin.y;
            if (!title.empty()) {
                DrawPiece(font, origin.x, y, title, 0xFF40C0FFu);
                y += line_height;
            }
            for (const std::string& piece : Pieces(text, newline_only != 0)) {
                DrawPiece(font, origin.x, y, piece, 0xFF000000u);
                y += line_height;
            }
        }
        if (icon) {
            const float W = static_cast<float>(tile_width()), T = static_cast<float>(tile_height());
            const float x0 = static_cast<float>(left) + W;
            // The icon is four tiles high and ends 1.4 tiles above the bottom edge: with T = 16
            // that is 22 pixels.
            const float y1 = static_cast<float>(bottom - static_cast<int32_t>(1.4f * T));
            D3DTexture::DrawRectF(icon.get(), RectF{x0, y1 - 4 * T, x0 + 4 * W, y1}, nullptr, 0xFFFFFFFFu,
                                  0.0f);
        }
    }
    left = saved[0];
    top = saved[1];
    right = saved[2];
    bottom = saved[3];
    // Must stay the last step: the callback may destroy this balloon, so no member may be read
    // after it.
    if (callback) callback(this, kEventAfterDraw, &origin, user);
}

void CBalloon::DrawAll() {
    if (Balloons().empty()) return;
    {
        scoped_render_state_t z(rs::kZEnable, 0), zw(rs::kZWriteEnable, 1),
            zf(rs::kZFunc, d3d::cmp::kLessEqual);
        scoped_render_state_t at(rs::kAlphaTestEnable, 1), af(rs::kAlphaFunc, d3d::cmp::kGreaterEqual),
            ar(rs::kAlphaRef, 1);
        scoped_sampler_state_t mn(0, d3d::ss::kMinFilter, d3d::filter::kPoint);
        scoped_sampler_state_t mg(0, d3d::ss::kMagFilter, d3d::filter::kPoint);
        // A balloon's callback may destroy balloons: walk a copy and check each is alive.
        const std::vector<CBalloon*> copy(Balloons().begin(), Balloons().end());
        for (CBalloon* b : copy) {
            const auto& list = Balloons();
            // The pointer is only compared until it is found in the list; reading the flags of a
            // destroyed balloon would touch freed memory. Balloons created during the walk are not
            // in the copy and wait for a later call.
            if (std::find(list.begin(), list.end(), b) == list.end()) continue;
            if (b->flags & (kDrawn | kHidden)) continue;
            b->Draw();
        }
    }
}
