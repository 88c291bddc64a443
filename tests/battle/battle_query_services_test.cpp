// The running battle's answers to the decision making, the skill logic and the
// position updates: its floor kind, the boss record, the kind-4 floor objects that
// fall with the rank units, the placement search near a cell, the player's handled
// cell, the cache of units that never move and the orders played at once.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "battle/ai/ai_services.h"
#include "battle/base/act_records.h"
#include "battle/base/turn_records.h"
#include "battle/logic/moved_units.h"
#include "battle/logic/services.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_service_install.h"
#include "battle/system/battle_system.h"
#include "battle/system/floor_contents.h"
#include "battle/unit/create.h"
#include "battle/unit/hidden.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/record_types.h"
#include "tests/battle/null_presentation.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace battle_query_services_test {

namespace bt = quenlow::battle;
using stratum::cell_t;

constexpr int32_t kSpawned = 0x01000040, kOtherSpawned = 0x01000041, kTrap = 0x01000042;

// A floor object record of a kind, one cell.
std::string ObjectRecord(int32_t id, int32_t kind) {
    // The four offsets have to agree with the 76-byte record layout that the unit loader reads;
    // the kind sits at 12.
    return data_testing::RecordBytes(76).i32(0, id).i32(12, kind).i32(16, 1).i32(20, 1);
}

// Counts orders, not calls: a list of two adds 2, and an empty list leaves the count as it was.
class PlayedOrders : public NullPresentation {
public:
    void emit_orders(const bt::act::order_list_t& orders) override { played += orders.size(); }
    size_t played = 0;
};

// A presentation whose driver never runs dry.
class NeverIdle : public NullPresentation {
public:
    bool driver_empty() override { return false; }
    void advance_driver(double) override { ++advances; }
    int32_t advances = 0;
};

class BattleQueryServicesTest : public RangeTest {
protected:
    // A failed start leaves bs null. The fatal assertion then skips the test body, but the
    // teardown still runs.
    void SetUp() override {
        RangeTest::SetUp();
        WriteUnits({ObjectRecord(kSpawned, 4), ObjectRecord(kOtherSpawned, 4), ObjectRecord(kTrap, 3)});
        ASSERT_TRUE(bt::btl_initialize(false, true));
        bs = bt::battle_system();
        DrawFloor({
            "#######",
            "#11111#",
            "#11111#",
            "#11111#",
            "#######",
        });
        // The fixture keeps ownership of the floor; the battle only borrows the pointer.
        bs->floor = floor_.get();
        bt::install_battle_query_services();
    }
    void TearDown() override {
        // The borrowed floor is taken back before the release, while the fixture still owns it.
        // The null check covers a set-up that stopped before bs was assigned.
        if (bs != nullptr) bs->floor = nullptr;
        bt::btl_release();
        bt::logic::logic_services() = {};
        bt::logic::ai_services() = {};
        bt::logic::position_services() = {};
        bt::unit::hidden_services() = {};
        RangeTest::TearDown();
    }
    std::shared_ptr<bt::unit::lower_t> Lay(int32_t id, cell_t cell) {
        return bt::add_floor_object(*bs, *UnitInfo(id), cell, 0, 1);
    }
    void Stand(int32_t id, cell_t cell) {
        auto enemy = bt::unit::create_enemy(*bs, UnitInfo(id), cell, 2, 0, 1);
        bs->units.insert_or_assign(enemy->id, enemy);
    }
    // Gives ids in the order of the index entries, so the comparisons below check order as well as
    // membership.
    std::vector<int32_t> LyingIds() const {
        std::vector<int32_t> ids;
        for (const auto& entry : bs->lowers_index.entries) ids.push_back(entry.object->id);
        return ids;
    }

    bt::battle_system_t* bs = nullptr;
};

TEST_F(BattleQueryServicesTest, TheFloorKindAndTheBossRecordAnswerTheFloorQueries) {
    const auto& ai = bt::logic::ai_services();
    // The kind is read from the upper 16 bits: 3 comes back and the 7 in the lower half has no
    // effect.
    bs->floor_info.kind_word = (3u << 16) | 7u;
    EXPECT_EQ(ai.floor_type(), 3);
    EXPECT_FALSE(ai.boss_floor()) << "no floor record";
    info::floorinf_t record{};
    record.raw[14] = 3;
    bs->floor_info.record = &record;
    EXPECT_TRUE(ai.boss_floor());
    record.raw[14] = 1;
    bs->floor_info.kind_word = 1u << 16;
    EXPECT_FALSE(ai.boss_floor());
    EXPECT_EQ(ai.floor_type(), 1);
    // The record lives on this test's stack, so the battle must let go of it before the teardown
    // runs.
    bs->floor_info.record = nullptr;
}

