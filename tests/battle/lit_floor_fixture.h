// A small white floor in a scene core with a 3D layer, on the real device: the bench
// of the drawing tests of lights, darkness and the time stop.
#pragma once

#include <memory>
#include <vector>

#include "engine/core.h"
#include "engine/has_3d.h"
#include "graphics/d3d_app.h"
#include "graphics/draw_device_impl.h"
#include "tests/graphics/graphics_fixture.h"

namespace quenlow::battle_testing {

class lit_core : public core::core_t, public core::has_3d_t {
public:
    explicit lit_core(const std::shared_ptr<core::core_t>& self) : core::core_t(self, this) {}
    using core::core_t::attach;
    using core::core_t::draw;
};

// Four by four cells of white floor, each cell split into quads so that the light's
// fall-off shows across it. With `inverted_stage` set, the floor is drawn within that
// field stage, flagged (the stage a time stop inverts).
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
        namespace d3d = platform::d3d;
        d3d::Device* device = D3DDevice();
        if (inverted_stage != 0) at_stage(inverted_stage, 1);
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
    int32_t inverted_stage = 0;
};

class LitFloorTest : public graphics_test::GraphicsTest {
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
    // A warm point light above the floor, a little off its centre.
    static platform::d3d::Light Lamp() {
        platform::d3d::Light light;
        light.type = platform::d3d::LightType::Point;
        light.diffuse = {1.0f, 0.85f, 0.6f, 1.0f};
        light.position = {-3.0f, 3.0f, 2.0f};
        light.range = 30.0f;
        light.attenuation0 = 0.0f;
        light.attenuation1 = 0.25f;
        return light;
    }
    // A scene over the floor seen from above at an angle, lit by the ambient colour.
    std::shared_ptr<lit_core> MakeScene(uint32_t ambient, const std::shared_ptr<floor_map_t>& floor) {
        auto scene = make_pre_shared<lit_core>();
        scene->attach();
        EXPECT_TRUE(scene->layer().load_field(floor, [ambient](auto&, core::field_description_t& d) {
            d.camera.at = {0, 0, 0};
            d.camera.pitch = 0.9f;
            d.camera.distance = 24.0f;
            d.perspective = {1.0f, 64.0f / 48.0f, 1.0f, 200.0f};
            d.ambient = ambient;
            d.brightness = 1.0f;
            d.object_stage = 1;
            return true;
        }));
        return scene;
    }
};

}  // namespace quenlow::battle_testing
