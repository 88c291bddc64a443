#include "menu/box_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "graphics/d3d_font.h"
#include "menu/draw/font_calls.h"
#include "olib/float_utils.h"
#include "olib/text_convert.h"

namespace menu2 {

namespace {

uint32_t g_measure_count = 0;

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

uint32_t BoxTextMeasureCount() {
    return g_measure_count;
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
    if ((style & (kAlignHorizontalMask | kAlignVerticalMask)) == kAlignTop) {
        DrawAt(font, float_to_i32(box.x + ox + 0.5f), float_to_i32(box.y + oy + 0.5f), colour, outline, b, e);
        return;
    }
    if (!box.style.cache) box.style.cache = std::make_unique<alignment_cache_t>();
    alignment_cache_t& c = *box.style.cache;
    if (!(c.revision == box.style.revision && c.font == font && c.width == box.width &&
          c.height == box.height)) {
        ++g_measure_count;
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
        c = {box.style.revision, font, box.width, box.height, float_to_i32(x), float_to_i32(y)};
    }
    DrawAt(font, float_to_i32(box.x + static_cast<float>(c.x) + ox + 0.5f),
           float_to_i32(box.y + static_cast<float>(c.y) + oy + 0.5f), colour, outline, b, e);
}

}  // namespace menu2
