// The widget registry without a device: groups and order, the events that held
// keys, cancelling pairs and the wheel make, and who is offered them.
#include "menu/widgets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "menu/settings.h"
#include "platform/input/key_codes.h"
#include "tests/menu/fake_input.h"

namespace widgets_test {

namespace dik = platform::input::dik;
using menu2::CWidgets;
using menu2::input_event_t;

using StateInput = menu_test::FakeInput;

// A widget that records what it is offered and answers with a set result.
class Probe : public menu2::CWidget {
public:
    explicit Probe(std::string name) : name(std::move(name)) {}
    void Draw(bool) override {}
    uint32_t Input(const input_event_t& e, uint32_t) override {
        seen.push_back(e);
        if (on_input) on_input(e);
        return result;
    }
    std::string name;
    uint32_t result = 0;
    std::vector<input_event_t> seen;
    std::function<void(const input_event_t&)> on_input;
};

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        reg().ResetInput();
        reg().clock = [this] { return now; };
        menu2::settings::wheel_enable = 1;
    }
    void TearDown() override {
        reg().clock = [] { return 0.0; };
        reg().on_dispatch = nullptr;
    }
    static CWidgets& reg() { return CWidgets::GetInstance(); }
    // The events of one update (the pointer's moves left out), as "id:kind".
    std::vector<std::string> Frame(double t) {
        now = t;
        std::vector<std::string> out;
        reg().on_dispatch = [&](const input_event_t& e) {
            if (e.id == menu2::kInputPointerMove) return;
            const char* kind = (e.flags & menu2::kEventRepeated)  ? "r"
                               : (e.flags & menu2::kEventPressed) ? "p"
                                                                  : "u";
            out.push_back(std::to_string(e.id) + ":" + kind);
        };
        reg().Update(0.016);
        reg().on_dispatch = nullptr;
        return out;
    }
    // What DrawAll does to a widget it draws, without a device.
    static void MarkDrawn(std::initializer_list<menu2::CWidget*> widgets) {
        for (menu2::CWidget* w : widgets) w->last_drawn_frame = reg().last_drawn_frame;
    }

    StateInput input;
    double now = 0;
};

using Events = std::vector<std::string>;

TEST_F(Registry, GroupsOrderTheWidgetsAndOnlyRaisingChangesThem) {
    auto a = std::make_shared<Probe>("a");
    auto b = std::make_shared<Probe>("b");
    EXPECT_EQ(a->group, b->group);
    ASSERT_EQ(reg().GetFocused(), a.get());
    // Within a group, bringing to front reorders.
    EXPECT_TRUE(b->BringToFront());
    EXPECT_EQ(reg().GetFocused(), b.get());
    EXPECT_TRUE(reg().IsGroupFront(b.get()));
    EXPECT_FALSE(reg().IsGroupFront(a.get()));
    // A new top group puts a widget above the whole group; a later one joins it.
    reg().NewTopGroup(a.get());
    EXPECT_GT(a->group, b->group);
    EXPECT_EQ(reg().GetFocused(), a.get());
    EXPECT_TRUE(a->in_front_group);
    EXPECT_FALSE(b->in_front_group);
    auto c = std::make_shared<Probe>("c");
    EXPECT_EQ(c->group, a->group);
    // Bringing b to front keeps it behind the higher group; raising its group does not.
    b->BringToFront();
    EXPECT_EQ(reg().GetFocused(), a.get());
    reg().RaiseGroup(b.get());
    EXPECT_EQ(reg().GetFocused(), b.get());
    // An inactive widget cannot be brought to front.
    c->active = 0;
    EXPECT_FALSE(c->BringToFront());
}

