// Links: two sprites of one code hover and press together, the decision leaves its
// code and history and lets the script go on, and a cancel with a cancel name decides
// that link while releasing the script once.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <utility>
#include <vector>

#include "battle/system/script_api.h"
#include "engine/script/game_variables.h"
#include "graphics/sprite.h"
#include "menu/menu2.h"
#include "platform/window/messages.h"
#include "scenario/choice_menu.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/fast_forward.h"
#include "scenario/layers/layer_commands.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_state.h"
#include "scenario/save_resume.h"
#include "scenario/scene_links.h"
#include "scenario/windows/window_buttons.h"
#include "tests/scenario/scene_fixture.h"
#include "tests/support/log_capture.h"

namespace links_test {

namespace sc = quenlow::scenario;
namespace pw = platform::window;

class LinksTest : public scenario_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        sc::SceneState() = {};
        sc::StartResumeRecord(true);
        WriteSprite(
            "door",
            TwoCells({{"IDLE", "s100 p1"}, {"LIT", "s100 p2"}, {"PUSH", "s100 p3"}, {"GLOW", "s50 p2"}}));
        for (const char* name : {"left", "right", "away"}) {
            CSprite* s = sc::CreateSpriteLayer(name, "door");
            ASSERT_NE(s, nullptr);
            s->sprite->y = 20.0f;
        }
        Sprite("left")->x = 20.0f;
        Sprite("right")->x = 60.0f;
        Sprite("away")->x = 120.0f;
        const char* animations[5] = {"IDLE", "LIT", "PUSH", "GLOW", ""};
        sc::SetLink("left", 7, animations);
        sc::SetLink("right", 7, animations);
        sc::SetLink("away", 9, animations);
        sc::SetLink("missing", 3, animations);
        for (const char* name : {"left", "right", "away"}) Sprite(name)->Draw(true);  // their rectangles
    }
    void TearDown() override {
        sc::ClearLinks();
        sc::StartResumeRecord(true);
        sc::FastForward() = {};
        sc::save_resume().fast_forwarding = false;
        sc::SceneHooks().run_script = nullptr;
        sc::start_fast_forward = nullptr;
        sc::skip_ahead_command = nullptr;
        sc::SceneState() = {};
        ClearNamedVariables();
        SceneTest::TearDown();
    }
    static ISprite* Sprite(const char* name) { return sc::FindLayerSprite(name)->sprite.get(); }
    static int Message(uint32_t message, int32_t x, int32_t y, uintptr_t wparam = 0) {
        return sc::LinkWindowMessage(message, wparam, static_cast<intptr_t>(y) << 16 | x);
    }
};

