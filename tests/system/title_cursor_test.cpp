// The title's easing curves, its keyboard cursor and the translation of pad and
// mouse input into window messages.
#include "system/title/title_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "menu/menu2.h"
#include "system/title/title_curves.h"
#include "system/title/title_state.h"
#include "tests/engine/fakes.h"
#include "tests/scenario/state_input.h"

namespace title_cursor_test {

namespace t = quenlow::system::title;

TEST(TitleCurveTest, KnownValues) {
    struct row_t {
        int32_t curve;
        double t;
        float expected;
    };
    const row_t rows[] = {{3, 0.25, 0.14644659f}, {5, 0.0625, 0.5f}, {11, 0.5, 0.0625f}, {12, 0.75, 0.5f},
                          {21, 0.25, 0.125f},     {0, 0.3, 1.0f},    {8, 0.7, 1.0f},     {19, 0.1, 1.0f},
                          {1, 0.4, 0.4f},         {2, 1.0, 1.0f},    {9, 0.5, 0.25f},    {10, 0.5, 0.125f},
                          {13, 0.5, 1.0f},        {14, 0.5, 1.0f},   {15, 0.125, 0.5f},  {20, 0.25, 0.25f},
                          {22, 0.25, 0.0625f},    {6, 1.0, 1.0f},    {7, 0.0, 0.0f},     {16, 0.5, 1.0f}};
    for (const row_t& r : rows)
        EXPECT_NEAR(t::TitleCurve(r.curve, r.t), r.expected, 1e-6) << "curve " << r.curve;
}

TEST(TitleCurveTest, RootCurvesAreOddBelowZeroAndUnknownNumbersHaveNoCurve) {
    for (int32_t curve : {4, 5, 6, 7, 15, 16, 17, 18}) {
        const int roots = curve <= 7 ? curve - 3 : curve - 14;
        for (double v : {-0.25, -1.0, -3.5}) {
            // Curves 4 to 7 read t, 15 to 18 read u = 2 min(t, 1 - t): both negative here.
            const double x = curve <= 7 ? v : 2.0 * v;
            const double expected = -std::pow(-x, 1.0 / (1 << roots));
            EXPECT_NEAR(t::TitleCurve(curve, v), expected, 1e-6) << curve << " at " << v;
        }
    }
    EXPECT_FALSE(t::IsTitleCurve(-1));
    EXPECT_FALSE(t::IsTitleCurve(23));
    EXPECT_TRUE(t::IsTitleCurve(22));
    EXPECT_EQ(t::TitleCurve(23, 0.5), 0.0f);
}

}  // namespace title_cursor_test

