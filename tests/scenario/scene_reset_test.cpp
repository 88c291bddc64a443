// The scene's teardown and its save thumbnails.
#include "scenario/scene_reset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/runtime/particle_scene.h"
#include "graphics/image_cache.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/l2d_layer.h"
#include "scenario/layers/layer_actions.h"
#include "scenario/layers/scene_draw.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/message_page.h"
#include "scenario/save_resume.h"
#include "scenario/scene_services.h"
#include "scenario/windows/window_buttons.h"
#include "tests/engine/fakes.h"
#include "tests/graphics/image_cache_probe.h"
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
    // A snapshot the torn-down game asked for: the next game's first frame must not
    // take it into a picture that outlives the device.
    saveSnapshotPending = true;
    // The opening's particle scene (its falling flakes) goes with the game, or it
    // goes on falling over the title.
    ASSERT_NE(CSceneMgr::Create(), nullptr);
    CSceneMgr::Current()->Start(false);
    // A picture the game kept in the image cache goes with it.
    ImageBytes kept;
    LoadImageFile(&kept, WritePicture("kept", 4, 4, std::vector<uint32_t>(16, 0xFF00FF00u)).c_str(), true);
    ASSERT_GT(ImageCacheEntryCount(), 0u);
    TeardownGame();
    EXPECT_EQ(ImageCacheEntryCount(), 0u);
    EXPECT_EQ(CSceneMgr::Current(), nullptr);
    EXPECT_FALSE(saveSnapshotPending);
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(sc::LiveModels().empty());
    EXPECT_TRUE(sc::Live2DTextures().empty()) << "the figure is gone with its textures";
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

// System flag 16 is the shell's frame skip request, both halves; the teardown drops the
// skipped drawing it asked for.
TEST_F(SceneResetTest, FlagSixteenIsTheShellsFrameSkipAndTheTeardownDropsIt) {
    quenlow::testing::FakeShell shell;
    sc::SetSystemFlag(16, 1);
    EXPECT_EQ(shell.skip_draw, 1);
    EXPECT_EQ(shell.frame_again, 1);
    EXPECT_EQ(sc::GetSystemFlag(16), 1);
    shell.skip_draw = 0;  // the frame that skipped its drawing cleared its half
    EXPECT_EQ(sc::GetSystemFlag(16), 0);
    sc::SetSystemFlag(16, 1);
    TeardownGame();
    EXPECT_EQ(shell.skip_draw, 0);
    EXPECT_EQ(shell.frame_again, 1) << "the further frame still runs";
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

std::vector<int32_t> g_written;
std::string g_caption;
int g_requests = 0;

// Auto-save thumbnails wait while a layer that holds them back moves, and are written
// (the last saved first, with the save label) once the scene stands still.
TEST_F(SceneResetTest, WaitingThumbnailsAreWrittenWhenTheSceneStandsStill) {
    sc::write_slot_thumbnail = [](int32_t slot, D3DTexture*, uint32_t, const std::string& caption) {
        g_written.push_back(slot);
        g_caption = caption;
        return 0;
    };
    sc::request_scene_snapshot = [] { ++g_requests; };
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF204080u, -1, 64.0f, 48.0f), S_OK);
    sc::action_program_t fade;
    fade.emplace_back(sc::kActionFade, 0.0f, 0.0f, 2.0, 0);
    sc::AttachPlaneActions(sc::FindLayerPlane("BG"), fade, 0);
    sc::save_resume().pending_thumbnails = {101, 102};
    sc::save_label = "Cave mouth";

    sc::UpdateSnapshotReadiness(false);
    EXPECT_TRUE(sc::SceneMoving());
    EXPECT_EQ(g_requests, 0);
    sc::TakeSaveSnapshot();
    EXPECT_TRUE(g_written.empty()) << "a moving scene keeps the slots waiting";

    sc::FindLayer("BG")->thumbnail = 1;  // its actions no longer hold the picture back
    sc::snapshot_lock = true;
    sc::UpdateSnapshotReadiness(false);
    EXPECT_FALSE(sc::SceneMoving());
    EXPECT_EQ(g_requests, 0) << "the lock";
    sc::snapshot_lock = false;
    sc::UpdateSnapshotReadiness(true);
    EXPECT_EQ(g_requests, 0) << "a held update";
    sc::UpdateSnapshotReadiness(false);
    EXPECT_EQ(g_requests, 1);
    sc::TakeSaveSnapshot();
    EXPECT_EQ(g_written, (std::vector<int32_t>{102, 101}));
    EXPECT_EQ(g_caption, "Cave mouth");
    EXPECT_TRUE(sc::save_resume().pending_thumbnails.empty());
    sc::UpdateSnapshotReadiness(false);
    EXPECT_EQ(g_requests, 1) << "nothing waits any more";

    TeardownGame();
    EXPECT_TRUE(sc::save_label.empty());
    EXPECT_TRUE(sc::save_resume().snapshot_caption.empty());
    sc::write_slot_thumbnail = nullptr;
    sc::request_scene_snapshot = nullptr;
}

}  // namespace scene_reset_test
