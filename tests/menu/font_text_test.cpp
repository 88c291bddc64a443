// Font texts: the font is picked by the pixel size under the transform, offsets
// follow the alignment, and an outlined text is drawn against a golden picture.
#include "menu/widget/font_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "graphics/d3d_font.h"
#include "menu/draw/node.h"
#include "menu/widget/text_width.h"
#include "tests/graphics/golden.h"
#include "tests/menu/menu_fixture.h"

namespace menu_test {
namespace font_text_test {

using namespace quenlow;

class FontTexts : public MenuDeviceTest {
protected:
    void SetUp() override {
        width_ = 96;
        height_ = 32;
        MenuDeviceTest::SetUp();
    }
    static draw::context_t Context(const d3d::Matrix* m) {
        draw::context_t c;
        c.matrix = m ? std::make_shared<d3d::Matrix>(*m) : draw::identity_matrix();
        return c;
    }
    static int32_t Height(const widget::font_text_t& t) {
        return t.font && t.font->shared ? std::abs(t.font->shared->desc.lf.lfHeight) : 0;
    }
};

TEST_F(FontTexts, FontSizeFollowsTheTransform) {
    auto text = widget::font_text_t::make(20, {0, 0}, 0xFFFFFFFFu);
    text->set_text("Ab");
    d3d::Matrix scaled;
    d3d::MatrixScaling(&scaled, 1.5f, 1.5f, 1.0f);
    text->prepare(Context(&scaled));
    EXPECT_EQ(Height(*text), 30);
    // Scaled by (2, 1), then turned by 90°: the vertical factor has magnitude 2.
    d3d::Matrix stretch, turn, both;
    d3d::MatrixScaling(&stretch, 2.0f, 1.0f, 1.0f);
    d3d::MatrixRotationZ(&turn, 1.5707963f);
    d3d::MatrixMultiply(&both, stretch, turn);
    text->prepare(Context(&both));
    EXPECT_EQ(Height(*text), 40);
    // Back to no transform: the 20-pixel font, shared by another text of that size.
    text->prepare(Context(nullptr));
    auto other = widget::font_text_t::make(20, {0, 0}, 0xFFFFFFFFu);
    other->prepare(Context(nullptr));
    EXPECT_EQ(Height(*text), 20);
    EXPECT_EQ(other->font, text->font);
}

// A layout measures a text before it is drawn: the width is the one the drawn text is
// right-aligned by, with the font of the scale it is drawn at, in the layout's units.
TEST_F(FontTexts, AWidthMeasuredAheadIsTheOneTheDrawnTextIsAlignedBy) {
    d3d::Matrix scaled;
    d3d::MatrixScaling(&scaled, 1.5f, 1.5f, 1.0f);
    for (const char* words : {"Defence", "[3f7f3f]Youriki", "W"}) {
        SCOPED_TRACE(words);
        auto text = widget::font_text_t::make(20, {0, 0}, 0xFFFFFFFFu);
        text->set_text(words)->set_align(1, -1);
        text->prepare(Context(&scaled));
        ASSERT_TRUE(text->font);
        const float width = widget::font_text_width(20, 1.5, text->text_flags, words);
        EXPECT_GT(width, 0.0f);
        EXPECT_FLOAT_EQ(width * 1.5f, -text->offset_x);
    }
    EXPECT_EQ(widget::font_text_width(20, 1.5, 0x10C00u, ""), 0.0f);
}

TEST_F(FontTexts, AlignmentOffsetsAndOutlinedDrawing) {
    auto text = widget::font_text_t::make(24, {48, 16}, 0xFFFFFFFFu);
    text->set_text("Menu")->set_align(-1, -1);
    text->prepare(Context(nullptr));
    ASSERT_TRUE(text->font);
    EXPECT_EQ(text->offset_x, 0);
    EXPECT_EQ(text->offset_y, -6);  // a quarter of the font height above
    text->set_align(0, 0);
    text->edge_mode = 2;
    text->edge_color = 0xFF2040C0u;
    text->prepare(Context(nullptr));
    EXPECT_LT(text->offset_x, -4);  // centred on the position
    BeginFrame(0xFF304030u);
    text->draw(Context(nullptr));
    const d3d::ArgbImage image = EndFrame();
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "font_text.png", 24, 40));
    // Nothing at alpha 0.
    text->set_alpha(0);
    BeginFrame(0xFF304030u);
    text->draw(Context(nullptr));
    const d3d::ArgbImage empty = EndFrame();
    for (uint32_t p : empty.pixels) ASSERT_EQ(p & 0xFFFFFFu, 0x304030u);
}

}  // namespace font_text_test
}  // namespace menu_test
