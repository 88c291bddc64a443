// Layer action programs: the ease curve, sequential and parallel actions, rewinds,
// skipping, the texture filter, shake, and the records `_effect` builds.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "scenario/layers/layer_actions.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/scenario/scene_fixture.h"

namespace actions_test {

using scenario_test::SceneTest;
namespace sc = quenlow::scenario;

// Some records keep a float's bit pattern in an integer field; this reads it back without
// converting the value.
float Float(uint32_t bits) {
    return std::bit_cast<float>(bits);
}

TEST(LayerActionTiming, TheEaseBendsTheProgress) {
    struct ease_case_t {
        int32_t ease;
        float half;
    };
    // A positive ease lags behind the linear course and a negative one runs ahead of it. From 0
    // up, the halfway values are 1 / (2 + ease), so 3 gives 1/5; -1 mirrors 1, with 1 - 1/3 = 2/3.
    for (const ease_case_t c : {ease_case_t{1, 1.0f / 3.0f}, {-1, 2.0f / 3.0f}, {3, 0.2f}, {0, 0.5f}}) {
        // A new action for each case, because the action carries its own clock from call to call.
        sc::LayerAction action(sc::kActionFade, 0.0f, 0.0f, 1.0, c.ease);
        EXPECT_EQ(sc::ActionProgress(action, 0.0), 0.0f) << "the first step only starts the clock";
        EXPECT_NEAR(sc::ActionProgress(action, 0.5), c.half, 1e-6) << c.ease;
    }
}

class ProgramTest : public SceneTest {
protected:
    CLayer* Plane(const char* name = "L") {
        // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value.
        EXPECT_EQ(sc::CreateColorLayer(name, 0xFFFFFFFFu, 0, 8, 8), S_OK);
        return sc::FindLayerPlane(name);
    }
    static sc::LayerAction MoveTo(float x, float y, double seconds) {
        return sc::LayerAction(sc::kActionMoveTo, x, y, seconds, 0);
    }
    static sc::LayerAction Fade(uint32_t alpha, double seconds) {
        sc::LayerAction a(sc::kActionFade, 0.0f, 0.0f, seconds, 0);
        // The target alpha travels in the integer field, which the constructor used here does not
        // take.
        a.first = alpha;
        return a;
    }
};

TEST_F(ProgramTest, ASequentialActionHandsItsOverrunToTheNext) {
    CLayer* plane = Plane();
    plane->program = {Fade(0, 1.0), MoveTo(100.0f, 0.0f, 1.0)};
    // A run of no length starts the fade, so that the next one stands exactly half way through.
    sc::RunPlaneProgram(plane, 0.0);
    sc::RunPlaneProgram(plane, 0.5);
    // Half of 255 is 127.5, and the fraction is cut off.
    EXPECT_EQ(plane->colour >> 24, 127u);
    EXPECT_EQ(plane->position.x, 0.0f) << "the move waits for the fade";
    sc::RunPlaneProgram(plane, 0.75);  // the fade ends, 0.25 s over: the move starts
    EXPECT_EQ(plane->colour >> 24, 0u);
    EXPECT_EQ(plane->program[1].elapsed, 0.25);
    sc::RunPlaneProgram(plane, 0.25);
    // The 0.25 s handed over and the 0.25 s of this run make half of the 1 s move.
    EXPECT_FLOAT_EQ(plane->position.x, 50.0f);
}

TEST_F(ProgramTest, AParallelActionLetsTheNextStartAtOnce) {
    CLayer* plane = Plane();
    // The minus sign marks the fade as parallel; its size is still the duration, so it lasts 1 s
    // like the move.
    plane->program = {Fade(0, -1.0), MoveTo(100.0f, 0.0f, 1.0)};
    EXPECT_FALSE(plane->program[0].sequential());
    sc::RunPlaneProgram(plane, 0.0);
    sc::RunPlaneProgram(plane, 0.5);
    EXPECT_EQ(plane->colour >> 24, 127u);
    EXPECT_FLOAT_EQ(plane->position.x, 50.0f);
    sc::RunPlaneProgram(plane, 0.5);
    EXPECT_TRUE(plane->program.empty()) << "a finished program is emptied";
}

TEST_F(ProgramTest, ARewindToAMissingLabelLogsAndRestartsEverything) {
    // Created before the program runs, so that the error line is caught.
    graphics_test::LogCapture log;
    CLayer* plane = Plane();
    sc::LayerAction rewind(sc::kActionRewind, 0.0f, 0.0f, 0.0, 0);
    rewind.name = "nowhere";
    // The move takes no time, so the rewind behind it is reached within the same run.
    plane->program = {MoveTo(10.0f, 0.0f, 0.0), rewind};
    sc::RunPlaneProgram(plane, 0.1);
    EXPECT_EQ(log.count_containing("rewind error. is not found label [nowhere]"), 1u);
    // A program that had finished would be emptied. Here both actions are still present and active
    // again, the rewind included.
    ASSERT_EQ(plane->program.size(), 2u);
    EXPECT_TRUE(plane->program[0].active());
    EXPECT_TRUE(plane->program[1].active());
}

TEST_F(ProgramTest, ARewindToALabelLoopsThePartBehindIt) {
    CLayer* plane = Plane();
    sc::LayerAction label(sc::kActionLabel, 0.0f, 0.0f, 0.0, 0);
    label.name = "loop";
    sc::LayerAction rewind(sc::kActionRewind, 0.0f, 0.0f, 0.0, 0);
    rewind.name = "loop";
    plane->program = {MoveTo(10.0f, 0.0f, 0.0), label, MoveTo(20.0f, 0.0f, 0.5), rewind};
    // Five runs make 1.5 s, well past the 0.5 s move. Without the loop the program would have
    // ended and been emptied, and the indexes below would not exist.
    for (int i = 0; i < 5; ++i) sc::RunPlaneProgram(plane, 0.3);
    EXPECT_FALSE(plane->program[0].active()) << "the part before the label runs once";
    EXPECT_TRUE(plane->program[2].active());
}

TEST_F(ProgramTest, SkippingEndsAProgramInOneFrame) {
    Plane();
    sc::AddLayerAction(4, 0, 0, 0, 0, "", 0, 0.0f, 0.0f, 3.0);
    sc::AddLayerAction(10, 0, 0, 0, 0, "", 0, 0.0f, 0.0f, 0.0);
    // Set after the 3 s fade is queued but before the hand-over to "L", so the queued program
    // already runs under skipping. No RunPlaneProgram call is needed.
    quenlow::app::skip_mode = 1;
    sc::AddLayerAction(0, 0, 0, 0, 0, "L", 0, 0.0f, 0.0f, 0.0);
    EXPECT_TRUE(Names().empty()) << "the end action removed the layer in the hand-over's run";
}

TEST_F(ProgramTest, ThePlaneFilterFollowsItsTransform) {
    CLayer* plane = Plane();
    sc::RunPlaneProgram(plane, 0.1);
    EXPECT_EQ(plane->filter, d3d::filter::kPoint);
    // With a duration of 0 the rotation is in place after a single run, and a turned plane is
    // sampled with the linear filter.
    plane->program = {sc::LayerAction(sc::kActionRotate, 1.0f, 0.0f, 0.0, 0)};
    sc::RunPlaneProgram(plane, 0.1);
    EXPECT_EQ(plane->filter, d3d::filter::kLinear);
}

// A scrolling plane's vertices are rebuilt each frame; its colour stays on them.
TEST_F(ProgramTest, AScrollingPlaneKeepsItsColour) {
    CLayer* plane = Plane();
    plane->program = {Fade(128, 0.0)};
    sc::RunPlaneProgram(plane, 0.0);
    ASSERT_EQ(plane->Transform(false), S_OK);
    plane->scroll_u = 0.5f;
    sc::RunPlaneProgram(plane, 0.1);
    void* locked = nullptr;
    ASSERT_EQ(plane->vertex_buffer->Lock(0, 0, &locked, 0), S_OK);
    D3DPlane::Vertex1 first;
    // The vertex is copied out so that the buffer can be unlocked before the checks.
    std::memcpy(&first, locked, sizeof first);
    plane->vertex_buffer->Unlock();
    // A scroll speed of 0.5 per second over 0.1 s.
    EXPECT_FLOAT_EQ(first.u, 0.05f);
    // Alpha 128 is 0x80, over the white the layer was created with.
    EXPECT_EQ(first.colour, 0x80FFFFFFu);
}

TEST_F(ProgramTest, ShakeWithoutAUsableAmplitudeGivesNoOffset) {
    // One amplitude too small, one that is no number and one far too large. All three must leave
    // the plane exactly on its base, over several runs.
    for (float amplitude : {0.005f, std::numeric_limits<float>::quiet_NaN(), 1e30f}) {
        CLayer* plane = Plane();
        plane->base_x = plane->position.x;
        plane->base_y = plane->position.y;
        plane->shake_x = plane->shake_y = amplitude;
        for (int i = 0; i < 4; ++i) sc::RunPlaneProgram(plane, 0.02);
        EXPECT_EQ(plane->position.x, plane->base_x) << amplitude;
        EXPECT_EQ(plane->position.y, plane->base_y) << amplitude;
    }
    CLayer* plane = Plane();
    plane->shake_x = 4.0f;
    sc::RunPlaneProgram(plane, 0.02);
    // This is an upper bound on the offset, so an offset of 0 passes as well.
    EXPECT_LE(std::fabs(plane->position.x - plane->base_x), 4.0f);
}

TEST_F(ProgramTest, EffectBuildsItsRecords) {
    sc::AddLayerAction(4, 0, 0, 0, 0, "", 1000, 0.5f, 0.0f, 1000.0);
    sc::AddLayerAction(4, 0, 0, 0, 0, "", 0, 0.5f, 0.0f, -0.5);
    sc::AddLayerAction(4, 0, 0, 0, 0, "", 0, 0.5f, 0.0f, 2.0);
    sc::AddLayerAction(16, 0x80, 1, 2, 3, "", 0, 0.0f, 0.0f, 0.0);
    sc::AddLayerAction(6, 0, 0, 0, 0, "", 0, 0.25f, 0.0f, 0.0);
    sc::AddLayerAction(11, 0, 0, 0, 0, "walk", 0, 1.0f, 0.0f, 0.0);
    // A reference to the pending list, not a copy, which is why the record added at the end shows
    // up in p.back().
    const sc::action_program_t& p = sc::PendingLayerActions();
    ASSERT_EQ(p.size(), 6u);
    // A duration of 1000 and an ease of 1000 are both turned into 0 rather than kept or cut to a
    // limit.
    EXPECT_EQ(p[0].duration, 0.0);
    EXPECT_EQ(p[0].ease, 0);
    EXPECT_EQ(p[0].first, 127u);
    // The sign of -0.5 is taken off the duration and kept as the mark of a parallel action.
    EXPECT_EQ(p[1].duration, 0.5);
    EXPECT_FALSE(p[1].sequential());
    EXPECT_EQ(p[2].duration, 2.0);
    EXPECT_TRUE(p[2].sequential());
    // The four numbers are packed into one word from the top byte down: 0x80, 1, 2, 3.
    EXPECT_EQ(p[3].first, 0x80010203u);
    // A quarter turn is stored as 90 degrees, as float bits in the integer field.
    EXPECT_EQ(Float(p[4].first), 90.0f);
    EXPECT_EQ(p[5].name, "walk");
    EXPECT_EQ(p[5].first, 1u);
    // With scene effects off every duration is 0.
    quenlow::scenario::settings::adv_effect_enable = 0;
    sc::AddLayerAction(4, 0, 0, 0, 0, "", 0, 0.5f, 0.0f, 2.0);
    EXPECT_EQ(p.back().duration, 0.0);
}

}  // namespace actions_test
