// The battle code reaches the actors only through the interface: each operation it
// calls there must reach the real facade, not the interface's empty default.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/emission.h"
#include "battle/act/suborder_emission.h"
#include "battle/actors/hug.h"
#include "battle/base/act_records.h"
#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace facade_interface_test {

constexpr float kPi = 3.14159265f;
// The table loop numbers its actors from 1 upwards, nine rows giving 1 to 9, so 99 never collides
// with a row's unit.
constexpr int32_t kCarrier = 99;

using Interface::actor_t;
using Interface::interface_t;
using Interface::node_ptr;

using FacadeThroughInterface = ActorsTest;

// Every row gets an actor of its own, pushes one command built through the interface, runs the
// clock and inspects that actor, so one row's effect cannot satisfy the next row's check.
TEST_F(FacadeThroughInterface, EachOperationReachesTheActor) {
    struct row_t {
        const char* name;
        std::function<node_ptr(const interface_t&, int32_t unit)> make;
        double seconds;  // run after the push
        // home is the actor's ground position from before the command, so a check can measure
        // displacement instead of absolute coordinates.
        std::function<void(actor_t&, const Interface::vec3& home)> check;
    };
    // Lives to the end of the test: the hide row captures it by reference and checks the hiding
    // while this owner still exists.
    auto token = std::make_shared<int>(0);
    const std::vector<row_t> rows{
        {"set_height", [](const interface_t& f, int32_t u) { return f.set_height(u, 10.0); }, 0.0,
         [](actor_t& a, const Interface::vec3& home) {
             EXPECT_FLOAT_EQ(a.ground.y, 10.0f);
             EXPECT_FLOAT_EQ(a.ground.x, home.x);
         }},
        {"set_direction", [](const interface_t& f, int32_t u) { return f.set_direction(u, 2, false, 0); },
         0.0,
         [](actor_t& a, const Interface::vec3&) {
             // Directions count eighths of a turn: 2 gives 2 x pi/4 = pi/2, 4 gives pi below, and
             // the 6 in the move2 row gives 1.5 pi.
             EXPECT_NEAR(a.direction_angle, kPi / 2, 1e-6);
             // The figure's facing carries the actor's yaw_base on top of the logical angle, so
             // the two differ whenever that base is not zero.
             EXPECT_NEAR(a.figure->facing, kPi / 2 + a.yaw_base, 1e-6);
             EXPECT_EQ(a.figure->refresh_count, 0);
         }},
        {"set_direction refreshing",
         [](const interface_t& f, int32_t u) { return f.set_direction(u, 4, false, 1); }, 0.0,
         [](actor_t& a, const Interface::vec3&) {
             EXPECT_NEAR(a.direction_angle, kPi, 1e-6);
             EXPECT_GT(a.figure->refresh_count, 0);
         }},
        {"move2 to the rectangle's first cell",
         [](const interface_t& f, int32_t u) {
             return f.move2(u, true, stratum::both_edge_t{{4, 2}, {6, 4}}, 6, 0.1, false);
         },
         0.2,
         [](actor_t& a, const Interface::vec3&) {
             EXPECT_FLOAT_EQ(a.ground.x, Interface::cell_world({4, 2}).x);
             EXPECT_FLOAT_EQ(a.ground.z, Interface::cell_world({4, 2}).z);
             EXPECT_NEAR(a.direction_angle, 1.5f * kPi, 1e-6);
         }},
        {"recipro holds at its point",
         [](const interface_t& f, int32_t u) {
             return f.recipro(u, stratum::one_cell_area({2, 2}), {4.0f, 3.0f}, 0.1, 1.0, 0.1);
         },
         0.2,
         [](actor_t& a, const Interface::vec3& home) {
             // From cell (2, 2) to point (4, 3) is two cells along x and one along y. A cell is 5
             // world units and y grows towards negative z, hence +10 and -5. The sample at 0.2 s
             // falls after the outward move and before the return.
             EXPECT_NEAR(a.ground.x, home.x + 10.0f, 1e-4);
             EXPECT_NEAR(a.ground.z, home.z - 5.0f, 1e-4);
         }},
        {"step holds one cell out",
         [](const interface_t& f, int32_t u) {
             return f.step(u, stratum::one_cell_area({2, 2}), 2, 0.0f, 0.1, 1.0, 0.1, nullptr, 1.0f, 0.0f);
         },
         0.2, [](actor_t& a, const Interface::vec3& home) { EXPECT_NEAR(a.ground.x, home.x + 5.0f, 1e-4); }},
        {"place at cell",
         [](const interface_t& f, int32_t u) {
             return f.make_place_at_cell_command(u, {5, 6});
         },
         0.0,
         [](actor_t& a, const Interface::vec3&) {
             EXPECT_EQ(a.last_cell, (stratum::cell_t{5, 6}));
             EXPECT_FLOAT_EQ(a.ground.x, Interface::cell_world({5, 6}).x);
         }},
        {"hide while the owner lives",
         [&token](const interface_t& f, int32_t u) {
             return f.make_hide_actor_command(u, {token, true, true, -1});
         },
         0.0, [](actor_t& a, const Interface::vec3&) { EXPECT_TRUE(a.hidden_by_requests()); }},
        {"begin_hug: the unit is carried",
         [](const interface_t& f, int32_t u) { return f.begin_hug(u, kCarrier, false); }, 0.0,
         [](actor_t& a, const Interface::vec3&) {
             // The assertion leaves only this lambda on failure, which keeps the next line from
             // dereferencing an empty hug while the remaining rows still run.
             ASSERT_TRUE(a.is_carried());
             EXPECT_EQ(a.hug.lock()->carrier.lock()->unit, kCarrier);
         }},
    };
    Records({{}});
    auto carrier = Add(kCarrier, 1, {6, 6});
    // Calls go through the base type on purpose: a facade method that failed to override its
    // counterpart would run the interface's version here and fail its row.
    const interface_t& f = *facade;
    int32_t unit = 1;
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        auto a = Add(unit, 1, {2, 2});
        // Copied before the push, because the command changes ground itself.
        const Interface::vec3 home = a->ground;
        Main(row.make(f, unit));
        Run(row.seconds);
        row.check(*a, home);
        ++unit;
    }
    EXPECT_FALSE(carrier->is_carried());
    EXPECT_TRUE(f.has_actor(kCarrier));
    // unit is now 10, one past the last actor added. Together with the check above, this rejects a
    // has_actor that gives the same answer for every unit.
    EXPECT_FALSE(f.has_actor(unit));
}

