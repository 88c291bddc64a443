// The function objects the decision making hands to the walkers: each visitor's
// answer (true stops the walk) on small passive lists, the floor object filter, the
// extra-cell visitor and the player's step command.
#include "battle/ai/ai_callbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "battle/base/logic_records.h"
#include "battle/unit/unit.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace ai_callbacks_test {

namespace bl = battle::logic;
using stratum::cell_t;

// Calls the decision-making visitors directly on hand-built passives and checks both their answer
// and what they write to their outputs. A visitor that returns true ends the walk over a unit's
// passives, so yes/no visitors return true on a match while collectors return false to see the
// whole list. Most passives are built in place by P; those that a unit must hold are put in the
// btPassive table by SetUp and granted by id. The last test covers the floor object filter, which
// takes objects instead of passives.
constexpr int32_t kSkill = 0x10000400;
constexpr int32_t kMark = 0x24000400;
constexpr int32_t kCollectA = 0x24000401;  // kind 141, first parameter 7
constexpr int32_t kCollectB = 0x24000402;  // kind 141, first parameter 9
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Parameters left out are zero, so P(52, {0}) carries four zero integers and three zero reals.
info::passiveinf_t P(int32_t kind, std::array<int32_t, 4> p, std::array<float, 3> f = {}) {
    return PassiveImage(kind, p, f);
}

class AiCallbacksTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        Table("btPassive", 48,
              {Passive(kMark, 200), Passive(kCollectA, 141, {7}), Passive(kCollectB, 141, {9})});
        WriteUnits();
    }
};

// Kind 52 with first parameter 0 applies without loot. With 1 it needs some: an added amount of 0
// is not enough, 5 is, and so is a carried item. The boss with 5 still answers false.
TEST_F(AiCallbacksTest, KeepAwayWhileCarryingLoot) {
    auto enemy = Enemy({3, 3});
    auto boss = Enemy({5, 5}, 1, battle::unit::kTypeEnemy | battle::unit::kTypeRankEnemy);
    const auto zero = P(52, {0}), other = P(52, {1});
    EXPECT_TRUE(bl::keeps_away_visitor(*boss)(zero));
    EXPECT_FALSE(bl::keeps_away_visitor(*enemy)(other));
    enemy->take_amount_add(0);  // decided, but nothing
    EXPECT_FALSE(bl::keeps_away_visitor(*enemy)(other));
    enemy->take_amount_add(5);
    boss->take_amount_add(5);
    EXPECT_TRUE(bl::keeps_away_visitor(*enemy)(other));
    EXPECT_FALSE(bl::keeps_away_visitor(*boss)(other));  // a boss never runs for its loot
    auto thief = Enemy({7, 7});
    thief->status().carried.push_back(data::item_t{});
    EXPECT_TRUE(bl::keeps_away_visitor(*thief)(other));
}

TEST_F(AiCallbacksTest, ScreeningVisitorsByTable) {
    auto target = Player({2, 2});
    target->grant_passive(kMark, 1);
    auto plain = Valet({4, 2});  // data id 600
    // The second parameter must equal the skill and the third says whether the unit must hold (1)
    // or lack (0) the passive named first. So for {kMark, kSkill, 0} the marked target gives false
    // and the plain valet true.
    struct {
        const char* what;
        info::passiveinf_t passive;
        bool held_on_target, held_on_plain, for_skill;
    } cases[] = {
        {"holds the mark", P(116, {kMark, kSkill, 1}), true, false, true},
        {"lacks the mark", P(116, {kMark, kSkill, 0}), false, true, true},
        {"another skill", P(116, {kMark, kSkill + 1, 1}), false, false, false},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(bl::held_passive_visitor(kSkill, *target)(t.passive), t.held_on_target) << t.what;
        EXPECT_EQ(bl::held_passive_visitor(kSkill, *plain)(t.passive), t.held_on_plain) << t.what;
        EXPECT_EQ(bl::skill_passive_visitor(kSkill)(t.passive), t.for_skill) << t.what;
    }

    // The unit is spared if its data id equals an integer parameter after the skill or a real one
    // cut to an integer, as 600.9 becomes 600. NaN and 3e10 do not fit an int32_t, and converting
    // them is undefined in C++, so they must be ruled out before the cast.
    struct {
        const char* what;
        info::passiveinf_t passive;
        bool spared;
    } spares[] = {
        {"an integer parameter", P(121, {kSkill, INT32_MIN, 600, 0}), true},
        {"a real parameter, truncated", P(121, {kSkill, 0, 0, 0}, {0, 600.9f, 0}), true},
        {"another skill", P(121, {kSkill + 1, 600, 600, 600}), false},
        {"NaN and out-of-range reals name nobody", P(121, {kSkill, 1, 2, 3}, {kNaN, 3e10f, -3e10f}), false},
    };
    for (const auto& t : spares) {
        // Declared inside the loop so that a true from one case cannot carry over to the next.
        bool spared = false;
        EXPECT_EQ(bl::spared_visitor(kSkill, *plain, spared)(t.passive), t.spared) << t.what;
        EXPECT_EQ(spared, t.spared) << t.what;
    }
}

