// The notice and query boxes on a bare scene core, as the camp opens them and as the
// dungeon screen's controller does through its slots: answers by the keys Y and N,
// by decide and cancel, their sounds, the input lock after closing, the rows of a
// notice; and a query box drawn on the real device.
#include "battle/hud/message_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core.h"
#include "menu/input_event.h"
#include "menu/widget/menu.h"
#include "menu/widgets.h"
#include "platform/input/fake_input.h"
#include "platform/input/key_codes.h"
#include "tests/battle/bt_text_fixture.h"
#include "tests/battle/fake_keys.h"
#include "tests/engine/fakes.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace quenlow::battle_testing {
namespace message_box_test {

using Interface::make_notice_msgbox;
using Interface::make_query_msgbox;

constexpr uint32_t kKeyY = 0x15, kKeyN = 0x31;

class MessageBox : public BtTextTest {
protected:
    void SetUp() override {
        BtTextTest::SetUp();
        WriteBtText(Document({{0, {{15, "Yes"}, {16, "No"}}}}));
        core = make_pre_shared<core::core_t>();
        saved_freeze_ = core->state->freeze;
        core->state->freeze = 0.0;
    }
    void TearDown() override {
        core->state->freeze = saved_freeze_;
        core->state->current = nullptr;
        core.reset();
        BtTextTest::TearDown();
    }
    // One input pass of the scene: the menus lay out (a pending cursor takes effect),
    // then the core offers the frame to its input nodes; keys pressed for it are
    // released after it.
    void Pass(const std::shared_ptr<widget::menu::menu_t>& menu) {
        draw::context_t context;
        context.matrix = draw::identity_matrix();
        if (menu) menu->prepare(context);
        RunInputNodes();
        keys.frame({});
    }
    // The core offers the frame to its input nodes, `frame` being its step record.
    void RunInputNodes() {
        frame = {};
        frame.input_allowed = 1;
        core->state->current = &frame;
        inputter::state_t s;
        s.input_allowed = 1;
        core->inputters.run(s);
        core->state->current = nullptr;
    }
    // Passes until the box closes (at most ten); the passes it took.
    template <class B>
    int PassUntilClosed(const std::weak_ptr<B>& box) {
        std::shared_ptr<widget::menu::menu_t> menu = box.lock() ? box.lock()->menu : nullptr;
        for (int i = 1; i <= 10; ++i) {
            Pass(menu);
            if (box.expired()) return i;
        }
        return 0;
    }

