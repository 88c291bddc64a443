// What the player sees: the hiding rule of hidden units with its orders, the radar's
// cell flags, the sight scope's regimes and the moved-unit reports with the updates
// of trails and door memory, run through the turn step.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "battle/base/sight_records.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/moved_units.h"
#include "battle/logic/services.h"
#include "battle/logic/sight_scope.h"
#include "battle/logic/turn_step.h"
#include "battle/stratum/floor.h"
#include "battle/system/battle_service_install.h"
#include "battle/unit/hidden.h"
#include "battle/unit/hold.h"
#include "tests/battle/drawn_map.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace sight_test {

using namespace battle::logic;
namespace act = battle::act;
using stratum::cell_t;

// Room 1 (x 1-4, y 1-4) with doors (5, 2) and (2, 5); a corridor along row 2 to
// room 2 (x 11-12, y 2-3), whose door is (10, 2).
DrawnMap SightMap() {
    return {{
                "##############",
                "#1111#########",
                "#1111......22#",
                "#1111######22#",
                "#1111#########",
                "##.###########",
                "##############",
            },
            {RoomBlock(1, {{2, {5, 2}}, {3, {2, 5}}}), RoomBlock(2, {{0, {10, 2}}})},
            2,
            {{0, 0, 1, 1}, {1, 0, 1, 1}}};
}

int32_t N(int32_t x, int32_t y) {
    return static_cast<int32_t>(stratum::cell_to_grid_no({x, y}));
}
stratum::grid_no G(int32_t x, int32_t y) {
    return stratum::cell_to_grid_no({x, y});
}

class SightTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        WriteUnits();
        battle::unit::npc_watch_list.clear();
        system.turn_number = 2;
    }
    void TearDown() override {
        battle::unit::npc_watch_list.clear();
        battle::unit::hidden_services() = {};
        turn_services() = {};
        exclamation_option = nullptr;
        holder.release();
        LogicTest::TearDown();
    }
    void BuildFloor() {
        ASSERT_TRUE(holder.create({1, 2, 3, 4}, nullptr, nullptr, SightMap()));
        system.floor = holder.floor.get();
    }
    std::shared_ptr<battle::unit::enemy_unit_t> HiddenEnemy(cell_t cell) {
        auto enemy = Enemy(cell);
        enemy->hidden = 1;
        enemy->watch_state = -1;
        return enemy;
    }
    // One turn step whose command moves the player to a cell.
    act::order_list_t StepTo(cell_t cell) {
        return battle_turn_step(
            *player,
            [&](act::order_list_t&, std::shared_ptr<act::action_t>&, int32_t&) {
                player->set_area(stratum::one_cell_area(cell));
                return true;
            },
            true, false);
    }

    stratum::floor_holder_t holder;
    std::shared_ptr<battle::unit::player_unit_t> player;
};

TEST_F(SightTest, TheHidingRuleWeighsNearnessTurnsAndForce) {
    struct Case {
        uint32_t turn;
        uint32_t last_near;
        int32_t distance;  // cells between the two (0: overlapping)
        bool force;
        int32_t expected;
        uint32_t last_near_after;
    };
    const Case cases[] = {
        {2, 0, 4, true, 1, 2},  {2, 0, 5, true, 2, 0}, {2, 0, 0, false, 1, 2}, {8, 7, 5, false, 0, 7},
        {9, 7, 5, false, 2, 7}, {1, 0, 1, true, 2, 0}, {1, 0, 1, false, 0, 0},
    };
    player = Player({2, 2});
    for (const Case& c : cases) {
        system.turn_number = c.turn;
        auto enemy = HiddenEnemy({2 + c.distance, 2});
        enemy->get_ai()->last_near_turn = c.last_near;
        EXPECT_EQ(enemy->decide_hidden(c.force), c.expected) << c.turn << " " << c.distance;
        EXPECT_EQ(enemy->get_ai()->last_near_turn, c.last_near_after) << c.turn << " " << c.distance;
        system.units.erase(enemy->id);
    }
    // The battle's end condition makes the first turn test nearness too.
    battle::unit::hidden_services().is_end_condition_met = [] { return true; };
    system.turn_number = 1;
    EXPECT_EQ(HiddenEnemy({3, 2})->decide_hidden(true), 1);
    EXPECT_EQ(Enemy({3, 2})->decide_hidden(true), 0);
}

