// The word pop-up and the exclamation mark over a cell (their curves on hand-made
// steps, their images and sound, their end), the facade commands that make them, the
// direction arrow's geometry and lifetime; and an arrow drawn on the real device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/actors/arrow.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/popups.h"
#include "graphics/d3d_app.h"
#include "menu/widget/image.h"
#include "tests/battle/actors_fixture.h"
#include "tests/engine/fakes.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace quenlow::battle_testing {
namespace popups_arrow_test {

namespace d3d = platform::d3d;

// The scene projection maps world (x, y) of [-1, 1] onto the 1280 x 720 layout, so
// the cell (5, 4) of the 10 x 10 floor, world (0, 0, 0), lands on (640, 360).
core::has_3d_t::implement_t::projection_t FlatProjection() {
    core::has_3d_t::implement_t::projection_t p;
    // Identity leaves w at 1, so no perspective enters and expected pixels can be worked out by
    // hand: world x of 0.5 lands on 640 + 0.5 * 640 = 960.
    p.view_projection = d3d::Matrix::Identity();
    p.viewport = {0, 0, 1280, 720, 0.0f, 1.0f};
    p.projection_known = true;
    return p;
}

// A cockpit that records what the facade's pop-up commands ask of it.
class RecordingCockpit : public Interface::cockpit_i {
public:
    void add_log(uint64_t, const counted_string_t&, std::weak_ptr<void>) override {}
    void log_history_text(std::ostream&) override {}
    void remove_valet_cockpit(int32_t, bool) override {}
    void pop_exclamation(const stratum::cell_t& cell) override {
        calls.push_back("exclamation " + std::to_string(cell.x) + "," + std::to_string(cell.z));
    }
    void pop_kotodama(const stratum::cell_t& cell, int32_t image) override {
        calls.push_back("word " + std::to_string(cell.x) + "," + std::to_string(cell.z) + " " +
                        std::to_string(image));
    }
    std::vector<std::string> calls;
};

class Popups : public ActorsTest {
protected:
    void SetUp() override {
        // The recording maker goes in before the base SetUp, so a cockpit made while the battle is
        // being set up is already the recording one.
        saved_maker_ = Interface::cockpit_maker();
        Interface::cockpit_maker() = [this](Interface::implement_t&) {
            auto c = std::make_shared<RecordingCockpit>();
            // The caller of the maker owns the cockpit; this raw pointer is good only while that
            // owner holds it.
            cockpit = c.get();
            return c;
        };
        ActorsTest::SetUp();
        layer3d->layer().set_scene_projection(FlatProjection());
    }
    void TearDown() override {
        ActorsTest::TearDown();
        // The lambda captures this fixture and the maker outlives it, so leaving it in place would
        // let a later test call into a destroyed object.
        Interface::cockpit_maker() = saved_maker_;
    }
    RecordingCockpit* cockpit = nullptr;
    testing::FakeShell shell;

private:
    Interface::cockpit_maker_t saved_maker_;
};

TEST_F(Popups, FacadeCommandsPopThroughTheCockpit) {
    // The expected images fit 1015 plus the value of bits 20 to 23: 0x00300000 holds 3 there and
    // gives 1018, while 0x08000032 holds 0 and gives 1015.
    Main(facade->pop_kotodama_at({5, 4}, 0x00300000));
    Main(facade->pop_kotodama_at({1, 2}, 0x08000032));  // bits 20 to 23 clear
    Main(facade->pop_kotodama_at2({3, 3}, 7));
    Main(facade->pop_exclamation({2, 6}));
    EXPECT_EQ(cockpit->calls, (std::vector<std::string>{"word 5,4 1018", "word 1,2 1015", "word 3,3 1014",
                                                        "exclamation 2,6"}));
}

TEST_F(Popups, WordRisesGrowsInHoldsAndFades) {
    auto pop = Interface::make_pop_kotodama(*core, 1018, {5, 4});
    std::weak_ptr<Interface::pop_kotodama_t> weak = pop;
    std::weak_ptr<widget::image_box_t> image = pop->image;
    // With the test's own reference dropped, something in the scene must keep the pop-up alive,
    // and the expiry checks at the end show that it lets go.
    pop.reset();
    struct row_t {
        double until;
        float y, scale;
        double alpha;
    };
    const float small = std::pow(0.25f, 0.2f);
    // y shrinks as the word rises: it starts 75 above the cell's 360, at 285, and climbs another
    // 75 by 1.4 s. The fifth root makes the climb steep at first: at 0.5 s, (0.5 / 1.4)^0.2 is
    // about 0.814, so y is already near 224.
    const row_t rows[] = {
        {0.0, 285.0f, small, 0.0},
        {0.5, 360.0f - 75.0f - 75.0f * std::pow(0.5f / 1.4f, 0.2f), std::pow(0.875f, 0.2f), 1.0},
        {1.4, 210.0f, 1.0f, 1.0},
        {2.25, 210.0f, 1.0f, 1.0},
        {2.375, 210.0f, 1.0f, 0.5},
    };
    double t = 0.0;
    for (const row_t& r : rows) {
        // Rows hold absolute times while Step takes a difference; the row at 0 takes no step and
        // so checks the state the maker leaves.
        if (r.until > t) {
            Step(r.until - t);
            t = r.until;
        }
        // The lock lasts for one pass of the loop; a reference kept longer would hold the image
        // and fail the last check.
        auto box = image.lock();
        ASSERT_TRUE(box) << r.until;
        EXPECT_NEAR(box->position.x, 640.0f, 1e-3) << r.until;
        EXPECT_NEAR(box->position.y, r.y, 1e-3) << r.until;
        EXPECT_NEAR(box->scale.x, r.scale, 1e-5) << r.until;
        EXPECT_NEAR(box->alpha, r.alpha, 1e-6) << r.until;
    }
    Step(0.2, false);  // a paused step changes nothing
    EXPECT_FALSE(weak.expired());
    // Alpha halves in the 0.125 s after 2.25, which puts the end near 2.5; this step reaches
    // 2.575. Had the paused 0.2 counted, the pop-up would already have been gone at the check
    // above.
    Step(0.2);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(image.expired());
}

TEST_F(Popups, ExclamationPopsUpDipsSettlesAndSoundsOnce) {
    auto pop = Interface::make_pop_exclamation(*core, {5, 4});
    std::weak_ptr<Interface::pop_exclamation_t> weak = pop;
    std::weak_ptr<widget::image_box_t> image = pop->image;
    pop.reset();
    // The sound is recorded before any Step, so making the pop-up plays it; the size check at the
    // end shows that later steps add none.
    EXPECT_EQ(shell.sounds, std::vector<std::string>{"sc701@1.000000"});
    struct row_t {
        double at;
        double k, alpha;
    };
    // k is the share of the full height. At 0.05 s a third of the 0.15 s climb from 0.05 to 1 is
    // done: 0.05 + 0.95 / 3, about 0.367. Only scale.y follows it, so the image stretches upright
    // while its width stays at 0.25.
    const row_t rows[] = {{0.0, 0.05, 0.0}, {0.05, 0.05 + 0.95 / 3, 0.5},
                          {0.15, 1.0, 1.0}, {0.25, 0.95, 1.0},
                          {0.35, 1.0, 1.0}, {0.95, 1.0, 0.5}};
    double t = 0.0;
    for (const row_t& r : rows) {
        if (r.at > t) Step(r.at - t);
        t = r.at;
        auto box = image.lock();
        ASSERT_TRUE(box) << r.at;
        EXPECT_NEAR(box->position.y, 260.0f, 1e-3) << r.at;
        EXPECT_FLOAT_EQ(box->scale.x, 0.25f) << r.at;
        EXPECT_NEAR(box->scale.y, 0.25 * r.k, 1e-5) << r.at;
        EXPECT_NEAR(box->alpha, r.alpha, 1e-6) << r.at;
    }
    Step(0.05);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(image.expired());
    EXPECT_EQ(shell.sounds.size(), 1u);
}

TEST_F(Popups, ACellWithoutCoordinatesDrawsNowhere) {
    auto pop = Interface::make_pop_exclamation(*core, {INT32_MIN, INT32_MIN});
    // NaN compares unequal even to itself, so the check needs isnan. The pop-up and its image are
    // still made for such a cell.
    EXPECT_TRUE(std::isnan(pop->image->position.x));
    pop->suicide();
}

// ---- the arrow ------------------------------------------------------------------------------------

bool Finite(const Interface::arrow_t& a) {
    // An arrow without vertices passes as finite, so emptiness has to be checked separately.
    for (const auto& v : a.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    return true;
}

// A camera looking down the slope of the floor, as the dungeon screen's.
core::has_3d_t::implement_t::projection_t SceneProjection(float width, float height) {
    d3d::Matrix view, projection;
    const d3d::Vector3 eye{0, 60, -60}, at{0, 0, 0}, up{0, 1, 0};
    d3d::MatrixLookAtLH(&view, eye, at, up);
    d3d::MatrixPerspectiveFovLH(&projection, 0.7f, width / height, 1.0f, 500.0f);
    core::has_3d_t::implement_t::projection_t p;
    // Direct3D's row vectors meet the left matrix first, so view must precede projection; swapped,
    // points would be projected before reaching camera space.
    d3d::MatrixMultiply(&p.view_projection, view, projection);
    p.viewport = {0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f};
    p.projection_known = true;
    return p;
}

TEST_F(Popups, ArrowRibbonHeadAndOutline) {
    const auto view = SceneProjection(1280, 720);
    struct row_t {
        const char* what;
        d3d::Vector3 from, to;
        int32_t head_start;
    };
    // The lengths are 80, 5 and 5; the falling arrow drops 4 over a run of 3, so only its slope
    // sets it apart from the short flat one.
    const row_t rows[] = {
        // A flat long arrow: a head of one sample.
        {"flat long", {-40, 0, 0}, {40, 0, 0}, 29},
        // A short arrow has a longer head; of two as long, the one ending far below its
        // start has the shorter head.
        {"short flat", {0, 0, 0}, {5, 0, 0}, 20},
        {"short falling", {0, 4, 0}, {3, 0, 0}, 21},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.what);
        const Interface::arrow_t a(0xFFFF0000u, r.from, r.to, 3.0f, view, 1.0f);
        EXPECT_EQ(a.head_start, r.head_start);
        ASSERT_EQ(a.vertices.size(), 64u);  // 31 samples and the head's base, two points each
        // The 32 point pairs bound 31 quads of two triangles, 186 indices in all; each quad
        // repeats the pattern of the one before with 2 added.
        EXPECT_EQ(a.indices.size(), 31u * 6u);
        EXPECT_EQ(std::vector<uint16_t>(a.indices.begin(), a.indices.begin() + 12),
                  (std::vector<uint16_t>{0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5}));
        // The ribbon halves the alpha, 0xFF to 0x7F, and keeps the red; the outline keeps the
        // alpha and halves the red.
        for (const auto& v : a.vertices) EXPECT_EQ(v.colour, 0x7FFF0000u);
        EXPECT_EQ(a.outline_colour, 0xFF7F0000u);
        EXPECT_TRUE(Finite(a));
        ASSERT_EQ(a.outline.size(), 65u);
        EXPECT_EQ(a.outline.front().x, a.outline.back().x);
        EXPECT_EQ(a.outline.front().z, a.outline.back().z);
        EXPECT_EQ(a.layer, 7);
    }
    // Coinciding points: nothing to draw, and no NaN anywhere.
    const Interface::arrow_t none(0xFFFF0000u, {1, 2, 3}, {1, 2, 3}, 3.0f, view, 1.0f);
    EXPECT_TRUE(none.vertices.empty());
    EXPECT_TRUE(none.indices.empty());
    EXPECT_TRUE(none.outline.empty());
    // Before the scene's first view: no width to measure, nothing drawn.
    const Interface::arrow_t unseen(0xFFFF0000u, {0, 0, 0}, {20, 0, 0}, 3.0f, {}, 1.0f);
    EXPECT_TRUE(unseen.vertices.empty());
}

TEST_F(Popups, ArrowIsDrawnWhileItsCallerHoldsIt) {
    auto arrow = facade->make_arrow({0, 0, 0}, {20, 0, 0}, 2.0f);
    ASSERT_TRUE(arrow);
    // After the reset this address serves only as a key to look up; the test never dereferences
    // it.
    const Interface::arrow_t* raw = arrow.get();
    EXPECT_TRUE(layer3d->layer().holds_rendered(raw));
    arrow.reset();
    auto other = facade->make_arrow({0, 0, 0}, {0, 0, 20}, 2.0f);  // prunes the expired entry
    EXPECT_FALSE(layer3d->layer().holds_rendered(raw));
}

// The arrow on the device over a cleared depth buffer.
class ArrowDrawing : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        width_ = 160;
        height_ = 96;
        GraphicsTest::SetUp();
    }
};

TEST_F(ArrowDrawing, RedRibbonWithHeadAndOutline) {
    const auto view = SceneProjection(static_cast<float>(width_), static_cast<float>(height_));
    const Interface::arrow_t arrow(0xFFFF0000u, {-30, 5, 10}, {25, 0, -5}, 12.0f, view, 0.5f);
    d3d::Matrix identity = d3d::Matrix::Identity();
    // The view slot stays identity because the matrix set as projection already contains the
    // camera; setting the view here as well would apply it twice.
    device()->SetTransform(d3d::ts::kView, identity);
    device()->SetTransform(d3d::ts::kProjection, view.view_projection);
    device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF304050u, 1.0f, 0);
    device()->BeginScene();
    const_cast<Interface::arrow_t&>(arrow).render();
    device()->EndScene();
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "direction_arrow.png", 24, 40));
}

}  // namespace
}  // namespace quenlow::battle_testing
