// Kept beside the script windows so that the script functions and the choice both reach it.
#pragma once

#include <cstdint>

namespace quenlow::scenario {

// The look the scripts give the next choice menu (`_SetMenuPos`, `_SetMenuColor`): the
// anchor (fractions of the visual area) goes with the next menu made and returns to
// the centre; the colour (-1: the window's own) stays for every new menu until one
// cannot open.
struct choice_look_t {
    float x = 0.5f, y = 0.5f;
    int32_t colour = -1;
};
choice_look_t& NextChoiceLook();

}  // namespace quenlow::scenario