namespace title_cursor_test {

// Two items side by side in a row, a third below the first, and whatever a test adds.
class TitleCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        t::ResetTitleWindow();
        t::TitleWindow().post = [this](uint32_t m, uintptr_t w, intptr_t l) { posted.push_back({m, w, l}); };
        t::TitleWindow().read_pointer = [this](int32_t* x, int32_t* y) {
            *x = real_x, *y = real_y;
            return true;
        };
        t::TitleWindow().set_pointer = [this](int32_t x, int32_t y) {
            if (warps) real_x = x, real_y = y;
        };
        Add({100, 100, 200, 150}, 0);
        Add({300, 100, 400, 150}, 1);
        Add({100, 300, 200, 350}, 2);
    }
    void TearDown() override { t::ResetTitleWindow(); }
    void Add(t::title_rect_t rect, int32_t left_result) {
        auto item = std::make_unique<t::CTitleItem>();
        item->screen = rect;
        item->left_result = left_result;
        state.items.push_back(std::move(item));
    }
    struct message_t {
        uint32_t message;
        uintptr_t wparam;
        intptr_t lparam;
        bool operator==(const message_t&) const = default;
    };
    std::vector<uint32_t> Messages() const {
        std::vector<uint32_t> out;
        for (const message_t& m : posted) out.push_back(m.message);
        return out;
    }
    // Presses a key with the pointer where the title reads it.
    bool Key(uint32_t key) {
        int32_t x = -1, y = -1;
        t::ReadTitlePointer(&x, &y);
        return state.cursor.OnKey(x, y, key);
    }
    // The layout's own rule, apart from the game's code: the nearest other entry whose
    // centre lies strictly beyond in direction d (left, up, right, down), among those
    // whose spans across d overlap (edges touching count) when `in_band`, else among
    // all; the first in list order on a tie; -1 when none.
    static int32_t Nearest(const std::vector<t::CursorEntry>& e, size_t i, int d, bool in_band) {
        int32_t best = -1;
        double best_distance = 0;
        for (size_t j = 0; j < e.size(); ++j) {
            if (j == i) continue;
            const int64_t dx = int64_t{e[j].centre_x} - e[i].centre_x,
                          dy = int64_t{e[j].centre_y} - e[i].centre_y;
            const bool beyond = d == 0 ? dx < 0 : d == 1 ? dy < 0 : d == 2 ? dx > 0 : dy > 0;
            if (!beyond) continue;
            const t::title_rect_t &a = e[i].rect, &b = e[j].rect;
            const bool overlaps = d == 1 || d == 3 ? a.left <= b.right && b.left <= a.right
                                                   : a.top <= b.bottom && b.top <= a.bottom;
            if (in_band && !overlaps) continue;
            // In floating point: centres of far-flung layouts are 2^32 apart.
            const double distance = static_cast<double>(dx) * static_cast<double>(dx) +
                                    static_cast<double>(dy) * static_cast<double>(dy);
            if (best < 0 || distance < best_distance)
                best = static_cast<int32_t>(j), best_distance = distance;
        }
        return best;
    }
    // Every link is the nearest entry beyond in the band across its direction, else in
    // the half plane, else the entry itself, as the rule's search over all entries finds it.
    void ExpectNearestLinks(const std::string& layout) const {
        const t::CCursor& cursor = state.cursor;
        for (size_t i = 0; i < cursor.entries.size(); ++i)
            for (int d = 0; d < 4; ++d) {
                int32_t expected = Nearest(cursor.entries, i, d, true);
                if (expected < 0) expected = Nearest(cursor.entries, i, d, false);
                if (expected < 0) expected = static_cast<int32_t>(i);
                ASSERT_EQ(cursor.entries[i].links[static_cast<size_t>(d)], expected)
                    << layout << ", entry " << i << ", direction " << d;
            }
    }
    t::CTitleState state;
    std::vector<message_t> posted;
    int32_t real_x = 0, real_y = 0;
    bool warps = true;
};

TEST_F(TitleCursorTest, LinksFollowBandsThenHalfPlanesThenStay) {
    Add({500, 600, 600, 650}, -1);  // not clickable: no entry
    ASSERT_TRUE(state.BuildCursorLinks());
    ASSERT_EQ(state.cursor.entries.size(), 3u);
    const auto& e = state.cursor.entries;
    EXPECT_EQ(e[0].centre_x, 150);
    EXPECT_EQ(e[0].centre_y, 125);
    // left, up, right, down
    EXPECT_EQ(e[0].links, (std::array<int32_t, 4>{0, 0, 1, 2}));
    EXPECT_EQ(e[1].links, (std::array<int32_t, 4>{0, 1, 1, 2}));  // down: no band, the half plane
    EXPECT_EQ(e[2].links, (std::array<int32_t, 4>{2, 0, 1, 2}));
    t::CTitleState empty;
    EXPECT_FALSE(empty.BuildCursorLinks());
    EXPECT_FALSE(empty.cursor.OnKey(0, 0, t::kVkLeft));
}

