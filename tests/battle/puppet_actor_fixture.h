// A real facade whose actors are sprite puppets, drawn on the real device: the puppet
// figure maker installed, a 10 × 10 floor, btActor records 1 (the sprite figure
// "UNIT\CH001" with a round shadow) and 2 (a unit picture), and a camera above a point.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/actors/facade.h"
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
#include "tests/graphics/sprite_fixture.h"

namespace quenlow::battle_testing {

// A btActor record of a sprite figure "UNIT\CH001" with a round shadow.
inline std::string SpriteActorRecord(int32_t id = 1, int32_t kind = 'S') {
    // The length must match the record size of 96 given to Fld1 in SetUp; bytes not written below
    // stay zero.
    std::string b(96, '\0');
    const int32_t number = 1;
    std::memcpy(b.data(), &id, 4);
    std::memcpy(b.data() + 4, &kind, 4);
    std::memcpy(b.data() + 8, &number, 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Nine floats fill bytes 48 to 83, so the size lands at byte 56, the shadow at 60 and the two
    // NaNs at 76 and 80.
    const float floats[] = {0, 0, 8.0f, 0.25f, 0, 0, 0, nan, nan};  // size 8, shadow 0.25
    std::memcpy(b.data() + 48, floats, sizeof floats);
    return b;
}

// SetUp changes process-wide state (present template, record tables, figure maker, grid size)
// before it builds the facade, so a test can use Add, Draw, Step and Scene only after SetUp has
// run.
class PuppetActorTest : public graphics_test::SpriteTest {
protected:
    // Set in the constructor so that the size is already in place when the base SetUp runs; Draw
    // takes its viewport and aspect ratio from it.
    PuppetActorTest() {
        width_ = 96;
        height_ = 64;
    }
    void SetUp() override {
        // Must come before the base SetUp. Draw clears the stencil, which Direct3D refuses when
        // the depth format has no stencil bits.
        g_present_template.auto_depth_stencil_format = platform::d3d::Format::D24S8;
        SpriteTest::SetUp();
        InstallFileIdTables();
        reset_record_tables();
        // Copied before the install replaces it, so that TearDown can put it back.
        saved_maker_ = Interface::figure_maker();
        Interface::install_puppet_figures();
        stratum::grid_width = stratum::grid_height = 10;
        stratum::grid_cell_count = 100;
        // Record 2 differs from record 1 only in its id and its kind 'm'.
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
                // Distances are taken from the centre of the 8 × 8 picture, between pixels 3 and
                // 4. Pixel (3, 0) gives 0.25 + 12.25 = 12.5 and is opaque grey; (2, 0) gives 14.5
                // and stays transparent.
                const float dx = static_cast<float>(x) - 3.5f, dy = static_cast<float>(y) - 3.5f;
                blob[y * 8 + x] = dx * dx + dy * dy < 14 ? 0xFF606060u : 0;
            }
        WritePicture("battle/shadow", 8, 8, blob);

        layer3d_ = std::make_unique<core::has_3d_t>();
        // The core gets a raw pointer to the layer, and the facade raw pointers to the core and
        // adv_, so each is made after what it points to.
        core_ = make_pre_shared<core::core_t>(layer3d_.get());
        adv_ = std::make_unique<core::has_adv_t>();
        facade_ = Interface::make_facade(core_.get(), adv_.get());
    }
    void TearDown() override {
        // Reverse order of SetUp, so nothing outlives an object it was given by raw pointer.
        facade_.reset();
        adv_.reset();
        core_.reset();
        layer3d_.reset();
        Interface::figure_maker() = saved_maker_;
        reset_record_tables();
        SpriteTest::TearDown();
        g_present_template.auto_depth_stencil_format = platform::d3d::Format::D16;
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

    // A camera `back` behind and `rise` above the point, looking `look` above it; then
    // the scene's shadows and figures.
    void Draw(puppet::core_scene_t& scene, const platform::d3d::Vector3& at, float rise = 1.5f,
              float back = 6, float look = 0.5f) {
        namespace d3d = platform::d3d;
        D3D_SetViewport({0, 0, width_, height_, 0, 1});
        // "Behind" is toward negative z: for the point (5, 0, 5) the defaults put the eye at (5,
        // 1.5, -1), aimed at (5, 0.5, 5).
        D3D_SetView({at.x, at.y + rise, at.z - back}, {at.x, at.y + look, at.z}, {0, 1, 0});
        // The depth range is 1 to 20, so a `back` that puts the point outside it clips the figures
        // away.
        D3D_SetProjection(d3d::kPi / 4, static_cast<float>(width_) / static_cast<float>(height_), 1, 20);
        D3D_UpdateScreenTransform();
        device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer | d3d::kClearStencil, 0xFF405070,
                        1.0f, 0);
        Prepare2D();
        // Set after Prepare2D so that these depth states are the ones in force when the scene
        // draws.
        device()->SetRenderState(d3d::rs::kZEnable, 1);
        device()->SetRenderState(d3d::rs::kZWriteEnable, 1);
        device()->SetRenderState(d3d::rs::kZFunc, d3d::cmp::kLessEqual);
        articulated::ViewSnapshot view;
        // Captured only once the camera is set. The snapshot is a local passed by address, so it
        // is valid only during the draw call.
        view.Capture();
        scene.list().draw({&view}, {1});
    }
    void Step(double dt) {
        inputter::state_t s;
        s.raw_step = s.step = dt;
        s.running = s.is_top = true;
        core_->advancers.for_each(s);
    }
    // Null when the facade's scene is of another type; the pointer is borrowed and ends with
    // facade_.
    puppet::core_scene_t* Scene() {
        return dynamic_cast<puppet::core_scene_t*>(facade_->implement->puppet_scene.get());
    }

    Interface::figure_maker_t saved_maker_;
    // Members are destroyed in reverse order of declaration, so the facade still goes first if
    // TearDown has not reset them.
    std::unique_ptr<core::has_3d_t> layer3d_;
    std::shared_ptr<core::core_t> core_;
    std::unique_ptr<core::has_adv_t> adv_;
    std::unique_ptr<Interface::facade_t> facade_;
};

}  // namespace quenlow::battle_testing
