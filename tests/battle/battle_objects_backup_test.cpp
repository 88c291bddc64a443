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
namespace battle_objects_backup_test {

// The objects' part of a backup as a document of its own: one array holding the
// units' array and the floor objects'.
std::vector<uint8_t> save_battle_objects(const battle::system_t& system) {
    tagged_writer_t root = tagged_writer_t::open_root_array();
    {
        tagged_writer_t units = root.open_child_array();
        battle::write_units(system, units);
    }
    {
        tagged_writer_t lowers = root.open_child_array();
        battle::write_floor_objects(system, lowers);
    }
    return root.close_scope();
}
bool restore_battle_objects(battle::system_t& system, const std::vector<uint8_t>& document) {
    tagged_node_t root;
    const uint8_t* cursor = document.data();
    tagged_parse(root, cursor, document.data() + document.size(), false);
    const tagged_node_t* units = root.is_array() ? root.at(0) : nullptr;
    const tagged_node_t* lowers = root.is_array() ? root.at(1) : nullptr;
    return battle::restore_battle_objects(system, units, lowers);
}

class BackupTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        RecordBytes trap(76);
        trap.i32(0, 800).i32(12, 3).i32(16, 1);
        RecordBytes item(76);
        item.i32(0, 900).i32(12, 6).i32(16, 1);
        RecordBytes sword(76);
        sword.i32(0, 901).i32(12, 7).i32(16, 1);
        WriteUnits({trap, item, sword});
    }
    // A player, a companion, an enemy with a status of its own (level, HP, three
    // carried items, a take amount, another form), a trap and an item; the counter
    // they started from.
    uint32_t Populate() {
        const uint32_t counter = system.next_object_id;
        Player({5, 5});
        Valet({6, 5});
        auto enemy = Enemy({8, 8}, 4);
        enemy->set_hp(12.5, false);
        for (int32_t id : {900, 901, 900}) enemy->status().carried.push_back(data::item_t::make(id, 0));
        enemy->take_amount_add(37);
        enemy->set_data(UnitInfo(600), false);
        index.add(battle::unit::create_trap(system, UnitInfo(800), {2, 2}, 7, 1, 3));
        index.add(battle::unit::create_litem(system, UnitInfo(900), {3, 3}, data::item_t::make(900, 0)));
        return counter;
    }
    std::shared_ptr<battle::unit::enemy_unit_t> OnlyEnemy() {
        for (const auto& [id, unit] : system.units)
            if (auto enemy = std::dynamic_pointer_cast<battle::unit::enemy_unit_t>(unit)) return enemy;
        return nullptr;
    }
    // The "npc" bytes of the first enemy of a backup, parsed.
    static tagged_node_t NpcDocument(const std::vector<uint8_t>& backup, std::vector<uint8_t>& bytes) {
        tagged_node_t root;
        const uint8_t* cursor = backup.data();
        tagged_parse(root, cursor, backup.data() + backup.size(), false);
        for (size_t i = 0; i < root.at(0)->size(); ++i)
            if (const tagged_node_t* npc = root.at(0)->at(i)->find("npc")) {
                const tagged_bytes_t view = tagged_binary_view(npc->tag(), npc->end());
                bytes.assign(view.begin, view.end);
                break;
            }
        tagged_node_t document;
        cursor = bytes.data();
        tagged_parse(document, cursor, bytes.data() + bytes.size(), false);
        return document;
    }
    // A backup holding one enemy of record 500 at (4, 4) with the given "npc" bytes.
    static std::vector<uint8_t> EnemyBackup(const std::vector<uint8_t>& npc) {
        tagged_writer_t root = tagged_writer_t::open_root_array();
        {
            tagged_writer_t units = root.open_child_array();
            tagged_writer_t o = units.open_child_object();
            for (auto [key, value] :
                 {std::pair<const char*, int32_t>{"unit", 7}, {"race", 500}, {"x", 4}, {"z", 4}}) {
                o.put_string(key);
                o.put_int32(value);
            }
            o.put_string("type");
            o.put_uint32(battle::unit::kTypeEnemy);
            o.put_string("npc");
            o.put_binary(npc.data(), npc.size());
        }
        { tagged_writer_t lowers = root.open_child_array(); }
        return root.close_scope();
    }
};

TEST_F(BackupTest, ASavedBattleRestoresToTheSameDocument) {
    const uint32_t counter = Populate();
    const std::vector<uint8_t> first = save_battle_objects(system);
    // Fresh ids from the same counter: the restored battle must write the same bytes.
    system.next_object_id = counter;
    ASSERT_TRUE(restore_battle_objects(system, first));
    EXPECT_EQ(system.units.size(), 3u);
    ASSERT_TRUE(system.get_active_player());
    EXPECT_EQ(system.companions.size(), 1u);
    EXPECT_EQ(index.objects_in_rect({{0, 0}, {20, 20}}).size(), 2u);
    EXPECT_EQ(save_battle_objects(system), first);

    // The enemy came back with its status, not just its bytes.
    const auto enemy = OnlyEnemy();
    ASSERT_TRUE(enemy);
    EXPECT_EQ(enemy->level(), 4);
    EXPECT_EQ(enemy->peak_level(), 4);
    EXPECT_DOUBLE_EQ(enemy->raw_hp(), 12.5);
    ASSERT_EQ(enemy->status().carried.size(), 3u);
    EXPECT_EQ(enemy->status().carried[1].id, 901);
    EXPECT_TRUE(enemy->status().carried[1].is_equipment());
    EXPECT_TRUE(enemy->status().take_amount_set);
    EXPECT_EQ(enemy->status().take_amount, 37);
    EXPECT_EQ(enemy->status().spawn_level, 4);
    EXPECT_EQ(enemy->data_id(), 600);  // the form it had taken
    EXPECT_EQ(enemy->race_id(), 500);
}

