// The party's script functions: levels and experience, the youkon limits and costs
// (with their checked counter indexes), youriki values and ranks, membership,
// shortcuts and the resets between expeditions.
#include "battle/system/party_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/logic/skill_executor.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/passives.h"
#include "data/run_state.h"
#include "tests/battle/script_family_fixture.h"

namespace quenlow::battle_testing {
namespace party_script_test {

using data_testing::ItemRecord;
using data_testing::RecordBytes;

constexpr int32_t kValet = 700;       // initial level 3, with ranks in btMaster
constexpr int32_t kPlainValet = 701;  // initial level 1, youriki inactive
constexpr int32_t kOtherKind = 702;   // a unit record of kind 2
constexpr int32_t kWeapon = 0x07000001;
constexpr int32_t kStack = 0x06000001;

// Builds a 76-byte unit record with the id at offset 0, the kind at 12, the initial level in byte
// 33 and flag bits in byte 73. kPlainValet passes 0x4 in that last byte, and it is the unit the
// tests expect to be inactive for youriki.
std::string ValetRecord(int32_t id, int32_t kind, uint8_t initial, uint8_t byte73 = 0) {
    return RecordBytes(76).i32(0, id).i32(12, kind).u8(33, initial).u8(73, byte73);
}

class PartyScriptTest : public ScriptFamilyTest {
protected:
    void TearDown() override {
        // A battle started here installed its own skill-use steps; later tests run the
        // plain ones.
        battle::logic::install_skill_use_steps(nullptr);
        // The base teardown comes last, after the skill-use steps are back to the plain ones.
        ScriptFamilyTest::TearDown();
    }
    void SetUp() override {
        ScriptFamilyTest::SetUp();
        std::vector<std::string> levels;
        // A row's index is its level and its value is the experience where that level starts.
        // Experience 65 lies between 60 and 100, so it means level 4; level 5 is the last row.
        for (int32_t threshold : {0, 0, 10, 30, 60, 100}) levels.push_back(RecordBytes(12).i32(8, threshold));
        Table("btLevel", 12, levels);
        WriteUnits({ValetRecord(kValet, 1, 3), ValetRecord(kPlainValet, 1, 1, 0x4),
                    ValetRecord(kOtherKind, 2, 5), ItemRecord({kWeapon, 7}), ItemRecord({kStack, 6, 0, 99})});
        // Three rank skills are listed while the config below sets up only two ranks. The gap lets
        // a test tell the rank limit (2) apart from the skill lookup, which still finds rank 3.
        Table("btMaster", 128,
              {MasterRecord(kValet,
                            {{0x10000001, 0x7fff, 1}, {0x10000002, 0x7fff, 2}, {0x10000003, 0x7fff, 3}})});
        // Youkon price 2 a point; two youriki ranks needing 5 and 9, costing 100 and 200.
        WriteConfig({{171, 2}, {180, 2}, {181, 5}, {182, 100}, {183, 9}, {184, 200}});
    }
    // Returns a reference into the stored record, so a test can write fields such as counters in
    // place and the script functions then read them.
    data::valet_record_t& AddValet(int32_t id) { return *data::add_valet_record(id, 1).record; }
};

TEST_F(PartyScriptTest, PlayerYoukonStaysWithinItsLimit) {
    // The setters answer the change they made, not the new value. From 0, setting 5000 stops at
    // 999 and answers 999; setting -3 then stops at 0 and answers -999. Adding -20 to 7 likewise
    // answers -7.
    Steps({"BTL_GetYoukonLimit() == 999", "BTL_SetYoukon(5000) == 999", "BTL_GetYoukon() == 999",
           "BTL_SetYoukon(-3) == -999", "BTL_GetYoukon() == 0", "BTL_AddYoukon(0) == 0",
           "BTL_AddYoukon(7) == 7", "BTL_AddYoukon(-20) == -7"});
    // A negative configured limit reads as 0, which leaves no room for any youkon.
    WriteConfig({{169, -5}});
    Steps({"BTL_GetYoukonLimit() == 0", "BTL_SetYoukon(4) == 0"});
}

TEST_F(PartyScriptTest, ValetYoukonCountersShareOnePool) {
    // Index 4 asks for the whole pool: 10 + 5 = 15 of 50. One counter's limit is the pool less
    // what the others hold, so counter 1 may reach 50 - 5 = 45. Setting it to 100 therefore adds
    // 45 - 10 = 35. Raising it from 10 to 30 would cost 20 points at 2 each, or 40.
    AddValet(kValet).counters = {0, 10, 5, 0};
    Steps({
        "_BTL_GetValetYoukon(700, 4) == 15",
        "_BTL_GetValetYoukonLimit(700, 4) == 50",
        "_BTL_GetValetYoukonLimit(700, 1) == 45",
        // Prices change nothing; lowering costs nothing.
        "BTL_ComputeSetYoukonCost(700, 1, 30) == 40",
        "BTL_ComputeSetYoukonCost(700, 1, 3) == 0",
        "BTL_ComputeAddYoukonCost(700, 1, 5) == 10",
        "BTL_ComputeAddYoukonCost(700, 1, 0) == 0",
        "BTL_ComputeAddYoukonCost(0, 1, 5) == 0",
        "_BTL_GetValetYoukon(700, 1) == 10",
        "BTL_SetValetYoukon(700, 1, 100) == 35",
        "_BTL_GetValetYoukon(700, 4) == 50",
        // With the pool spent counter 0 cannot rise.
        "_BTL_GetValetYoukonLimit(700, 0) == 0",
        "BTL_SetValetYoukon(700, 0, 8) == 0",
        "BTL_AddValetYoukon(700, 2, -10) == -5",
        "BTL_AddValetYoukon(700, 2, 0) == 0",
        "BTL_SetValetYoukon(999, 1, 5) == 0",
        "_BTL_GetValetYoukonLimit(999, 4) == 0",
    });
    // A copy taken when the counters stand at 0, 45, 0, 0. Five points of the pool are free again,
    // so a call that wrongly reached a counter could really change it.
    const std::array<int32_t, 4> before = data::valet_record_counters(kValet);
    // Indexes outside 0 to 3 (0 to 4 for the getters) read 0 and change nothing.
    for (const char* index : {"-1", "4", "5", "4294967296"}) {
        // 4294967296 is 2 to the 32nd, whose low 32 bits are 0. An index cut to 32 bits before the
        // range check would pass as counter 0 and answer 3 instead of 0.
        const std::string args = std::string("(700, ") + index + ", 3) == 0";
        Steps({"BTL_SetValetYoukon" + args, "BTL_AddValetYoukon" + args, "BTL_ComputeSetYoukonCost" + args,
               "BTL_ComputeAddYoukonCost" + args});
    }
    // Index 4 is left out here because the getters accept it as the pool total.
    Steps({"_BTL_GetValetYoukon(700, -1) == 0", "_BTL_GetValetYoukon(700, 5) == 0",
           "_BTL_GetValetYoukonLimit(700, 5) == 0", "_BTL_GetValetYoukonLimit(700, -1) == 0"});
    EXPECT_EQ(data::valet_record_counters(kValet), before);
}

TEST_F(PartyScriptTest, LevelsFollowExperience) {
    // The answer is a code, not a count of levels: 2 when the level rose and -1 when it fell.
    // Going from level 3 to 4 gives 2, and from 4 to 1 gives -1. Setting a level also moves the
    // experience, here to that level's threshold of 30.
    Steps({
        "BTL_SetPlayerLevel(3) == 2",
        "BTL_GetPlayerLevel() == 3 and BTL_GetPlayerExp() == 30",
        "BTL_SetPlayerExp(65) == 2",
        "BTL_GetPlayerLevel() == 4",
        "BTL_SetPlayerExp(-5) == -1",
        "BTL_GetPlayerLevel() == 1 and BTL_GetPlayerExp() == 0 and BTL_GetPlayerBestLevel() == 4",
    });
    AddValet(kPlainValet);
    // These steps build on each other: 12 experience is level 2, and 100 more makes 112, which is
    // level 5. At level 3 the band runs from 30 to 60, so its width is 30. Unit 999 has no valet
    // record and gets 10, the width of level 1's band. The minimum level comes from the unit
    // record and needs no valet, but unit 702 of kind 2 gets 0 despite its initial level of 5.
    Steps({
        "BTL_SetValetLevel(701, 3) == 2",
        "BTL_GetValetExp(701) == 30",
        "BTL_SetValetExp(701, 12) == -1",
        "BTL_GetValetLevel(701) == 2",
        "BTL_AddValetExp(701, 100) == 2",
        "BTL_GetValetLevel(701) == 5",
        // Past the table nothing remains and the band has no width.
        "BTL_GetRemainExp(701) == 0 and BTL_GetTenderExp(701) == 0",
        "BTL_SetValetLevel(701, 3) == -1",
        "BTL_GetTenderExp(701) == 30 and BTL_GetRemainExp(701) == 1",
        "BTL_GetTenderExp(999) == 10",
        "BTL_SetValetLevel(999, 3) == 0 and BTL_SetValetExp(999, 3) == 0 and BTL_GetValetLevel(999) == 0",
        "BTL_GetValetMinLevel(700) == 3 and BTL_GetValetMinLevel(702) == 0 and BTL_GetValetMinLevel(9) == 0",
        "_BTL_GetValetMaxLevel(0) == 99 and BTL_GetValetCount() == 1",
    });
    // The best experience keeps the highest one reached.
    EXPECT_EQ(data::game_data().bexp.get().at(kPlainValet), 112);
}

TEST_F(PartyScriptTest, MembershipAndActiveValets) {
    AddValet(kValet);
    // Gives the valet a hit point entry in the status, so the last check can show that erasing
    // removes it too.
    data::status_set_unit_hp(kValet, 5.0);
    // Being in the active set is not enough: without a valet record, 777 still reads as inactive.
    data::game_data().avalet.modify().insert(777);  // no record
    Steps({
        "BTL_SetValetActive(700, true) and BTL_IsValetActive(700)",
        "BTL_SetValetActive(777, true) == false and not BTL_IsValetActive(777)",
        "BTL_SetValetActive(0, true) == false",
        "BTL_EnterPlayer(0) == false and BTL_EnterPlayer(400) and BTL_IsExistPlayer(400)",
        "BTL_LeavePlayer(400) and not BTL_IsExistPlayer(400) and BTL_LeavePlayer(0) == false",
    });
    ASSERT_NE(StartBattle(), nullptr);
    // While a battle runs the change is refused and the valet stays active.
    Steps({"BTL_SetValetActive(700, false) == false and BTL_IsValetActive(700)"});
    battle::btl_release();
    Steps({"BTL_EraseValet(0) == false", "BTL_EraseValet(700)",
           "not BTL_IsValetExist(700) and not BTL_IsValetActive(700) and BTL_GetValetCount() == 0"});
    EXPECT_EQ(data::get_status_section().get().units.count(kValet), 0u);
}

TEST_F(PartyScriptTest, AliveQueries) {
    AddValet(kValet);
    Steps({"BTL_IsPlayerAlive() == false"});
    EXPECT_EQ(data::game_data().status, nullptr);  // asking made no status
    // Half a hit point counts as dead and 1.0 as alive. Valet 700 has no hit point entry yet and
    // counts as alive.
    data::get_status_section().modify().hit_points = 0.5;
    Steps({"BTL_IsPlayerAlive() == false", "_BTL_IsValetAlive(0) == false", "_BTL_IsValetAlive(700)"});
    data::get_status_section().modify().hit_points = 1.0;
    data::status_set_unit_hp(kValet, 0.5);
    Steps({"BTL_IsPlayerAlive()", "_BTL_IsValetAlive(700) == false", "BTL_IsBossAlive() == false"});

    battle::battle_system_t* bs = StartBattle();
    ASSERT_NE(bs, nullptr);
    // The rank flag is added to the enemy type here, and the unit must be in the battle's unit map
    // for the query to find it.
    auto boss = battle::unit::create_enemy(*bs, UnitInfo(500), {3, 3}, 2,
                                           battle::unit::kTypeEnemy | battle::unit::kTypeRankEnemy, 1);
    bs->units.insert_or_assign(boss->id, boss);
    Steps({"BTL_IsBossAlive()"});
    boss->set_hp(0.0, false);
    Steps({"BTL_IsBossAlive() == false"});
    // A recorded result answers, battle or not.
    boss->set_hp(5.0, false);
    // The boss has hit points again, so only the recorded result can make this answer false.
    data::modify_result_section() = {3, 0, 0, false};
    Steps({"BTL_IsBossAlive() == false"});
}

TEST_F(PartyScriptTest, YourikiValuesAndRanks) {
    AddValet(kValet);
    AddValet(kPlainValet);
    // The limit of 9 is what the second and last rank needs. The setters answer the change: 50
    // stops at 9, -4 leaves 5, and setting 0 answers -5. Ranks stop at 2 in the same way. Unit 701
    // has a rank limit of 0 and no skills.
    Steps({
        "BTL_GetValetYourikiLimit() == 9",
        "BTL_SetValetYouriki(700, 50) == 9",
        "BTL_GetValetYouriki(700) == 9",
        "BTL_AddValetYouriki(700, -4) == -4",
        "BTL_AddValetYouriki(0, 4) == 0 and BTL_SetValetYouriki(0, 4) == 0",
        "BTL_SetValetYouriki(700, 0) == -5",
        "BTL_GetValetYourikiRankLimit(700) == 2 and BTL_GetValetYourikiRankLimit(701) == 0",
        "BTL_SetValetYourikiRank(700, 5) == 2",
        "BTL_AddValetYourikiRank(700, -1) == -1",
        "BTL_AddValetYourikiRank(700, 0) == 0 and BTL_GetValetYourikiRank(700) == 1",
        "BTL_GetValetYourikiRankSkill(700, 3) == 0x10000003 and BTL_GetValetYourikiRankSkill(700, 16) == 0",
        "BTL_GetValetYourikiRankSkill(0, 1) == 0 and BTL_GetValetYourikiRankSkill(701, 1) == 0",
        "_BTL_IsActiveYouriki(0) and _BTL_IsActiveYouriki(700)",
        "not _BTL_IsActiveYouriki(701) and not _BTL_IsActiveYouriki(999)",
        "BTL_CheckYouriki() == false",
    });
    EXPECT_EQ(data::game_data().vyriki.get().count(kValet), 0u);  // 0 removes the entry
    // Raising 701 is the only change since the check answered false, so the answer turns on the
    // valet's level even though its youriki is inactive.
    Steps({"BTL_SetValetLevel(701, 99) == 2", "BTL_CheckYouriki()"});
}

TEST_F(PartyScriptTest, ShortcutsByCategory) {
    struct Case {
        const char* call;
        bool result;
        // The slot read back after the call. For the refused indexes 10 and -1 it is slot 9, which
        // must stay empty.
        size_t slot;
        data::shortcut_slot_t entry;
    } cases[] = {
        {"_BTL_SetShortcut(0, 0x10000005, 7)", true, 0, {0x10000005, 7}},
        {"_BTL_SetShortcut(1, 0x12000001, 3)", true, 1, {0x12000001, 3}},
        {"_BTL_SetShortcut(2, 0x07000001, 9)", true, 2, {kWeapon, 0}},
        {"_BTL_SetShortcut(3, 0x06000099, 1)", false, 3, {0, 0}},  // no unit record
        {"_BTL_SetShortcut(4, 5, 9)", true, 4, {5, 0}},
        {"_BTL_SetShortcut(5, 0x21000001, 1)", false, 5, {0, 0}},
        {"_BTL_SetShortcut(0, 0, 4)", true, 0, {0, 0}},
        {"_BTL_SetShortcut(10, 5, 0)", false, 9, {0, 0}},
        {"_BTL_SetShortcut(-1, 5, 0)", false, 9, {0, 0}},
    };
    for (const Case& c : cases) {
        // The cases share one set of slots and run in order: the first fills slot 0 and a later
        // one clears it with id 0. The second number is kept for the 0x10 and 0x12 ids and stored
        // as 0 for the weapon and for plain 5.
        Steps({std::string(c.call) + (c.result ? " == true" : " == false")});
        const data::shortcut_slot_t& entry = data::get_shortcut_section()[c.slot];
        EXPECT_EQ(entry.a, c.entry.a) << c.call;
        EXPECT_EQ(entry.b, c.entry.b) << c.call;
    }
}

TEST_F(PartyScriptTest, ResetItemResolvesTraitsAndFreesStrangersEquipment) {
    // Only 400 exists as a player, so its weapon keeps its owner while the one held by 401 is
    // freed.
    data::modify_exist_section().insert(400);
    std::vector<data::item_t>& items = data::items_list().modify_entries();
    for (int32_t owner : {400, 401}) {
        data::item_t weapon = data::item_t::make(kWeapon, 1);
        weapon.owner = owner;
        weapon.flags |= data::kItemBound;
        items.push_back(weapon);
    }
    items.push_back(data::item_t::make(kStack, 0));
    data::get_dungeon_section().mark_identified(kStack);
    // Read before the reset, so the last check can see that the reset changed the passive
    // generation.
    const uint32_t generation = data::passive_generation();
    Steps({"BTL_ResetItem() == true"});
    const std::vector<data::item_t>& after = data::items_list().entries();
    ASSERT_EQ(after.size(), 3u);
    for (const data::item_t& item : after) {
        // Masking both bits and comparing with one demands that the identified bit is set and the
        // unidentified bit is clear.
        EXPECT_EQ(item.flags & (data::kItemIdentified | data::kItemUnidentified), data::kItemIdentified);
        EXPECT_FALSE(item.is_bound());
    }
    EXPECT_EQ(after[0].owner, 400);
    EXPECT_EQ(after[1].owner, 0);
    EXPECT_TRUE(data::get_dungeon_section().identification_map().empty());
    EXPECT_NE(data::passive_generation(), generation);
}

TEST_F(PartyScriptTest, MpChangesAndItemRotsReachTheBattle) {
    int refreshed = 0;
    // The hooks are shared state and the new one refers to a local counter, so the saved copy has
    // to be put back before the test ends.
    const battle::party_script_hooks_t saved = battle::party_script_hooks();
    battle::party_script_hooks().on_change_mp = [&](battle::battle_system_t&) { ++refreshed; };
    battle::party_script_hooks().rot_items = [](battle::battle_system_t&) { return true; };
    // Without a battle the hooks are not asked: the answer is false although the hook would return
    // true. No status is created either.
    Steps({"do BTL_OnChangeMP(5) end", "BTL_RotItems() == false"});
    EXPECT_EQ(data::game_data().status, nullptr);
    data::get_status_section().modify().value1 = 50;
    // A change of 0 returns before the cap and leaves 50. A change of 5 first cuts 50 to 30, then
    // adds 5.
    data::set_ivalue(14, 30);
    Steps({"do BTL_OnChangeMP(0) end"});
    EXPECT_EQ(data::get_status_section().get().value1, 50);
    Steps({"do BTL_OnChangeMP(5) end"});
    EXPECT_EQ(data::get_status_section().get().value1, 35);  // capped at variable 14 first
    EXPECT_EQ(refreshed, 0);
    ASSERT_NE(StartBattle(), nullptr);
    Steps({"do BTL_OnChangeMP(1) end", "BTL_RotItems()"});
    EXPECT_EQ(refreshed, 1);
    battle::party_script_hooks() = saved;
}

TEST_F(PartyScriptTest, FixedAnswersAndRunReset) {
    data::get_dungeon_section();
    // In Lua, select('#', ...) counts the results, so 0 proves that the function returns nothing
    // at all, not even nil.
    Steps({"BTL_TestLatestValetLevel(3) == false and _BTL_SetBogy(1) == false and BTL_IsDemoMode() == false",
           "select('#', BTL_ActivateYouriki()) == 0 and select('#', _BTL_TestPoint(1, 2, 3, 4)) == 0",
           "BTL_ResetGameData() == true"});
    EXPECT_EQ(data::game_data().dungeon, nullptr);
}

}  // namespace party_script_test
}  // namespace quenlow::battle_testing
