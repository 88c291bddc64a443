// Actors over the real puppet object: with the puppet figure maker installed, an
// actor's figure is a puppet in the implement object's puppet scene, placed, scaled
// and faded as the actor asks; drawn on the real device against a golden picture.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "battle/actors/height_motions.h"
#include "battle/actors/sprite_puppet.h"
#include "graphics/settings.h"
#include "graphics/sprite.h"
#include "tests/battle/puppet_actor_fixture.h"
#include "tests/graphics/golden.h"
#include "tests/puppet/tagged_doc.h"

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

// The marks an action is timed by are the puppet's animation record: lead, loop start,
// loop end and length, asked of the unit's actor or, without one, of the record's figure.
TEST_F(ActorPuppetTest, AnimationRecordsComeFromThePuppet) {
    using puppet_test::Obj;
    const auto table = puppet_test::Bytes(Obj(
        {{"S", Obj({{"UNIT\\CH001", Obj({{"ATTACK0", Obj({{"_L", 0.1}, {"_H", 0.2}, {"_D", 0.35}})}})}})}}));
    sandbox_.WriteFile("program/data/btPuppet.dat", std::string(table.begin(), table.end()));
    ASSERT_TRUE(Add(7, {5, 5}));
    const auto attack = counted_string_t::from_cstr("ATTACK0");
    const auto damage = counted_string_t::from_cstr("DAMAGE");
    const Interface::anime_record_t own = facade_->find_anime(7, attack);
    EXPECT_DOUBLE_EQ(own.marks[0], 0.1);
    EXPECT_DOUBLE_EQ(own.marks[1], 0.3);  // the loop follows the lead
    EXPECT_DOUBLE_EQ(own.marks[2], 0.45);
    EXPECT_EQ(facade_->find_anime_by_race(1, attack).marks, own.marks);
    // A picture's own animation ends at its length.
    const double length = facade_->get_anime_length(7, damage);
    ASSERT_GT(length, 0.0);
    EXPECT_DOUBLE_EQ(facade_->find_anime(7, damage).marks[3], length);
    EXPECT_DOUBLE_EQ(facade_->find_anime_by_race(1, damage).marks[3], length);
    // The kind's question keeps no figure.
    EXPECT_TRUE(facade_->implement->preloads.empty());
    // Neither an actor nor a record: zeros.
    EXPECT_EQ(facade_->find_anime(8, damage).marks, (std::array<double, 4>{}));
    EXPECT_EQ(facade_->find_anime_by_race(42, damage).marks, (std::array<double, 4>{}));
}

// The camp's figure view: a sprite figure of a kind 'S' record, its first animation of
// "STAND_1", "RUN_1" and "BASIC_1", bobbing only when the record floats.
TEST_F(ActorPuppetTest, ASpriteFigureOutsideTheBattleBobsWhenItsRecordFloats) {
    std::string floating = SpriteActorRecord(3);
    const int32_t number = 2;
    std::memcpy(floating.data() + 8, &number, 4);
    floating[92] = 0x04;
    sandbox_.WriteFile("program/data/btActor.dat",
                       data_testing::Fld1(96, {SpriteActorRecord(), SpriteActorRecord(2, 'm'), floating}));
    graphics_test::SpriteFile f;
    f.textures = {{"hero.png", 0}};
    f.parts = {{0, 1, 0, 0, 8, 8, -4, -8}};
    f.animations = {{"BASIC_1", "p1"}, {"RUN_1", "p1"}};
    WriteSprite("UNIT/CH002", f);
    const float saved_scale = graphic::settings::screen_scale;
    graphic::settings::screen_scale = 2.0f;
    const d3d::Vector2 at{100.0f, 200.0f};

    EXPECT_FALSE(Interface::load_puppet(*core_, 2, at, 1.5f, 0x100, 1.0));  // not a sprite figure
    EXPECT_FALSE(Interface::load_puppet(*core_, 9, at, 1.5f, 0x100, 1.0));  // no record
    auto figure = Interface::load_puppet(*core_, 3, at, 1.5f, 0x100, 0.5);
    auto* bobbing = dynamic_cast<Interface::sprite_puppet_t*>(figure.get());
    ASSERT_NE(bobbing, nullptr);
    ISprite* sprite = bobbing->sprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->animation_name, "RUN_1");
    EXPECT_EQ(sprite->colour >> 24, 127u);  // truncated at creation
    EXPECT_EQ(sprite->scale_x, 1.5f);
    EXPECT_EQ(sprite->blend_mode, 2);
    figure->set_alpha(0.5);
    EXPECT_EQ(sprite->colour >> 24, 128u);  // rounded when set

    auto standing = Interface::load_puppet(*core_, 1, at, 1.5f, 0x100, 1.0);
    ISprite* still = dynamic_cast<Interface::sprite_puppet_t&>(*standing).sprite();
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->animation_name.empty());  // none of the three
    Step(std::acos(-1.0) / 4);                   // a quarter period: the top of the bob
    EXPECT_NEAR(sprite->y, 200.0f + 5.0f * 2.0f, 1e-4);
    EXPECT_EQ(still->y, 200.0f);

    sprite->drawn = 0;
    figure->draw();
    EXPECT_EQ(sprite->drawn, 1u);
    EXPECT_FALSE(sprite->flags & sprite_flag::kVisible);  // the frame's own pass leaves it alone
    figure->set_alpha(0.0);
    sprite->drawn = 0;
    figure->draw();
    EXPECT_EQ(sprite->drawn, 0u);
    graphic::settings::screen_scale = saved_scale;
}

}  // namespace actor_puppet_test
}  // namespace quenlow::battle_testing
