// The skill evaluator with a recording executor: weights and the engines, allies
// first and the shunned skill, the reserve fallback, the opening skill, blindness,
// follow-up chains and the bosses' streak plan.
#include "battle/ai/skill_choice.h"

#include <gtest/gtest.h>

#include "battle/logic/warp_follow.h"
#include "tests/battle/ai_fixture.h"

namespace quenlow::battle_testing {
namespace skill_choice_test {

namespace bl = battle::logic;

constexpr int32_t kOpening = 0x24000398;  // kind 98: kBite opens the battle
constexpr int32_t kBlind = 0x24000329;    // kind 29: blind

class SkillChoiceTest : public AiTest {
protected:
    void SetUp() override {
        AiTest::SetUp();
        Table("btPassive", 48, {Passive(kOpening, 98, {kBite}, {1.0f}), Passive(kBlind, 29)});
        system.turn_number = 5;
    }
    int32_t Choose(battle::unit::unit_t& unit, int32_t eval_mode = 2, bool blind = false) {
        bl::warpable_t fresh;
        return bl::choose_action(orders, nullptr, unit, player.get(), 0, fresh, blind, eval_mode);
    }
    // Rewriting a table reloads every table: the units of the last layout go first.
    void Place(std::vector<std::pair<int32_t, float>> skills) {
        system.units.clear();
        player.reset();
        enemy.reset();
        Masters({WeightedMaster(500, skills)});
        player = Player({3, 3});
        enemy = Enemy({4, 3});
    }
    static Xorshift::xorshift_t<64> Stepped(Xorshift::xorshift_t<64> e) {
        e.discard(1);
        return e;
    }

    std::shared_ptr<battle::unit::player_unit_t> player;
    std::shared_ptr<battle::unit::enemy_unit_t> enemy;
};

TEST_F(SkillChoiceTest, ASuccessfulUseStepsBothEnginesOnceAndAFailureLeavesThem) {
    Place({{kClaw, 0.0f}, {kBite, 100.0f}});
    auto ai = enemy->get_ai();
    const auto c = ai->engine_c, d = ai->engine_d;
    EXPECT_EQ(Choose(*enemy), 1);
    // The bite is certain; the enemy turns to the player on its west.
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0], (use_t{kBite, 6, player->id, true, true}));
    EXPECT_EQ(enemy->dir(), 6);
    EXPECT_EQ(ai->engine_c.x, Stepped(c).x);
    EXPECT_EQ(ai->engine_d.x, Stepped(d).x);

    // Every use refused: the bite, then the reserve claw as fallback; nothing moves.
    refused = {kBite, kClaw};
    uses.clear();
    const auto c2 = ai->engine_c, d2 = ai->engine_d;
    EXPECT_EQ(Choose(*enemy), 0);
    EXPECT_EQ(uses.size(), 2u);
    EXPECT_EQ(ai->engine_c.x, c2.x);
    EXPECT_EQ(ai->engine_d.x, d2.x);
}

TEST_F(SkillChoiceTest, AWeightOfZeroIsNeverDrawnAndOnlyAReserveSkillServesAsFallback) {
    Place({{kBite, 0.0f}});
    EXPECT_EQ(Choose(*enemy), 0);
    EXPECT_TRUE(uses.empty());
    // Evaluation mode 3 drops it from the list; a reserve claw still serves.
    Place({{kClaw, 0.0f}, {kBite, 0.0f}});
    EXPECT_EQ(Choose(*enemy, 3), 1);
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].skill, kClaw);
}

