// The menu widget as a scene uses it, without a device: a menu of N rows is built,
// input frames are injected through the widget registry (keys, pad, wheel, mouse),
// and the events its handlers get and the grid's cursor and scroll are checked.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/camp_openers.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"
#include "menu/settings.h"
#include "menu/widget/menu.h"
#include "menu/widget/shapes.h"
#include "tests/menu/fake_input.h"

// The camp's menu nodes hold this very widget as their window.
static_assert(std::is_same_v<decltype(quenlow::camp::menu_opener_t::window),
                             std::shared_ptr<quenlow::widget::menu::menu_t>>);

namespace menu_widget_test {

using menu2::CMenu2;
using menu2::CWidgets;
using quenlow::widget::menu::menu_t;

constexpr uint8_t kUp = 0xC8, kDown = 0xD0, kRight = 0xCD, kReturn = 0x1C, kEscape = 0x01, kEnd = 0xCF;

using menu_test::FakeInput;

class FakeShell : public quenlow::app::shell_services_i {
public:
    bool IsMainWindowActive() const override { return true; }
    bool IsMainWindow(void*) const override { return true; }
    void PostMainWindowMessage(uint32_t, uintptr_t, intptr_t) override {}
    void SetCursorKind(int32_t) override {}
    void GetClientCursor(float* px, float* py, bool* inside) const override {
        *px = x;
        *py = y;
        *inside = true;
    }
    float x = 0, y = 0;
};

class MenuWidget : public ::testing::Test {
protected:
    void SetUp() override {
        reg().ResetInput();
        reg().clock = [this] { return now; };
        menu2::settings::wheel_enable = 1;
        quenlow::app::shell_services = &shell;
    }
    void TearDown() override {
        menu.reset();
        quenlow::app::shell_services = nullptr;
        reg().clock = [] { return 0.0; };
    }
    static CWidgets& reg() { return CWidgets::GetInstance(); }

