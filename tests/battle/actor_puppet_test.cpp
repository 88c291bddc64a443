// Actors over the real puppet object: with the puppet figure maker installed, an
// actor's figure is a puppet in the implement object's puppet scene, placed, scaled
// and faded as the actor asks; drawn on the real device against a golden picture.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "battle/actors/height_motions.h"
#include "tests/battle/puppet_actor_fixture.h"
#include "tests/graphics/golden.h"

namespace quenlow::battle_testing {
namespace actor_puppet_test {

void ExpectSame(const platform::d3d::Vector3& a, const platform::d3d::Vector3& b) {
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
}

namespace d3d = platform::d3d;

class ActorPuppetTest : public PuppetActorTest {};

TEST_F(ActorPuppetTest, TheActorDrivesAPuppetInTheBattlesSceneAndDrawsItWithItsShadow) {
    auto actor = Add(7, {5, 5});
    ASSERT_TRUE(actor);
    auto* figure = dynamic_cast<Interface::puppet_figure_t*>(actor->figure.get());
    ASSERT_NE(figure, nullptr);
    const puppet::puppet_t& p = figure->puppet();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->letter(), 'S');
    ExpectSame(p->base_position, actor->drawn_position);
    EXPECT_TRUE(p->shadow());
    EXPECT_FLOAT_EQ(p->scale, 8.0f);
    EXPECT_DOUBLE_EQ(facade_->get_anime_length(7, counted_string_t::from_cstr("STAND")),
                     figure->anime_length("STAND"));

    // The actor's alpha token and scale reach the puppet.
    auto half = actor->make_alpha_token(0.5);
    actor->scale(2.0f, 0.0);
    EXPECT_FLOAT_EQ(p->horizontal_scale, figure->horizontal);

    // A place command moves the puppet with the actor.
    facade_->get_main_container()->push(facade_->place_at_cell(7, {4, 5}));
    ExpectSame(p->base_position, actor->drawn_position);

    auto* scene = dynamic_cast<puppet::core_scene_t*>(facade_->implement->puppet_scene.get());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->list().size(), 1u);

    // Drawn on the device: a camera above the actor, the shadow then the figure.
    half.reset();
    actor->scale(1.0f, 0.0);
    Draw(*scene, actor->drawn_position);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "actor_puppet.png", 3, 12));

    // Erasing the actor takes its puppet out of the scene.
    facade_->implement->erase_actor(7);
    actor.reset();
    Draw(*scene, {});
    EXPECT_EQ(scene->list().size(), 0u);
}

// The puppet calls its figure's draw hook around its own drawing; only unit pictures
// and named models get the darkness's hook.
TEST_F(ActorPuppetTest, ThePuppetDrawsItsUnitPictureBetweenTheFiguresHookCalls) {
    auto plain = Add(7, {5, 5});
    auto picture = Add(8, {5, 5}, 2);
    ASSERT_TRUE(plain && picture);
    EXPECT_FALSE(plain->figure->draw_hook);
    ASSERT_TRUE(picture->figure->draw_hook);
    std::vector<int32_t> phases;
    picture->figure->draw_hook = [&phases](int32_t phase) {
        phases.push_back(phase);
        return false;
    };
    auto* scene = dynamic_cast<puppet::core_scene_t*>(facade_->implement->puppet_scene.get());
    ASSERT_NE(scene, nullptr);
    Draw(*scene, picture->drawn_position);
    EXPECT_EQ(phases, (std::vector<int32_t>{0, 1}));
}

// An after-image is a copy of the actor's puppet in the same scene: it stays where the
// actor was, turns blue and fades while the actor moves on.
TEST_F(ActorPuppetTest, BlurLeavesABlueFadingPuppetCopyBehindTheActor) {
    auto actor = Add(7, {5, 5});
    ASSERT_TRUE(actor);
    auto* scene = dynamic_cast<puppet::core_scene_t*>(facade_->implement->puppet_scene.get());
    ASSERT_NE(scene, nullptr);
    const d3d::Vector3 left = actor->drawn_position;
    auto token = std::make_shared<int>(0);
    facade_->get_main_container()->push(facade_->blur(7, token));
    Step(0.0125);
    token.reset();
    ASSERT_EQ(scene->list().size(), 2u);
    // The actor steps one cell to the right; its image stays.
    facade_->get_main_container()->push(facade_->place_at_cell(7, {6, 5}));
    const d3d::Vector3 mid = (left + actor->drawn_position) * 0.5f;
    Step(0.0125);
    Draw(*scene, mid);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "actor_after_image.png", 3, 12));
    Step(0.3);
    Draw(*scene, mid);  // the scene lets go of puppets that are gone when it draws
    EXPECT_EQ(scene->list().size(), 1u);
}

// Dropping into a pit lifts the puppet's floor clipping and its pull toward the camera.
TEST_F(ActorPuppetTest, DropUnclipsThePuppetAndTakesItsPull) {
    auto actor = Add(7, {5, 5});
    ASSERT_TRUE(actor);
    auto* figure = dynamic_cast<Interface::puppet_figure_t*>(actor->figure.get());
    ASSERT_NE(figure, nullptr);
    actor->figure->camera_pull = 3.0f;
    actor->figure->apply();
    const puppet::puppet_t& p = figure->puppet();
    EXPECT_FALSE(std::isnan(p->ground_height));
    EXPECT_FLOAT_EQ(p->front_offset_in_effect(), 3.0f);
    auto drop = facade_->get_main_container()->push(facade_->drop(7, 1.0));
    Step(1.0 / 120.0);
    EXPECT_TRUE(std::isnan(p->ground_height));
    EXPECT_FLOAT_EQ(p->front_offset_in_effect(), 0.0f);
    for (int i = 0; i < 240 && !drop->ended(); ++i) Step(1.0 / 120.0);
    ASSERT_TRUE(drop->ended());
    EXPECT_FLOAT_EQ(p->base_position.y, actor->placement_offset.y + Interface::drop_t::kPitFloor);
}

// The facade's play and stop reach the puppet: an animation held past its last key
// counts as finished and only then gives way to the standing passive.
TEST_F(ActorPuppetTest, AFinishedAnimationStopsAndAPlayingOneDoesNot) {
    auto actor = Add(7, {5, 5});
    ASSERT_TRUE(actor);
    auto* figure = dynamic_cast<Interface::puppet_figure_t*>(actor->figure.get());
    ASSERT_NE(figure, nullptr);
    const puppet::puppet_t& p = figure->puppet();
    auto play = [&] {
        facade_->get_main_container()->push(
            facade_->play_anime(7, counted_string_t::from_cstr("DAMAGE"), false, nullptr, 5.0));
    };
    play();
    ASSERT_TRUE(p->active_playing());
    facade_->get_main_container()->push(facade_->stop_anime(7));
    EXPECT_TRUE(p->active_playing());  // the animation still plays

    Step(0.5);  // past its last key, held to 5 s
    ASSERT_TRUE(figure->anime_finished());
    facade_->get_main_container()->push(facade_->stop_anime(7));
    EXPECT_FALSE(p->active_playing());
}

}  // namespace actor_puppet_test
}  // namespace quenlow::battle_testing
