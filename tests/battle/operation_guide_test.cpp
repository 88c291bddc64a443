// The operation guide: the table's layout at two screen scales, the scripted guides'
// fades on a test clock, the guide page's inputs and sounds, the script functions and
// the reset hooks; and the table drawn on the real device at two scales.
#include "battle/hud/operation_guide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <lua.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "battle/screen/key_config.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_texts.h"
#include "battle/system/guide_script.h"
#include "battle/system/script_api.h"
#include "data/game_data.h"
#include "engine/core.h"
#include "graphics/d3d_app.h"
#include "graphics/settings.h"
#include "olib/tagged_writer.h"
#include "tests/battle/fake_keys.h"
#include "tests/engine/fakes.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace quenlow::battle_testing {
namespace operation_guide_test {

using Interface::manual_draw_t;
using Interface::operation_guides;
using platform::d3d::Vector2;

// Follows the guides through the shared operation_guides() list: set_operation_guide adds a guide
// or starts its going, draw_operation_guides moves the fades and erases those that are gone, and
// the tests read alpha, colours and list size in between. The clock, skip key, screen scale and
// service hooks are process-wide, so the fixtures set them before a test and put them back after
// it. The page test runs a core's advancers, inputters and deferred work by hand. The script tests
// enter through Lua, and the drawing tests compare the table's pixels with stored pictures.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Scripted guides on a hand-moved clock, without a device (nothing is drawn).
class OperationGuide : public ::testing::Test {
protected:
    // The list outlives a test, so it is emptied before anything is shown. The lambdas read the
    // fixture's members at each call, so a test moves time by changing now and holds the skip key
    // by setting skip.
    void SetUp() override {
        operation_guides().clear();
        Interface::operation_guide_clock() = [this] { return now; };
        Interface::operation_guide_skip_held() = [this] { return skip; };
    }
    // The hooks hold this fixture's address and must be taken out before it is destroyed. The
    // scale goes back to 1 because the layout test ends at 1.5.
    void TearDown() override {
        operation_guides().clear();
        Interface::operation_guide_clock() = nullptr;
        Interface::operation_guide_skip_held() = nullptr;
        graphic::settings::screen_scale = 1.0f;
    }
    // Draw passes every 10 ms up to `until`.
    void RunUntil(double until) {
        // Adding 0.01 again and again can leave now a hair below the target. The slack of 1e-9
        // keeps that rounding from causing one pass too many.
        while (now < until - 1e-9) {
            now += 0.01;
            Interface::draw_operation_guides();
        }
    }
    // In seconds, like the fade lengths. It runs on between the rows of a test and is not wound
    // back.
    double now = 100.0;
    bool skip = false;
};

TEST_F(OperationGuide, LayoutAtTwoScales) {
    struct row_t {
        // The vertical place is a share of the height left free: at scale 1 that is 720 - 440 =
        // 280, so 0 gives top 0. NaN means no place was given, and the expected 154 is 0.55 of
        // 280; at scale 1.5 it is 231 of 420.
        float scale, vertical;
        float label, cell, row, width, height, left, top;
        float frame, grid;
        int32_t font;
    };
    const row_t rows[] = {
        {1.0f, kNaN, 200, 275, 40, 1025, 440, 128, 154, 3, 1, 20},
        {1.0f, 0.0f, 200, 275, 40, 1025, 440, 128, 0, 3, 1, 20},
        {1.5f, kNaN, 300, 412, 60, 1536, 660, 192, 231, 5, 1, 30},
        {1.5f, 1.0f, 300, 412, 60, 1536, 660, 192, 420, 5, 1, 30},
    };
    for (const row_t& r : rows) {
        // The scale has to be set before the table is made, because the constructor works out the
        // whole layout from it.
        graphic::settings::screen_scale = r.scale;
        const manual_draw_t t(r.vertical, 0.0);
        const std::string at = "scale " + std::to_string(r.scale) + " vertical " + std::to_string(r.vertical);
        // The width is built from whole cells: at 1.5 a cell is 412 and not 412.5, so the table is
        // 300 + 3 × 412 = 1536 wide. The height is eleven rows, 11 × 60 = 660.
        EXPECT_EQ(std::make_tuple(t.label_width, t.cell_width, t.row_height, t.width, t.height),
                  std::make_tuple(r.label, r.cell, r.row, r.width, r.height))
            << at;
        EXPECT_EQ(std::make_tuple(t.left, t.top, t.right, t.bottom),
                  std::make_tuple(r.left, r.top, r.left + r.width, r.top + r.height))
            << at;
        EXPECT_EQ(Interface::operation_guide_line_width(manual_draw_t::kFrameWidth), r.frame) << at;
        EXPECT_EQ(Interface::operation_guide_line_width(manual_draw_t::kGridWidth), r.grid) << at;
        EXPECT_EQ(Interface::operation_guide_font_size(), r.font) << at;
    }
}

TEST_F(OperationGuide, BoxesOutlineAndZigzagDividers) {
    const manual_draw_t t(kNaN, 0.0);  // at scale 1: left 128, top 154, right 1153, bottom 594
    ASSERT_EQ(t.vertices.size(), 12u);
    // Three boxes of four corners each, clockwise from the top left: the header row, the label
    // column and the body. They meet at x 328 = 128 + 200 and y 194 = 154 + 40 without
    // overlapping, so no translucent colour is laid over another.
    const std::vector<std::tuple<float, float, uint32_t>> corners = {
        {128, 154, 0xB300000E}, {1153, 154, 0xB300000E}, {1153, 194, 0xB300000E}, {128, 194, 0xB300000E},
        {128, 194, 0xB3113172}, {328, 194, 0xB3113172},  {328, 594, 0xB3113172},  {128, 594, 0xB3113172},
        {328, 194, 0xB3222121}, {1153, 194, 0xB3222121}, {1153, 594, 0xB3222121}, {328, 594, 0xB3222121},
    };
    for (size_t i = 0; i < corners.size(); ++i)
        EXPECT_EQ(std::make_tuple(t.vertices[i].x, t.vertices[i].y, t.vertices[i].color), corners[i]) << i;
    // Two triangles a box, each box's indices starting four after those of the one before.
    EXPECT_EQ(t.indices, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 8, 9, 10, 10, 11, 8}));
    EXPECT_EQ((std::vector<int32_t>(t.clip, t.clip + 4)), (std::vector<int32_t>{128, 154, 1153, 594}));

    auto xy = [](const std::vector<Vector2>& points) {
        std::vector<std::pair<float, float>> out;
        for (const Vector2& p : points) out.emplace_back(p.x, p.y);
        return out;
    };
    // The first point is repeated at the end, which closes the frame when it is drawn as one
    // strip.
    EXPECT_EQ(xy(t.outline), (std::vector<std::pair<float, float>>{
                                 {128, 154}, {1153, 154}, {1153, 594}, {128, 594}, {128, 154}}));
    // One strip serves all column borders: down at 328, along the bottom edge, up at 603, along
    // the top and down at 878. The linking pieces lie on the outline, so they add no line inside
    // the table.
    EXPECT_EQ(xy(t.dividers[0]),
              (std::vector<std::pair<float, float>>{
                  {328, 154}, {328, 594}, {603, 594}, {603, 154}, {878, 154}, {878, 594}}));
    // The row borders zigzag the same way: ten lines from y 194 to 554, 40 apart, with two points
    // each. Every second line runs right to left, so the tenth ends at the left edge.
    const auto across = xy(t.dividers[1]);
    ASSERT_EQ(across.size(), 20u);
    EXPECT_EQ(across[0], (std::pair<float, float>{128, 194}));
    EXPECT_EQ(across[1], (std::pair<float, float>{1153, 194}));
    EXPECT_EQ(across[2], (std::pair<float, float>{1153, 234}));
    EXPECT_EQ(across[19], (std::pair<float, float>{128, 554}));
}

