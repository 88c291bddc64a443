/*
 * Reshapes the bar when the stored grid position has moved, then hands over to the standard
 * appearance.
 */
#include "menu/distribute_cursor.h"

namespace quenlow::camp {

void distribute_cursor_t::Draw(const menu2::DrawParam& param) {
    if (stored_column != shaped_column || stored_row != shaped_row) {
        shaped_column = stored_column;
        shaped_row = stored_row;
        if (row == 0) {
            if (reshape && shaped_column >= 3 && shaped_column <= 8)
                reshape(*this, shaped_column);
            else
                Layout();
        }
    }
    // Comes after any reshape, so a moved cursor is drawn with its new quad.
    CStandardCursorAppearance::Draw(param);
}

}  // namespace quenlow::camp