// Layouts of many kinds (grids with gaps, stacks on one spot, overlapping and
// touching rectangles, ties of distance) link as the plain nearest search over all
// entries does: in the band across the direction, else in the half plane, else itself.
TEST_F(TitleCursorTest, LinksOfRandomLayoutsAreThoseOfTheNearestSearch) {
    uint32_t seed = 12345;
    const auto next = [&seed](int32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(below));
    };
    for (int layout = 0; layout < 60; ++layout) {
        state.items.clear();
        const int32_t count = 1 + next(120);
        const int32_t spread = 1 + next(layout % 3 == 0 ? 8 : 400);  // small: many ties and stacks
        for (int32_t k = 0; k < count; ++k) {
            const int32_t x = next(spread) * (layout % 2 ? 10 : 1), y = next(spread) * (layout % 2 ? 10 : 1);
            Add({x, y, x + 1 + next(40), y + 1 + next(40)}, next(4) == 0 ? -1 : k);
        }
        if (!state.BuildCursorLinks()) continue;
        ASSERT_NO_FATAL_FAILURE(ExpectNearestLinks("random layout " + std::to_string(layout)));
    }
}

// Stacks of many cells on a few spots and records along one diagonal (where no cell
// has another in its band, so every link comes from the half plane), rectangles
// turned inside out and at the ends of the coordinates: the same links as the plain
// search.
TEST_F(TitleCursorTest, LinksOfStackedAndDiagonalLayoutsAreThoseOfTheNearestSearch) {
    uint32_t seed = 777;
    const auto next = [&seed](int32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(below));
    };
    struct layout_t {
        const char* name;
        std::function<void()> make;
    };
    const layout_t layouts[] = {
        {"stacks on six spots",
         [&] {
             for (int32_t k = 0; k < 300; ++k) {
                 const int32_t spot = next(6), x = 37 * spot % 150, y = 53 * spot % 110;
                 Add({x, y, x + 30 + spot, y + 20}, k);
             }
         }},
        {"records of cells of their own size stacked on the same spots",
         [&] {
             // Each spot holds a cell of every record, alike within a record and
             // differing in size from record to record about one centre; spots close
             // enough for their cells to share bands, and far apart, where every link
             // comes from the half plane.
             for (int32_t n = 0; n < 1280; ++n) {
                 const int32_t far = n / 640, record = n % 640 / 64, k = n % 64, half = 4 + 3 * record;
                 const int32_t at = (far ? 80 : 30) * std::max(k % 8, k / 8) + (far ? 3000 : 40) - half;
                 Add({at, at, at + 2 * half, at + 2 * half}, n);
             }
         }},
        {"four records on one diagonal, no bands",
         [&] {
             for (int32_t record = 0; record < 4; ++record)
                 for (int32_t k = 0; k < 64; ++k) {
                     const int32_t at = 40 * k + 10 * record;
                     Add({at, at, at + 6, at + 6}, record * 64 + k);
                 }
         }},
        {"a diagonal and its mirror, wide cells",
         [&] {
             for (int32_t k = 0; k < 150; ++k) {
                 const int32_t x = 12 * k, y = k % 2 ? 12 * k : 1800 - 12 * k;
                 Add({x, y, x + 40, y + 5}, k);
             }
         }},
        {"diagonal stacks of a grid drawn along its diagonal",
         [&] {
             for (int32_t n = 0; n < 256; ++n) {
                 const int32_t at = 20 * std::max(n % 16, n / 16);
                 Add({at, at, at + 10, at + 10}, n);
             }
         }},
        {"a V: two diagonal arms from one point, the arms' cells alternating",
         [&] {
             for (int32_t n = 0; n < 300; ++n) {
                 const int32_t step = 3 * (n / 2), x = n % 2 ? 600 + step : 600 - step;
                 Add({x, step, x + 2, step + 2}, n);
             }
         }},
        {"a V opening to the right, steep and shallow arms, wide cells",
         [&] {
             for (int32_t n = 0; n < 300; ++n) {
                 const int32_t k = n / 2, y = n % 2 ? 3 * k : 6 * k;
                 Add({3 * k, y, 3 * k + 8, y + 3}, n);
             }
         }},
        {"cells scattered over a large area, whose bands hold few cells far apart",
         [&] {
             for (int32_t k = 0; k < 600; ++k) {
                 const int32_t x = next(100000), y = next(100000);
                 Add({x, y, x + 8 + next(64), y + 8 + next(40)}, k);
             }
         }},
        {"inside-out rectangles and the ends of the coordinates",
         [&] {
             for (int32_t k = 0; k < 200; ++k) {
                 const int32_t x = next(5) == 0   ? INT32_MIN + next(3)
                                   : next(5) == 0 ? INT32_MAX - next(3)
                                                  : next(900);
                 const int32_t y = next(5) == 0   ? INT32_MIN + next(3)
                                   : next(5) == 0 ? INT32_MAX - next(3)
                                                  : next(900);
                 const int32_t w = next(3) == 0 ? -next(60) : next(60),
                               h = next(3) == 0 ? -next(60) : next(60);
                 const auto end = [](int32_t at, int32_t size) {
                     return static_cast<int32_t>(
                         std::clamp<int64_t>(int64_t{at} + size, INT32_MIN, INT32_MAX));
                 };
                 Add({x, y, end(x, w), end(y, h)}, k);
             }
         }},
    };
    for (const layout_t& layout : layouts) {
        state.items.clear();
        layout.make();
        ASSERT_TRUE(state.BuildCursorLinks()) << layout.name;
        ASSERT_NO_FATAL_FAILURE(ExpectNearestLinks(layout.name));
    }
}

