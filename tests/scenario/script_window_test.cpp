// The script windows' core: the frame layout file, the cursor rule past disabled
// entries, scrolling a heading back, Return on a disabled entry, the key repeat, and
// the keys and pad inputs a window answers with its owner's codes.
#include "scenario/windows/script_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/menu/fake_input.h"

namespace script_window_test {

namespace sc = quenlow::scenario;

TEST(FrameLayoutTest, OnlyAFileOfExactly64BytesCounts) {
    std::string bytes(64, '\0');
    bytes[0] = 7;
    bytes[44] = 3;
    EXPECT_EQ(sc::ParseFrameLayout(bytes)[0], 7);
    EXPECT_EQ(sc::ParseFrameLayout(bytes)[11], 3);
    for (size_t size : {size_t{63}, size_t{65}, size_t{0}}) {
        const auto values = sc::ParseFrameLayout(std::string(size, '\x05'));
        for (int32_t v : values) EXPECT_EQ(v, 0) << size;
    }
}

struct recorder_t {
    std::vector<std::pair<int32_t, intptr_t>> events;
    int32_t refuse_open = 0;
};

int32_t Record(sc::ScriptWindow*, int32_t code, intptr_t parameter, void* user) {
    auto* r = static_cast<recorder_t*>(user);
    if (code == 0) return r->refuse_open;
    r->events.emplace_back(code, parameter);
    return 0;
}

class ScriptWindowTest : public ::testing::Test {
protected:
    void SetUp() override { sc::ScriptWindow::ResetInput(); }
    void TearDown() override { sc::ScriptWindow::ResetInput(); }
    // Entries named by letters; '-' marks a disabled one.
    void Fill(sc::ScriptWindow& w, const std::string& pattern) {
        for (char c : pattern) {
            sc::CMenuEntry entry;
            entry.flags = c == '-' ? sc::ScriptWindow::kEntryDisabled : 0u;
            entry.text = std::string(1, c);
            w.AddEntry(entry);
        }
    }
    void Frame(double step = 0.02) { sc::ScriptWindow::UpdateAll(step); }
    bool Decided() const {
        for (const auto& e : recorder.events)
            if (e.first == 1) return true;
        return false;
    }
    menu_test::FakeInput input;
    recorder_t recorder;
};

TEST_F(ScriptWindowTest, AnOwnerThatRefusesTheOpeningWindowGetsNone) {
    sc::ScriptWindow w;
    recorder.refuse_open = 1;
    EXPECT_FALSE(w.Open(30, 300, Record, &recorder, 0));
}

TEST_F(ScriptWindowTest, WrapSkipsADisabledLastEntry) {
    sc::ScriptWindow w;
    ASSERT_TRUE(w.Open(30, 300, Record, &recorder, sc::ScriptWindow::kWrap));
    Fill(w, "abc-");
    w.cursor = 2;
    w.MoveCursor(1);
    EXPECT_EQ(w.cursor, 0);
    w.MoveCursor(-1);
    EXPECT_EQ(w.cursor, 2) << "upward from the first entry wraps past the disabled last one";
    // Without wrap the search turns at the end.
    w.flags &= ~sc::ScriptWindow::kWrap;
    w.MoveCursor(1);
    EXPECT_EQ(w.cursor, 2);
}

TEST_F(ScriptWindowTest, AHeadingScrolledOutOfViewComesBackOnUp) {
    sc::ScriptWindow w;
    ASSERT_TRUE(w.Open(30, 60, Record, &recorder, 0));
    Fill(w, "-abcd");
    w.Activate();
    Frame();  // the key hold of opening ends in a frame without keys
    w.cursor = 1;
    w.scroll = 30;
    input.Key(0xC8, true);  // Up
    Frame();
    EXPECT_EQ(w.cursor, 1);
    EXPECT_EQ(w.scroll, 0);
    input.Key(0xC8, false);
    Frame();
    input.Key(0xC8, true);
    Frame();
    EXPECT_EQ(w.scroll, 0) << "at the top nothing moves";
}

TEST_F(ScriptWindowTest, ReturnOnADisabledEntrySendsNothing) {
    sc::ScriptWindow w;
    ASSERT_TRUE(w.Open(30, 300, Record, &recorder, 0));
    Fill(w, "-a");
    w.Activate();
    Frame();
    input.Key(0x1C, true);
    Frame();
    EXPECT_FALSE(Decided());
    input.Key(0x1C, false);
    Frame();
    w.cursor = 1;
    input.Key(0x1C, true);
    Frame();
    EXPECT_TRUE(Decided());
}

TEST_F(ScriptWindowTest, HeldDownRepeatsAfterTheDelayThenEveryPeriod) {
    sc::ScriptWindow w;
    ASSERT_TRUE(w.Open(30, 3000, Record, &recorder, 0));
    Fill(w, "abcdefghijklmnop");
    w.Activate();
    Frame();
    input.Key(0xD0, true);  // delay 0.5 s, period 0.1 s
    std::vector<int32_t> cursors;
    for (int i = 0; i < 40; ++i) {
        Frame(0.02);
        cursors.push_back(w.cursor);
    }
    EXPECT_EQ(cursors[0], 1) << "the first press moves at once";
    EXPECT_EQ(cursors[23], 1) << "nothing before the delay";
    EXPECT_EQ(cursors[27], 2);
    EXPECT_EQ(cursors[32], 3);
    EXPECT_EQ(cursors[37], 4);
}

// A page-relative window steps from the visible page's edges; arrow keys ask the
// pointer to follow the cursor.
TEST_F(ScriptWindowTest, PageRelativeUpAndDownLeaveTheVisiblePage) {
    sc::ScriptWindow w;
    ASSERT_TRUE(w.Open(30, 60, Record, &recorder, sc::ScriptWindow::kPageRelative));
    Fill(w, "abcdefgh");
    w.Activate();
    Frame();
    w.cursor = 3;
    w.scroll = 60;          // rows 2 and 3 visible
    input.Key(0xC8, true);  // Up
    Frame();
    EXPECT_EQ(w.cursor, 1) << "the row above the first visible one";
    EXPECT_NE(w.flags & sc::ScriptWindow::kKeyFollow, 0u);
    input.Key(0xC8, false);
    Frame();
    const int32_t last_visible = (w.scroll + 60) / 30 - 1;
    input.Key(0xD0, true);  // Down
    Frame();
    EXPECT_EQ(w.cursor, last_visible + 1) << "the row below the last visible one";
}

// Each input of a frame reaches the owner as its code, then moves the cursor as
// the code's key does: the arrows and page keys (and the pad's stick and buttons in
// their place). Page moves go by the visible rows (two here); at an end the list
// scrolls instead. Only the owner's move and decision codes are compared.
TEST_F(ScriptWindowTest, KeysAndThePadReachTheOwnerAsTheirCodes) {
    struct row_t {
        const char* name;
        std::function<void(DIApplicationState&)> press;
        int32_t code;  // 0: none of the owner's move or decision codes
        int32_t cursor_before, cursor_after, scroll_after = -1;
        const char* entries = "abcdefgh";
    };
    auto key = [](uint8_t k) { return [k](DIApplicationState& s) { s.keys[k] = 0x80; }; };
    auto stick = [](int32_t x, int32_t y) {
        return [x, y](DIApplicationState& s) { s.pad.joy.x = x, s.pad.joy.y = y; };
    };
    auto button = [](uint32_t b) { return [b](DIApplicationState& s) { s.pad.joy.buttons[b] = 0x80; }; };
    const row_t rows[] = {
        {"page down", key(0xD1), 6, 0, 2},
        {"page up", key(0xC9), 5, 4, 2},
        {"page up onto a heading scrolls", key(0xC9), 5, 1, 1, 0, "-abcdefg"},
        {"left", key(0xCB), 7, 3, 3},
        {"right on the number pad", key(0x4D), 8, 3, 3},
        {"stick far down", stick(0, 950), 10, 3, 4},
        {"stick half down", stick(0, 600), 0, 3, 3},
        {"stick down and farther right", stick(960, 950), 8, 3, 3},
        {"stick far left", stick(-950, 0), 7, 3, 3},
        {"stick sideways under a key",
         [](DIApplicationState& s) {
             s.keys[0xD0] = 0x80;
             s.pad.joy.x = 950;
         },
         10, 3, 4},
        {"stick up over a key",
         [](DIApplicationState& s) {
             s.keys[0xD0] = 0x80;
             s.pad.joy.y = -950;
         },
         9, 3, 2},
        {"pad confirm", button(3), 1, 3, 3},
        {"pad cancel", button(1), 2, 3, 3},
        {"pad page down", button(5), 6, 3, 5},
    };
    for (const row_t& row : rows) {
        sc::ScriptWindow::ResetInput();
        input.state = DIApplicationState{};
        input.state.repeat_delay = 0.5, input.state.repeat_interval = 0.1;
        input.state.devices = kInputPad;
        input.state.pad_min = -1000, input.state.pad_max = 1000;
        sc::ScriptWindow w;
        ASSERT_TRUE(w.Open(30, 60, Record, &recorder, 0));
        Fill(w, row.entries);
        w.Activate();
        Frame();
        w.cursor = row.cursor_before;
        w.scroll = std::max(0, (row.cursor_before - 1) * 30);
        recorder.events.clear();
        row.press(input.state);
        Frame();
        int32_t code = 0;
        for (const auto& [c, parameter] : recorder.events)
            if ((c >= 1 && c <= 2) || (c >= 5 && c <= 12)) {
                EXPECT_EQ(code, 0) << row.name << ": one code a frame";
                EXPECT_EQ(parameter, row.cursor_before) << row.name;
                code = c;
            }
        EXPECT_EQ(code, row.code) << row.name;
        EXPECT_EQ(w.cursor, row.cursor_after) << row.name;
        if (row.scroll_after >= 0) {
            EXPECT_EQ(w.scroll, row.scroll_after) << row.name;
        }
    }
}

}  // namespace script_window_test
