// The 3D layer on the real device (headless OpenGL): a scene core draws a lit,
// fogged floor with a blob shadow through the gliding camera, and the debug overlay
// draws its band and lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core.h"
#include "engine/debugdraw.h"
#include "engine/has_3d.h"
#include "engine/process.h"
#include "graphics/d3d_app.h"
#include "graphics/draw_device_impl.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace graphics_test {
namespace has_3d_gl_test {

namespace core = quenlow::core;

class core_3d : public core::core_t, public core::has_3d_t {
public:
    explicit core_3d(const std::shared_ptr<core::core_t>& self) : core::core_t(self, this) {}
    using core::core_t::attach;
    using core::core_t::draw;
};

// A floor of 8 × 8 quads at y = 0, normals up, white; subdivided so that vertex fog
// and lighting vary across it.
class floor_t : public core::rendered_t {
public:
    floor_t() {
        layer = 1;
        constexpr int n = 8;
        constexpr float size = 80.0f, step = size / n;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const float x0 = -size / 2 + step * i, z0 = -size / 2 + step * j;
                const vertex_t a{x0, 0, z0, 0, 1, 0, 0xFFFFFFFFu}, b{x0, 0, z0 + step, 0, 1, 0, 0xFFFFFFFFu},
                    c{x0 + step, 0, z0 + step, 0, 1, 0, 0xFFFFFFFFu},
                    d{x0 + step, 0, z0, 0, 1, 0, 0xFFFFFFFFu};
                // Clockwise seen from above.
                for (const vertex_t& v : {a, b, c, a, c, d}) vertices_.push_back(v);
            }
    }
    void render() override {
        d3d::Device* device = D3DDevice();
        d3d::Material m;
        m.diffuse = {1, 1, 1, 1};
        m.ambient = {1, 1, 1, 1};
        device->SetMaterial(m);
        device->SetFVF(d3d::fvf::kXyz | d3d::fvf::kNormal | d3d::fvf::kDiffuse);
        device->DrawPrimitiveUP(d3d::Primitive::TriangleList, static_cast<uint32_t>(vertices_.size() / 3),
                                vertices_.data(), sizeof(vertex_t));
    }

private:
    struct vertex_t {
        float x, y, z, nx, ny, nz;
        uint32_t colour;
    };
    std::vector<vertex_t> vertices_;
};

// A map that draws its floor, then calls the stage of the game's objects and the
// last stage.
struct stage_map_t : core::field_map_i {
    void advance(double) override {}
    void draw(const stage_callback_t& at_stage) override {
        floor.render();
        at_stage(1, 0);
        at_stage(15, 0);
    }
    std::vector<animation_failure_t> start_animations() override { return {}; }
    void release_objects() override {}
    floor_t floor;
};

class Has3dOnDevice : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        quenlow::graphic::install_draw_device();
        core::reset_registry();
        core::reset_design_space();
    }
    void TearDown() override {
        quenlow::graphic::remove_draw_device();
        core::reset_design_space();
        GraphicsTest::TearDown();
    }
    d3d::ArgbImage frame(core::core_t& c, CProcess& process) {
        EXPECT_EQ(device()->BeginScene(), S_OK);
        c.draw(&process);
        EXPECT_EQ(device()->EndScene(), S_OK);
        return BackBuffer();
    }
};

