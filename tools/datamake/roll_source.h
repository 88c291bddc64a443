// Staff-roll files from text: one record a line, a keyword and its fields, the text
// or picture name last (the rest of the line); blank lines and lines starting with
// "#" are skipped.
//   start <ms>                  the music position of the roll's time 0
//   duration <ms>               from the first line to the end
//   line <font 0-4> <C|L|R> <text>
//   scroll <C|L|R> <picture>    a picture scrolling with the lines
//   still <C|L|R> <fade-in ms> <picture>
//   unstill <fade-out ms> <picture>
//   space <height>              blank space (design units)
//   end <height>                the last blank space and the end
// Each becomes one 265-byte record of the game's roll file (texts in Shift-JIS).
#pragma once

#include <string>

namespace quenlow::datamake {

struct roll_build_t {
    std::string bytes;
    std::string error;  // set when the source is rejected (bytes empty)
};

roll_build_t build_roll(const std::string& text);

}  // namespace quenlow::datamake
