// What the battle system asks of its presentation for actors that change, carry one
// another and are preloaded reaches the actors of the real facade.
#include <gtest/gtest.h>

#include "battle/actors/hug.h"
#include "battle/hud/battle_presentation.h"
#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace presentation_actors_test {

class PresentationActors : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        // The raw pointer has to be taken first, because the move on the next line leaves facade
        // null.
        view = facade.get();
        presentation = Interface::make_battle_presentation(std::move(facade));
    }
    void TearDown() override {
        // The presentation was given the facade, so it goes before the base tears down what is
        // under it; view must not be used after this.
        presentation.reset();
        ActorsTest::TearDown();
    }
    std::shared_ptr<Interface::actor_t> Make(int32_t unit, stratum::cell_t cell) {
        Interface::unit_actor_init_t init;
        init.unit = unit;
        init.record_key = 1;
        init.cell = cell;
        return view->implement->add_actor(&init);
    }

    Interface::facade_t* view = nullptr;
    std::unique_ptr<battle::presentation_t> presentation;
};

TEST_F(PresentationActors, CarryModifyAndPreloadReachTheActors) {
    Records({{}, With([](auto& s) { s.id = 2; })});
    auto carrier = Make(1, {4, 5});
    auto carried = Make(2, {5, 5});

    presentation->hug_actor(1, 2);  // carrier, then carried
    // The carried actor refers to the hug and the carrier does not, which shows that the two units
    // were passed on in the right order.
    auto hug = carried->hug.lock();
    ASSERT_TRUE(hug);
    EXPECT_EQ(hug->carrier_raw, carrier.get());
    EXPECT_FALSE(carrier->hug.lock());
    // Ending takes the carried unit, and the hug passes into lowering; the local reference keeps
    // it readable for the check.
    presentation->end_hug_of(2);
    EXPECT_EQ(hug->state, Interface::actor_t::hug_t::kLowering);

    presentation->modify_actor(1, 2, 1.0f, false);
    EXPECT_EQ(carrier->record_key, 2);

    presentation->preload_actor(2);
    // at() throws when nothing is stored under key 2, so a missing preload fails the test too.
    EXPECT_TRUE(view->implement->preloads.at(2).first);
}

}  // namespace
}  // namespace quenlow::battle_testing