TEST_F(OperationGuide, FadesInAndOutOnTheClockFasterWhileSkipping) {
    struct row_t {
        bool skip;
        double in, out;  // seconds a fade of 0.5 in and 0.2 out takes
    };
    // A held skip key makes both fades five times as fast: 0.5 s becomes 0.1 s and 0.2 s becomes
    // 0.04 s.
    for (const row_t& r : {row_t{false, 0.5, 0.2}, row_t{true, 0.1, 0.04}}) {
        skip = r.skip;
        Interface::set_operation_guide(true, kNaN, 0.5);
        // The row before ended with its guide erased, so the new one stands alone.
        ASSERT_EQ(operation_guides().size(), 1u);
        // A shared pointer of the test's own, so the guide can still be read after a pass has
        // erased it from the list.
        const std::shared_ptr<manual_draw_t> g = operation_guides().back();
        EXPECT_EQ(g->alpha, 0.0);
        EXPECT_TRUE(g->fading);
        EXPECT_TRUE(Interface::operation_guide_showing());
        Interface::draw_operation_guides();  // the first step is tiny
        EXPECT_GT(g->alpha, 0.0);
        EXPECT_LT(g->alpha, 1e-9);
        // Taken after the first pass, since the fade is measured from there and time before it
        // does not count.
        const double start = now;
        RunUntil(start + r.in / 2);
        // Without skip this is 25 passes of 0.02 each, with skip five passes of 0.1 each. The
        // tolerance covers the tiny first step and the rounding of the clock.
        EXPECT_NEAR(g->alpha, 0.5, 1e-6) << r.skip;
        // Text fades from full opacity and the boxes from 0xB3, both cut down to whole numbers:
        // near alpha 0.5 that is about 127 for the text and 89 for the boxes.
        EXPECT_EQ(g->text_colour >> 24, static_cast<uint32_t>(g->alpha * 255)) << r.skip;
        EXPECT_EQ(g->vertices[0].color >> 24, static_cast<uint32_t>(0xB3 * g->alpha)) << r.skip;
        // One pass beyond the fade's length, so rounding cannot leave it unfinished. Alpha must
        // then be exactly 1, which shows that the overshoot is cut off.
        RunUntil(start + r.in + 0.01);
        EXPECT_EQ(g->alpha, 1.0);
        EXPECT_FALSE(g->fading);

        Interface::set_operation_guide(false, kNaN, 0.2);
        // A guide stops counting as showing as soon as its hiding is asked for, although it stays
        // in the list and is drawn until its fade ends.
        EXPECT_FALSE(Interface::operation_guide_showing());
        Interface::draw_operation_guides();  // the clock starts again with a tiny step
        const double going = now;
        RunUntil(going + r.out / 2);
        EXPECT_NEAR(g->alpha, 0.5, 1e-6) << r.skip;
        ASSERT_EQ(operation_guides().size(), 1u);
        RunUntil(going + r.out + 0.01);
        EXPECT_TRUE(operation_guides().empty()) << r.skip;
        EXPECT_EQ(g->alpha, 0.0);
    }
}

