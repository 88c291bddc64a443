// Level, curse and appraisal run through the factory and the executor: the level's
// floor of 1 and its side of the rank, binding and freeing with and without a roll,
// appraisal of one or all entries, and the predicate of the curse.
#include "battle/actions/level_curse.h"

#include <gtest/gtest.h>

#include <cmath>

#include "battle/actions/catalogue_helpers.h"
#include "battle/logic/snapshot.h"
#include "battle/unit/unit.h"
#include "data/items.h"
#include "tests/battle/belongings_fixture.h"

namespace quenlow::battle_testing {
namespace level_curse_test {

namespace act = battle::act;
using data_testing::ItemRecord;

constexpr int32_t kSword = 0x03000001;
constexpr int32_t kShield = 0x03000002;
constexpr int32_t kHerb = 0x02000003;
// Byte 0x55 bit 4: the record's targets go through its hit test.
const std::map<size_t, uint8_t> kTested{{0x55, 0x10}};

class LevelCurseTest : public BelongingsTest {
protected:
    void Begin(const std::vector<std::string>& skills, const std::vector<std::string>& passives = {}) {
        Table("btSkill", 88, skills);
        if (!passives.empty()) Table("btPassive", 48, passives);
        WriteUnits({ItemRecord({.id = kSword, .kind = 7}), ItemRecord({.id = kShield, .kind = 8}),
                    ItemRecord({.id = kHerb, .kind = 6, .stack_limit = 9})});
        player = Player({5, 5});
    }

    std::shared_ptr<battle::unit::player_unit_t> player;
};

TEST_F(LevelCurseTest, LevelChangesKeepToLevelOneAndFollowTheRank) {
    struct Case {
        uint32_t flags;
        int32_t level, plain, marked, boss;
        int32_t level_after;
        std::vector<int32_t> logs;
    };
    const uint32_t enemy = battle::unit::kTypeEnemy, boss = battle::unit::kTypeEnemy | 0x0200;
    // Every enemy has its second type byte set: the plain change is for the party.
    const std::vector<Case> cases{Case{enemy, 2, 0, -3, 0, 1, {4}}, Case{enemy, 3, 0, 2, 0, 5, {3}},
                                  Case{boss, 3, 1, 1, -1, 2, {4}},  Case{enemy, 1, 0, -1, 0, 1, {}},
                                  Case{boss, 3, 5, 5, 0, 3, {}},    Case{enemy, 3, 4, 0, 4, 3, {}}};
    std::vector<std::string> skills;
    for (size_t i = 0; i < cases.size(); ++i)
        skills.push_back(ActionRecord(0x10000010 + static_cast<int32_t>(i), 8,
                                      {cases[i].plain, cases[i].marked, cases[i].boss}, {}, kTested));
    Begin(skills);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        auto target = Enemy({6 + static_cast<int32_t>(i), 5}, c.level, c.flags);
        aimed = {target};
        act::action_t* order = Use(*player, 0x10000010 + static_cast<int32_t>(i));
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(target->level(), c.level_after) << i;
        EXPECT_EQ(LogIds(*order), c.logs) << i;
        EXPECT_EQ(SubordersOf<act::show_levelup_t>(*order).size(), c.logs.size()) << i;
    }
}

TEST_F(LevelCurseTest, ALevelChangeAddsTheGrowthOfTheFlooredMaximum) {
    Begin({ActionRecord(0x10000010, 8, {4}, {})});
    auto target = Enemy({6, 5}, 1);
    target->set_hp(5.0, false);
    const double old_max = target->nominal_max_hp();
    const battle::logic::level_change_t change = battle::actions::level_change(*target, 4);
    ASSERT_TRUE(change.changed);
    EXPECT_DOUBLE_EQ(target->raw_hp(), 5.0 + std::floor(target->nominal_max_hp()) - std::floor(old_max));
    // The player never takes a level from the action.
    aimed = {player};
    const int32_t level = player->level();
    Use(*player);
    EXPECT_EQ(player->level(), level);
}

TEST_F(LevelCurseTest, BindingNeedsNoRollAndAShieldPassiveRefusesIt) {
    Begin({ActionRecord(0x10000010, 9, {1}, {kNaN}, kTested),
           ActionRecord(0x10000011, 9, {0}, {kNaN}, kTested)},
          {Passive(0x24000301, 107)});
    Add(kSword, 400);
    Add(kShield, 400);
    Add(kSword, 0);
    aimed = {player};
    const int before = draws_asked;
    act::action_t* order = Use(*player);
    EXPECT_EQ(draws_asked, before);
    EXPECT_TRUE(At(0).is_bound());
    EXPECT_TRUE(At(1).is_bound());
    EXPECT_FALSE(At(2).is_bound());  // nobody wears it
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{105});

