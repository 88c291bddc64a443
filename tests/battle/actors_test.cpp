// The actor registry, the actors' state and visibility, and their modifiers.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/actors/markers.h"
#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace actors_test {

using Interface::actor_t;

constexpr float kPi = 3.14159265f;

class Actors : public ActorsTest {};

TEST_F(Actors, RegistryMakesFindsErasesAndLeavesResidua) {
    Records({With([](ActorRecordSpec& s) { s.id = 1; }), With([](ActorRecordSpec& s) {
                 s.id = 2;
                 s.kind = 'M';
                 s.name = "slime";
                 s.model_a = -1;
             })});
    // Creation records that make no actor.
    EXPECT_EQ(Add(0), nullptr);
    EXPECT_EQ(Add(5, 99), nullptr);
    EXPECT_EQ(facade->implement->add_actor(nullptr), nullptr);

    auto a = Add(1);
    auto b = Add(2, 2, {4, 4});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(facade->implement->actor_serial, 2);
    EXPECT_EQ(b->figure->path, "OBJ\\SLIME");
    EXPECT_EQ(a->figure->path, "UNIT\\CH001");

    // Alternating lookups of the two cached units never search the registry.
    const uint64_t searches = facade->implement->registry_searches;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(facade->implement->find_actor(1), a);
        EXPECT_EQ(facade->implement->find_actor(2), b);
    }
    EXPECT_EQ(facade->implement->registry_searches, searches);

    // Effects ask for the pull in effect: a live pull request outranks the record's.
    auto pulled = a->figure->add_pull_request(a->figure->camera_pull + 3.0f);
    const float pull = *pulled;
    EXPECT_FLOAT_EQ(facade->implement->find_informer(1)->camera_pull(), pull);

    // Erased while a command still holds it: neither actor nor residuum, and hidden.
    const Interface::vec3 where = a->drawn_position;
    facade->implement->erase_actor(1);
    EXPECT_EQ(facade->implement->find_actor(1), nullptr);
    EXPECT_EQ(facade->implement->find_informer(1), nullptr);
    EXPECT_EQ(a->figure->alpha(), 0.0);
    a.reset();
    const Interface::action_informer_t* left = facade->implement->find_informer(1);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->position()->x, where.x);
    EXPECT_FLOAT_EQ(left->camera_pull(), pull);

    // A later actor of the same unit does not overwrite the first residuum.
    auto again = Add(1, 1, {8, 8});
    facade->implement->erase_actor(1);
    again.reset();
    EXPECT_EQ(facade->implement->find_informer(1)->position()->x, where.x);
}

TEST_F(Actors, CreationPlacesFacesAndSizesTheFigure) {
    Records({With([](ActorRecordSpec& s) {
                 s.id = 1;
                 s.passive = "idle";
                 s.height_offset = 2;
                 s.depth = 1;
                 s.pull = 7;
                 s.width_factor = 0.5f;
                 s.height_factor = 2;
             }),
             With([](ActorRecordSpec& s) {
                 s.id = 2;
                 s.flags = Interface::kFixedOrientation;
             })});
    struct row_t {
        int32_t direction;
        float facing;
    };
    for (const row_t& row : std::vector<row_t>{{0, 0}, {2, kPi / 2}, {7, 7 * kPi / 4}, {8, 0}, {-1, 0}}) {
        auto a = Add(10 + row.direction, 1, {2, 3}, row.direction);
        EXPECT_NEAR(a->figure->facing, row.facing, 1e-5) << row.direction;
    }
    // Two cells wide: offset (2.5, 0, -2.5); cell (2, 3) on a 10 x 10 floor.
    auto big = Add(30, 1, {2, 3}, 0, 2);
    EXPECT_FLOAT_EQ(big->ground.x, -15.0f);
    EXPECT_FLOAT_EQ(big->ground.z, 5.0f);
    EXPECT_FLOAT_EQ(big->figure->position.x, -12.5f);
    EXPECT_FLOAT_EQ(big->figure->position.z, 2.5f);
    EXPECT_FLOAT_EQ(big->figure->pivot.y, 2.0f);
    EXPECT_FLOAT_EQ(big->figure->camera_pull, 7.0f);
    EXPECT_EQ(FigurePassive(*big->figure), "IDLE");
    const auto size = facade->get_actor_size(30);
    EXPECT_FLOAT_EQ(size[0], 2.5f);
    EXPECT_FLOAT_EQ(size[1], 2.0f);
    EXPECT_EQ(facade->get_actor_size(99)[0], 0.0f);

    auto nowhere = Add(31, 1, {stratum::kUnsetCoord, stratum::kUnsetCoord});
    EXPECT_EQ(nowhere->last_cell.x, stratum::kUnsetCoord);
    EXPECT_EQ(nowhere->cell_link, -2);
    EXPECT_FLOAT_EQ(nowhere->ground.x, 0.0f);

    // Fixed orientation: 270 degrees plus or minus 60 in steps of 10.
    for (int32_t unit = 40; unit < 50; ++unit) {
        const float degrees = Add(unit, 2, {1, 1}, -1)->figure->facing * 180.0f / kPi;
        EXPECT_GE(degrees, 209.99f);
        EXPECT_LE(degrees, 330.01f);
        EXPECT_NEAR(std::fmod(degrees + 0.5f, 10.0f), 0.5f, 0.01f);
    }

    EXPECT_EQ(Interface::anime_state_name(4), "DAMAGE");
    EXPECT_EQ(Interface::anime_state_name(8), "DAMAGE");
    EXPECT_EQ(Interface::anime_state_name(10), "");
    EXPECT_EQ(Interface::anime_state_name(-1), "");
}

