// A presentation light on the real device: a point light faded in to full strength
// above a small floor, drawn by the battle scene's 3D layer, against a golden picture;
// once its owner is gone it fades out and gives its slot back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/actors/facade.h"
#include "battle/actors/implement.h"
#include "engine/core.h"
#include "engine/has_3d.h"
#include "engine/process.h"
#include "graphics/draw_device_impl.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace quenlow::battle_testing {
namespace {

namespace d3d = platform::d3d;

class lit_core : public core::core_t, public core::has_3d_t {
public:
    explicit lit_core(const std::shared_ptr<core::core_t>& self) : core::core_t(self, this) {}
    using core::core_t::attach;
    using core::core_t::draw;
};

// Four by four cells of white floor, each cell split into quads so that the light's
// fall-off shows across it.
struct floor_map_t : core::field_map_i {
    struct vertex_t {
        float x, y, z, nx, ny, nz;
        uint32_t colour;
    };
    floor_map_t() {
        constexpr int n = 16;
        constexpr float size = 20.0f, step = size / n;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const float x0 = -size / 2 + step * i, z0 = -size / 2 + step * j;
                const vertex_t a{x0, 0, z0, 0, 1, 0, 0xFFFFFFFFu}, b{x0, 0, z0 + step, 0, 1, 0, 0xFFFFFFFFu},
                    c{x0 + step, 0, z0 + step, 0, 1, 0, 0xFFFFFFFFu},
                    d{x0 + step, 0, z0, 0, 1, 0, 0xFFFFFFFFu};
                for (const vertex_t& v : {a, b, c, a, c, d}) vertices.push_back(v);
            }
    }
    void advance(double) override {}
    void draw(const stage_callback_t& at_stage) override {
        d3d::Device* device = D3DDevice();
        d3d::Material m;
        m.diffuse = {1, 1, 1, 1};
        m.ambient = {1, 1, 1, 1};
        device->SetMaterial(m);
        device->SetFVF(d3d::fvf::kXyz | d3d::fvf::kNormal | d3d::fvf::kDiffuse);
        device->DrawPrimitiveUP(d3d::Primitive::TriangleList, static_cast<uint32_t>(vertices.size() / 3),
                                vertices.data(), sizeof(vertex_t));
        at_stage(1, 0);
        at_stage(15, 0);
    }
    std::vector<animation_failure_t> start_animations() override { return {}; }
    void release_objects() override {}
    std::vector<vertex_t> vertices;
};

class LightDraw : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        graphic::install_draw_device();
        core::reset_registry();
        core::reset_design_space();
    }
    void TearDown() override {
        graphic::remove_draw_device();
        core::reset_design_space();
        GraphicsTest::TearDown();
    }
};

TEST_F(LightDraw, APointLightAtFullStrengthLightsTheFloorAroundIt) {
    CProcess process("Battle");
    auto scene = make_pre_shared<lit_core>();
    scene->attach();
    auto& layer = scene->layer();
    ASSERT_TRUE(layer.load_field(std::make_shared<floor_map_t>(), [](auto&, core::field_description_t& d) {
        d.camera.at = {0, 0, 0};
        d.camera.pitch = 0.9f;
        d.camera.distance = 24.0f;
        d.perspective = {1.0f, 64.0f / 48.0f, 1.0f, 200.0f};
        d.ambient = 0xFF101010u;
        d.brightness = 1.0f;
        d.object_stage = 1;
        return true;
    }));
    auto facade = Interface::make_facade(scene.get(), nullptr);

    d3d::Light light;
    light.type = d3d::LightType::Point;
    light.diffuse = {1.0f, 0.85f, 0.6f, 1.0f};
    light.position = {-3.0f, 3.0f, 2.0f};
    light.range = 30.0f;
    light.attenuation0 = 0.0f;
    light.attenuation1 = 0.25f;
    auto owner = std::make_shared<int>(0);
    facade->get_main_container()->push(facade->light(owner, light, 0.25, 0.25));
    for (int i = 0; i < 30; ++i) scene->step(&process, false, 1.0 / 60.0);
    const int32_t slot = 0;
    ASSERT_TRUE(layer.view.lights[slot].enabled);
    EXPECT_FLOAT_EQ(layer.view.lights[slot].light.diffuse.r, 1.0f);

    EXPECT_EQ(device()->BeginScene(), S_OK);
    scene->draw(&process);
    EXPECT_EQ(device()->EndScene(), S_OK);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "light_floor.png", 3, 12));

    owner.reset();
    for (int i = 0; i < 30; ++i) scene->step(&process, false, 1.0 / 60.0);
    EXPECT_FALSE(layer.view.lights[slot].enabled);
    EXPECT_EQ(layer.first_free_light(), 0);
    facade.reset();
}

}  // namespace
}  // namespace quenlow::battle_testing
