// The marks on the 3D floor: drawn on the real device through a battle-like scene
// core (golden image), the floor's weak caches, and the point lists behind them.
#include "battle/stratum/grid_marks.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "battle/stratum/floor.h"
#include "battle/stratum/piece_field.h"
#include "battle/stratum/rogue_generators.h"
#include "engine/core.h"
#include "engine/has_3d.h"
#include "engine/process.h"
#include "graphics/draw_device_impl.h"
#include "tests/battle/drawn_map.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace quenlow {
namespace grid_marks_test {

using battle_testing::TwoRooms;
using stratum::both_edge_t;
using stratum::cell_t;
using stratum::grid_no;
namespace impl = stratum::implement_t;

class scene_t : public core::core_t, public core::has_3d_t {
public:
    explicit scene_t(const std::shared_ptr<core::core_t>& self) : core::core_t(self, this) {}
    using core::core_t::attach;
    using core::core_t::draw;
};

// A dark floor plane over the map at y = 0 (writes depth), with a raised block over
// cell (5, 3) so that a mark behind it shows the faint pass.
struct plane_map_t : core::field_map_i {
    void advance(double) override {}
    void draw(const stage_callback_t& at_stage) override {
        struct vertex_t {
            float x, y, z;
            uint32_t colour;
        };
        d3d::Device* device = D3DDevice();
        device->SetRenderState(d3d::rs::kLighting, 0);
        device->SetRenderState(d3d::rs::kCullMode, d3d::cull::kNone);
        device->SetRenderState(d3d::rs::kZEnable, 1);
        device->SetRenderState(d3d::rs::kZWriteEnable, 1);
        device->SetFVF(d3d::fvf::kXyz | d3d::fvf::kDiffuse);
        device->SetTexture(0, nullptr);
        const uint32_t ground = 0xFF303830u, block = 0xFF806040u;
        const vertex_t quads[] = {
            {-40, 0, -20, ground},
            {-40, 0, 20, ground},
            {40, 0, 20, ground},
            {40, 0, -20, ground},
            // A tall wall face across the middle of cell (5, 3), facing the eye.
            {-5, 0, -7.5f, block},
            {-5, 20, -7.5f, block},
            {0, 20, -7.5f, block},
            {0, 0, -7.5f, block},
        };
        for (int q = 0; q < 2; ++q) {
            const vertex_t v[6] = {quads[4 * q], quads[4 * q + 1], quads[4 * q + 2],
                                   quads[4 * q], quads[4 * q + 2], quads[4 * q + 3]};
            device->DrawPrimitiveUP(d3d::Primitive::TriangleList, 2, v, sizeof(vertex_t));
        }
        at_stage(1, 0);
        at_stage(15, 0);
    }
    std::vector<animation_failure_t> start_animations() override { return {}; }
    void release_objects() override {}
};

class GridMarksTest : public graphics_test::GraphicsTest {
protected:
    GridMarksTest() {
        width_ = 160;
        height_ = 96;
    }
    void SetUp() override {
        GraphicsTest::SetUp();
        graphic::install_draw_device();
        core::reset_registry();
        core::reset_design_space();
        saved_ = {stratum::grid_width, stratum::grid_height, static_cast<int32_t>(stratum::grid_cell_count)};
        // The frame's picture: a soft white border, opaque at the rim.
        std::vector<uint32_t> frame(16 * 16);
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const uint32_t rim = std::min(std::min(x, 15 - x), std::min(y, 15 - y));
                frame[y * 16 + x] = rim < 2 ? 0xFFFFFFFFu : rim < 4 ? 0x60FFFFFFu : 0x00FFFFFFu;
            }
        WritePicture("battle/waku02b", 16, 16, frame);

