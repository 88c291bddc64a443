// Floors drawn from text for tests: a map generator that lays out cells from rows
// of characters, and room blocks with doors.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "battle/stratum/rogue_map.h"

namespace quenlow::battle_testing {

// A map drawn from text: '#' wall, '.' corridor, digits room cells of that room.
// Blocks are given by the test.
struct DrawnMap {
    std::vector<std::string> rows;
    std::vector<ROGUE::block_t> blocks;
    int32_t cols = 1;
    std::vector<ROGUE::rect_t> rooms;

    void operator()(ROGUE::CRogueMap& map) const {
        map.cell_rows = static_cast<int32_t>(rows.size());
        map.cell_cols = static_cast<int32_t>(rows[0].size());
        map.cells.assign(rows.size() * rows[0].size(), ROGUE::cell_t{});
        for (int32_t y = 0; y < map.cell_rows; ++y)
            for (int32_t x = 0; x < map.cell_cols; ++x) {
                const char c = rows[y][x];
                ROGUE::cell_t& cell = map.cells[static_cast<size_t>(y) * map.cell_cols + x];
                if (c == '.') cell = {0, ROGUE::cell_t::kCorridor, -1, 1};
                if (c >= '1' && c <= '9') cell = {0, ROGUE::cell_t::kRoom, c - '0', 1};
            }
        map.cols = cols;
        map.rows = static_cast<int32_t>(blocks.size()) / cols;
        map.blocks = blocks;
        map.rooms = rooms;
        map.room_rects = rooms;
    }
};

inline ROGUE::block_t RoomBlock(int32_t room, std::initializer_list<std::pair<int, stratum::cell_t>> doors) {
    ROGUE::block_t b;
    b.kind = ROGUE::block_t::kRoom;
    b.room = room;
    for (int& side : b.side) side = ROGUE::block_t::kSideWall;
    for (const auto& [side, tip] : doors) {
        b.side[side] = ROGUE::block_t::kPassage;
        b.tip[side] = tip;
    }
    return b;
}

// Two rooms joined along row 2, with a blind branch down from (5, 2).
inline DrawnMap TwoRooms() {
    return {{
                "############",
                "#11######22#",
                "#11......22#",
                "#11##.###22#",
                "############",
            },
            {RoomBlock(1, {{2, {3, 2}}}), RoomBlock(2, {{0, {8, 2}}})},
            2,
            {{0, 0, 1, 1}, {1, 0, 1, 1}}};
}

}  // namespace quenlow::battle_testing
