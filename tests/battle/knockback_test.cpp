// Knockback through the factory and the executor: a crash against a wall, a pile-up
// where the unit in the way takes over the push, the crash damage's rounding, and
// the predicate's push that leaves no trace.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/base/catalogue_records.h"
#include "tests/battle/catalogue_fixture.h"

namespace quenlow::battle_testing {
namespace knockback_test {

namespace act = battle::act;
using stratum::cell_t;

constexpr int32_t kKnockOne = 0x10000010;
constexpr int32_t kKnockTwo = 0x10000020;

// The corridor is one cell high, with floor from x = 1 to x = 8, so a push from the player at {1,
// 1} can only run along x and ends at the wall at x = 9.
class KnockbackTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // Along the user's facing, one or two cells.
        Table("btSkill", 88,
              {ActionRecord(kKnockOne, 21, {1, 1}, {}), ActionRecord(kKnockTwo, 21, {1, 2}, {})});
        // Unit 502 exists for the rounding test, which needs a maximum of exactly 64; WriteUnits
        // adds 400, 500 and 600 itself. The records must be written before Player looks up its
        // own.
        WriteUnits({BattleUnitRecord(502, {64, 10, 10, 10})});
        DrawFloor({
            "##########",
            "#11111111#",
            "##########",
        });
        player = Player({1, 1});
        player->set_dir(2);  // east
    }
    cell_t CellOf(const battle::unit::unit_t& u) { return {u.left(), u.top()}; }
    // Expected loss for a share of the maximum: nearbyint under the default rounding mode takes
    // halves to the even neighbour, and a result of 0 is raised to 1.
    static int32_t Crash(double ratio, double max_hp) {
        return std::max(1, static_cast<int32_t>(std::nearbyint(ratio * max_hp)));
    }
    std::shared_ptr<battle::unit::player_unit_t> player;
};

TEST_F(KnockbackTest, AgainstAWallTheTargetStaysAndCrashes) {
    auto enemy = Enemy({8, 1});
    // Read before the skill is used, because the crash damage is checked as a difference.
    const double hp = enemy->raw_hp();
    aimed = {enemy};
    act::action_t* order = Use(*player, kKnockOne);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(CellOf(*enemy), (cell_t{8, 1}));
    EXPECT_EQ(LogIds(*order), (std::vector<int32_t>{255, 257, 23}));
    const act::subject_t* subject = SubjectOf(*order, enemy->id);
    EXPECT_EQ(subject->push_direction, 6);
    ASSERT_NE(subject->crash, nullptr);
    EXPECT_TRUE(subject->crash->logic_flag);
    EXPECT_TRUE(subject->crash->stop);
    // Nobody stood in the way, so no further subject is chained on to carry the push.
    EXPECT_EQ(subject->next, nullptr);
    EXPECT_EQ(hp - enemy->raw_hp(), Crash(0.01, enemy->max_hp()));
}

// With a push of two, the unit at x = 4 goes to 6, and the target at x = 3 moves only into the
// cell it left.
TEST_F(KnockbackTest, TheUnitInTheWayTakesOverThePushAndThePileUpIsRecorded) {
    auto target = Enemy({3, 1});
    auto behind = Enemy({4, 1});
    aimed = {target};
    act::action_t* order = Use(*player, kKnockTwo);
    ASSERT_NE(order, nullptr);
    // The unit behind takes both pushes; the target follows one cell.
    EXPECT_EQ(CellOf(*behind), (cell_t{6, 1}));
    EXPECT_EQ(CellOf(*target), (cell_t{4, 1}));
    EXPECT_EQ(behind->dir(), 6);
    EXPECT_EQ(LogIds(*order), (std::vector<int32_t>{255, 256, 23, 23, 258}));
    const act::subject_t* subject = SubjectOf(*order, target->id);
    // The unit that took over the push hangs off the target's subject through next, with its own
    // areas and crash.
    const auto& pile = subject->next;
    ASSERT_NE(pile, nullptr);
    EXPECT_EQ(pile->id, behind->id);
    EXPECT_EQ(pile->push_direction, 6);
    EXPECT_EQ(pile->area_before.begin, (cell_t{4, 1}));
    EXPECT_EQ(pile->area_after.begin, (cell_t{6, 1}));
    ASSERT_NE(subject->crash, nullptr);
    EXPECT_EQ(subject->crash->id, target->id);
    EXPECT_FALSE(subject->crash->stop);
    // The chained record has a crash in each of two bases, so the base must be named: this one is
    // set, while the other stays null.
    ASSERT_NE(pile->crash_timing_t::crash, nullptr);
    EXPECT_EQ(pile->crash_timing_t::crash->id, behind->id);
    EXPECT_FALSE(pile->crash_timing_t::crash->logic_flag);
    EXPECT_EQ(pile->pre_subject_t::crash, nullptr);  // nothing stopped it
    EXPECT_EQ(subject->area_after, target->area());
}

TEST_F(KnockbackTest, CrashDamageRoundsHalfToEvenAndIsAtLeastOne) {
    struct Case {
        double ratio;  // of an ordinary enemy (btConfig 66)
        int32_t lost;
    };
    auto probe = Enemy({8, 1}, 1, battle::unit::kTypeEnemy, 502);
    const double max_hp = probe->max_hp();
    // Taken out of the unit map so that the probe is not still listed at {8, 1} when the loop puts
    // an enemy there.
    system.units.erase(probe->id);
    // Exact halves: the maximum is a power of two.
    ASSERT_EQ(max_hp, 64.0);
    // 2.5 / 64 times 64 is exactly 2.5 and gives 2, where rounding halves up would give 3; 3.5
    // gives 4, and 0.1 rounds to 0 and is raised to 1.
    for (const Case c : {Case{2.5 / max_hp, 2}, Case{3.5 / max_hp, 4}, Case{0.1 / max_hp, 1}}) {
        WriteConfig({{66, c.ratio}});
        // A new enemy for each case, so no damage carries over from the one before.
        auto enemy = Enemy({8, 1}, 1, battle::unit::kTypeEnemy, 502);
        const double hp = enemy->raw_hp();
        aimed = {enemy};
        Use(*player, kKnockOne);
        EXPECT_EQ(hp - enemy->raw_hp(), c.lost) << c.ratio;
        system.units.erase(enemy->id);
    }
}

TEST_F(KnockbackTest, ThePredicatePushesOnlyInThoughtAndOnlyForCompanions) {
    auto valet = Valet({2, 1});
    valet->set_dir(2);
    auto target = Enemy({3, 1});
    auto behind = Enemy({4, 1});
    const info::skillinf_t& knock = *find_skillinf_by_value(kKnockTwo);
    auto predicate = battle::logic::find_action_predicate(21);
    ASSERT_NE(predicate, nullptr);
    // The answer is 1 because the unit behind has free floor to be pushed into; the next two
    // checks prove that both units kept their cells.
    EXPECT_EQ(predicate(*valet, *target, knock, 0), 1);
    EXPECT_EQ(CellOf(*target), (cell_t{3, 1}));
    EXPECT_EQ(CellOf(*behind), (cell_t{4, 1}));
    EXPECT_EQ(predicate(*player, *target, knock, 0), 0);
    // Nothing can move against the wall.
    auto walled = Enemy({8, 1});
    // Still facing east, the valet now stands beside the enemy at x = 8, which has only the wall
    // behind it.
    valet->place_at({7, 1});
    EXPECT_EQ(predicate(*valet, *walled, knock, 0), 0);
}

}  // namespace knockback_test
}  // namespace quenlow::battle_testing
