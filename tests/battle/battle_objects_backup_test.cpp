// The battle objects of a backup: a battle saved, restored and saved again gives the
// same document (its fresh ids taken from the same counter), a hold is begun again
// between the restored units, and broken documents are refused without changing
// the battle; out-of-range values read as their defaults.
#include "battle/system/battle_objects_backup.h"

#include <gtest/gtest.h>

#include "battle/unit/create.h"
#include "battle/unit/hold.h"
#include "olib/tagged_convert.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace {

class BackupTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        RecordBytes trap(76);
        trap.i32(0, 800).i32(12, 3).i32(16, 1);
        RecordBytes item(76);
        item.i32(0, 900).i32(12, 6).i32(16, 1);
        WriteUnits({trap, item});
    }
    // A player, a companion, an enemy, a trap and an item; the counter they started from.
    uint32_t Populate() {
        const uint32_t counter = system.next_object_id;
        Player({5, 5});
        Valet({6, 5});
        Enemy({8, 8});
        index.add(battle::unit::create_trap(system, UnitInfo(800), {2, 2}, 7, 1, 3));
        index.add(battle::unit::create_litem(system, UnitInfo(900), {3, 3}, data::item_t{}));
        return counter;
    }
};

TEST_F(BackupTest, ASavedBattleRestoresToTheSameDocument) {
    Populate();
    const std::vector<uint8_t> first = battle::save_battle_objects(system);
    ASSERT_TRUE(battle::restore_battle_objects(system, first));
    EXPECT_EQ(system.units.size(), 3u);
    ASSERT_TRUE(system.get_active_player());
    EXPECT_EQ(system.companions.size(), 1u);
    EXPECT_EQ(index.objects_in_rect({{0, 0}, {20, 20}}).size(), 2u);
    // Saved again: the same objects with the same keys (fresh ids apart).
    const std::vector<uint8_t> second = battle::save_battle_objects(system);
    EXPECT_EQ(second.size(), first.size());
    auto keys = [](const std::vector<uint8_t>& bytes) {
        tagged_node_t root;
        const uint8_t* cursor = bytes.data();
        tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
        std::vector<std::vector<int32_t>> out;
        for (size_t list = 0; list < 2; ++list)
            for (size_t i = 0; i < root.at(list)->size(); ++i) {
                const tagged_node_t& o = *root.at(list)->at(i);
                std::vector<int32_t> row;
                for (const char* key : {"race", "x", "z", "dir", "type", "no", "rem"}) {
                    const tagged_node_t* v = o.find(key);
                    row.push_back(v != nullptr ? tagged_read_i32(v->tag(), v->end()).value : -99);
                }
                out.push_back(row);
            }
        return out;
    };
    EXPECT_EQ(keys(second), keys(first));
}

TEST_F(BackupTest, AHoldIsBegunAgainBetweenTheRestoredUnits) {
    auto holder = Enemy({4, 4});
    auto held = Enemy({5, 4});
    battle::unit::begin_hold(held, holder);
    const std::vector<uint8_t> saved = battle::save_battle_objects(system);
    ASSERT_TRUE(battle::restore_battle_objects(system, saved));
    ASSERT_EQ(system.units.size(), 2u);
    auto first = system.units.begin()->second, second = system.units.rbegin()->second;
    ASSERT_TRUE(first->hug);
    EXPECT_EQ(first->hug->held(), second);
    EXPECT_EQ(second->held_by(), first);
}

TEST_F(BackupTest, BrokenDocumentsAreRefusedAndLeaveTheBattleAsItWas) {
    Populate();
    const std::vector<uint8_t> saved = battle::save_battle_objects(system);
    const auto units = system.units;
    for (size_t n = 0; n < saved.size(); ++n) {
        const std::vector<uint8_t> cut(saved.begin(), saved.begin() + static_cast<ptrdiff_t>(n));
        EXPECT_FALSE(battle::restore_battle_objects(system, cut)) << n;
        EXPECT_EQ(system.units, units) << n;
    }
    // Corrupt bytes: refused as a whole, or read with defaults; never more objects
    // than the document holds.
    auto kept = system.units;
    for (size_t at = 0; at < saved.size(); ++at) {
        std::vector<uint8_t> bad = saved;
        bad[at] ^= 0xA5;
        if (battle::restore_battle_objects(system, bad)) {
            kept = system.units;
        } else {
            EXPECT_EQ(system.units, kept) << at;
        }
        EXPECT_LE(system.units.size(), 5u) << at;
    }
}

TEST_F(BackupTest, OutOfRangeValuesReadAsTheirDefaults) {
    tagged_writer_t root = tagged_writer_t::open_root_array();
    {
        tagged_writer_t units = root.open_child_array();
        struct Case {
            int32_t x, z, dir;
        } cases[] = {{4, 4, 9}, {4, 5, -1}, {40, 4, 2}, {4, -3, 2}};
        for (const Case& c : cases) {
            tagged_writer_t o = units.open_child_object();
            for (auto [key, value] : {std::pair<const char*, int32_t>{"unit", 7},
                                      {"race", 500},
                                      {"x", c.x},
                                      {"z", c.z},
                                      {"dir", c.dir}}) {
                o.put_string(key);
                o.put_int32(value);
            }
            o.put_string("type");
            o.put_uint32(battle::unit::kTypeEnemy);
        }
    }
    { tagged_writer_t lowers = root.open_child_array(); }
    ASSERT_TRUE(battle::restore_battle_objects(system, root.close_scope()));
    ASSERT_EQ(system.units.size(), 2u);  // the two off the grid are skipped
    for (const auto& [id, unit] : system.units) EXPECT_EQ(unit->dir, 4);
}

}  // namespace
}  // namespace quenlow::battle_testing
