// The item actions run through the factory and the executor: refinement up to the
// cap and down without a bound, seals on the equipped weapon, forgetting by count,
// by half and all at once, and the forget predicate.
#include "battle/actions/item_actions.h"

#include <gtest/gtest.h>

#include <numeric>

#include "data/passives.h"
#include "tests/battle/belongings_fixture.h"

namespace quenlow::battle_testing {
namespace item_actions_test {

namespace act = battle::act;
using data_testing::ItemRecord;

constexpr int32_t kSword = 0x03000001;
constexpr int32_t kArmour = 0x03000002;
constexpr int32_t kHerb = 0x02000003;
constexpr int32_t kKnownHerb = 0x02000004;  // its trait is fixed true

class ItemActionsTest : public BelongingsTest {
protected:
    void Begin(const std::vector<std::string>& skills) {
        WriteConfig({{9, 10}});
        Table("btSkill", 88, skills);
        WriteUnits({ItemRecord({.id = kSword, .kind = 7}), ItemRecord({.id = kArmour, .kind = 8}),
                    ItemRecord({.id = kHerb, .kind = 6, .stack_limit = 9}),
                    ItemRecord({.id = kKnownHerb, .kind = 6, .flags = data::kUnitIdentifiedAtStart})});
        player = Player({5, 5});
        aimed = {player};
    }
    // Herbs whose trait is true, after an equipped sword and a known herb.
    void Bag(int herbs) {
        Add(kSword, 400).set_identified(false);
        Add(kKnownHerb);
        for (int i = 0; i < herbs; ++i) Add(kHerb).set_identified(true);
    }
    int TrueHerbs() {
        int n = 0;
        for (size_t i = 0; i < Count(); ++i)
            n += At(i).id == kHerb && (At(i).flags & data::kItemIdentified) ? 1 : 0;
        return n;
    }
    std::shared_ptr<battle::unit::player_unit_t> player;
};

TEST_F(ItemActionsTest, RefineMovesThePlusValueUpToTheCapAndDownWithoutBound) {
    struct Case {
        int32_t amount, before, after;
        bool logged;
    };
    const std::vector<Case> cases{{3, 2, 5, true}, {5, 8, 10, true}, {2, 10, 10, false}, {-4, 1, -3, false}};
    std::vector<std::string> skills;
    for (size_t i = 0; i < cases.size(); ++i)
        skills.push_back(ActionRecord(0x10000010 + static_cast<int32_t>(i), 14, {cases[i].amount, 8}, {}));
    skills.push_back(ActionRecord(0x10000020, 14, {1, 9}, {}));
    Begin(skills);
    Add(kSword, 400);
    data::item_t& armour = Add(kArmour, 400);
    for (size_t i = 0; i < cases.size(); ++i) {
        At(1).plus_value = cases[i].before;
        const uint32_t generation = data::passive_generation();
        act::action_t* order = Use(*player, 0x10000010 + static_cast<int32_t>(i));
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(At(1).plus_value, cases[i].after) << i;
        EXPECT_EQ(LogIds(*order), cases[i].logged ? std::vector<int32_t>{132} : std::vector<int32_t>{}) << i;
        EXPECT_EQ(data::passive_generation() != generation, cases[i].before != cases[i].after) << i;
    }
    // Nothing of kind 9 is worn: the use does not take effect.
    act::action_t* order = Use(*player, 0x10000020);
    EXPECT_TRUE(LogIds(*order).empty());
    (void)armour;
}

TEST_F(ItemActionsTest, SealsGoOnTheEquippedWeaponOnlyWhenItTakesThem) {
    Begin({ActionRecord(0x10000010, 15, {5, 1}, {}), ActionRecord(0x10000011, 15, {41, 1}, {}),
           ActionRecord(0x10000012, 15, {6, 0}, {})});
    Add(kSword, 400);
    Add(kSword, 0);
    act::action_t* order = Use(*player);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{134});
    EXPECT_EQ(At(0).seals[0], 5);
    EXPECT_EQ(At(1).seals[0], 0);  // not worn
    // The same seal again is not taken: no line.
    order = Use(*player);
    EXPECT_TRUE(LogIds(*order).empty());
    order = Use(*player, 0x10000011);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{104});
    EXPECT_TRUE(At(0).is_bound());
    // A record without its second parameter does nothing.
    order = Use(*player, 0x10000012);
    EXPECT_EQ(At(0).seals[0], 5);
}

TEST_F(ItemActionsTest, ForgettingKeepsWhatTheCountLeaves) {
    struct Case {
        int32_t n;
        int herbs, left_true;
    };
    const std::vector<Case> cases{{-1, 5, 2}, {9, 5, 0}, {2, 4, 2}};
    std::vector<std::string> skills;
    for (size_t i = 0; i < cases.size(); ++i)
        skills.push_back(
            ActionRecord(0x10000010 + static_cast<int32_t>(i), 29, {cases[i].n, INT32_MIN, 0}, {}));
    Begin(skills);
    for (size_t i = 0; i < cases.size(); ++i) {
        data::items_list().modify_entries().clear();
        Bag(cases[i].herbs);
        act::action_t* order = Use(*player, 0x10000010 + static_cast<int32_t>(i));
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(TrueHerbs(), cases[i].left_true) << i;
        EXPECT_EQ(LogIds(*order), std::vector<int32_t>{136});
        EXPECT_FALSE(At(0).is_identified());  // the worn sword is left as it was
    }
}

TEST_F(ItemActionsTest, FewerThanThreeCandidatesSettleTheWholeBag) {
    Begin({ActionRecord(0x10000010, 29, {1, INT32_MIN, 0}, {})});
    Bag(2);
    Use(*player);
    EXPECT_EQ(TrueHerbs(), 0);
    EXPECT_TRUE(At(0).is_identified());  // the worn sword becomes true
    EXPECT_TRUE(At(1).is_identified());
}

TEST_F(ItemActionsTest, TheForgetPredicateAsksForTheCarriersTrueItems) {
    Begin({ActionRecord(0x10000010, 29, {1}, {})});
    auto enemy = Enemy();
    const info::skillinf_t& record = *find_skillinf_by_value(0x10000010);
    using battle::actions::forget_item_usable;
    Bag(0);
    EXPECT_EQ(forget_item_usable(*enemy, *player, record, 0), 2);
    Add(kHerb).set_identified(true);
    EXPECT_EQ(forget_item_usable(*enemy, *player, record, 0), 0);
    EXPECT_EQ(forget_item_usable(*player, *enemy, record, 0), 2);
}

TEST_F(ItemActionsTest, TheStandardShuffleDrawsOneIndexPerPlace) {
    std::vector<int> v(6);
    std::iota(v.begin(), v.end(), 0);
    Xorshift::xorshift_t<32> a{2463534242u}, b{2463534242u};
    Xorshift::shuffle_targets(v.begin(), v.end(), a);
    // The same draws by hand: j uniform in 0..i, accepted below the last whole multiple.
    std::vector<int> w(6);
    std::iota(w.begin(), w.end(), 0);
    for (uint32_t i = 1; i < 6; ++i) {
        const uint32_t k = i + 1;
        uint32_t value;
        do value = b();
        while (!(value / k < 0x7FFFFFFFu / k || 0x7FFFFFFFu % k == i));
        std::swap(w[i], w[value % k]);
    }
    EXPECT_EQ(v, w);
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace quenlow::battle_testing
