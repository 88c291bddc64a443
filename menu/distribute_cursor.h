// The selection bar of the camp's distribute menu: the standard cursor bar whose
// quad is shaped by the column the cursor stands in.
//
// The camp's distribute menu makes one for its grid (its `CCursorAppearance`). At
// each draw the cursor compares the grid position the menu stored in it with the
// position it last shaped for; when they differ it remembers the new one and, unless
// it is a row cursor, reshapes: columns 3 to 8 take the menu's own shape (`reshape`,
// since only the menu knows its column widths), every other column the full quad.
#pragma once

#include <cstdint>
#include <functional>

#include "menu/bar_appearances.h"

namespace quenlow::camp {

class distribute_cursor_t : public menu2::CStandardCursorAppearance {
public:
    distribute_cursor_t() = default;
    void Draw(const menu2::DrawParam& param) override;

    // The stored grid position the quad was last shaped for.
    int32_t shaped_column = 0;
    int32_t shaped_row = 0;
    // Shapes the quad (`positions`) for columns 3 to 8; null: the full quad.
    std::function<void(distribute_cursor_t& cursor, int32_t column)> reshape;
};

}  // namespace quenlow::camp