        scene_ = make_pre_shared<scene_t>();
        scene_->attach();
        ASSERT_TRUE(scene_->layer().load_field(std::make_shared<plane_map_t>(), [&](auto&, auto& d) {
            d.camera.at = {0, 0, 0};
            d.camera.pitch = 0.9f;
            d.camera.distance = 70.0f;
            d.perspective = {0.9f, 160.0f / 96.0f, 1.0f, 500.0f};
            d.object_stage = 1;
            return true;
        }));
        ASSERT_TRUE(holder_.create({}, scene_.get(), scene_.get(), TwoRooms()));
    }
    void TearDown() override {
        holder_.release();
        scene_.reset();
        graphic::remove_draw_device();
        core::reset_design_space();
        stratum::grid_width = saved_[0];
        stratum::grid_height = saved_[1];
        stratum::grid_cell_count = static_cast<uint32_t>(saved_[2]);
        GraphicsTest::TearDown();
    }
    d3d::ArgbImage Frame() {
        device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF000000u, 1.0f, 0);
        EXPECT_EQ(device()->BeginScene(), S_OK);
        scene_->draw(&process_);
        EXPECT_EQ(device()->EndScene(), S_OK);
        return BackBuffer();
    }
    static grid_no G(int32_t x, int32_t y) { return stratum::cell_to_grid_no({x, y}); }

    CProcess process_{"Battle"};
    std::shared_ptr<scene_t> scene_;
    stratum::floor_holder_t holder_;
    std::array<int32_t, 3> saved_{};
};

TEST_F(GridMarksTest, TheSameFloorDrawsTheSameMarks) {
    stratum::floor_t& floor = *holder_.floor;
    const d3d::ArgbImage empty = Frame();
    auto grid = floor.grid_lines();
    auto outline = floor.grid_outline({G(1, 1), G(2, 1), G(1, 2)}, 0xFFFF2020u);
    auto boxes = floor.grid_boxes({G(9, 2), G(10, 2), G(9, 3)}, 0xFF2060FFu);
    auto ray = floor.grid_ray({5, 1}, 4, 0xFF20FF20u);  // down the branch, behind the wall face
    auto frame = floor.grid_frame({{1, 1}, {3, 4}});
    const d3d::ArgbImage marked = Frame();
    EXPECT_TRUE(graphics_test::MatchesGolden(marked, "grid_marks.png", 12, 40));
    EXPECT_NE(marked.pixels, empty.pixels);
    // Drawn again, the same picture (the projection is made once per frame).
    EXPECT_TRUE(graphics_test::MatchesGolden(Frame(), "grid_marks.png", 12, 40));

    // Released marks leave the picture.
    grid.reset();
    outline.reset();
    boxes.reset();
    ray.reset();
    frame.reset();
    EXPECT_EQ(Frame().pixels, empty.pixels);
}

TEST_F(GridMarksTest, BoxesPulseWithTheLayerAndHiddenPartsStayFaint) {
    stratum::floor_t& floor = *holder_.floor;
    auto boxes = floor.grid_boxes({G(9, 2)}, 0xFFFFFFFFu);
    Frame();
    EXPECT_EQ(boxes->kept_quads(), 1u);
    // A quarter period: |cos(pi / 2)| is about 0; the box fades out.
    inputter::state_t state;
    state.step = 3.14159265 / 4.0;
    boxes->drawer(0).advance(state);
    boxes->drawer(1).advance(state);
    EXPECT_LT(boxes->drawer(0).factor, 1e-6f);
    const d3d::ArgbImage faded = Frame();
    boxes.reset();
    EXPECT_EQ(faded.pixels, Frame().pixels);

    // The ray behind the wall face: the deep pass is hidden there, the faint pass
    // is not (64/255 of the green).
    auto ray = floor.grid_ray({5, 1}, 4, 0xFF00FF00u);
    EXPECT_EQ(ray->kept_primitives(), 0u);  // not projected before the first frame
    const d3d::ArgbImage image = Frame();
    EXPECT_EQ(ray->kept_primitives(), 2u);  // (5, 2) and (5, 3)
    uint32_t faint = 0, bright = 0;
    for (uint32_t px : image.pixels) {
        const uint32_t g = (px >> 8) & 0xFF, r = (px >> 16) & 0xFF;
        if (g > r + 100) ++bright;
        if (g > r + 8 && g < r + 60) ++faint;
    }
    EXPECT_GT(bright, 0u);
    EXPECT_GT(faint, 0u);
}