TEST_F(TitleCursorTest, ArrowsMoveThePointerToTheLinkedItemsBottomCentre) {
    ASSERT_TRUE(state.BuildCursorLinks());
    real_x = 150, real_y = 120;
    EXPECT_TRUE(Key(t::kVkRight));
    EXPECT_EQ(real_x, 350);
    EXPECT_EQ(real_y, 149);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (message_t{t::kTitleMouseMove, 0, (149 << 16) | 350}));
    EXPECT_TRUE(Key(t::kVkUp));  // nothing above: stays
    EXPECT_EQ(real_x, 350);
    // Over no item: the nearest beyond the pointer that way, else the nearest at all.
    real_x = 250, real_y = 500;
    EXPECT_TRUE(Key(t::kVkUp));
    EXPECT_EQ(real_x, 150);
    EXPECT_EQ(real_y, 349);
    real_x = 700, real_y = 120;
    EXPECT_TRUE(Key(t::kVkRight));
    EXPECT_EQ(real_x, 350);
}

// The title's own window, without the stand-ins above: a key moves the pointer
// through the menus' pointer service, and the title then reads it back from the
// shell where the move put it (no virtual pointer stands in).
TEST(TitleRealWindowTest, KeysMoveThePointerThroughThePointerServiceAndReadItFromTheShell) {
    quenlow::testing::FakeShell shell;
    t::ResetTitleWindow();
    std::vector<std::pair<int32_t, int32_t>> moves;
    menu2::pointer::set_at_once = [&](int32_t x, int32_t y) {
        moves.emplace_back(x, y);
        shell.mouse_x = static_cast<float>(x);
        shell.mouse_y = static_cast<float>(y);
    };
    t::CTitleState state;
    for (const t::title_rect_t& rect :
         {t::title_rect_t{100, 100, 200, 150}, t::title_rect_t{300, 100, 400, 150}}) {
        auto item = std::make_unique<t::CTitleItem>();
        item->screen = rect;
        item->left_result = static_cast<int32_t>(state.items.size());
        state.items.push_back(std::move(item));
    }
    ASSERT_TRUE(state.BuildCursorLinks());
    shell.mouse_x = 150, shell.mouse_y = 120;
    int32_t x = 0, y = 0;
    ASSERT_TRUE(t::ReadTitlePointer(&x, &y));
    EXPECT_TRUE(state.cursor.OnKey(x, y, t::kVkRight));
    EXPECT_EQ(moves, (std::vector<std::pair<int32_t, int32_t>>{{350, 149}}));
    ASSERT_FALSE(shell.posted.empty());
    EXPECT_EQ(shell.posted.back().first, t::kTitleMouseMove);
    // The player then moves the mouse: the title follows the shell's pointer.
    shell.mouse_x = 20, shell.mouse_y = 30;
    ASSERT_TRUE(t::ReadTitlePointer(&x, &y));
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
    menu2::pointer::set_at_once = nullptr;
    t::ResetTitleWindow();
}