    FakeKeys keys;
    testing::FakeShell shell;
    std::shared_ptr<core::core_t> core;
    inputter::state_t frame;  // the core's current step record during a pass

private:
    double saved_freeze_ = 0.0;
};

TEST_F(MessageBox, QueryAnswersByKeysDecideAndCancelWithTheirSounds) {
    struct row_t {
        const char* what;
        bool default_yes;
        uint32_t key;   // 0: none
        int32_t input;  // a menu input queued instead (0: none)
        bool yes;
    };
    const row_t rows[] = {
        {"Y on the no choice still answers yes", false, kKeyY, 0, true},
        {"N answers no", true, kKeyN, 0, false},
        {"deciding on no is like cancelling", false, 0, menu2::kInputConfirm, false},
        {"deciding on yes", true, 0, menu2::kInputConfirm, true},
        {"cancel", true, 0, menu2::kInputCancel, false},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<bool> answers;
        shell.sounds.clear();
        keys.frame({});
        auto box = make_query_msgbox(
            *core, "Leave the floor?", "", [&](bool yes) { answers.push_back(yes); }, r.default_yes);
        ASSERT_FALSE(box.expired());
        auto menu = box.lock()->menu;
        Pass(menu);
        EXPECT_EQ(menu->grid().GetCursor().row, r.default_yes ? 0 : 1);
        EXPECT_EQ(menu->grid().GetItem({0, 0})->text.substr(2), "Yes");
        EXPECT_EQ(menu->grid().GetItem({0, 1})->text.substr(2), "No");
        if (r.key) keys.frame({r.key});
        if (r.input) menu->input_queue_.push_back({r.input, false, false});
        EXPECT_GT(PassUntilClosed(box), 0);
        EXPECT_EQ(answers, std::vector<bool>{r.yes});
        EXPECT_EQ(shell.sounds, std::vector<std::string>{r.yes ? "se001@1.000000" : "se002@1.000000"});
        // The closing press goes no further, and input stays locked a moment.
        EXPECT_EQ(frame.input_allowed, 0);
        EXPECT_DOUBLE_EQ(core->state->freeze, 0.25);
        core->state->freeze = 0.0;
    }
}

// On a German keyboard Y and Z trade places: the question's Y is the key that prints
// Y (a US Z's place), and the key that prints Z answers nothing.
TEST_F(MessageBox, QueryAnswersTheKeyThatPrintsYUnderThePlayersLayout) {
    platform::input::fake_input_system_t input;
    input.use_german_layout();
    constexpr uint32_t kGermanY = 0x2C, kGermanZ = 0x15;
    struct row_t {
        const char* what;
        uint32_t key;
        bool closes;
    } rows[] = {{"the key that prints Y answers yes", kGermanY, true},
                {"the key that prints Z", kGermanZ, false}};
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<bool> answers;
        keys.frame({});
        auto box = make_query_msgbox(
            *core, "Leave the floor?", "", [&](bool yes) { answers.push_back(yes); }, false);
        auto menu = box.lock()->menu;
        Pass(menu);
        keys.frame({r.key});
        if (r.closes) {
            EXPECT_GT(PassUntilClosed(box), 0);
            EXPECT_EQ(answers, std::vector<bool>{true});
        } else {
            EXPECT_EQ(PassUntilClosed(box), 0);
            EXPECT_TRUE(answers.empty());
            keys.frame({kKeyN});
            EXPECT_GT(PassUntilClosed(box), 0);
        }
        core->state->freeze = 0.0;
    }
}

// The boxes as the game drives them, from the key state on: each frame the widget
// registry turns keys and pad buttons into menu events for the menus drawn last frame,
// then the scene core's input nodes run, then the scene lays out and draws its menus.
class MessageBoxKeys : public MessageBox {
protected:
    void SetUp() override {
        MessageBox::SetUp();
        saved_clock_ = menu2::CWidgets::GetInstance().clock;
        menu2::CWidgets::GetInstance().clock = [this] { return now_; };
        keys.s.repeat_delay = 0.5;
        keys.s.repeat_interval = 0.1;
    }
    void TearDown() override {
        menu2::CWidgets::GetInstance().clock = saved_clock_;
        MessageBox::TearDown();
    }
    void Frame(std::initializer_list<uint32_t> down, int32_t pad = -1) {
        Update(down, pad);
        Draw();
    }
    // The update half of a frame; a box the scene opens in it opens after this.
    void Update(std::initializer_list<uint32_t> down, int32_t pad = -1) {
        now_ += 1.0 / 60;
        keys.frame(down);
        keys.s.pad.joy.buttons.fill(0);
        if (pad >= 0) keys.s.pad.joy.buttons[static_cast<size_t>(pad)] = 0x80;
        menu2::CWidgets::GetInstance().Update(1.0 / 60);
        RunInputNodes();
    }
    void Draw() {
        if (auto menu = shown.lock()) {
            draw::context_t context;
            context.matrix = draw::identity_matrix();
            menu->prepare(context);
        }
        // What the registry's draw marks (no device here).
        menu2::CWidgets& widgets = menu2::CWidgets::GetInstance();
        for (auto& entry : widgets.entries) entry.item->last_drawn_frame = widgets.last_drawn_frame;
    }

    std::weak_ptr<widget::menu::menu_t> shown;

private:
    double now_ = 100.0;
    std::function<double()> saved_clock_;
};

