// Rule formulas: stats and growth, equipment stats with the set bonus, prices, cost
// rules, chance tests, weighted picks and the numeric helpers.
#include "data/formulas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "data/game_data.h"
#include "olib/tagged_convert.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::data_testing {
namespace formulas_test {

using namespace quenlow::data;

// Items and units are rows of the same btUnit table, so these ids have to stay distinct from each
// other.
constexpr int32_t kSword = 111;
constexpr int32_t kShield = 113;
constexpr int32_t kRing = 114;
constexpr int32_t kLongSword = 117;
constexpr int32_t kHero = 201;
constexpr int32_t kFriend = 202;

class FormulasTest : public RulesTest {};

// ---- stats ----------------------------------------------------------------------------------------------

TEST_F(FormulasTest, GrowthAddsLevelByLevel) {
    // Each level from 2 up adds base x rate + step x level. For the first stat that is 10 + 5 + 1
    // x 2 = 17 at level 2, then 17 + 5 + 1 x 3 = 25 at level 3. Level 1 and anything below it add
    // nothing.
    const stat_quad_t base = {10, 20, 30, 40};
    const stat_quad_t rates = {0.5, 0, 1, 0.25};
    const stat_quad_t steps = {1, 2, 0, 0.5};
    EXPECT_EQ(growth_stats(1, base, rates, steps), base);
    EXPECT_EQ(growth_stats(-4, base, rates, steps), base);
    EXPECT_EQ(growth_stats(2, base, rates, steps), (stat_quad_t{17, 24, 60, 51}));
    EXPECT_EQ(growth_stats(3, base, rates, steps), (stat_quad_t{25, 30, 90, 62.5}));
    // The sums are made one level at a time, which a closed form does not repeat.
    const stat_quad_t tenth = {0.1, 0.1, 0.1, 0.1};
    // The two additions stay separate and in this order, because the comparison is exact and
    // floating-point sums depend on the order of rounding. Folding them into one expression could
    // change the last bit.
    double expected = 0.1;
    for (int level = 2; level <= 9; ++level) {
        expected = expected + 0.1 * 0.1;
        expected = expected + 0.1 * level;
    }
    EXPECT_EQ(growth_stats(9, tenth, tenth, tenth)[0], expected);
}

TEST_F(FormulasTest, LevelBonusRules) {
    // Entry 102 is the level bonus (2) and entry 104 the scaling rate (0.5). The first stat is
    // scaled by 1 + level / 100 x rate; the others are left unscaled.
    WriteConfig({{102, 2}, {104, 0.5}});
    RecordBytes grow(72);
    grow.i32(0, 7);
    // The four rates at offsets 8 to 32 are 0 and the four steps at 40 to 64 are 1, so growth to
    // level n adds 2 + 3 + ... + n to each stat, whatever its base.
    for (int i = 0; i < 4; ++i)
        grow.f64(8 + 8 * static_cast<size_t>(i), 0.0).f64(40 + 8 * static_cast<size_t>(i), 1.0);
    WriteTable("btGrow", 72, {grow});
    const info::growinf_t* g = btGrow.find(7);
    ASSERT_NE(g, nullptr);
    const stat_quad_t base = {100, 0, 0, 0};

    // Without a and b the configuration is never read.
    btConfig.reset();
    // Growth to level 3 adds 2 + 3 = 5 and no scaling follows. Because the table was just reset,
    // the loaded() check below would show any read of it.
    EXPECT_EQ(compute_stat_doubles(3, false, false, true, base, g), (stat_quad_t{105, 5, 5, 5}));
    EXPECT_FALSE(btConfig.loaded());

    // b and c: growth at the level, scaling at the level less the bonus.
    EXPECT_EQ(compute_stat_doubles(3, false, true, true, base, g),
              (stat_quad_t{105 * (1.0 + 1 / 100.0 * 0.5), 5, 5, 5}));
    // a: growth at the level plus the bonus (2 + 3 + 4 + 5 = 14), scaling at the level.
    const stat_quad_t raised = {114 * (1.0 + 3 / 100.0 * 0.5), 14, 14, 14};
    EXPECT_EQ(compute_stat_doubles(3, true, false, false, base, g), raised);
    EXPECT_EQ(compute_stat_doubles(3, false, true, false, base, g), raised);

    // A unit whose growth id has no record keeps its base stats at every level.
    WriteTable("btUnit", 76, {UnitRecord(kHero, 0, 99, {8, 1, 2, 3})});
    // Growth id 99 is not in btGrow, which leaves the level without effect here. Scaling does not
    // depend on that record: with the flag set, level 50 gives 1 + 50 / 100 x 0.5 = 1.25 on the
    // first stat.
    EXPECT_EQ(compute_stat_doubles(50, false, false, false, *btUnit.find(kHero)), (stat_quad_t{8, 1, 2, 3}));
    EXPECT_EQ(compute_stat_doubles(50, true, false, false, *btUnit.find(kHero)),
              (stat_quad_t{8 * 1.25, 1, 2, 3}));
}

// A positive filter demands its value, a negative one forbids its absolute value and 0 accepts
// anything. So -7 rejects the triple holding 7, while -8 lets it through, and 4 fails against a
// triple of zeros.
TEST_F(FormulasTest, TripleFilters) {
    EXPECT_FALSE(triple_filter_match({5, 7, 9}, {5, -7, 0}));
    EXPECT_TRUE(triple_filter_match({5, 7, 9}, {5, -8, 0}));
    EXPECT_TRUE(triple_filter_match({0, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(triple_filter_match({0, 0, 0}, {0, 0, 4}));
    EXPECT_TRUE(triple_filter_match({0, 0, 0}, {0, 0, -4}));
}

class EquipmentStatsTest : public FormulasTest {
protected:
    void SetUp() override {
        FormulasTest::SetUp();
        WriteTable("btUnit", 76,
                   {
                       ItemRecord({.id = kSword, .kind = 7, .stack_limit = 0x02, .base_value = 10}),
                       ItemRecord({.id = kShield, .kind = 8, .base_value = 4}),
                       ItemRecord({.id = kRing, .kind = 9, .descriptors = 0x8, .descriptor = {1, 0, 0, 0}}),
                       ItemRecord({.id = kLongSword, .kind = 7, .stack_limit = 0x02, .base_value = 20}),
                       UnitRecord(kHero, 0x02),
                       UnitRecord(kFriend, 0x02),
                   });
        // Passives of kind 60 depend on what else is worn. A positive parameter names an item that
        // must be there, a negative one an item that must not be. The sword's row needs sword and
        // shield together; the ring's row pays 100 only while the sword is absent.
        WriteTable(
            "btPassive", 48,
            {
                PassiveRecord(
                    {.id = kSword, .kind = 60, .parameter = {kSword, kShield, 0}, .value = 2, .rate = 0.5f}),
                PassiveRecord({.id = kRing, .kind = 60, .parameter = {-kSword, 0, 0}, .value = 100}),
            });
        // An item counts as worn by the unit its owner field names. These three go to the hero and
        // take entries 0 to 2 of the list; the long sword follows as entry 3 without an owner. The
        // tests below index the list by these positions.
        for (int32_t id : {kSword, kShield, kRing}) {
            item_t item = item_t::make(id, 2);
            item.owner = kHero;
            PushCopy(items_list(), item);
        }
        PushCopy(items_list(), item_t::make(kLongSword, 2));
    }
    // The result holds only what the equipment adds, so the 100 here never shows up in it. The 40
    // matters as the amount that the set bonus rate is applied to.
    const stat_quad_t base = {100, 40, 0, 0};
};

TEST_F(EquipmentStatsTest, EquippedItemsAndTheSetBonus) {
    // The sword gives 10, the shield 4 and the ring's descriptor 1. The set bonus adds 2 + 0.5 x
    // 40 = 22 to the second stat, and the ring's 100 stays out because the sword is worn.
    EXPECT_EQ(equipment_stats(base, kHero, items_list(), nullptr, true), (stat_quad_t{1, 10 + 22, 4, 0}));
    // Unit 0 gets nothing, although the unworn long sword also has no owner. Without this rule,
    // items lying in the bag could count as equipment of nobody, with or without an item to
    // compare.
    EXPECT_EQ(equipment_stats(base, 0, items_list(), nullptr, true), (stat_quad_t{}));
    EXPECT_EQ(equipment_stats(base, kFriend, items_list(), nullptr, true), (stat_quad_t{}));
    EXPECT_EQ(equipment_stats(base, 0, items_list(), &items_list().entries()[3], true), (stat_quad_t{}));
}

TEST_F(EquipmentStatsTest, ComparedItemsReplaceOrComeOff) {
    const item_t* long_sword = &items_list().entries()[3];
    // The long sword takes the place of the sword, both being kind 7, so 20 replaces 10. That
    // breaks the set and its 22 is lost, but the ring's condition now holds and adds 100.
    EXPECT_EQ(equipment_stats(base, kHero, items_list(), long_sword, true), (stat_quad_t{1, 20 + 100, 4, 0}));
    const item_t* sword = &items_list().entries()[0];
    // Passing the worn sword with false takes it off and puts nothing in its place: the second
    // stat keeps just the ring's 100.
    EXPECT_EQ(equipment_stats(base, kHero, items_list(), sword, false), (stat_quad_t{1, 100, 4, 0}));
}

TEST_F(FormulasTest, PassiveBonusesOnStats) {
    WriteTable("btPassive", 48,
               {
                   PassiveRecord({.id = 1, .kind = 1, .parameter = {0}, .value = 10, .rate = 0.5f}),
                   PassiveRecord({.id = 1, .kind = 1, .parameter = {2}, .value = 1, .rate = 0.25f}),
                   PassiveRecord({.id = 1, .kind = 1, .parameter = {5}, .value = 1000}),
                   PassiveRecord({.id = 1, .kind = 2, .parameter = {0}, .value = 1000}),
               });
    passive_map_t map;
    // The last argument, 2, multiplies both the value and the rate. The first stat becomes 100 + 2
    // x (10 + 0.5 x 100) = 220 and the third 100 + 2 x (1 + 0.25 x 100) = 152. Parameter 5 matches
    // none of the four stats, and the row of kind 2 is ignored.
    add_passive_by_id(map, 1, 2);
    const stat_quad_t base = {100, 100, 100, 100};
    EXPECT_EQ(apply_passive_stats(base, map), (stat_quad_t{220, 100, 152, 100}));
    EXPECT_EQ(apply_passive_hit_points(base, map), 220.0);
}

TEST_F(FormulasTest, CompanionHitPointsOpenSkillsByLevelAndRank) {
    const int32_t kUnit = 301;
    WriteTable("btUnit", 76, {UnitRecord(kUnit)});
    // Two skill slots of the master record: skill 77 with the shorts 1 and 10, skill 78 with 32767
    // and 2. Skill 78 carries the 1000 hit points in btPassive, which makes its opening visible in
    // the totals.
    WriteTable(
        "btMaster", 128,
        {RecordBytes(128).i32(0, kUnit).i32(8, 77).i16(12, 1).i16(14, 10).i32(20, 78).i16(24, 32767).i16(26,
                                                                                                         2)});
    WriteTable("btPassive", 48,
               {
                   PassiveRecord({.id = kUnit, .kind = 1, .parameter = {0}, .value = 10, .rate = 0.5f}),
                   PassiveRecord({.id = kUnit, .skill = 78, .kind = 1, .parameter = {0}, .value = 1000}),
                   PassiveRecord({.id = kUnit, .kind = 1, .parameter = {1}, .value = 5}),
               });
    const stat_quad_t base = {100, 1, 1, 1};
    // The unit's own passive gives 100 + 10 + 50 = 160. Raising the last argument from 1 to 2
    // opens skill 78 and adds its 1000. An id found in neither table leaves the base hit points as
    // they are.
    EXPECT_EQ(companion_hit_points(base, kUnit, 5, 1), 160.0);
    EXPECT_EQ(companion_hit_points(base, kUnit, 5, 2), 1160.0);
    EXPECT_EQ(companion_hit_points(base, 999, 5, 2), 100.0);

    // No passive row names skill 77, so the totals would not reveal it if it opened too; the size
    // check does.
    const learned_skills_t open = open_master_skills(btMaster.find(kUnit), 10, 5);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].entry->skill_id(), 78);
    EXPECT_EQ(companion_stats(base, *btUnit.find(kUnit), open), (stat_quad_t{1160, 6, 1, 1}));
}

TEST_F(FormulasTest, StatsToIntegersTruncate) {
    // Fractions are cut toward zero, so -1.5 gives -1 and not -2. NaN and values beyond the range
    // need their own handling, since converting them directly to an integer is undefined in C++.
    EXPECT_EQ(stat_to_ints({-1.5, 2.9, std::nan(""), 1e20}), (std::array<int32_t, 4>{-1, 2, 0, INT32_MAX}));
    EXPECT_EQ(add_stat_doubles({1, 2, 3, 4}, {0.5, 0.5, 0.5, 0.5}), (stat_quad_t{1.5, 2.5, 3.5, 4.5}));
}

// ---- prices ----------------------------------------------------------------------------------------------

TEST_F(FormulasTest, PlusPricesWithTheDefaults) {
    EXPECT_EQ(plus_price(0), 0);
    EXPECT_EQ(plus_price(-3), 0);
    EXPECT_EQ(plus_price(99), 999999);
    EXPECT_EQ(plus_price(500), 999999);
    // Prices are worked out downward from the top level: previous price x rate + surcharge, cut to
    // a multiple of 10. The defaults act as rate 1 and surcharge 100, so 999999 + 100 = 1000099
    // becomes 1000090. The top price itself is not rounded.
    EXPECT_EQ(plus_price(98), 1000090);  // above the top price
    EXPECT_EQ(plus_price(97), 1000190);
    const std::vector<int32_t> table = build_plus_price_table();
    ASSERT_EQ(table.size(), 100u);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], plus_price(1));
    EXPECT_EQ(table[98], 1000090);
    EXPECT_EQ(table[99], 999999);
}

