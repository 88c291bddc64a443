// The usability memo: one predicate call per unit, untargetable units skipped, and
// the candidate's marks.
#include "battle/logic/usability_memo.h"

#include <gtest/gtest.h>

#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace usability_memo_test {

using namespace battle::logic;

TEST_F(LogicTest, TheUsabilityMemoAsksOncePerUnitAndSkipsUntargetableUnits) {
    WriteUnits();
    auto player = Player();
    auto enemy = Enemy();
    info::skillinf_t record{};
    record.raw[0x48] = 0x03;  // the player's unit only
    usability_context_t context;
    context.key = 77;
    usability_memo_t memo;
    // The call counter and the changeable answer let the checks tell a remembered result from a
    // newly asked one.
    int calls = 0;
    int32_t answer = 1;
    const usability_predicate_t predicate = [&](usability_context_t&, battle::unit::unit_t&,
                                                const info::skillinf_t&, int32_t) {
        ++calls;
        return answer;
    };

    // An enemy outside the record's targets and a null unit both return before the predicate is
    // asked, and neither leaves an entry in the memo.
    EXPECT_EQ(evaluate_unit_memo(context, enemy.get(), record, memo, predicate, 0), kUsabilityUntargetable);
    EXPECT_EQ(evaluate_unit_memo(context, nullptr, record, memo, predicate, 0), kUsabilityUntargetable);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(memo.empty());

    std::set<int32_t> ids;
    usability_candidate_t candidate{player.get()};
    EXPECT_TRUE(evaluate_unit(context, candidate, record, memo, predicate, &ids));
    answer = 0;  // a changed answer is not asked for again
    EXPECT_TRUE(evaluate_unit(context, candidate, record, memo, predicate, &ids));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ids, std::set<int32_t>{77});
    EXPECT_EQ(candidate.refused, 0);

    // A new memo is needed because the first one still holds 1 for this unit. Now the predicate is
    // asked, and its 0 sets the refused mark. The call still returns true: the result says whether
    // the unit could be targeted, not whether the predicate accepted it.
    usability_candidate_t refused{player.get()};
    usability_memo_t fresh;
    EXPECT_TRUE(evaluate_unit(context, refused, record, fresh, predicate, nullptr));
    EXPECT_EQ(refused.refused, 1);
    usability_candidate_t outside{enemy.get()};
    EXPECT_FALSE(evaluate_unit(context, outside, record, fresh, predicate, &ids));
}

}  // namespace
}  // namespace quenlow::battle_testing
