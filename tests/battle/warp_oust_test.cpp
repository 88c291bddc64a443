// Warp and oust through the factory and the executor: a warped companion takes the
// party along and they land together; the self-warp lines and the hidden marker of a
// marked unit; conditions taken over by an oust, and what a companion may not take.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "battle/actions/action_services.h"
#include "battle/base/catalogue_records.h"
#include "battle/logic/skill_use.h"
#include "battle/unit/object.h"
#include "tests/battle/catalogue_fixture.h"

namespace quenlow::battle_testing {
namespace warp_oust_test {

namespace act = battle::act;
using stratum::cell_t;

// The first five are ids of btSkill records; the last three each name both a btPassive and a
// btCondition record. SetUp writes all of these rows, so an id changed here stays in step with its
// records.
constexpr int32_t kWarpToTrap = 0x10000010;
constexpr int32_t kOust = 0x10000020;
constexpr int32_t kSelfWarp2 = 0x10000030;
constexpr int32_t kSelfWarp3 = 0x10000040;
constexpr int32_t kSelfWarpPlain = 0x10000050;
constexpr int32_t kTransferable = 0x24000101;
constexpr int32_t kKeptFromCompanions = 0x24000102;
constexpr int32_t kFixed = 0x24000103;

// Takes the larger of the two axis differences, so a diagonal neighbour counts as 1: {9, 1} and
// {8, 2} give max(1, 1) = 1. The same cell gives 0, so a check for exactly 1 also proves that two
// units do not share a cell.
int32_t Chebyshev(cell_t a, cell_t b) {
    return std::max(std::abs(a.x - b.x), std::abs(a.z - b.z));
}

class WarpOustTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // The second argument picks the action: 7 for the four warps, 23 for the oust, the number
        // the last test looks its predicate up by. kSelfWarp3 and kSelfWarpPlain carry the same
        // pair {3, 0}; only the extra {85, 0x02} sets them apart, and it changes the logged line
        // from 270 to 169.
        Table("btSkill", 88,
              {ActionRecord(kWarpToTrap, 7, {0, 2}, {}), ActionRecord(kOust, 23, {}, {}),
               ActionRecord(kSelfWarp2, 7, {2, 0}, {}), ActionRecord(kSelfWarp3, 7, {3, 0}, {}),
               ActionRecord(kSelfWarpPlain, 7, {3, 0}, {}, {{85, 0x02}})});
        Table("btPassive", 48,
              {Passive(kTransferable, 200), Passive(kKeptFromCompanions, 201), Passive(kFixed, 202)});
        // The flags decide what an oust may take. 0x40 is on both movable conditions; 0x44 adds
        // the bit 0x04, which bars a companion but not the player. kFixed has neither bit and
        // stays where it is.
        Table("btCondition", 54,
              {ConditionRecord({kTransferable, {}, 0, 0, 0x40}),
               ConditionRecord({kKeptFromCompanions, {}, 0, 0, 0x44}), ConditionRecord({kFixed})});
        WriteUnits({RecordBytes(76).i32(0, 700).i32(12, 4)});
        DrawFloor({
            "############",
            "#1111111111#",
            "#1111111111#",
            "#1111111111#",
            "############",
        });
        // Only kTransferable gets a name, which lets the oust test tell a reported condition from
        // an unreported one.
        texts[{1, kTransferable, -1}] = "Curse";
    }
    cell_t CellOf(const battle::unit::unit_t& u) { return {u.left(), u.top()}; }
};

TEST_F(WarpOustTest, AWarpedCompanionTakesThePartyAlongAndTheyLandTogether) {
    auto player = Player({1, 1});
    auto valet = Valet({2, 1});
    auto enemy = Enemy({10, 3});
    // The trap has to be in the index before the skill is used. It lies 8 cells from the player's
    // start, so the distance check below cannot pass unless the player really moved.
    index.add(battle::unit::create_trap(system, UnitInfo(700), {9, 1}, 1, 0, INT_MAX));
    // Only the companion is aimed at; the player becomes a subject through the action itself.
    aimed = {valet};
    act::action_t* order = Use(*enemy, kWarpToTrap);
    ASSERT_NE(order, nullptr);
    // The player goes first, to the trap or within the rings around it; the
    // companion lands next to the player, silently.
    ASSERT_EQ(order->subjects.size(), 2u);
    EXPECT_EQ(order->subjects[0].id, player->id);
    EXPECT_LE(Chebyshev(CellOf(*player), {9, 1}), 1);
    EXPECT_EQ(Chebyshev(CellOf(*valet), CellOf(*player)), 1);
    // The area recorded in the order must agree with where the unit stands once the skill has been
    // used.
    EXPECT_EQ(order->subjects[0].area_after, player->area());
    EXPECT_EQ(order->subjects[1].area_after, valet->area());
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{170});
    EXPECT_TRUE(SubordersOf<act::hide_marker_t>(*order).empty());
}

