// A framed window drawn through the registry on the device: the frame with its
// blurred backdrop, the cursor bar, a scroll bar, an arrow button and outlined,
// shadowed text, compared with a golden picture; and the stencil references of
// layered groups.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "graphics/d3d_font.h"
#include "menu/bar_appearances.h"
#include "menu/box_text.h"
#include "menu/draw/font_calls.h"
#include "menu/frame_appearance.h"
#include "menu/widget/menu.h"
#include "menu/widgets.h"
#include "tests/graphics/golden.h"
#include "tests/menu/menu_fixture.h"

namespace menu_test {
namespace menu_window_test {

namespace rs = d3d::rs;

class window_t : public menu2::CWidget {
public:
    window_t(float x, float y, float w, float h, std::shared_ptr<D3DFont> font) : font_(std::move(font)) {
        param_.SetPosition(x, y);
        frame_.SetSize({w, h});
        frame_.blurred_backdrop = 1;
        cursor_.SetSize({w - 16, 14});
        cursor_.steady = 1;
        cursor_.Reset();
        const float anchors[4] = {1, 1, 1, 1};
        bar_ = std::make_unique<menu2::CStandardScrollBarAppearance>(0, h - 12, static_cast<int32_t>(w - 4),
                                                                     6, anchors);
        bar_->page = 0.4f;
        bar_->value = 30;
        lines_.resize(2);
        for (size_t i = 0; i < lines_.size(); ++i) {
            lines_[i].x = 4;
            lines_[i].y = 4 + 16.0f * static_cast<float>(i);
            lines_[i].width = w - 16;
            lines_[i].height = 14;
            lines_[i].style.flags = i == 0 ? menu2::kAlignCentre : menu2::kAlignTop;
        }
    }
    void Draw(bool stencil_pass) override {
        // The stencil pass marks the window's pixels only; the blur copies the screen
        // and draws without depth test, so it waits for the visible pass.
        frame_.no_blur = stencil_pass ? 1 : 0;
        frame_.Draw(param_);
        menu2::DrawParam at = param_;
        at.SetPosition(param_.x + 4, param_.y + 4);
        cursor_.Draw(at);
        bar_->Draw(param_);
        const char* texts[2] = {"Items", "Skills"};
        for (size_t i = 0; i < lines_.size(); ++i) {
            menu2::text_box_t& box = lines_[i];
            const float x = box.x, y = box.y;
            box.x += param_.x;
            box.y += param_.y;
            const menu2::text_offset_t shadow{1, 1};
            menu2::DrawBoxText(box, font_.get(), 0xC0000000u, 0, &shadow, texts[i], -1);
            menu2::DrawBoxText(box, font_.get(), 0xFFFFFFFFu, 0xFF000040u, nullptr, texts[i], -1);
            box.x = x;
            box.y = y;
        }
    }
    uint32_t Input(const menu2::input_event_t&, uint32_t) override { return 0; }

private:
    std::shared_ptr<D3DFont> font_;
    menu2::DrawParam param_;
    menu2::CStandardFrameAppearance frame_;
    menu2::CStandardCursorAppearance cursor_;
    std::unique_ptr<menu2::CStandardScrollBarAppearance> bar_;
    std::vector<menu2::text_box_t> lines_;
};

class MenuWindow : public MenuDeviceTest {
protected:
    void SetUp() override {
        width_ = 128;
        height_ = 72;
        MenuDeviceTest::SetUp();
    }
    // Stripes behind the window, so that the blur shows.
    void Backdrop() {
        for (int32_t x = 0; x < static_cast<int32_t>(width_); x += 8) {
            const d3d::Rect r{x, 0, x + 4, static_cast<int32_t>(height_)};
            device()->Clear(1, &r, d3d::kClearTarget, 0xFFD08030u, 1.0f, 0);
        }
    }
};

TEST_F(MenuWindow, FramedBlurredWindowWithCursorScrollBarAndText) {
    std::shared_ptr<D3DFont> font = D3DFont::MakeShared(12, 1, true, 0, NAN);
    ASSERT_TRUE(font);
    // A window of a lower group under it: hidden wherever the front window covers it.
    auto lower = std::make_shared<window_t>(4, 4, 60, 30, font);
    auto window = std::make_shared<window_t>(16, 12, 96, 40, font);
    menu2::CWidgets::GetInstance().NewTopGroup(window.get());
    menu2::CStandardButtonAppearance arrow(2);
    BeginFrame(0xFF305030);
    Backdrop();
    menu2::CWidgets::GetInstance().DrawAll();
    menu2::DrawParam at;
    at.SetPosition(64, 64);
    arrow.Draw(at);
    const d3d::ArgbImage image = EndFrame();
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "menu_window.png", 24, 60));
    window.reset();
    lower.reset();
}