TEST_F(BattleQueryServicesTest, KindFourObjectsLeaveTheFloorWithTheirReportInEitherForm) {
    const auto first = Lay(kSpawned, {1, 1});
    // The kind-3 object lies between the two others, which shows that the removal picks by kind
    // and neither stops at nor skips past a neighbour.
    const auto trap = Lay(kTrap, {2, 1});
    const auto second = Lay(kOtherSpawned, {3, 1});
    ASSERT_TRUE(first && trap && second);

    bt::act::order_list_t orders;
    bt::logic::logic_services().remove_kind4_objects(orders);
    std::vector<int32_t> reported;
    for (const auto& order : orders)
        if (const auto* removal = dynamic_cast<const bt::act::del_unit_actor_t*>(order.get()))
            reported.push_back(removal->target);
    // Reports carry the id of the laid object, not the record id it was made from.
    EXPECT_EQ(reported, (std::vector<int32_t>{first->id, second->id}));
    EXPECT_EQ(LyingIds(), std::vector<int32_t>{trap->id});

    const auto third = Lay(kSpawned, {4, 2});
    bt::act::action_t order;
    bt::logic::logic_services().remove_kind4_objects_in_action(order);
    ASSERT_EQ(order.suborders.size(), 1u);
    // The action form gathers the ids in one erase order, where the list form gives a removal per
    // object.
    const auto* erase = dynamic_cast<const bt::act::erase_actors_t*>(order.suborders[0].get());
    ASSERT_NE(erase, nullptr);
    EXPECT_EQ(erase->ids, std::vector<int32_t>{third->id});
    EXPECT_EQ(LyingIds(), std::vector<int32_t>{trap->id});

    bt::logic::logic_services().remove_kind4_objects_in_action(order);
    EXPECT_EQ(order.suborders.size(), 1u) << "nothing removed, nothing reported";
}

// The cell itself when free; else the nearest of its ring, whichever direction the
// search starts from; a taken ring sends it further out.
TEST_F(BattleQueryServicesTest, APlaceableCellIsTheNearestOfTheCellAndItsRingFromAnyDirection) {
    const auto& find = bt::logic::logic_services().find_placeable_cell_near;
    const info::unitinf_t* subject = UnitInfo(500);
    EXPECT_EQ(find({4, 2}, 0, subject), (cell_t{4, 2}));
    Stand(500, {1, 1});
    Stand(500, {2, 1});
    // Around (1, 1) the open ring cells are (2, 1), (1, 2) and (2, 2). The first is taken, and (1,
    // 2) at distance 1 beats the diagonal (2, 2), so the start direction must not matter.
    for (int32_t dir = 0; dir < 8; ++dir) EXPECT_EQ(find({1, 1}, dir, subject), (cell_t{1, 2})) << dir;
    Stand(500, {1, 2});
    Stand(500, {2, 2});
    const std::optional<cell_t> further = find({1, 1}, 0, subject);
    ASSERT_TRUE(further.has_value());
    // Distance counts the larger of the two axis steps: (3, 1) gives max(2, 0) = 2. The exact cell
    // is left open on purpose of the check, which only asks for one beyond the full ring.
    EXPECT_GE(std::max(std::abs(further->x - 1), std::abs(further->z - 1)), 2);
}

TEST_F(BattleQueryServicesTest, TheBattleAnswersItsHandledCellItsCacheAndItsPresentation) {
    // The cell is stored as row times width plus column. With a width of 7 this is 17, which
    // splits back into x = 17 % 7 = 3 and z = 17 / 7 = 2.
    bs->state.reference_cell = 2 * floor_->width + 3;
    EXPECT_EQ(bt::logic::ai_services().player_last_cell(), (cell_t{3, 2}));
    bs->state.reference_cell = -1;  // a warp forgets it
    EXPECT_EQ(bt::logic::ai_services().player_last_cell(), std::nullopt);

    bs->floor_object_list_a = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{8});
    bt::logic::position_services().drop_inert_cells_cache();
    EXPECT_EQ(bs->floor_object_list_a, nullptr);

    // Without a presentation nothing plays and no actor is busy.
    bt::act::order_list_t orders{std::make_shared<bt::act::del_unit_actor_t>()};
    bt::logic::logic_services().play_orders_now(orders);
    EXPECT_FALSE(bt::logic::logic_services().is_actor_busy(1));
    EXPECT_FALSE(bt::unit::hidden_services().is_actor_busy(1));
    auto presentation = std::make_unique<PlayedOrders>();
    // The battle takes ownership in the next step, so a plain pointer is kept to read the counter
    // afterwards.
    PlayedOrders* played = presentation.get();
    bs->interface = std::move(presentation);
    bt::logic::logic_services().play_orders_now(orders);
    // The same list was played twice, but the count is 1: orders played without a presentation are
    // dropped, not held for a later one.
    EXPECT_EQ(played->played, 1u);
    EXPECT_FALSE(bt::logic::logic_services().is_actor_busy(1)) << "a presentation without commands";
}

// The end of the set-up plays the start cell's orders before the first frame, but a
// presentation that never runs dry does not hold the battle there.
TEST_F(BattleQueryServicesTest, TheSetUpDrivesThePresentationForABoundedTime) {
    auto player = bt::unit::create_player(*bs, UnitInfo(400), {1, 1}, 4);
    bs->units.insert_or_assign(player->id, player);
    bs->active_player = player;
    Stand(500, {2, 1});
    auto presentation = std::make_unique<NeverIdle>();
    NeverIdle* never_idle = presentation.get();
    bs->interface = std::move(presentation);
    ASSERT_NE(bs->init_token, nullptr);
    bs->on_initialized();
    // The driver never reports empty, so only the step limit of 120 ends the loop. Without a limit
    // this test would hang instead of failing.
    EXPECT_EQ(never_idle->advances, 120);
    bs->active_player.reset();
}

}  // namespace battle_query_services_test
}  // namespace quenlow::battle_testing
