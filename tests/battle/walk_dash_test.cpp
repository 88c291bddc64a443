// Walk and dash through the factory and the executor: walk's pending move with the
// companions it trades places with, its stops, and no move for good; dash's stop
// before the focus area, its sub-orders and the player's push-back.
#include <gtest/gtest.h>

#include "battle/actions/catalogue_helpers.h"
#include "battle/base/catalogue_records.h"
#include "battle/logic/snapshot.h"
#include "battle/unit/hold.h"
#include "tests/battle/catalogue_fixture.h"

namespace quenlow::battle_testing {
namespace walk_dash_test {

namespace act = battle::act;
using stratum::cell_t;

constexpr int32_t kWalk = 0x10000010;
constexpr int32_t kDash = 0x10000020;
constexpr int32_t kQuietDash = 0x10000030;

// Catches the user's snapshot to read its pending move (the executor drops it).
class Catch : public battle::logic::action_t, public battle::logic::has_global_after_compute_t {
public:
    using action_t::action_t;
    static inline std::unique_ptr<battle::logic::pending_move_t> caught;
    void after_compute(const battle::logic::target_list_t&, int32_t) override {
        caught = std::move(user->pending_move);
    }
};

class WalkDashTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        Table("btSkill", 88,
              {ActionRecord(kWalk, 51, {4}, {}), ActionRecord(kWalk | 0x800000, 21, {}, {}),
               ActionRecord(kDash, 20, {4, 1}, {}), ActionRecord(kQuietDash, 20, {4, 0}, {})});
        WriteUnits();
        battle::logic::install_action_maker(21, battle::actions::make_action<Catch>);
        DrawFloor({
            "#11111111#",
            "#11111111#",
            "#11111111#",
            "#11111111#",
        });
        player = Player({1, 1});
        player->set_dir(2);  // east
        Catch::caught.reset();
    }
    cell_t CellOf(const battle::unit::unit_t& u) { return {u.left(), u.top()}; }
    std::shared_ptr<battle::unit::player_unit_t> player;
};

TEST_F(WalkDashTest, WalkLeavesAPendingMoveAndMovesNobodyForGood) {
    Use(*player, kWalk);
    ASSERT_NE(Catch::caught, nullptr);
    EXPECT_EQ(Catch::caught->destination, (cell_t{5, 1}));
    EXPECT_EQ(Catch::caught->distance, 4);
    EXPECT_TRUE(Catch::caught->displaced.empty());
    EXPECT_EQ(CellOf(*player), (cell_t{1, 1}));
}

TEST_F(WalkDashTest, TheExecutorHandsThePendingMoveToItsCaller) {
    battle::logic::reset_action_makers();
    battle::actions::install_action_catalogue();
    battle::logic::skill_use_t use(find_skillinf_by_value(kWalk), 0, {}, 0);
    const battle::logic::skill_use_flags_t none;
    battle::logic::execute_skill(orders, nullptr, *player, 0, use, &none, 1, 0, nullptr, 0, nullptr, nullptr,
                                 nullptr, 0, 0);
    ASSERT_NE(use.pending_move, nullptr);
    EXPECT_EQ(use.pending_move->destination, (cell_t{5, 1}));
    EXPECT_EQ(CellOf(*player), (cell_t{1, 1}));
}

TEST_F(WalkDashTest, WalkTradesPlacesWithACompanionWhenThatGetsFarther) {
    // The probe passes the companion but backs off its cell; trading places reaches it.
    auto valet = Valet({5, 1});
    Use(*player, kWalk);
    ASSERT_NE(Catch::caught, nullptr);
    EXPECT_EQ(Catch::caught->destination, (cell_t{5, 1}));
    ASSERT_EQ(Catch::caught->displaced.count(valet->id), 1u);
    EXPECT_EQ(Catch::caught->displaced.at(valet->id), (cell_t{4, 1}));
    EXPECT_EQ(CellOf(*valet), (cell_t{5, 1}));  // put back
    EXPECT_EQ(CellOf(*player), (cell_t{1, 1}));
}

TEST_F(WalkDashTest, WalkWritesNothingWithoutAStep) {
    player->set_dir(9);  // no direction: the zero vector
    Use(*player, kWalk);
    EXPECT_EQ(Catch::caught, nullptr);
}

TEST_F(WalkDashTest, DashStopsBeforeTheFocusAreaAndThePlayerIsPushedBackFromItsEndCell) {
    auto enemy = Enemy({7, 2});
    aimed = {enemy};
    act::action_t* order = Use(*player, kDash);
    // Four cells to (5, 1); the first unit of the list on the end cell is the player
    // itself, pushed back one cell.
    const auto dashes = SubordersOf<act::dash_actor_t>(*order);
    ASSERT_EQ(dashes.size(), 2u);
    EXPECT_EQ(dashes[0]->unit_id, player->id);
    EXPECT_EQ(dashes[0]->cell, (cell_t{5, 1}));
    EXPECT_EQ(dashes[0]->flag, 1);
    EXPECT_EQ(dashes[1]->cell, (cell_t{4, 1}));
    EXPECT_EQ(dashes[1]->flag, 0);
    EXPECT_EQ(CellOf(*player), (cell_t{4, 1}));
    EXPECT_EQ(order->user.area_after.begin, (cell_t{5, 1}));
    // The focus area (the enemy's cell) stops the next dash in front of it; without
    // param1 only the push-back is shown.
    enemy->place_at({7, 1});
    order = Use(*player, kQuietDash);
    EXPECT_EQ(CellOf(*player), (cell_t{5, 1}));
    ASSERT_EQ(SubordersOf<act::dash_actor_t>(*order).size(), 1u);
    EXPECT_EQ(SubordersOf<act::dash_actor_t>(*order)[0]->cell, (cell_t{5, 1}));
}

TEST_F(WalkDashTest, ACarryingUserIsRefused) {
    auto enemy = Enemy({2, 1});
    battle::unit::begin_hold(enemy, player);
    act::action_t* order = Use(*player, kDash);
    EXPECT_EQ(CellOf(*player), (cell_t{1, 1}));
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{279});
}

}  // namespace
}  // namespace quenlow::battle_testing
