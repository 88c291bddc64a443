// Cell-map textures on a real device: shared between projects, looked for beside the
// project first, and refused when the data would lead outside the data folders.
#include <gtest/gtest.h>

#include "graphics/d3d_texture.h"
#include "puppet/articulated/articulated.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/puppet/articulated_fixture.h"
#include "tests/support/log_capture.h"

namespace puppet_test {
namespace articulated_texture_test {

using namespace quenlow::articulated;

class ArticulatedTextureTest : public graphics_test::GraphicsTest {
protected:
    void Write(const std::string& relative, const std::string& text) {
        sandbox_.WriteFile("program/articulated/" + relative, text);
    }
    void WriteImage(const std::string& relative, uint32_t w, uint32_t h) {
        const auto png = Png(w, h, std::vector<uint32_t>(size_t{w} * h, 0xFF00FF00u), true);
        Write(relative, std::string(png.begin(), png.end()));
    }
    // A project with one cell map of that image path and base folder.
    std::shared_ptr<const Project> Load(const std::string& name, const std::string& image,
                                        const std::string& base = "") {
        Write(name + ".sspj", ProjectXml({name + ".ssce"}, {}, base));
        Write(name + ".ssce", CellMap("m", image, Cell("a", "0 0", "4 4")));
        return shared::GetProject(shared::MakePathKey(name));
    }
};

TEST_F(ArticulatedTextureTest, TexturesAreSharedAndFoundBesideTheProjectFirst) {
    WriteImage("face.png", 16, 8);  // what "img\face.png" is looked for as first
    auto one = Load("one", "img\\face.png");
    auto two = Load("two", "img\\face.png");
    ASSERT_TRUE(one && two);
    const quenlow::articulated::CellMap& a = one->cell_maps[0];
    ASSERT_TRUE(a.texture);
    EXPECT_EQ(a.texture, two->cell_maps[0].texture);
    EXPECT_EQ(a.texture->refcount, 1);  // the second project took it from the cache
    EXPECT_FLOAT_EQ(a.u_scale, 1.0f / 16);
    EXPECT_FLOAT_EQ(a.v_scale, 1.0f / 8);

    WriteImage("pics/leaf.png", 4, 4);  // only under its full path
    auto three = Load("three", "leaf.png", "pics");
    ASSERT_TRUE(three && three->cell_maps[0].texture);
    EXPECT_EQ(three->cell_maps[0].texture->image_width, 4u);
}

TEST_F(ArticulatedTextureTest, ImagePathsOutsideTheDataFoldersAreRefused) {
    sandbox_.WriteFile("secret.png", "");
    WriteImage("ok.png", 4, 4);
    struct Case {
        const char* image;
        const char* base;
    };
    int n = 0;
    for (const Case& c : {Case{"..\\..\\..\\secret.png", ""}, Case{"/etc/passwd", ""}, Case{"ok.png", "/tmp"},
                          Case{"ok.png", "..\\.."}}) {
        testing_support::LogCapture log;
        auto p = Load("bad" + std::to_string(n++), c.image, c.base);
        ASSERT_TRUE(p) << c.image;
        EXPECT_FALSE(p->cell_maps[0].texture) << c.image;
        EXPECT_EQ(p->cell_maps[0].u_scale, 0.0f);
        EXPECT_TRUE(log.contains("image path outside the data folders.")) << c.image;
    }
}

}  // namespace
}  // namespace puppet_test
