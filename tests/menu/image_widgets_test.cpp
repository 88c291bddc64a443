// Picture widgets on the device: a picture hung from its anchor, the same picture
// centred and doubled, and a gauge that cuts the picture rather than squeezing it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/record_tables.h"
#include "graphics/font_icons.h"
#include "menu/draw/group.h"
#include "menu/widget/font_text.h"
#include "menu/widget/image.h"
#include "menu/widget/image_text.h"
#include "tests/data/data_fixture.h"
#include "tests/graphics/golden.h"
#include "tests/menu/menu_fixture.h"

namespace menu_test {
namespace image_widgets_test {

using namespace quenlow;

std::string Fld1(uint32_t record_size, const std::string& body, uint32_t count) {
    std::string file = "FLD1";
    const uint32_t header[3] = {static_cast<uint32_t>(16 + body.size()), record_size, count};
    file.append(reinterpret_cast<const char*>(header), sizeof header);
    return file + body;
}

// One "btChCode" record of font 1: glyph entries (index, image id, left offset,
// advance, width) or kerning pairs (-1, first, second, kerning).
struct entry_t {
    int32_t index;
    int32_t image_or_pair;
    float a, b, c;
};
std::string CharRecord(const std::vector<entry_t>& entries) {
    std::string r(124, '\0');
    const int32_t font = 1;
    std::memcpy(r.data(), &font, 4);
    for (size_t k = 0; k < entries.size() && k < 6; ++k) std::memcpy(r.data() + 4 + 20 * k, &entries[k], 20);
    return r;
}
int32_t Pair(uint16_t first, uint16_t second) {
    return static_cast<int32_t>(first | (static_cast<uint32_t>(second) << 16));
}

using quenlow::data_testing::ImageRecord;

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
        // Digit glyphs: the picture's left 4 × 8 pixels hung from the top-left corner.
        const float digit[6] = {0, 0, 0, 0, 4, 8};
        const std::string images = ImageRecord(1, hang, "halves") + ImageRecord(2, centred, "halves") +
                                   ImageRecord(100, digit, "halves");
        sandbox_.WriteFile("program/data/btImage.dat", Fld1(64, images, 3));
        // Glyphs 0..10 all show image 100 with advance 5; glyph 3 has no picture; the
        // pair (1, 2) kerns by -2.
        std::vector<std::string> records;
        std::vector<entry_t> entries;
        for (int32_t g = 0; g <= 10; ++g) {
            entries.push_back({g, g == 3 ? 999 : 100, 0, 5, 4});
            if (entries.size() == 6) records.push_back(CharRecord(entries)), entries.clear();
        }
        entries.push_back({-1, Pair(1, 2), -2, 0, 0});
        records.push_back(CharRecord(entries));
        records.push_back(CharRecord({{5000000, 100, 0, 5, 4}}));  // an index no table may grow to
        sandbox_.WriteFile("program/data/btChCode.dat", Fld1(124, records[0] + records[1] + records[2], 3));
        reset_record_tables();
        widget::reset_image_fonts();
    }
    void TearDown() override {
        reset_record_tables();
        widget::reset_image_fonts();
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
    EXPECT_FALSE(widget::make_icon_sheet(7));
    const auto sheet = widget::make_icon_sheet(100);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->texture);
    EXPECT_EQ(sheet->cellSize, 4);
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

TEST_F(ImageWidgets, ImageTextPlacesGlyphsWithKerningAndAlignment) {
    draw::context_t root;
    root.matrix = draw::identity_matrix();
    EXPECT_EQ(widget::image_font_glyphs(1)->size(), 11u);
    struct case_t {
        int32_t number, prefix;
        std::vector<int32_t> sequence;
    } cases[] = {{0, -1, {0}}, {1234, 10, {10, 1, 2, 3, 4}}, {-1, -1, {4, 2, 9, 4, 9, 6, 7, 2, 9, 5}}};
    for (const case_t& k : cases) {
        widget::image_text_t text(1, {0, 0}, 1.0, 1.0f);
        text.set_number(k.number)->set_prefix(k.prefix);
        text.prepare(root);
        EXPECT_EQ(text.sequence, k.sequence) << k.number;
        EXPECT_EQ(text.placed.size(), k.sequence.size());
    }
    // Pen origin off the pixel edge, left aligned, top aligned; kerning between 1 and 2.
    struct origin_t {
        float x, pen;
    } origins[] = {{100.3f, 100.15f}, {100.7f, 100.85f}};
    for (const origin_t& o : origins) {
        widget::image_text_t text(1, {o.x, 10}, 1.0, 1.0f);
        text.set_align(-1, -1)->set_number(12);
        text.prepare(root);
        ASSERT_EQ(text.placed.size(), 2u);
        EXPECT_FLOAT_EQ(text.placed[0].box->position.x, o.pen);
        EXPECT_FLOAT_EQ(text.placed[1].box->position.x, o.pen + 5 - 2);
        EXPECT_EQ(text.placed[0].box->position.y, 10);
        EXPECT_FLOAT_EQ(text.total_advance, 5 - 2 + 4);
    }
    // Right aligned and drawn: "31" ends at the position; glyph 3 has no picture but advances.
    auto text = std::make_shared<widget::image_text_t>(1, platform::d3d::Vector2{40, 20}, 1.0, 2.0f);
    text->set_align(1, 1)->set_number(31)->set_round(true);
    text->prepare(root);
    ASSERT_EQ(text->placed.size(), 2u);
    EXPECT_FALSE(text->placed[0].box->texture);
    EXPECT_FLOAT_EQ(text->placed[1].box->position.x, 40.15f - 9 * 2 + 5 * 2);
    BeginFrame(0xFF000000u);
    text->draw(root);
    const d3d::ArgbImage image = EndFrame();
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "image_text.png", 8, 4));
}

}  // namespace
}  // namespace menu_test