TEST_F(AiCallbacksTest, CollectorsNeverStopTheWalk) {
    auto enemy = Enemy({3, 3});
    enemy->grant_passive(kCollectA, 1);
    enemy->grant_passive(kCollectB, 1);
    std::set<int32_t> ids;
    // Both 7 and 9 arrive only because the collector returns false; a true on the first passive
    // would have ended the walk with one id.
    EXPECT_FALSE(enemy->for_each_passive_effect(141, bl::first_param_collector(ids)));
    EXPECT_EQ(ids, (std::set<int32_t>{7, 9}));

    // The substitution visitor forwards and never stops either.
    info::master_entry_t entry{};
    entry.write_i32(0, 0x10000001);
    // The candidate list points at the local entry, whose skill id was written at offset 0. The
    // visitor takes 0x10000001 out of the list and adds 0x10000002 to added.
    data::learned_skills_t candidates{{&entry, false}};
    bl::added_skills_t added;
    const std::map<int32_t, bl::unit_ptr_t> units;
    EXPECT_FALSE(
        bl::substitute_skill_visitor(0, units, candidates, added)(P(123, {0, 0x10000001, 0x10000002})));
    EXPECT_TRUE(candidates.empty());
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].entry.skill_id(), 0x10000002);
}

TEST_F(AiCallbacksTest, ExtraCellsJoinWhenTheFilterAccepts) {
    WriteRanges({{90, 1, Shape(0, {1, 0, 2, 0})}, {91, 1, FlagsOnly(0)}});
    // A positive filter value accepts just that first parameter, so 5 passes and 4 does not; the
    // zeros let nothing else in. A negative value excludes instead: -4 lets 5 through.
    const std::array<int32_t, 3> only_5{5, 0, 0};
    bl::cell_list_t cells;
    EXPECT_FALSE(bl::extra_cells_visitor(only_5, 2, cells)(P(59, {4, 0, 0, 90})));
    EXPECT_TRUE(cells.empty());
    // Range 91 passes the filter but supplies no cells, so the visitor returns false and a later
    // passive can still provide some.
    EXPECT_FALSE(bl::extra_cells_visitor(only_5, 2, cells)(P(59, {5, 0, 0, 91})));  // no cells: goes on
    EXPECT_TRUE(bl::extra_cells_visitor(only_5, 2, cells)(P(59, {5, 0, 0, 90})));
    EXPECT_EQ(cells, (bl::cell_list_t{C(1, 0), C(2, 0)}));
    const std::array<int32_t, 3> not_4{-4, 0, 0};
    EXPECT_TRUE(bl::extra_cells_visitor(not_4, 2, cells)(P(59, {5, 0, 0, 90})));
    EXPECT_EQ(cells.size(), 4u);  // appended
}

TEST_F(AiCallbacksTest, HiddenTrapsDoNotCount) {
    battle::unit::object_params_t params;
    params.system = &system;
    params.record = UnitInfo(500);
    params.id = 90;
    params.trap_ext = 1;
    auto trap = std::make_shared<battle::unit::ltrap_t>(params);
    params.id = 91;
    // Built from the same params, trap_ext 1 included, yet it passes the filter: being hidden
    // matters for traps alone.
    auto item = std::make_shared<battle::unit::litem_t>(params);
    const auto filter = bl::visible_object_filter();
    EXPECT_FALSE(filter(*trap));
    EXPECT_TRUE(filter(*item));
    // The filter reads ext on each call, so revealing the trap changes the answer of the filter
    // already made.
    trap->ext = 0;
    EXPECT_TRUE(filter(*trap));
}

}  // namespace
}  // namespace quenlow::battle_testing
