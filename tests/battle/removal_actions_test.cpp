// Retreat, cremation and removal run through the factory and the executor: the
// result set once, the burn's weights, limits and single engine step, the floor
// objects cleared around class-5 traps, and the targets the hide refuses.
#include <gtest/gtest.h>

#include "battle/actions/action_services.h"
#include "battle/actions/removal.h"
#include "battle/base/item_action_records.h"
#include "battle/base/turn_records.h"
#include "battle/unit/create.h"
#include "battle/unit/lower_index.h"
#include "data/game_data.h"
#include "tests/battle/belongings_fixture.h"

namespace quenlow::battle_testing {
namespace removal_actions_test {

namespace act = battle::act;
using data_testing::ItemRecord;

// Sends action records 17, 18 and 19 through complete uses and checks the order that comes back
// together with what the use left behind: the result section, the bag, the floor index and the
// engine. Begin has to run first in each test, as it writes the skills and the items and then
// creates the player whom the uses start from. A use changes that shared state, so tests that
// repeat one restore or recompute what they compare with.
constexpr int32_t kScroll = 0x02000001;
constexpr int32_t kOtherScroll = 0x02000002;
constexpr int32_t kHerb = 0x02000003;
constexpr int32_t kBurnable = 0x21000062;

class RemovalTest : public BelongingsTest {
protected:
    void Begin(const std::vector<std::string>& skills, std::vector<std::string> units = {}) {
        Table("btSkill", 88, skills);
        units.push_back(ItemRecord({.id = kScroll, .kind = 6, .stack_limit = 9, .item_class = kBurnable}));
        units.push_back(
            ItemRecord({.id = kOtherScroll, .kind = 6, .stack_limit = 9, .item_class = kBurnable}));
        units.push_back(ItemRecord({.id = kHerb, .kind = 6, .stack_limit = 9}));
        WriteUnits(units);
        player = Player({5, 5});
        aimed = {player};
    }
    // Adds up the stacks of all entries with this id, so an item spread over several entries is
    // counted whole and a missing one gives 0.
    int32_t Held(int32_t id) {
        int32_t n = 0;
        for (size_t i = 0; i < Count(); ++i)
            if (At(i).id == id) n += At(i).stack;
        return n;
    }
    std::shared_ptr<battle::unit::player_unit_t> player;
};

TEST_F(RemovalTest, RetreatSetsTheResultOnceAndHoldsTheCore) {
    Begin({ActionRecord(0x10000010, 17, {}, {})});
    std::vector<std::weak_ptr<void>> held;
    // Only weak pointers are kept, so the lock further down finds the token just as long as
    // something else, here the discard suborder, still owns it.
    battle::actions::action_services().register_wait_token = [&](std::weak_ptr<void> t) {
        held.push_back(t);
    };
    for (const int32_t before : {-1, 0}) {
        data::modify_result_section().result = before;
        held.clear();
        act::action_t* order = Use(*player);
        ASSERT_NE(order, nullptr);
        // A result of -1 counts as not yet set and becomes 1; one already there, even 0, stays,
        // while the discard is issued both times.
        EXPECT_EQ(data::get_result_section().result, before == -1 ? 1 : 0);
        const auto discards = SubordersOf<act::discard_object_t>(*order);
        ASSERT_EQ(discards.size(), 1u);
        EXPECT_EQ(discards[0]->variant, 7);
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held[0].lock(), discards[0]->token);
    }
}

TEST_F(RemovalTest, CremationStepsTheStoredEngineOncePerUse) {
    Begin({ActionRecord(0x10000010, 18, {0}, {1.0f, 0.0f, 0.0f}), ActionRecord(0x10000011, 18, {0}, {0.0f})});
    Add(kScroll).stack = 5;
    Add(kOtherScroll).stack = 1;
    Add(kHerb).stack = 3;
    for (const int32_t skill : {0x10000010, 0x10000011}) {
        Xorshift::xorshift_t<32> expected = engine;
        // One step is expected for either skill: the second, with a chance of 0.0, burns nothing
        // and logs nothing but moves the engine just as far.
        expected();
        const int32_t before = Held(kScroll) + Held(kOtherScroll);
        act::action_t* order = Use(*player, skill);
        EXPECT_EQ(engine, expected);
        EXPECT_EQ(Held(kScroll) + Held(kOtherScroll), before - (skill == 0x10000010 ? 1 : 0));
        EXPECT_EQ(LogIds(*order), skill == 0x10000010 ? std::vector<int32_t>{110} : std::vector<int32_t>{});
        EXPECT_EQ(Held(kHerb), 3);
    }
}

TEST_F(RemovalTest, CremationWeighsStacksAndStopsWhenTheClassIsUsedUp) {
    // Up to three burns (the second and third chances certain).
    Begin({ActionRecord(0x10000010, 18, {0}, {1.0f, 0.0f, 1.0f})});
    Add(kOtherScroll).stack = 1;
    act::action_t* order = Use(*player);
    // After the first burn no item of the class is left, so the rest of the three is cut short:
    // the entry is gone and 110 is logged once.
    EXPECT_EQ(Held(kOtherScroll), 0);
    EXPECT_EQ(Count(), 0u);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{110});
    // Five against one: over many uses the stack is picked far more often.
    int stack_picks = 0;
    // Each pass refills the bag, so the picks start from 5 against 1 again, and three burns out of
    // six leave 3.
    for (int i = 0; i < 40; ++i) {
        data::items_list().modify_entries().clear();
        Add(kScroll).stack = 5;
        Add(kOtherScroll).stack = 1;
        Use(*player);  // three burns
        stack_picks += 5 - Held(kScroll);
        EXPECT_EQ(Held(kScroll) + Held(kOtherScroll), 3);
    }
    EXPECT_GT(stack_picks, 40 * 3 / 2);
}

