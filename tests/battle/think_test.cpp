// The enemy and companion thinks on scripted floors: chase, patrol, flight, the
// companions' footsteps, stepping off a shared cell and the warp follow; and whole
// turns through the turn step, replayed from one seed.
#include "battle/ai/think.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <tuple>

#include "battle/ai/approach_steps.h"
#include "battle/ai/think_service.h"
#include "battle/ai/unit_step.h"
#include "battle/ai/warp_placement.h"
#include "battle/base/logic_serial.h"
#include "battle/logic/turn_step.h"
#include "battle/unit/object.h"
#include "data/run_state.h"
#include "tests/battle/ai_fixture.h"
#include "tests/battle/drawn_map.h"

namespace quenlow::battle_testing {
namespace think_test {

namespace bl = battle::logic;
namespace act = battle::act;
using stratum::cell_t;

constexpr int32_t kAway = 0x24000352;  // kind 52: keeps away from the party

// Room 1 (x 1..7, y 1..5) with an exit east at (8, 3) into a corridor to room 2
// (x 12..18).
DrawnMap TwoRoomsAndACorridor() {
    // Rows are z and columns are x, both from 0. Only row 3 is open between the rooms, over x 8 to
    // 11, so the exits (8, 3) and (11, 3) are the two ends of one corridor.
    return {{
                "####################",
                "#1111111####2222222#",
                "#1111111####2222222#",
                "#1111111....2222222#",
                "#1111111####2222222#",
                "#1111111####2222222#",
                "####################",
            },
            {RoomBlock(1, {{2, {8, 3}}}), RoomBlock(2, {{0, {11, 3}}})},
            2,
            {{0, 0, 1, 1}, {1, 0, 1, 1}}};
}

// Common ground for the think tests: a floor of two rooms, one repeatable walk generator, and
// helpers that run a single think or a single step. Each test sets player before its first Think,
// because the request carries that pointer.
class ThinkTest : public AiTest {
protected:
    void SetUp() override {
        AiTest::SetUp();
        Table("btPassive", 48, {Passive(kAway, 52, {0})});
        // The only skill here has weight 0, so a think ends in a move. Tests that expect a skill
        // use write the table again with kBite at a positive weight.
        Masters({WeightedMaster(600, {{kClaw, 0.0f}})});
        // system.floor only borrows what floor_ owns. It is cleared first so that it does not
        // point at a floor the assignment below frees, and set again once the new one is in place.
        system.floor = nullptr;
        floor_ = std::make_unique<stratum::floor_t>(ROGUE::floor_seed_t{1, 2, 3, 4}, nullptr, nullptr,
                                                    TwoRoomsAndACorridor());
        system.floor = floor_.get();
        // Returned by reference, so each draw advances the fixture's own generator; a copy would
        // repeat the same number. The argument makes no difference here.
        bl::ai_services().walk_engine = [this](int32_t) -> Xorshift::xorshift_t<32>& { return walk; };
        data::get_dung2_record() = {};
    }
    void TearDown() override {
        // The record is global state. Clearing it here as well as in SetUp keeps a warp written by
        // one test from being followed in another.
        data::get_dung2_record() = {};
        AiTest::TearDown();
    }
    // Runs one think and returns its result: the tests below see -1 after a move, 1 after a skill
    // use and 0 when the pass did nothing. Orders pile up in the shared list, so a test that
    // counts them clears it first.
    int32_t Think(battle::unit::unit_t& unit, int32_t pass = 2, int32_t mode = 0) {
        bl::think_request_t q;
        q.orders = &orders;
        q.unit = &unit;
        q.mode = mode;
        q.player = player.get();
        q.pass = pass;
        return bl::think(q);
    }
    // A move of the unit with its trail, as the battle system's move update keeps it.
    void Walk(battle::unit::unit_t& unit, int32_t dir) {
        // Copied before the step, because move_step changes the area in place and the old cell
        // would be lost for the trail.
        const cell_t from = unit.area().begin;
        bl::move_step(orders, unit, 0, 0, dir, true);
        bl::note_cell_change(unit, from, unit.area().begin);
    }
    // Counts steps with diagonals as one, from corner to corner: (6, 3) to (1, 3) is 5, and (2, 1)
    // to (5, 3) is max(3, 2) = 3.
    static int32_t Distance(const battle::unit::unit_t& a, const battle::unit::unit_t& b) {
        return std::max(std::abs(a.left() - b.left()), std::abs(a.top() - b.top()));
    }