TEST_F(BackupTest, TheEnemyStatusDocumentWritesItsCarriedItemsByCount) {
    const struct {
        std::vector<int32_t> items;
        unsigned type;    // of element 5
        size_t elements;  // of element 5 when it is an array
    } cases[] = {{{}, kTaggedNull, 0}, {{900}, kTaggedArray, 3}, {{900, 901, 900}, kTaggedArray, 4}};
    for (const auto& c : cases) {
        auto enemy = Enemy({4, 4}, 2);
        for (int32_t id : c.items) enemy->status().carried.push_back(data::item_t::make(id, 0));
        enemy->status().document_current = false;
        std::vector<uint8_t> bytes;
        const tagged_node_t npc = NpcDocument(save_battle_objects(system), bytes);
        ASSERT_TRUE(npc.is_array());
        EXPECT_EQ(npc.size(), 8u);
        EXPECT_EQ(tagged_to_int_or(npc.at(0), 0), 2);
        EXPECT_EQ(npc.at(7)->scalar_type(), kTaggedNull);  // no take amount yet
        const tagged_node_t* carried = npc.at(5);
        if (c.type == kTaggedNull) {
            EXPECT_EQ(carried->scalar_type(), kTaggedNull);
        } else {
            ASSERT_TRUE(carried->is_array());
            EXPECT_EQ(carried->size(), c.elements) << c.items.size();
            EXPECT_EQ(carried->at(0)->is_string(), c.items.size() > 1);
        }
        system.units.clear();
    }
}

TEST_F(BackupTest, OlderAndShortEnemyDocumentsReadWithTheirDefaults) {
    auto document = [](auto&& fill) {
        tagged_writer_t root = tagged_writer_t::open_root_array();
        fill(root);
        return root.close_scope();
    };
    // The older form: four elements, the fourth naming one carried item.
    const std::vector<uint8_t> older = document([](tagged_writer_t& a) {
        a.put_int32(3);
        a.put_int32(5);
        a.put_double(20.0);
        a.put_int32(901);
    });
    ASSERT_TRUE(restore_battle_objects(system, EnemyBackup(older)));
    auto enemy = OnlyEnemy();
    ASSERT_TRUE(enemy);
    EXPECT_EQ(enemy->level(), 3);
    EXPECT_EQ(enemy->peak_level(), 5);
    EXPECT_EQ(enemy->status().spawn_level, 3);
    ASSERT_EQ(enemy->status().carried.size(), 1u);
    EXPECT_TRUE(enemy->status().carried[0].is_equipment());

    // Wrong types and missing elements: level 1, full HP, nothing carried, the take
    // amount unset; an empty document the same.
    for (const std::vector<uint8_t>& bytes : {document([](tagged_writer_t& a) {
                                                  a.put_string("x");
                                                  a.put_null();
                                                  a.put_string("y");
                                                  a.put_int32(0);
                                                  a.put_int32(0);
                                                  a.put_int32(5);
                                                  a.put_null();
                                                  a.put_string("z");
                                              }),
                                              std::vector<uint8_t>{}}) {
        ASSERT_TRUE(restore_battle_objects(system, EnemyBackup(bytes)));
        enemy = OnlyEnemy();
        ASSERT_TRUE(enemy);
        EXPECT_EQ(enemy->level(), 1);
        EXPECT_EQ(enemy->peak_level(), 1);
        EXPECT_EQ(enemy->status().spawn_level, 1);
        EXPECT_EQ(enemy->status().hp, DBL_MAX);
        EXPECT_TRUE(enemy->status().carried.empty());
        EXPECT_FALSE(enemy->status().take_amount_set);
    }
}

TEST_F(BackupTest, AHoldIsBegunAgainBetweenTheRestoredUnits) {
    auto holder = Enemy({4, 4});
    auto held = Enemy({5, 4});
    battle::unit::begin_hold(held, holder);
    const std::vector<uint8_t> saved = save_battle_objects(system);
    ASSERT_TRUE(restore_battle_objects(system, saved));
    ASSERT_EQ(system.units.size(), 2u);
    auto first = system.units.begin()->second, second = system.units.rbegin()->second;
    ASSERT_TRUE(first->hug);
    EXPECT_EQ(first->hug->held(), second);
    EXPECT_EQ(second->held_by(), first);
}

TEST_F(BackupTest, BrokenDocumentsAreRefusedAndLeaveTheBattleAsItWas) {
    Populate();
    const std::vector<uint8_t> saved = save_battle_objects(system);
    const auto units = system.units;
    for (size_t n = 0; n < saved.size(); ++n) {
        const std::vector<uint8_t> cut(saved.begin(), saved.begin() + static_cast<ptrdiff_t>(n));
        EXPECT_FALSE(restore_battle_objects(system, cut)) << n;
        EXPECT_EQ(system.units, units) << n;
    }
    // Corrupt bytes: refused as a whole, or read with defaults; never more objects
    // than the document holds.
    auto kept = system.units;
    for (size_t at = 0; at < saved.size(); ++at) {
        std::vector<uint8_t> bad = saved;
        bad[at] ^= 0xA5;
        if (restore_battle_objects(system, bad)) {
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
    ASSERT_TRUE(restore_battle_objects(system, root.close_scope()));
    ASSERT_EQ(system.units.size(), 2u);  // the two off the grid are skipped
    for (const auto& [id, unit] : system.units) EXPECT_EQ(unit->dir(), 4);
}

}  // namespace battle_objects_backup_test
}  // namespace quenlow::battle_testing