TEST_F(Registry, FocusMovesByConstructionOrderAndWrapsRound) {
    auto a = std::make_shared<Probe>("a");
    auto b = std::make_shared<Probe>("b");
    auto c = std::make_shared<Probe>("c");
    EXPECT_EQ(reg().FocusNext(a.get()), b.get());
    EXPECT_EQ(reg().GetFocused(), b.get());
    EXPECT_EQ(reg().FocusNext(nullptr), c.get());
    EXPECT_EQ(reg().FocusNext(nullptr), a.get());
    EXPECT_EQ(reg().FocusPrevious(nullptr), c.get());
    b->active = 0;
    EXPECT_EQ(reg().FocusPrevious(nullptr), a.get());
}

TEST_F(Registry, HeldKeyRepeatsOnTheDelaysAndReleasesOnce) {
    auto w = std::make_shared<Probe>("w");
    Frame(0.0);
    MarkDrawn({w.get()});
    input.Key(dik::kUp, true);
    EXPECT_EQ(Frame(10.0), (Events{"1:p"}));
    EXPECT_EQ(Frame(10.4), Events{});
    // First repeat at the first-repeat delay: due 10.5, seen 10.5.
    EXPECT_EQ(Frame(10.5), (Events{"1:r"}));
    // Next due at 10.5 + 0 + 0.1 = 10.6; seen late at 10.7, so the one after is
    // 10.6 + 0.05 + 0.1 = 10.75.
    EXPECT_EQ(Frame(10.7), (Events{"1:r"}));
    EXPECT_EQ(Frame(10.74), Events{});
    EXPECT_EQ(Frame(10.75), (Events{"1:r"}));
    input.Key(dik::kUp, false);
    EXPECT_EQ(Frame(10.8), (Events{"1:u"}));
    EXPECT_EQ(Frame(10.9), Events{});
}

TEST_F(Registry, AKeyHeldWhenTheFirstWidgetAppearsCountsOnlyAfterItsRelease) {
    // Input was read, then every widget went: the registry forgets its key states.
    {
        auto gone = std::make_shared<Probe>("gone");
        Frame(0.0);
    }
    input.Key(dik::kDown, true);
    Frame(1.0);
    auto w = std::make_shared<Probe>("w");
    MarkDrawn({w.get()});
    // Down was pressed for the scene behind: no press, no repeat, no release.
    EXPECT_EQ(Frame(1.1), Events{});
    EXPECT_EQ(Frame(2.0), Events{});
    input.Key(dik::kDown, false);
    EXPECT_EQ(Frame(2.1), Events{});
    input.Key(dik::kDown, true);
    EXPECT_EQ(Frame(2.2), (Events{"2:p"}));
    input.Key(dik::kDown, false);
    EXPECT_EQ(Frame(2.3), (Events{"2:u"}));
}

TEST_F(Registry, OppositeInputsHeldTogetherCancel) {
    auto w = std::make_shared<Probe>("w");
    Frame(0.0);
    MarkDrawn({w.get()});
    input.Key(dik::kUp, true);
    input.Key(dik::kDown, true);
    EXPECT_EQ(Frame(1.0), Events{});
    input.Key(dik::kUp, false);
    EXPECT_EQ(Frame(1.1), (Events{"2:p"}));
    // The keypad and the arrows are the same input; Return with Escape is nothing.
    input.Key(dik::kNumpad8, true);
    EXPECT_EQ(Frame(1.2), (Events{"2:u"}));
    input.Key(dik::kDown, false);
    input.Key(dik::kNumpad8, false);
    Frame(1.3);
    input.Key(dik::kReturn, true);
    input.Key(dik::kEscape, true);
    EXPECT_EQ(Frame(1.4), Events{});
}

TEST_F(Registry, WheelNotchesPressAndReleaseWhileTheWheelIsOn) {
    auto w = std::make_shared<Probe>("w");
    Frame(0.0);
    MarkDrawn({w.get()});
    reg().wheel_accumulator = 0;
    input.state.mouse.wheel = -120;
    EXPECT_EQ(Frame(1.0), (Events{"24:p", "24:u"}));
    input.state.mouse.wheel = -60;
    EXPECT_EQ(Frame(1.1), Events{});  // 59 - 60 = -1: not yet past the threshold
    input.state.mouse.wheel = 120;
    EXPECT_EQ(Frame(1.2), (Events{"23:p", "23:u"}));
    menu2::settings::wheel_enable = 0;
    EXPECT_EQ(Frame(1.3), Events{});
    menu2::settings::wheel_enable = 1;
    input.state.mouse.wheel = 0;
}