TEST_F(OperationGuide, AtOnceShortestFadeAndHideAll) {
    Interface::set_operation_guide(true, 0.0f, 0.0);
    const auto first = operation_guides().back();
    // Full alpha without any draw pass: a fade of no length is settled when the guide is made.
    EXPECT_EQ(first->alpha, 1.0);
    EXPECT_FALSE(first->fading);
    EXPECT_EQ(first->top, 0.0f);

    // A fade of exactly 1/60 s is none: the first goes and the second shows at once.
    Interface::set_operation_guide(true, kNaN, 1.0 / 60.0);
    const auto second = operation_guides().back();
    EXPECT_EQ(second->alpha, 1.0);
    EXPECT_FALSE(second->fading);
    // The replaced guide is gone in looks only. It keeps its place in the list until the next draw
    // pass, and the count further down relies on that.
    EXPECT_FALSE(first->showing);
    EXPECT_EQ(first->alpha, 0.0);

    // A third fades in while the second fades out; the gone first is erased by the pass.
    Interface::set_operation_guide(true, kNaN, 0.5);
    operation_guides().push_back(nullptr);
    EXPECT_TRUE(Interface::operation_guide_showing());
    // The three left are the gone first, the second on its way out and the third on its way in.
    ASSERT_EQ(operation_guides().size(), 3u);  // the empty entry erased by the walk
    // The first of these two passes only starts the clock of both fades, so just the later 0.1 s
    // counts: the second stands at 1 - 0.1 / 0.5 = 0.8.
    now += 0.1;
    Interface::draw_operation_guides();
    now += 0.1;
    Interface::draw_operation_guides();
    ASSERT_EQ(operation_guides().size(), 2u);
    EXPECT_EQ(operation_guides().front(), second);
    EXPECT_TRUE(second->fading);
    EXPECT_NEAR(second->alpha, 0.8, 1e-6);

    // Hiding takes every shown guide at once; one already going keeps its fade.
    const auto third = operation_guides().back();
    Interface::hide_operation_guides();
    EXPECT_FALSE(Interface::operation_guide_showing());
    // Hiding changes the guides but erases none, so both entries wait for the pass below, which
    // takes the third alone.
    EXPECT_EQ(operation_guides().size(), 2u);
    Interface::draw_operation_guides();
    ASSERT_EQ(operation_guides().size(), 1u);
    EXPECT_EQ(operation_guides().front(), second);
    // The second has 0.8 × 0.5 = 0.4 s of fade left, so this step carries it past the end.
    now += 0.5;
    Interface::draw_operation_guides();
    EXPECT_TRUE(operation_guides().empty());
    EXPECT_EQ(third->alpha, 0.0);
}

