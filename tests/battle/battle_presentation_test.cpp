// The battle system's presentation over the real facade: actor descriptions become
// actors, and what is queued for an actor afterwards finds it.
#include "battle/hud/battle_presentation.h"

#include <gtest/gtest.h>

#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace battle_presentation_test {

class BattlePresentation : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        view = facade.get();
        presentation = Interface::make_battle_presentation(std::move(facade));
    }
    void TearDown() override {
        presentation.reset();
        ActorsTest::TearDown();
    }
    battle::actor_description_t Boss() const {
        battle::actor_description_t d;
        d.unit_id = 40;
        d.appearance = 3;
        d.actor_kind = 10;
        d.record_word = 2;
        d.floor_seed = 0x0123456789ABCDEFull;
        d.scale = 1.5f;
        d.shown = 0;
        d.fade = 1;
        d.aura_kind = 5;
        d.aura_scale = 0.75f;
        d.cell = {4, 6};
        d.direction = 2;
        d.record_flag = 0x08;
        d.enemy_flag = 1;
        return d;
    }

    Interface::facade_t* view = nullptr;
    std::unique_ptr<battle::presentation_t> presentation;
};

TEST_F(BattlePresentation, DescriptionFillsTheCreationRecord) {
    const auto init = Interface::make_unit_actor_init(Boss());
    EXPECT_EQ(init->unit, 40);
    EXPECT_EQ(init->record_key, 3);
    EXPECT_EQ(init->marker_kind, 10);
    EXPECT_EQ(init->cells, 2);
    EXPECT_EQ(init->shadow_value, 100.0);  // a darkness in percent, whatever the floor seed
    EXPECT_EQ(init->size, 1.5f);
    EXPECT_FALSE(init->can_hide);
    EXPECT_TRUE(init->unused_b);
    EXPECT_EQ(init->aura_code, 5);
    EXPECT_EQ(init->aura_strength, 0.75f);
    EXPECT_EQ(init->cell.x, 4);
    EXPECT_EQ(init->cell.z, 6);
    EXPECT_EQ(init->direction, 2);
    EXPECT_TRUE(init->other_byte);
    EXPECT_TRUE(init->pause_group);

    // A floor object's record word of 1, and a unit record without one, stand on one cell.
    auto d = Boss();
    for (int32_t word : {1, 0, -3}) {
        d.record_word = word;
        EXPECT_EQ(Interface::make_unit_actor_init(d)->cells, 1) << word;
    }
}

TEST_F(BattlePresentation, ActorsAreMadeFoundAndErased) {
    Records({With([](ActorRecordSpec& s) { s.id = 3; })});
    auto trap = Boss();
    trap.unit_id = 41;
    trap.shown = 1;  // a trap that may be hidden
    trap.cell = {1, 1};
    trap.lies_on_floor = true;
    presentation->add_actor(Boss(), 0);
    presentation->add_actor(trap, 2);
    auto boss = view->implement->find_actor(40);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->cells, 2);
    EXPECT_EQ(boss->marker_kind, 10);
    EXPECT_EQ(boss->last_cell.x, 4);
    EXPECT_EQ(boss->last_cell.z, 6);
    ASSERT_NE(view->implement->find_actor(41), nullptr);
    // What lies on the floor is drawn beneath the figures on its cell.
    EXPECT_TRUE(view->implement->find_actor(41)->figure->lies_on_floor);
    EXPECT_FALSE(boss->figure->lies_on_floor);

    // A hidden trap stays hidden; a unit cannot be hidden that way.
    presentation->set_actor_visible(41, false);
    presentation->set_actor_visible(40, false);
    EXPECT_EQ(view->implement->find_actor(41)->figure->alpha(), 0.0);
    EXPECT_EQ(boss->figure->alpha(), 1.0);

    // Hidden while the chain lives, back once it is gone.
    auto chain = std::make_shared<int32_t>(0);
    presentation->hide_actor_while(40, chain, 0);
    EXPECT_TRUE(view->is_actor_hidden(40));
    chain.reset();
    EXPECT_FALSE(view->is_actor_hidden(40));

    presentation->erase_actor(40);
    EXPECT_EQ(view->implement->find_actor(40), nullptr);
    // An unknown look makes no actor, and what follows for it does nothing.
    auto unknown = Boss();
    unknown.unit_id = 42;
    unknown.appearance = 99;
    presentation->add_actor(unknown, 2);
    presentation->set_actor_visible(42, false);
    EXPECT_EQ(view->implement->find_actor(42), nullptr);
}

// The markers the battle asks for reach the actors: in view, then by the detection word.
TEST_F(BattlePresentation, MarkersFollowTheSetAndTheDetectionWord) {
    Records({With([](ActorRecordSpec& s) { s.id = 3; })});
    auto other = Boss();
    other.unit_id = 41;
    other.cell = {1, 1};
    presentation->add_actor(Boss(), 0);
    presentation->add_actor(other, 0);
    presentation->set_markers({41});
    EXPECT_FALSE(view->implement->find_actor(40)->marker_in_view);
    EXPECT_TRUE(view->implement->find_actor(41)->marker_in_view);
    presentation->set_marker_value(0x5A);
    EXPECT_EQ(view->implement->markers.detection, 0x5A);
}

}  // namespace
}  // namespace quenlow::battle_testing