TEST_F(RemovalTest, TheScrollBeingReadIsNotBurnedWhileItIsTheLast) {
    Begin({ActionRecord(0x10000010, 18, {1}, {1.0f})});
    for (const int32_t held : {1, 2}) {
        int burned_own = 0;
        for (int i = 0; i < 20; ++i) {
            data::items_list().modify_entries().clear();
            Add(kScroll).stack = held;
            Add(kOtherScroll).stack = 1;
            // The callback marks which entry is being read before the use runs; index 0 is kScroll
            // because it was added first. With one copy held the draw can only fall on the other
            // scroll, with two the spare copy may burn.
            UseWith(*player, 0x10000010, [](battle::logic::skill_use_t& use) {
                use.item_id = kScroll;
                use.bag_index = 0;
            });
            burned_own += held - Held(kScroll);
        }
        if (held == 1)
            EXPECT_EQ(burned_own, 0);
        else
            EXPECT_GT(burned_own, 0);
    }
}

TEST_F(RemovalTest, RemovalSparesCellsWithAClassFiveTrap) {
    // Offsets 0, 12 and 20 hold id, kind and class. Only 700 gets class 5, while 703 has the same
    // kind without it.
    auto object = [](int32_t id, int32_t kind, int32_t cls = 0) {
        data_testing::RecordBytes r(76);
        r.i32(0, id).i32(12, kind).i32(16, 1).i32(20, cls);
        return std::string(r);
    };
    Begin({ActionRecord(0x10000010, 19, {0x20, 0}, {}),
           ActionRecord(0x10000011, 19, {0x20 | 0x08 | 0x10, 77}, {})},
          {object(700, 5, 5), object(701, 4), object(702, 7), object(703, 5)});
    std::vector<std::shared_ptr<battle::unit::lower_t>> placed;
    auto lay = [&](int32_t id, stratum::cell_t cell, bool trap) {
        // Both branches of the conditional need one pointer type, hence the cast to the base.
        std::shared_ptr<battle::unit::lower_t> o =
            trap ? std::static_pointer_cast<battle::unit::lower_t>(
                       battle::unit::create_trap(system, UnitInfo(id), cell, 1, 0, INT_MAX))
                 : battle::unit::create_lower(system, UnitInfo(id), cell);
        index.add(o);
        placed.push_back(o);
        return o->id;
    };
    const int32_t guard = lay(700, {2, 2}, true);
    const int32_t guarded = lay(702, {2, 2}, false);
    const int32_t loose = lay(702, {3, 3}, false);
    const int32_t trap4 = lay(701, {4, 4}, true);
    const int32_t trap5 = lay(703, {7, 7}, true);
    act::action_t* order = Use(*player);
    auto ids_left = [&] {
        std::set<int32_t> ids;
        for (const auto& e : index.entries) ids.insert(e.object->id);
        return ids;
    };
    // Mask 0x20 takes the kind 7 object at (3, 3) but not its twin at (2, 2), which shares its
    // cell with trap 700.
    EXPECT_EQ(ids_left(), (std::set<int32_t>{guard, guarded, trap4, trap5}));
    auto erased = SubordersOf<act::erase_actors_t>(*order);
    ASSERT_EQ(erased.size(), 1u);
    EXPECT_EQ(erased[0]->ids, std::vector<int32_t>{loose});

    // Standing on a class-5 trap, only the user's own cell may be cleared.
    player->place_at({2, 2});
    order = Use(*player, 0x10000011);
    // The wider mask 0x38 now clears both objects on the user's cell, the class-5 trap included;
    // traps 701 and 703 stay because they lie elsewhere.
    EXPECT_EQ(ids_left(), (std::set<int32_t>{trap4, trap5}));
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{77});
}

TEST_F(RemovalTest, TheHideRefusesThePartyBossesAndTheFallen) {
    Begin({ActionRecord(0x10000010, 19, {0x02}, {})});
    auto valet = Valet({6, 5});
    auto boss = Enemy({7, 5}, 1, battle::unit::kTypeEnemy | 0x0200);
    auto fallen = Enemy({8, 5});
    // HP of 0.5 is above zero yet counts as fallen.
    fallen->set_hp(0.5, false);
    auto plain = Enemy({9, 5});
    // Everyone is aimed at, so the single hide shows that the action itself sorts out the targets
    // it refuses.
    aimed = {player, valet, boss, fallen, plain};
    act::action_t* order = Use(*player);
    const auto hidden = SubordersOf<act::hide_actor_t>(*order);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden[0]->unit_id, plain->id);
    EXPECT_EQ(SubjectOf(*order, plain->id)->dead_value, INT32_MIN);
}

}  // namespace
}  // namespace quenlow::battle_testing
