// The pick of the best candidate: the candidate test first, then the reference
// direction, then the distance to the reference area; ties keep the earlier unit.
#include "battle/act_build/candidates.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace candidates_test {

namespace ab = battle::act_build;
using battle::unit::unit_t;

class CandidatesTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        WriteUnits();
        // From (5, 5) looking toward +x (direction 2): far east, near north, near east.
        far_east = Enemy({9, 5});
        near_north = Enemy({5, 4});
        near_east = Enemy({7, 5});
        context.point = {5.5f, 5.5f};
        context.direction = 2;
        context.area = {{5, 5}, {6, 6}};
    }
    int32_t Chosen(const std::vector<std::shared_ptr<unit_t>>& units) {
        const auto it = ab::choose_candidate(units.begin(), units.end(), context);
        return it == units.end() ? -1 : (*it)->id;
    }

    std::shared_ptr<battle::unit::enemy_unit_t> far_east, near_north, near_east;
    ab::candidate_context_t context;
};

TEST_F(CandidatesTest, TheTestThenTheDirectionThenTheDistanceDecide) {
    const std::vector<std::shared_ptr<unit_t>> units{near_north, far_east, near_east};
    EXPECT_EQ(Chosen(units), near_east->id) << "in the direction, and nearer than the other one there";
    std::set<int32_t> passing{far_east->id};
    context.passes = [&](const unit_t& u) { return passing.count(u.id) != 0; };
    EXPECT_EQ(Chosen(units), far_east->id) << "the only one the test accepts";
    passing = {near_north->id, far_east->id};
    EXPECT_EQ(Chosen(units), far_east->id) << "both pass: the direction decides";
    context.direction = 4;
    EXPECT_EQ(Chosen(units), near_north->id) << "neither lies that way: the nearer one";
}

TEST_F(CandidatesTest, TiesKeepTheEarlierAndAnEmptyRangeAnswersItsStart) {
    auto twin = Enemy({7, 5});
    const std::vector<std::shared_ptr<unit_t>> units{twin, near_east};
    EXPECT_EQ(Chosen(units), twin->id);
    const std::vector<std::shared_ptr<unit_t>> none;
    EXPECT_EQ(ab::choose_candidate(none.begin(), none.end(), context), none.begin());
}

}  // namespace candidates_test
}  // namespace quenlow::battle_testing