    // A menu of n rows ("row k" with data k × 10), unselectable where asked, in a
    // 200-pixel-wide window centred on the layout, showing `visible` rows.
    void Make(int n, int32_t visible = -1, std::set<int> unselectable = {}, bool two = false) {
        menu = std::make_shared<menu_t>(0, 20, two, platform::d3d::Vector2{NAN, NAN}, 200.0f, visible, 0, 0);
        for (int k = 0; k < n; ++k)
            menu->add_item("row " + std::to_string(k), any::CAny(int64_t{k * 10}), -1,
                           unselectable.count(k) ? menu2::kItemUnselectable : 0u);
        menu->on_decide = [this](quenlow::inputter::state_t&, menu2::CMenu2Item* item, any::CAny* data,
                                 bool) { log.push_back("decide " + Describe(item, data)); };
        menu->on_cancel = [this](quenlow::inputter::state_t&, menu2::CMenu2Item* item, any::CAny* data,
                                 bool) { log.push_back("cancel " + Describe(item, data)); };
        Step();
    }
    static std::string Describe(menu2::CMenu2Item* item, any::CAny* data) {
        if (!item) return "-";
        return item->text.substr(2) +
               (data && data->GetInt64() ? "=" + std::to_string(*data->GetInt64()) : "");
    }
    // One frame as a scene runs it: prepare, draw (marked), the registry's update, the
    // scene core's input step.
    void Step(double dt = 0.02) {
        now += dt;
        quenlow::draw::context_t context;
        context.matrix = quenlow::draw::identity_matrix();
        menu->prepare(context);
        menu->grid().last_drawn_frame = reg().last_drawn_frame;
        reg().Update(dt);
        quenlow::inputter::state_t state;
        state.input_allowed = 1;
        menu->on_input(state);
    }
    void Key(uint8_t key) {
        input.state.keys[key] = 0x80;
        Step();
        input.state.keys[key] = 0;
        Step();
    }
    void Pad(uint32_t button) {
        input.state.pad.joy.buttons[button] = 0x80;
        Step();
        input.state.pad.joy.buttons[button] = 0;
        Step();
    }
    void Wheel(int32_t delta, double dt) {
        input.state.mouse.wheel = delta;
        Step(dt);
        input.state.mouse.wheel = 0;
    }
    void Click(uint32_t button, float x, float y) {
        shell.x = x;
        shell.y = y;
        Step();
        input.state.mouse.buttons[button] = 0x80;
        Step();
        input.state.mouse.buttons[button] = 0;
        Step();
    }
    int32_t Row() { return menu->grid().GetCursor().row; }
    float Scroll() { return menu->grid().GetScroll().y; }
    // The middle of a row's cell on the screen.
    menu2::vec2_t CellCentre(int32_t row) {
        const menu2::rect4_t r = menu->grid().GetCellRect({0, row});
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    FakeInput input;
    FakeShell shell;
    double now = 10;
    std::shared_ptr<menu_t> menu;
    std::vector<std::string> log;
};

TEST_F(MenuWidget, KeysMoveTheCursorPastUnselectableRowsAndWrapOnlyOnAFreshPress) {
    struct step_t {
        uint8_t key;
        int32_t row;
    };
    struct case_t {
        const char* name;
        std::set<int> unselectable;
        int32_t start;
        std::vector<step_t> steps;
    };
    const case_t cases[] = {
        {"skips down and up", {1, 2}, 0, {{kDown, 3}, {kUp, 0}}},
        {"wraps from the last row to the first and back", {}, 4, {{kDown, 0}, {kUp, 4}}},
        {"wraps past a trailing label", {3, 4}, 2, {{kDown, 0}}},
        {"end goes to the last selectable row", {4}, 0, {{kEnd, 3}}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        Make(5, -1, c.unselectable);
        menu->select_row(c.start);
        Step();
        ASSERT_EQ(Row(), c.start);
        for (const step_t& s : c.steps) {
            Key(s.key);
            EXPECT_EQ(Row(), s.row);
        }
    }
    // A held Down stops at the last row: its repeats never wrap.
    Make(3);
    input.state.keys[kDown] = 0x80;
    for (int i = 0; i < 60; ++i) Step(0.05);
    input.state.keys[kDown] = 0;
    Step();
    EXPECT_EQ(Row(), 2);
}

TEST_F(MenuWidget, ScrollFollowsTheCursorInWholeRows) {
    Make(10, 3);
    const float ch = menu->grid().GetCellSize().y;
    ASSERT_EQ(ch, 24.0f);
    EXPECT_EQ(menu->grid().GetSize().y, 72.0f);
    EXPECT_TRUE(menu->grid().VerticalScrollNeeded());
    Key(kDown);
    Key(kDown);
    EXPECT_EQ(Scroll(), 0.0f);
    Key(kDown);
    EXPECT_EQ(Row(), 3);
    EXPECT_EQ(Scroll(), 1 * ch);
    Key(kEnd);
    EXPECT_EQ(Row(), 9);
    EXPECT_EQ(Scroll(), 7 * ch);
    EXPECT_EQ(menu->visible_cursor_row(), 2);
    // In a single-column menu Right pages down: already at the end, it stays.
    Key(0xC7);  // Home
    EXPECT_EQ(Row(), 0);
    EXPECT_EQ(Scroll(), 0.0f);
    Key(kRight);
    EXPECT_EQ(Row(), 3);
    // Pad buttons 5 and 4 page down and up by the visible rows.
    Pad(5);
    EXPECT_EQ(Row(), 6);
    Pad(4);
    EXPECT_EQ(Row(), 3);
}

TEST_F(MenuWidget, ConfirmAndCancelReachTheHandlersWithItemAndData) {
    Make(4);
    Key(kDown);
    Key(kReturn);
    Key(kEscape);
    // Cancel anywhere: the cancel reports no position, so no item.
    EXPECT_EQ(log, (std::vector<std::string>{"decide row 1=10", "cancel -"}));
    // Pad button 0 confirms, pad button 1 cancels.
    log.clear();
    Pad(0);
    Pad(1);
    EXPECT_EQ(log, (std::vector<std::string>{"decide row 1=10", "cancel -"}));
    // With a trigger held, confirm by pad button 0 is dropped; a keyboard confirm
    // with neither button 0 nor 3 down still decides.
    log.clear();
    input.triggers = 1;
    Pad(0);
    EXPECT_TRUE(log.empty());
    Key(kReturn);
    input.triggers = 0;
    EXPECT_EQ(log, (std::vector<std::string>{"decide row 1=10"}));
}

TEST_F(MenuWidget, TheWheelStopsAtTheEndOfAWrappingListUntilAPause) {
    Make(3);
    Wheel(-120, 0.05);
    Wheel(-120, 0.05);
    EXPECT_EQ(Row(), 2);
    Wheel(-120, 0.05);
    Wheel(-120, 0.05);
    EXPECT_EQ(Row(), 2);
    Wheel(-120, 0.5);
    EXPECT_EQ(Row(), 0);
    // Up from the first row after a pause wraps to the last.
    Wheel(120, 0.5);
    EXPECT_EQ(Row(), 2);
    EXPECT_TRUE(log.empty());
}

TEST_F(MenuWidget, HoverSelectsAndAClickConfirmsOnlyOnTheCellItPressed) {
    Make(4);
    const menu2::vec2_t c2 = CellCentre(2), c3 = CellCentre(3);
    shell.x = c2.x;
    shell.y = c2.y;
    Step();
    EXPECT_EQ(Row(), 2);
    Click(0, c2.x, c2.y);
    EXPECT_EQ(log, (std::vector<std::string>{"decide row 2=20"}));
    // Pressed on row 2, released over row 3: nothing, and the cursor stays.
    log.clear();
    input.state.mouse.buttons[0] = 0x80;
    Step();
    shell.x = c3.x;
    shell.y = c3.y;
    Step();
    input.state.mouse.buttons[0] = 0;
    Step();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Row(), 2);
    // A right click anywhere cancels.
    Click(1, 5, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"cancel -"}));
}

