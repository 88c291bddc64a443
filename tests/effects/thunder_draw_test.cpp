// Headless pictures of the ice and thunder effects on the real device, at a fixed seed
// and time: a thunder field striking, a glaciation's crystals standing, and an arrow
// in flight with its trail.
#include "effects/elements/ice_crystals.h"
#include "effects/thunder/arrows.h"
#include "effects/thunder/thunder_field.h"
#include "tests/effects/elements_draw_fixture.h"

namespace effects_test {
namespace thunder_draw_test {

class IceThunderDrawTest : public ElementsDrawTest {
protected:
    void SetUp() override {
        ElementsDrawTest::SetUp();
        for (const char* name : {"ball_02", "thunder_00", "thunder_04", "ice_00", "shine_00", "beam_02"})
            WriteTexture(name, false);
        for (const char* name : {"circle_11", "circle_02"}) WriteTexture(name, true);
    }
};

TEST_F(IceThunderDrawTest, ThunderField) {
    D3D_SetView({0, 30, -60}, {0, 10, 0}, {0, 1, 0});
    NewEffect<efEffect::CThunder>(d3d::Vector3{0, 0, 0}, 0.9f, 0.95f, 40.0f);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.2), "thunder_field.png", 3, 24));
}

TEST_F(IceThunderDrawTest, Glaciation) {
    NewEffect<efEffect::CGlaciation>(d3d::Vector3{0, 0, 0}, 0.4f, 1.3, 0.0);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.4), "glaciation.png", 3, 24));
}

TEST_F(IceThunderDrawTest, ArrowWithItsTrail) {
    WriteTexture("circle_04", true);
    WriteTexture("hit1", false);
    LaunchArrowShot2(d3d::Vector3{-8, 2, 0}, d3d::Vector3{8, 4, 0}, 0.5f, false, 0.6);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.35), "arrow_trail.png", 3, 24));
}

}  // namespace thunder_draw_test
}  // namespace effects_test
