// The gauge actions run through the factory and the executor: the heal's minimum
// and truncation, the full gauge, the reduction, the lines and cues; the lowering of
// TP; TP after damage only; gauges no write reaches (reached, unchanged); the heal's usability.
#include "battle/actions/gauge_actions.h"

#include <gtest/gtest.h>

#include "battle/actions/catalogue_helpers.h"
#include "battle/logic/snapshot.h"
#include "battle/unit/unit.h"
#include "tests/battle/catalogue_fixture.h"

namespace quenlow::battle_testing {
namespace gauge_actions_test {

namespace act = battle::act;
using battle::unit::unit_t;

class GaugeActionsTest : public CatalogueTest {
protected:
    void Begin(const std::vector<std::string>& skills, const std::vector<std::string>& passives = {}) {
        WriteConfig({{3, 100}});
        Table("btSkill", 88, skills);
        if (!passives.empty()) Table("btPassive", 48, passives);
        WriteUnits();
        player = Player({5, 5});
        enemy = Enemy({6, 5});
    }
    std::shared_ptr<battle::unit::player_unit_t> player;
    std::shared_ptr<battle::unit::enemy_unit_t> enemy;
};

TEST_F(GaugeActionsTest, HealAmountsKeepTheirMinimumAndTruncate) {
    struct Case {
        float a, b;
        int32_t stat;
        double healed;
    };
    // (base x a + b) x 1 with base = stat 27 (a fallback of 0 for 0x80000000).
    for (const Case& c : {Case{0, 0.3f, 1, 1.0}, Case{0, 2.9f, 1, 2.0}, Case{0, -5.0f, 1, 1.0}}) {
        Begin({ActionRecord(0x10000010, 3, {23, c.stat}, {c.a, c.b, 1.0f})});
        enemy->set_hp(10.0, false);
        aimed = {enemy};
        act::action_t* order = Use(*player);
        ASSERT_NE(order, nullptr);
        EXPECT_DOUBLE_EQ(enemy->raw_hp(), 10.0 + c.healed) << c.b;
        EXPECT_EQ(LogIds(*order), std::vector<int32_t>{26});
    }
}

TEST_F(GaugeActionsTest, AFullHealRestoresTheRecordedMaximumAndAReductionScalesIt) {
    Begin({ActionRecord(0x10000010, 3, {23, 27}, {}), ActionRecord(0x10000011, 3, {23, 1}, {0, 9.0f, 1.0f})},
          {Passive(0x24000301, 45, {}, {0.5f}), Passive(0x24000302, 45, {}, {0.0f})});
    enemy->set_hp(3.0, false);
    aimed = {enemy};
    Use(*player);
    EXPECT_DOUBLE_EQ(enemy->raw_hp(), enemy->max_hp());

    enemy->set_hp(3.0, false);
    enemy->grant_passive(0x24000301, 0x7fff);
    Use(*player, 0x10000011);
    EXPECT_DOUBLE_EQ(enemy->raw_hp(), 3.0 + 4.0);  // 9 x 0.5, truncated
    // A summed factor of 0 does not reduce.
    enemy->remove_passive(0x24000301);
    enemy->grant_passive(0x24000302, 0x7fff);
    enemy->set_hp(3.0, false);
    Use(*player, 0x10000011);
    EXPECT_DOUBLE_EQ(enemy->raw_hp(), 12.0);
}

TEST_F(GaugeActionsTest, ADownTargetIsNotHealedAndAnUnwritableGaugeIsReachedUnchanged) {
    // The MP records turn their target toward the user once it is reached.
    Begin({ActionRecord(0x10000010, 3, {23, 1}, {0, 5.0f, 1.0f}),
           ActionRecord(0x10000011, 3, {24, 1}, {0, 5.0f, 1.0f}, {{0x54, 0x08}}),
           ActionRecord(0x10000012, 26, {24}, {5.0f}, {{0x54, 0x08}})});
    enemy->set_hp(0.5, false);
    aimed = {enemy};
    act::action_t* order = Use(*player);
    EXPECT_TRUE(LogIds(*order).empty());
    EXPECT_DOUBLE_EQ(enemy->raw_hp(), 0.5);
    // The MP of an enemy cannot be written: it stays as it is and no change shows,
    // but the enemy was reached (it turns to the user; the lowering marks its icons).
    enemy->set_hp(10.0, false);
    for (const int32_t skill : {0x10000011, 0x10000012}) {
        const int32_t mp = battle::unit::get_player_mp();
        enemy->set_dir(0);
        order = Use(*player, skill);
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(SubjectOf(*order, enemy->id)->gauges, nullptr) << skill;
        EXPECT_TRUE(LogIds(*order).empty()) << skill;
        EXPECT_EQ(battle::unit::get_player_mp(), mp) << skill;
        EXPECT_EQ(enemy->dir(), 6) << skill;
    }
    EXPECT_EQ(SubordersOf<act::actor_condition_so>(*order).size(), 1u);
}

TEST_F(GaugeActionsTest, LoweringTpCuesTheThresholdItCrosses) {
    Begin({ActionRecord(0x10000010, 26, {25}, {10.0f})});
    WriteTable("btUnit", 76,
               {BattleUnitRecord(400, {30, 5, 5, 5}, 0x00200000), BattleUnitRecord(500, {80, 10, 10, 10})});
    player = Player({5, 5});
    enemy = Enemy({6, 5});
    battle::unit::set_player_tp(15);
    aimed = {player};
    act::action_t* order = Use(*enemy);
    EXPECT_EQ(battle::unit::get_player_tp(), 5);
    const act::subject_t* s = SubjectOf(*order, player->id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->voice_kinds, std::vector<int32_t>{33});
    ASSERT_NE(s->gauges, nullptr);
    EXPECT_EQ(s->gauges->tp.sum, -10);
}

TEST_F(GaugeActionsTest, TpIsGivenOnlyAfterDamage) {
    // Skill 0x10000010 gives TP alone; skill 0x10000011 first deals damage (the fake
    // attack) and then gives TP. The tables are written before the units exist.
    class Hurt : public battle::logic::action_t {
    public:
        using action_t::action_t;
        bool compute(act::subject_t&, battle::logic::unit_snapshot_t& t) override {
            t.damage_total = 4.0;
            return true;
        }
    };
    Begin({ActionRecord(0x10000010, 58, {7}, {}), ActionRecord(0x10000011, 4, {}, {}),
           ActionRecord(0x10800011, 58, {7}, {})});
    battle::logic::install_action_maker(4, battle::actions::make_action<Hurt>);
    battle::unit::set_player_tp(3);
    aimed = {enemy};
    act::action_t* order = Use(*player);
    EXPECT_EQ(battle::unit::get_player_tp(), 3);
    EXPECT_TRUE(LogIds(*order).empty());

    order = Use(*player, 0x10000011);
    EXPECT_EQ(battle::unit::get_player_tp(), 10);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{18});
    EXPECT_EQ(SubjectOf(*order, player->id)->gauges->tp.sum, 7);
}

TEST_F(GaugeActionsTest, TheHealIsWorthItOnlyBelowTheFillLimit) {
    Begin({ActionRecord(0x10000010, 3, {23, 1}, {0, 5.0f, 1.0f})});
    const info::skillinf_t& r = *find_skillinf_by_value(0x10000010);
    auto predicate = battle::logic::find_action_predicate(3);
    ASSERT_NE(predicate, nullptr);
    EXPECT_EQ(predicate(*enemy, *enemy, r, 0), 2);  // full HP: 1 > 0.9
    EXPECT_EQ(enemy->get_ai()->override_engine, nullptr);
    enemy->set_hp(0.0 + 1.0, false);
    // p = lerp(0, 1, (1 - 1/80)^1.5) is close to 1: worth it, and the engine is made.
    EXPECT_EQ(predicate(*enemy, *enemy, r, 0), 0);
    EXPECT_NE(enemy->get_ai()->override_engine, nullptr);
}

}  // namespace
}  // namespace quenlow::battle_testing
