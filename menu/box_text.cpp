#include "menu/box_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "graphics/d3d_app.h"
#include "graphics/d3d_font.h"
#include "graphics/render_scopes.h"
#include "graphics/render_target.h"
#include "menu/appearance.h"
#include "menu/draw/font_calls.h"
#include "menu/draw_scopes.h"
#include "olib/float_utils.h"
#include "olib/text_convert.h"
#include "platform/d3d/read_back.h"

namespace menu2 {

uint32_t g_box_text_measures = 0;
uint32_t g_box_text_glyph_draws = 0;

namespace {

constexpr uint32_t kShiftJis = 932;

struct hanging_pair_t {
    std::wregex pattern;
    std::wstring replacement;
};

const std::vector<hanging_pair_t>& HangingTable() {
    static const std::vector<hanging_pair_t> table = [] {
        // "、。" and "､｡" in Shift-JIS.
        const std::wstring full = ToWide(std::string("\x81\x41\x81\x42"), kShiftJis);
        const std::wstring half = ToWide(std::string("\xA4\xA1"), kShiftJis);
        std::vector<hanging_pair_t> pairs;
        for (size_t i = 0; i < std::min(full.size(), half.size()); ++i) {
            pairs.push_back({std::wregex(L"^([\\s\\S]*)" + std::wstring(1, full[i]) + L"(\\s*)$"),
                             std::wstring(1, half[i])});
        }
        return pairs;
    }();
    return table;
}

void DrawAt(D3DFont* font, int32_t x, int32_t y, uint32_t colour, uint32_t outline, const char* b,
            const char* e) {
    ++g_box_text_glyph_draws;
    if (outline != 0) {
        const uint32_t a = OutlineAlpha(colour >> 24);
        if (a != 0) {
            const float size =
                font->shared ? static_cast<float>(std::abs(font->shared->desc.lf.lfHeight)) : 0.0f;
            const float k = std::max(size / 24.0f, 0.0f);
            static const float kOffsets[8][2] = {{-0.92f, -0.38f}, {0.92f, -0.38f},  {-0.92f, 0.38f},
                                                 {0.92f, 0.38f},   {-0.38f, -0.92f}, {0.38f, -0.92f},
                                                 {-0.38f, 0.92f},  {0.38f, 0.92f}};
            FontOffset offsets[8];
            for (int i = 0; i < 8; ++i) offsets[i] = {kOffsets[i][0] * k, kOffsets[i][1] * k};
            const uint32_t saved = font->drawFlags;
            font->drawFlags |= 0x900;
            font->defaultColor = (a << 24) | (outline & 0x00FFFFFFu);
            font->pendingColor = 0;
            font->Draw(x, y, offsets, 8, b, e);
            font->drawFlags = saved;
        }
    }
    font->defaultColor = colour;
    font->pendingColor = 0;
    quenlow::graphic::draw_font_text(font, x, y, std::string_view(b, static_cast<size_t>(e - b)));
}

namespace rs = d3d::rs;

// The states a picture stands in for the glyphs under: pictures are put down texel for
// pixel, so the text is drawn in screen pixels at a position of its own.
struct picture_key_t {
    std::string text;
    const D3DFont* font = nullptr;
    const void* shared = nullptr;
    uint32_t draw_flags = 0, colour = 0, outline = 0;
    float scale_x = 1, scale_y = 1;
    uint32_t states[8] = {};
    bool operator==(const picture_key_t&) const = default;
};

}  // namespace

struct text_picture_t {
    picture_key_t key;
    // Empty after a device reset: made and drawn again at the box's next draw.
    render_target_t texture;
    // Where the text starts in the picture, and the part the text reached.
    int32_t origin_x = 0, origin_y = 0;
    d3d::Rect ink{};
    // The text ran off the picture: drawn glyph by glyph while the key stays.
    bool too_large = false;
    uint64_t last_used = 0;
};

namespace {

// Whether the device's states let the picture stand in for the glyphs: ordinary
// blending into the back buffer, and neither a stencil nor depth written by the
// glyphs' clear pixels, which the picture does not cover.
bool PictureFits(d3d::Device* device) {
    std::shared_ptr<d3d::Surface> back, target;
    if (d3d::Failed(device->GetBackBuffer(0, 0, &back)) || d3d::Failed(device->GetRenderTarget(0, &target)) ||
        !back || back != target)
        return false;
    const auto state = [&](uint32_t s) {
        uint32_t v = 0xFFFFFFFFu;
        device->GetRenderState(s, &v);
        return v;
    };
    if (state(rs::kColorWriteEnable) != 0xF || state(rs::kAlphaBlendEnable) != 1 ||
        state(rs::kSrcBlend) != d3d::blend::kSrcAlpha || state(rs::kDestBlend) != d3d::blend::kInvSrcAlpha ||
        state(rs::kBlendOp) != d3d::blendop::kAdd || state(rs::kSeparateAlphaBlendEnable) != 0)
        return false;
    // An alpha test passing every drawn alpha above 0 drops the same pixels either way.
    const bool tested = state(rs::kAlphaTestEnable) != 0;
    if (tested && state(rs::kAlphaFunc) == d3d::cmp::kGreater && state(rs::kAlphaRef) == 0) return true;
    if (tested && state(rs::kAlphaFunc) != d3d::cmp::kAlways) return false;
    // Every pixel of the glyphs' cells passes, clear ones too: those write stencil and
    // depth where the picture, which covers the ink only, would not.
    const bool stencil_kept =
        state(rs::kStencilEnable) == 0 || (state(rs::kStencilPass) == d3d::stencilop::kKeep &&
                                           state(rs::kStencilFail) == d3d::stencilop::kKeep &&
                                           state(rs::kStencilZFail) == d3d::stencilop::kKeep);
    return stencil_kept && (state(rs::kZEnable) == 0 || state(rs::kZWriteEnable) == 0);
}

picture_key_t KeyOf(d3d::Device* device, D3DFont* font, uint32_t colour, uint32_t outline, const char* b,
                    const char* e) {
    picture_key_t key{std::string(b, e), font,         font->shared.get(),
                      font->drawFlags,   colour,       outline,
                      font->scaleX,      font->scaleY, {}};
    const uint32_t stage_states[6] = {d3d::tss::kColorOp, d3d::tss::kColorArg1, d3d::tss::kColorArg2,
                                      d3d::tss::kAlphaOp, d3d::tss::kAlphaArg1, d3d::tss::kAlphaArg2};
    for (int i = 0; i < 6; ++i) device->GetTextureStageState(0, stage_states[i], &key.states[i]);
    device->GetSamplerState(0, d3d::ss::kMinFilter, &key.states[6]);
    device->GetSamplerState(0, d3d::ss::kMagFilter, &key.states[7]);
    return key;
}

// Draws the text into a new picture: colours accumulate as they would on the screen,
// alpha as the coverage the layers add up to, so that putting it down with source one
// and destination inverse source alpha gives what the glyphs would have.
bool MakePicture(d3d::Device* device, D3DFont* font, uint32_t colour, uint32_t outline, const char* b,
                 const char* e, text_picture_t& p);

// Pictures of boxes no longer drawn would pile up (a long list scrolled through keeps
// one a row): past a budget, those drawn longest ago give their textures up, to be
// made again if their boxes come back.
constexpr uint64_t kPictureBudget = uint64_t{32} << 20;

struct picture_pool_t {
    std::vector<std::weak_ptr<text_picture_t>> pictures;
    uint64_t clock = 0;
};
picture_pool_t& PicturePool() {
    static picture_pool_t pool;
    return pool;
}

uint64_t PictureSize(const text_picture_t& p) {
    return uint64_t{p.texture.get()->width()} * p.texture.get()->height() * 4;
}

void KeepWithinBudget() {
    picture_pool_t& pool = PicturePool();
    std::erase_if(pool.pictures, [](const std::weak_ptr<text_picture_t>& p) { return p.expired(); });
    uint64_t bytes = BoxTextPictureBytes();
    if (bytes <= kPictureBudget) return;
    std::vector<std::shared_ptr<text_picture_t>> held;
    for (const auto& weak : pool.pictures)
        if (auto p = weak.lock(); p && p->texture) held.push_back(std::move(p));
    std::sort(held.begin(), held.end(),
              [](const auto& a, const auto& b) { return a->last_used < b->last_used; });
    for (const auto& p : held) {
        if (bytes <= kPictureBudget / 2) break;
        bytes -= PictureSize(*p);
        p->texture.drop();
    }
}

// Puts the text down from the box's picture, made first when missing or out of date;
// false when the glyphs must be drawn instead.
bool PutDownPicture(std::shared_ptr<text_picture_t>& slot, D3DFont* font, int32_t x, int32_t y,
                    uint32_t colour, uint32_t outline, const char* b, const char* e) {
    d3d::Device* device = D3DDevice();
    if (!device || x < 0 || y < 0 || !font->shared || !PictureFits(device)) return false;
    picture_key_t key = KeyOf(device, font, colour, outline, b, e);
    if (!slot || !(slot->key == key) || !slot->texture || !slot->texture.get()->gl_name()) {
        if (!slot) {
            slot = std::make_shared<text_picture_t>();
            PicturePool().pictures.push_back(slot);
        }
        slot->key = std::move(key);
        slot->too_large = !MakePicture(device, font, colour, outline, b, e, *slot);
        slot->last_used = ++PicturePool().clock;
        KeepWithinBudget();
    }
    text_picture_t& p = *slot;
    p.last_used = ++PicturePool().clock;
    if (p.too_large || !p.texture) return false;
    if (p.ink.right <= p.ink.left || p.ink.bottom <= p.ink.top) return true;  // nothing shows
    rs_scope_t source(rs::kSrcBlend, d3d::blend::kOne);
    DrawTexelForPixel(p.texture.texture(), p.ink, x - p.origin_x + p.ink.left, y - p.origin_y + p.ink.top,
                      D3D_ScreenZ);
    return true;
}

bool MakePicture(d3d::Device* device, D3DFont* font, uint32_t colour, uint32_t outline, const char* b,
                 const char* e, text_picture_t& p) {
    const quenlow::graphic::text_extent_t extent = quenlow::graphic::measure_font_text(
        font, font->drawFlags, std::string_view(b, static_cast<size_t>(e - b)));
    const int32_t line = std::max(font->shared->lineHeight, 1);
    const int32_t shift = std::abs(font->DrawShift());
    // Room for glyph cells past the measured advance, the outline and the baseline shift.
    p.origin_x = line + 4;
    p.origin_y = line / 2 + 4 + shift;
    const auto w =
        static_cast<uint32_t>(std::max(extent.width, 1) * std::max(font->scaleX, 1.0f) + 2 * line + 8);
    const auto h = static_cast<uint32_t>(std::max(extent.height, line) * std::max(font->scaleY, 1.0f) + line +
                                         8 + 2 * shift);
    if ((!p.texture || p.texture.get()->width() < w || p.texture.get()->height() < h ||
         !p.texture.get()->gl_name()) &&
        !p.texture.make(w, h))
        return false;
    std::shared_ptr<d3d::Surface> surface = p.texture.get()->GetSurfaceLevel(0), saved_target;
    d3d::Viewport saved_viewport;
    if (!surface || d3d::Failed(device->GetRenderTarget(0, &saved_target)) ||
        d3d::Failed(device->GetViewport(&saved_viewport)) || d3d::Failed(device->SetRenderTarget(0, surface)))
        return false;
    {
        rs_scope_t scissor(rs::kScissorTestEnable, 0), stencil(rs::kStencilEnable, 0), z(rs::kZEnable, 0),
            alpha_test(rs::kAlphaTestEnable, 0), separate(rs::kSeparateAlphaBlendEnable, 1),
            source_alpha(rs::kSrcBlendAlpha, d3d::blend::kOne),
            dest_alpha(rs::kDestBlendAlpha, d3d::blend::kInvSrcAlpha),
            op_alpha(rs::kBlendOpAlpha, d3d::blendop::kAdd);
        device->Clear(0, nullptr, d3d::kClearTarget, 0, 1.0f, 0);
        DrawAt(font, p.origin_x, p.origin_y, colour, outline, b, e);
    }
    device->SetRenderTarget(0, saved_target);
    device->SetViewport(saved_viewport);
    // The part the text reached; text that reached the edge may have run off it.
    const auto pw = static_cast<int32_t>(p.texture.get()->width()),
               ph = static_cast<int32_t>(p.texture.get()->height());
    std::vector<uint32_t> pixels;
    if (d3d::Failed(d3d::ReadRect(*device, surface.get(), d3d::Rect{0, 0, pw, ph}, &pixels))) return false;
    d3d::Rect ink{pw, ph, 0, 0};
    for (int32_t y = 0; y < ph; ++y)
        for (int32_t x = 0; x < pw; ++x)
            if (pixels[static_cast<size_t>(y) * static_cast<size_t>(pw) + static_cast<size_t>(x)] != 0) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    p.ink = ink;
    return !(ink.left == 0 || ink.top == 0 || ink.right == pw || ink.bottom == ph);
}

}  // namespace

uint32_t OutlineAlpha(uint32_t A) {
    const double f = A < 255 ? std::pow(static_cast<double>(A) / 255.0, 1.6817928) : 1.0;
    return static_cast<uint32_t>(std::clamp(float_to_i32(static_cast<double>(A) * f * 0.35355339), 0, 255));
}

std::string HangPunctuation(const std::string& text) {
    std::wstring wide = ToWide(text, kShiftJis);
    bool rewritten = false;
    for (const hanging_pair_t& pair : HangingTable()) {
        std::wsmatch m;
        if (std::regex_match(wide, m, pair.pattern)) {
            wide = m[1].str() + pair.replacement + m[2].str();
            rewritten = true;
        }
    }
    return rewritten ? ToMultiByte(wide, kShiftJis) : text;
}

uint64_t BoxTextPictureBytes() {
    uint64_t bytes = 0;
    for (const auto& weak : PicturePool().pictures)
        if (auto p = weak.lock(); p && p->texture) bytes += PictureSize(*p);
    return bytes;
}

void DrawBoxText(text_box_t& box, D3DFont* font, uint32_t colour, uint32_t outline,
                 const text_offset_t* offset, const char* text, int32_t length) {
    if (!font || !text || (colour >> 24) == 0) return;
    const size_t n =
        length < 0 ? std::strlen(text) : std::min(static_cast<size_t>(length), std::strlen(text));
    if (n == 0) return;
    const char* b = text;
    const char* e = text + n;
    const float ox = offset ? offset->x : 0.0f, oy = offset ? offset->y : 0.0f;
    const uint32_t style = box.style.flags;
    if (!box.style.cache) box.style.cache = std::make_unique<alignment_cache_t>();
    alignment_cache_t& c = *box.style.cache;
    const auto draw = [&](int32_t x, int32_t y) {
        if (!PutDownPicture(c.picture, font, x, y, colour, outline, b, e))
            DrawAt(font, x, y, colour, outline, b, e);
    };
    if ((style & (kAlignHorizontalMask | kAlignVerticalMask)) == kAlignTop) {
        draw(float_to_i32(box.x + ox + 0.5f), float_to_i32(box.y + oy + 0.5f));
        return;
    }
    if (!(c.revision == box.style.revision && c.font == font && c.width == box.width &&
          c.height == box.height)) {
        ++g_box_text_measures;
        std::string measured(b, e);
        if (style & kHangingPunctuation) measured = HangPunctuation(measured);
        const quenlow::graphic::text_extent_t extent =
            quenlow::graphic::measure_font_text(font, (font->drawFlags & ~7u) | 0x10000u, measured);
        const int32_t tw = extent.width, th = extent.height;
        float x = 0, y = 0;
        switch (style & kAlignHorizontalMask) {
            case kAlignCentre:
                x = (box.width - static_cast<float>(tw)) * 0.5f;
                break;
            case kAlignRight:
                x = box.width - static_cast<float>(tw);
                break;
            default:
                break;
        }
        switch (style & kAlignVerticalMask) {
            case kAlignTop:
                break;
            case kAlignBottom:
                y = box.height - static_cast<float>(th);
                break;
            default:
                y = (box.height - static_cast<float>(th)) * 0.5f;
                break;
        }
        c = {box.style.revision,  font, box.width, box.height, float_to_i32(x), float_to_i32(y),
             std::move(c.picture)};
    }
    draw(float_to_i32(box.x + static_cast<float>(c.x) + ox + 0.5f),
         float_to_i32(box.y + static_cast<float>(c.y) + oy + 0.5f));
}

}  // namespace menu2
