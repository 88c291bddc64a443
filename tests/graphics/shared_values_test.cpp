// Shared matrices, file textures and draw containers.
#include "graphics/shared_values.h"

#include <gtest/gtest.h>

#include "graphics/settings.h"
#include "olib/file_ids.h"
#include "tests/graphics/graphics_fixture.h"

namespace graphics_test {
namespace shared_values_test {

namespace g = quenlow::graphic;

// Checks three behaviours: copy-on-write of shared matrices, loading of file textures at their
// first bind, and one attempt per object at a picture that fails to load. The matrix test compares
// pointers to tell a copy from a shared matrix. The texture tests write pictures first, then drive
// loading through bind_texture or load and read the result from loaded(), failed(), the device and
// the captured log.
TEST(SharedValues, DetachingTheIdentityGivesAPrivateMatrix) {
    g::shared_matrix_t m = g::shared_identity_matrix();
    EXPECT_EQ(m.get(), g::shared_identity_matrix().get());
    g::shared_matrix_detach(m);
    ASSERT_NE(m.get(), g::shared_identity_matrix().get());
    (*m)(3, 0) = 9;
    EXPECT_TRUE(d3d::MatrixIsIdentity(*g::shared_identity_matrix()));
    g::shared_matrix_t sole = m;
    m.reset();
    const d3d::Matrix* before = sole.get();
    g::shared_matrix_detach(sole);  // sole owner: left alone
    EXPECT_EQ(sole.get(), before);
    g::shared_matrix_t empty;
    g::shared_matrix_detach(empty);
    EXPECT_TRUE(empty);
}

TEST_F(GraphicsTest, FileTextureLoadsWhenFirstBound) {
    const std::string path = WritePicture("lazy", 4, 4, std::vector<uint32_t>(16, 0xFF00FF00));
    auto texture = std::make_shared<g::file_texture_t>(path, 0);
    EXPECT_FALSE(texture->loaded());
    quenlow::graphic::settings::mip_map = 0;
    // The texture is still unloaded here, so the setting changed after its construction decides
    // how many levels the load creates.
    g::bind_texture(0, texture);
    ASSERT_TRUE(texture->loaded());
    EXPECT_EQ(texture->texture()->plain()->level_count(), 1u);  // "MipMap" off: one level
    std::shared_ptr<d3d::BaseTexture> bound;
    device()->GetTexture(0, &bound);
    EXPECT_EQ(bound, texture->device_texture());
    quenlow::graphic::settings::mip_map = 1;
    auto chained = std::make_shared<g::file_texture_t>(path, 0);
    D3DTexture* shared = texture->texture();
    // mip_map is 1 by now, yet the one-level texture already loaded from this path is handed out
    // again.
    chained->load();
    EXPECT_EQ(chained->texture(), shared);  // shared by path
    // No picture was written under this path, so load() returns with the object still unloaded.
    auto mipped = std::make_shared<g::file_texture_t>(path + "x", 0);
    mipped->load();
    EXPECT_FALSE(mipped->loaded());
    auto empty = std::make_shared<g::file_texture_t>("", 1);
    g::bind_texture(0, empty);
    EXPECT_FALSE(empty->loaded());
    // Binding null clears the stage, so the device hands back an empty pointer below.
    g::bind_texture(0, nullptr);
    device()->GetTexture(0, &bound);
    EXPECT_FALSE(bound);
}

// A missing picture drawn every frame is looked for once: one log line, and later binds
// cost nothing. Another texture of the same path still tries on its own.
TEST_F(GraphicsTest, FileTextureRemembersAFailedLoad) {
    const std::string path = WritePicture("present", 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    const std::string missing = GetDataPathA(g_data_file_table, 18, "absent");
    auto texture = std::make_shared<g::file_texture_t>(missing);
    LogCapture log;
    for (int frame = 0; frame < 60; ++frame) g::bind_texture(0, texture);
    EXPECT_FALSE(texture->loaded());
    EXPECT_TRUE(texture->failed());
    EXPECT_EQ(log.count_containing("File not found"), 1u);
    auto again = std::make_shared<g::file_texture_t>(missing);
    // The failure is remembered in the object and not by path, so a second object searches once
    // more and the running count goes from 1 to 2.
    again->load();
    EXPECT_EQ(log.count_containing("File not found"), 2u);
    auto found = std::make_shared<g::file_texture_t>(path);
    g::bind_texture(0, found);
    EXPECT_TRUE(found->loaded());
    EXPECT_FALSE(found->failed());
}

}  // namespace shared_values_test
}  // namespace graphics_test
