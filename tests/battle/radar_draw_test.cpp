// The radar minimap drawn on the real device: the floor's drawing masked by what
// the player discovered, and made again after a device reset.
#include <gtest/gtest.h>

#include "battle/stratum/floor.h"
#include "graphics/d3d_app.h"
#include "tests/battle/drawn_map.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"

namespace quenlow {
namespace radar_draw_test {

using battle_testing::TwoRooms;

class RadarDrawTest : public graphics_test::GraphicsTest {
protected:
    d3d::ArgbImage Draw(const stratum::floor_t& floor) {
        device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000u, 1.0f, 0);
        device()->BeginScene();
        Prepare2D();
        floor.map->DrawRadar(4.0f, 1);  // centred
        device()->EndScene();
        return BackBuffer();
    }
    // The first room entered, then two steps along the corridor toward the branch
    // (the map is 48 × 20 pixels at 4 a cell).
    static void Walk(const stratum::floor_radar_t& radar) {
        radar.radar_enter_room(0);
        radar.radar_touch_at(stratum::cell_to_grid_no({3, 2}), 1);
        radar.radar_touch_at(stratum::cell_to_grid_no({4, 2}), 1);
    }
};

TEST_F(RadarDrawTest, ShowsOnlyTheDiscoveredFloorAndSurvivesAReset) {
    stratum::floor_holder_t holder;
    ASSERT_TRUE(holder.create({}, nullptr, nullptr, TwoRooms()));
    const stratum::floor_t& floor = *holder.floor;
    ASSERT_TRUE(floor.map->radar_map);
    EXPECT_EQ(floor.map->radar_map->name, "RadarMap");
    ASSERT_TRUE(floor.map->open_map);
    EXPECT_EQ(floor.map->open_map->name, "OpenMap");
    Walk(*holder.radar);

    const d3d::ArgbImage walked = Draw(floor);
    EXPECT_EQ(floor.map->draw_width, 48.0f);
    EXPECT_EQ(floor.map->draw_height, 20.0f);
    EXPECT_TRUE(graphics_test::MatchesGolden(walked, "radar_walked.png", 8, 0));

    // A reset drops the textures; the callback makes and redraws them from the flags.
    d3d::PresentParameters p = g_d3d_app->present;
    ASSERT_EQ(g_d3d_app->Reset(&p), S_OK);
    ASSERT_TRUE(floor.map->radar_map);
    EXPECT_TRUE(graphics_test::MatchesGolden(Draw(floor), "radar_walked.png", 8, 0));

    // Revealing shows the whole floor; forgetting hides all of it.
    holder.radar->radar_reveal_all();
    EXPECT_TRUE(graphics_test::MatchesGolden(Draw(floor), "radar_revealed.png", 8, 0));
    holder.radar->radar_forget();
    const d3d::ArgbImage forgotten = Draw(floor);
    for (uint32_t px : forgotten.pixels) ASSERT_EQ(px & 0x00FFFFFFu, 0u);
}

TEST_F(RadarDrawTest, DrawsNothingWithoutADeviceMadeTexture) {
    stratum::floor_holder_t holder;
    ASSERT_TRUE(holder.create({}, nullptr, nullptr, TwoRooms()));
    holder.floor->map->ReleaseRadar();
    Walk(*holder.radar);  // the flags still change without the textures
    EXPECT_NE(holder.floor->map->cell_at(4, 2)->flags & stratum::kRadarVisited, 0u);
    for (uint32_t px : Draw(*holder.floor).pixels) ASSERT_EQ(px & 0x00FFFFFFu, 0u);
}

}  // namespace
}  // namespace quenlow
