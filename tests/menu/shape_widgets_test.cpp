// The shape widgets: setters that change nothing leave the counters alone; gauge and
// gradation geometry; the pixel rectangle of frame boxes under a scaled context;
// the balloon box's backdrop; and lines, boxes, a gauge, a gradation, a frame box and a
// balloon box drawn on the device against a golden picture.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/balloon.h"
#include "menu/draw/group.h"
#include "menu/frame_appearance.h"
#include "menu/widget/line.h"
#include "menu/widget/shapes.h"
#include "tests/graphics/golden.h"
#include "tests/menu/menu_fixture.h"

namespace menu_test {
namespace shape_widgets_test {

using namespace quenlow;
using widget::rect_t;

// The identity matrix keeps local and screen coordinates equal, so tests using this context alone
// can state their expected numbers directly in the widget's own rectangle.
draw::context_t root_context() {
    draw::context_t c;
    c.matrix = draw::identity_matrix();
    return c;
}

TEST(ShapeWidgets, SettersBumpTheirCounterOnlyOnChange) {
    widget::solid_gauge_t gauge({0, 0, 100, 10}, widget::dir_right, 0xFFFFFFFFu, 1.0);
    // Counts are taken after construction and compared as differences, so whatever the constructor
    // did to them does not matter.
    const auto layout = gauge.layout_counter, content = gauge.content_counter, color = gauge.color_counter;
    // The first call shrinks the width from 100 to 50 and counts once; the chained second call
    // passes an equal rectangle and adds nothing.
    gauge.set_rect({0, 0, 50, 10})->set_rect({0, 0, 50, 10});
    // Only the first set_value counts: the second repeats 0.5, and 0 to 1 is the range the gauge
    // already has.
    gauge.set_value(0.5)->set_value(0.5)->set_range(0, 1);
    // Colour and alpha share one counter. The new colour adds one, alpha 1.0 equals the
    // constructor's value, the first 0.5 adds one and its repeat none, giving the 2 expected
    // below.
    gauge.set_color(0xFF00FF00u)->set_alpha(1.0)->set_alpha(0.5)->set_alpha(0.5);
    EXPECT_EQ(gauge.layout_counter, layout + 1);
    EXPECT_EQ(gauge.content_counter, content + 1);
    EXPECT_EQ(gauge.color_counter, color + 2);
}

// The filled part starts at the edge opposite the direction: a quarter of width 100 covers 0 to 25
// going right but 75 to 100 going left. Values outside the range are clamped. At nothing filled,
// the whole quad collapses to zeros, its height included, rather than keeping a bottom of 10.
TEST(ShapeWidgets, GaugeFillsTowardItsDirection) {
    struct case_t {
        double value, minimum, maximum;
        widget::directional_t dir;
        rect_t expect;  // the quad's extent
    } cases[] = {
        {0.25, 0, 1, widget::dir_right, {0, 0, 25, 10}}, {0.25, 0, 1, widget::dir_left, {75, 0, 100, 10}},
        {0.5, 0, 1, widget::dir_up, {0, 5, 100, 10}},    {0.5, 0, 1, widget::dir_down, {0, 0, 100, 5}},
        {-1, 0, 1, widget::dir_right, {0, 0, 0, 0}},     {2, 0, 1, widget::dir_right, {0, 0, 100, 10}},
        {7, 3, 3, widget::dir_right, {0, 0, 100, 10}},  // an empty range shows full
    };
    const draw::context_t c = root_context();
    for (const case_t& k : cases) {
        widget::solid_gauge_t gauge({0, 0, 100, 10}, k.dir, 0xFFFFFFFFu, 1.0);
        gauge.set_range(k.minimum, k.maximum)->set_value(k.value);
        gauge.prepare(c);
        // Corners 0 and 2 are the top left and bottom right, which gives the extent; the checks on
        // corners 1 and 3 then pin the winding, top right before bottom left.
        const rect_t got{gauge.corners[0].x, gauge.corners[0].y, gauge.corners[2].x, gauge.corners[2].y};
        EXPECT_EQ(got, k.expect) << "value " << k.value << " direction " << k.dir;
        EXPECT_EQ(gauge.corners[1].x, got.right);
        EXPECT_EQ(gauge.corners[3].y, got.bottom);
    }
}

// The band is measured inwards from the edge the direction names: 10 from the right edge of a 50
// wide box cuts at 40, and 10 from the bottom of a 100 high one cuts at 90. NAN means the full
// extent, and a band of 500 stops at the far edge.
TEST(ShapeWidgets, GradationBandIsCutAndClamped) {
    const draw::context_t c = root_context();
    struct case_t {
        widget::directional_t dir;
        rect_t r;
        float band;
        float cut;  // the P0 coordinate the band ends at
    } cases[] = {
        {widget::dir_up, {0, 0, 50, 100}, NAN, 100}, {widget::dir_up, {0, 0, 50, 100}, 10, 10},
        {widget::dir_up, {0, 0, 50, 100}, 500, 100}, {widget::dir_right, {0, 0, 50, 100}, 10, 40},
        {widget::dir_down, {0, 0, 50, 100}, 10, 90}, {widget::dir_left, {0, 0, 50, 100}, NAN, 50},
        {widget::dir_up, {0, 100, 50, 0}, 10, 90},  // reversed: the band runs the other way
    };
    for (const case_t& k : cases) {
        widget::gradation_box_t box(k.r, k.dir, 0xFF000000u, 0xFFFFFFFFu, 1.0, k.band);
        box.prepare(c);
        const bool vertical = k.dir == widget::dir_up || k.dir == widget::dir_down;
        // Points 0 and 3 both lie on the cut, so they must agree along the gradation's axis, which
        // is y for up and down and x otherwise.
        EXPECT_EQ(vertical ? box.positions[0].y : box.positions[0].x, k.cut) << "direction " << k.dir;
        EXPECT_EQ(vertical ? box.positions[3].y : box.positions[3].x, k.cut);
    }
}

TEST(ShapeWidgets, FrameBoxTakesThePixelRectangleOfAScaledContext) {
    widget::frame_box_t box({0, 0, 101, 50});
    draw::context_t c = root_context();
    platform::d3d::Matrix m;
    platform::d3d::MatrixScaling(&m, 1.5f, 1.5f, 1.0f);
    // Row 3 holds the translation, applied after the scale, so the box's origin lands on exactly
    // 10, 20 instead of being scaled to 15, 30.
    m.m[3][0] = 10;
    m.m[3][1] = 20;
    c.matrix = std::make_shared<platform::d3d::Matrix>(m);
    box.prepare(c);
    EXPECT_EQ(box.pixels.width, 152);  // 151.5 rounds to even
    EXPECT_EQ(box.pixels.height, 75);
    EXPECT_EQ(box.pixels.x, 10);
    EXPECT_EQ(box.pixels.y, 20);
    // The appearance is sized in device pixels, not with the unscaled width of 101.
    EXPECT_EQ(box.appearance->size.width, 152);
    // A new translation alone rebuilds the rectangle.
    m.m[3][0] = 30;
    // Rectangle and scale are unchanged here, so a box that only watched those would still report
    // x as 10.
    c.matrix = std::make_shared<platform::d3d::Matrix>(m);
    box.prepare(c);
    EXPECT_EQ(box.pixels.x, 30);
}

class ShapeWidgetsOnDevice : public MenuDeviceTest {
protected:
    // The size is assigned before the base set-up runs, so that anything it derives from these
    // members sees 96 by 64.
    void SetUp() override {
        width_ = 96;
        height_ = 64;
        MenuDeviceTest::SetUp();
    }
};

TEST_F(ShapeWidgetsOnDevice, BalloonBoxBackdropIsReleasedWhenSwitchedOff) {
    widget::balloon_box_t box({10, 10, 50, 30});
    ASSERT_TRUE(box.balloon);
    box.set_backdrop(true);
    box.prepare(root_context());
    // The anchor is the centre of the rectangle: (10 + 50) / 2 = 30 and (10 + 30) / 2 = 20. The
    // backdrop is laid out around that point, and its left edge of -2 shows that it is not clipped
    // to the screen.
    EXPECT_EQ(box.balloon->anchor_x, 30);
    EXPECT_EQ(box.balloon->anchor_y, 20);
    EXPECT_EQ(box.backdrop_rect[0], 30 - 32);
    EXPECT_EQ(box.backdrop_rect[3], 20 + 22);
    BeginFrame(0xFF000000u);
    box.draw(root_context());
    EndFrame();
    EXPECT_TRUE(box.backdrop);
    EXPECT_TRUE(box.balloon->flags & CBalloon::kHidden);
    // No prepare or draw follows, so the setter itself has to let go of the backdrop.
    box.set_backdrop(false);
    EXPECT_FALSE(box.backdrop);
}

TEST_F(ShapeWidgetsOnDevice, ShapesDrawnInAGroup) {
    auto group = std::make_shared<draw::has_children_t>();
    // The offset moves every child by 2, 2, so the pixels read back below are the local
    // coordinates plus 2.
    group->bone = draw::make_offset_matrix(2, 2);
    auto box = group->add(std::make_shared<widget::solid_box_t>(rect_t{0, 0, 20, 12}, 0xFFE04040u, 1.0));
    // Overlaps the first box from 10, 6 to 20, 12 at half alpha, which puts blending over another
    // shape into the picture.
    auto half = group->add(std::make_shared<widget::solid_box_t>(rect_t{10, 6, 30, 18}, 0xFF4040E0u, 0.5));
    auto gauge = group->add(
        std::make_shared<widget::solid_gauge_t>(rect_t{0, 22, 40, 28}, widget::dir_right, 0xFF40E040u, 1.0));
    // Fills 30 of the 40 units, so the bar ends at x 32 on screen.
    gauge->set_value(0.75);
    auto fade = group->add(std::make_shared<widget::gradation_box_t>(rect_t{0, 32, 40, 58}, widget::dir_up,
                                                                     0xFF202020u, 0xFFFFFF00u, 1.0, 12.0f));
    auto frame = group->add(std::make_shared<widget::frame_box_t>(rect_t{50, 6, 90, 26}));
    auto balloon = group->add(std::make_shared<widget::balloon_box_t>(rect_t{56, 40, 80, 50}));
    auto slant = group->add(widget::line_segment_t::make({44, 2}, {54, 58}, 0xFFFFFFFFu, 2.0f, 1.0));
    // Alpha 0 draws nothing over the box.
    auto hidden = group->add(widget::line_segment_t::make({0, 4}, {20, 4}, 0xFF00FFFFu, 3.0f, 0.0));
    const draw::context_t root = root_context();
    group->prepare(root);
    BeginFrame(0xFF305030u);
    group->draw(root);
    const d3d::ArgbImage image = EndFrame();
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "shape_widgets.png", 8, 20));
    // Screen pixel 10, 6 is local 8, 4: inside the first box, clear of the half transparent one,
    // and on the path of the alpha 0 line, whose cyan would show here if it drew. The mask drops
    // the alpha byte.
    EXPECT_EQ(image.pixels[6 * image.width + 10] & 0xFFFFFFu, 0xE04040u);
    // The line runs from 46, 4 to 56, 60 on screen, so 51, 32 is its midpoint. The red byte is
    // tested because white raises it far above the background's 0x30, and a lower bound leaves
    // room for softened edges.
    EXPECT_GE((image.pixels[32 * image.width + 51] >> 16) & 0xFF, 0xC0u);  // the slanted line
    // The balloon drew once here and stays out of the frame's balloon pass.
    EXPECT_TRUE(balloon->balloon->flags & CBalloon::kHidden);
}

}  // namespace
}  // namespace menu_test