TEST_F(Has3dOnDevice, DrawsALitFoggedFloorWithAShadowThroughTheGlidingCamera) {
    CProcess process("Battle");
    auto scene = quenlow::make_pre_shared<core_3d>();
    scene->attach();
    auto& layer = scene->layer();
    ASSERT_TRUE(layer.load_field(std::make_shared<stage_map_t>(), [](auto&, core::field_description_t& d) {
        d.camera.at = {0, 0, 0};
        d.camera.yaw = 0.0f;
        d.camera.pitch = 0.5f;
        d.camera.distance = 60.0f;
        d.perspective = {1.0f, 64.0f / 48.0f, 1.0f, 300.0f};
        d.lights[0].enabled = 1;
        d.lights[0].light.type = d3d::LightType::Directional;
        d.lights[0].light.diffuse = {1.0f, 0.8f, 0.5f, 1.0f};
        d.lights[0].light.direction = {0.6f, -0.8f, 0.0f};
        d.ambient = 0xFF202020u;
        d.brightness = 2.0f;
        d.fog = {1, 0xFF3060A0u, 30.0f, 110.0f, 0.0f};
        d.object_stage = 1;
        return true;
    }));
    auto shadow = std::make_shared<core::ROUND_SHADOW::shadow_t>();
    layer.add_shadow(shadow);
    shadow->vertices = {{-8, 0.1f, -8, 0xC0FFFFFFu, 0, 0},
                        {-8, 0.1f, 8, 0xC0FFFFFFu, 0, 1},
                        {8, 0.1f, 8, 0xC0FFFFFFu, 1, 1},
                        {8, 0.1f, -8, 0xC0FFFFFFu, 1, 0}};
    shadow->indices = {0, 1, 2, 0, 2, 3};

    // The camera glides a tenth of the way to its new axis angle in one 60 Hz frame.
    layer.view.camera_follow[3] = 9.0f;
    layer.writable_camera().yaw = 1.0f;
    scene->step(&process, false, 1.0 / 60.0);  // a new step state runs its first step with 0
    scene->step(&process, false, 1.0 / 60.0);
    EXPECT_NEAR(layer.view.camera.yaw, 0.1f, 1e-5);

    const d3d::ArgbImage image = frame(*scene, process);
    EXPECT_TRUE(MatchesGolden(image, "has_3d_floor.png", 3, 8));
    EXPECT_EQ(shadow->draw_counter, 1u);
    EXPECT_TRUE(shadow->indices.empty());

    // The application's camera copies and screen transform follow the layer's camera,
    // for the sprites drawn in the world.
    const D3DApplication& app = *g_d3d_app;
    EXPECT_NEAR(app.at.x, 0.0f, 1e-4f);
    EXPECT_NEAR(app.eye.y, 60.0f * std::sin(0.5f), 1e-3f);
    EXPECT_FLOAT_EQ(app.fov_y, layer.view.perspective.fov_y);
    EXPECT_FLOAT_EQ(app.z_far, layer.view.perspective.z_far);
    const d3d::Vector3 d = app.at - app.eye;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    EXPECT_NEAR(app.view_dir.y, d.y / length, 1e-5f);
    EXPECT_GT(app.pixels_per_unit, 0.0f);

    // The layer leaves the device as it found it.
    uint32_t fog = 1;
    device()->GetRenderState(d3d::rs::kFogEnable, &fog);
    EXPECT_EQ(fog, 0u);
    int32_t light_on = 1;
    device()->GetLightEnable(0, &light_on);
    EXPECT_EQ(light_on, 0);
}

TEST_F(Has3dOnDevice, DebugOverlayDrawsItsBandAndLinesWhenSwitchedOn) {
    CProcess process("Camp");
    auto scene = quenlow::make_pre_shared<core::core_t>();
    auto overlay = quenlow::debugdraw::debug_t::of(*scene);
    auto source = overlay->raw_push([](quenlow::basic_string_t<char>& s) { s.format("%s", "ABC"); });

    const d3d::ArgbImage off = frame(*scene, process);
    EXPECT_EQ(At(off, 5, 45) & 0xFFFFFFu, 0u);

    overlay->controller->on = true;
    overlay->controller->evaluate_all();
    EXPECT_TRUE(overlay->text->shown);
    // Over a white screen: the band darkens the bottom 15 rows, the text is green.
    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFFFFFFFFu, 1.0f, 0);
    Prepare2D();  // the scene core's 2D state
    EXPECT_EQ(device()->BeginScene(), S_OK);
    overlay->text->draw({});
    EXPECT_EQ(device()->EndScene(), S_OK);
    const d3d::ArgbImage on = BackBuffer();
    EXPECT_EQ(At(on, 60, 10), 0xFFFFFFFFu);
    const uint32_t band = At(on, 60, 46);
    EXPECT_NEAR(static_cast<int>(band & 0xFF), 0x7F, 2);
    int green = 0;
    for (uint32_t y = 33; y < 48; ++y)
        for (uint32_t x = 0; x < 30; ++x) {
            const uint32_t p = At(on, x, y);
            if (((p >> 8) & 0xFF) > 0xA0 && ((p >> 16) & 0xFF) < 0x90) ++green;
        }
    EXPECT_GT(green, 3);
    EXPECT_EQ(overlay->text->used_height(), 14);
    EXPECT_TRUE(overlay->text->has_font());

    overlay->controller->on = false;
    overlay->controller->evaluate_all();
    EXPECT_FALSE(overlay->text->has_font());
}

}  // namespace
}  // namespace graphics_test
