// The pointing and direction state each scene core owns and updates once per
// sub-step from the input layer: directions from keys and sticks with their press
// and repeat events, triggers, wheel notches, and the mouse cursor's position.
//
// Only what the scene core uses is declared here: the update and the cursor. The
// shell installs the maker of the real record; without one, cores have none.
#pragma once

#include <functional>
#include <limits>
#include <memory>

namespace input_info {

class input_inf_t {
public:
    // The pointer in client pixels (pixel + 0.5; NaN before the first update) and
    // whether it lies in the drawing area.
    struct cursor_t {
        float x = std::numeric_limits<float>::quiet_NaN();
        float y = std::numeric_limits<float>::quiet_NaN();
        bool inside = false;
    };

    virtual ~input_inf_t() = default;
    // One update from the input layer's current state; also reads the cursor.
    virtual void update() = 0;

    cursor_t cursor;

    // Makes the record of a new scene core.
    static inline std::function<std::unique_ptr<input_inf_t>()> make;
};

}  // namespace input_info