TEST_F(FormulasTest, PlusPricesFromTheConfiguration) {
    // Entries 9 to 12 are the top level, its price, the rate and the surcharge. From 1000 at +3
    // follow 1000 x 0.5 + 100 = 600 at +2 and 600 x 0.5 + 100 = 400 at +1.
    WriteConfig({{9, 3}, {10, 1000}, {11, 0.5}, {12, 100}});
    EXPECT_EQ(build_plus_price_table(), (std::vector<int32_t>{0, 400, 600, 1000}));
    // The kept table does not follow later changes of the configuration.
    const std::vector<int32_t>& kept = plus_price_table();
    // A copy, because `kept` is a reference and would follow any change. Comparing with it, and
    // not with fixed prices, holds whichever configuration was in force when the table was first
    // built.
    const std::vector<int32_t> before = kept;
    WriteConfig({{9, 2}, {10, 50}});
    EXPECT_EQ(&plus_price_table(), &kept);
    EXPECT_EQ(plus_price_table(), before);
    // Unlike the kept table, plus_price follows the new configuration. Rate and surcharge are no
    // longer set and fall back to their defaults: 50 x 1 + 100 = 150.
    EXPECT_EQ(plus_price(1), 10 * ((50 + 100) / 10));
}

TEST_F(FormulasTest, ItemValuesAndSellPrices) {
    WriteConfig({{9, 3}, {10, 1000}, {11, 0.5}, {13, 0.25}, {14, 0.001}, {15, 1.5}});
    WriteTable(
        "btUnit", 76,
        {
            ItemRecord({.id = 101, .kind = 6, .price = 30}), ItemRecord({.id = 102, .kind = 11, .price = 7}),
            ItemRecord({.id = 103, .kind = 5, .price = 30}),
            ItemRecord({.id = kSword, .kind = 7, .flags = 0x8, .price = 100}),
            ItemRecord({.id = kRing, .kind = 9, .flags = 0x8, .price = 100}),
            ItemRecord({.id = 118, .kind = 8, .price = 0x1FFFFB}),  // -5 in 21 bits
        });
    // The value is ten times the table price for kinds 6 and 11, and 0 for kind 5 or without a
    // record.
    EXPECT_EQ(item_value(btUnit.find(101), nullptr), 300);
    EXPECT_EQ(item_value(btUnit.find(102), nullptr), 70);
    EXPECT_EQ(item_value(btUnit.find(103), nullptr), 0);
    EXPECT_EQ(item_value(nullptr, nullptr), 0);

    item_t sword = item_t::make(kSword, 2);
    sword.plus_value = 2;
    EXPECT_EQ(item_value(sword.info, &sword), 1600);  // 1000 + the price of +2
    sword.seals = {3, 4};
    sword.flags |= kItemSpecialSeal;
    EXPECT_EQ(item_value(sword.info, &sword), 5400);  // 1.5^3 x 1600
    // The selling rate is entry 13 here: 5400 x 0.25 = 1350. The item of kind 6 further down sells
    // at the rate of entry 14 instead.
    EXPECT_EQ(item_sell_price(sword.info, &sword), 1350);

    item_t ring = item_t::make(kRing, 2);
    ring.plus_value = 2;
    ring.seals = {3, 0};
    // For kind 9 neither the plus value nor the seal changes the result, which stays at 10 x 100,
    // even though the record has the same flag as the sword.
    EXPECT_EQ(item_value(ring.info, &ring), 1000);
    EXPECT_EQ(item_sell_price(btUnit.find(101), nullptr), 1);  // 300 x 0.001, at least 1
    item_t cheap = item_t::make(118, 2);
    cheap.plus_value = 2;
    EXPECT_EQ(item_value(cheap.info, &cheap), -50);
    // The minimum of 1 is for goods with a positive value; a negative value sells for 0.
    EXPECT_EQ(item_sell_price(cheap.info, &cheap), 0);
}

