// The battle's unit map: every writer counts in its version, hands the units it
// lets go of to the release hook and is seen by the map's plain list.
#include "battle/base/unit_map.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace unit_map_test {

using unit_ptr = std::shared_ptr<battle::unit::unit_t>;

class UnitMapTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        WriteUnits();
        a = Enemy({2, 2});
        b = Enemy({4, 4});
        c = Enemy({6, 6});
    }
    unit_ptr a, b, c;
};

TEST_F(UnitMapTest, EachWriterCountsInTheVersionAndHandsOverWhatItDrops) {
    struct Row {
        const char* name;
        std::function<void(battle::unit_map_t&)> write;
        std::vector<unit_ptr> left;  // in id order
        std::vector<unit_ptr> dropped;
    };
    const Row rows[] = {
        {"a new id is put", [&](auto& m) { m.insert_or_assign(c->id, c); }, {a, b, c}, {}},
        {"a unit is put over another", [&](auto& m) { m.insert_or_assign(a->id, c); }, {c, b}, {a}},
        {"a new id is placed", [&](auto& m) { m.emplace(c->id, c); }, {a, b, c}, {}},
        {"an id is erased", [&](auto& m) { m.erase(a->id); }, {b}, {a}},
        {"a place is erased", [&](auto& m) { m.erase(m.find(b->id)); }, {a}, {b}},
        {"the matching units are erased",
         [&](auto& m) { erase_if(m, [&](const auto& entry) { return entry.second == a; }); },
         {b},
         {a}},
        {"the map is cleared", [&](auto& m) { m.clear(); }, {}, {a, b}},
        {"a unit is put over by an empty place",
         [&](auto& m) { m.insert_or_assign(b->id, nullptr); },
         {a, nullptr},
         {b}},
        {"the map is assigned",
         [&](auto& m) {
             m.assign({{c->id, c}});
         },
         {c},
         {a, b}},
        {"the map is copied over",
         [&](auto& m) {
             battle::unit_map_t other;
             other.insert_or_assign(c->id, c);
             m = other;
         },
         {c},
         {a, b}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        battle::unit_map_t units;
        units.insert_or_assign(a->id, a);
        units.insert_or_assign(b->id, b);
        std::vector<unit_ptr> dropped;
        units.set_release_hook([&](unit_ptr& gone) { dropped.push_back(gone); });
        const uint64_t before = units.version();
        ASSERT_EQ(units.flat().size(), 2u);  // read before the change, so that it must be read again
        r.write(units);
        EXPECT_GT(units.version(), before);
        std::vector<unit_ptr> left;
        for (const auto& [id, u] : units) left.push_back(u);
        EXPECT_EQ(left, r.left);
        // The plain list is the map's units (no empty place) after the change, each under its key with the map's own pointer.
        std::vector<unit_ptr> flat;
        for (const auto& entry : units.flat()) {
            EXPECT_EQ(&units.at(entry.id), entry.held);
            EXPECT_EQ(entry.held->get(), entry.unit);
            flat.push_back(*entry.held);
        }
        std::vector<unit_ptr> held = r.left;
        std::erase(held, nullptr);  // an empty place is no unit
        EXPECT_EQ(flat, held);
        EXPECT_EQ(dropped, r.dropped);
        units.set_release_hook({});
    }
}

}  // namespace unit_map_test
}  // namespace quenlow::battle_testing