// ---- the guide page ----

TEST(OperationGuidePage, ClosesOnConfirmOrCancelWithTheirSounds) {
    FakeKeys keys;
    testing::FakeShell shell;
    auto core = pre_shared::make_pre_shared<core::core_t>();
    struct row_t {
        uint32_t key;
        const char* sound;  // null: the page stays
    };
    // Three keys close the page with one sound, three with the other, and the last key must leave
    // it open.
    for (const row_t& r :
         {row_t{0x3C, "se001"}, row_t{0x1C, "se001"}, row_t{0x9C, "se001"}, row_t{0x01, "se002"},
          row_t{0x0E, "se002"}, row_t{0x39, "se002"}, row_t{0x3D, nullptr}}) {
        // Frames without keys part the rows, so the key of the row before is no longer held when
        // the next press is judged.
        keys.frame({});
        keys.frame({});
        shell.sounds.clear();
        int ended = 0;
        // The test keeps weak pointers only. A strong one would hold the page alive and expired()
        // could no longer tell whether it closed.
        std::weak_ptr<Interface::manual_t> page = Interface::show_manual(*core, [&] { ++ended; });
        ASSERT_FALSE(page.expired());
        std::weak_ptr<Interface::manual_t::drawer_t> table = page.lock()->drawer;
        EXPECT_EQ(table.lock()->priority(), Interface::kOperationGuidePriority);
        EXPECT_EQ(table.lock()->alpha, 1.0);

        // It never times out.
        inputter::state_t step;
        step.running = step.is_top = 1;
        step.step = 1e6;
        core->advancers.for_each(step);
        EXPECT_FALSE(page.expired());

        // Pressed after the page has opened and been advanced, so the press is a new one for it.
        keys.s.keys[r.key] = 0x80;
        inputter::state_t s;
        s.input_allowed = 1;
        core->inputters.run(s);
        // Cleared before the looks below, since a page still held by deferred work would not count
        // as expired.
        core->deferred.clear();
        EXPECT_EQ(page.expired(), r.sound != nullptr) << r.key;
        EXPECT_EQ(table.expired(), r.sound != nullptr) << r.key;
        if (r.sound) {
            EXPECT_EQ(shell.sounds, std::vector<std::string>{std::string(r.sound) + "@1.000000"}) << r.key;
            EXPECT_EQ(ended, 1) << r.key;
        }
        // The page that no key closed is ended by hand, so it cannot take the input of a later
        // page on the same core.
        if (auto p = page.lock()) p->suicide();
        core->deferred.clear();
    }
}

// ---- script functions and hooks ----