TEST_F(FormulasTest, CostRulesUseSinglePrecision) {
    WriteConfig({{9, 3}, {10, 1000}, {11, 0.5}});
    // Rule kind 0 charges its fixed amount, at least 1. Kind 1 charges its rate times the plus
    // price, here 600 for +2, again at least 1. Any other kind, such as 2, costs 0.
    EXPECT_EQ(cost_rule_value({0, -5, 0.0f}, 1), 1);
    EXPECT_EQ(cost_rule_value({0, 7, 0.0f}, 1), 7);
    // 600 x 0.3f is 180.0000072 in double, but exactly 180 in single precision.
    EXPECT_EQ(cost_rule_value({1, 0, 0.3f}, 2), 180);
    EXPECT_EQ(cost_rule_value({1, 0, 0.0f}, 2), 1);
    EXPECT_EQ(cost_rule_value({2, 7, 1.0f}, 2), 0);
}

// ---- draws ------------------------------------------------------------------------------------------------

TEST(ChanceTests, EdgesDrawNothingAndOthersDrawOneDouble) {
    Xorshift::xorshift_t<32> small(12345);
    Xorshift::xorshift_t<64> big(0x123456789ull);
    for (double p : {1.0, 2.5, 0.0, -1.0, std::nan("")}) {
        // Certain and impossible chances, and NaN, must leave both engines untouched; an extra
        // draw here would shift every later random result of the same engine.
        const auto before32 = small.y;
        const auto before64 = big.x;
        EXPECT_EQ(chance_test(small, p), p >= 1.0);
        EXPECT_EQ(xorshift64_chance(big, p), p >= 1.0);
        EXPECT_EQ(small.y, before32);
        EXPECT_EQ(big.x, before64);
    }
    // The copies run ahead to show the number that the real call is about to draw. Equal states
    // afterwards prove that the call consumed exactly one double.
    Xorshift::xorshift_t<32> small_copy = small;
    Xorshift::xorshift_t<64> big_copy = big;
    const double u32 = Xorshift::canonical_double(small_copy);
    const double u64 = Xorshift::canonical_double(big_copy);
    EXPECT_EQ(chance_test(small, 0.5), 0.5 > u32);
    EXPECT_EQ(xorshift64_chance(big, 0.5), 0.5 > u64);
    EXPECT_EQ(small.y, small_copy.y);
    EXPECT_EQ(big.x, big_copy.x);
}

