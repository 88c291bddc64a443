// The swap and the companions' formation through the factory and the executor on a
// drawn floor: swaps of mixed sizes and their refusals, the formation in lateral
// and steering order with its surplus and fixed companions, the remembered
// formation and the way back to it, and its end at the player's condition advance.
#include "battle/actions/swap_reposition.h"

#include <gtest/gtest.h>

#include "battle/actions/call_variant_services.h"
#include "battle/base/catalogue_records.h"
#include "battle/base/logic_records.h"
#include "battle/system/battle_service_install.h"
#include "battle/unit/create.h"
#include "battle/unit/hold.h"
#include "data/run_state.h"
#include "tests/battle/belongings_fixture.h"

namespace quenlow::battle_testing {
namespace swap_reposition_test {

namespace act = battle::act;
namespace actions = battle::actions;
using stratum::cell_t;

// Ids under which each test writes its own skill rows. What a row does comes from its other
// ActionRecord arguments: 49 makes it a swap and 55 a companion formation.
constexpr int32_t kSkill = 0x10000010;
constexpr int32_t kSecond = 0x10000011;
constexpr int32_t kBack = 0x10000012;
constexpr int32_t kHold = 0x24000007;

// Begin has to run first in a test, since it fills the tables, draws the floor and creates the
// player. A test then places units, lists the targets in aimed and fires a skill with Use, reading
// the result from the units and the returned order.
class MovementTest : public BelongingsTest {
protected:
    void TearDown() override {
        // Cells stores its lambda in this shared services object, so without the reset one test's
        // cell list would still be in place for the next.
        actions::call_variant_services() = {};
        BelongingsTest::TearDown();
    }
    void Begin(const std::vector<std::string>& skills) {
        // The one condition row and the one passive row share the id kHold, so a test can grant it
        // to a carrier and watch it go.
        Table("btCondition", 54, {ConditionRecord({kHold, Turns(9), 0, 0, 0, 0, {}, {}})});
        Table("btPassive", 48, {Passive(kHold, 5)});
        Table("btSkill", 88, skills);
        // Kind 510 covers 2 x 2 cells, and kind 520 carries the flag that makes a unit refuse to
        // be swapped. 601 to 603 are companion kinds.
        WriteUnits({BattleUnitRecord(510, {10, 1, 1, 1}, 0, 2),
                    BattleUnitRecord(520, {10, 1, 1, 1}, 0x00020000), BattleUnitRecord(601, {40, 8, 8, 8}),
                    BattleUnitRecord(602, {40, 8, 8, 8}), BattleUnitRecord(603, {40, 8, 8, 8})});
        // The floor is 20 x 20 with a wall all round, so units can stand on 1 to 18 on both axes.
        std::vector<std::string> rows(20, "#111111111111111111#");
        rows.front() = rows.back() = std::string(20, '#');
        DrawFloor(rows);
        battle::install_summon_services();
        player = Player({10, 10});
        // Facing 0 looks towards smaller z, so the cell straight behind the player is {10, 11}.
        // Facings run in eight steps: 2 is towards larger x, 4 towards larger z, 6 towards smaller
        // x.
        player->set_dir(0);
    }
    // The slot sets the companion order in which formation cells are handed out. The kind is also
    // the key under which a companion's old place is remembered, so companions in one test need
    // different kinds.
    std::shared_ptr<battle::unit::valet_unit_t> Companion(int32_t kind, cell_t cell, int32_t slot) {
        auto valet = battle::unit::create_valet(system, UnitInfo(kind), cell, 4);
        valet->cockpit = slot;
        valet->cockpit_flag = false;
        system.units.insert_or_assign(valet->id, valet);
        return valet;
    }
    // Replaces the range lookup with a fixed answer. The lambda holds its own copy of the list and
    // gives it back whatever the skill or the user.
    void Cells(std::vector<cell_t> cells) {
        actions::call_variant_services().item_range_cells =
            [cells](const info::skillinf_t&, const battle::unit::unit_t&, int32_t) { return cells; };
    }
    // For a unit larger than one cell this is the corner with the smallest x and z.
    static cell_t At(const battle::unit::unit_t& u) { return u.area().begin; }

