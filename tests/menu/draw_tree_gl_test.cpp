// A scene core draws a small tree on the real device (headless OpenGL) and the
// pixels are read back: the design-space transform, group offsets, priorities and
// the clear all reach the back buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core.h"
#include "graphics/d3d_app.h"
#include "menu/draw/group.h"
#include "menu/draw/helpers.h"
#include "platform/d3d/image.h"

namespace quenlow {
namespace draw_tree_gl_test {

namespace d3d = platform::d3d;

// A filled rectangle in node space, drawn as pre-transformed vertices the way widgets do.
class rect_t : public draw::has_bone_t {
public:
    rect_t(draw::priority_id priority, float x0, float y0, float x1, float y1, uint32_t color)
        : draw::has_bone_t(priority, 0.0f), x0_(x0), y0_(y0), x1_(x1), y1_(y1), color_(color) {}

protected:
    void draw_local(const draw::context_t& c, const draw::context_t&) override {
        const uint32_t color = graphic::scale_alpha(c, color_, 1.0);
        if ((color >> 24) == 0) return;
        const d3d::Vector2 corners[4] = {{x0_, y0_}, {x1_, y0_}, {x0_, y1_}, {x1_, y1_}};
        graphic::flat_vertex_t v[4];
        for (int i = 0; i < 4; ++i) {
            d3d::Vector2 p = graphic::transform_point(c, corners[i]);
            if (c.point) {
                p.x = std::nearbyint(p.x);
                p.y = std::nearbyint(p.y);
            }
            v[i] = {p.x, p.y, 0.0f, 1.0f, color};
        }
        graphic::half_pixel_offset(v, 4);
        D3DDevice()->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, v, sizeof(graphic::flat_vertex_t));
    }

private:
    float x0_, y0_, x1_, y1_;
    uint32_t color_;
};

class DrawTreeOnDevice : public ::testing::Test {
protected:
    static constexpr uint32_t kWidth = 64, kHeight = 36;  // a twentieth of the design space

    void SetUp() override {
        g_d3d_app = D3DApplication::Create();
        ASSERT_TRUE(g_d3d_app) << "no video: is SDL_VIDEODRIVER=offscreen set?";
        d3d::PresentParameters p = g_present_template;
        p.back_buffer_width = kWidth;
        p.back_buffer_height = kHeight;
        ASSERT_EQ(g_d3d_app->SetDevice(&p, d3d::DeviceType::Hal), S_OK);
        core::reset_design_space();
    }
    void TearDown() override {
        core::reset_design_space();
        g_d3d_app.reset();
    }
    d3d::ArgbImage frame(core::core_t& core, CProcess& process) {
        EXPECT_EQ(D3DDevice()->BeginScene(), S_OK);
        core.draw(&process);
        EXPECT_EQ(D3DDevice()->EndScene(), S_OK);
        std::shared_ptr<d3d::Surface> back;
        EXPECT_EQ(D3DDevice()->GetBackBuffer(0, 0, &back), S_OK);
        d3d::ArgbImage image;
        EXPECT_EQ(d3d::ReadSurfacePixels(back.get(), &image), S_OK);
        return image;
    }
    static uint32_t at(const d3d::ArgbImage& image, uint32_t x, uint32_t y) {
        return image.pixels[std::size_t{y} * image.width + x] & 0x00ffffffu;
    }
};

TEST_F(DrawTreeOnDevice, CoreDrawsItsTreeInDesignSpace) {
    CProcess process("Camp");
    auto core = make_pre_shared<core::core_t>();
    // Red beneath green in the top-left quarter; a blue quarter moved by its group.
    auto red = core->draw_nodes.add(std::make_shared<rect_t>(1, 0, 0, 640, 360, 0xffff0000u));
    auto green = core->draw_nodes.add(std::make_shared<rect_t>(2, 320, 0, 640, 360, 0xff00ff00u));
    auto group = core->draw_nodes.add(std::make_shared<draw::has_children_t>(0, 0.0f));
    group->bone = draw::make_offset_matrix(640, 360);
    auto blue = group->add(std::make_shared<rect_t>(0, 0, 0, 640, 360, 0xff0000ffu));

    const d3d::ArgbImage image = frame(*core, process);
    ASSERT_EQ(image.width, kWidth);
    EXPECT_EQ(at(image, 2, 2), 0xff0000u);
    EXPECT_EQ(at(image, 15, 17), 0xff0000u);
    EXPECT_EQ(at(image, 16, 2), 0x00ff00u);  // drawn after red
    EXPECT_EQ(at(image, 31, 17), 0x00ff00u);
    EXPECT_EQ(at(image, 32, 18), 0x0000ffu);
    EXPECT_EQ(at(image, 63, 35), 0x0000ffu);
    EXPECT_EQ(at(image, 40, 5), 0x000000u);  // cleared to black
    EXPECT_EQ(at(image, 5, 30), 0x000000u);

    // Released nodes leave the picture; group opacity reaches its children.
    green.reset();
    group->alpha = 0.0;
    const d3d::ArgbImage second = frame(*core, process);
    EXPECT_EQ(at(second, 20, 2), 0xff0000u);
    EXPECT_EQ(at(second, 40, 30), 0x000000u);
}

}  // namespace
}  // namespace quenlow