TEST_F(Actors, PlacementAndDirectionCommands) {
    Records({{}});
    auto a = Add(1);
    // Moving to the same ground position leaves the figure alone.
    a->figure->position = {99, 99, 99};
    a->set_position(a->ground);
    EXPECT_EQ(a->figure->position.x, 99);

    Interface::node_ptr tail = facade->get_main_container()->push(facade->place_at(1, 2.5f, 3.5f, kNaNf));
    EXPECT_EQ(a->last_cell.x, 2);
    EXPECT_EQ(a->last_cell.z, 4);
    EXPECT_FLOAT_EQ(a->ground.y, 0.0f);
    EXPECT_FLOAT_EQ(a->ground.x, -12.5f);

    tail = tail->push(facade->place_at_cell(1, {stratum::kUnsetCoord, 1}));
    EXPECT_EQ(a->last_cell.x, 2);
    tail = tail->push(facade->set_height(1, 3.0f));
    EXPECT_FLOAT_EQ(a->ground.y, 3.0f);
    tail = tail->push(facade->place_at_cell(1, {5, 5}));
    EXPECT_FLOAT_EQ(a->ground.y, 3.0f);
    EXPECT_EQ(a->last_cell.x, 5);

    // Direction 8 changes nothing; the quarter of the screen picks the tilt.
    const float facing = a->figure->facing;
    tail = tail->push(facade->set_direction(1, 8, false, true));
    EXPECT_EQ(a->figure->facing, facing);
    EXPECT_EQ(a->figure->refresh_count, 0);
    // Before the layer has applied a view there is no projection: the tilt stays.
    a->tilt = 0.5f;
    tail = tail->push(facade->set_direction(1, 2, true, true));
    EXPECT_EQ(a->tilt, 0.5f);
    struct row_t {
        float x, y, tilt;  // where the actor is drawn on the 1280 x 720 screen
    };
    for (const row_t& row :
         std::vector<row_t>{{100, 100, -1}, {1000, 600, -1}, {1000, 100, 1}, {100, 600, 1}}) {
        // A view-projection that takes the actor to the row's pixel (clip = world + shift).
        const Interface::vec3 ndc{row.x / 640.0f - 1.0f, 1.0f - row.y / 360.0f, 0.5f};
        core::has_3d_t::implement_t::projection_t projection;
        platform::d3d::MatrixTranslation(&projection.view_projection, ndc.x - a->drawn_position.x,
                                         ndc.y - a->drawn_position.y, ndc.z - a->drawn_position.z);
        projection.projection_known = true;
        layer3d->layer().set_scene_projection(projection);
        tail = tail->push(facade->set_direction(1, 2, true, true));
        EXPECT_NEAR(a->tilt, row.tilt * 0.017453292f, 1e-7) << row.x << "," << row.y;
        EXPECT_NEAR(a->figure->facing, kPi / 2, 1e-6);
    }
}

TEST_F(Actors, ScaleFactorsAndScaleAnimation) {
    Records({{}});
    auto a = Add(1);
    auto twice = a->add_scale_factor(2.0f);
    auto half = a->add_scale_factor(0.5f);
    EXPECT_FLOAT_EQ(a->figure->horizontal, 1.0f);
    half.reset();
    a->apply_scale();
    EXPECT_FLOAT_EQ(a->figure->vertical, 2.0f);
    twice.reset();

    for (double seconds : {0.0, static_cast<double>(kNaNf)}) {
        a->scale(3.0f, seconds);
        EXPECT_FLOAT_EQ(a->base_scale, 3.0f);
        a->scale(1.0f, 0.0);
    }
    a->scale(2.0f, 0.5);
    Step(0.25);
    EXPECT_FLOAT_EQ(a->base_scale, 1.5f);
    Step(0.25);
    EXPECT_FLOAT_EQ(a->base_scale, 2.0f);
}

TEST_F(Actors, TimedAlphaFollowsItsThreePhases) {
    Records({{}});
    auto a = Add(1);
    a->time_alpha(0.2, 2.0, 0.5, 0.5);
    struct row_t {
        double until;
        double alpha;
    };
    double t = 0.0;
    for (const row_t& row :
         std::vector<row_t>{{0.25, 0.6}, {0.5, 0.2}, {1.5, 0.2}, {1.75, 0.6}, {2.0, 1.0}}) {
        while (t < row.until - 1e-9) {
            Step(0.125);
            t += 0.125;
        }
        EXPECT_NEAR(a->figure->alpha(), row.alpha, 1e-9) << row.until;
    }
    Step(0.125);
    EXPECT_EQ(a->figure->alpha(), 1.0);
}