TEST_F(SkillChoiceTest, AlliesComeFirstAndAnAllySkillIsShunnedNextTime) {
    Place({{kClaw, 0.0f}, {kHeal, 100.0f}, {kBite, 100.0f}});
    auto friend_ = Enemy({4, 4});
    auto ai = enemy->get_ai();
    std::vector<int32_t> used;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Choose(*enemy), 1);
        used.push_back(uses.back().skill);
    }
    // Heal (allies first), bite (the heal is shunned), heal again (a foe skill clears it).
    EXPECT_EQ(used, (std::vector<int32_t>{kHeal, kBite, kHeal}));
    EXPECT_EQ(ai->shunned_skill, kHeal);
    EXPECT_EQ(uses.front().target, friend_->id);
    friend_.reset();
    ai.reset();

    // With fewer candidates than the evaluation mode the shunned skill stays.
    Place({{kHeal, 100.0f}});
    auto other = Enemy({5, 3});
    enemy->get_ai()->shunned_skill = kHeal;
    uses.clear();
    EXPECT_EQ(Choose(*enemy), 1);
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].skill, kHeal);
}

TEST_F(SkillChoiceTest, AFoeInAttackReachTurnsASkillOfBit4IntoTheReserveSkill) {
    Place({{kClaw, 0.0f}, {kLunge, 100.0f}});
    EXPECT_EQ(Choose(*enemy), 1);
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].skill, kClaw);
    // Without a reserve skill nothing is used, though the lunge is still a candidate.
    uses.clear();
    Place({{kLunge, 100.0f}, {kBite, 0.0f}});
    EXPECT_EQ(Choose(*enemy), 0);
    EXPECT_TRUE(uses.empty());
}

TEST_F(SkillChoiceTest, AnOpeningSkillNeedsNoDrawOnTheFirstTurn) {
    Place({{kBite, 0.0f}});
    enemy->grant_passive(kOpening, 1);
    system.turn_number = 1;
    EXPECT_EQ(Choose(*enemy), 1);
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].skill, kBite);
    system.turn_number = 2;
    EXPECT_EQ(Choose(*enemy), 0);
}

TEST_F(SkillChoiceTest, ABlindUnitOnlyAttacksAlongItsFacing) {
    Place({{kHeal, 100.0f}, {kBite, 100.0f}});
    auto friend_ = Enemy({4, 4});
    enemy->grant_passive(kBlind, 1);
    enemy->set_dir(0);  // the player stands west
    EXPECT_EQ(Choose(*enemy, 2, true), 0);
    enemy->set_dir(6);
    EXPECT_EQ(Choose(*enemy, 2, true), 1);
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0], (use_t{kBite, 6, player->id, true, true}));
    (void)friend_;
}

TEST_F(SkillChoiceTest, AFollowUpChainEndsAtARepeatedSkillAndWhenTheUserFalls) {
    Place({{kChainA, 100.0f}});
    EXPECT_EQ(Choose(*enemy), 1);
    // A names B and B names A again: the chain stops after B; follow-ups aim at nobody.
    const std::vector<use_t> expected{{kChainA, 6, player->id, true, false}, {kChainB, 6, 0, false, true}};
    EXPECT_EQ(uses, expected);

    uses.clear();
    after_use = [](battle::unit::unit_t& u) { u.set_hp(0.0, false); };
    EXPECT_EQ(Choose(*enemy), 1);
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].skill, kChainA);
}

TEST_F(SkillChoiceTest, APlanNeverRepeatsAnUnlikelyOutcomeTooOften) {
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        Xorshift::xorshift_t<64> engine(seed * 2654435761u);
        const auto before = engine;
        bl::kind_history_t plan;
        plan.record(1);  // one use in a row
        EXPECT_FALSE(bl::plan_draw(plan, engine, 0.1)) << seed;
        EXPECT_EQ(engine.x, Stepped(before).x);  // the engine moves one step whatever happens
    }
    Xorshift::xorshift_t<64> engine(88172645463325252ull);
    bl::kind_history_t plan;
    bool last = true;
    for (int i = 0; i < 500; ++i) {
        const bool now = bl::plan_draw(plan, engine, 0.9);
        EXPECT_FALSE(!now && !last) << i;  // false at most once in a row
        last = now;
    }
}

}  // namespace skill_choice_test
}  // namespace quenlow::battle_testing
