// The faces the menus and dialogs drawn in the window take their glyphs from.
//
// The game's own texts are Shift-JIS, so every character they can hold is known:
// the overlays' fonts carry all of them. The first face (a Japanese one) gives what
// it has; each character it lacks comes from the first further face that has it, in
// the order fontconfig ranks the sans-serif faces for Japanese, as a desktop's text
// falls back. A character no installed face has is left to the font's own stand-in.
#pragma once

#include <string>
#include <vector>

namespace platform::window {

struct face_part_t {
    std::string file;
    int index = 0;                     // the face in a collection file
    std::vector<char32_t> characters;  // ascending
};

// Every character the game's texts can hold (printable ASCII, Latin-1 and each
// character of code page 932), with the punctuation and kana the overlays use, ascending.
const std::vector<char32_t>& OverlayCharacters();

// The first face with the characters it has, then the faces that stand in for the
// rest; characters no face has are in none. Without a first file every character
// goes to the fall-back faces.
std::vector<face_part_t> OverlayFaces(const std::string& first_file, int first_index,
                                      const std::vector<char32_t>& characters);

// A face with Japanese glyphs, found through fontconfig; empty when none.
std::string JapaneseFontFile();

}  // namespace platform::window