TEST_F(SightTest, AHiddenUnitIsHiddenNearThePlayerAndShownByTheReleaseOfItsToken) {
    player = Player({2, 2});
    auto enemy = HiddenEnemy({4, 2});
    bool busy = true;
    battle::unit::hidden_services().is_actor_busy = [&](int32_t) { return busy; };
    act::order_list_t orders;
    enemy->update_hidden(orders, true, player.get());
    ASSERT_EQ(OrdersOf<act::hide_t>(orders).size(), 1u);
    const act::hide_t& hide = *OrdersOf<act::hide_t>(orders)[0];
    EXPECT_EQ(hide.subject, player->id);
    EXPECT_TRUE(hide.flag_a);
    EXPECT_TRUE(hide.waits_for_units);
    EXPECT_FALSE(hide.token.expired());
    EXPECT_TRUE(enemy->is_actor_hidden());
    EXPECT_EQ(battle::unit::npc_watch_list.size(), 1u);

    busy = false;
    enemy->update_hidden(orders, true, player.get());  // the token is reused
    const auto hides = OrdersOf<act::hide_t>(orders);
    ASSERT_EQ(hides.size(), 2u);
    EXPECT_FALSE(hides[1]->waits_for_units);
    EXPECT_EQ(hides[1]->token.lock(), hides[0]->token.lock());

    player->set_area(stratum::one_cell_area({12, 2}));
    act::order_list_t shown;
    enemy->update_hidden(shown, true, player.get());
    ASSERT_EQ(OrdersOf<act::discard_t>(shown).size(), 1u);
    EXPECT_EQ(OrdersOf<act::discard_t>(shown)[0]->subject, player->id);
    EXPECT_FALSE(enemy->is_actor_hidden());
    EXPECT_FALSE(enemy->hide_token);
    shown.clear();
    EXPECT_TRUE(hides[0]->token.expired());  // the discard held the last reference

    // Without a token a show only clears the record's flag; a unit that is not
    // hidden never counts as hidden.
    enemy->get_ai()->hidden = true;
    enemy->emit_show_orders(shown, true, nullptr);
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(enemy->get_ai()->hidden);
    auto plain = Enemy({9, 9});
    plain->get_ai()->hidden = true;
    EXPECT_FALSE(plain->is_actor_hidden());
}

// The release of the show token is the unit's own discard, so it waits for the show.
TEST_F(SightTest, AnAnimatedShowReleasesItsShowTokenAsTheUnitsOwnDiscard) {
    auto enemy = HiddenEnemy({4, 2});
    act::order_list_t orders;
    enemy->emit_hide_orders(orders, nullptr);
    act::order_list_t shown;
    enemy->emit_show_orders(shown, true, nullptr);
    const auto waited = OrdersOf<act::waited_discard_t>(shown);
    ASSERT_EQ(waited.size(), 1u);
    EXPECT_EQ(waited[0]->subject, enemy->id);
    EXPECT_DOUBLE_EQ(waited[0]->wait, 0.1);
    ASSERT_EQ(waited[0]->tokens.size(), 1u);
    EXPECT_EQ(waited[0]->tokens[0], OrdersOf<act::show_t>(shown).at(0)->token.lock());
}

TEST_F(SightTest, AnAnimatedShowInAnActionReleasesItsShowTokenThenTheHideToken) {
    auto enemy = HiddenEnemy({4, 2});
    act::order_list_t orders;
    enemy->emit_hide_orders(orders, nullptr);
    act::action_t action;
    enemy->emit_show_suborders(action, true);
    ASSERT_EQ(action.suborders.size(), 3u);
    EXPECT_NE(dynamic_cast<act::show_hide_so*>(action.suborders[0].get()), nullptr);
    EXPECT_EQ(dynamic_cast<act::discard_object_t*>(action.suborders[1].get())->variant, 6);
    EXPECT_EQ(dynamic_cast<act::discard_object_t*>(action.suborders[2].get())->variant, 3);
    EXPECT_FALSE(enemy->hide_token);
}

