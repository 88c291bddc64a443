// The bench of the range code: "btRange" documents made with the tagged writer, and
// hand-drawn floors (see DrawFloor) installed in the battle system fake.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/ai/range_table.h"
#include "battle/stratum/floor.h"
#include "olib/tagged_writer.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {

using RangeValue = std::function<void(tagged_writer_t&)>;

// A range in record form: flags, the cells as flat x, y pairs, and optionally the
// north-east cells (which makes it a range with facings).
inline RangeValue Shape(uint32_t flags, std::vector<int32_t> cells,
                        std::vector<std::vector<int32_t>> more = {}) {
    return [=](tagged_writer_t& w) {
        tagged_writer_t array = w.open_child_array();
        array.put_uint32(flags);
        std::vector<std::vector<int32_t>> lists{cells};
        lists.insert(lists.end(), more.begin(), more.end());
        for (const auto& list : lists) {
            tagged_writer_t inner = array.open_child_array();
            for (int32_t v : list) inner.put_int32(v);
        }
    };
}
// A record array holding only its flags.
inline RangeValue FlagsOnly(uint32_t flags) {
    return [=](tagged_writer_t& w) {
        tagged_writer_t array = w.open_child_array();
        array.put_uint32(flags);
    };
}
inline RangeValue Alias(int32_t id, int32_t volume, uint32_t option) {
    return [=](tagged_writer_t& w) {
        tagged_writer_t object = w.open_child_object();
        object.put_string(std::string_view("id"));
        object.put_int32(id);
        object.put_string(std::string_view("volume"));
        object.put_int32(volume);
        object.put_string(std::string_view("option"));
        object.put_uint32(option);
    };
}

struct RangeEntry {
    int64_t id;
    int32_t volume;
    RangeValue value;
};

// Consecutive entries of one id form one member.
inline std::vector<uint8_t> RangeDoc(const std::vector<RangeEntry>& entries) {
    tagged_writer_t root = tagged_writer_t::open_root_object();
    for (size_t i = 0; i < entries.size();) {
        root.put_string(std::to_string(entries[i].id));
        tagged_writer_t volumes = root.open_child_object();
        size_t j = i;
        for (; j < entries.size() && entries[j].id == entries[i].id; ++j) {
            volumes.put_string(std::to_string(entries[j].volume));
            entries[j].value(volumes);
        }
        volumes.end_scope();
        i = j;
    }
    return root.close_scope();
}

class RangeTest : public LogicTest {
protected:
    void TearDown() override {
        system.floor = nullptr;
        floor_.reset();
        battle::logic::drop_range_table();
        LogicTest::TearDown();
    }
    // A companion entered in the battle's registry under the panel number.
    std::shared_ptr<battle::unit::valet_unit_t> RegisteredValet(stratum::cell_t cell, uint32_t panel) {
        auto valet = Valet(cell);
        system.companions.insert({{false, panel}, valet});
        return valet;
    }
    void WriteRanges(const std::vector<RangeEntry>& entries) {
        WriteData("btRange", RangeDoc(entries));
        battle::logic::drop_range_table();
    }
    // '#' wall, '.' corridor, '1'..'9' cells of that room; every cell but a wall is
    // passable, except '=' (a corridor cell where nobody may stand).
    void DrawFloor(std::vector<std::string> rows) {
        system.floor = nullptr;
        floor_.reset();
        floor_ = std::make_unique<stratum::floor_t>(
            ROGUE::floor_seed_t{1, 2, 3, 4}, nullptr, nullptr, [rows](ROGUE::CRogueMap& map) {
                map.cell_rows = static_cast<int32_t>(rows.size());
                map.cell_cols = static_cast<int32_t>(rows[0].size());
                map.cells.assign(rows.size() * rows[0].size(), {});
                for (int32_t y = 0; y < map.cell_rows; ++y)
                    for (int32_t x = 0; x < map.cell_cols; ++x) {
                        auto& cell = map.cells[y * map.cell_cols + x];
                        const char c = rows[y][x];
                        if (c == '.') cell = {0, ROGUE::cell_t::kCorridor, -1, 1};
                        if (c == '=') cell = {0, ROGUE::cell_t::kCorridor, -1, 0};
                        if (c >= '1' && c <= '9') cell = {0, ROGUE::cell_t::kRoom, c - '0', 1};
                    }
            });
        system.floor = floor_.get();
    }

    std::unique_ptr<stratum::floor_t> floor_;
};

inline stratum::cell_t C(int32_t x, int32_t y) {
    return {x, y};
}

}  // namespace quenlow::battle_testing