class OperationGuideScript : public OperationGuide {
protected:
    void SetUp() override {
        OperationGuide::SetUp();
        // Each hook that the tests or install_operation_guide may replace is saved before the
        // script API is opened.
        saved_services = battle::guide_script_services();
        saved_release = data::game_data_hooks::release_game_bodies;
        saved_dismiss = battle::battle_services().dismiss_operation_guides;
        saved_manual = battle::screen_services().show_manual;
        state = luaL_newstate();
        luaL_openlibs(state);
        OpenScriptApi(state);
    }
    // The hooks set by a test can refer to its local variables, which are gone by now. They are
    // therefore replaced with the saved ones and not called on the way.
    void TearDown() override {
        lua_close(state);
        battle::clear_script_functions();
        battle::guide_script_services() = saved_services;
        data::game_data_hooks::release_game_bodies = saved_release;
        battle::battle_services().dismiss_operation_guides = saved_dismiss;
        battle::screen_services().show_manual = saved_manual;
        OperationGuide::TearDown();
    }
    // Runs a chunk; "" when it succeeded, else the error text.
    std::string Run(const std::string& chunk) {
        if (luaL_dostring(state, chunk.c_str()) == 0) return "";
        // Lua leaves the error text on top of its stack. It is copied before the pop, because Lua
        // may free the string afterwards.
        std::string error = lua_tostring(state, -1);
        lua_pop(state, 1);
        return error;
    }
    // The value of an expression as text ("nil" for nil).
    std::string Eval(const std::string& expression) {
        // Wrapped in tostring because lua_tostring gives a null pointer for nil and for booleans,
        // from which no std::string can be made.
        const std::string chunk = "return tostring(" + expression + ")";
        if (luaL_dostring(state, chunk.c_str()) != 0) {
            std::string error = lua_tostring(state, -1);
            lua_pop(state, 1);
            // The prefix keeps a failed call from passing for an expected value.
            return "error: " + error;
        }
        std::string out = lua_tostring(state, -1);
        lua_pop(state, 1);
        return out;
    }
    lua_State* state = nullptr;
    battle::guide_script_services_t saved_services;
    std::function<void()> saved_release, saved_dismiss;
    std::function<std::shared_ptr<void>()> saved_manual;
};

TEST_F(OperationGuideScript, KeyTextNumbersMapToEntriesAndActions) {
    // The two text services are replaced with ones that spell out their arguments, so each result
    // shows which service was reached and with what.
    auto& services = battle::guide_script_services();
    services.key_config_text = [](int32_t device, int32_t entry) {
        return counted_string_t::from_std_string(
            device == 255 ? "" : "d" + std::to_string(device) + "e" + std::to_string(entry));
    };
    services.input_key_text = [](int32_t action, int32_t type, int32_t mode, bool first_only) {
        return counted_string_t::from_std_string(std::to_string(action) + "/" + std::to_string(type) + "/" +
                                                 std::to_string(mode) + "/" + (first_only ? "1" : "0"));
    };
    // Numbers below 1000 name a key configuration entry; types 2 and 3 become devices 1 and 2, and
    // type 1 becomes 255. From 1000 on they name an action counted from 358: 1002 gives 2 + 358 =
    // 360. There the third argument picks mode 0 when true and 2 when false, but 2004 gives action
    // 362 in mode 2 even with true.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"_BTL_GetInputKeyText(5, 2, false, false)", "d1e5"},
        {"_BTL_GetInputKeyText(999, 3, true, true)", "d2e999"},
        // No device: an empty name, still a string.
        {"type(_BTL_GetInputKeyText(5, 1, false, false))", "string"},
        {"_BTL_GetInputKeyText(5, 1, false, false) .. '|'", "|"},
        {"_BTL_GetInputKeyText(1000, 3, true, true)", "358/3/0/1"},
        {"_BTL_GetInputKeyText(1002, 2, false, false)", "360/2/2/0"},
        {"_BTL_GetInputKeyText(1999, 2, true, false)", "1357/2/0/0"},
        {"_BTL_GetInputKeyText(2004, 3, true, true)", "362/3/2/0"},
    };
    for (const auto& [call, text] : rows) EXPECT_EQ(Eval(call), text) << call;

    std::vector<std::tuple<bool, float, double>> calls;
    services.set_operation_guide = [&](bool show, float vertical, double fade) {
        calls.emplace_back(show, vertical, fade);
    };
    services.operation_guide_showing = [] { return true; };
    EXPECT_EQ(Run("_BTL_SetOperationGuide(true, 0.25, 0.5)"), "");
    // 0.25 and 0.5 are exact in binary, so they pass from Lua's numbers to float and double
    // unchanged and can be compared for equality.
    EXPECT_EQ(calls, (std::vector<std::tuple<bool, float, double>>{{true, 0.25f, 0.5}}));
    EXPECT_EQ(Eval("BTL_IsOperationGuide()"), "true");
}