    order = Use(*player, 0x10000011);
    EXPECT_FALSE(At(0).is_bound());
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{107});

    // A kind-107 passive keeps the binding off; freeing is not kept off by it.
    player->grant_passive(0x24000301, 0x7fff);
    order = Use(*player);
    EXPECT_FALSE(At(0).is_bound());
    EXPECT_TRUE(LogIds(*order).empty());
}

TEST_F(LevelCurseTest, FreeingOnePicksABoundItemAndMayFail) {
    Begin({ActionRecord(0x10000010, 9, {0}, {1.0f}), ActionRecord(0x10000011, 9, {0}, {0.0f})});
    aimed = {player};
    act::action_t* order = Use(*player);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{188});

    Add(kSword, 400, data::kItemBound);
    Add(kShield, 600, data::kItemBound);
    // Never hits: the pick is made and named, nothing is freed.
    order = Use(*player, 0x10000011);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{189});
    EXPECT_TRUE(At(0).is_bound());
    // The user's own bound item goes first.
    order = Use(*player);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{106});
    EXPECT_FALSE(At(0).is_bound());
    EXPECT_TRUE(At(1).is_bound());
    // Then any bound item that someone wears.
    Use(*player);
    EXPECT_FALSE(At(1).is_bound());
}

// The hit step and the compute both ask whether the target is hit; the roll is made
// once per target and use, and a refusal (a fallen target) is never remembered.
TEST_F(LevelCurseTest, ATargetIsRolledOncePerUse) {
    Begin({ActionRecord(0x10000010, 9, {0}, {0.5f}, kTested),
           ActionRecord(0x10000011, 36, {}, {0.5f}, kTested)});
    Add(kSword, 400, data::kItemBound);
    Add(kShield).set_identified(false);
    aimed = {player};
    for (const int32_t skill : {0x10000010, 0x10000011}) {
        SCOPED_TRACE(skill);
        At(0).flags |= data::kItemBound;
        At(1).set_identified(false);
        const int before = draws_asked;
        Use(*player, skill);
        EXPECT_EQ(draws_asked - before, 2);  // the pick of the entry and one roll
    }
    auto fallen = Enemy({6, 5});
    fallen->set_hp(0.5, false);
    aimed = {fallen};
    const int before = draws_asked;
    Use(*player, 0x10000011);
    EXPECT_EQ(draws_asked - before, 1);  // the pick only: a fallen target is refused unrolled
}

