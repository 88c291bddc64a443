// The backlog view's drawing: the scene darkened, a highlight behind the selected
// entry, the four entries with the speaker's name and the lines, and a note mark on
// entries whose voices can be replayed; everything fades with the view.
#include <algorithm>
#include <cmath>

#include "graphics/d3d_app.h"
#include "graphics/d3d_font.h"
#include "graphics/render_scopes.h"
#include "graphics/sprite.h"
#include "olib/file_ids.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/message/message_fonts.h"
#include "scenario/message/speaker_voices.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/message_window.h"

namespace quenlow::scenario {

namespace backlog_view_local {

namespace g = graphic;

// The divisor turning the view's `fade`, which counts in seconds, into the 0 to 1 share that Draw
// works with.
constexpr double kFadeSeconds = 0.2;

// Fills in screen pixels, past any transform. The struct must match the FVF set below: four
// floats, then the diffuse colour. Blending is left to the caller, so the alpha in `colour` only
// counts under Draw's scoped states.
void FillRect(float left, float top, float right, float bottom, uint32_t colour) {
    d3d::Device* device = D3DDevice();
    if (!device) return;
    struct vertex_t {
        float x, y, z, rhw;
        uint32_t colour;
    };
    // Strip order: the two top corners, then the two bottom ones, so the two triangles share a
    // diagonal.
    const vertex_t v[4] = {{left, top, D3D_ScreenZ, 1.0f, colour},
                           {right, top, D3D_ScreenZ, 1.0f, colour},
                           {left, bottom, D3D_ScreenZ, 1.0f, colour},
                           {right, bottom, D3D_ScreenZ, 1.0f, colour}};
    // Without this a texture bound by an earlier draw could be mixed into the plain colour.
    device->SetTexture(0, nullptr);
    device->SetFVF(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse);
    device->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, v, sizeof(vertex_t));
}

// Truncates, then clamps, so the result fits the top byte when shifted by 24: a = 0.5 with full =
// 128 gives 64, and a negative `a` gives 0.
uint32_t Alpha(double a, double full) {
    return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(a * full), 0, 255));
}

// A line as drawn: one full-width space before it unless it opens with one or with an
// opening bracket. `shift` is how far right such a bracket stands in a proportional
// font, so that the text begins at the column an indented line's does.
std::string IndentedLine(const std::string& line, D3DFont* font, int32_t& shift) {
    static const char* const kOpening[] = {"\x81\x65", "\x81\x67", "\x81\x71", "\x81\x73",
                                           "\x81\x75", "\x81\x77", "\x81\x79", "\x81\x6B",
                                           "\x81\x69", "\x81\x6D", "\x81\x6F"};
    static const char kFullSpace[] = "\x81\x40";
    shift = 0;
    // An empty line matches neither this nor a bracket and comes back as the space alone.
    if (line.compare(0, 2, kFullSpace) == 0) return line;
    for (const char* bracket : kOpening) {
        if (line.compare(0, 2, bracket) != 0) continue;
        const FontDesc* desc = DescOf(font);
        if (desc && (desc->flags & kFontProportional)) {
            int32_t space = 0, mark = 0, h = 0;
            font->Measure(kFullSpace, kFullSpace + 2, &space, &h);
            font->Measure(bracket, bracket + 2, &mark, &h);
            // With a space 24 wide and a bracket 12 wide the shift is 12: the bracket ends at 24,
            // where an indented line's text starts. In a fixed-width font it stays 0.
            shift = space - mark;
        }
        return line;
    }
    return kFullSpace + line;
}

// Chooses between the animated sprite and the plain text mark in Draw; the first answer is kept,
// so the disk is not asked every frame.
bool VoiceSpriteExists() {
    static int known = -1;  // tested once per run
    if (known < 0) {
        const char* path = g_data_file_table ? GetDataPathA(g_data_file_table, 6, "voice") : nullptr;
        known = path && FileExistsA(path, nullptr, nullptr) ? 1 : 0;
    }
    return known == 1;
}