class RadarTest : public SightTest {
protected:
    void SetUp() override {
        SightTest::SetUp();
        BuildFloor();
    }
    uint32_t Flags(int32_t x, int32_t y) { return holder.floor->rogue->cell_at(x, y)->flags; }
    const stratum::floor_radar_t& radar() { return holder.floor->radar_accessor; }
};

TEST_F(RadarTest, TouchesMarkCellsInsideTheGridAndAnyNewlySeenCellDirtiesTheRadar) {
    radar().radar_touch_cell({0, 0}, 1);
    EXPECT_EQ(Flags(0, 0), stratum::kRadarVisited | stratum::kRadarSeen);
    EXPECT_EQ(Flags(1, 1), stratum::kRadarSeen);
    EXPECT_EQ(Flags(2, 2), 0u);
    // A blind visit sees only its cell; the next step around it sees the
    // neighbours, which must dirty the radar although the centre is unchanged.
    radar().radar_touch_at(G(6, 2), 0);
    holder.floor->radar_dirty = 0;
    radar().radar_touch_at(G(6, 2), 1);
    EXPECT_EQ(holder.floor->radar_dirty, 1);
    holder.floor->radar_dirty = 0;
    radar().radar_touch_at(G(6, 2), 1);
    EXPECT_EQ(holder.floor->radar_dirty, 0);
    radar().radar_touch_at(stratum::kNoGridNo, 1);
    EXPECT_EQ(holder.floor->radar_dirty, 0);
}

TEST_F(RadarTest, RoomsAreSeenOnceAndForgettingClearsEverything) {
    holder.floor->radar_dirty = 0;
    radar().radar_enter_room(1);
    EXPECT_EQ(holder.floor->current_room, 1);
    EXPECT_EQ(Flags(11, 2), stratum::kRadarSeen);
    EXPECT_EQ(Flags(1, 1), 0u);
    EXPECT_EQ(holder.floor->radar_dirty, 1);
    holder.floor->radar_dirty = 0;
    radar().radar_enter_room(1);
    EXPECT_EQ(holder.floor->radar_dirty, 0);

    radar().radar_touch_cells({G(3, 3), stratum::kNoGridNo, G(7, 2)});
    EXPECT_EQ(Flags(7, 2), stratum::kRadarVisited | stratum::kRadarSeen);
    EXPECT_EQ(Flags(8, 2), 0u);
    radar().radar_reveal_all();
    EXPECT_TRUE(std::all_of(holder.floor->rogue->cells.begin(), holder.floor->rogue->cells.end(),
                            [](const ROGUE::cell_t& c) { return (c.flags & stratum::kRadarRevealed) != 0; }));
    radar().radar_forget();
    EXPECT_TRUE(std::all_of(holder.floor->rogue->cells.begin(), holder.floor->rogue->cells.end(),
                            [](const ROGUE::cell_t& c) { return c.flags == 0; }));
    EXPECT_EQ(holder.floor->current_room, -1);
    EXPECT_EQ(holder.floor->radar_dirty, 1);
}

class SightScopeTest : public SightTest {
protected:
    void SetUp() override {
        SightTest::SetUp();
        BuildFloor();
        install_sight_services(&option);
        player = Player({4, 2});
        near = Enemy({3, 3});  // in room 1
        far = Enemy({11, 2});  // in room 2
    }
    int32_t option = 1;
    std::shared_ptr<battle::unit::enemy_unit_t> near, far;
};