    std::shared_ptr<battle::unit::player_unit_t> player;
};

// ---- swap ----

TEST_F(MovementTest, SwapsTradeSidesAndShiftTheLargerUnit) {
    Begin({ActionRecord(kSkill, 49, {0, 1}, {})});
    const info::skillinf_t& record = *find_skillinf_by_value(kSkill);
    // The pair keeps to the cells it covered together. In the third case the 2 x 2 covers x 6 to 7
    // and the user stands at x 8; afterwards the user has x 6 and the larger unit x 7 to 8, so it
    // shifts by one cell only.
    struct Case {
        cell_t user, other;
        int32_t kind;
        cell_t user_after, other_after;
        int32_t facing;
    } cases[] = {
        {{5, 5}, {6, 5}, 500, {6, 5}, {5, 5}, 2},  // two single cells
        {{5, 5}, {6, 6}, 510, {7, 7}, {5, 5}, 3},  // diagonal to a 2 x 2: its far corner
        {{8, 6}, {6, 6}, 510, {6, 6}, {7, 6}, 6},  // right of a 2 x 2
        {{6, 5}, {6, 6}, 510, {6, 7}, {6, 5}, 4},  // above it, within its columns
    };
    for (const Case& c : cases) {
        player->place_at(c.user);
        auto other = Enemy(c.other, 1, battle::unit::kTypeEnemy, c.kind);
        aimed = {other};
        EXPECT_EQ(actions::swap_usable(*player, *other, record, 0), 0);
        act::action_t* order = Use(*player, kSkill);
        EXPECT_EQ(At(*player), c.user_after);
        EXPECT_EQ(At(*other), c.other_after);
        EXPECT_EQ(player->dir(), c.facing);
        // The two end up facing opposite ways: a user facing 6 gives (6 + 4) % 8 = 2 for the
        // other.
        EXPECT_EQ(other->dir(), (c.facing + 4) % 8);
        ASSERT_NE(order, nullptr);
        const auto dashes = SubordersOf<act::dash_actor_t>(*order);
        // Only the user gets a dash in the order; the other unit's new place travels in its
        // subject entry, checked below.
        ASSERT_EQ(dashes.size(), 1u);
        EXPECT_EQ(dashes[0]->cell, c.user_after);
        EXPECT_EQ(SubjectOf(*order, other->id)->area_after, other->area());
        // Frees the cells for the next case. The first case leaves its enemy on {5, 5}, which is
        // where the second case puts the player.
        system.units.erase(other->id);
    }
}

TEST_F(MovementTest, SwapRefusesWhatCannotTradePlaces) {
    Begin({ActionRecord(kSkill, 49, {1, 0}, {})});
    const info::skillinf_t& record = *find_skillinf_by_value(kSkill);
    // Not adjacent, an inert target, a user of two cells, a target against a wall.
    auto far = Enemy({12, 10});
    // Stands right next to the player, so distance cannot be the reason for this refusal.
    auto rock = Enemy({10, 11}, 1, battle::unit::kTypeEnemy, 520);
    // Covers x 5 to 6, which makes the unit at {7, 5} its direct neighbour and leaves the user's
    // size as the only obstacle.
    auto big = Enemy({5, 5}, 1, battle::unit::kTypeEnemy, 510);
    auto beside = Enemy({7, 5});
    EXPECT_EQ(actions::swap_usable(*player, *far, record, 0), 2);
    EXPECT_EQ(actions::swap_usable(*player, *rock, record, 0), 2);
    EXPECT_EQ(actions::swap_usable(*big, *beside, record, 0), 2);
    // Fires the skill in spite of the refusal, to show that execution leaves both units in place
    // too and does not rely on the caller asking swap_usable first.
    for (auto [user, target] : {std::pair{player, far}, std::pair{player, rock}}) {
        aimed = {target};
        Use(*user, kSkill);
        EXPECT_EQ(At(*player), (cell_t{10, 10}));
        EXPECT_EQ(At(*target), target == far ? (cell_t{12, 10}) : (cell_t{10, 11}));
    }
    aimed = {beside};
    Use(*big, kSkill);
    EXPECT_EQ(At(*big), (cell_t{5, 5}));
    // A carrying user swaps with nobody.
    auto carried = Enemy({9, 10});
    auto next = Enemy({11, 10});
    // The carried unit comes first and its carrier second.
    battle::unit::begin_hold(carried, player);
    EXPECT_EQ(actions::swap_usable(*player, *next, record, 0), 2);
}

TEST_F(MovementTest, SwapLetsACarriedTargetGo) {
    Begin({ActionRecord(kSkill, 49, {1, 0}, {})});
    auto carried = Enemy({11, 10});
    auto carrier = Enemy({12, 10});
    battle::unit::begin_hold(carried, carrier);
    carrier->grant_passive(kHold, 1.0);
    // Without this check the final expectation would also pass if the passive had never been
    // granted.
    ASSERT_TRUE(carrier->has_passive(kHold));
    aimed = {carried};
    Use(*player, kSkill);
    EXPECT_EQ(At(*player), (cell_t{11, 10}));
    EXPECT_EQ(At(*carried), (cell_t{10, 10}));
    EXPECT_EQ(player->dir(), 0);  // kept its facing
    EXPECT_FALSE(carrier->has_passive(kHold));
}

// ---- companion repositioning ----

TEST_F(MovementTest, FormationFillsBehindThePlayerAndLeavesTheSurplus) {
    // The second number of the pair picks the order of filling: 0 is the lateral one used here, 1
    // the steering one.
    Begin({ActionRecord(kSkill, 55, {0x22000010, 0}, {})});
    // Three cells for four companions: the last by companion order stays.
    Cells({{11, 11}, {9, 11}, {10, 11}});
    // Created before the companion of slot 0, and the cells above are listed out of filling order
    // too, so the result can come from neither creation order nor list order.
    auto second = Companion(601, {3, 3}, 1);
    auto first = Companion(602, {4, 3}, 0);
    auto third = Companion(603, {5, 3}, 2);
    auto fourth = Companion(600, {6, 3}, 3);
    system.turn_number = 7;
    aimed = {first, second, third, fourth};
    act::action_t* order = Use(*player, kSkill);
    // Straight behind first, then the back diagonals.
    EXPECT_EQ(At(*first), (cell_t{10, 11}));
    EXPECT_EQ(At(*second), (cell_t{9, 11}));
    EXPECT_EQ(At(*third), (cell_t{11, 11}));
    EXPECT_EQ(At(*fourth), (cell_t{6, 3}));
    EXPECT_EQ(first->dir(), 0);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(SubjectOf(*order, first->id)->hit_level, 2);
    EXPECT_EQ(SubjectOf(*order, first->id)->area_after, first->area());
    // The formation before the move is remembered until the next advance.
    const data::dungeon_record_t& run = data::get_dungeon_section().get();
    EXPECT_TRUE(run.per_turn_flag);
    ASSERT_EQ(run.key_map.count(601), 1u);
    // The remembered pair is the cell index, row * 20 + column, and the facing. {3, 3} gives 63,
    // and 4 is the facing Companion creates its units with.
    EXPECT_EQ(run.key_map.at(601), (std::pair<uint32_t, int32_t>{3 * 20 + 3, 4}));
    // The trail restarts at the current turn for all four, including the fourth, which did not
    // move.
    for (const auto& c : {first, second, third, fourth}) EXPECT_EQ(c->get_log()->trail_restart_turn, 7);
}

TEST_F(MovementTest, TakenCellsSendCompanionsToNeighbours) {
    Begin({ActionRecord(kSkill, 55, {0x22000010, 0}, {})});
    // Both cells behind are taken: the companions stand next to them, nearest the
    // player.
    Enemy({10, 11});
    Enemy({9, 11});
    Cells({{9, 11}, {10, 11}});
    auto first = Companion(601, {3, 3}, 0);
    auto second = Companion(602, {4, 3}, 1);
    aimed = {first, second};
    Use(*player, kSkill);
    for (const auto& c : {first, second}) {
        // The larger of the two axis distances being 1 means one of the eight cells around the
        // player; which one is left open.
        EXPECT_EQ(std::max(std::abs(At(*c).x - 10), std::abs(At(*c).z - 10)), 1);
        EXPECT_EQ(c->dir(), 0);
    }
    EXPECT_FALSE(At(*first) == At(*second));
}

TEST_F(MovementTest, SteeringFollowsTheFacingFromTheAnchor) {
    Begin({ActionRecord(kSkill, 55, {0x22000010, 1}, {})});
    // These cells all lie behind the player, yet the companions end ahead of it. The carrier keeps
    // {11, 9}, the second takes {10, 8}, touching it at a corner, and the third goes one cell
    // further along facing 0.
    Cells({{10, 12}, {10, 13}, {10, 14}});
    // A carrying companion stays, but anchors the next one.
    auto carrier = Companion(601, {11, 9}, 0);
    auto carried = Enemy({12, 9});
    battle::unit::begin_hold(carried, carrier);
    auto second = Companion(602, {3, 3}, 1);
    auto third = Companion(603, {4, 3}, 2);
    aimed = {carrier, second, third};
    Use(*player, kSkill);
    EXPECT_EQ(At(*carrier), (cell_t{11, 9}));
    EXPECT_EQ(At(*second), (cell_t{10, 8}));
    EXPECT_EQ(At(*third), (cell_t{10, 7}));
}

TEST_F(MovementTest, ReturnRestoresTheFormationRememberedBeforeTheFirstMove) {
    Begin({ActionRecord(kSkill, 55, {0x22000010, 0}, {}), ActionRecord(kSecond, 55, {0x22000010, 1}, {}),
           ActionRecord(kBack, 55, {actions::kReturnToFormation, 0}, {})});
    Cells({{9, 11}, {10, 11}});
    auto first = Companion(601, {3, 3}, 0);
    auto second = Companion(602, {15, 4}, 1);
    // Differs from the 4 given at creation and from the 0 a formation move leaves, so finding 5
    // again proves the facing came from the memory.
    first->set_dir(5);
    aimed = {first, second};
    Use(*player, kSkill);
    Use(*player, kSecond);  // the memory of the first move stays
    // Makes sure the companion really left, as the return would otherwise prove nothing.
    EXPECT_FALSE(At(*first) == (cell_t{3, 3}));
    Use(*player, kBack);
    EXPECT_EQ(At(*first), (cell_t{3, 3}));
    EXPECT_EQ(At(*second), (cell_t{15, 4}));
    EXPECT_EQ(first->dir(), 5);

    // The player's condition advance forgets it; back again means around the player.
    player->advance_conditions();
    EXPECT_TRUE(data::get_dungeon_section().get().key_map.empty());
    EXPECT_FALSE(data::get_dungeon_section().get().per_turn_flag);
    Use(*player, kBack);
    for (const auto& c : {first, second}) {
        EXPECT_EQ(std::max(std::abs(At(*c).x - 10), std::abs(At(*c).z - 10)), 1);
        EXPECT_EQ(c->dir(), 0);
    }
}

TEST_F(MovementTest, ReturnTakesABadRememberedCellAsNone) {
    Begin({ActionRecord(kBack, 55, {actions::kReturnToFormation, 0}, {})});
    auto first = Companion(601, {3, 3}, 0);
    auto second = Companion(602, {4, 3}, 1);
    data::dungeon_record_t& run = data::get_dungeon_section().modify();
    // As a signed number this is -16. The other index is 405, while the grid's 400 cells end at
    // 399. The facing of 2 stored with each is dropped along with the cell, so both companions end
    // with the player's facing 0.
    run.key_map[601] = {0xFFFFFFF0u, 2};     // below 0 as a signed number
    run.key_map[602] = {20u * 20u + 5u, 2};  // past the grid
    aimed = {first, second};
    Use(*player, kBack);
    for (const auto& c : {first, second}) {
        EXPECT_EQ(std::max(std::abs(At(*c).x - 10), std::abs(At(*c).z - 10)), 1);
        EXPECT_EQ(c->dir(), 0);
    }
}

TEST_F(MovementTest, NoFormationCellMovesNobody) {
    Begin({ActionRecord(kSkill, 55, {0x22000010, 0}, {})});
    Cells({});
    auto first = Companion(601, {3, 3}, 0);
    aimed = {first};
    Use(*player, kSkill);
    EXPECT_EQ(At(*first), (cell_t{3, 3}));
    // Asks the planner directly as well: with no cells it returns false and adds nothing to the
    // plan.
    actions::formation_plan_t planned;
    EXPECT_FALSE(actions::plan_formation(planned, *player, *find_skillinf_by_value(kSkill)));
    EXPECT_TRUE(planned.empty());
}

}  // namespace swap_reposition_test
}  // namespace quenlow::battle_testing