// Records the stencil reference and function each widget draws with.
class layer_t : public menu2::CWidget {
public:
    void Draw(bool stencil_pass) override {
        uint32_t ref = 0, func = 0;
        D3DDevice()->GetRenderState(rs::kStencilRef, &ref);
        D3DDevice()->GetRenderState(rs::kStencilFunc, &func);
        (stencil_pass ? first : second).push_back({ref, func});
    }
    uint32_t Input(const menu2::input_event_t&, uint32_t) override { return 0; }
    std::vector<std::pair<uint32_t, uint32_t>> first, second;
};

TEST_F(MenuWindow, GroupsLayerWithStencilReferencesBelowTheFront) {
    auto bottom = std::make_shared<layer_t>();
    auto middle = std::make_shared<layer_t>();
    menu2::CWidgets::GetInstance().NewTopGroup(middle.get());
    auto top = std::make_shared<layer_t>();
    menu2::CWidgets::GetInstance().NewTopGroup(top.get());
    menu2::CWidgets::GetInstance().stencil_state = 0;
    BeginFrame(0xFF000000);
    menu2::CWidgets::GetInstance().DrawAll();
    EndFrame();
    using P = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(bottom->first, (P{{253, d3d::cmp::kAlways}}));
    EXPECT_EQ(middle->first, (P{{254, d3d::cmp::kAlways}}));
    EXPECT_EQ(top->first, (P{{255, d3d::cmp::kAlways}}));
    EXPECT_EQ(bottom->second, (P{{253, d3d::cmp::kGreaterEqual}}));
    EXPECT_EQ(middle->second, (P{{254, d3d::cmp::kGreaterEqual}}));
    // The front group passes everywhere; its reference does not matter then.
    ASSERT_EQ(top->second.size(), 1u);
    EXPECT_EQ(top->second[0].second, d3d::cmp::kAlways);
    // Drawn in this frame: the next input goes to the front group.
    EXPECT_EQ(top->last_drawn_frame, menu2::CWidgets::GetInstance().last_drawn_frame);
}

// A menu widget as a scene draws it: frame, cursor bar on the second row, a label
// row, outlined item texts, the scroll bar and the down arrow of a list longer than
// its three visible rows.
TEST_F(MenuWindow, MenuWidgetWithCursorLabelScrollBarAndArrow) {
    quenlow::widget::menu::menu_t::outline_colour = 0xFF000040u;
    auto menu =
        std::make_shared<quenlow::widget::menu::menu_t>(0, 12, false, d3d::Vector2{12, 8}, 96.0f, 3, -1, -1);
    quenlow::widget::menu::menu_t::outline_colour = 0;
    menu->add_text("Bag", 0xFFFFE080u);
    for (const char* text : {"Sword", "Shield", "Herb", "Rope"}) menu->add_item(text, any::CAny(text));
    menu->select_row(1);
    menu2::CWidgets::GetInstance().Refresh();
    quenlow::draw::context_t context;
    context.matrix = quenlow::draw::identity_matrix();
    menu->prepare(context);
    // Steady, so that the picture does not depend on the pulse.
    auto* cursor = dynamic_cast<menu2::CStandardCursorAppearance*>(menu->grid().cursor_appearance.get());
    ASSERT_NE(cursor, nullptr);
    cursor->steady = 1;
    cursor->Reset();
    BeginFrame(0xFF305030);
    Backdrop();
    menu->draw(context);
    const d3d::ArgbImage image = EndFrame();
    EXPECT_EQ(menu->grid().GetCursor().row, 1);
    EXPECT_TRUE(menu->grid().BarShown(0));
    EXPECT_TRUE(menu->grid().ArrowShown(2));
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "menu_widget.png", 24, 60));
}

// A menu of automatic width leaves after its widest text, measured with the font that
// draws it, the room its text prefix takes before it, so no row ends on the frame.
TEST_F(MenuWindow, AnAutomaticWidthEndsAsFarFromTheFrameAsTheRowsStart) {
    auto menu =
        std::make_shared<quenlow::widget::menu::menu_t>(0, 25, false, d3d::Vector2{12, 8}, NAN, -1, -1, -1);
    for (const char* text : {"Build-up", "Youkon", "Back"}) menu->add_item(text, any::CAny(text));
    quenlow::draw::context_t context;
    context.matrix = quenlow::draw::identity_matrix();
    menu->prepare(context);
    D3DFont* font = menu->grid().GetFont();
    ASSERT_NE(font, nullptr);
    auto width = [font](const char* text) {
        return static_cast<float>(quenlow::graphic::measure_font_text(font, 0x10000u, text).width);
    };
    const float prefix = width(quenlow::widget::menu::menu_t::text_prefix), widest = width("  Build-up");
    ASSERT_GT(prefix, 0.0f);
    EXPECT_GE(menu->grid().GetSize().x, widest + prefix);
    EXPECT_LT(menu->grid().GetSize().x, widest + prefix + 1.0f);
}

}  // namespace menu_window_test
}  // namespace menu_test