TEST_F(MessageBoxKeys, ConfirmAndCancelKeysAnswerEvenWithTheWalkingKeyStillHeld) {
    namespace dik = platform::input::dik;
    struct row_t {
        const char* what;
        std::vector<uint32_t> presses;  // one key a frame, released between
        int32_t pad;                    // a pad button pressed instead (-1: none)
        bool yes;
    };
    const row_t rows[] = {
        {"Return decides the highlighted yes", {dik::kReturn}, -1, true},
        {"keypad Enter too", {dik::kNumpadEnter}, -1, true},
        {"pad button 0 too", {}, 0, true},
        {"Down then Return decides no", {dik::kDown, dik::kReturn}, -1, false},
        {"Escape cancels", {dik::kEscape}, -1, false},
        {"pad button 1 cancels", {}, 1, false},
        {"Y still answers yes", {kKeyY}, -1, true},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<bool> answers;
        shell.sounds.clear();
        // The heroine walks down onto the stairs: no widget is up yet, and Down is still
        // held when the question opens.
        Frame({dik::kDown});
        Update({dik::kDown});
        auto box = make_query_msgbox(
            *core, "Go down the stairs?", "", [&](bool yes) { answers.push_back(yes); }, true);
        shown = box.lock()->menu;
        Draw();
        Frame({dik::kDown});
        Frame({dik::kDown});
        Frame({});
        EXPECT_EQ(box.lock()->menu->grid().GetCursor().row, 0);
        for (uint32_t key : r.presses) {
            Frame({key});
            Frame({});
        }
        if (r.pad >= 0) {
            Frame({}, r.pad);
            Frame({});
        }
        for (int i = 0; i < 4 && !box.expired(); ++i) Frame({});
        EXPECT_TRUE(box.expired());
        EXPECT_EQ(answers, std::vector<bool>{r.yes});
        EXPECT_EQ(shell.sounds, std::vector<std::string>{r.yes ? "se001@1.000000" : "se002@1.000000"});
        core->state->freeze = 0.0;
    }

    // A notice closes on Return as decided, on Escape as cancelled.
    for (uint32_t key : {uint32_t{dik::kReturn}, uint32_t{dik::kEscape}}) {
        shell.sounds.clear();
        int closed = 0;
        Update({key});
        auto box = make_notice_msgbox(*core, "The door is locked.", [&] { ++closed; });
        shown = box.lock()->menu;
        Draw();
        // The press that opened it, still held, does not close it.
        Frame({key});
        Frame({key});
        EXPECT_FALSE(box.expired());
        Frame({});
        Frame({key});
        Frame({});
        Frame({});
        EXPECT_TRUE(box.expired());
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(shell.sounds,
                  std::vector<std::string>{key == dik::kReturn ? "se001@1.000000" : "se002@1.000000"});
        core->state->freeze = 0.0;
    }
}