// A title shown again (after a way back from a scene or the credits): the first
// direction key moves as at a fresh start. Over no item it lights the first item,
// wherever the pointer was left; from the item that is lit (the pointer rests on it)
// it moves on to that item's neighbour. The next keys go on from there. A pointer the
// player moved counts.
TEST_F(TitleCursorTest, ANewTitlesFirstKeyMovesFromTheLitItemOrLightsTheFirst) {
    ASSERT_TRUE(state.BuildCursorLinks());
    struct case_t {
        int32_t x, y;
        uint32_t key;
        int32_t to_x, to_y;
    };
    for (const case_t& c : {case_t{250, 200, t::kVkDown, 150, 149}, case_t{350, 140, t::kVkDown, 150, 349},
                            case_t{150, 149, t::kVkDown, 150, 349}, case_t{150, 330, t::kVkRight, 350, 149},
                            case_t{700, 700, t::kVkLeft, 150, 149}}) {
        real_x = c.x, real_y = c.y;
        state.cursor.StartFromFirst(c.x, c.y);
        EXPECT_TRUE(Key(c.key));
        EXPECT_EQ(real_x, c.to_x) << c.x << "," << c.y;
        EXPECT_EQ(real_y, c.to_y) << c.x << "," << c.y;
        EXPECT_TRUE(Key(t::kVkDown));
        EXPECT_EQ(real_y, 349) << "the second key goes on from the first item";
    }
    real_x = 250, real_y = 200;
    state.cursor.StartFromFirst(250, 200);
    real_x = 350, real_y = 90;  // the player's own move
    EXPECT_TRUE(Key(t::kVkDown));
    EXPECT_EQ(real_x, 350);
    EXPECT_EQ(real_y, 149);
}

TEST_F(TitleCursorTest, EnterEscapeAndHotKeysClick) {
    ASSERT_TRUE(state.BuildCursorLinks());
    EXPECT_FALSE(Key(t::kVkPrior));  // no item answers 1001
    EXPECT_FALSE(Key('A'));
    EXPECT_TRUE(Key(t::kVkReturn));
    EXPECT_TRUE(Key(t::kVkEscape));
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{t::kTitleLeftDown, t::kTitleLeftUp, t::kTitleRightDown,
                                                 t::kTitleRightUp}));
    posted.clear();
    Add({600, 100, 640, 120}, 1001);
    ASSERT_TRUE(state.BuildCursorLinks());
    EXPECT_TRUE(Key(t::kVkPrior));
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{t::kTitleMouseMove, t::kTitleLeftDown, t::kTitleLeftUp}));
    EXPECT_EQ(real_x, 620);
    EXPECT_EQ(real_y, 119);
}