TEST_F(WarpOustTest, TheSecondCompanionLandsNextToTheOneBeforeItTowardThePlayer) {
    // Both companions face away from the player's landing, so a plain search around
    // the first companion would start on its far side.
    auto player = Player({1, 1});
    auto first = Valet({2, 1});
    auto second = Valet({3, 1});
    first->set_dir(6);
    second->set_dir(6);
    auto enemy = Enemy({10, 3});
    index.add(battle::unit::create_trap(system, UnitInfo(700), {9, 1}, 1, 0, INT_MAX));
    aimed = {first, second};
    act::action_t* order = Use(*enemy, kWarpToTrap);
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(order->subjects.size(), 3u);
    EXPECT_EQ(order->subjects[0].id, player->id);
    EXPECT_EQ(Chebyshev(CellOf(*first), CellOf(*player)), 1);
    EXPECT_EQ(Chebyshev(CellOf(*second), CellOf(*first)), 1);
    // Being next to the first companion is not enough: with the player at {9, 1} and the first at
    // {8, 1}, a second at {7, 1} would pass the check above but be 2 away from the player.
    EXPECT_EQ(Chebyshev(CellOf(*second), CellOf(*player)), 1);
}

TEST_F(WarpOustTest, ASelfWarpLogsItsVariantAndHidesAMarkedUnitsMarker) {
    // Receives the area handed to the placement callback. For the enemy at {8, 2} that is 8 - 3 =
    // 5 and 2 - 3 = -1 at the start, 9 + 3 = 12 and 3 + 3 = 6 at the exclusive end; it is not
    // clipped to the floor.
    stratum::both_edge_t asked{};
    battle::actions::action_services().placement_cell = [&](const battle::unit::unit_t&,
                                                            const stratum::both_edge_t& avoid) {
        asked = avoid;
        return std::optional<cell_t>(cell_t{2, 3});
    };
    struct Case {
        int32_t skill;
        int32_t text;
    };
    for (const Case c : {Case{kSelfWarp2, 196}, Case{kSelfWarp3, 270}, Case{kSelfWarpPlain, 169}}) {
        auto enemy = Enemy({8, 2});
        aimed = {enemy};
        act::action_t* order = Use(*enemy, c.skill);
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(LogIds(*order), std::vector<int32_t>{c.text});
        EXPECT_EQ(CellOf(*enemy), (cell_t{2, 3}));
        // No candidate: the battle system picks outside the area widened by 3.
        EXPECT_EQ(asked, (stratum::both_edge_t{{5, -1}, {12, 6}}));
        const auto markers = SubordersOf<act::hide_marker_t>(*order);
        const auto discards = SubordersOf<act::discard_object_t>(*order);
        ASSERT_EQ(markers.size(), 1u);
        ASSERT_EQ(discards.size(), 1u);
        EXPECT_EQ(markers[0]->object_id, enemy->id);
        EXPECT_EQ(discards[0]->variant, 6);
        // The shared token ties the discard to the marker that was hidden.
        EXPECT_EQ(discards[0]->token, markers[0]->token);
        // Each pass places a new enemy on {8, 2}, so the warped one is taken out of the system
        // first.
        system.units.erase(enemy->id);
    }
}

TEST_F(WarpOustTest, OustTakesOverTheTransferableConditions) {
    auto player = Player({1, 1});
    auto enemy = Enemy({2, 1});
    for (int32_t id : {kTransferable, kKeptFromCompanions, kFixed}) enemy->grant_passive(id, 3);
    aimed = {enemy};
    act::action_t* order = Use(*player, kOust);
    ASSERT_NE(order, nullptr);
    // The player receives both movable conditions, since the 0x04 bit does not concern it.
    EXPECT_TRUE(player->has_passive(kTransferable));
    EXPECT_TRUE(player->has_passive(kKeptFromCompanions));
    EXPECT_FALSE(enemy->has_passive(kTransferable));
    EXPECT_TRUE(enemy->has_passive(kFixed));
    // The named condition is reported once, by the party's line; the unnamed one not.
    EXPECT_EQ(std::count(asked_texts.begin(), asked_texts.end(), 179), 1);
    // Against itself: nothing moves.
    aimed = {player};
    Use(*player, kOust);
    EXPECT_TRUE(player->has_passive(kTransferable));
}

TEST_F(WarpOustTest, ACompanionMayNotTakeWhatIsKeptFromCompanions) {
    Player({1, 1});
    auto valet = Valet({3, 1});
    auto enemy = Enemy({4, 1});
    enemy->grant_passive(kKeptFromCompanions, 3);
    const info::skillinf_t& oust = *find_skillinf_by_value(kOust);
    // With nothing this companion may take, the predicate answers 2. The skill is then used
    // regardless, to show that the action keeps the same rule without relying on the predicate.
    EXPECT_EQ(battle::logic::find_action_predicate(23)(*valet, *enemy, oust, 0), 2);
    aimed = {enemy};
    Use(*valet, kOust);
    EXPECT_TRUE(enemy->has_passive(kKeptFromCompanions));
    EXPECT_FALSE(valet->has_passive(kKeptFromCompanions));
    // One condition the companion may take is enough to turn the answer to 0, even though the
    // barred one is still on the enemy.
    enemy->grant_passive(kTransferable, 3);
    EXPECT_EQ(battle::logic::find_action_predicate(23)(*valet, *enemy, oust, 0), 0);
}

}  // namespace warp_oust_test
}  // namespace quenlow::battle_testing