TEST_F(Registry, OnlyDrawnActiveWidgetsOfTheFrontGroupAreOfferedInput) {
    auto front = std::make_shared<Probe>("front");
    auto second = std::make_shared<Probe>("second");
    auto undrawn = std::make_shared<Probe>("undrawn");
    auto lower = std::make_shared<Probe>("lower");
    reg().NewTopGroup(front.get());
    second->group = front->group;
    reg().Sort();
    Frame(0.0);
    MarkDrawn({front.get(), second.get(), lower.get()});
    input.Key(dik::kReturn, true);
    Frame(1.0);
    EXPECT_EQ(front->seen.back().id, menu2::kInputConfirm);
    EXPECT_EQ(second->seen.back().id, menu2::kInputConfirm);
    EXPECT_TRUE(undrawn->seen.empty());
    EXPECT_TRUE(lower->seen.empty());
    // A consumed event stops with the first widget.
    input.Key(dik::kReturn, false);
    front->result = menu2::kResultConsumed;
    const size_t before = second->seen.size();
    Frame(1.1);
    EXPECT_EQ(second->seen.size(), before);
    EXPECT_EQ(front->seen.back().flags & menu2::kEventPressed, 0u);
}

TEST_F(Registry, AWidgetDestroyedDuringInputIsNeitherSkippedNorRepeated) {
    auto a = std::make_shared<Probe>("a");
    auto b = std::make_shared<Probe>("b");
    auto c = std::make_shared<Probe>("c");
    Frame(0.0);
    MarkDrawn({a.get(), b.get(), c.get()});
    std::shared_ptr<Probe> made;
    a->on_input = [&](const input_event_t& e) {
        if (e.id != menu2::kInputConfirm) return;
        b.reset();
        made = std::make_shared<Probe>("made");
    };
    input.Key(dik::kReturn, true);
    Frame(1.0);
    const auto count = [](const Probe& p) {
        size_t n = 0;
        for (const auto& e : p.seen) n += e.id == menu2::kInputConfirm;
        return n;
    };
    EXPECT_EQ(count(*a), 1u);
    EXPECT_EQ(count(*c), 1u);
    // Created during the event and never drawn: not offered.
    EXPECT_EQ(count(*made), 0u);
}

TEST(InputIds, StickAndModifiersMapToIds) {
    DIApplicationState s;
    s.pad_min = -1000;
    s.pad_max = 1000;
    struct Case {
        int32_t x, y;
        uint32_t id;
    };
    const Case cases[] = {{0, -800, 1}, {0, 800, 2}, {-800, 0, 3}, {800, 0, 4}, {300, 300, 0}, {700, 700, 2}};
    for (const Case& c : cases) {
        s.pad.joy.x = c.x;
        s.pad.joy.y = c.y;
        const auto d = menu2::DownInputs(s);
        for (uint32_t id = 1; id <= 4; ++id)
            EXPECT_EQ(d[id], id == c.id) << c.x << "," << c.y << " id " << id;
    }
    s.pad.joy.x = s.pad.joy.y = 0;
    s.keys[0xC9] = 0x80;  // Page Up
    EXPECT_TRUE(menu2::DownInputs(s)[menu2::kInputPageUp]);
    s.keys[dik::kRightShift] = 0x80;
    EXPECT_FALSE(menu2::DownInputs(s)[menu2::kInputPageUp]);
    EXPECT_TRUE(menu2::DownInputs(s)[menu2::kInputShiftPageUp]);
    s.mouse.buttons[0] = 0x80;
    EXPECT_EQ(menu2::ModifierMask(s), menu2::kModShift | menu2::kModLeftButton);
}

}  // namespace
