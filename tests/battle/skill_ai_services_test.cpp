// The battle system's answers to the decision making's companion queries: the
// summoner of a summon skill, the absent roster kinds, the chain link of a swap; and
// the order flags of an AI use in a chain of uses.
#include <gtest/gtest.h>

#include "battle/ai/ai_use.h"
#include "battle/base/system.h"
#include "battle/system/battle_service_install.h"
#include "battle/unit/create.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace skill_ai_services_test {

// The skill asked about in the summoner test. A companion matches it through its spare field, and
// the 7 used there stands for some other skill.
constexpr int32_t kSummon = 0x10000030;
constexpr int32_t kLeaveSummon = 0x24000330;  // effect kind 134

class SkillAiServicesTest : public LogicTest {
protected:
    // The player is created last because units must follow the tables: rewriting a table reloads
    // every one of them.
    void SetUp() override {
        LogicTest::SetUp();
        Table("btPassive", 48, {Passive(kLeaveSummon, 134, {601})});
        WriteUnits({BattleUnitRecord(601, {40, 8, 8, 8}), BattleUnitRecord(602, {40, 8, 8, 8})});
        player = Player({5, 5});
    }
    std::shared_ptr<battle::unit::valet_unit_t> Join(int32_t kind, stratum::cell_t cell) {
        return JoinParty(kind, cell);
    }

    std::shared_ptr<battle::unit::player_unit_t> player;
};

TEST_F(SkillAiServicesTest, ASummonSkillNeedsItsSummonerWhileACalledCompanionIsThere) {
    EXPECT_TRUE(battle::summoner_present(system, kSummon)) << "nobody there: nothing to ask";
    // This companion stays on the floor for the whole test with a spare that does not match, so
    // each later answer depends on companion 601 alone.
    auto plain = Join(600, {6, 5});
    plain->spare = 7;
    EXPECT_TRUE(battle::summoner_present(system, kSummon)) << "a companion neither called nor summoning";

    auto called = Join(601, {7, 5});
    called->cockpit_flag = true;
    called->spare = 7;
    EXPECT_FALSE(battle::summoner_present(system, kSummon)) << "a called companion of another skill";
    called->spare = kSummon;
    EXPECT_TRUE(battle::summoner_present(system, kSummon));

    // With the flag cleared, only the passive of kind 134 can make this companion count, and its
    // spare of 7 then refuses the skill.
    called->cockpit_flag = false;
    called->spare = 7;
    called->grant_passive(kLeaveSummon, 1);
    EXPECT_FALSE(battle::summoner_present(system, kSummon)) << "summoning on leaving counts as called";
    // The passive and the spare of 7 are left as they were, so only the fall turns the answer back
    // to true.
    called->set_hp(0.0, false);
    EXPECT_TRUE(battle::summoner_present(system, kSummon)) << "the fallen are not asked";
}

TEST_F(SkillAiServicesTest, AbsentKindsAreTheUnmarkedRosterKindsOffTheFloor) {
    for (const int32_t kind : {600, 601, 602}) data::add_valet_record(kind, 1);
    // The mark takes 601 out of the count: of three roster kinds, 600 and 602 remain, giving 2.
    // Once 600 joins the floor only 602 is absent, giving 1.
    data::game_data().dvalet.modify()[601].flag = 1;
    EXPECT_EQ(battle::absent_companion_count(system), 2);
    auto on_floor = Join(600, {6, 5});
    EXPECT_EQ(battle::absent_companion_count(system), 1);
    on_floor->set_hp(0.0, false);
    EXPECT_EQ(battle::absent_companion_count(system), 1) << "a fallen companion is still on the floor";
}

TEST_F(SkillAiServicesTest, OnlyNeighboursOfTheChainAreLinked) {
    // Joining order makes the chain player, first, second. The player and second are two links
    // apart, so that pair is refused, while first and second are linked whichever is named first.
    auto first = Join(600, {6, 5});
    auto second = Join(601, {7, 5});
    EXPECT_TRUE(battle::chain_linked(*player, *first));
    EXPECT_FALSE(battle::chain_linked(*player, *second));
    EXPECT_TRUE(battle::chain_linked(*first, *second));
    EXPECT_TRUE(battle::chain_linked(*second, *first));
}

// The arguments say whether a use is the first and whether it is the last of its chain. First sets
// 0x01, last sets 0x02, and 0x04 is added unless the use is both. A lone use is therefore 1 + 2 =
// 0x03, the opening use of a longer chain 1 + 4 = 0x05, a middle one 0x04 and the closing one 2 +
// 4 = 0x06.
TEST(AiOrderFlagsTest, AChainOfUsesIsFlaggedAsThePlayersDoubleUse) {
    using battle::logic::ai_order_flags;
    EXPECT_EQ(ai_order_flags({true, true}), 0x03);
    EXPECT_EQ(ai_order_flags({true, false}), 0x05);
    EXPECT_EQ(ai_order_flags({false, false}), 0x04);
    EXPECT_EQ(ai_order_flags({false, true}), 0x06);
}

}  // namespace skill_ai_services_test
}  // namespace quenlow::battle_testing
