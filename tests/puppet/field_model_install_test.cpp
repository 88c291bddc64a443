// The installed field-model service: a path loads once as a field map with its
// material text, is found again while held, and placing it moves its field model.
#include "puppet/field_model_install.h"

#include <gtest/gtest.h>

#include <memory>

#include "field/field_map.h"
#include "field/model.h"
#include "graphics/d3d_object.h"
#include "tests/field/field_mesh.h"
#include "tests/graphics/graphics_fixture.h"

namespace field_model_install_test {

namespace d3d = platform::d3d;

// Takes one mesh through the installed field-model service: load from sandbox files, find by path,
// place, change flags, measure, release. SetUp installs the service once the graphics fixture is
// up, and TearDown clears the global pointer before that fixture goes down. The test holds the map
// through a single shared_ptr, so dropping it must end both the path look-up and the entry in
// FieldModels().
class FieldModelServiceTest : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        puppet::install_field_model_service();
    }
    void TearDown() override {
        puppet::field_model_service = nullptr;
        GraphicsTest::TearDown();
    }
};

TEST_F(FieldModelServiceTest, LoadsOnceFindsWhileHeldAndPlaces) {
    sandbox_.WriteFile("program/mesh/effect/stone.x", field_test::QuadMesh({{-1, -1, 1, 1, 0, 1, 1, 1, ""}}));
    sandbox_.WriteFile("program/mesh/effect/stone.txt", "@texture none.png\r\n@layer 2\r\n");
    puppet::field_model_service_i* service = puppet::field_model_service;
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->load("mesh\\effect\\missing.x"), nullptr);
    std::shared_ptr<puppet::field_map_i> map = service->load("mesh\\effect\\stone.x");
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->mesh_object(), nullptr);
    // The look-up ignores letter case and must give the same object, not a second map.
    EXPECT_EQ(service->find_by_path("MESH\\effect\\STONE.x"), map);
    int containers = 0;
    map->walk_mesh_containers([&](MeshContainer*) { ++containers; });
    EXPECT_EQ(containers, 1);

    d3d::Matrix at;
    d3d::MatrixTranslation(&at, 10, 0, 0);
    puppet::place_field_map(*map, at);
    ASSERT_EQ(quenlow::field::FieldModels().size(), 1u);
    EXPECT_FLOAT_EQ(quenlow::field::FieldModels()[0]->World().m[3][0], 10.0f);
    // Effects freeze a model by clearing its animation bit.
    map->set_model_flags(puppet::field_map_i::kDrawn);
    EXPECT_EQ(map->model_flags(), puppet::field_map_i::kDrawn);
    // kDrawn alone maps to kVisible alone on the field model behind the map.
    EXPECT_EQ(quenlow::field::FieldModels()[0]->flags(), quenlow::field::CModel::kVisible);
    // The box starts inside out, so the first point measured replaces both limits.
    d3d::Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    map->compute_bounding_box(&lo, &hi);
    // The box is in world space: the quad's x range of -1 to 1, moved by 10, becomes 9 to 11.
    EXPECT_FLOAT_EQ(lo.x, 9.0f);
    EXPECT_FLOAT_EQ(hi.x, 11.0f);

    map.reset();
    EXPECT_EQ(service->find_by_path("mesh\\effect\\stone.x"), nullptr);
    EXPECT_TRUE(quenlow::field::FieldModels().empty());
}

}  // namespace field_model_install_test
