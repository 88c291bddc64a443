/*
 * Finds an installed font file for a requested face, measures its characters and draws them as
 * coverage levels from 0 to 63. Font::Open takes the first name from CandidateFamilies that
 * FamilyInstalled confirms, lets fontconfig choose a file through MatchFile and wraps the FreeType
 * face in a FreeTypeFont. One process-wide Library holds the FreeType handle and the cached family
 * names, and its lock covers the opening and closing of faces. A font fixes its pixel size on
 * construction; measuring and drawing then load glyphs into the face's single slot.
 */
#include "platform/text/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <mutex>
#include <set>
#include <unordered_map>

namespace platform::text {
namespace {

// One FreeType library and the installed family set for the process.
struct Library {
    std::mutex lock;
    // Stays null when FreeType fails to start; Font::Open then returns null and
    // FontLibraryAvailable reports false.
    FT_Library ft = nullptr;
    bool families_read = false;
    std::set<std::string> families;

    Library() {
        if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
    }
    ~Library() {
        if (ft) FT_Done_FreeType(ft);
    }
};

Library& TheLibrary() {
    static Library library;
    return library;
}

// The caller holds lib.lock. The flag is set before the listing, so the list is read once per
// process: a failed listing is not retried and fonts installed later go unseen.
void ReadFamiliesLocked(Library& lib) {
    if (lib.families_read) return;
    lib.families_read = true;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* name = nullptr;
            // A face can carry several family names, such as an English and a Japanese one; each
            // is stored so that either spelling is found.
            for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n)
                lib.families.insert(reinterpret_cast<const char*>(name));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
}

// Faces of the system the game was made for, and the installed faces that stand in
// for them, best first.
struct Substitute {
    const char* names[8];
    const char* use[6];
};
// Unused slots of both arrays are null, so loops over them must test each pointer. The order
// within a row's second list is the order of preference.
const Substitute kSubstitutes[] = {
    {{"ＭＳ ゴシック", "MS Gothic", "BIZ UDゴシック", "BIZ UDGothic", "MS UI Gothic", "ＭＳ UI Gothic"},
     {"IPAGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP", "VL Gothic", "TakaoGothic"}},
    {{"ＭＳ Ｐゴシック", "MS PGothic", "BIZ UDPゴシック", "BIZ UDPGothic", "メイリオ", "Meiryo", "游ゴシック",
      "Yu Gothic"},
     {"IPAPGothic", "Noto Sans CJK JP", "IPAGothic", "VL PGothic", "TakaoPGothic"}},
    {{"ＭＳ 明朝", "MS Mincho", "BIZ UD明朝", "BIZ UDMincho"},
     {"IPAMincho", "Noto Serif CJK JP", "IPAGothic", "Noto Sans CJK JP"}},
    {{"ＭＳ Ｐ明朝", "MS PMincho", "游明朝", "Yu Mincho", "HGP行書体", "UD デジタル 教科書体 NK-R"},
     {"IPAPMincho", "Noto Serif CJK JP", "IPAPGothic", "IPAGothic", "Noto Sans CJK JP"}},
    {{"Arial"}, {"Liberation Sans", "Arimo", "DejaVu Sans"}},
};

bool IsAscii(const std::string& s) {
    // The cast matters where char is signed: a UTF-8 lead byte such as 0xE3 would be negative and
    // pass as ASCII.
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Sizes in font units of the rows above and below the baseline, as the system the
// game was made for measures them (the OS/2 Windows metrics when the face has them).
void VerticalUnits(FT_Face face, double* above, double* below) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Version 0xFFFF marks a face without a usable OS/2 table. usWinDescent counts downwards as a
    // positive number, while FreeType's descender is normally negative, hence the sign change in
    // the other branch.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        *above = os2->usWinAscent;
        *below = os2->usWinDescent;
    } else {
        *above = face->ascender;
        *below = -face->descender;
    }
    // The constructor divides by this sum. With 1000 units per em the fallback is 800 above and
    // 200 below.
    if (*above + *below <= 0) {
        *above = face->units_per_EM * 0.8;
        *below = face->units_per_EM * 0.2;
    }
}

