// The time stop: its bundle's lifetime, the actors that join it and the field's
// inverted stages.
#include "battle/actors/time_stop.h"

#include "engine/has_3d.h"
#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace time_stop_test {

// Drives the stop through the facade and reads it back from two places: the figures of the actors
// and the hold on the 3D layer. The stop lives as long as somebody keeps the bundle that Stop
// returns.
class TimeStopTest : public ActorsTest {
protected:
    // All actors share a record and a cell; only the unit number and the pause group differ, so a
    // difference in inversion comes from the group.
    std::shared_ptr<Interface::actor_t> AddActor(int32_t unit, bool pause_group) {
        Interface::unit_actor_init_t init;
        init.unit = unit;
        init.record_key = 1;
        init.cell = {2, 3};
        init.pause_group = pause_group;
        return facade->implement->add_actor(&init);
    }
    // The bundle arrives through the callback, so it is moved into a local and handed to the
    // caller. Dropping the result ends the stop.
    std::shared_ptr<const void> Stop() {
        std::shared_ptr<const void> kept;
        Main(facade->the_world([&kept](std::shared_ptr<const void> b) { kept = std::move(b); }));
        return kept;
    }
    // The layer holds only a weak reference, which expires with the last bundle, so no call to
    // release the field is needed.
    bool FieldFrozen() { return !facade->implement->layer_3d()->effect_hold.expired(); }
};

TEST_F(TimeStopTest, LastsAsLongAsItsBundlesAndTakesInNewActors) {
    Records({{}});
    auto paused = AddActor(1, true);
    auto plain = AddActor(2, false);
    // FieldFrozen goes through this pointer without a check, so a missing layer must end the test
    // here.
    ASSERT_TRUE(facade->implement->layer_3d());
    auto first = Stop();
    ASSERT_TRUE(first);
    EXPECT_TRUE(FieldFrozen());
    EXPECT_TRUE(FigureInverted(*paused->figure));
    EXPECT_EQ(FigurePassive(*paused->figure), "FREEZE");
    EXPECT_FALSE(FigureInverted(*plain->figure));
    // Joined while the stop already runs: a new actor of the pause group is inverted at once, with
    // no further call.
    auto late = AddActor(3, true);
    EXPECT_TRUE(FigureInverted(*late->figure));

    // Two stops overlap. Releasing the first must leave everything frozen, since the second bundle
    // still holds it.
    auto second = Stop();
    first.reset();
    EXPECT_TRUE(FieldFrozen());
    EXPECT_TRUE(FigureInverted(*paused->figure));
    second.reset();
    Step(0.01);  // the holders let go of expired requests in the next step
    EXPECT_FALSE(FieldFrozen());
    EXPECT_FALSE(FigureInverted(*paused->figure));
    EXPECT_FALSE(FigureInverted(*AddActor(4, true)->figure));
}

// The battle's floor is the 3D layer's field: its models stand still while a stop
// lives and move on once it has ended.
TEST_F(TimeStopTest, TheFloorStandsStillWhileTheStopLives) {
    struct floor_t : core::field_map_i {
        void advance(double step) override { advanced += step; }
        void draw(const stage_callback_t&) override {}
        std::vector<animation_failure_t> start_animations() override { return {}; }
        void release_objects() override {}
        double advanced = 0.0;
    };
    Records({{}});
    auto* layer = facade->implement->layer_3d();
    ASSERT_TRUE(layer);
    auto floor = std::make_shared<floor_t>();
    layer->field = floor;
    inputter::state_t s;
    // 0.25 and its sums are exact in binary, so the floor's total can be compared with plain
    // equality.
    s.raw_step = s.step = 0.25;
    s.running = true;
    layer->advance(s);
    EXPECT_EQ(floor->advanced, 0.25);
    auto kept = Stop();
    layer->advance(s);
    EXPECT_EQ(floor->advanced, 0.25);
    kept.reset();
    // The total goes from 0.25 to 0.5: the step made during the stop is lost and not caught up
    // afterwards.
    layer->advance(s);
    EXPECT_EQ(floor->advanced, 0.5);
    layer->field.reset();
}

TEST_F(TimeStopTest, WithoutACallbackNothingStaysStopped) {
    Records({{}});
    auto paused = AddActor(1, true);
    // With an empty callback nobody keeps the bundle, so the stop is over by the next step.
    Main(facade->the_world({}));
    Step(0.01);
    EXPECT_FALSE(FieldFrozen());
    EXPECT_FALSE(FigureInverted(*paused->figure));
}

TEST_F(TimeStopTest, FieldStagesInvertOnlyInTheirRangesWithTheFlag) {
    const struct {
        int32_t stage, flag;
        bool inverted;
    } cases[] = {{1, 1, true},  {3, 1, true},   {4, 1, false}, {8, 1, true},
                 {11, 1, true}, {12, 1, false}, {2, 0, false}, {0, 0, false}};
    for (const auto& c : cases) {
        Interface::invert_state_t state;
        // The state starts filled, so invert_stage has to empty it where no inversion applies.
        // Stage 3 with the flag stays filled, stage 4 is emptied, and stage 2 is emptied because
        // its flag is 0.
        state.emplace();
        Interface::invert_stage(&state, c.stage, c.flag);
        EXPECT_EQ(state.has_value(), c.inverted) << c.stage << " " << c.flag;
    }
}

}  // namespace time_stop_test
}  // namespace quenlow::battle_testing
