/*
 * Works out which characters the overlay fonts must carry and which font files supply them.
 * OverlayFaces starts with the full list of wanted characters, lets the first face take what it
 * has, and offers the shrinking remainder to fontconfig's ranked faces, so no character is handed
 * to two faces. JapaneseFontFile asks fontconfig with the same pattern for a single file that can
 * serve as that first face.
 */
#include "platform/window/overlay/faces.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <set>

#include "platform/os/text.h"

namespace platform::window {

namespace {

// The characters of one row of double-byte codes (one lead byte), converted at once;
// a row with a code the converter refuses is taken code by code.
void AddShiftJisRow(unsigned char lead, std::set<char32_t>& out) {
    // Trail bytes run from 0x40 to 0xFC without 0x7F, which is never one: 188 codes, so 376 bytes
    // for a full row.
    std::string row;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        row += static_cast<char>(lead);
        row += static_cast<char>(trail);
    }
    std::wstring wide;
    if (os::MultiByteToWide(os::kCodePageShiftJis, row, wide)) {
        out.insert(wide.begin(), wide.end());
        return;
    }
    // Step through the row two bytes at a time. A refused code is skipped and the rest of the row
    // is still kept.
    for (size_t i = 0; i + 1 < row.size(); i += 2)
        if (os::MultiByteToWide(os::kCodePageShiftJis, row.substr(i, 2), wide) && wide.size() == 1)
            out.insert(static_cast<char32_t>(wide[0]));
}

// The face's character map, or null when fontconfig cannot read the file.
FcCharSet* CharactersOf(const std::string& file, int index) {
    int count = 0;
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()),
                                         static_cast<unsigned>(index), nullptr, &count);
    if (!pattern) return nullptr;
    // This pointer belongs to the pattern and dies with it, so a copy is taken before the pattern
    // is destroyed. The caller must release that copy with FcCharSetDestroy.
    FcCharSet* characters = nullptr;
    FcCharSet* copy = nullptr;
    if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &characters) == FcResultMatch)
        copy = FcCharSetCopy(characters);
    FcPatternDestroy(pattern);
    return copy;
}

// Moves the characters `has` covers from `left` into `part`.
void Take(FcCharSet* has, std::vector<char32_t>& left, face_part_t& part) {
    // Both lists are filled in the order of `left`, so ascending input stays ascending in the part
    // and in the remainder.
    std::vector<char32_t> still;
    for (char32_t c : left) (FcCharSetHasChar(has, c) ? part.characters : still).push_back(c);
    left = std::move(still);
}

// Counts only faces that supplied a character; the first face is not included.
constexpr int kMostFallbackFaces = 8;

}  // namespace

const std::vector<char32_t>& OverlayCharacters() {
    static const std::vector<char32_t> characters = [] {
        // The set sorts the characters and drops duplicates, such as kana that come from both a
        // range below and the double-byte rows.
        std::set<char32_t> all;
        for (char32_t c = 0x20; c <= 0x7E; ++c) all.insert(c);
        for (char32_t c = 0xA0; c <= 0xFF; ++c) all.insert(c);
        // General punctuation, CJK symbols and kana, and the full-width forms.
        for (char32_t c = 0x2000; c <= 0x206F; ++c) all.insert(c);
        for (char32_t c = 0x3000; c <= 0x30FF; ++c) all.insert(c);
        for (char32_t c = 0xFF00; c <= 0xFFEF; ++c) all.insert(c);
        for (int lead = 0x81; lead <= 0xFC; ++lead)
            if (os::IsShiftJisLeadByte(static_cast<unsigned char>(lead)))
                AddShiftJisRow(static_cast<unsigned char>(lead), all);
        // U+FFFD, Unicode's replacement character, lies past the end of the full-width range
        // above.
        all.insert(0xFFFD);
        return std::vector<char32_t>(all.begin(), all.end());
    }();
    return characters;
}

std::vector<face_part_t> OverlayFaces(const std::string& first_file, int first_index,
                                      const std::vector<char32_t>& characters) {
    std::vector<face_part_t> faces;
    std::vector<char32_t> left = characters;
    if (!FcInit()) return faces;
    if (!first_file.empty()) {
        face_part_t first{first_file, first_index, {}};
        if (FcCharSet* has = CharactersOf(first_file, first_index)) {
            Take(has, left, first);
            FcCharSetDestroy(has);
        } else {
            first.characters = std::move(left);  // unknown: it is asked for everything
            left.clear();
        }
        // The first face is kept even if it took nothing, since AddFaceWithFallbacks expects the
        // requested file at the front of the list.
        faces.push_back(std::move(first));
    }
    if (left.empty()) return faces;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
    if (!pattern) return faces;
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before the sort: they fill in the configured rules and the
    // defaults that the ranking relies on.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Trimmed: a face that adds nothing to those before it is left out.
    if (FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result)) {
        int added = 0;
        for (int i = 0; i < sorted->nfont && !left.empty() && added < kMostFallbackFaces; ++i) {
            FcPattern* font = sorted->fonts[i];
            // The file name and character set stay owned by the sorted set, so they are not freed
            // here, and the path is copied into a string before the set is destroyed.
            FcChar8* file = nullptr;
            FcCharSet* has = nullptr;
            FcBool scalable = FcFalse;
            int index = 0;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
                FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch)
                continue;
            // Only a face that says it is not scalable is dropped; one without the property stays.
            if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
            if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            const std::string path = reinterpret_cast<const char*>(file);
            // The first face has already had its turn. Another face of the same collection file
            // has a different index and is still tried.
            if (path == first_file && index == first_index) continue;
            face_part_t part{path, index, {}};
            Take(has, left, part);
            if (part.characters.empty()) continue;
            faces.push_back(std::move(part));
            ++added;
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    return faces;
}

std::string JapaneseFontFile() {
    std::string path;
    if (!FcInit()) return path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
    if (!pattern) return path;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The match is the nearest face fontconfig has, not necessarily a Japanese one, so its
    // languages are checked and the path stays empty if Japanese is not among them. A Japanese
    // face for another territory would still pass.
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        FcLangSet* langs = nullptr;
        // A face that does not cover Japanese is no better than the built-in one.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

}  // namespace platform::window