class FreeTypeFont : public Font {
public:
    // Takes over the face, which the destructor releases. The family and file names are assigned
    // in the body because they are members of the base class, out of reach of this initializer
    // list.
    FreeTypeFont(FT_Face face, const FontSpec& spec, std::string family, std::string file)
        : face_(face), spec_(spec) {
        family_ = std::move(family);
        file_ = std::move(file);
        const double upem = face->units_per_EM ? face->units_per_EM : 1000;
        double above = 0, below = 0;
        VerticalUnits(face, &above, &below);
        // A negative height is the em size in pixels, a positive one the height of the whole line.
        // With 2048 units per em and 2560 units above and below together, height 20 gives an em of
        // 16 and a line spacing of 20 again; height -20 gives an em of 20.
        if (spec.height < 0)
            em_ = static_cast<float>(-spec.height);
        else if (spec.height > 0)
            em_ = static_cast<float>(spec.height * upem / (above + below));
        else
            em_ = 12.0f;
        const double scale = em_ / upem;
        ascent_ = static_cast<float>(above * scale);
        line_spacing_ = static_cast<float>((above + below) * scale);
        // The small subtraction keeps floating-point noise from adding a row: 12.00001 stays 12,
        // while 12.3 becomes 13.
        metrics_.ascent = static_cast<int32_t>(std::ceil(above * scale - 1e-4));
        metrics_.descent = static_cast<int32_t>(std::ceil(below * scale - 1e-4));
        metrics_.variable_pitch = !FT_IS_FIXED_WIDTH(face);
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        metrics_.ave_char_width = os2 && os2->version != 0xFFFF
                                      ? static_cast<int32_t>(std::lround(os2->xAvgCharWidth * scale))
                                      : static_cast<int32_t>(std::lround(em_ / 2));
        metrics_.max_char_width = static_cast<int32_t>(std::lround(face->max_advance_width * scale));
        // Bold and italic are imitated only when the matched face lacks them. The limit of 600 is
        // the one MatchFile uses to ask for bold.
        synthetic_bold_ = spec.weight >= 600 && !(face->style_flags & FT_STYLE_FLAG_BOLD);
        synthetic_italic_ = spec.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
        // The size is in 1/64 points, and at 72 dpi a point is a pixel: an em of 16 is passed as
        // 1024.
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em_ * 64.0f)), 72, 72);
    }
    ~FreeTypeFont() override {
        // Closing a face changes the FreeType library's own list of faces, so it takes the same
        // lock as opening one.
        std::lock_guard lock(TheLibrary().lock);
        FT_Done_Face(face_);
    }

    float Advance(char32_t c) const override {
        auto it = advances_.find(c);
        if (it != advances_.end()) return it->second;
        // Half an em stands in for a glyph that fails to load, and that value is cached too.
        float advance = em_ / 2;
        if (LoadGlyph(c)) {
            // Antialiased text keeps the fractional unhinted advance, stored in 16.16 (557056 is
            // 8.5 pixels); monochrome text takes the hinted one in 1/64 pixels, rounded to whole
            // pixels.
            const FT_GlyphSlot slot = face_->glyph;
            advance = spec_.antialiased ? static_cast<float>(slot->linearHoriAdvance / 65536.0)
                                        : static_cast<float>(std::lround(slot->advance.x / 64.0));
            if (synthetic_bold_) advance += 1.0f;
        }
        advances_.emplace(c, advance);
        return advance;
    }

    // x and y are the top left of the text cell: the pen starts padding() to the right and the
    // baseline lies ascent_ below. The result is added to what the target already holds.
    void Draw(char32_t c, float x, float y, CoverageBitmap& target) const override {
        if (!LoadGlyph(c)) return;
        FT_GlyphSlot slot = face_->glyph;
        const float pen_x = x + padding(), base_y = y + ascent_;
        int origin_x = static_cast<int>(std::floor(pen_x)), origin_y = static_cast<int>(std::floor(base_y));
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && spec_.antialiased) {
            // Keep the fractional pen position; grid-fitted text sits on whole pixels.
            const FT_Pos dx = static_cast<FT_Pos>(std::lround((pen_x - origin_x) * 64.0f));
            const FT_Pos dy = static_cast<FT_Pos>(std::lround((base_y - origin_y) * 64.0f));
            FT_Outline_Translate(&slot->outline, dx, -dy);
        } else {
            origin_x = static_cast<int>(std::lround(pen_x));
            origin_y = static_cast<int>(std::lround(base_y));
        }
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot, spec_.antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
            return;
        const FT_Bitmap& bm = slot->bitmap;
        // bitmap_top is the height of the top row above the baseline: with origin_y 20 and
        // bitmap_top 12 the first row lands on 8.
        const int left = origin_x + slot->bitmap_left, top = origin_y - slot->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row) {
            const int ty = top + static_cast<int>(row);
            // Clipping goes row by row and pixel by pixel, so a glyph partly outside the target
            // still shows its inner part.
            if (ty < 0 || ty >= static_cast<int>(target.height)) continue;
            // The pitch may be negative for bitmaps stored bottom up; the signed cast keeps the
            // product from wrapping as unsigned.
            const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
            for (unsigned col = 0; col < bm.width; ++col) {
                const int tx = left + static_cast<int>(col);
                if (tx < 0 || tx >= static_cast<int>(target.width)) continue;
                unsigned level;
                // Monochrome rows pack eight pixels a byte, highest bit first: column 10 is bit
                // 0x20 of byte 1. Gray values are scaled with rounding, so 128 becomes 32 and 255
                // becomes 63.
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    level = (src[col >> 3] & (0x80 >> (col & 7))) ? 63 : 0;
                else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                    level = (src[col] * 63u + 127u) / 255u;
                else
                    continue;
                uint8_t& dst =
                    target.levels[static_cast<size_t>(ty) * target.width + static_cast<size_t>(tx)];
                // Overlapping glyphs add up and stop at 63: 40 + 32 gives 63, not 72.
                dst = static_cast<uint8_t>(std::min(63u, dst + level));
            }
        }
    }

