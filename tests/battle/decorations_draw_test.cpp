// Decorations on the real device: a condition icon over an actor's head and its footer
// (frame, gauge and HP number) at its feet, drawn against a golden picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/actors/decorations.h"
#include "battle/actors/facade.h"
#include "battle/actors/footer.h"
#include "battle/actors/implement.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_options.h"
#include "data/record_tables.h"
#include "engine/core.h"
#include "engine/has_3d.h"
#include "engine/pre_shared.h"
#include "graphics/d3d_app.h"
#include "tests/battle/actors_fixture.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace quenlow::battle_testing {
namespace decorations_draw_test {

namespace d3d = platform::d3d;

using data_testing::ImageRecord;

// Pixels are stored row by row with a one-pixel edge in the border colour; at 44 by 10 the edge
// takes 104 of the 440 pixels.
std::vector<uint32_t> Fill(uint32_t w, uint32_t h, uint32_t argb, uint32_t border) {
    std::vector<uint32_t> p(size_t{w} * h, argb);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (x == 0 || y == 0 || x + 1 == w || y + 1 == h) p[size_t{y} * w + x] = border;
    return p;
}

class DecorationsDrawing : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        // The size is assigned before the base SetUp so that the base already sees 160 by 96, the
        // size the test's projection and golden picture count on.
        width_ = 160;
        height_ = 96;
        GraphicsTest::SetUp();
        reset_record_tables();
        saved_visible_ = battle::BtlTextVisible;
        // At 1 the footer's text shows without a show request, so the HP number gets into the
        // picture. The old value goes back in TearDown because this global outlives the fixture.
        battle::BtlTextVisible = 1;
        stratum::grid_width = stratum::grid_height = 10;
        stratum::grid_cell_count = 100;
        WritePicture("icon", 16, 16, Fill(16, 16, 0xFF30C060u, 0xFFFFFFFFu));
        WritePicture("frame", 44, 10, Fill(44, 10, 0xFF202020u, 0xFFD0D0D0u));
        WritePicture("gauge", 40, 6, Fill(40, 6, 0xFFE04030u, 0xFFE04030u));
        const float hang[6] = {0, 0, 0, 0, NAN, NAN};
        const float frame[6] = {NAN, NAN, 0, 0, 44, 10}, gauge[6] = {NAN, NAN, 0, 0, 40, 6};
        sandbox_.WriteFile(
            "program/data/btImage.dat",
            data_testing::Fld1(64, {ImageRecord(3, hang, "icon"), ImageRecord(1214, frame, "frame"),
                                    ImageRecord(1224, gauge, "gauge")}));
        sandbox_.WriteFile("program/data/btActor.dat", data_testing::Fld1(96, {ActorRecord({})}));
    }
    void TearDown() override {
        battle::BtlTextVisible = saved_visible_;
        reset_record_tables();
        GraphicsTest::TearDown();
    }

private:
    int32_t saved_visible_ = 1;
};

TEST_F(DecorationsDrawing, AnIconOverTheHeadAndAFooterAtTheFeet) {
    // The core is given a raw pointer to the layer, so the layer is declared first and destroyed
    // last, after the explicit resets at the end.
    auto layer = std::make_unique<core::has_3d_t>();
    auto core = make_pre_shared<core::core_t>(layer.get());
    auto facade = Interface::make_facade(core.get(), nullptr);
    Interface::unit_actor_init_t init;
    init.unit = 7;
    init.record_key = 1;
    init.cell = {2, 3};
    init.marker_kind = 7;
    auto actor = facade->implement->add_actor(&init);
    ASSERT_TRUE(actor);
    // The actor's feet at pixel (80, 60); a cell 5 units wide spans 160 pixels, so the
    // icon is drawn at its own size.
    core::has_3d_t::implement_t::projection_t projection;
    projection.viewport = {0, 0, width_, height_, 0.0f, 1.0f};
    const Interface::vec3 p = actor->figure->position;
    d3d::Matrix scaling, shift;
    // Scaling is applied first, so the shift cancels 0.4 * p and the feet land at x = 0, y = -0.25
    // in clip space: 0.5 * 160 = 80 and (1 + 0.25) / 2 * 96 = 60. The z scale of 0 puts every
    // point at depth 0.5. Five units times 0.4 make 2, the full clip width.
    d3d::MatrixScaling(&scaling, 0.4f, 0.4f, 0.0f);
    d3d::MatrixTranslation(&shift, -0.4f * p.x, -0.25f - 0.4f * p.y, 0.5f);
    d3d::MatrixMultiply(&projection.view_projection, scaling, shift);
    projection.projection_known = true;
    layer->layer().set_scene_projection(projection);

    auto main = facade->get_main_container();
    main->push(facade->set_conditions(7, {3}));
    main->push(facade->set_footer_hp(7, 5, 9, 0));
    inputter::state_t s;
    core->inputters.run(s);
    // The step and the flags are written after the input pass, so nothing that pass leaves in s
    // can replace them.
    s.step = s.raw_step = 1.0 / 60.0;
    s.running = s.is_top = 1;
    core->advancers.for_each(s);

    draw::context_t context;
    context.matrix = draw::identity_matrix();
    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF406080u, 1.0f, 0);
    device()->BeginScene();
    Prepare2D();
    // draw_each prepares the nodes, including the positions checked below, and has to precede
    // draw_all, which draws them.
    core->draw_nodes.draw_each(context);
    core->draw_nodes.draw_all(context);
    device()->EndScene();
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "decorations.png", 24, 60));
    ASSERT_TRUE(actor->conditions && actor->footer);
    EXPECT_EQ(actor->footer->last_x, 80);
    EXPECT_EQ(actor->conditions->last_scale, 1.0f);
    // Released in reverse order of creation, while the layer is still alive.
    actor.reset();
    facade.reset();
    core.reset();
}

}  // namespace
}  // namespace quenlow::battle_testing