// The roll draws from the engine the target's record chose when it was taken, not from
// the one the unit's rank would choose now.
TEST_F(LevelCurseTest, TheTargetsRecordChoosesTheHitEngine) {
    Begin({ActionRecord(0x10000010, 9, {0}, {0.5f}, kTested)});
    Add(kSword, 400, data::kItemBound);
    std::vector<battle::logic::run_engine> asked;
    battle::logic::logic_services().engine =
        [&](battle::logic::run_engine which) -> Xorshift::xorshift_t<32>& {
        asked.push_back(which);
        return engine;
    };
    const auto enemy = Enemy({6, 5});
    struct Case {
        std::shared_ptr<battle::unit::unit_t> unit;
        int32_t recorded_hostile;
        battle::logic::run_engine expected;
    };
    for (const Case& c : {Case{player, 1, battle::logic::run_engine::hit_marked},
                          Case{enemy, 0, battle::logic::run_engine::hit}}) {
        battle::logic::unit_snapshot_t target(c.unit);
        target.hostile = c.recorded_hostile;
        battle::actions::curse_action_t curse(nullptr, nullptr, nullptr, find_skillinf_by_value(0x10000010),
                                              nullptr);
        asked.clear();
        curse.is_hit(target);
        EXPECT_EQ(asked, std::vector<battle::logic::run_engine>{c.expected}) << c.recorded_hostile;
    }
}

TEST_F(LevelCurseTest, AppraisalSettlesOneOrAllTraits) {
    Begin({ActionRecord(0x10000010, 36, {}, {1.0f}), ActionRecord(0x10000011, 36, {}, {kNaN})});
    Add(kHerb).set_identified(true);
    aimed = {player};
    const int before = draws_asked;
    act::action_t* order = Use(*player);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{190});
    EXPECT_EQ(draws_asked, before);  // nothing to pick from: no draw

    Add(kSword).set_identified(false);
    Add(kShield).set_identified(false);
    order = Use(*player);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{131});
    EXPECT_EQ(static_cast<int>(At(1).is_identified()) + static_cast<int>(At(2).is_identified()), 1);

    At(1).set_identified(false);
    order = Use(*player, 0x10000011);
    EXPECT_EQ(LogIds(*order), (std::vector<int32_t>{131}));
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(At(i).is_identified()) << i;
}

// The hit test looks through the list only up to the first entry it may settle; an
// entry behind it keeps its trait unsettled.
TEST_F(LevelCurseTest, TheAppraisalTestStopsAtTheFirstEntryItMaySettle) {
    Begin({ActionRecord(0x10000011, 36, {}, {0.5f}, kTested)});
    Add(kSword).set_identified(false);
    Add(kShield);
    constexpr uint32_t kTrait = data::kItemIdentified | data::kItemUnidentified;
    At(1).flags &= ~kTrait;
    battle::logic::unit_snapshot_t target(player);
    for (const bool sword_settled : {false, true}) {
        SCOPED_TRACE(sword_settled);
        At(0).set_identified(sword_settled);
        battle::actions::appraise_action_t appraise(nullptr, nullptr, nullptr,
                                                    find_skillinf_by_value(0x10000011), nullptr);
        appraise.is_hit(target);
        EXPECT_EQ((At(1).flags & kTrait) != 0, sword_settled);
    }
}

TEST_F(LevelCurseTest, TheCursePredicateWeighsThePlayersEquipment) {
    Begin({ActionRecord(0x10000010, 9, {1}, {kNaN}), ActionRecord(0x10000011, 9, {0}, {kNaN})});
    auto valet = Valet();
    auto enemy = Enemy();
    const info::skillinf_t& bind = *find_skillinf_by_value(0x10000010);
    const info::skillinf_t& free = *find_skillinf_by_value(0x10000011);
    using battle::actions::curse_usability;
    EXPECT_EQ(curse_usability(*enemy, *player, bind, 0), 2);  // nothing to bind
    Add(kSword, 400, data::kItemBound);
    Add(kShield, 400);
    EXPECT_EQ(curse_usability(*enemy, *player, bind, 0), 0);
    At(1).flags |= data::kItemBound;
    EXPECT_EQ(curse_usability(*enemy, *player, bind, 0), 2);
    EXPECT_EQ(curse_usability(*enemy, *player, free, 0), 0);
    EXPECT_EQ(curse_usability(*player, *valet, free, 0), 2);
    EXPECT_EQ(curse_usability(*player, *enemy, bind, 0), 0);
}

}  // namespace level_curse_test
}  // namespace quenlow::battle_testing
