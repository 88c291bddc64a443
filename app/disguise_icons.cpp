/*
 * Turns small pictures written as rows of letters into ARGB icons, one letter a pixel, and picks
 * the picture by icon id.
 */
#include "app/disguise_icons.h"

#include <cstring>

namespace quenlow::app {

namespace {

// A picture from rows of letters, one a pixel: '.' clear, and the colours below.
platform::window::IconPicture FromRows(const char* const* rows, uint32_t size) {
    platform::window::IconPicture picture;
    picture.width = picture.height = size;
    // Starts every pixel at 0, fully transparent, so a row shorter than `size` leaves its right
    // end clear.
    picture.argb.assign(size_t{size} * size, 0);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size && x < std::strlen(rows[y]); ++x) {
            // '.' and any letter not listed keep 0; the colours below carry alpha 0xFF in the top
            // byte and are opaque.
            uint32_t c = 0;
            switch (rows[y][x]) {
                case 'k':
                    c = 0xFF20304Au;
                    break;  // frame
                case 'b':
                    c = 0xFF3A78C8u;
                    break;  // title bar
                case 'l':
                    c = 0xFF9CC4F0u;
                    break;  // title bar's light
                case 'w':
                    c = 0xFFFFFFFFu;
                    break;  // page
                case 'g':
                    c = 0xFFB8BEC8u;
                    break;  // lines and shade
                case 'y':
                    c = 0xFFF2D46Au;
                    break;  // note pad's binding
                default:
                    break;
            }
            // Rows are stored one after another without padding: in the 32-pixel note pad, the
            // first 'y' at row 2, column 6 lands at 2 * 32 + 6 = 70.
            picture.argb[size_t{y} * size + x] = c;
        }
    return picture;
}

// The declared 16 must match the `size` given to FromRows, which reads that many rows: a missing
// entry would be null and break strlen. Four rows stand on each source line.
constexpr const char* kWindow16[16] = {
    "................", ".kkkkkkkkkkkkkk.", ".kbbbbbbbbbbbbk.", ".kbllllbbbwbwbk.",
    ".kbbbbbbbbbbbbk.", ".kkkkkkkkkkkkkk.", ".kwwwwwwwwwwwwk.", ".kwggggggggwwwk.",
    ".kwwwwwwwwwwwwk.", ".kwgggggggggwwk.", ".kwwwwwwwwwwwwk.", ".kwggggggwwwwwk.",
    ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kkkkkkkkkkkkkk.", "................",
};

// Two rows a source line: the left column holds the even rows, the right the odd ones.
constexpr const char* kNotepad32[32] = {
    "................................", "................................",
    "......y..y..y..y..y..y..y.......", ".....kykkykkykkykkykkykkykk.....",
    ".....kyyyyyyyyyyyyyyyyyyyyk.....", ".....kwwwwwwwwwwwwwwwwwwwwk.....",
    ".....kwwwwwwwwwwwwwwwwwwwwk.....", ".....kwggggggggggggggggwwwk.....",
    ".....kwwwwwwwwwwwwwwwwwwwwk.....", ".....kwwwwwwwwwwwwwwwwwwwwk.....",
    ".....kwggggggggggggggwwwwwk.....", ".....kwwwwwwwwwwwwwwwwwwwwk.....",
    ".....kwwwwwwwwwwwwwwwwwwwwk.....", ".....kwgggggggggggggggggwwk.....",
    ".....kwwwwwwwwwwwwwwwwwwwwk.....", ".....kwwwwwwwwwwwwwwwwwwwwk.....",
    ".....kwggggggggggggwwwwwwwk.....", ".....kwwwwwwwwwwwwwwwwwwwwk.....",
    ".....kwwwwwwwwwwwwwwwwwwwwk.....", ".....kwgggggggggggggggggwwk.....",
    ".....kwwwwwwwwwwwwwwwwwwwwk.....", ".....kwwwwwwwwwwwwwwwwwwwwk.....",
    ".....kwggggggggggggggggwwwk.....", ".....kwwwwwwwwwwwwwwwwwwwwk.....",
    ".....kwwwwwwwwwwwwwwwwwwwwk.....", ".....kwgggggggggggwwwwwwwwk.....",
    ".....kwwwwwwwwwwwwwwwwwwwwk.....", ".....kwwwwwwwwwwwwwwwwwwwwk.....",
    ".....kkkkkkkkkkkkkkkkkkkkkk.....", "......gggggggggggggggggggggg....",
    "................................", "................................",
};

}  // namespace

// An id other than 101, 0 included, gives the window picture; the size argument repeats the
// table's row count.
platform::window::IconPicture DisguiseIcon(int id) {
    if (id == kIconNotepad) return FromRows(kNotepad32, 32);
    return FromRows(kWindow16, 16);
}

}  // namespace quenlow::app