TEST(WeightedPicks, WalkTheListWithTheTotal) {
    Xorshift::xorshift_t<64> engine(99);
    const weighted_list_t list = {{1.0, 10}, {2.0, 20}};
    EXPECT_EQ(pick_weighted_with_total(engine, list, 0.0), 10);
    // With a total of 0 the draw is 0, which is not above even a weight of 0, so the first entry
    // wins.
    EXPECT_EQ(pick_weighted_with_total(engine, {{0.0, 1}, {0.0, 2}}, 0.0), 1);
    EXPECT_EQ(pick_weighted_with_total(engine, list, 1e300), 20);  // past every weight: the last

    Xorshift::xorshift_t<64> copy = engine;
    const double c = Xorshift::canonical_double(copy) * 3.0;
    EXPECT_EQ(pick_weighted_entry(engine, list), c <= 1.0 ? 10 : 20);
    EXPECT_EQ(engine.x, copy.x);
}

// An engine that hands out fixed 32-bit words: u = (o1 + o2 * 2^32) / 2^64, so
// {0, high} gives u = high / 2^32.
struct ScriptedEngine {
    using result_type = uint32_t;
    static constexpr int bits = 32;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xFFFFFFFFu; }
    std::vector<uint32_t> words;
    size_t next = 0;
    // at() throws once the words run out, so a draw beyond the script ends the test with an error
    // and does not return a made-up number.
    result_type operator()() { return words.at(next++); }
};

