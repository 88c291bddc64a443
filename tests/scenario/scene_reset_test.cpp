// The scene's teardown and its save thumbnails.
#include "scenario/scene_reset.h"

#include <gtest/gtest.h>

#include "scenario/commands/scene_commands.h"
#include "scenario/layers/l2d_layer.h"
#include "scenario/layers/scene_draw.h"
#include "scenario/save_resume.h"
#include "scenario/scene_services.h"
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
    TeardownGame();
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(sc::LiveModels().empty());
    EXPECT_EQ(sc::ReleasedModelCount(), 0u);
    for (int flag : {0, 1, 2}) EXPECT_EQ(sc::GetSystemFlag(flag), 1) << flag;
    EXPECT_EQ(sc::GetSystemFlag(12), 0);
    EXPECT_EQ(sc::SceneBackgroundColour(), 0xFF000000u);
    EXPECT_FALSE(sc::FastForwardActive());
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
