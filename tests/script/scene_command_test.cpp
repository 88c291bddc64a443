// The progress of timed scene commands.
#include "engine/script/scene_command.h"

#include <gtest/gtest.h>

#include "graphics/shell_services.h"

namespace quenlow::script {
namespace scene_command_test {

// Each test starts and ends with skipping off and starts from a total of zero. Both are globals
// that outlive a test.
class SceneCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Making a command adds to this sum, so the exact 3.5 checked below holds only from a zero
        // start.
        g_scene_command_total = 0.0;
        app::skip_mode = 0;
    }
    void TearDown() override { app::skip_mode = 0; }
};

TEST_F(SceneCommandTest, MadeCommandsRecordTheirTimingAndRaiseTheTotal) {
    const SceneCommand eased(7, 2, -1.5, 0.25f, 4.0f);
    EXPECT_EQ(eased.state, 1);  // a duration that is not positive
    // The sign of the duration ends up in the state and the length is kept as a magnitude: -1.5
    // gives state 1 and 1.5, while 2.0 gives state 3.
    EXPECT_EQ(eased.duration, 1.5);
    EXPECT_EQ(eased.first_float(), 0.25f);
    EXPECT_EQ(eased.second_float(), 4.0f);
    EXPECT_EQ(eased.ease, 2);
    EXPECT_TRUE(eased.name.empty());

    const SceneCommand linear(4, 0, 2.0, -9.0f, 0.0f);
    EXPECT_EQ(linear.state, 3);
    EXPECT_EQ(linear.ease, 0);
    // The total adds magnitudes, 1.5 + 2.0; with the sign kept it would be 0.5.
    EXPECT_EQ(g_scene_command_total, 3.5);
}

TEST_F(SceneCommandTest, ProgressFollowsTheEasedCurve) {
    struct progress_case {
        int32_t ease;
        double duration;
        double first_step, second_step;
        float expected;  // after the second step
    };
    const progress_case cases[] = {
        {0, 2.0, 0.5, 0.5, 0.5f},  // linear: 1 s of 2
        {1, 2.0, 0.5, 0.5, 0.333333f}, {-1, 2.0, 0.5, 0.5, 0.666667f},
        {0, 2.0, 5.0, 0.0, 1.0f},  // the long first step counted, reported next
        {3, 1.0, 0.0, 1.0, 1.0f},  // reaching the duration
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ease);
        SceneCommand command(2, c.ease, c.duration, 0.0f, 1.0f);
        EXPECT_EQ(command.Progress(c.first_step), 0.0f);  // the first step after a reset
        // The fourth case shows that the first step is only held back, not lost: 5.0 s of 2.0
        // reads as 0 at first, and a second step of 0.0 then gives 1.0.
        EXPECT_NEAR(command.Progress(c.second_step), c.expected, 1e-6);
    }
}

TEST_F(SceneCommandTest, ANegativeStepResetsTheTiming) {
    SceneCommand command(2, 0, 4.0, 0.0f, 1.0f);
    command.Progress(1.0);
    EXPECT_EQ(command.Progress(1.0), 0.5f);
    // The two seconds counted so far are dropped, so the next step again counts as a first one and
    // returns 0, and the one after it gives (1 + 1) / 4.
    EXPECT_EQ(command.Progress(-1.0), 0.0f);
    EXPECT_EQ(command.Progress(1.0), 0.0f);
    EXPECT_EQ(command.Progress(1.0), 0.5f);
}

TEST_F(SceneCommandTest, InstantCommandsAndSkippingAreCompleteAtOnce) {
    SceneCommand instant(5, 0, 0.0, 3.0f, 0.0f);
    EXPECT_EQ(instant.Progress(0.0), 1.0f);
    SceneCommand long_one(5, 0, 10.0, 3.0f, 0.0f);
    app::skip_mode = 1;
    EXPECT_EQ(long_one.Progress(0.01), 1.0f);
    app::skip_mode = 0;
    // The skipped call did not use up the first step: this one still returns exactly 0.
    EXPECT_EQ(long_one.Progress(0.01), 0.0f);
}

}  // namespace scene_command_test
}  // namespace quenlow::script
