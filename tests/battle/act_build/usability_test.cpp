// The decision making's usability screening as the builders install it: the gate
// of the record's flags, the catalogue's predicate by action type asked once per
// unit, and what each answer means.
#include <gtest/gtest.h>

#include "battle/act_build/install.h"
#include "battle/act_build/usability.h"
#include "battle/ai/ai_services.h"
#include "battle/logic/action_predicates.h"
#include "data/record_types.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace usability_test {

namespace ab = battle::act_build;
namespace bl = battle::logic;

// The fixture installs Answer under this code and writes the same code into the record, so a
// screening of that record reaches the counting predicate.
constexpr int32_t kCode = 21;
int32_t predicate_answer = 0;
int predicate_calls = 0;

// Ignores its arguments, so a test picks the answer through predicate_answer and reads from
// predicate_calls how often the screening asked.
int32_t Answer(battle::unit::unit_t&, battle::unit::unit_t&, const info::skillinf_t&, int32_t) {
    ++predicate_calls;
    return predicate_answer;
}

class ActBuildUsabilityTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        // The predicate table outlives the test, so the earlier entry has to be read before Answer
        // replaces it; TearDown puts it back.
        saved_ = bl::find_action_predicate(kCode);
        bl::install_action_predicate(kCode, Answer);
        predicate_calls = 0;
        record.write_i32(28, kCode);
        record.raw[0x55] = 0x10;  // takes part in the tests
        user = Player({2, 2});
        target = Enemy({3, 3});
    }
    void TearDown() override {
        bl::install_action_predicate(kCode, saved_);
        // One test fills this slot through the installer; clearing it keeps the screening from
        // carrying over into later tests.
        bl::ai_services().target_usability = nullptr;
        RangeTest::TearDown();
    }

    info::skillinf_t record{};
    std::shared_ptr<battle::unit::player_unit_t> user;
    std::shared_ptr<battle::unit::enemy_unit_t> target;
    bl::action_predicate_t saved_ = nullptr;
};

TEST_F(ActBuildUsabilityTest, AnswersByThePredicateAskedOncePerUnit) {
    user->set_dir(5);
    struct Case {
        int32_t answer;
        bool usable, worth, dir;
    };
    // Answer 0 means usable and worth using, 1 means usable with the user's direction (5 here)
    // added to the set, and 2 means usable and nothing more.
    const Case cases[] = {{0, true, true, false}, {1, true, false, true}, {2, true, false, false}};
    for (const Case& c : cases) {
        predicate_answer = c.answer;
        // The memo is keyed by the target, which is the same unit in every case, so a shared memo
        // would replay answer 0 for the later cases.
        bl::usability_memo_t memo;
        bool worth = false;
        std::set<int32_t> dirs;
        EXPECT_EQ(ab::ai_action_usable(*user, *target, record, memo, worth, dirs), c.usable) << c.answer;
        EXPECT_EQ(worth, c.worth) << c.answer;
        EXPECT_EQ(dirs == std::set<int32_t>{5}, c.dir) << c.answer;
        // The memo answers the second question.
        const int before = predicate_calls;
        ab::ai_action_usable(*user, *target, record, memo, worth, dirs);
        EXPECT_EQ(predicate_calls, before);
        EXPECT_EQ(memo.at(target.get()), c.answer);
    }
}

TEST_F(ActBuildUsabilityTest, GatesAndUntargetableUnitsAreNotUsable) {
    // Answer 0 would make the enemy usable and worth using, so each refusal below must come from a
    // gate ahead of the predicate.
    predicate_answer = 0;
    bl::usability_memo_t memo;
    bool worth = false;
    std::set<int32_t> dirs;
    info::skillinf_t off = record;
    off.raw[0x55] = 0;
    EXPECT_FALSE(ab::ai_action_usable(*user, *target, off, memo, worth, dirs));
    // Starting again from the good record leaves one changed field per check, so a refusal points
    // at a single gate.
    off = record;
    off.raw[0x56] = 0x20;
    EXPECT_FALSE(ab::ai_action_usable(*user, *target, off, memo, worth, dirs));
    off = record;
    off.write_i32(28, 52);  // a type without a predicate
    EXPECT_FALSE(ab::ai_action_usable(*user, *target, off, memo, worth, dirs));
    off = record;
    off.raw[0x48] = 0x03;  // the player's side only: the enemy cannot be targeted
    EXPECT_FALSE(ab::ai_action_usable(*user, *target, off, memo, worth, dirs));
    EXPECT_EQ(predicate_calls, 0);
    EXPECT_FALSE(worth);
    // The trap-field type is worth using on any targetable unit.
    off = record;
    off.write_i32(28, ab::kTrapFieldActionCode);
    EXPECT_TRUE(ab::ai_action_usable(*user, *target, off, memo, worth, dirs));
    EXPECT_TRUE(worth);
}

TEST_F(ActBuildUsabilityTest, TheInstallerFillsTheDecisionMakingsSlot) {
    ab::install_act_build();
    ASSERT_TRUE(bl::ai_services().target_usability);
    predicate_answer = 1;
    bl::usability_memo_t memo;
    bool worth = false;
    std::set<int32_t> dirs;
    EXPECT_TRUE(bl::ai_services().target_usability(*user, *target, record, memo, worth, dirs));
    // One call shows that the slot leads to the same screening and that installing the builders
    // left the predicate set in SetUp in place.
    EXPECT_EQ(predicate_calls, 1);
}

}  // namespace
}  // namespace quenlow::battle_testing