// The carry condition's grant records {acting unit, recipient}: the recipient owns the
// hold, so on screen the acting unit is the one carried.
TEST_F(FacadeThroughInterface, AGrantedCarryLiftsTheActingUnitBesideTheRecipient) {
    Records({{}});
    auto acting = Add(1, 1, {2, 2});
    auto recipient = Add(2, 1, {3, 2});
    battle::act::install_act_emitters();
    battle::act::action_timelines lines;
    lines.main_timeline.facade = lines.second_timeline.facade = facade.get();
    battle::act::begin_hug_so so;
    // The same order as begin_hug(unit, carrier) in the table: unit is lifted and partner does the
    // carrying.
    so.unit = acting->unit;
    so.partner = recipient->unit;
    battle::act::emit_suborder(so, *facade, lines, battle::act::timing_t{0.1, 0.0, 0.5, 0.7, 0.6, 1.0, 1.2});
    // The two runs add up to 0.4 s and then 0.6 s, on either side of the 0.5 in the timing, so a
    // carry that starts early or late fails.
    Run(0.4);
    EXPECT_FALSE(acting->is_carried());  // not before the hit
    Run(0.2);
    ASSERT_TRUE(acting->is_carried());
    EXPECT_EQ(acting->hug.lock()->carrier.lock(), recipient);
    EXPECT_FALSE(recipient->is_carried());
}

}  // namespace facade_interface_test
}  // namespace quenlow::battle_testing
