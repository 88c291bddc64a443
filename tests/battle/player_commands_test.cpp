// The player commands around the executor: the reset before a player step and the
// weapon flick's turn.
#include "battle/logic/player_commands.h"

#include <gtest/gtest.h>

#include "battle/base/logic_serial.h"
#include "battle/logic/services.h"
#include "battle/logic/warp_follow.h"
#include "data/run_state.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace player_commands_test {

using namespace battle::logic;

TEST_F(LogicTest, TheResetBeforeAPlayerStepEndsEveryWarpMark) {
    WriteUnits();
    auto player = Player();
    // A reference, so the checks after the reset read the live record.
    data::dung2_record_t& marks = data::get_dung2_record();
    record_player_warp_mark(marks, 42, 3);
    record_valet_warp_mark(marks, 600, 43, 1);
    // Both counters are sampled after the marks are recorded, so the rise of one checked below
    // comes from the reset alone.
    const int32_t player_counter = player_warp_mark(marks).counter;
    const int32_t valet_counter = valet_warp_counter(marks);
    player->identified_units.insert(7);

    reset_all_player_use_state(system);
    EXPECT_FALSE(player_warp_mark(marks).valid);
    // Ending a mark moves its counter on rather than back to zero.
    EXPECT_EQ(player_warp_mark(marks).counter, player_counter + 1);
    EXPECT_EQ(valet_warp_counter(marks), valet_counter + 1);
    EXPECT_FALSE(has_valet_warp_mark(marks, 600));
    EXPECT_TRUE(player->identified_units.empty());
}

TEST_F(LogicTest, TheWeaponFlickFacesBackOnlyWhileItPrepares) {
    WriteUnits();
    auto player = Player();
    player->set_dir(1);
    // Both start at values the test does not expect, so the checks also prove that the hook ran.
    int32_t dir_seen = -1, dir_argument = 0;
    // Looks at the player in the middle of the flick, the one moment the turn can be seen, then
    // refuses so that the flick fails.
    logic_services().prepare_item_use = [&](int32_t, int32_t dir, prepared_item_use_t&) {
        dir_seen = player->dir();
        dir_argument = dir;
        return false;
    };
    const uint64_t serial = battle::logic_serial;
    battle::act::order_list_t orders;
    EXPECT_FALSE(flick_weapon(orders, *player));
    // Back from direction 1 is four of the eight steps on: 1 + 4 = 5.
    EXPECT_EQ(dir_seen, 5);
    EXPECT_EQ(dir_argument, -1);
    // The old facing returns even though the preparation failed.
    EXPECT_EQ(player->dir(), 1);
    // A failed flick still uses up one serial, though it leaves no order behind.
    EXPECT_EQ(battle::logic_serial, serial + 1);
    EXPECT_TRUE(orders.empty());
}

}  // namespace player_commands_test
}  // namespace quenlow::battle_testing