    // A fixed seed makes the patrol repeatable; ReplayTest::Run puts the same value back before
    // each replay.
    Xorshift::xorshift_t<32> walk{2463534242u};
    std::shared_ptr<battle::unit::player_unit_t> player;
};

TEST_F(ThinkTest, AnEnemyChasesAPlayerInItsRoomAndFleesWhenItKeepsAway) {
    player = Player({1, 3});
    auto enemy = Enemy({6, 3});
    // The counter is global and other tests raise it too, so only its growth by one for one think
    // is compared.
    const uint64_t serial = battle::logic_serial;
    EXPECT_EQ(Think(*enemy), -1);
    EXPECT_EQ(battle::logic_serial, serial + 1);
    // The enemy starts 5 cells away (6 - 1), so 4 means it took exactly one step closer.
    EXPECT_EQ(Distance(*enemy, *player), 4);
    EXPECT_EQ(enemy->get_ai()->chase_timer, 15);  // perceived in its own room

    // Starts 3 cells from the player, so that one step of flight must bring the distance to 4,
    // where a chase would bring it to 2.
    auto runner = Enemy({4, 3});
    runner->grant_passive(kAway, 1);
    // Pass 1 is for skills only: a fleeing enemy drops its deferred choice.
    orders.clear();
    EXPECT_EQ(Think(*runner, 1), 0);
    EXPECT_TRUE(orders.empty());
    EXPECT_EQ(Think(*runner), -1);
    EXPECT_EQ(Distance(*runner, *player), 4);
}

// An NPC's moves are shown in the command's action while the turn has one.
TEST_F(ThinkTest, AnNpcTurnReportsItsMovesIntoTheCommandsAction) {
    player = Player({1, 3});
    auto enemy = Enemy({6, 3});
    // The services are global and the lambdas below hold references to this test's locals. Both
    // are copied here and put back at the end, or a later test would call into a dead stack frame.
    const auto saved_logic = bl::logic_services();
    const auto saved_turn = bl::turn_services();
    std::vector<std::string> reports;
    bl::logic_services().unit_positions = [](battle::system_t&) {
        return std::vector<bl::unit_position_t>{};
    };
    bl::logic_services().collect_moved_units = [&](battle::system_t&, std::vector<bl::unit_position_t>&) {
        bl::moved_unit_map_t map;
        // The fake names the enemy as moved whatever it did, so the test depends only on where the
        // report goes. The value is the grid number of the cell that was left.
        map.moved[enemy] = 0;
        return map;
    };
    auto& turn = bl::turn_services();
    turn.report_moved_units = [&](act::order_list_t&, const bl::moved_unit_map_t&, bool) {
        reports.push_back("list");
        return -1;
    };
    turn.report_moved_units_to_action = [&](act::action_t&, const bl::moved_unit_map_t&, bool) {
        reports.push_back("action");
        return -1;
    };
    act::action_t action;
    // The turn passes the reporter's own -1 on as moved_report. With an action given, the action
    // reporter is the one called.
    EXPECT_EQ(bl::run_npc_turn(orders, *enemy, 0, 2, true, true, false, &action).moved_report, -1);
    // Clears what the first turn left in the enemy's AI, so that the second differs only in its
    // null action and falls back to the order list.
    enemy->get_ai()->reset();
    bl::run_npc_turn(orders, *enemy, 0, 2, true, true, false, nullptr);
    EXPECT_EQ(reports, (std::vector<std::string>{"action", "list"}));
    turn = saved_turn;
    bl::logic_services() = saved_logic;
}

// A player that an NPC's turn moved stops where a trap lies under any of its cells,
// unless the cell it stands on had its objects handled already.
TEST_F(ThinkTest, APlayerMovedOntoATrapUnderAnyOfItsCellsStopsUnlessItsCellWasHandled) {
    player = Player({2, 2});
    // The end corner is exclusive: the area covers x 2 to 3 and z 2 to 3. The trap at (3, 3) is
    // therefore under the player but not under its first cell, and a check of area().begin alone
    // would miss it.
    player->set_area({{2, 2}, {4, 4}});  // a player of size 2: the trap lies under its far corner
    auto enemy = Enemy({6, 3});
    battle::unit::object_params_t params;
    params.system = &system;
    params.record = UnitInfo(500);
    params.id = 90;
    params.cell = {3, 3};
    index.add(std::make_shared<battle::unit::ltrap_t>(params));
    const auto saved_logic = bl::logic_services();
    // Captured by reference in the fake below, so each case changes the reported cell without
    // installing the fake again.
    int32_t left = 0;
    bl::logic_services().unit_positions = [](battle::system_t&) {
        return std::vector<bl::unit_position_t>{};
    };
    bl::logic_services().collect_moved_units = [&](battle::system_t&, std::vector<bl::unit_position_t>&) {
        bl::moved_unit_map_t map;
        map.moved[player] = left;
        return map;
    };
    const auto grid = [](cell_t c) { return static_cast<int32_t>(stratum::cell_to_grid_no(c)); };
    // The player stays at (2, 2) throughout; from is only the cell the fake says it left.
    // installed tells whether the callback exists at all, which is not the same as a callback that
    // returns no cell.
    struct Case {
        const char* what;
        bool installed;
        std::optional<cell_t> handled;
        cell_t from;
        bool stops;
    };
    // Without a callback, the cell left decides: (2, 2) equals the cell stood on, so no stop. With
    // one, the handled cell decides instead: (2, 2) prevents the stop although the player came
    // from (1, 1), while an empty answer stops it even when it left (2, 2).
    const Case cases[] = {
        {"moved here, no battle to ask", false, std::nullopt, {1, 1}, true},
        {"moved back onto the cell it left", false, std::nullopt, {2, 2}, false},
        {"moved onto the cell whose objects were handled", true, cell_t{2, 2}, {1, 1}, false},
        {"moved off the handled cell", true, cell_t{5, 5}, {2, 2}, true},
        {"moved after a warp (no handled cell)", true, std::nullopt, {2, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bl::ai_services().player_last_cell = nullptr;
        // The reference to c stays good for the whole turn, as the array outlives the loop. The
        // line above removes the callback of the case before.
        if (c.installed) bl::ai_services().player_last_cell = [&c] { return c.handled; };
        left = grid(c.from);
        enemy->get_ai()->reset();
        EXPECT_EQ(bl::run_npc_turn(orders, *enemy, 0, 2, true, true, false, nullptr).stop, c.stops);
    }
    index.remove_object(90);
    bl::ai_services().player_last_cell = nullptr;
    enemy->get_ai()->reset();
    EXPECT_FALSE(bl::run_npc_turn(orders, *enemy, 0, 2, true, true, false, nullptr).stop);
    bl::logic_services() = saved_logic;
}

TEST_F(ThinkTest, AnEnemyAloneInItsRoomPatrolsFromQuadrantToQuadrant) {
    player = Player({15, 3});  // in room 2, out of sight
    auto enemy = Enemy({4, 3});
    auto ai = enemy->get_ai();
    EXPECT_EQ(Think(*enemy), -1);
    ASSERT_NE(ai->wander_dir, 0);
    // The magnitude is the number of steps left, so the sign is dropped before the length is
    // checked and counted down.
    const int32_t length = std::abs(ai->wander_dir);
    EXPECT_GE(length, 9);
    EXPECT_LE(length, 29);
    // Must hold before the conversion below, since kNoTargetCell is no grid number and would turn
    // into a meaningless cell.
    ASSERT_NE(ai->target_cell, bl::kNoTargetCell);
    const cell_t target = stratum::grid_no_to_cell(static_cast<stratum::grid_no>(ai->target_cell));
    EXPECT_TRUE(target.x >= 1 && target.x <= 7 && target.z >= 1 && target.z <= 5);
    // The patrol goes on, one step shorter each think, and stays in the room.
    for (int i = 0; i < 6; ++i) {
        Think(*enemy);
        // Rooms are indexed from 0, so the room drawn with 1 has index 0.
        EXPECT_EQ(system.floor->room_index_at(enemy->area().begin), 0);
    }
    // Six thinks stay below the shortest patrol: from a length of 9, 3 steps are left, so the
    // count cannot run out and start a new patrol inside the loop.
    EXPECT_EQ(std::abs(ai->wander_dir), length - 6);
}

TEST_F(ThinkTest, ACompanionStepsIntoTheFootstepsOfItsLeader) {
    player = Player({3, 3});
    auto valet = Valet({2, 3});
    AddCompanion(valet);
    // Walk also records the cell left, (3, 3), in the player's trail. Moving the player by placing
    // it would leave no footstep for the companion to take.
    Walk(*player, 2);  // the player steps east
    // The player's own step is in the list too; without this the single order expected below would
    // not be the companion's alone.
    orders.clear();
    EXPECT_EQ(Think(*valet), -1);
    EXPECT_EQ(valet->area().begin, (cell_t{3, 3}));
    ASSERT_EQ(orders.size(), 1u);
}

TEST_F(ThinkTest, CompanionsOnTheirLeadersCellStepOff) {
    player = Player({4, 3});
    auto valet = Valet({4, 3});
    AddCompanion(valet);
    EXPECT_EQ(Think(*valet), -1);
    EXPECT_NE(valet->area().begin, player->area().begin);
    // The direction of the step is left open; only its length of one cell is fixed.
    EXPECT_EQ(Distance(*valet, *player), 1);
}

TEST_F(ThinkTest, AWarpOfThePlayerIsFollowedOncePerCount) {
    // kBite gets a weight above 0 so that the second think, with no warp left to follow, ends in a
    // skill use and not in a step.
    Masters({WeightedMaster(600, {{kClaw, 0.0f}, {kBite, 100.0f}})});
    bl::install_warp_service();
    player = Player({4, 3});
    auto valet = Valet({2, 1});
    AddCompanion(valet);
    auto enemy = Enemy({6, 3});
    system.living_chain = 8;
    // The player warped to (5, 3) facing east; the companion follows it there.
    auto& w = data::get_dung2_record();
    w.b = static_cast<uint32_t>(stratum::cell_to_grid_no({5, 3}));
    w.c = 2;
    w.d = true;
    w.e = 5;
    std::vector<bool> warped;
    // Notes only whether the use came with a warp. Its 1 comes back as the result of the think,
    // which is why both pass 1 calls below expect 1.
    bl::ai_services().execute_skill = [&](const bl::ai_use_request_t& r) {
        warped.push_back(r.warping != nullptr);
        return 1;
    };
    // Pass 3 follows only a companion ahead that warped.
    EXPECT_EQ(Think(*valet, 3), 0);
    EXPECT_EQ(Think(*valet, 1), 1);
    // The player object still stands on (4, 3), so landing on (5, 3) shows that the companion went
    // by the record and not by the player's area.
    EXPECT_EQ(valet->area().begin, (cell_t{5, 3}));
    // The mark takes the 5 written to the record above. While the two agree, the next think treats
    // the warp as already followed.
    EXPECT_EQ(valet->get_ai()->player_warp_mark, 5);
    // The same warp is not followed again: an ordinary use next to the leader.
    EXPECT_EQ(Think(*valet, 1), 1);
    EXPECT_EQ(warped, (std::vector<bool>{true, false}));
    (void)enemy;
}

TEST_F(ThinkTest, ACompanionInSightOfAFoeSkipsTrailCellsItsOwnKindCannotStandOn) {
    // A companion kind placed as a floor object (kind 3), whom floor items block.
    constexpr int32_t kObjectValet = 601, kItem = 700;
    std::string object_valet = BattleUnitRecord(kObjectValet, {40, 8, 8, 8});
    // The record is a string of raw bytes, and its kind is overwritten in place at offset 12
    // before WriteUnits stores it.
    object_valet[12] = 3;
    std::string item = BattleUnitRecord(kItem, {1, 1, 1, 1});
    item[12] = 6;
    WriteUnits({object_valet, item});
    Masters({WeightedMaster(kObjectValet, {{kClaw, 0.0f}, {kBite, 100.0f}})});
    bl::ai_services().floor_type = [] { return uint8_t{3}; };
    player = Player({4, 2});
    Walk(*player, 2);
    Walk(*player, 2);  // the player's trail: (6, 2), (5, 2), (4, 2)
    // Joins only after the walks, off the trail, so the trail is complete when it first thinks and
    // its start cell is not one of the blocked ones.
    auto valet = JoinParty(kObjectValet, {2, 4});
    auto foe = Enemy({1, 5});  // in the companion's reach
    // The items cover the player's cell and both cells behind it. With even one trail cell free,
    // the companion could step there and the think would not have to end in a strike.
    for (const cell_t at : {cell_t{6, 2}, cell_t{5, 2}, cell_t{4, 2}})
        index.add(battle::unit::create_litem(system, UnitInfo(kItem), at, data::item_t::make(kItem, 0)));
    orders.clear();
    // Neither trail cell takes the companion: it stays and strikes instead.
    EXPECT_EQ(Think(*valet), 1);
    EXPECT_EQ(valet->area().begin, (cell_t{2, 4}));
    ASSERT_EQ(uses.size(), 1u);
    // kClaw has weight 0 and kBite 100, so the choice does not hang on a random draw.
    EXPECT_EQ(uses[0].skill, kBite);
    EXPECT_EQ(uses[0].target, foe->id);
}

// N turns of a small floor through the turn step; the moves of every NPC.
class ReplayTest : public ThinkTest {
protected:
    using trace_t = std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>>;

    // Builds the whole battle again, then plays it. Whatever feeds a decision must be put back
    // here, or the second run would drift from the first.
    trace_t Run(int turns) {
        system.units.clear();
        system.companions.clear();
        // The trace holds unit ids. Starting again from 1 and creating the units in the same order
        // gives each the same id in both runs.
        system.next_object_id = 1;
        system.turn_number = 1;
        // Three random states are in play: the system's seed, the walk generator and the fixture's
        // engine. One left running would be enough to make the replays differ.
        system.seed = {11, 22, 33, 44};
        walk = Xorshift::xorshift_t<32>{2463534242u};
        engine = Xorshift::xorshift_t<32>{2463534242u};
        data::get_dung2_record() = {};
        Masters({WeightedMaster(500, {{kClaw, 0.0f}, {kBite, 30.0f}}),
                 WeightedMaster(600, {{kClaw, 0.0f}, {kBite, 60.0f}})});
        player = Player({2, 3});
        for (const cell_t c : {cell_t{2, 2}, cell_t{1, 4}}) AddCompanion(Valet(c));
        for (const cell_t c : {cell_t{15, 2}, cell_t{13, 4}, cell_t{6, 1}}) Enemy(c);
        // Installed before the hooks below are set, so that the test's own hooks are the ones that
        // remain.
        bl::install_think_service();
        auto& turn = bl::turn_services();
        turn.valet_turn_start = [](act::order_list_t&, battle::unit::unit_t& u, bool, battle::unit::unit_t*) {
            u.get_ai()->reset();
        };
        turn.enemy_turn_start = [](act::order_list_t&, battle::unit::unit_t& u, battle::unit::unit_t*) {
            u.get_ai()->reset();
        };
        bl::logic_services().unit_positions = [](battle::system_t& s) {
            std::vector<bl::unit_position_t> out;
            for (const auto& [id, u] : s.units) out.push_back({u, u->area()});
            return out;
        };
        bl::logic_services().collect_moved_units = [](battle::system_t&,
                                                      std::vector<bl::unit_position_t>& before) {
            bl::moved_unit_map_t moved;
            for (auto& entry : before)
                if (const auto u = entry.unit.lock(); u && u->area().begin != entry.area.begin) {
                    // Keeps the trail that companions follow, as Walk does in the single think
                    // tests.
                    bl::note_cell_change(*u, entry.area.begin, u->area().begin);
                    moved.moved[u] = stratum::cell_to_grid_no(entry.area.begin);
                    // The caller's list is brought up to date, so a second collection in the same
                    // turn reports only newer moves. A unit that went from A to B and then stays
                    // is not reported twice.
                    entry.area = u->area();
                }
            return moved;
        };
        trace_t trace;
        for (int t = 0; t < turns; ++t) {
            system.valet_turn_start_due = system.enemy_turn_start_due = 1;
            for (const auto& [id, u] : system.units) u->get_log()->reset();
            const auto out = bl::battle_turn_step(
                *player, [](act::order_list_t&, std::shared_ptr<act::action_t>&, int32_t&) { return false; },
                false, false);
            for (const auto& o : out)
                if (const auto* m = dynamic_cast<const act::move_t*>(o.get()))
                    trace.emplace_back(m->unit_id, m->x, m->y, m->dir);
            // A marker closes each turn, with -1 in place of a unit id. It carries the running
            // count of uses, so a skill used in a different turn breaks the comparison even when
            // the moves agree.
            trace.emplace_back(-1, static_cast<int32_t>(uses.size()), 0, 0);
        }
        bl::turn_services() = {};
        return trace;
    }
};

TEST_F(ReplayTest, TurnsReplayedFromOneSeedGiveTheSameOrders) {
    // Twelve turns add twelve markers, so the size check further down, above 24, needs at least 13
    // moves as well.
    const trace_t first = Run(12);
    const size_t first_uses = uses.size();
    // The markers hold the running count of uses. Left uncleared, the second run would start from
    // first_uses and the traces would differ although the play was the same.
    uses.clear();
    const trace_t second = Run(12);
    EXPECT_EQ(first, second);
    EXPECT_EQ(uses.size(), first_uses);
    // The thinks were reached: NPCs moved and companions and enemies used skills.
    EXPECT_GT(first.size(), 24u);
    EXPECT_GT(first_uses, 0u);
}

}  // namespace think_test
}  // namespace quenlow::battle_testing
