// Animation requests on actors: tracked passive animations last as long as their slot,
// each request replaces what the actor keeps for its animation, finished animations
// stop, actors change their figure for another record, and figures are preloaded once.
#include <gtest/gtest.h>

#include <memory>

#include "battle/actors/auras.h"
#include "battle/actors/markers.h"
#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace anime_requests_test {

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
    EXPECT_EQ(FigurePassive(*a->figure), name);
    EXPECT_FALSE(kept_watch.expired());  // kept with the actor's animation
    Step(1.0 / 60.0);
    EXPECT_EQ(FigurePassive(*a->figure), name);
    slot.reset();
    Step(1.0 / 60.0);
    EXPECT_NE(FigurePassive(*a->figure), name);
    // A slot already gone plays nothing, yet the next request releases what the
    // previous one kept, even with nothing to keep itself.
    std::weak_ptr<int> gone = std::make_shared<int>(0);
    Main(facade->play_anime_state_tracked(1, 8, gone, nullptr));
    EXPECT_NE(FigurePassive(*a->figure), name);
    EXPECT_TRUE(kept_watch.expired());
    EXPECT_TRUE(a->anime_keep.empty());
}

TEST_F(AnimeRequests, EachPlayReleasesWhatThePreviousOneKept) {
    Records({{}});
    auto a = Add(1);
    auto first = std::make_shared<int>(1);
    std::weak_ptr<int> first_watch = first;
    Main(facade->play_anime(1, counted_string_t::from_cstr("ATTACK1"), true, std::move(first), 0.25));
    EXPECT_EQ(a->figure->played_name, "ATTACK1");
    EXPECT_TRUE(a->figure->played_flag);
    EXPECT_DOUBLE_EQ(a->figure->played_time, 0.25);
    EXPECT_FALSE(first_watch.expired());
    // The battle code's form keeps nothing; the state form plays "DAMAGE" with the flag clear.
    Main(facade->play_anime_state(1, 8, 0.5));
    EXPECT_TRUE(first_watch.expired());
    EXPECT_EQ(a->figure->played_name, "DAMAGE");
    EXPECT_FALSE(a->figure->played_flag);
    // An empty name plays nothing, yet replaces the keep list.
    auto second = std::make_shared<int>(2);
    std::weak_ptr<int> second_watch = second;
    Main(facade->play_anime_state(1, 0.0, second));
    second.reset();
    Main(facade->play_anime(1, counted_string_t::from_cstr(""), false, nullptr, 0.0));
    EXPECT_EQ(a->figure->played_name, "DAMAGE");
    EXPECT_TRUE(second_watch.expired());
}

TEST_F(AnimeRequests, StopEndsOnlyAnAnimationThatHasPlayedToItsEnd) {
    Records({{}});
    auto a = Add(1);
    Main(facade->play_anime(1, counted_string_t::from_cstr("ATTACK1"), false, 0.0));
    Main(facade->stop_anime(1));
    EXPECT_TRUE(a->figure->anime_active);  // still playing
    a->figure->anime_at_end = true;
    Main(facade->stop_anime(1));
    EXPECT_FALSE(a->figure->anime_active);
    Main(facade->stop_anime(2));  // no actor: nothing
}

TEST_F(AnimeRequests, ModifyBuildsTheNewRecordsFigureAndCarriesTheOldOnesStateOver) {
    Records({{}, With([](auto& s) {
                 s.id = 2;
                 s.pull = 1.5f;
                 s.height_offset = 2.0f;
                 s.flags = Interface::kFloating;
             })});
    auto a = Add(1);
    a->set_visible(false, true);  // hidden: the hide token must act on the new figure
    a->figure->facing = 1.25f;
    auto old_figure = a->figure;
    a->marker_kind = 2;
    facade->implement->markers.remember(1);
    a->marker_remembered = true;

    Main(facade->change_aura(1, 1, 0.5f, true));
    const std::shared_ptr<Interface::aura_t> old_aura = a->auras[1];
    // Two inversion holds; the older one's requester is gone, the newer keeps it listed.
    auto gone = std::make_shared<int>(0), live = std::make_shared<int>(0);
    a->hold_parts(gone, false);
    a->hold_parts(live, false);
    gone.reset();

    Main(facade->modify_actor(1, 99, 1.0f, 0));  // no such record: nothing changes
    EXPECT_EQ(a->figure, old_figure);
    EXPECT_EQ(a->auras[1], old_aura);

    Main(facade->modify_actor(1, 2, 2.0f, 0));
    ASSERT_NE(a->figure, old_figure);
    EXPECT_EQ(a->record_key, 2);
    EXPECT_DOUBLE_EQ(a->figure->alpha(), 0.0);
    EXPECT_FLOAT_EQ(a->figure->facing, 1.25f);
    EXPECT_FLOAT_EQ(a->figure->position.x, old_figure->position.x);
    EXPECT_FLOAT_EQ(a->figure->pivot.y, 4.0f);  // the new record's set-up at the new size
    EXPECT_FLOAT_EQ(a->figure->camera_pull, 1.5f);
    EXPECT_FLOAT_EQ(a->height_factor, 2.0f);
    EXPECT_TRUE(a->floating);
    // The aura is built again for the new figure, at the strength last given; the
    // empty slots stay empty.
    ASSERT_TRUE(a->auras[1]);
    EXPECT_NE(a->auras[1], old_aura);
    EXPECT_FLOAT_EQ(a->auras[1]->strength, 0.5f);
    for (size_t code = 2; code < a->auras.size(); ++code) EXPECT_FALSE(a->auras[code]) << code;
    // Only the live requester's hold is renewed.
    auto holder = a->invert_holder.lock();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->entries.size(), 1u);
    EXPECT_EQ(a->marker_kind, 0);  // kind 0: the creation kind
    // A kind outside 1..6 is no longer remembered.
    EXPECT_EQ(facade->implement->markers.remembered.count(1), 0u);
    EXPECT_FALSE(a->marker_remembered);

    a->set_visible(true, true);
    EXPECT_DOUBLE_EQ(a->figure->alpha(), 1.0);
    Main(facade->modify_actor(1, 1, 1.0f, true, 4));
    EXPECT_EQ(a->marker_kind, 4);
    EXPECT_FALSE(a->floating);
}

TEST_F(AnimeRequests, APreloadBuildsOneHiddenFigurePerRecord) {
    Records({{}});
    int made = 0;
    auto saved = Interface::figure_maker();
    Interface::figure_maker() = [&made](const Interface::figure_request_t&) {
        ++made;
        return std::shared_ptr<Interface::figure_t>{};
    };
    facade->implement->preload_puppet(1);
    facade->implement->preload_puppet(1);
    facade->implement->preload_puppet(5);  // no record: nothing, and tried again later
    Interface::figure_maker() = saved;
    EXPECT_EQ(made, 1);
    const auto& entry = facade->implement->preloads.at(1);
    ASSERT_TRUE(entry.first);
    EXPECT_FLOAT_EQ(entry.first->position.y, -1000.0f);
    EXPECT_DOUBLE_EQ(entry.first->alpha(), 0.0);
    EXPECT_FALSE(facade->implement->preloads.at(5).first);
}

}  // namespace anime_requests_test
}  // namespace quenlow::battle_testing