// The scroll buttons and the thumb, cut from "frame4": the lower half holds the down
// button (left) and the up button (right), the upper right quarter the thumb.
void DrawScrollParts(CBacklogView& v, int32_t alpha) {
    // Nothing in Draw loads the picture; this call takes the view as mutable and comes before the
    // picture is read.
    const backlog_scroll_parts_t parts = BacklogScrollParts(v);
    D3DTexture* picture = v.scroll_picture.get();
    if (!picture) return;
    // Half the picture's size, one cell. The sources below stay one pixel inside their cell so
    // that filtering does not pull in a neighbour: a 64 by 64 picture gives 33 to 63 both ways for
    // the up button.
    const float w = static_cast<float>(picture->image_width) / 2,
                h = static_cast<float>(picture->image_height) / 2;
    const uint32_t colour = static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu;
    auto draw = [&](const d3d::Rect& r, const RectF& source) {
        if (r.right <= r.left) return;
        D3DTexture::DrawRectF(picture,
                              {static_cast<float>(r.left), static_cast<float>(r.top),
                               static_cast<float>(r.right), static_cast<float>(r.bottom)},
                              &source, colour, 0.0f);
    };
    draw(parts.up, {w + 1, h + 1, 2 * w - 1, 2 * h - 1});
    draw(parts.down, {1, h + 1, w - 1, 2 * h - 1});
    draw(parts.thumb, {w + 1, 1, 2 * w - 1, h - 1});
}

}  // namespace backlog_view_local

