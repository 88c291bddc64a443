// Cells and rectangles of a floor as plain values, shared by every battle folder.
//
// A cell is named by its coordinates {x, z} (the row is called z) or by its cell
// number y * grid_width + x; a rectangle has exclusive ends. The grid of the current
// floor and the functions over it are the floors' own (battle/stratum/grid.h).
#pragma once

#include <cstdint>
#include <limits>

namespace quenlow::stratum {

// A cell number of the current floor; -1 is no cell.
enum grid_no : int32_t {};
inline constexpr grid_no kNoGridNo = static_cast<grid_no>(-1);

// The unset member of a cell coordinate, and of a rectangle's end.
inline constexpr int32_t kUnsetCoord = std::numeric_limits<int32_t>::min();
inline constexpr int32_t kUnsetEnd = kUnsetCoord + 1;

// A pair on the horizontal plane: a cell {column, row} over int (kUnsetCoord marks an
// unset member), a position in cell units over float (NaN marks it unset).
template <class T, class Tag = void>
struct horizontal_t {
    T x;
    T z;

    friend bool operator==(const horizontal_t&, const horizontal_t&) = default;
};

using cell_t = horizontal_t<int32_t>;
using float2_t = horizontal_t<float>;

// A rectangle of cells with exclusive ends: {begin x, begin y, end x, end y}.
template <class P>
struct both_edge_base_t {
    P begin;
    P end;

    friend bool operator==(const both_edge_base_t&, const both_edge_base_t&) = default;
};
using both_edge_t = both_edge_base_t<cell_t>;

}  // namespace quenlow::stratum