TEST_F(OperationGuideScript, InstalledGuideAnswersScriptsAndGoesOnResetAndRelease) {
    int released = 0;
    data::game_data_hooks::release_game_bodies = [&] { ++released; };
    // Installed after the counting hook, because the installation can only chain to a hook that is
    // already there.
    Interface::install_operation_guide();
    EXPECT_FALSE(battle::screen_services().show_manual());  // no battle, no page
    // Both lambdas look the hook up when they run, so they reach what the installation put in
    // place.
    const std::vector<std::pair<std::function<void()>, const char*>> goers = {
        {[] { data::game_data_hooks::release_game_bodies(); }, "game data reset"},
        {[] { battle::battle_services().dismiss_operation_guides(); }, "battle lifecycle"},
    };
    for (const auto& [go, name] : goers) {
        EXPECT_EQ(Run("_BTL_SetOperationGuide(true, 0, 0.5)"), "");
        EXPECT_EQ(Eval("BTL_IsOperationGuide()"), "true") << name;
        ASSERT_EQ(operation_guides().size(), 1u);
        // Each way is tried on a guide still fading in, to show that an unfinished fade does not
        // delay its going.
        EXPECT_TRUE(operation_guides().back()->fading);
        go();
        EXPECT_EQ(Eval("BTL_IsOperationGuide()"), "false") << name;
        Interface::draw_operation_guides();
        EXPECT_TRUE(operation_guides().empty()) << name;
    }
    // Only the first of the two ways runs the release hook, so the count stays at one.
    EXPECT_EQ(released, 1);  // the hook installed before is still called
}

// ---- the table on the device ----

// The table at a screen scale in a back buffer of 1280 × 720 at that scale, with
// battle texts of ASCII names and one long fixed text that must be squeezed.
class OperationGuideDrawing : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        // The size must be known before the base class sets up the device with its back buffer:
        // 640 × 360 at scale 0.5 and 960 × 540 at 0.75.
        width_ = static_cast<uint32_t>(1280 * Scale());
        height_ = static_cast<uint32_t>(720 * Scale());
        GraphicsTest::SetUp();
        graphic::settings::screen_scale = Scale();
        // Drops a screen size kept from another scale, which would put the table in the wrong
        // place.
        Interface::operation_guide_screen_size().reset();
        data::KEYCFG::assign_key_config(data::KEYCFG::make_default_key_config());
        WriteTexts();
    }
    void TearDown() override {
        battle::reset_bt_text();
        graphic::settings::screen_scale = 1.0f;
        Interface::operation_guide_screen_size().reset();
        GraphicsTest::TearDown();
    }
    virtual float Scale() const = 0;

    void WriteTexts() {
        // Indexed by action - 358, so the eleven names must match the actions 358 to 368 written
        // below.
        static const char* const kNames[] = {"Control", "Menu",  "Attack", "Move",  "Turn",   "Item",
                                             "Skill",   "Shoot", "Log",    "Radar", "Options"};
        tagged_writer_t root = tagged_writer_t::open_root_object();
        root.put_string("0");
        {
            // The inner block ends this child writer before root is given its next key.
            tagged_writer_t g = root.open_child_object();
            // Action 358 supplies the column headings and the ten others a row each, which makes
            // the table's eleven rows. The four texts of an action are its label, its note and its
            // two key columns.
            for (int32_t action = 358; action <= 368; ++action) {
                g.put_string(std::to_string(action));
                tagged_writer_t variants = g.open_child_array();
                const std::string name = kNames[action - 358];
                variants.put_string(action == 358 ? "Action" : name);
                // Two notes are special: 365 is too long for its cell, and 367 is empty, which the
                // table shows as a dash.
                variants.put_string(action == 358 ? "Notes"
                                    : action == 365
                                        ? "Opens the camp menu with every page of the party's items"
                                    : action == 367 ? ""
                                                    : "Hold to " + name);
                variants.put_string(action == 358 ? "Keyboard" : "Arrows");
                variants.put_string(action == 358 ? "Pad" : "Stick");
            }
        }
        root.put_string("5");
        {
            tagged_writer_t g = root.open_child_object();
            // Every code gets a name, such as K1C for 28, so a cell finds its text whichever of
            // them the default configuration binds.
            for (int32_t code = 1; code < 256; ++code) {
                char name[8];
                std::snprintf(name, sizeof name, "K%02X", static_cast<unsigned>(code));
                g.put_string(std::to_string(code));
                g.put_string(name);
            }
        }
        root.put_string("6");
        {
            tagged_writer_t g = root.open_child_object();
            for (int32_t b = 0; b < 16; ++b) {
                g.put_string(std::to_string(b));
                g.put_string("B" + std::to_string(b));
            }
        }
        const std::vector<uint8_t> bytes = root.close_scope();
        sandbox_.WriteFile("program/data/btText.dat", std::string(bytes.begin(), bytes.end()));
        // Texts read earlier are dropped, so the next lookup takes them from the file just
        // written.
        battle::reset_bt_text();
    }

    // The table over a striped screen, cut to the table's rectangle.
    platform::d3d::ArgbImage DrawTable(manual_draw_t& table) {
        device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF406080u, 1.0f, 0);
        // The stripes show through the translucent boxes, so a wrong alpha changes the picture as
        // much as a wrong colour does.
        for (int32_t x = 0; x < static_cast<int32_t>(width_); x += 64) {
            const d3d::Rect stripe{x, 0, x + 24, static_cast<int32_t>(height_)};
            device()->Clear(1, &stripe, d3d::kClearTarget, 0xFFE0C040u, 1.0f, 0);
        }
        device()->BeginScene();
        Prepare2D();
        table.draw();
        device()->EndScene();
        const platform::d3d::ArgbImage full = BackBuffer();
        platform::d3d::ArgbImage cut;
        // Cut by the table's own clip rectangle, so the stored picture depends on the table and
        // not on the screen around it. At 0.75 the cut is 150 + 3 × 206 = 768 pixels wide.
        cut.width = static_cast<uint32_t>(table.clip[2] - table.clip[0]);
        cut.height = static_cast<uint32_t>(table.clip[3] - table.clip[1]);
        for (uint32_t y = 0; y < cut.height; ++y)
            for (uint32_t x = 0; x < cut.width; ++x)
                cut.pixels.push_back(At(full, x + static_cast<uint32_t>(table.clip[0]),
                                        y + static_cast<uint32_t>(table.clip[1])));
        return cut;
    }
};

