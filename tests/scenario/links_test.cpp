// Links: two sprites of one code hover and press together, the decision leaves its
// code and history and lets the script go on, and a cancel with a cancel name decides
// that link while releasing the script once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/game_variables.h"
#include "graphics/sprite.h"
#include "platform/window/messages.h"
#include "scenario/choice_menu.h"
#include "scenario/layers/layer_commands.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_state.h"
#include "scenario/scene_links.h"
#include "tests/scenario/scene_fixture.h"

namespace links_test {

namespace sc = quenlow::scenario;
namespace pw = platform::window;

class LinksTest : public scenario_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        sc::SceneState() = {};
        sc::ChoiceHistory().clear();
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
        sc::ChoiceHistory().clear();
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
    EXPECT_EQ(sc::LinkCount(), 3) << "a link without its sprite is not set";
    ASSERT_EQ(sc::ShowPicture("", "_left", 0xFF204060u, 5, 10.0f, 10.0f), S_OK);
    ASSERT_EQ(sc::ShowPicture("", "_right", 0xFF204060u, 5, 10.0f, 10.0f), S_OK);
    sc::StartLinks(false, "", "");
    EXPECT_EQ(sc::SceneState().script_hold_count, 1) << "the script waits";
    EXPECT_EQ(Message(pw::kWmMouseMove, 24, 24), 0);
    EXPECT_EQ(sc::FindLayerPlane("_left")->colour >> 24, 0u) << "the hovered link's own layer clears";
    EXPECT_EQ(sc::FindLayerPlane("_right")->colour >> 24, 255u);
    EXPECT_EQ(sc::FindLayerPlane("_right")->program.size(), 2u) << "the others wait, then fade";
    EXPECT_EQ(sc::HoveredLink(), 0);
    EXPECT_EQ(Sprite("left")->animation_name, "GLOW");
    EXPECT_EQ(Sprite("right")->animation_name, "GLOW") << "its partner of the same code reacts too";
    EXPECT_EQ(Sprite("away")->animation_name, "IDLE");
    Sprite("right")->Advance(0.1);
    EXPECT_EQ(Sprite("right")->animation_name, "LIT") << "the hover goes on into the rest";
    Message(pw::kWmMouseMove, 64, 24);
    EXPECT_EQ(sc::HoveredLink(), 1);
    EXPECT_EQ(Sprite("right")->animation_name, "LIT") << "moving within the group replays nothing";
    Message(pw::kWmRButtonDown, 64, 24);
    EXPECT_EQ(sc::LinkCount(), 3) << "no cancel where none is allowed";
    Message(pw::kWmLButtonDown, 64, 24);
    EXPECT_EQ(GetNamedVarInt("Code"), 7);
    EXPECT_EQ(sc::ChoiceHistory(), (std::vector<std::pair<int32_t, int32_t>>{{1, 7}}));
    EXPECT_EQ(sc::LinkCount(), 0);
    EXPECT_EQ(Sprite("left")->animation_name, "PUSH");
    EXPECT_EQ(sc::SceneState().script_hold_count, 2) << "both pressed animations hold the script";
    Sprite("left")->Advance(0.2);
    Sprite("right")->Advance(0.2);
    EXPECT_EQ(sc::SceneState().script_hold_count, 0);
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

}  // namespace links_test