TEST_F(TitleCursorTest, AVirtualPointerStandsInWhereTheMoveDidNotReachTheRealOne) {
    ASSERT_TRUE(state.BuildCursorLinks());
    warps = false;
    real_x = 150, real_y = 120;
    EXPECT_TRUE(Key(t::kVkRight));
    int32_t x = 0, y = 0;
    ASSERT_TRUE(t::ReadTitlePointer(&x, &y));
    EXPECT_EQ(x, 350);
    EXPECT_EQ(y, 149);
    EXPECT_TRUE(Key(t::kVkDown));  // from the virtual pointer on item 1
    ASSERT_TRUE(t::ReadTitlePointer(&x, &y));
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 349);
    // The player moves the mouse: the real pointer holds again.
    real_x = 10, real_y = 20;
    ASSERT_TRUE(t::ReadTitlePointer(&x, &y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

// Another menu's glide ("CursorAutoMove") moves the real pointer over item 2: that is
// no move of the player's, so the title's pointer stays on item 1, after the glide
// too, and the next key moves one item on from there; the player's own move counts.
TEST_F(TitleCursorTest, APointerMovedByAGlideChoosesNothingAndKeysGoOnFromTheirItem) {
    ASSERT_TRUE(state.BuildCursorLinks());
    bool gliding = false;
    t::TitleWindow().glide_pending = [&gliding] { return gliding; };
    real_x = 150, real_y = 120;
    ASSERT_TRUE(Key(t::kVkRight));
    int32_t x = 0, y = 0;
    gliding = true;
    for (const auto& [gx, gy] : {std::pair{250, 200}, std::pair{150, 340}}) {
        real_x = gx, real_y = gy;
        ASSERT_TRUE(t::ReadTitlePointer(&x, &y));
        EXPECT_EQ(std::pair(x, y), std::pair(350, 149)) << "while gliding";
    }
    gliding = false;
    ASSERT_TRUE(t::ReadTitlePointer(&x, &y));
    EXPECT_EQ(std::pair(x, y), std::pair(350, 149)) << "where the glide left the real pointer";
    EXPECT_TRUE(Key(t::kVkLeft));
    EXPECT_EQ(std::pair(real_x, real_y), std::pair(150, 149)) << "one item on from item 1";
    real_x = 10, real_y = 20;
    ASSERT_TRUE(t::ReadTitlePointer(&x, &y));
    EXPECT_EQ(std::pair(x, y), std::pair(10, 20));
}

// The scene tests' input object, with whole polls: what was current becomes previous.
class FakeInput final : public scenario_test::StateInput {
public:
    void Next() {
        state.previous_keys = state.keys;
        state.previous_mouse = state.mouse;
        state.previous_pad = state.pad;
        state.mouse.wheel = 0;
    }
};

class TitleInputTest : public TitleCursorTest {
protected:
    void SetUp() override {
        TitleCursorTest::SetUp();
        input.state.devices = kInputKeyboard | kInputMouse | kInputPad;
        input.state.pad_min = -1000, input.state.pad_max = 1000;
        input.state.repeat_delay = 0.5, input.state.repeat_interval = 0.25;
    }
    // One update of `step` seconds; the keys it posted.
    std::vector<uintptr_t> Update(double step = 0.125) {
        posted.clear();
        t::TranslateTitleInput(state, step);
        input.Next();
        std::vector<uintptr_t> keys;
        for (const message_t& m : posted)
            keys.push_back(m.message == t::kTitleKeyDown ? m.wparam : m.message);
        return keys;
    }
    FakeInput input;
};

TEST_F(TitleInputTest, HeldPadDirectionRepeatsAfterTheFirstPressDelay) {
    using keys_t = std::vector<uintptr_t>;
    input.state.pad.joy.x = 950;
    std::vector<int> moves;
    for (int i = 0; i < 12; ++i)
        if (!Update().empty()) moves.push_back(i);
    // At once, after the 0.5 s delay (four steps down, fire on the next), then every 0.25 s.
    EXPECT_EQ(moves, (std::vector<int>{0, 5, 8, 11}));
    // Released until the countdown ran out, then pressed again: at once.
    input.state.pad.joy.x = 0;
    EXPECT_EQ(Update(), keys_t{});
    EXPECT_EQ(Update(), keys_t{});
    EXPECT_EQ(Update(), keys_t{});
    input.state.pad.joy.x = -999;
    EXPECT_EQ(Update(), keys_t{t::kVkLeft});
    // Below nine tenths of the range nothing moves.
    input.state.pad.joy.x = 0;
    for (int i = 0; i < 6; ++i) Update();
    input.state.pad.joy.y = 899;
    EXPECT_EQ(Update(), keys_t{});
}

TEST_F(TitleInputTest, ADiagonalMovesAlongTheLargerAxis) {
    using keys_t = std::vector<uintptr_t>;
    input.state.pad.joy.x = 920, input.state.pad.joy.y = -990;
    EXPECT_EQ(Update(), keys_t{t::kVkUp});
    t::TitleDirectionRepeat() = {};
    input.state.pad.joy.x = -950, input.state.pad.joy.y = 950;
    EXPECT_EQ(Update(), keys_t{t::kVkLeft});
    // The wheel moves at once on every notch.
    t::TitleDirectionRepeat() = {};
    input.state.pad.joy.x = input.state.pad.joy.y = 0;
    input.state.mouse.wheel = -120;
    EXPECT_EQ(Update(), keys_t{t::kVkDown});
    input.state.mouse.wheel = 120;
    EXPECT_EQ(Update(), keys_t{t::kVkUp});
}

TEST_F(TitleInputTest, ButtonsBecomeKeysAndClicks) {
    using keys_t = std::vector<uintptr_t>;
    struct row_t {
        int pad_button;    // from 1; 0 none
        int mouse_button;  // from 0; -1 none
        uint32_t key;      // scan code; 0 none
        keys_t expected;
    };
    const row_t rows[] = {
        {1, -1, 0, {t::kVkReturn}},     {4, -1, 0, {t::kVkReturn}},      {0, -1, 0x9C, {t::kVkReturn}},
        {2, -1, 0, {t::kVkEscape}},     {0, -1, 0x0E, {t::kVkEscape}},   {0, -1, 0x39, {t::kVkEscape}},
        {5, -1, 0, {t::kVkPrior}},      {7, -1, 0, {t::kVkPrior}},       {0, 3, 0, {t::kVkPrior}},
        {6, -1, 0, {t::kVkNext}},       {8, -1, 0, {t::kVkNext}},        {0, 4, 0, {t::kVkNext}},
        {0, 0, 0, {t::kTitleLeftDown}}, {0, 1, 0, {t::kTitleRightDown}},
    };
    for (const row_t& r : rows) {
        if (r.pad_button) input.state.pad.joy.buttons[static_cast<size_t>(r.pad_button - 1)] = 0x80;
        if (r.mouse_button >= 0) input.state.mouse.buttons[static_cast<size_t>(r.mouse_button)] = 0x80;
        if (r.key) input.state.keys[r.key] = 0x80;
        EXPECT_EQ(Update(), r.expected) << r.pad_button << " " << r.mouse_button << " " << r.key;
        EXPECT_EQ(Update(), keys_t{}) << "held";
        input.state.keys = {};
        input.state.mouse.buttons = {};
        input.state.pad.joy.buttons = {};
        const keys_t released = Update();
        const keys_t up = r.mouse_button == 0   ? keys_t{t::kTitleLeftUp}
                          : r.mouse_button == 1 ? keys_t{t::kTitleRightUp}
                                                : keys_t{};
        EXPECT_EQ(released, up);
    }
}

TEST_F(TitleInputTest, WaitingForReleaseEndsWhenEverythingIsUp) {
    state.wait_for_release = true;
    state.left_button_down = state.right_button_down = 1;
    input.state.pad.joy.buttons[7] = 0x80;
    input.Next();
    Update();
    EXPECT_TRUE(state.wait_for_release);
    EXPECT_EQ(state.left_button_down, 0);
    EXPECT_EQ(state.right_button_down, 0);
    input.state.pad.joy.buttons[7] = 0;
    input.state.keys[0x39] = 0x80;
    Update();
    EXPECT_TRUE(state.wait_for_release);
    input.state.keys[0x39] = 0;
    Update();
    EXPECT_FALSE(state.wait_for_release);
}

}  // namespace title_cursor_test