TEST_F(SightScopeTest, LeavingARoomStartsADistanceScopeAndEnteringOneShowsEverything) {
    const act::order_list_t out = StepTo({5, 2});  // the room's door, in no room
    const auto scopes = OrdersOf<act::scope_t>(out);
    ASSERT_EQ(scopes.size(), 1u);
    EXPECT_EQ(scopes[0]->range, 2);
    const auto token = player->get_pc()->scope_token;
    ASSERT_TRUE(token);
    EXPECT_EQ(scopes[0]->token.lock(), std::static_pointer_cast<void>(token));
    // The scope is the player's: a step's scope waits for the player's running commands.
    EXPECT_FALSE(scopes[0]->chained);
    EXPECT_EQ(scopes[0]->subject, player->id);
    EXPECT_TRUE(scopes[0]->waits_for_units);
    // (3, 3) lies within 2 cells of (5, 2); (11, 2) does not.
    ASSERT_EQ(OrdersOf<act::hides_t>(out).size(), 1u);
    ASSERT_EQ(OrdersOf<act::hides_t>(out)[0]->entries.size(), 1u);
    EXPECT_EQ(OrdersOf<act::hides_t>(out)[0]->entries[0].unit_id, far->id);
    EXPECT_TRUE(far->attachment);
    EXPECT_FALSE(near->attachment);
    EXPECT_EQ(system.unseen_enemies.count(far->id), 1u);
    const auto markers = OrdersOf<act::marker_t>(out);
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(markers.back()->ids, (std::set<int32_t>{near->id}));
    EXPECT_TRUE(OrdersOf<act::turnend_t>(out).size() == 1u);

    // Back into the room: the scope token and the far enemy's token are discarded;
    // it was seen before, so no exclamation.
    std::weak_ptr<void> hidden = far->attachment;
    const act::order_list_t back = StepTo({4, 2});
    const auto discards = OrdersOf<act::discard_t>(back);
    ASSERT_EQ(discards.size(), 1u);
    EXPECT_EQ(discards[0]->tokens.size(), 2u);
    EXPECT_FALSE(player->get_pc()->scope_token);
    EXPECT_FALSE(far->attachment);
    EXPECT_TRUE(system.sighted_enemies.empty());
    EXPECT_TRUE(system.exclamation_token.expired());
    EXPECT_EQ(OrdersOf<act::marker_t>(back).back()->ids, (std::set<int32_t>{near->id}));
}

TEST_F(SightScopeTest, AnEnemyFirstRevealedRaisesTheExclamationOnlyWhileTheOptionIsOn) {
    for (const int32_t on : {1, 0}) {
        option = on;
        system.sighted_enemies.clear();
        system.exclamation_token.reset();
        scoped_t collector(player->get_pc()->scope_marker);
        far->attachment = std::make_shared<int32_t>(0);
        mark_object(collector, *far, true, true);
        EXPECT_EQ(collector.revealed.size(), on ? 2u : 1u);
        EXPECT_EQ(system.sighted_enemies.count(far->id), on ? 1u : 0u) << on;
    }
}

TEST_F(SightScopeTest, AScanInsideARoomExaminesNothingUnlessAskedAndEndsWithAMarkerWhenItDid) {
    act::order_list_t orders;
    scan_nearby_units(orders, *player, N(4, 2), player->sight(), false, false);
    // Only the marker's first state (it was 0); nothing was examined.
    EXPECT_EQ(OrdersOf<act::marker_blind_t>(orders).size(), orders.size());
    EXPECT_EQ(orders.size(), 1u);
    orders.clear();
    scan_nearby_units(orders, *player, N(4, 2), player->sight(), false, false);
    EXPECT_TRUE(orders.empty());
    scan_nearby_units(orders, *player, N(4, 2), player->sight(), false, true);
    ASSERT_EQ(OrdersOf<act::marker_t>(orders).size(), 1u);
    EXPECT_FALSE(OrdersOf<act::marker_t>(orders)[0]->partial);
    EXPECT_EQ(OrdersOf<act::marker_t>(orders)[0]->ids, (std::set<int32_t>{near->id}));
}

TEST_F(SightScopeTest, ThePlayersMoveKeepsItsTrailRadarLastDoorAndTheEnemiesDoorMemory) {
    system.step_count = 3;
    StepTo({5, 2});
    const auto pc = player->get_pc();
    EXPECT_EQ(pc->exit_cell, N(5, 2));
    EXPECT_EQ(std::vector<int32_t>(pc->trail.begin(), pc->trail.end()),
              (std::vector<int32_t>{N(5, 2), N(4, 2)}));
    EXPECT_TRUE(pc->trail_changed);
    // The enemy of the room left remembers its other door; the far one nothing.
    EXPECT_EQ(std::vector<int32_t>(near->get_ai()->avoid_cells.begin(), near->get_ai()->avoid_cells.end()),
              (std::vector<int32_t>{N(2, 5)}));
    EXPECT_TRUE(far->get_ai()->avoid_cells.empty());
    EXPECT_NE(holder.floor->rogue->cell_at(6, 2)->flags & stratum::kRadarSeen, 0u);
    // A trail break at the current step restarts the trail.
    pc->trail_restart_turn = static_cast<int32_t>(system.step_count);
    StepTo({6, 2});
    EXPECT_EQ(std::vector<int32_t>(pc->trail.begin(), pc->trail.end()), (std::vector<int32_t>{N(6, 2)}));
    EXPECT_EQ(pc->trail_restart_turn, -1);
}

