// Picture widgets on the device: a picture hung from its anchor, the same picture
// centred and doubled, and a gauge that cuts the picture rather than squeezing it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/record_tables.h"
#include "menu/draw/group.h"
#include "menu/widget/image.h"
#include "tests/graphics/golden.h"
#include "tests/menu/menu_fixture.h"

namespace menu_test {
namespace {

using namespace quenlow;

// One "btImage" record: id, icon, anchor, source rectangle, picture name.
std::string ImageRecord(int32_t id, const float geometry[6], const std::string& name) {
    std::string r(64, '\0');
    const int32_t head[2] = {id, 0};
    std::memcpy(r.data(), head, 8);
    std::memcpy(r.data() + 8, geometry, 24);
    std::memcpy(r.data() + 32, name.data(), std::min<size_t>(name.size(), 31));
    return r;
}

class ImageWidgets : public MenuDeviceTest {
protected:
    void SetUp() override {
        width_ = 64;
        height_ = 40;
        MenuDeviceTest::SetUp();
        // Left half red, right half blue.
        WritePicture("halves", 16, 8,
                     Pixels(16, 8, [](uint32_t x, uint32_t) { return x < 8 ? 0xFFE02020u : 0xFF2020E0u; }));
        const float hang[6] = {0, 0, 0, 0, NAN, NAN}, centred[6] = {NAN, NAN, 0, 0, 16, 8};
        std::string body = ImageRecord(1, hang, "halves") + ImageRecord(2, centred, "halves");
        std::string file = "FLD1";
        const uint32_t header[3] = {static_cast<uint32_t>(16 + body.size()), 64, 2};
        file.append(reinterpret_cast<const char*>(header), sizeof header);
        sandbox_.WriteFile("program/data/btImage.dat", file + body);
        reset_record_tables();
    }
    void TearDown() override {
        reset_record_tables();
        MenuDeviceTest::TearDown();
    }
};

TEST_F(ImageWidgets, PicturesAndGaugeDrawnFromTheImageTable) {
    draw::context_t root;
    root.matrix = draw::identity_matrix();
    auto group = std::make_shared<draw::has_children_t>();
    auto hung = group->add(std::make_shared<widget::image_box_t>(1, platform::d3d::Vector2{2, 2}, 1.0, 1.0f));
    auto doubled =
        group->add(std::make_shared<widget::image_box_t>(2, platform::d3d::Vector2{44, 12}, 1.0, 2.0f));
    auto gauge = group->add(std::make_shared<widget::image_gauge_t>(
        1, widget::dir_right, platform::d3d::Vector2{2, 26}, 1.0f, 1.0));
    gauge->set_value(0.25);
    auto missing =
        group->add(std::make_shared<widget::image_box_t>(7, platform::d3d::Vector2{0, 0}, 1.0, 1.0f));
    EXPECT_FALSE(missing->texture);
    group->prepare(root);
    EXPECT_EQ(doubled->screen, (widget::rect_t{28, 4, 60, 20}));  // centred on its position
    EXPECT_EQ(gauge->screen.right, 18);
    EXPECT_EQ(gauge->corners[2].x, 6);  // a quarter of the width
    BeginFrame(0xFF000000u);
    group->draw(root);
    const d3d::ArgbImage image = EndFrame();
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "image_widgets.png", 8, 8));
    EXPECT_EQ(At(image, 3, 3) & 0xFFFFFFu, 0xE02020u);
    EXPECT_EQ(At(image, 16, 3) & 0xFFFFFFu, 0x2020E0u);
    // The gauge shows the picture's left quarter, not the whole picture squeezed.
    EXPECT_EQ(At(image, 5, 28) & 0xFFFFFFu, 0xE02020u);
    EXPECT_EQ(At(image, 7, 28) & 0xFFFFFFu, 0u);
}

}  // namespace
}  // namespace menu_test
