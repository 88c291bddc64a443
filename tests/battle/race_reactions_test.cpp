// The per-race reaction table: the game data keeps it, the presentation's lookup
// reads it once installed, and a new game empties it.
#include "battle/base/race_reactions.h"

#include <gtest/gtest.h>

#include "data/game_data.h"
#include "data/race_reactions.h"

namespace quenlow {
namespace race_reactions_test {

TEST(RaceReactionsTest, TheInstalledLookupReadsTheGameDataUntilANewGame) {
    battle::install_race_reactions();
    const auto& find = battle::race_reaction_services().find;
    ASSERT_TRUE(find);
    EXPECT_EQ(find(555), nullptr);

    data::race_reaction_table()[555] = {0.7, 1};
    data::race_reaction_table()[556] = {0.2, 0};
    data::race_reaction_table()[555] = {0.9, 1};  // replaced, not added
    ASSERT_NE(find(555), nullptr);
    EXPECT_DOUBLE_EQ(find(555)->time, 0.9);
    EXPECT_EQ(find(555)->flag, 1);
    ASSERT_NE(find(556), nullptr);
    EXPECT_EQ(find(556)->flag, 0);
    EXPECT_EQ(find(557), nullptr);
    EXPECT_EQ(data::race_reaction_table().size(), 2u);

    data::game_data_reset();
    EXPECT_EQ(find(555), nullptr);
    EXPECT_TRUE(data::race_reaction_table().empty());
    battle::race_reaction_services().find = nullptr;
}

}  // namespace race_reactions_test
}  // namespace quenlow