class OperationGuideDrawingHalf : public OperationGuideDrawing {
    float Scale() const override { return 0.5f; }
};
class OperationGuideDrawingThreeQuarters : public OperationGuideDrawing {
    float Scale() const override { return 0.75f; }
};

TEST_F(OperationGuideDrawingHalf, TableWithSqueezedTextAndCachedCells) {
    manual_draw_t table(kNaN, 0.0);
    // The fonts are part of the cache keys below, and without them there would be no text to
    // compare.
    ASSERT_TRUE(table.header_font);
    ASSERT_TRUE(table.body_font);
    const auto image = DrawTable(table);
    // Eleven rows of four cells, each text kept under its font, action and column.
    EXPECT_EQ(table.text_cache.size(), 44u);
    // The long text is wider than its cell and drawn squeezed into it.
    const auto& long_text = table.text_cache.at({table.body_font.get(), 365, 1});
    // The cache holds the text's natural width; the squeezing happens when it is drawn.
    EXPECT_GT(long_text.width, table.cell_width);
    EXPECT_EQ(table.text_cache.at({table.body_font.get(), 367, 1}).text.to_std_string(), "-");
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "operation_guide_050.png", 24, 60));
    // A second draw serves the texts from the cache and draws the same picture.
    EXPECT_TRUE(graphics_test::MatchesGolden(DrawTable(table), "operation_guide_050.png", 24, 60));
}

TEST_F(OperationGuideDrawingThreeQuarters, TableAtThreeQuartersAndAfterADeviceReset) {
    manual_draw_t table(kNaN, 0.0);
    EXPECT_EQ(table.label_width, 150.0f);
    EXPECT_EQ(table.cell_width, 206.0f);
    EXPECT_TRUE(graphics_test::MatchesGolden(DrawTable(table), "operation_guide_075.png", 24, 80));
    // Reset gets a pointer to a copy, so nothing written through it can change the application's
    // own parameters.
    d3d::PresentParameters p = g_d3d_app->present;
    ASSERT_EQ(g_d3d_app->Reset(&p), S_OK);
    // The same table object is drawn again, so its fonts and cached texts must still serve after
    // the reset.
    EXPECT_TRUE(graphics_test::MatchesGolden(DrawTable(table), "operation_guide_075.png", 24, 80));
}

}  // namespace operation_guide_test
}  // namespace quenlow::battle_testing