private:
    // Overwrites the face's glyph slot, so a caller must finish with one glyph before loading the
    // next. A character the face lacks has index 0 and loads the face's missing-glyph shape
    // instead of failing. Embedded bitmaps are refused so that there is an outline to embolden or
    // slant.
    bool LoadGlyph(char32_t c) const {
        const FT_UInt index = FT_Get_Char_Index(face_, c);
        const FT_Int32 flags = spec_.antialiased ? (FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)
                                                 : (FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP);
        if (FT_Load_Glyph(face_, index, flags) != 0) return false;
        if (synthetic_bold_) FT_GlyphSlot_Embolden(face_->glyph);
        if (synthetic_italic_) FT_GlyphSlot_Oblique(face_->glyph);
        return true;
    }

    FT_Face face_;
    FontSpec spec_;
    float ascent_ = 0;
    bool synthetic_bold_ = false, synthetic_italic_ = false;
    // Advances in pixels by character; they stay valid because the face's size and style never
    // change after construction.
    mutable std::unordered_map<char32_t, float> advances_;
};

// The file and face index fontconfig chooses for a family, weight and slant.
bool MatchFile(const std::string& family, const FontSpec& spec, std::string* file, int* index,
               std::string* matched_family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, spec.weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, spec.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitution steps must come before FcFontMatch, which expects a completed pattern. It
    // picks the nearest face, not necessarily the family asked for, so the matched name is handed
    // back as well.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool ok = false;
    if (match) {
        FcChar8* path = nullptr;
        FcChar8* name = nullptr;
        int face_index = 0;
        // The returned strings belong to the match and are copied before it is destroyed. Without
        // a file there is nothing to open and the function fails.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            *file = reinterpret_cast<const char*>(path);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &face_index) != FcResultMatch) face_index = 0;
            *index = face_index;
            *matched_family = FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch
                                  ? reinterpret_cast<const char*>(name)
                                  : family;
            ok = true;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return ok;
}

}  // namespace

