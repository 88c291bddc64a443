// The faces the menus and dialogs in the window draw their text with: every character
// of the game's texts, and a character the first face lacks taken from a face that has it.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "platform/window/overlay/faces.h"
#include "platform/window/overlay/internal.h"
#include "platform/window/overlay/overlay.h"

namespace overlay_faces_test {

using namespace platform::window;

constexpr char32_t kLight = 0x5149, kGleam = 0x8292;  // 光, 芒 (a settings page's tip: "光芒")

// True when the overlays' shared atlas draws the character with a glyph of a face,
// rather than the stand-in for a character no face has.
bool OverlayDrawsCharacter(char32_t c) {
    ImFontAtlas* atlas = overlay_detail::SharedAtlas();
    if (!atlas->IsBuilt() && !atlas->Locked) atlas->Build();
    return c <= 0xFFFF && !atlas->Fonts.empty() &&
           atlas->Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr;
}

// An installed scalable face that has Latin letters but not the character; empty when none.
std::string FaceWithout(char32_t missing) {
    std::string found;
    if (!FcInit()) return found;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_CHARSET, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont && found.empty(); ++i) {
            FcChar8* file = nullptr;
            FcCharSet* has = nullptr;
            int index = 0;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
                FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch)
                continue;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            if (index == 0 && FcCharSetHasChar(has, 'A') && !FcCharSetHasChar(has, missing))
                found = reinterpret_cast<const char*>(file);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

TEST(OverlayFaces, TheCharactersAreEveryOneTheGamesTextsCanHold) {
    const std::vector<char32_t>& all = OverlayCharacters();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // Kanji beyond the common ones (the first level of the standard set and the second).
    for (char32_t c : {char32_t('A'), char32_t(0x30A2), kLight, kGleam, char32_t(0x9ED1), char32_t(0xFF71)})
        EXPECT_TRUE(std::binary_search(all.begin(), all.end(), c)) << std::hex << static_cast<uint32_t>(c);
    EXPECT_GT(all.size(), 7000u);
}

// A first face without Japanese keeps the letters; the kanji go to a face that has them.
TEST(OverlayFaces, ACharacterTheFirstFaceLacksComesFromAFaceThatHasIt) {
    const std::string first = FaceWithout(kGleam);
    if (first.empty()) GTEST_SKIP() << "every installed face has the character";
    const std::vector<face_part_t> faces = OverlayFaces(first, 0, {'A', kLight, kGleam});
    ASSERT_FALSE(faces.empty());
    EXPECT_EQ(faces[0].file, first);
    EXPECT_EQ(faces[0].characters, std::vector<char32_t>{'A'});
    std::map<char32_t, std::string> from;
    for (const face_part_t& face : faces)
        for (char32_t c : face.characters)
            EXPECT_TRUE(from.emplace(c, face.file).second) << std::hex << static_cast<uint32_t>(c);
    if (JapaneseFontFile().empty()) GTEST_SKIP() << "no Japanese face installed";
    ASSERT_EQ(from.count(kGleam), 1u);
    EXPECT_NE(from[kGleam], first);
    EXPECT_EQ(from[kLight], from[kGleam]);
}

// The settings page's tip "光芒": both characters are drawn, not the stand-in.
TEST(OverlayFaces, TheOverlaysDrawEveryCharacterOfATip) {
    if (JapaneseFontFile().empty()) GTEST_SKIP() << "no Japanese face installed";
    for (char32_t c : {char32_t('A'), kLight, kGleam})
        EXPECT_TRUE(OverlayDrawsCharacter(c)) << std::hex << static_cast<uint32_t>(c);
}

}  // namespace overlay_faces_test