TEST_F(SightScopeTest, AnEnemyEnteringARoomRemembersItsDoorAndTheMovedMapFollowsUnits) {
    auto walker = Enemy({10, 2});
    auto before = record_unit_positions(system);
    walker->set_area(stratum::one_cell_area({11, 3}));
    player->set_area(stratum::one_cell_area({3, 2}));
    player->set_area(stratum::one_cell_area({4, 2}));  // moved and came back
    battle::logic::note_moved_object(walker);          // also noted: the cell it left wins
    const moved_unit_map_t moved = collect_moved_units(system, before);
    ASSERT_EQ(moved.moved.size(), 1u);
    EXPECT_EQ(moved.moved.begin()->second, N(10, 2));
    EXPECT_TRUE(moved.noted);
    EXPECT_TRUE(moved_object_list.empty());
    EXPECT_TRUE(collect_moved_units(system, before).empty());  // the list followed

    act::order_list_t orders;
    EXPECT_EQ(report_moved_units(orders, moved, false), -1);
    EXPECT_EQ(
        std::vector<int32_t>(walker->get_ai()->avoid_cells.begin(), walker->get_ai()->avoid_cells.end()),
        (std::vector<int32_t>{N(10, 2)}));
    EXPECT_EQ(walker->get_ai()->trail.front(), N(11, 3));
}

// The moved-unit report presents the first moved player only; a companion that
// moved in an action wakes the enemies; after NPC moves with no player to refresh
// nothing is left to refresh.
TEST_F(SightScopeTest, TheMovedUnitReportPresentsTheFirstPlayerAndACompanionsMoveWakesTheEnemies) {
    auto second = Player({3, 3});
    system.active_player = player;
    moved_unit_map_t players;
    players.moved[player] = N(3, 2);
    players.moved[second] = N(2, 3);
    player->get_pc()->trail.clear();
    second->get_pc()->trail.clear();
    act::order_list_t orders;
    EXPECT_EQ(report_moved_units(orders, players, false), 1);
    const bool player_first = players.moved.begin()->first == player;
    EXPECT_EQ(player->get_pc()->trail.empty(), !player_first);
    EXPECT_EQ(second->get_pc()->trail.empty(), player_first);

    int wakes = 0;
    auto& wake = position_services().wake_all_enemies;
    const auto saved = wake;
    wake = [&] { ++wakes; };
    auto valet = Valet({2, 2});
    struct Case {
        std::shared_ptr<battle::unit::unit_t> unit;
        int32_t recorded;
        int expected;
    };
    const Case cases[] = {{valet, N(3, 2), 1}, {valet, N(2, 2), 0}, {near, N(3, 4), 0}};
    for (const Case& c : cases) {
        wakes = 0;
        moved_unit_map_t moved;
        moved.moved[c.unit] = c.recorded;
        act::action_t action;
        report_moved_units_to_action(action, moved, true);
        EXPECT_EQ(wakes, c.expected) << c.unit->id << " " << c.recorded;
    }
    wake = saved;

    moved_unit_map_t npcs;
    npcs.moved[near] = N(3, 4);
    EXPECT_EQ(report_moved_units(orders, npcs, false), -1);
    system.active_player.reset();
    EXPECT_EQ(report_moved_units(orders, npcs, false), 0);
    system.active_player = player;
}

