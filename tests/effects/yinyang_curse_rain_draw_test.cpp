// Pictures of the yin-yang field (701) and the curse rain (422).
#include <gtest/gtest.h>

#include "tests/effects/installed_classes_fixture.h"
#include "tests/graphics/golden.h"

namespace yinyang_curse_rain_draw_test {

// Both tests write the textures their effect draws with, place the camera, play the effect by its
// number and compare the picture reached after a set time with a stored one.
class YinyangCurseRainDrawTest : public effects_test::InstalledDrawTest {
protected:
    void SetUp() override {
        InstalledDrawTest::SetUp();
        for (const char* name : {"ball_02", "ball_03", "hit2", "effect01"}) WriteTexture(name, false);
        for (const char* name : {"yinyang", "circle_04", "wind_00"}) WriteTexture(name, true);
    }
};

TEST_F(YinyangCurseRainDrawTest, YinyangFieldAfterItsSecondRing) {
    D3D_SetView({0, 14, -18}, {0, 0, 0}, {0, 1, 0});
    Play(701, 6);
    // The second ring starts at 1.4 s, so 1.5 s shows it shortly after its start.
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(1.5), "yinyang_701.png", 3, 24));
}

TEST_F(YinyangCurseRainDrawTest, CurseRainFallingAndSplashing) {
    D3D_SetView({0, 20, -60}, {0, 0, 0}, {0, 1, 0});
    Play(422, 1);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(1.2), "curse_rain_422.png", 3, 24));
}

}  // namespace yinyang_curse_rain_draw_test
