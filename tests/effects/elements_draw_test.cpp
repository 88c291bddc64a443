// Headless pictures of the elemental effects on the real device, at a fixed seed and
// time: a fire burst scattering its balls, a tornado column, a charged heal's burst.
#include <cmath>
#include <string>
#include <vector>

#include "effects/elements/fire_breath.h"
#include "effects/elements/heal_effects.h"
#include "effects/elements/wind_effects.h"
#include "tests/effects/elements_draw_fixture.h"

namespace effects_test {
namespace elements_draw_test {

TEST_F(ElementsDrawTest, FireBurst) {
    EffectRequest request;
    request.position = {-4, 8, 0};
    request.param1 = 0.4f;
    request.rotation[0] = 1;
    request.power = 1.5f;
    LaunchFireBurst(request, 0xC8C85032u)->Register(1);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.75), "fire_burst.png", 3, 24));
}

TEST_F(ElementsDrawTest, Tornado) {
    NewEffect<efEffect::CTornado>(d3d::Vector3{0, 0, 0}, 2.0f, 6.0f);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.5), "tornado.png", 3, 24));
}

TEST_F(ElementsDrawTest, ChargedHeal) {
    NewEffect<efEffect::CHeal>(d3d::Vector3{0, 0, 0}, 1.0f, 0.6f, 0xFF6464C8u, 2, true);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.8), "charged_heal.png", 3, 24));
}

}  // namespace elements_draw_test
}  // namespace effects_test
