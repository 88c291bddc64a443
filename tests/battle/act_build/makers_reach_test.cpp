// The combine maker, act unit copies and the skill record runs.
#include <gtest/gtest.h>

#include "battle/act_build/skill_records.h"
#include "battle/ai/special_ranges.h"
#include "battle/ai/think.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "data/record_tables.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace makers_reach_test {

namespace ab = battle::act_build;
namespace act = battle::act;

TEST(ActBuildMakers, TheCombineTakesItsTokenAndLandingAndCopiesKeepOnlyTheIdentity) {
    auto token = std::make_shared<int32_t>(0);
    auto landing = std::make_unique<act::gather_move_t>();
    landing->partner_x = 4;
    // The raw pointer is taken before the move, because landing is null once std::move has handed
    // it over. Comparing it with so->moves further down shows that the suborder owns the very
    // object passed in, not a copy of it.
    const auto* landing_raw = landing.get();
    const auto so =
        battle::logic::make_combine_suborder(11, 110, 6, 2, 22, 220, 9, token, std::move(landing));
    // The seven numbers passed in all differ, so two arguments swapped inside the maker would fail
    // one of these checks.
    EXPECT_EQ(so->partner_id, 11);
    EXPECT_EQ(so->partner_race, 110);
    EXPECT_EQ(so->partner_direction, 6);
    EXPECT_EQ(so->target_direction, 2);
    EXPECT_EQ(so->target_id, 22);
    EXPECT_EQ(so->target_race, 220);
    EXPECT_EQ(so->value, 9);
    EXPECT_EQ(so->token, token);
    EXPECT_EQ(so->moves.get(), landing_raw);
    // The landing is optional: a null one leaves moves null instead of being replaced by an empty
    // landing.
    EXPECT_EQ(battle::logic::make_combine_suborder(1, 2, 3, 4, 5, 6, 7, nullptr, nullptr)->moves, nullptr);

    act::pre_unit_t unit;
    unit.id = 5;
    unit.race = 50;
    unit.kind_flags = 0x102;
    unit.blocks_events = true;
    unit.hidden = true;
    unit.area_before = {{1, 1}, {2, 2}};
    unit.voice_kinds = {3};
    const auto copy = battle::logic::copy_pre_unit(unit);
    EXPECT_EQ(copy->id, 5);
    EXPECT_EQ(copy->race, 50);
    EXPECT_EQ(copy->kind_flags, 0x102u);
    EXPECT_TRUE(copy->blocks_events);
    EXPECT_TRUE(copy->hidden);
    // The lines above have already read through copy, so a null result here can only come from its
    // dynamic type.
    EXPECT_EQ(dynamic_cast<const act::pre_unit_t*>(copy.get()), nullptr);  // a plain act unit
}

class ActBuildReachTest : public RangeTest {
protected:
    std::shared_ptr<battle::unit::valet_unit_t> Register(stratum::cell_t cell, uint32_t panel) {
        auto valet = Valet(cell);
        system.companions.insert({{false, panel}, valet});
        return valet;
    }
};

TEST_F(ActBuildReachTest, SkillRecordRunsAreFoundByBinarySearch) {
    // The records stand in ascending id order, which the binary search relies on, and 0x10000003
    // fills three neighbouring places to form a run.
    Table("btSkill", 88,
          {SkillRecord(0x10000001, 1), SkillRecord(0x10000003, 1), SkillRecord(0x10000003, 2),
           SkillRecord(0x10000003, 4), SkillRecord(0x10000007, 1)});
    const info::skillinf_t* first = btSkill.begin();
    // from and to are offsets of a half-open range: 0x10000003 stands at places 1, 2 and 3, so its
    // range is 1 to 4. An absent id gives an empty range, as 0x10000005 does with 4 and 4.
    struct Case {
        int32_t id;
        ptrdiff_t from, to;
    } cases[] = {
        {0x10000001, 0, 1}, {0x10000003, 1, 4}, {0x10000007, 4, 5},
        {0x10000000, 0, 0}, {0x10000005, 4, 4}, {0x10000009, 5, 5},  // absent: where it would stand
    };
    for (const Case& c : cases) {
        const auto [lo, hi] = ab::skillinf_equal_range(c.id);
        EXPECT_EQ(lo - first, c.from) << std::hex << c.id;
        EXPECT_EQ(hi - first, c.to) << std::hex << c.id;
    }
}

}  // namespace makers_reach_test
}  // namespace quenlow::battle_testing
