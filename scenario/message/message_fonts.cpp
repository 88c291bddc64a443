/*
 * Builds the font descriptions for message text, caches the fonts made from them and draws text
 * with a shadow and an outline. A description starts from a preset, and the user's stored choice
 * is laid over it. FontForDesc searches the cache, then tries the window's font, and makes a new
 * font only when both miss. Adding to the cache does not limit it; TrimFontCache has to be called
 * for that. Fonts are shared pointers, so one dropped from the cache lives on while another holder
 * keeps it.
 */
#include "scenario/message/message_fonts.h"

#include <algorithm>
#include <cstring>

#include "graphics/d3d_font.h"
#include "graphics/font_faces.h"
#include "olib/registry_settings.h"
#include "olib/text_convert.h"
#include "olib/time_utils.h"
#include "platform/os/text.h"
#include "scenario/layers/scene_settings.h"

namespace quenlow::scenario {

namespace message_fonts_local {

constexpr uint32_t kShadowRgb = 0x101010u;

// Keeps the font's drawing flags and colour as they were around one pass.
struct draw_pass_t {
    D3DFont* font;
    uint32_t flags;
    uint32_t colour;
    draw_pass_t(D3DFont* f, uint32_t extra, uint32_t c)
        : font(f), flags(f->drawFlags), colour(f->defaultColor) {
        font->drawFlags = flags | extra;
        font->defaultColor = c;
        // The pending colour is not put back by the destructor. A pass that needs one must set it
        // after this constructor has run.
        font->pendingColor = 0;
    }
    ~draw_pass_t() {
        font->drawFlags = flags;
        font->defaultColor = colour;
    }
};

}  // namespace message_fonts_local

user_message_font_t& UserMessageFont() {
    static user_message_font_t font;
    return font;
}

int32_t BaseTextHeight() {
    // The fraction is cut off: a size of 24 gives 26.4 and so 26.
    return static_cast<int32_t>(settings::message_font_size * 1.1);
}

FontDesc DefaultMessageFontDesc() {
    // Works on a copy, so the height set below does not reach the preset. Needs at least two
    // presets, the second with a record.
    FontDesc desc = FacePresets()[1].records[0];
    desc.lf.lfHeight = BaseTextHeight();
    return desc;
}

FontDesc UserMessageFontDesc() {
    FontDesc desc = DefaultMessageFontDesc();
    const user_message_font_t& user = UserMessageFont();
    if (user.stored) {
        // Kept before the user's font replaces it, because the choice of flags below compares
        // against the standard weight and flags.
        const FontDesc standard = desc;
        desc.lf = user.lf;
        // The face, weight and style are the user's, but the height always follows the size
        // setting. A width of 0 lets Windows choose the width that fits the height.
        desc.lf.lfHeight = BaseTextHeight();
        desc.lf.lfWidth = 0;
        // One byte longer than the field and zeroed, so the name ends in a zero even when it fills
        // the field.
        char face[sizeof desc.lf.lfFaceName + 1] = {};
        std::memcpy(face, desc.lf.lfFaceName, sizeof desc.lf.lfFaceName);
        desc.offsetRatio = GetFontAdjust(face, true);
        // The first match decides: another weight than the standard gives 3, a listed face 0, and
        // any other face 3 or 4 by the standard's low two bits. An unlisted face of standard
        // weight with standard flags 0 gets 4.
        if (desc.lf.lfWeight != standard.lf.lfWeight)
            desc.flags = 3;
        else if (IsKnownMetricsFace(face))
            desc.flags = 0;
        else
            desc.flags = (standard.flags & 3) != 0 ? 3 : 4;
    }
    return desc;
}

const std::vector<std::string>& KnownMetricsFaces() {
    static const std::vector<std::string> faces = {"BIZ UDゴシック",
                                                   "BIZ UD明朝",
                                                   "ＭＳ ゴシック",
                                                   "ＭＳ 明朝",
                                                   "UD デジタル 教科書体 N-R",
                                                   "UD デジタル 教科書体 N-B",
                                                   "HGｺﾞｼｯｸM",
                                                   "HGｺﾞｼｯｸE",
                                                   "HG明朝B",
                                                   "HG明朝E",
                                                   "HG教科書体",
                                                   "HG行書体",
                                                   "HG創英角ｺﾞｼｯｸUB",
                                                   "HG創英ﾌﾟﾚｾﾞﾝｽEB",
                                                   "HG創英角ﾎﾟｯﾌﾟ体"};
    return faces;
}

bool IsKnownMetricsFace(const char* face) {
    // The name arrives in the thread's ANSI code page and the list is compared as UTF-8, so it is
    // converted first.
    const std::string utf8 = platform::os::Utf8FromWide(ToWide(face, -1, CP_THREAD_ACP));
    const auto lower = [](std::string text) {
        // Folds ASCII letters only. Bytes of multi-byte characters lie outside A to Z and stay
        // whole, so "hg明朝b" matches "HG明朝B", but full-width letters must match exactly.
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return text;
    };
    const std::string wanted = lower(utf8);
    return std::any_of(KnownMetricsFaces().begin(), KnownMetricsFaces().end(),
                       [&](const std::string& known) { return lower(known) == wanted; });
}

bool FontDescEquals(const FontDesc& desc, const FontDesc& font, int32_t window_height) {
    // A height of 0 in `desc` means the window's height: with a window height of 26 it matches a
    // font of 26. The width is not compared, as NewMessageFont sets it to 0.
    const int32_t height = desc.lf.lfHeight != 0 ? desc.lf.lfHeight : window_height;
    return desc.offsetRatio == font.offsetRatio && desc.flags == font.flags && height == font.lf.lfHeight &&
           desc.lf.lfWeight == font.lf.lfWeight && desc.lf.lfItalic == font.lf.lfItalic &&
           desc.lf.lfUnderline == font.lf.lfUnderline && desc.lf.lfStrikeOut == font.lf.lfStrikeOut &&
           std::memcmp(desc.lf.lfFaceName, font.lf.lfFaceName, sizeof desc.lf.lfFaceName) == 0;
}

std::shared_ptr<D3DFont> NewMessageFont(FontDesc desc) {
    desc.lf.lfWidth = 0;
    D3DFont* font = nullptr;
    const HRESULT r = D3DFont::New(&font, &desc, 0);
    if (!font) return nullptr;
    if (d3d::Failed(r)) {
        // New can hand out a font and still report failure; that reference is given back here.
        font->Release();
        return nullptr;
    }
    // The font counts its own references, so the shared pointer ends with Release, not delete.
    return std::shared_ptr<D3DFont>(font, [](D3DFont* f) { f->Release(); });
}

const FontDesc* DescOf(const D3DFont* font) {
    // The pointer leads into the font's shared data, so it must not be kept longer than the font.
    return font && font->shared ? &font->shared->desc : nullptr;
}

// ---- the cache ----------------------------------------------------------------------------------

std::vector<cached_font_t>& FontCache() {
    static std::vector<cached_font_t> cache;
    return cache;
}

std::shared_ptr<D3DFont> FindCachedFont(const FontDesc& desc, const std::shared_ptr<D3DFont>& window_font) {
    const FontDesc* window = DescOf(window_font.get());
    const int32_t window_height = window ? window->lf.lfHeight : BaseTextHeight();
    for (cached_font_t& entry : FontCache()) {
        const FontDesc* d = DescOf(entry.font.get());
        if (d && FontDescEquals(desc, *d, window_height)) {
            // Refreshing the time at each hit is what makes TrimFontCache drop the least recently
            // used font.
            entry.last_use = GetTimeSeconds();
            return entry.font;
        }
    }
    // The window's font is returned without entering the cache, so it never takes up a place
    // there.
    if (window && FontDescEquals(desc, *window, window_height)) return window_font;
    return nullptr;
}

void AddCachedFont(const std::shared_ptr<D3DFont>& font) {
    if (font) FontCache().push_back({font, GetTimeSeconds()});
}

void ClearFontCache() {
    FontCache().clear();
}

void TrimFontCache() {
    auto& cache = FontCache();
    // Leaves at most four entries, which makes room for one more: seven shrink to four. Among
    // equal times the entry nearest the front goes first.
    while (cache.size() >= 5) {
        auto oldest = std::min_element(
            cache.begin(), cache.end(),
            [](const cached_font_t& a, const cached_font_t& b) { return a.last_use < b.last_use; });
        cache.erase(oldest);
    }
}

std::shared_ptr<D3DFont> FontForDesc(const FontDesc& desc, const std::shared_ptr<D3DFont>& window_font) {
    if (auto found = FindCachedFont(desc, window_font)) return found;
    auto font = NewMessageFont(desc);
    // A font that could not be made is null and is not stored, so the next request tries again.
    // The caller has to expect null.
    AddCachedFont(font);
    return font;
}

// ---- drawing ---------------------------------------------------------------------------------------

RenderStateGuard::RenderStateGuard()
    : filters_(0, d3d::ss::kMinFilter, d3d::filter::kPoint, d3d::ss::kMagFilter, d3d::filter::kPoint) {
    states_.reserve(7);
    states_.emplace_back(d3d::rs::kAlphaBlendEnable, 1u);
    states_.emplace_back(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
    states_.emplace_back(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
    states_.emplace_back(d3d::rs::kSeparateAlphaBlendEnable, 0u);
    states_.emplace_back(d3d::rs::kAlphaTestEnable, 0u);
    states_.emplace_back(d3d::rs::kZWriteEnable, 0u);
    states_.emplace_back(d3d::rs::kZEnable, 0u);
}

// Popping from the back restores the states in the reverse of the order they were set; the filters
// follow when the members are destroyed.
RenderStateGuard::~RenderStateGuard() {
    while (!states_.empty()) states_.pop_back();
}

uint32_t OutlineAlpha(uint32_t alpha) {
    const double a = static_cast<double>(alpha) / 255.0;
    // The outline is drawn four times over itself and its coverage adds up, so each pass is made
    // fainter: 128 becomes 64, while 255 stays 255.
    return static_cast<uint32_t>(a * a * 255.0);
}

void DrawShadowedText(int32_t x, int32_t y, D3DFont* font, uint32_t colour, uint32_t* current,
                      const std::string& text, uint32_t alpha) {
    using message_fonts_local::draw_pass_t;
    using message_fonts_local::kShadowRgb;
    // Returns before `current` is touched, so a colour carried from an earlier piece survives an
    // empty one.
    if (!font || text.empty()) return;
    graphic::scoped_render_state_t reference(d3d::rs::kAlphaRef, 1u);
    // Happens before any pass saves the flags, so these three bits stay cleared on the font after
    // the call.
    font->drawFlags &= ~7u;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const bool opaque = alpha >= 255;
    // An alpha of 128 gives a shadow of 0x80101010 and an outline of 0x40101010. Values from 255
    // up take the opaque branch, so the shift cannot overflow.
    const uint32_t shadow = opaque ? 0xFF000000u | kShadowRgb : (alpha << 24) | kShadowRgb;
    const uint32_t outline = opaque ? 0xFF000000u | kShadowRgb : (OutlineAlpha(alpha) << 24) | kShadowRgb;
    {
        // The braces end each pass before the next begins, so every pass starts from the font's
        // own flags and colour.
        draw_pass_t pass(font, kFontIgnoreColours | kFontNoIcons, shadow);
        font->Draw(x + 2, y + 2, nullptr, 0, begin, end);
    }
    {
        static const FontOffset kOutline[4] = {{0, 0}, {-1, -1}, {-1, 0}, {0, -1}};
        draw_pass_t pass(font, kFontIgnoreColours | kFontNoIcons, outline);
        font->Draw(x, y, kOutline, 4, begin, end);
    }
    const uint32_t a = std::min<uint32_t>(alpha, 255u) << 24;
    draw_pass_t pass(font, 0, (colour & 0xFFFFFFu) | a);
    // `current` carries a text colour from one piece to the next, where 0 means none. Its alpha is
    // replaced by this call's, so the piece fades evenly.
    if (current && *current) font->pendingColor = (*current & 0xFFFFFFu) | a;
    font->Draw(x, y, nullptr, 0, begin, end);
    if (current) *current = font->currentColor;
}

}  // namespace quenlow::scenario