TEST_F(MessageBox, KeysDoNothingWhileAnotherWidgetIsActiveAndAGivenYesLabelShows) {
    std::vector<bool> answers;
    auto box = make_query_msgbox(
        *core, "Rest here?", "Sleep", [&](bool yes) { answers.push_back(yes); }, true);
    auto menu = box.lock()->menu;
    Pass(menu);
    EXPECT_EQ(menu->grid().GetItem({0, 0})->text.substr(2), "Sleep");
    auto other =
        std::make_shared<widget::menu::menu_t>(0, 20, false, platform::d3d::Vector2{NAN, NAN}, NAN, -1, 0, 0);
    other->add_item("other", any::CAny());
    other->activate();
    keys.frame({kKeyY});
    Pass(menu);
    keys.frame({kKeyN});
    Pass(menu);
    Pass(menu);
    Pass(menu);
    EXPECT_FALSE(box.expired());
    EXPECT_TRUE(answers.empty());
    other.reset();
    box.lock()->suicide();
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(MessageBox, NoticeRowsFollowTheLinesOfItsText) {
    struct row_t {
        std::string text;
        std::vector<std::string> lines;
    };
    const row_t rows[] = {
        {"a\r\nb\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"one", {"one"}},
        {"\x82\xa0\n\x83\x0a", {"\x82\xa0", "\x83"}},
        {"", {}},
    };
    for (const row_t& r : rows) EXPECT_EQ(Interface::notice_lines(r.text), r.lines) << r.text;

    // A line starting with "+" wraps and loses the "+".
    auto box = make_notice_msgbox(*core, "+A long line that wraps\nplain", nullptr);
    auto menu = box.lock()->menu;
    ASSERT_EQ(menu->grid().GetRowCount(), 2u);
    EXPECT_EQ(menu->grid().GetItem({0, 0})->text.substr(2), "A long line that wraps");
    EXPECT_EQ(menu->grid().GetItem({0, 0})->flags & 0xFFFFu, 0x41Au);
    EXPECT_EQ(menu->grid().GetItem({0, 1})->flags & 0xFFFFu, 0x1Au);
    box.lock()->suicide();
}

TEST_F(MessageBox, NoticeClosesOnDecideOrCancelAndAnEmptyTextShowsNothing) {
    for (int32_t input : {menu2::kInputConfirm, menu2::kInputCancel}) {
        shell.sounds.clear();
        int closed = 0;
        auto box = make_notice_msgbox(*core, "The door is locked.", [&] { ++closed; });
        auto menu = box.lock()->menu;
        Pass(menu);
        menu->input_queue_.push_back({input, false, false});
        EXPECT_GT(PassUntilClosed(box), 0);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(shell.sounds, std::vector<std::string>{input == menu2::kInputConfirm ? "se001@1.000000"
                                                                                       : "se002@1.000000"});
        EXPECT_DOUBLE_EQ(core->state->freeze, 0.25);
        core->state->freeze = 0.0;
    }
    shell.sounds.clear();
    int closed = 0;
    EXPECT_TRUE(make_notice_msgbox(*core, "", [&] { ++closed; }).expired());
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(shell.sounds.empty());
}

TEST_F(MessageBox, ABoxGoingWithItsCoreNeitherSoundsNorAnswers) {
    int calls = 0;
    auto query = make_query_msgbox(
        *core, "Q", "", [&](bool) { ++calls; }, true);
    auto notice = make_notice_msgbox(*core, "N", [&] { ++calls; });
    core = make_pre_shared<core::core_t>();
    EXPECT_TRUE(query.expired());
    EXPECT_TRUE(notice.expired());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(shell.sounds.empty());
}

// A query box on the device: the question over the two choices, the cursor on yes.
class MessageBoxDrawing : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        width_ = 320;
        height_ = 144;
        GraphicsTest::SetUp();
    }
};

TEST_F(MessageBoxDrawing, QueryBoxWithItsQuestionAndChoices) {
    sandbox_.WriteFile("program/data/btText.dat", [] {
        const std::vector<uint8_t> bytes = BtTextDocument({{0, {{15, "Yes"}, {16, "No"}}}});
        return std::string(bytes.begin(), bytes.end());
    }());
    battle::reset_bt_text();
    const auto saved_get_text = bt_text_hooks::get_text;
    const auto saved_get_variant = bt_text_hooks::get_text_variant;
    const auto saved_plain_text = battle::logic::logic_services().plain_text;
    battle::install_battle_texts();
    auto core = make_pre_shared<core::core_t>();
    auto box = make_query_msgbox(*core, "Leave the floor?", "", nullptr, true);
    auto menu = box.lock()->menu;
    draw::context_t context;
    auto shift = std::make_shared<d3d::Matrix>();
    d3d::MatrixTranslation(shift.get(), -480.0f, -288.0f, 0.0f);
    context.matrix = shift;
    menu2::CWidgets::GetInstance().Refresh();
    menu->prepare(context);
    if (auto* cursor =
            dynamic_cast<menu2::CStandardCursorAppearance*>(menu->grid().cursor_appearance.get())) {
        cursor->steady = 1;
        cursor->Reset();
    }
    device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer | d3d::kClearStencil, 0xFF406080u,
                    1.0f, 0);
    device()->BeginScene();
    Prepare2D();
    // As the scene draws it: the menu's node marks it shown, the registry draws it.
    menu->draw(context);
    menu2::CWidgets::GetInstance().DrawAll();
    device()->EndScene();
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "query_box.png", 24, 80));
    box.lock()->suicide();
    core.reset();
    battle::reset_bt_text();
    bt_text_hooks::get_text = saved_get_text;
    bt_text_hooks::get_text_variant = saved_get_variant;
    battle::logic::logic_services().plain_text = saved_plain_text;
}

}  // namespace message_box_test
}  // namespace quenlow::battle_testing