TEST_F(LinksTest, OneCodeHoversAndPressesTogether) {
    EXPECT_EQ(static_cast<int32_t>(sc::Links().links.size()), 3) << "a link without its sprite is not set";
    ASSERT_EQ(sc::ShowPicture("", "_left", 0xFF204060u, 5, 10.0f, 10.0f), S_OK);
    ASSERT_EQ(sc::ShowPicture("", "_right", 0xFF204060u, 5, 10.0f, 10.0f), S_OK);
    sc::StartLinks(false, "", "");
    EXPECT_EQ(sc::SceneState().script_hold_count, 1) << "the script waits";
    EXPECT_EQ(Message(pw::kWmMouseMove, 24, 24), 0);
    EXPECT_EQ(sc::FindLayerPlane("_left")->colour >> 24, 0u) << "the hovered link's own layer clears";
    EXPECT_EQ(sc::FindLayerPlane("_right")->colour >> 24, 255u);
    EXPECT_EQ(sc::FindLayerPlane("_right")->program.size(), 2u) << "the others wait, then fade";
    EXPECT_EQ(sc::Links().hover, 0);
    EXPECT_EQ(Sprite("left")->animation_name, "GLOW");
    EXPECT_EQ(Sprite("right")->animation_name, "GLOW") << "its partner of the same code reacts too";
    EXPECT_EQ(Sprite("away")->animation_name, "IDLE");
    Sprite("right")->Advance(0.1);
    EXPECT_EQ(Sprite("right")->animation_name, "LIT") << "the hover goes on into the rest";
    Message(pw::kWmMouseMove, 64, 24);
    EXPECT_EQ(sc::Links().hover, 1);
    EXPECT_EQ(Sprite("right")->animation_name, "LIT") << "moving within the group replays nothing";
    Message(pw::kWmRButtonDown, 64, 24);
    EXPECT_EQ(static_cast<int32_t>(sc::Links().links.size()), 3) << "no cancel where none is allowed";
    Message(pw::kWmLButtonDown, 64, 24);
    EXPECT_EQ(GetNamedVarInt("Code"), 7);
    EXPECT_EQ(sc::ChoiceHistory(), (std::vector<std::pair<int32_t, int32_t>>{{1, 7}}));
    EXPECT_EQ(static_cast<int32_t>(sc::Links().links.size()), 0);
    EXPECT_EQ(Sprite("left")->animation_name, "PUSH");
    EXPECT_EQ(sc::SceneState().script_hold_count, 2) << "both pressed animations hold the script";
    Sprite("left")->Advance(0.2);
    Sprite("right")->Advance(0.2);
    EXPECT_EQ(sc::SceneState().script_hold_count, 0);
}

// An arrow key hovers the link that lies its way at once and glides the pointer there;
// the pointer's moves on its way hover nothing.
TEST_F(LinksTest, AnArrowKeyGlidesThePointerAndItsWayHoversNothing) {
    static int32_t glide_x = -1, glide_y = -1;
    static bool gliding = false;
    menu2::pointer::glide_to = [](int32_t x, int32_t y) { glide_x = x, glide_y = y, gliding = true; };
    menu2::pointer::glide_pending = [] { return gliding; };
    sc::StartLinks(false, "", "");
    Message(pw::kWmMouseMove, 64, 24);
    ASSERT_EQ(sc::Links().hover, 1);
    Message(pw::kWmKeyDown, 0, 0, 0x25);  // Left
    EXPECT_EQ(sc::Links().hover, 0);
    EXPECT_EQ(std::make_pair(glide_x, glide_y), std::make_pair(20, 20));
    Message(pw::kWmMouseMove, 64, 24);
    EXPECT_EQ(sc::Links().hover, 0) << "a move on the glide's way";
    gliding = false;
    Message(pw::kWmMouseMove, 64, 24);
    EXPECT_EQ(sc::Links().hover, 1);
    menu2::pointer::glide_to = nullptr;
    menu2::pointer::glide_pending = nullptr;
}

TEST_F(LinksTest, ACancelWithACancelNameDecidesThatLink) {
    sc::StartLinks(true, "", "away");
    Message(pw::kWmKeyDown, 0, 0, 0x1B);  // Escape
    EXPECT_EQ(GetNamedVarInt("Code"), 9);
    EXPECT_EQ(sc::ChoiceHistory(), (std::vector<std::pair<int32_t, int32_t>>{{2, 9}}));
    Sprite("away")->Advance(0.2);
    EXPECT_EQ(sc::SceneState().script_hold_count, 0) << "the script is released once";
    EXPECT_EQ(sc::SceneState().links_active, 0);
}

using answers_t = std::vector<std::pair<int32_t, int32_t>>;

int g_replayed_starts = 0;
bool ReplayedLinkStep() {
    ++g_replayed_starts;
    sc::StartLinks(true, "", "");
    ++sc::SceneState().pages_since_save_point;
    return true;
}