TEST(WeightedPicks, TheDrawFallsOnTheFirstWeightItDoesNotPass) {
    const weighted_list_t list = {{1.0, 10}, {1.0, 20}};
    struct Case {
        uint32_t high;
        double total;
        int32_t expected;
    };
    const Case cases[] = {
        {0x80000000u, 2.0, 10},  // d = 1 exactly: the first (d is not above its weight)
        {0xC0000000u, 2.0, 20},
        {0x00000000u, 2.0, 10},
        {0xFFFFFFFFu, 5.0, 20},  // a total above the sum falls through to the last
    };
    for (const Case& c : cases) {
        ScriptedEngine e{{0, c.high}};
        EXPECT_EQ(pick_weighted_with_total(e, list, c.total), c.expected) << c.high;
        EXPECT_EQ(e.next, 2u);
    }
    ScriptedEngine half{{0, 0x80000000u}}, three_quarters{{0, 0xC0000000u}};
    // Here the total is summed from the list (2), giving the same d of 1 and 1.5 as in the cases
    // above.
    EXPECT_EQ(pick_weighted_entry(half, list), 10);
    EXPECT_EQ(pick_weighted_entry(three_quarters, list), 20);
    ScriptedEngine none;  // an empty list draws nothing
    EXPECT_EQ(pick_weighted_entry(none, weighted_list_t{}), 0);
}