TEST_F(Actors, HidingByTokenFadesAndRespectsCanHide) {
    Records({{}});
    auto a = Add(1);
    a->set_visible(false, false);
    Step(0.125);
    EXPECT_NEAR(a->figure->alpha(), 0.75, 1e-9);
    // A faded show takes over from the value reached.
    a->set_visible(true, false);
    EXPECT_EQ(a->hide_token, nullptr);
    Step(0.125);
    EXPECT_NEAR(a->figure->alpha(), 1.0, 1e-9);

    // A hide at once forgets a remembered marker and conceals it: in view, it no
    // longer shows, and the faded hide's spent token has left the concealers.
    Interface::marker_book_t& book = facade->implement->markers;
    a->marker_kind = 2;
    a->marker_in_view = true;
    Interface::evaluate_marker(*a, book);
    ASSERT_TRUE(a->marker_shown && a->marker_remembered);
    a->set_visible(false, true);
    EXPECT_EQ(a->figure->alpha(), 0.0);
    EXPECT_FALSE(a->marker_remembered);
    EXPECT_EQ(book.remembered.count(1), 0u);
    EXPECT_FALSE(a->marker_shown);
    EXPECT_EQ(a->marker_concealers.size(), 1u);
    a->set_visible(true, true);
    EXPECT_EQ(a->figure->alpha(), 1.0);

    // Without can-hide, a hide touches neither the figure nor the marker.
    a->can_hide = false;
    Interface::evaluate_marker(*a, book);
    ASSERT_TRUE(a->marker_remembered);
    a->set_visible(false, true);
    EXPECT_EQ(a->figure->alpha(), 1.0);
    EXPECT_TRUE(a->marker_remembered);
}

TEST_F(Actors, ShowAndHideRequestsQueueByPriority) {
    Records({{}});
    auto a = Add(1);
    EXPECT_FALSE(facade->is_actor_hidden(1));
    EXPECT_FALSE(facade->is_actor_hidden(9));
    auto hider = std::make_shared<int>(0), shower = std::make_shared<int>(0);
    auto tail = facade->get_main_container()->push(facade->hide_actor(1, hider, true, false, -1));
    tail->push(facade->show_actor(1, shower, false, false, 0));
    EXPECT_TRUE(facade->is_actor_hidden(1));
    EXPECT_EQ(a->figure->alpha(), 0.0);  // instant in: the same frame
    hider.reset();
    EXPECT_FALSE(facade->is_actor_hidden(1));
    Step(0.075);
    EXPECT_NEAR(a->figure->alpha(), 0.5, 1e-9);
    Step(0.075);
    EXPECT_NEAR(a->figure->alpha(), 1.0, 1e-9);
    shower.reset();
    Step(0.01);
    EXPECT_EQ(a->fader, nullptr);  // retired

    // Instant out of the hiding request makes the following show instantaneous.
    auto h2 = std::make_shared<int>(0), s2 = std::make_shared<int>(0);
    a->push_show(h2, true, true, -1, true);
    a->push_show(s2, false, false, 0, false);
    Step(0.01);
    h2.reset();
    Step(0.01);
    EXPECT_EQ(a->figure->alpha(), 1.0);
}

TEST_F(Actors, FloatingBobsOnRunningStepsAndRestarts) {
    Records({With([](ActorRecordSpec& s) { s.flags = Interface::kFloating; })});
    auto a = Add(1);
    for (int i = 0; i < 4; ++i) Step(kPi / 4);
    Step(1.0, false);
    EXPECT_NEAR(a->placement_offset.y, 2.1f, 1e-5);
    a->set_floating(true);
    Step(0.5);
    EXPECT_NEAR(a->placement_offset.y, 1.0f - std::cos(0.5f) + 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(a->figure->position.y, a->ground.y + a->placement_offset.y);
}

TEST_F(Actors, HoldersLastAsLongAsTheirRequesters) {
    Records({{}});
    auto a = Add(1);
    auto older = std::make_shared<int>(0), newer = std::make_shared<int>(0);
    a->hold_parts(older, true);
    a->hold_parts(newer, false);
    EXPECT_FALSE(FigureInverted(*a->figure));  // the newest entry's flag
    EXPECT_EQ(FigurePassive(*a->figure), "FREEZE");
    older.reset();
    Step(0.01);
    // The older entries stay behind the live newer one; the frozen pose, held by the
    // older requester alone, goes.
    ASSERT_TRUE(a->invert_holder.lock());
    EXPECT_EQ(a->invert_holder.lock()->entries.size(), 2u);
    EXPECT_EQ(FigurePassive(*a->figure), "");
    newer.reset();
    Step(0.01);
    EXPECT_TRUE(a->invert_holder.expired());

    // keep_with_actor: kept until the actor goes.
    auto kept = std::make_shared<int>(0);
    std::weak_ptr<int> watch = kept;
    facade->get_main_container()->push(facade->keep_with_actor(1, std::move(kept)));
    EXPECT_FALSE(watch.expired());
    facade->implement->erase_actor(1);
    a.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace actors_test
}  // namespace quenlow::battle_testing
