// Actors over the real puppet object: with the puppet figure maker installed, an
// actor's figure is a puppet in the implement object's puppet scene, placed, scaled
// and faded as the actor asks; drawn on the real device against a golden picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "battle/actors/facade.h"
#include "battle/actors/height_motions.h"
#include "battle/actors/implement.h"
#include "battle/actors/puppet_figure.h"
#include "battle/stratum/grid.h"
#include "data/record_tables.h"
#include "engine/core.h"
#include "engine/has_3d.h"
#include "engine/pre_shared.h"
#include "engine/script/has_adv.h"
#include "olib/file_ids.h"
#include "puppet/articulated/articulated.h"
#include "puppet/core_scene.h"
#include "tests/data/data_fixture.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/sprite_fixture.h"

namespace quenlow::battle_testing {
namespace actor_puppet_test {

void ExpectSame(const platform::d3d::Vector3& a, const platform::d3d::Vector3& b) {
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
}

namespace d3d = platform::d3d;

// A btActor record of a sprite figure "UNIT\CH001" with a round shadow.
std::string SpriteActorRecord(int32_t id = 1, int32_t kind = 'S') {
    std::string b(96, '\0');
    const int32_t number = 1;
    std::memcpy(b.data(), &id, 4);
    std::memcpy(b.data() + 4, &kind, 4);
    std::memcpy(b.data() + 8, &number, 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float floats[] = {0, 0, 8.0f, 0.25f, 0, 0, 0, nan, nan};  // size 8, shadow 0.25
    std::memcpy(b.data() + 48, floats, sizeof floats);
    return b;
}

class ActorPuppetTest : public graphics_test::SpriteTest {
protected:
    ActorPuppetTest() {
        width_ = 96;
        height_ = 64;
    }
    void SetUp() override {
        g_present_template.auto_depth_stencil_format = d3d::Format::D24S8;
        SpriteTest::SetUp();
        InstallFileIdTables();
        reset_record_tables();
        saved_maker_ = Interface::figure_maker();
        Interface::install_puppet_figures();
        stratum::grid_width = stratum::grid_height = 10;
        stratum::grid_cell_count = 100;
        sandbox_.WriteFile("program/data/btActor.dat",
                           data_testing::Fld1(96, {SpriteActorRecord(), SpriteActorRecord(2, 'm')}));

        WriteCells("hero.png");
        graphics_test::SpriteFile f;
        f.textures = {{"hero.png", 0}};
        f.parts = {{0, 1, 0, 0, 8, 8, -4, -8}};
        f.animations = {{"STAND", "p1"}, {"DAMAGE", "p1"}};
        WriteSprite("UNIT/CH001", f);
        WriteCells("UNIT/hero.png");
        std::vector<uint32_t> blob(8 * 8);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                const float dx = static_cast<float>(x) - 3.5f, dy = static_cast<float>(y) - 3.5f;
                blob[y * 8 + x] = dx * dx + dy * dy < 14 ? 0xFF606060u : 0;
            }
        WritePicture("battle/shadow", 8, 8, blob);

        layer3d_ = std::make_unique<core::has_3d_t>();
        core_ = make_pre_shared<core::core_t>(layer3d_.get());
        adv_ = std::make_unique<core::has_adv_t>();
        facade_ = Interface::make_facade(core_.get(), adv_.get());
    }
    void TearDown() override {
        facade_.reset();
        adv_.reset();
        core_.reset();
        layer3d_.reset();
        Interface::figure_maker() = saved_maker_;
        reset_record_tables();
        SpriteTest::TearDown();
        g_present_template.auto_depth_stencil_format = d3d::Format::D16;
    }
    std::shared_ptr<Interface::actor_t> Add(int32_t unit, stratum::cell_t cell, int32_t record = 1) {
        Interface::unit_actor_init_t init;
        init.unit = unit;
        init.record_key = record;
        init.cell = cell;
        init.direction = 0;
        init.cells = 1;
        return facade_->implement->add_actor(&init);
    }

    // A camera above the point, then the scene's shadows and figures.
    void Draw(puppet::core_scene_t& scene, const d3d::Vector3& at) {
        D3D_SetViewport({0, 0, width_, height_, 0, 1});
        D3D_SetView({at.x, at.y + 1.5f, at.z - 6}, {at.x, at.y + 0.5f, at.z}, {0, 1, 0});
        D3D_SetProjection(d3d::kPi / 4, static_cast<float>(width_) / static_cast<float>(height_), 1, 20);
        D3D_UpdateScreenTransform();
        device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer | d3d::kClearStencil, 0xFF405070,
                        1.0f, 0);
        Prepare2D();
        device()->SetRenderState(d3d::rs::kZEnable, 1);
        device()->SetRenderState(d3d::rs::kZWriteEnable, 1);
        device()->SetRenderState(d3d::rs::kZFunc, d3d::cmp::kLessEqual);
        articulated::ViewSnapshot view;
        view.Capture();
        scene.list().draw({&view}, {1});
    }
    void Step(double dt) {
        inputter::state_t s;
        s.raw_step = s.step = dt;
        s.running = s.is_top = true;
        core_->advancers.for_each(s);
    }

    Interface::figure_maker_t saved_maker_;
    std::unique_ptr<core::has_3d_t> layer3d_;
    std::shared_ptr<core::core_t> core_;
    std::unique_ptr<core::has_adv_t> adv_;
    std::unique_ptr<Interface::facade_t> facade_;
};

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

}  // namespace
}  // namespace quenlow::battle_testing