TEST_F(MenuWidget, AScriptedDecideSelectsRowZeroFirstThenDecides) {
    Make(3);
    Key(kDown);
    menu->queue_decide();
    Step();
    EXPECT_TRUE(log.empty());
    Step();
    EXPECT_EQ(Row(), 0);
    Step();
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"decide row 0=0"}));
}

TEST_F(MenuWidget, AMenuOfZeroRowsTakesEveryInputWithoutReadingARow) {
    Make(0);
    for (uint8_t key : {kDown, kUp, kEnd, kRight, kReturn}) Key(key);
    menu->queue_decide();
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_EQ(Row(), 0);
    EXPECT_EQ(Scroll(), 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"decide -", "decide -"}));
    EXPECT_EQ(menu->data_of_item(menu->grid().GetItem({0, 0})), nullptr);
}

TEST_F(MenuWidget, DataIndexesOutsideTheListReadAsNone) {
    Make(2);
    menu2::CMenu2Item* item = menu->grid().GetItem({0, 1});
    ASSERT_NE(item, nullptr);
    ASSERT_NE(menu->data_of_item(item), nullptr);
    for (const int64_t bad : {int64_t{0}, int64_t{3}, int64_t{-1}}) {
        item->data = any::CAny(bad);
        EXPECT_EQ(menu->data_of_item(item), nullptr) << bad;
    }
    item->data = any::CAny("text");
    EXPECT_EQ(menu->data_of_item(item), nullptr);
}

TEST_F(MenuWidget, GeometryFollowsFontSizeRowsAndAlignment) {
    menu = std::make_shared<menu_t>(0, 20, false, platform::d3d::Vector2{NAN, NAN}, 200.0f, -1, 0, 0);
    for (int k = 0; k < 7; ++k) menu->add_item("x", any::CAny(int64_t{k}));
    Step();
    CMenu2& g = menu->grid();
    EXPECT_EQ(g.GetSize().x, 200.0f);
    EXPECT_EQ(g.GetSize().y, 168.0f);
    EXPECT_EQ(g.GetPosition().x, 540.0f);
    EXPECT_EQ(g.GetPosition().y, 276.0f);
    EXPECT_EQ(menu->current_width(), 200.0f);
    // Under a context scaled by 1.5 the pixel font, cells and width grow; the
    // position is the transformed anchor less the alignment.
    quenlow::draw::context_t scaled;
    auto m = std::make_shared<platform::d3d::Matrix>();
    platform::d3d::MatrixScaling(m.get(), 1.5f, 1.5f, 1.0f);
    scaled.matrix = m;
    menu->prepare(scaled);
    EXPECT_EQ(menu->pixel_font_size(), 30);
    EXPECT_EQ(g.GetCellSize().y, 36.0f);
    EXPECT_EQ(g.GetSize().x, 300.0f);
    EXPECT_EQ(g.GetPosition().x, 960.0f - 150.0f);
    EXPECT_EQ(g.GetPosition().y, 540.0f - 126.0f);
}

// A title over captions is a header of two lines: the header row takes two rows, so
// neither line is cut by the frame or by the first row.
TEST_F(MenuWidget, ATwoLineHeaderTakesTwoRows) {
    menu = std::make_shared<menu_t>(0, 20, false, platform::d3d::Vector2{NAN, NAN}, 200.0f, -1, 0, 0);
    menu->add_item("Belongings", any::CAny(int64_t{1}));
    menu->add_item("Back", any::CAny(int64_t{2}));
    menu->set_header("Title\nCaptions", 0xFFFFFFFFu);
    Step();
    CMenu2& g = menu->grid();
    EXPECT_EQ(g.header_height_setting, 48.0f);
    EXPECT_EQ(g.GetSize().y, 2 * 24.0f + 48.0f);
    // A one-line header keeps one row.
    menu->set_header("Title", 0xFFFFFFFFu);
    Step();
    EXPECT_EQ(g.header_height_setting, 24.0f);
    EXPECT_EQ(g.GetSize().y, 3 * 24.0f);
}

TEST_F(MenuWidget, ATwoColumnMenuKeepsItsCursorRightAndLeftRightPage) {
    menu = std::make_shared<menu_t>(0, 20, true, platform::d3d::Vector2{NAN, NAN}, 200.0f, 3, 0, 0);
    for (int k = 0; k < 8; ++k)
        menu->add_text_pair_prefixed("item " + std::to_string(k), std::to_string(k), any::CAny(int64_t{k}));
    menu->on_decide = [this](quenlow::inputter::state_t&, menu2::CMenu2Item* item, any::CAny* data, bool) {
        log.push_back("decide " + Describe(item, data));
    };
    Step();
    EXPECT_EQ(menu->grid().GetCursor().column, 1);
    Key(kRight);
    EXPECT_EQ(menu->grid().GetCursor(), (menu2::grid_t{1, 3}));
    Key(0xCB);  // Left
    EXPECT_EQ(menu->grid().GetCursor(), (menu2::grid_t{1, 0}));
    Key(kDown);
    Key(kReturn);
    EXPECT_EQ(log, (std::vector<std::string>{"decide item 1=1"}));
}

}  // namespace menu_widget_test
