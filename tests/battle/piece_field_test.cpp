// The floor's piece field reads its view from the field's description text, and
// the sample cave's description and material texts parse and name its pieces.
#include "battle/stratum/piece_field.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "field/xfile_extend.h"
#include "graphics/d3d_object.h"
#include "olib/file_ids.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace piece_field_test {

namespace fs = std::filesystem;

TEST(PieceField, TakesItsViewFromTheDescriptionText) {
    testing_support::Sandbox sandbox;
    InstallFileIdTables();
    sandbox.WriteFile("program/mesh/map/c/c_env.txt",
                      "@ambient 72 56 44\r\n@fog 60 140 40 30 24\r\n"
                      "@light 255 214 170 60 -60\r\n");
    sandbox.WriteFile("program/mesh/map/c/bad_env.txt", "@ambient 1 2 3\r\n@fog 60 x\r\n");
    quenlow::stratum::piece_field_t field;
    // A missing file answers false, and the same field can still read another one.
    EXPECT_FALSE(field.read_description("mesh\\map\\c\\none_env.txt"));
    ASSERT_TRUE(field.read_description("mesh\\map\\c\\c_env.txt"));
    // The three decimal numbers become the red, green and blue bytes under a full alpha: 72, 56,
    // 44 are 48, 38, 2C in hex. The fog colour 40, 30, 24 likewise gives 28, 1E, 18.
    EXPECT_EQ(field.description.ambient, 0xFF48382Cu);
    EXPECT_EQ(field.description.fog.enabled, 1);
    EXPECT_EQ(field.description.fog.colour, 0xFF281E18u);
    EXPECT_EQ(field.description.lights[0].enabled, 1);
    EXPECT_LT(field.description.lights[0].light.direction.y, 0.0f);
    EXPECT_FLOAT_EQ(field.description.camera.distance, 80.0f);  // the description's own default
    // A text with an error gives what was read before it; the error is logged.
    testing_support::LogCapture log;
    // The field is reused on purpose. Fog was on after the previous text and is off now, so a new
    // read does not keep the old values.
    EXPECT_TRUE(field.read_description("mesh\\map\\c\\bad_env.txt"));
    EXPECT_EQ(field.description.ambient, 0xFF010203u);
    EXPECT_EQ(field.description.fog.enabled, 0);
    EXPECT_TRUE(log.contains("CFieldExtend: error: file(mesh\\map\\c\\bad_env.txt): line(2)"));
}

TEST(PieceField, TheSampleCaveDescribesItsViewAndMaterials) {
    const fs::path cave = fs::path(QUENLOW_SOURCE_DIR) / "game" / "mesh" / "map" / "cave";
    testing_support::LogCapture log;
    quenlow::stratum::piece_field_t field;
    ASSERT_TRUE(field.read_description((cave / "cave_env.txt").string()));
    EXPECT_EQ(field.description.fog.enabled, 1);
    EXPECT_EQ(field.description.lights[0].enabled, 1);
    // Opaque black would mean that the text gave no ambient colour.
    EXPECT_NE(field.description.ambient, 0xFF000000u);
    size_t pieces = 0;
    for (const auto& entry : fs::directory_iterator(cave)) {
        // The folder also holds the description text, so only the mesh files are taken.
        if (entry.path().extension() != ".x") continue;
        ++pieces;
        auto extension = quenlow::field::LoadMaterialExtension(entry.path().string().c_str());
        ASSERT_NE(extension, nullptr) << entry.path();
        D3DObject* mesh = nullptr;
        ASSERT_EQ(D3DObject::NewFromFile(&mesh, entry.path().string().c_str()), S_OK);
        const MeshContainer* container = mesh->root_frame()->container();
        ASSERT_NE(container, nullptr);
        ASSERT_EQ(container->material_names.size(), 1u);
        // The material name stored in the mesh must match an entry in its material text; renaming
        // one without the other fails here.
        EXPECT_NE(extension->FindEntry(2, container->material_names[0].c_str()), nullptr) << entry.path();
        // The caller owns the object that NewFromFile hands out.
        mesh->Release();
    }
    // Without this count an empty folder would pass, since the checks above run once per mesh.
    EXPECT_EQ(pieces, 15u);
    // The capture began before the first read, so this covers the description, the material texts
    // and the meshes.
    EXPECT_FALSE(log.contains("error"));
}

}  // namespace piece_field_test
