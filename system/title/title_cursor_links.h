// The title cursor's links between its entries: in each direction, the nearest entry
// beyond in the band across the direction, else in the half plane, else the entry
// itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "system/title/title_cursor.h"
#include "system/title/title_cursor_links_work.h"

namespace quenlow::system::title {

// Squared distances in floating point: exact for any screen, and no overflow for
// rectangles from odd data.
inline double CursorSquared(double dx, double dy) {
    return dx * dx + dy * dy;
}
// Whether (x, y) lies strictly beyond (from_x, from_y) in direction d (left, up,
// right, down).
bool CursorBeyond(int d, int32_t x, int32_t y, int32_t from_x, int32_t from_y);
// Every entry's four links, in time near-linear in the entries for any layout. With
// `work`, in the lists it kept from the last time.
void LinkCursorEntries(std::vector<CursorEntry>& entries);
void LinkCursorEntries(std::vector<CursorEntry>& entries, cursor_links_work_t& work);

}  // namespace quenlow::system::title