// The answer goes into the save's resume record; a load replays it without showing
// the links, and a record used up is logged and leaves "Code" alone.
TEST_F(LinksTest, ALoadReplaysTheSavedAnswer) {
    sc::StartLinks(false, "", "");
    Message(pw::kWmMouseMove, 64, 24);
    Message(pw::kWmLButtonDown, 64, 24);
    ASSERT_EQ(sc::save_resume().replay_list.size(), 1u);
    EXPECT_EQ(sc::ReplayAnswer(sc::save_resume().replay_list[0]), (std::pair<int32_t, int32_t>{1, 7}));
    Sprite("left")->Advance(0.2);
    Sprite("right")->Advance(0.2);

    // The load: the saved record, one page to replay; the scene sets its links again.
    const sc::save_resume_t saved = sc::save_resume();
    const char* animations[5] = {"IDLE", "LIT", "PUSH", "GLOW", ""};
    for (const char* name : {"left", "right", "away"}) sc::SetLink(name, name[0] == 'a' ? 9 : 7, animations);
    sc::ChoiceHistory().clear();
    sc::save_resume().step_count = 1;
    SetNamedVar("Code", 0);
    sc::SceneHooks().run_script = &ReplayedLinkStep;
    sc::InstallFastForward();
    sc::start_fast_forward();
    EXPECT_EQ(g_replayed_starts, 1);
    EXPECT_EQ(GetNamedVarInt("Code"), 7);
    EXPECT_EQ(static_cast<int32_t>(sc::Links().links.size()), 0);
    EXPECT_EQ(sc::SceneState().links_active, 0) << "nothing is shown";
    EXPECT_EQ(sc::SceneState().script_hold_count, 0);
    EXPECT_EQ(sc::ChoiceHistory(), (answers_t{{1, 7}}));
    EXPECT_EQ(sc::save_resume().replay_list, saved.replay_list) << "a replay records nothing again";
    EXPECT_EQ(sc::ResumeStepCount(), 1u);

    testing_support::LogCapture log;
    sc::save_resume().replay_list.clear();
    SetNamedVar("Code", 5);
    sc::start_fast_forward();
    EXPECT_TRUE(log.contains("Script Loading Error. startlink"));
    EXPECT_EQ(GetNamedVarInt("Code"), 5);
}

// Skipping ahead stops at a link set; the selection then runs as usual.
TEST_F(LinksTest, SkipAheadStopsAtALinkSet) {
    const char* animations[5] = {"IDLE", "", "", "", ""};
    for (const bool start : {false, true}) {
        sc::FastForward() = {};
        sc::FastForward().active = sc::FastForward().skip_ahead = true;
        if (start)
            sc::StartLinks(false, "", "");
        else
            sc::SetLink("left", 7, animations);
        EXPECT_TRUE(sc::FastForward().stop) << start;
    }
    EXPECT_EQ(sc::SceneState().links_active, 1);
}

// From a script: a link asked for by name in any case, any link without a name, and
// none once they are cleared; a sprite that never became a link is none.
TEST_F(LinksTest, AScriptAsksWhichLinksThereAre) {
    quenlow::battle::add_script_functions(sc::LinkScriptFunctions());
    lua_State* state = luaL_newstate();
    OpenScriptApi(state);
    auto has = [state](const std::string& call) {
        EXPECT_EQ(luaL_dostring(state, ("return " + call).c_str()), 0) << call;
        const bool v = lua_toboolean(state, -1) != 0;
        lua_settop(state, 0);
        return v;
    };
    EXPECT_TRUE(has("_haslink('LEFT')"));
    EXPECT_TRUE(has("_haslink('away')"));
    EXPECT_FALSE(has("_haslink('missing')"));
    EXPECT_FALSE(has("_haslink('lef')")) << "the whole name";
    EXPECT_TRUE(has("_haslink('')"));
    ASSERT_EQ(luaL_dostring(state, "_clearlink()"), 0);
    EXPECT_FALSE(has("_haslink('left')"));
    EXPECT_FALSE(has("_haslink('')"));
    lua_close(state);
    quenlow::battle::clear_script_functions();
}

}  // namespace links_test