TEST_F(FormulasTest, ConfigurationPairsArePickedByWeight) {
    Xorshift::xorshift_t<64> engine(4242);
    const uint64_t state = engine.x;
    EXPECT_EQ(pick_config_weighted(engine, false), 0);
    EXPECT_EQ(engine.x, state);

    // Only pairs with a value count; a lone pair is always picked.
    WriteConfig({{111, 5.0}, {113, 2.0}, {114, 9}, {129, 1.0}, {130, 3}, {131, 1.0}, {132, 4}});
    EXPECT_EQ(pick_config_weighted(engine, false), 9);
    Xorshift::xorshift_t<64> copy = engine;
    const double c = Xorshift::canonical_double(copy) * 2.0;
    EXPECT_EQ(pick_config_weighted(engine, true), c <= 1.0 ? 3 : 4);
}

TEST(UniformRanges, DrawInsideTheRange) {
    Xorshift::xorshift_t<64> engine(7);
    const uint64_t state = engine.x;
    // An empty or reversed range returns its first bound without drawing.
    EXPECT_EQ(uniform_int_in_range(engine, {5, 5}), 5);
    EXPECT_EQ(uniform_int_in_range(engine, {9, 2}), 9);
    EXPECT_EQ(engine.x, state);
    Xorshift::xorshift_t<64> copy = engine;
    // The full range has 2^32 values, a count that does not fit in 32 bits, so it needs a path of
    // its own: minimum plus one drawn word. The sum is made unsigned because signed overflow is
    // undefined.
    const int32_t whole = uniform_int_in_range(engine, {INT32_MIN, INT32_MAX});
    EXPECT_EQ(static_cast<uint32_t>(whole), static_cast<uint32_t>(INT32_MIN) + copy());
    for (int i = 0; i < 100; ++i) {
        const int32_t v = uniform_int_in_range(engine, {-3, 4});
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 4);
    }
}