TEST_F(GridMarksTest, TheCachesAnswerTheLiveMarkAndForgetReleasedOnes) {
    stratum::floor_t& floor = *holder_.floor;
    auto a = floor.grid_outline({G(1, 1)}, 0xFFFF0000u);
    EXPECT_EQ(floor.grid_outline({G(1, 1)}, 0xFFFF0000u), a);
    EXPECT_NE(floor.grid_outline({G(1, 1)}, 0xFF00FF00u), a);  // another colour
    EXPECT_NE(floor.grid_outline({G(2, 1)}, 0xFFFF0000u), a);  // other cells
    const impl::raw_grid_pts_t* first = a.get();
    a.reset();
    auto b = floor.grid_outline({G(1, 1)}, 0xFFFF0000u);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(floor.grid_outline({G(1, 1)}, 0xFFFF0000u), b);
    (void)first;

    auto grid = floor.grid_lines();
    EXPECT_EQ(floor.grid_lines(), grid);
    auto other_grid_points = grid->points();
    grid.reset();
    EXPECT_EQ(floor.grid_lines()->points(), other_grid_points);  // the floor's segments are shared

    auto boxes = floor.grid_boxes({G(1, 1), G(2, 1)}, 1u);
    EXPECT_EQ(floor.grid_boxes({G(1, 1), G(2, 1)}, 1u), boxes);
    auto ray = floor.grid_ray({3, 2}, 2, 7u);
    EXPECT_EQ(floor.grid_ray({3, 2}, 2, 7u), ray);
    EXPECT_NE(floor.grid_ray({3, 2}, 6, 7u), ray);
    auto lines = floor.grid_area_dir({{1, 1}, {3, 4}}, 0);
    EXPECT_EQ(floor.grid_area_dir({{1, 1}, {3, 4}}, 0), lines);
    auto diagonals = floor.grid_diagonals({5, 2});
    EXPECT_EQ(floor.grid_diagonals({5, 2}), diagonals);
    auto frame = floor.grid_frame({{1, 1}, {3, 4}});
    EXPECT_EQ(floor.grid_frame({{1, 1}, {3, 4}}), frame);
    frame.reset();
    floor.grid_frame({{9, 1}, {11, 4}});  // a miss sweeps the expired entry
    EXPECT_EQ(floor.marks->frames.size(), 1u);
}