bool Font::MeasureRange(char32_t c, BoxF* out) const {
    // 0x3000 is the ideographic space, tested by itself because iswspace depends on the locale.
    // For blanks the box is left untouched.
    if (std::iswspace(static_cast<wint_t>(c)) || c == 0x3000) return false;
    *out = {padding(), 0, Advance(c), line_spacing_};
    return true;
}

BoxF Font::MeasureString(char32_t c) const {
    // With an advance of 8 and padding of 2 this is 12 wide, while MeasureRange gives a box 8 wide
    // starting at 2.
    return {0, 0, Advance(c) + 2 * padding(), line_spacing_};
}

std::shared_ptr<Font> Font::Open(const FontSpec& spec) {
    Library& lib = TheLibrary();
    // If no candidate is installed, the requested name itself goes to fontconfig, which may still
    // offer another face.
    std::string family = spec.face;
    for (const std::string& candidate : CandidateFamilies(spec.face)) {
        if (FamilyInstalled(candidate)) {
            family = candidate;
            break;
        }
    }
    std::string file, matched;
    int index = 0;
    if (!MatchFile(family, spec, &file, &index, &matched)) return nullptr;
    // Locked only now because FamilyInstalled takes the same non-recursive mutex; holding it
    // across the loop above would deadlock.
    std::lock_guard lock(lib.lock);
    if (!lib.ft) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(lib.ft, file.c_str(), index, &face) != 0) return nullptr;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    return std::make_shared<FreeTypeFont>(face, spec, matched, file);
}

bool FontLibraryAvailable() {
    return TheLibrary().ft != nullptr;
}

bool FamilyInstalled(const std::string& family) {
    Library& lib = TheLibrary();
    std::lock_guard lock(lib.lock);
    ReadFamiliesLocked(lib);
    // The comparison is exact, including case: "arial" does not find "Arial".
    return lib.families.count(family) != 0;
}

// The requested name comes first, so a real installation wins over its substitutes. "Arial" yields
// Arial, Liberation Sans, Arimo, DejaVu Sans. Names may repeat, which does no harm to callers that
// stop at the first hit.
std::vector<std::string> CandidateFamilies(const std::string& family) {
    std::vector<std::string> out{family};
    for (const Substitute& s : kSubstitutes) {
        const bool listed = std::any_of(std::begin(s.names), std::end(s.names),
                                        [&](const char* n) { return n && family == n; });
        if (!listed) continue;
        for (const char* use : s.use)
            if (use) out.emplace_back(use);
    }
    // Any other Japanese name still needs a face with Japanese glyphs.
    if (!IsAscii(family))
        for (const char* use : {"IPAGothic", "Noto Sans CJK JP"}) out.emplace_back(use);
    return out;
}

std::vector<FaceStyle> FamilyStyles(const std::string& family) {
    std::vector<FaceStyle> styles;
    // Styles come from the first installed candidate that has any and are not merged across
    // families.
    for (const std::string& candidate : CandidateFamilies(family)) {
        if (!FamilyInstalled(candidate)) continue;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(candidate.c_str()));
        FcObjectSet* objects = FcObjectSetBuild(FC_STYLE, FC_WEIGHT, nullptr);
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* name = nullptr;
                int weight = FC_WEIGHT_REGULAR;
                if (FcPatternGetString(set->fonts[i], FC_STYLE, 0, &name) != FcResultMatch) continue;
                FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
                const std::string text = reinterpret_cast<const char*>(name);
                // Faces sharing a style name are listed once, with the weight of the first one
                // met.
                const bool known = std::any_of(styles.begin(), styles.end(),
                                               [&](const FaceStyle& s) { return s.name == text; });
                // fontconfig has its own weight scale; its bold, 200, becomes 700 here.
                if (!known) styles.push_back({text, FcWeightToOpenType(weight)});
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        if (!styles.empty()) break;
    }
    std::stable_sort(styles.begin(), styles.end(), [](const FaceStyle& a, const FaceStyle& b) {
        return a.weight != b.weight ? a.weight < b.weight : a.name < b.name;
    });
    return styles;
}

}  // namespace platform::text