// Paints back to front with depth testing off, so the order of the calls alone decides what covers
// what. Every part takes its opacity from the same `a`.
void CBacklog::Draw() {
    using namespace backlog_view_local;
    CBacklogView* v = view_.get();
    if (!v) return;
    // `fade` falls towards 0 in both directions: at 0.05 an open view has a = 0.75, a closing one
    // 0.25.
    const double f = v->fade / kFadeSeconds;
    const double a = v->open ? 1.0 - f : f;
    if (!v->open && a <= 0.0) {
        // This destroys what `v` points to, so nothing after it may touch the view.
        view_.reset();
        return;
    }
    const scene_screen_t& sc = scene_screen;
    g::scoped_render_state_t blend(d3d::rs::kAlphaBlendEnable, 1u);
    g::scoped_render_state_t src(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
    g::scoped_render_state_t dst(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
    g::scoped_render_state_t zenable(d3d::rs::kZEnable, 0u);
    // With the alpha test on, faint pixels could be dropped during the fade.
    g::scoped_render_state_t test(d3d::rs::kAlphaTestEnable, 0u);
    // The half pixel lines the corners up with Direct3D 9's pixel centres, so edges cover whole
    // pixels.
    FillRect(-0.5f, -0.5f, static_cast<float>(sc.client_width) - 0.5f,
             static_cast<float>(sc.client_height) - 0.5f, Alpha(a, 128.0) << 24);
    const int32_t row_h = (sc.bottom - sc.top) / 4;
    if (v->cursor >= 0) {
        const float y0 = static_cast<float>(sc.top + row_h * v->cursor) - 0.5f;
        FillRect(static_cast<float>(sc.left) - 0.5f, y0, static_cast<float>(sc.right) - 0.5f,
                 y0 + static_cast<float>(row_h), Alpha(a, 192.0) << 24 | 0x0000A0u);
        v->dirty = false;
    }
    // Must precede reading the window's font, the fallback for entries whose own font cannot be
    // had.
    EnsureWindowFont();
    const std::shared_ptr<D3DFont>& window_font = CurrentWindow().font;
    const int32_t s = settings::message_font_size;
    // Negative on purpose: adding `c` moves one character left, `-c` one right. Size 24 gives c =
    // -26 and line_h = 37.
    const int32_t c = static_cast<int32_t>(s * -1.1);
    const int32_t line_h = static_cast<int32_t>(c * -1.45);
    const int32_t text_alpha = static_cast<int32_t>(Alpha(a, 255.0));
    RenderStateGuard guard;
    for (int slot = 0; slot < 4; ++slot) {
        if (v->slots[slot] < 0) continue;
        // Slots hold absolute indices while the deque starts at `first_`: slot 105 with first_ 100
        // is element 5. An index below `first_` would wrap.
        const BacklogEntry& e = entries_[static_cast<size_t>(v->slots[slot]) - first_];
        // Centres a block 28 characters wide and four lines high in the row: width 1280 with c =
        // -26 leaves 276 on each side.
        const int32_t x0 = sc.left + (sc.width() + 28 * c) / 2;
        const int32_t y0 = sc.top + row_h * slot + (row_h - 4 * line_h) / 2;
        std::shared_ptr<D3DFont> font = FontForDesc(e.font, window_font);
        if (!font) font = window_font;
        if (!font) continue;
        if (!e.name.empty()) {
            const name_entry_t& record = GetNameEntry(e.name.c_str());
            DrawShadowedText(x0 + record.indent * -c, y0, font.get(), record.colour, nullptr,
                             FormatSpeakerName(record, e.name), static_cast<uint32_t>(text_alpha));
        }
        // The name's line is reserved even when the entry has no name.
        int32_t y = y0 + static_cast<int32_t>(4 * sc.scale) + line_h;
        // An entry in a larger font keeps its lines apart.
        const FontDesc* desc = DescOf(font.get());
        // Without a description the last two terms cancel and line_h remains; a height of 30 with
        // c = -26 gives 37 + 30 - 26 = 41.
        const int32_t advance = line_h + (desc ? desc->lf.lfHeight : -c) + c;
        for (const std::string& line : e.lines) {
            int32_t shift = 0;
            const std::string shown = IndentedLine(line, font.get(), shift);
            // Starts one character left of x0, so the leading space brings the text itself to
            // about x0.
            DrawShadowedText(x0 + c + shift, y, font.get(), 0xFFFFFFFFu, nullptr, shown,
                             static_cast<uint32_t>(text_alpha));
            y += advance;
        }
        // The sprite is kept per slot between frames so its animation runs on; it is dropped once
        // the slot's entry has no playable voice.
        std::shared_ptr<ISprite>& mark = v->voice_marks[slot];
        if (e.voices.empty() || !SlotHasPlayableVoice(slot)) {
            mark.reset();
            continue;
        }
        if (VoiceSpriteExists()) {
            if (!mark) {
                mark = ISprite::CreateFromFile("voice", 1);
                if (mark) {
                    mark->SetAnimation("VOICE", 25, 0.0);
                    // Drawn here only, not by the frame's pass over undrawn sprites.
                    mark->suspended = 1;
                    mark->scale_x = mark->scale_y = static_cast<float>(sc.scale);
                    mark->filter = sc.scale == 1.0 ? 1 : 2;
                }
            }
            if (mark) {
                const int32_t step = static_cast<int32_t>(s * 1.1);
                mark->x = static_cast<float>(x0 - step);
                mark->y = static_cast<float>(y0 + static_cast<int32_t>(step * 1.45));
                // Only the alpha byte is replaced, each frame, so the mark fades with the text and
                // keeps its own tint.
                mark->colour = (mark->colour & 0xFFFFFFu) | static_cast<uint32_t>(text_alpha) << 24;
                mark->Draw(true);
            }
        } else if (window_font) {
            DrawShadowedText(x0 + 3 * c, y0 - static_cast<int32_t>(c * 1.45), window_font.get(), 0xFFFFFF00u,
                             nullptr, "\x81\xF4", static_cast<uint32_t>(text_alpha));
        }
    }
    // Last, so that the buttons and thumb lie over the entries.
    DrawScrollParts(*v, text_alpha);
}

}  // namespace quenlow::scenario