// An NPC's own position update flushes its scope by the basic rule: its orders are
// the NPC's, its discard waits for the NPC's running commands instead of following
// its last one, and the player's stored blind state is reset without an order.
TEST_F(SightScopeTest, AnNpcsPositionUpdateFlushesItsScopeByTheBasicRule) {
    player->get_pc()->scope_marker.blind_state = 1;
    near->attachment = std::make_shared<int32_t>(0);  // revealed by the scope
    act::order_list_t orders;
    update_npc_position_to_orders(orders, *near, N(3, 3), true);  // an update in place
    ASSERT_FALSE(orders.empty());
    const auto discards = OrdersOf<act::discard_t>(orders);
    ASSERT_EQ(discards.size(), 1u);
    EXPECT_EQ(discards[0]->subject, near->id);
    EXPECT_FALSE(discards[0]->follows_last);
    EXPECT_TRUE(discards[0]->waits_for_units);
    const auto markers = OrdersOf<act::marker_t>(orders);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->subject, near->id);
    EXPECT_EQ(markers[0]->ids, (std::set<int32_t>{near->id}));
    EXPECT_TRUE(OrdersOf<act::marker_blind_t>(orders).empty());
    EXPECT_EQ(player->get_pc()->scope_marker.blind_state, 0);
}

TEST_F(SightScopeTest, TheMarkerRefreshPlaysTheSightAndAMaskOrderOnlyWhenTheCombinedMaskChanged) {
    Table("btPassive", 48, {Passive(0x24100070, 16, {0x08})});
    system.floor_event.marker.base[1] = 0x02;
    system.floor_event.timed_effects.push_back({3, 0x10});
    std::vector<act::order_list_t> played;
    logic_services().play_orders_now = [&](const act::order_list_t& orders) { played.push_back(orders); };
    player->grant_passive(0x24100070, 1);
    emit_update_marker(*player);
    ASSERT_EQ(played.size(), 1u);
    const auto masks = OrdersOf<act::upd_marker_t>(played[0]);
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0]->mask, 0x1A);
    EXPECT_EQ(masks[0]->subject, player->id);
    EXPECT_TRUE(masks[0]->waits_for_units);
    EXPECT_EQ(system.floor_event.marker.base[battle::kPlayerMarkerBase], 0x08);
    EXPECT_FALSE(OrdersOf<act::marker_t>(played[0]).empty());  // the forced marker of the scan

    // Unchanged flags: the scan's orders still play, without a mask order.
    played.clear();
    emit_update_marker(*player);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(OrdersOf<act::upd_marker_t>(played[0]).empty());
    EXPECT_FALSE(OrdersOf<act::marker_t>(played[0]).empty());
}

}  // namespace sight_test
}  // namespace quenlow::battle_testing

namespace quenlow::battle_testing::sight_test {

// A party unit that its own use moved is reported from the cell it left: the player's
// trail, moved mark and room exit, a companion's trail, and the enemies wake.
TEST_F(SightTest, AUserMovedByItsOwnUseIsReportedFromTheCellItLeft) {
    BuildFloor();
    battle::install_move_services();
    player = Player({4, 2});
    auto companion = Valet({3, 3});
    auto enemy = Enemy({11, 2});
    const auto pc = player->get_pc();
    pc->trail.clear();
    pc->moved = false;

    const stratum::both_edge_t left = player->area();
    player->set_area(stratum::one_cell_area({5, 2}));  // onto room 1's door
    act::order_list_t orders;
    logic_services().report_moved_user(orders, *player, left);
    EXPECT_EQ(std::vector<int32_t>(pc->trail.begin(), pc->trail.end()),
              (std::vector<int32_t>{N(5, 2), N(4, 2)}));
    EXPECT_TRUE(pc->moved);
    EXPECT_EQ(pc->exit_cell, N(5, 2));
    EXPECT_TRUE(enemy->get_ai()->wake);

    enemy->get_ai()->wake = false;
    const auto ai = companion->get_ai();
    ai->moved = false;
    const stratum::both_edge_t companion_left = companion->area();
    companion->set_area(stratum::one_cell_area({3, 4}));
    logic_services().report_moved_user(orders, *companion, companion_left);
    EXPECT_EQ(ai->trail.front(), N(3, 4));
    EXPECT_TRUE(ai->moved);
    EXPECT_TRUE(enemy->get_ai()->wake);
}

}  // namespace quenlow::battle_testing::sight_test