// The sample game's "cave" pieces laid out by the field model and drawn under the
// grid, through the piece field the 3D layer draws.
TEST_F(GridMarksTest, TheSampleFloorPiecesDrawUnderTheGrid) {
    const std::string game = std::string(QUENLOW_GRAPHICS_FIXTURES) + "/../../../game/";
    for (const char* name : {"05a", "05b", "01a", "02a", "03a", "04a", "06a", "07a", "08a", "09a", "14a"}) {
        const std::string relative = std::string("mesh/map/cave/cave_") + name + ".x";
        std::ifstream in(game + relative, std::ios::binary);
        ASSERT_TRUE(in) << relative;
        sandbox_.WriteFile("program/" + relative, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // The pool tile's water picture.
    std::ifstream water(game + "mesh/map/cave/cave_pool.png", std::ios::binary);
    ASSERT_TRUE(water);
    sandbox_.WriteFile("program/mesh/map/cave/cave_pool.png",
                       std::string(std::istreambuf_iterator<char>(water), {}));
    holder_.release();
    ASSERT_TRUE(holder_.create({}, scene_.get(), scene_.get(), ROGUE::CreateOpenMap{5, 3}));  // 9 x 8 cells
    // No description text: the fallback view, and the result says so.
    EXPECT_FALSE(stratum::show_floor_field(*scene_, *holder_.floor, {7, 8, 9, 10}, 0, "cave"));
    auto field = std::dynamic_pointer_cast<stratum::piece_field_t>(scene_->layer().field);
    ASSERT_TRUE(field);
    EXPECT_GT(field->model_count(), 9u * 8u);
    EXPECT_FLOAT_EQ(scene_->layer().view.camera.distance, 70.0f);
    auto grid = holder_.floor->grid_lines();
    EXPECT_TRUE(graphics_test::MatchesGolden(Frame(), "floor_field.png", 12, 40));
}

// Point lists, without drawing.
TEST_F(GridMarksTest, PointListsFollowTheFloorCells) {
    const stratum::floor_t& floor = *holder_.floor;
    // The grid: for every floor cell its right and bottom borders, its left border
    // when the left neighbour is no floor and its top border when the cell above is not.
    const impl::points_t segments = impl::floor_grid_segments(floor);
    int32_t floor_cells = 0, left = 0, top = 0;
    for (int32_t y = 0; y < floor.height; ++y)
        for (int32_t x = 0; x < floor.width; ++x) {
            const auto* c = floor.map->cell_at(x, y);
            if (!c->floor) continue;
            ++floor_cells;
            left += !floor.map->cell_at(x - 1, y)->floor;
            top += !floor.map->cell_at(x, y - 1)->floor;
        }
    EXPECT_EQ(segments.size(), static_cast<size_t>(2 * (2 * floor_cells + left + top)));
    for (const auto& p : segments) EXPECT_EQ(p.y, 0.2f);

    // A straight line: from one past the start while the cells are floor.
    EXPECT_EQ(impl::ray_squares(floor, {3, 2}, 2).size(), 7u * 5u);  // (4, 2) .. (10, 2)
    const impl::points_t ray = impl::ray_squares(floor, {3, 2}, 2);
    const stratum::world3_t first = stratum::cell_to_world3({4, 2});
    EXPECT_FLOAT_EQ(ray[0].x, first.x - 2.0f);
    EXPECT_FLOAT_EQ(ray[0].z, first.z - 2.0f);
    EXPECT_EQ(ray[4].x, ray[0].x);  // closed
    // Into a wall, with no direction, or from an unset cell: one primitive of NaN.
    for (const auto& [start, d] :
         {std::pair{cell_t{3, 2}, 0}, std::pair{cell_t{3, 2}, 8}, std::pair{cell_t{3, 2}, -1},
          std::pair{cell_t{stratum::kUnsetCoord, 2}, 2}}) {
        const impl::points_t none = impl::ray_squares(floor, start, d);
        ASSERT_EQ(none.size(), 5u);
        EXPECT_TRUE(std::isnan(none[0].x));
    }

    // Lines leaving an area: one per edge cell for an axis direction, one from the
    // corner for a diagonal.
    const both_edge_t area{{1, 1}, {3, 4}};
    EXPECT_EQ(impl::grid_dir_t(floor, area, 0, {}).lines.size(), 2u);
    EXPECT_EQ(impl::grid_dir_t(floor, area, 2, {}).lines.size(), 3u);
    const impl::grid_dir_t right(floor, area, 2, {});
    EXPECT_EQ(right.lines[1]->start, (cell_t{2, 2}));
    EXPECT_EQ(impl::grid_dir_t(floor, area, 3, {}).lines[0]->start, (cell_t{2, 3}));
    EXPECT_TRUE(impl::grid_dir_t(floor, area, 9, {}).lines.empty());
    EXPECT_EQ(impl::grid_oblique_t(floor, {5, 2}, {}).lines.size(), 4u);

    // The frame's quads: the shadow band grown by 0.575 cells on the floor, the raised
    // band by 0.7 at height 2.
    const impl::grid_enclosed_t enclosed(area, {});
    const stratum::world3_t corner = stratum::grid_to_world3({1.0f - 0.575f, 3.0f + 0.575f}, 0.2f);
    EXPECT_FLOAT_EQ(enclosed.vertices[0].x, corner.x);
    EXPECT_FLOAT_EQ(enclosed.vertices[0].z, corner.z);
    EXPECT_EQ(enclosed.vertices[0].colour, 0x80000000u);
    EXPECT_EQ(enclosed.vertices[6].colour, 0xC0FFFFFFu);
    EXPECT_FLOAT_EQ(enclosed.vertices[6].y, 2.0f);
    EXPECT_EQ(enclosed.vertices[10].u, 1.0f);
    EXPECT_EQ(enclosed.vertices[10].v, 1.0f);

    EXPECT_EQ(impl::pass_colour(0xFFFF8000u, 191), 0xBFFF8000u);
    EXPECT_EQ(impl::pass_colour(0x80FFFFFFu, 64), 0x20FFFFFFu);
}

}  // namespace grid_marks_test
}  // namespace quenlow