TEST(OptionalEngines, RestoreFromSavedData) {
    tagged_writer_t writer = tagged_writer_t::open_root_array();
    writer.put_null();
    writer.put_unsigned(0x1122334455667788ull);
    writer.put_string("x");
    writer.put_unsigned(42);
    const std::vector<uint8_t> bytes = writer.close_scope();
    tagged_node_t root;
    const uint8_t* cursor = bytes.data();
    tagged_parse(root, cursor, bytes.data() + bytes.size(), false);

    // The holder starts with an engine so that the saved null has something to clear.
    engine_holder_t holder = std::make_shared<Xorshift::xorshift_t<64>>(5);
    size_t at = 0;
    EXPECT_TRUE(read_optional_engine(root, at, holder));
    EXPECT_EQ(holder, nullptr);
    EXPECT_TRUE(read_optional_engine(root, at, holder));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->x, 0x1122334455667788ull);
    engine_holder_t none;
    // A string is no state: the call reports failure and leaves the holder empty, yet still steps
    // past the element, so that the next read finds the 42.
    EXPECT_FALSE(read_optional_engine(root, at, none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(at, 3u);
    // A second owner of the same engine. When the holder already has one, reading sets its state
    // in place, so everyone sharing it sees 42; a newly made engine would break the pointer
    // comparison.
    const std::shared_ptr<Xorshift::xorshift_t<64>> kept = holder;
    EXPECT_TRUE(read_optional_engine(root, at, holder));
    EXPECT_EQ(holder, kept);
    EXPECT_EQ(holder->x, 42u);
    // Nothing is left to read, so the position stays at 4.
    EXPECT_FALSE(read_optional_engine(root, at, holder));  // at the end
    EXPECT_EQ(at, 4u);
}

}  // namespace formulas_test
}  // namespace quenlow::data_testing
