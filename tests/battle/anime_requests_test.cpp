// Animation requests on actors: tracked passive animations last as long as their slot,
// and each request replaces what the actor keeps for its animation.
#include <gtest/gtest.h>

#include <memory>

#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace {

using AnimeRequests = ActorsTest;

TEST_F(AnimeRequests, ATrackedPassiveLastsWhileItsSlotLivesAndRequestsReplaceTheKeepList) {
    Records({{}});
    auto a = Add(1);
    const std::string& name = Interface::anime_state_name(8);
    ASSERT_FALSE(name.empty());
    auto slot = std::make_shared<int>(0);
    auto kept = std::make_shared<int>(1);
    std::weak_ptr<int> kept_watch = kept;
    Main(facade->play_anime_state_tracked(1, 8, slot, kept));
    kept.reset();
    EXPECT_EQ(a->figure->current_passive(), name);
    EXPECT_FALSE(kept_watch.expired());  // kept with the actor's animation
    Step(1.0 / 60.0);
    EXPECT_EQ(a->figure->current_passive(), name);
    slot.reset();
    Step(1.0 / 60.0);
    EXPECT_NE(a->figure->current_passive(), name);
    // A slot already gone plays nothing, yet the next request releases what the
    // previous one kept, even with nothing to keep itself.
    std::weak_ptr<int> gone = std::make_shared<int>(0);
    Main(facade->play_anime_state_tracked(1, 8, gone, nullptr));
    EXPECT_NE(a->figure->current_passive(), name);
    EXPECT_TRUE(kept_watch.expired());
    EXPECT_TRUE(a->anime_keep.empty());
}

}  // namespace
}  // namespace quenlow::battle_testing
