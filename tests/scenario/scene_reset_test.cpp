// The scene's teardown and its save thumbnails.
#include "scenario/scene_reset.h"

#include <gtest/gtest.h>

#include "scenario/commands/scene_commands.h"
#include "scenario/layers/l2d_layer.h"
#include "scenario/layers/scene_draw.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/message_page.h"
#include "scenario/save_resume.h"
#include "scenario/scene_services.h"
#include "scenario/windows/window_buttons.h"
#include "tests/menu/fake_input.h"
#include "tests/scenario/live2d_fixture.h"

namespace scene_reset_test {

namespace sc = quenlow::scenario;

class SceneResetTest : public scenario_test::Live2DTest {
protected:
    void TearDown() override {
        sc::ResetSystemFlags();
        sc::save_resume().snapshot.reset();
        Live2DTest::TearDown();
    }
};

TEST_F(SceneResetTest, TeardownLeavesNoLayersNoFiguresFlagsZeroToTwoAndBlack) {
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF204080u, -1, 64.0f, 48.0f), S_OK);
    ASSERT_NE(sc::CreateL2DLayer("hero", sc::kLayerL2D, "hero\\hero", 10), nullptr);
    sc::SceneBackgroundColour() = 0xFF123456u;
    sc::SetSystemFlag(12, 1);
    sc::FastForward().active = true;
    // What the scripts and the player changed: the wheel, the buttons' slide, the text.
    const menu_test::FakeInput input;
    sc::SceneState().wheel_accumulator = -200;
    sc::ButtonBar().visibility = 0.3;
    sc::MessagePage().piece_delay_override = 0.5;
    sc::MessagePage().line_chars = 12;
    TeardownGame();
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(sc::LiveModels().empty());
    EXPECT_EQ(sc::ReleasedModelCount(), 0u);
    for (int flag : {0, 1, 2}) EXPECT_EQ(sc::GetSystemFlag(flag), 1) << flag;
    EXPECT_EQ(sc::GetSystemFlag(12), 0);
    EXPECT_EQ(sc::SceneBackgroundColour(), 0xFF000000u);
    EXPECT_FALSE(sc::FastForwardActive());
    EXPECT_EQ(sc::SceneState().wheel_accumulator, 59) << "the device's start value";
    EXPECT_EQ(sc::ButtonBar().visibility, 1.0);
    EXPECT_EQ(sc::MessagePage().piece_delay_override, -1.0);
    EXPECT_EQ(sc::MessagePage().line_chars, 28);
    sc::settings::msg_btn_auto_hide = 1;
    TeardownGame();
    EXPECT_EQ(sc::ButtonBar().visibility, 0.0) << "buttons that hide by themselves start hidden";
    sc::settings::msg_btn_auto_hide = 0;
}

TEST_F(SceneResetTest, ThumbnailsAreFullSizeOrSmallWithFlag25) {
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF204080u, -1, 64.0f, 48.0f), S_OK);
    sc::DrawScene(1.0f);
    struct row_t {
        int32_t flag;
        uint32_t w, h;
    };
    for (const row_t& row : {row_t{0, 256, 144}, row_t{1, 32, 18}}) {
        sc::SetSystemFlag(25, row.flag);
        ASSERT_TRUE(sc::TakeSnapshotImage());
        const D3DTexture* t = sc::save_resume().snapshot.get();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, row.w);
        EXPECT_EQ(t->height, row.h);
        EXPECT_EQ(sc::save_resume().snapshot_flag, static_cast<uint32_t>(row.flag));
    }
}

}  // namespace scene_reset_test
