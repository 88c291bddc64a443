// The placed units: every unit with its cells, and the units near a box of cells,
// kept right whatever moves or changes the map.
#include "battle/unit/placed_units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace placed_units_test {

using battle::unit::placed_unit_t;
using battle::unit::unit_t;
using stratum::both_edge_t;
using stratum::cell_t;

class PlacedUnitsTest : public LogicTest {};

// After each write the list holds every unit of the map with its cells as they are
// now, in map order; and the units near a box are, in the same order, at least
// every one whose rectangle reaches into the box, whatever its size or shape.
TEST_F(PlacedUnitsTest, TheUnitsNearABoxAreEveryUnitWhoseCellsReachIntoItAfterAnyWrite) {
    WriteUnits();
    std::mt19937 draw(17);  // raw draws only: the same numbers in every library
    const auto below = [&draw](int32_t n) { return static_cast<int32_t>(draw() % static_cast<uint32_t>(n)); };
    const auto cell = [&] { return cell_t{below(30), below(30)}; };
    for (int32_t i = 0; i < 24; ++i) Enemy(cell());
    const auto some = [&]() -> unit_t& {
        auto it = system.units.begin();
        std::advance(it, below(static_cast<int32_t>(system.units.size())));
        return *it->second;
    };
    struct Writer {
        const char* name;
        std::function<void()> write;
    };
    const Writer writers[] = {
        {"a unit steps", [&] { some().place_at(cell()); }},
        {"a unit grows",
         [&] {
             const cell_t c = cell();
             const int32_t side = 2 + below(3);
             some().set_area({c, {c.x + side, c.z + side}});
         }},
        {"a unit stands nowhere",
         [&] {
             some().place_at({stratum::kUnsetCoord, stratum::kUnsetCoord});
         }},
        {"a unit's rectangle is empty",
         [&] {
             const cell_t c = cell();
             some().set_area({c, c});
         }},
        {"a unit is set aside off the floor",
         [&] {
             some().set_area({{-100, -100}, {-99, -99}});
         }},
        {"a unit arrives", [&] { Enemy(cell()); }},
        {"a unit leaves",
         [&] {
             if (system.units.size() > 4) system.units.erase(some().id);
         }},
    };
    std::vector<const placed_unit_t*> near;
    for (int32_t step = 0; step < 400; ++step) {
        const Writer& writer = writers[below(static_cast<int32_t>(std::size(writers)))];
        SCOPED_TRACE(std::to_string(step) + ": " + writer.name);
        writer.write();
        const cell_t low = cell();
        const cell_t high{low.x + below(6), low.z + below(6)};
        battle::unit::placed_units_near(system.units, low, high, near);
        ASSERT_TRUE(std::is_sorted(near.begin(), near.end(),
                                   [](const auto* a, const auto* b) { return a->id < b->id; }));
        // Every unit of the map as it stands now whose rectangle reaches into the box.
        for (const auto& [id, unit] : system.units) {
            const both_edge_t a = unit->area();
            const bool reaches =
                a.begin.x <= high.x && low.x < a.end.x && a.begin.z <= high.z && low.z < a.end.z;
            if (!reaches) continue;
            const auto found = std::find_if(near.begin(), near.end(), [&](const placed_unit_t* p) {
                return p->unit == unit.get() && p->held == &unit && p->area == a;
            });
            EXPECT_NE(found, near.end()) << "unit " << id;
        }
    }
}

}  // namespace placed_units_test
}  // namespace quenlow::battle_testing
