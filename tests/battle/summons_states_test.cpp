// Actions II through the factory and the executor: the floor-wide states (created,
// extended, shown and logged), the AI's tests for them, the call family's
// presentation, trap sowing with its counts and shares, the usage-rate shortcut, the
// companion summons and the pending summon served from the dungeon section.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <set>

#include "battle/actions/action_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/actions/global_states.h"
#include "battle/actions/item_drops.h"
#include "battle/actions/summons.h"
#include "battle/actions/trap_laying.h"
#include "battle/base/logic_records.h"
#include "battle/base/logic_serial.h"
#include "battle/base/sight_records.h"
#include "battle/base/suborder_records.h"
#include "battle/logic/defeat.h"
#include "battle/logic/snapshot.h"
#include "battle/system/battle_service_install.h"
#include "battle/unit/create.h"
#include "battle/unit/lower_index.h"
#include "data/game_data.h"
#include "data/run_state.h"
#include "tests/battle/belongings_fixture.h"

namespace quenlow::battle_testing {
namespace summons_states_test {

namespace act = battle::act;
namespace actions = battle::actions;

constexpr int32_t kSkill = 0x10000010;
constexpr int32_t kSecond = 0x10000011;

// Shared ground for the tests below and the base of the trap, pending summon and item fixtures.
// Begin writes the tables and then places the units, and the fake services act on the same system
// and index the tests look at.
class ActionsTwoTest : public BelongingsTest {
protected:
    // The tables go in before the units are made from them. The player at (5, 5) and the enemy at
    // (6, 5) end up next to each other, which the nearness checks rely on, and the player stays
    // the target of later uses until a test assigns aimed again.
    void Begin(const std::vector<std::string>& skills, std::vector<std::string> units = {}) {
        Table("btSkill", 88, skills);
        WriteUnits(std::move(units));
        player = Player({5, 5});
        enemy = Enemy({6, 5});
        aimed = {player};
    }
    // Hands the argument over in skill_use_t::value instead of in the record. The companion summon
    // reads the kind it should bring from there, so one record with no parameters serves for kind
    // 600 as well as for kind 0.
    act::action_t* UseArg(battle::unit::unit_t& user, int32_t skill, int32_t argument) {
        return UseWith(user, skill, [&](battle::logic::skill_use_t& use) { use.value = argument; });
    }
    // A companion of the kind registered in the party chain.
    std::shared_ptr<battle::unit::valet_unit_t> Join(int32_t kind, stratum::cell_t cell) {
        return JoinParty(kind, cell);
    }
    // Companions come when their kind is not refused, at the position or next to the
    // anchor.
    void FakeSpawner() {
        // Stands in for the real placing of companions. It reads the player's area when there is
        // no anchor, so Begin has to have run before a summon is used.
        actions::action_services().spawn_companion =
            [this](int32_t kind, int32_t skill, const std::optional<stratum::both_edge_t>& anchor,
                   const std::optional<stratum::cell_t>& position, int32_t mark,
                   std::shared_ptr<void>& held) -> std::shared_ptr<battle::unit::valet_unit_t> {
            // The request is noted before the refusal is decided, so spawned lists refused kinds
            // too. An empty list therefore means that the spawner was not asked at all, and the
            // last entry is the one that ended the search.
            spawned.push_back({kind, skill, mark});
            if (refused.count(kind) != 0 || UnitInfo(kind) == nullptr) return nullptr;
            // An exact position wins and is taken as it is. Without one the anchor's first cell,
            // or else the player's, is moved one step in x: with the player at (5, 5) and no
            // anchor the companion comes to (6, 5). Tests can tell from the cell which way was
            // taken.
            stratum::cell_t cell = position.value_or(anchor ? anchor->begin : player->area().begin);
            if (!position) cell.x += 1;
            auto valet = Join(kind, cell);
            // The out parameter is filled only when a companion was placed; a refusal returns
            // earlier and leaves it as the caller passed it.
            held = std::make_shared<int32_t>(kind);
            return valet;
        };
    }
    struct Spawn {
        int32_t kind, skill, mark;
    };

    std::shared_ptr<battle::unit::player_unit_t> player;
    std::shared_ptr<battle::unit::enemy_unit_t> enemy;
    std::vector<Spawn> spawned;
    std::set<int32_t> refused;
};

// ---- floor-wide states ----

TEST_F(ActionsTwoTest, StatesAreCreatedThenExtendedToTheLongerDuration) {
    // The first record stops time for 3 turns, the second brings a loss of 2. The running values
    // set by hand below, 5 and 4, are longer than these, so a plain overwrite would show up as 3
    // or 2.
    Begin({ActionRecord(kSkill, 76, {3}, {}), ActionRecord(kSecond, 56, {2}, {})});
    // Stopped time: a running stop of 5 keeps 5 and says so; a fresh one says 296.
    system.floor_event.stw = std::make_unique<battle::stopped_time_t>();
    // A running stop of 5 against the record's 3 keeps the larger, 5. Once the state is reset
    // there is nothing to compare with, and the same record gives 3.
    system.floor_event.stw->turns = 5;
    act::action_t* order = Use(*enemy, kSkill);
    EXPECT_EQ(system.floor_event.stw->turns, 5);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{295});
    ASSERT_EQ(SubordersOf<act::the_world_so>(*order).size(), 1u);
    EXPECT_EQ(SubordersOf<act::the_world_so>(*order)[0]->system, &system);
    system.floor_event.stw.reset();
    order = Use(*enemy, kSkill);
    EXPECT_EQ(system.floor_event.stw->turns, 3);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{296});

    // Loss: 251 with the user's name when new, 250 when it runs already.
    order = Use(*enemy, kSecond);
    EXPECT_EQ(system.floor_event.loss, 2);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{251});
    EXPECT_NE(SubordersOf<act::show_log_t>(*order)[0]->text.find("Slime"), std::string::npos);
    ASSERT_EQ(SubordersOf<act::show_loss_so>(*order).size(), 1u);
    // The first use left 2 here. Raised to 4, the running loss outlasts the record's 2, so the
    // second use leaves it alone and only changes the line from 251 to 250.
    system.floor_event.loss = 4;
    order = Use(*enemy, kSecond);
    EXPECT_EQ(system.floor_event.loss, 4);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{250});

    // A linked use of the player cues the player's own record of the order; the player
    // becomes no target of it.
    aimed = {enemy};
    // The player's own data as source_record is what makes this a linked use. The cue then lands
    // in order->user.voice_kinds, and no subject is made for the player although he is the user.
    order = UseWith(*player, kSecond,
                    [&](battle::logic::skill_use_t& use) { use.source_record = player->data(); });
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->user.voice_kinds, std::vector<int32_t>{13});
    EXPECT_EQ(SubjectOf(*order, player->id), nullptr);
}

TEST_F(ActionsTwoTest, AlertKeepsTheLongerDurationButTakesTheNewFactors) {
    Begin(
        {ActionRecord(kSkill, 31, {6, 2, INT_MIN}, {0.5f}), ActionRecord(kSecond, 31, {3, 4, 400}, {0.25f})});
    act::action_t* order = Use(*enemy, kSkill);
    ASSERT_TRUE(system.floor_event.alert);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{186});
    ASSERT_EQ(SubordersOf<act::show_alert_so>(*order).size(), 1u);
    EXPECT_TRUE(SubordersOf<act::show_alert_so>(*order)[0]->on);
    order = Use(*enemy, kSecond);
    // After both uses the duration is max(6, 3) = 6, but the factor 0.25 and the bonus 4 are those
    // of the second record. This reference ends with the reset below, so the last check has to go
    // through floor_event again.
    const battle::alert_state_t& alert = *system.floor_event.alert;
    EXPECT_EQ(alert.turns_left, 6);
    EXPECT_EQ(alert.period_factor, 0.25f);
    EXPECT_EQ(alert.count_bonus, 4);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{400});
    // The record's own message also when the alert is new.
    system.floor_event.alert.reset();
    order = Use(*enemy, kSecond);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{400});
    EXPECT_EQ(system.floor_event.alert->turns_left, 3);
}

TEST_F(ActionsTwoTest, DarknessIsReplacedAndTheAlertEndsOnlyWhenItRuns) {
    Begin({ActionRecord(kSkill, 72, {}, {1.5f}), ActionRecord(kSecond, 52, {}, {})});
    Use(*enemy, kSkill);
    system.floor_event.dkfh = 7;
    act::action_t* order = Use(*enemy, kSkill);
    // The darkness is a float kept as its bits in an integer field: 1.5f is stored as 0x3FC00000,
    // where a numeric conversion would give 1. The suborder's level carries the same bits, so both
    // have to be compared through bit_cast.
    EXPECT_EQ(system.floor_event.dkfh, std::bit_cast<int32_t>(1.5f));
    ASSERT_EQ(SubordersOf<act::show_dark_so>(*order).size(), 1u);
    EXPECT_EQ(SubordersOf<act::show_dark_so>(*order)[0]->level, std::bit_cast<int32_t>(1.5f));
    EXPECT_TRUE(LogIds(*order).empty());

    // With no alert running the use may give no order at all or one without the suborder; both are
    // accepted. Only the second use, with an alert set by hand, has to end it and send the
    // suborder with on false.
    order = Use(*player, kSecond);
    EXPECT_TRUE(order == nullptr || SubordersOf<act::show_alert_so>(*order).empty());
    system.floor_event.alert = std::make_unique<battle::alert_state_t>();
    order = Use(*player, kSecond);
    EXPECT_FALSE(system.floor_event.alert);
    ASSERT_EQ(SubordersOf<act::show_alert_so>(*order).size(), 1u);
    EXPECT_FALSE(SubordersOf<act::show_alert_so>(*order)[0]->on);
}

TEST_F(ActionsTwoTest, TheAiWeighsLossAndAlertByNearnessSideAndTraps) {
    const std::string trap = [] {
        data_testing::RecordBytes r(76);
        r.i32(0, 700).i32(12, 5).i32(16, 1).i32(20, 5);
        return std::string(r);
    }();
    Begin({ActionRecord(kSkill, 56, {}, {})}, {trap, BattleUnitRecord(510, {10, 1, 1, 1}, 0, 2)});
    const info::skillinf_t& record = *find_skillinf_by_value(kSkill);
    auto far = Enemy({8, 5});
    // These tests answer 0 for usable and 2 for not usable. The enemy at (6, 5) is one cell from
    // the player at (5, 5) and passes; the one at (8, 5) is three columns off and does not.
    EXPECT_EQ(actions::loss_usability(*enemy, *player, record, 0), 0);
    EXPECT_EQ(actions::loss_usability(*far, *player, record, 0), 2);    // two cells away
    EXPECT_EQ(actions::loss_usability(*player, *enemy, record, 0), 2);  // the party's side
    EXPECT_EQ(actions::loss_usability(*enemy, *far, record, 0), 2);     // an enemy candidate
    // A running alert turns the loss from 0 to 2 for the very pair that passed above. The dealert
    // test needs that alert and also looks at the side: the player gets 0, the enemy 2.
    system.floor_event.alert = std::make_unique<battle::alert_state_t>();
    EXPECT_EQ(actions::loss_usability(*enemy, *player, record, 0), 2);
    EXPECT_EQ(actions::dealert_usability(*player, *enemy, record, 0), 0);
    EXPECT_EQ(actions::dealert_usability(*enemy, *player, record, 0), 2);
    system.floor_event.alert.reset();

    // The alert needs both or neither on a class-5 trap.
    index.add(battle::unit::create_trap(system, UnitInfo(700), {6, 5}, 1, 0, INT_MAX));
    EXPECT_TRUE(actions::stands_on_trap_class5(&system, *enemy));
    EXPECT_EQ(actions::alert_usability(*enemy, *player, record, 0), 2);
    // This enemy's area begins at (6, 4), one cell from the trap at (6, 5), and the test expects
    // it not to count as standing on it.
    auto big = Enemy({6, 4}, 1, battle::unit::kTypeEnemy, 510);
    EXPECT_FALSE(actions::stands_on_trap_class5(&system, *big));
}

// ---- call ----

TEST_F(ActionsTwoTest, CallSpawnsMarksAndAnnouncesItsEnemies) {
    Begin({ActionRecord(kSkill, 13, {2, 0}, {0.5f}), ActionRecord(kSecond, 13, {2, 1}, {})},
          {BattleUnitRecord(520, {10, 1, 1, 1}, 0x00020000)});
    std::vector<std::shared_ptr<battle::unit::unit_t>> next;
    int calls = 0;
    // The fake returns whatever next holds at the moment of the call, since it captures the list
    // by reference; filling next between uses decides how many enemies are placed. It checks the
    // request each time, so a count of 2 is asked for even when none or one comes back.
    actions::action_services().call_enemies_around = [&](const stratum::both_edge_t& area, int32_t,
                                                         int32_t count, int32_t flag, float factor) {
        ++calls;
        EXPECT_EQ(area.begin, player->area().begin);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(flag, 1);
        // The first record gives 0.5. The second has no float parameter, and the missing value
        // arrives as NaN, which equals nothing and so needs isnan.
        EXPECT_TRUE(factor == 0.5f || std::isnan(factor));
        return next;
    };
    // None placed: the use still counts, with no line and no actor.
    act::action_t* order = Use(*enemy, kSkill);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(LogIds(*order).empty());
    EXPECT_TRUE(SubordersOf<act::add_actor_t>(*order).empty());

    // Two placed; the one the player already sees enters hidden.
    auto a = Enemy({9, 9}), b = Enemy({10, 9});
    next = {a, b};
    auto seen_object = std::make_shared<int32_t>(1);
    // Only b gets a token from the sight. That alone decides the entrance: 1 for a, whose answer
    // is null, and 4 for b.
    actions::action_services().called_unit_sight = [&](act::action_t*, battle::unit::unit_t& u) {
        return u.id == b->id ? std::static_pointer_cast<void>(seen_object) : nullptr;
    };
    player->get_pc()->linked_object = std::make_shared<int32_t>(0);
    order = Use(*enemy, kSkill);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{114});
    const auto added = SubordersOf<act::add_actor_t>(*order);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0]->unit_id, a->id);
    EXPECT_EQ(added[0]->entrance, 1);
    EXPECT_EQ(added[1]->entrance, 4);
    for (const auto& u : {a, b}) {
        EXPECT_EQ(u->get_ai()->turn_done(), 1);
        EXPECT_TRUE(u->get_ai()->summoned);
    }
    // param1 set: they may act this turn.
    auto c = Enemy({11, 9});
    next = {c};
    Use(*enemy, kSecond);
    EXPECT_EQ(c->get_ai()->turn_done(), 0);
    EXPECT_TRUE(c->get_ai()->summoned);

    // A fallen or inert target calls nobody.
    const int before = calls;
    player->set_hp(0.0, false);
    Use(*enemy, kSkill);
    auto inert = Enemy({3, 3}, 1, battle::unit::kTypeEnemy, 520);
    aimed = {inert};
    Use(*enemy, kSkill);
    EXPECT_EQ(calls, before);
}

// The battle system's sight for called units: one out of the linked margin enters
// hidden with the sight's own token, one inside enters as called.
TEST_F(ActionsTwoTest, CalledUnitsOutOfTheLinkedMarginEnterHiddenByTheSight) {
    Begin({ActionRecord(kSkill, 13, {2, 0}, {0.5f})});
    // Installs the battle system's own services first and then replaces the placing of enemies
    // alone, so the sight that is tested here is the installed one and the two called units are
    // still chosen by the test.
    battle::install_summon_services();
    std::vector<std::shared_ptr<battle::unit::unit_t>> next;
    actions::action_services().call_enemies_around = [&](const stratum::both_edge_t&, int32_t, int32_t,
                                                         int32_t, float) { return next; };
    player->get_pc()->linked_object = std::make_shared<int32_t>(1);
    // With the player at (5, 5), the enemy at (6, 6) is one cell away and the one at (12, 12)
    // seven. The first enters with 1 and gets no attachment; the second enters with 4, gets one
    // and is the single entry of the hides suborder.
    auto near = Enemy({6, 6}), far = Enemy({12, 12});
    next = {near, far};
    act::action_t* order = Use(*enemy, kSkill);
    const auto added = SubordersOf<act::add_actor_t>(*order);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0]->entrance, 1);
    EXPECT_EQ(added[1]->entrance, 4);
    ASSERT_TRUE(far->attachment);
    EXPECT_FALSE(near->attachment);
    const auto hides = SubordersOf<act::hides_so>(*order);
    ASSERT_EQ(hides.size(), 1u);
    EXPECT_EQ(hides[0]->timing, 5);  // the sight scope's moment
    ASSERT_EQ(hides[0]->entries.size(), 1u);
    EXPECT_EQ(hides[0]->entries[0].unit_id, far->id);
    // The marks of the rest of the floor are left as they were.
    for (const auto* marks : SubordersOf<act::marker_so>(*order)) EXPECT_TRUE(marks->partial);
    // The installed lambda refers to the local list next, so the services are emptied before that
    // list goes out of scope.
    actions::action_services() = {};
}

// ---- traps ----

TEST_F(ActionsTwoTest, ShareCountsRoundHalfEvenAndStayInRange) {
    // Halves go to the even neighbour: 5 * 0.5 = 2.5 gives 2, while 7 * 0.5 = 3.5 gives 4. NaN and
    // negative shares give 0, and a product too large for an int32_t stops at INT_MAX.
    struct Case {
        int32_t count;
        float share;
        int32_t expected;
    } cases[] = {{200, 0.05f, 10}, {200, 0.01f, 2},           {5, 0.5f, 2}, {7, 0.5f, 4}, {10, kNaN, 0},
                 {10, -1.0f, 0},   {INT_MAX, 1e30f, INT_MAX}, {0, 0.5f, 0}};
    for (const Case& c : cases) EXPECT_EQ(actions::share_count(c.count, c.share), c.expected) << c.count;
}

struct LaidTrap {
    stratum::cell_t cell;
    bool ignited;
};

// Replaces the laying of traps by one that notes each call and still makes a real trap in the
// index. As these traps stay there, the tests clear index.entries along with laid before each new
// round.
class TrapSowingTest : public ActionsTwoTest {
protected:
    void SetUp() override {
        ActionsTwoTest::SetUp();
        actions::action_services().lay_trap = [this](const info::unitinf_t& record, stratum::cell_t cell,
                                                     bool ignited, std::shared_ptr<int32_t> token, int32_t) {
            laid.push_back({cell, ignited});
            // The raw pointers are only compared and own nothing. A set of size 1 after a use
            // shows that all its traps were given the same token.
            tokens.insert(token.get());
            auto trap = battle::unit::create_trap(system, &record, cell, 1, 0, INT_MAX);
            index.add(trap);
            return std::static_pointer_cast<battle::unit::lower_t>(trap);
        };
        // Sowing draws from this engine of the fixture, whose state can be copied before a use and
        // compared afterwards.
        actions::action_services().trap_engine = [this] { return &trap_engine; };
    }
    std::string TrapRecord(int32_t id) {
        data_testing::RecordBytes r(76);
        r.i32(0, id).i32(12, 4).i32(16, 1);
        return r;
    }
    std::vector<LaidTrap> laid;
    std::set<int32_t*> tokens;
    Xorshift::xorshift_t<64> trap_engine{88172645463325252ull};
};

TEST_F(TrapSowingTest, RoomSowingLaysSharesOfTheRoomCells) {
    // A room of 10 x 20 = 200 cells.
    system.floor = nullptr;
    // The system's pointer is cleared first because assigning floor_ destroys the floor it
    // referred to; it is set again once the new floor exists.
    floor_ = std::make_unique<stratum::floor_t>(
        ROGUE::floor_seed_t{1, 2, 3, 4}, nullptr, nullptr, [](ROGUE::CRogueMap& map) {
            map.cell_rows = map.cell_cols = 20;
            map.cells.assign(400, {});
            // Cells are stored row by row, 20 to a row. Only the columns 0 to 9 of each of the 20
            // rows become room cells, which makes 200; the other half keeps its default, so a trap
            // at x >= 10 would lie outside the room.
            for (int32_t y = 0; y < 20; ++y)
                for (int32_t x = 0; x < 10; ++x) map.cells[y * 20 + x] = {0, ROGUE::cell_t::kRoom, 1, 1};
            map.rooms.resize(1);
        });
    system.floor = floor_.get();
    Begin({ActionRecord(kSkill, 63, {701, 0}, {0.01f, 0.05f})}, {TrapRecord(701)});
    // The order of the two rounds matters: the option word is set in the second and not taken
    // back, so the round without it has to come first.
    for (const bool ignited_only : {false, true}) {
        laid.clear();
        tokens.clear();
        index.entries.clear();
        if (ignited_only) SetOptionWord(0x01);
        const auto engine_before = trap_engine;
        act::action_t* order = Use(*enemy, kSkill);
        int shown = 0;
        for (const LaidTrap& t : laid) {
            shown += t.ignited ? 1 : 0;
            EXPECT_FALSE(t.cell == player->area().begin);
            EXPECT_LT(t.cell.x, 10);
        }
        // Of 200 room cells the share 0.01 gives 2 ignited traps and 0.05 gives 10 others, 12
        // together. With the option word set the 10 are left out and only the 2 ignited ones are
        // laid.
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(laid.size(), ignited_only ? 2u : 12u);
        EXPECT_EQ(tokens.size(), 1u);
        const auto released = SubordersOf<act::discard_object_t>(*order);
        ASSERT_EQ(released.size(), 1u);
        EXPECT_EQ(released[0]->variant, 4);
        // The copy taken before the use is advanced by a single step. It has to match both after
        // 12 traps and after 2, so the number of traps must not change how far the shared engine
        // moves.
        auto expected = engine_before;
        expected();
        EXPECT_EQ(trap_engine, expected);  // one step per use
    }
}

TEST_F(TrapSowingTest, RingsTakeTheirCountsFromTheInnermostRingThatAsks) {
    std::vector<std::string> rows(20, std::string(20, '1'));
    DrawFloor(rows);
    // Ring counts (0, 2, 0, 0), certain chances; the message id in the high half.
    const int32_t param0 = 0 | (77 << 16);
    // One byte per ring, the innermost in the lowest: 2 << 8 = 0x0200 asks for nothing in the
    // first ring and for two traps in the second.
    const int32_t counts = 0 | (2 << 8);
    Begin({ActionRecord(kSkill, 59, {param0, counts}, {1.0f, 1.0f, 1.0f, 1.0f})}, {TrapRecord(701)});
    // Key 188 names trap 701 as the one to lay. The empty configuration further down takes the
    // list away, and the same record then lays nothing.
    WriteConfig({{188, 701}, {189, 1.0}});
    // The rings are counted around the user, not around the aimed player at (5, 5). From (10, 10)
    // the distances checked below stay well inside the 20 x 20 floor.
    enemy->place_at({10, 10});
    // The cells are drawn anew in each round, so the bounds are checked over five uses. Either
    // distance 1 or 2 is accepted, but the number of traps has to be exactly two.
    for (int round = 0; round < 5; ++round) {
        laid.clear();
        index.entries.clear();
        act::action_t* order = Use(*enemy, kSkill);
        ASSERT_EQ(laid.size(), 2u);
        for (const LaidTrap& t : laid) {
            const int32_t d = std::max(std::abs(t.cell.x - 10), std::abs(t.cell.z - 10));
            EXPECT_GE(d, 1);
            EXPECT_LE(d, 2);
        }
        EXPECT_EQ(LogIds(*order), std::vector<int32_t>{77});
    }
    // Without a trap list nothing is laid.
    WriteConfig({});
    laid.clear();
    Use(*enemy, kSkill);
    EXPECT_TRUE(laid.empty());
}

TEST_F(ActionsTwoTest, UsageRateAnswersAnEarlierResultWithoutDrawing) {
    Begin({ActionRecord(kSkill, 65, {}, {})});
    const info::skillinf_t& record = *find_skillinf_by_value(kSkill);
    const auto before = enemy->get_ai()->engine_c;
    // The last argument carries the earlier result: 1 comes back as 0 and 2 as 1, both without
    // touching engine_c. Here 0 means no, the reverse of the usability tests, where 0 is the
    // answer for usable.
    EXPECT_EQ(actions::usage_rate_check(*enemy, *player, record, 1), 0);
    EXPECT_EQ(actions::usage_rate_check(*enemy, *player, record, 2), 1);
    EXPECT_EQ(enemy->get_ai()->engine_c, before);
    // No parameter object: not worth it.
    EXPECT_EQ(actions::usage_rate_check(*enemy, *player, record, 0), 0);
}

// ---- summons ----

TEST_F(ActionsTwoTest, SummonReplacesTheCompanionsAndShowsTheNewOne) {
    Begin({ActionRecord(kSkill, 12, {}, {})}, {BattleUnitRecord(601, {40, 8, 8, 8})});
    FakeSpawner();
    auto old = Join(601, {4, 5});
    // Kind 600 comes from the use's argument, as the record has no parameters. The companion of
    // kind 601 already in the party has to go before the new one counts as the party's last.
    act::action_t* order = UseArg(*player, kSkill, 600);
    // A companion that was withdrawn shows it by hit points below 1; the test still holds the
    // object, so this can be read after it left.
    EXPECT_LT(old->raw_hp(), 1.0);  // withdrawn
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].kind, 600);
    const auto keep = SubordersOf<act::discard_object_t>(*order);
    ASSERT_EQ(keep.size(), 1u);
    EXPECT_EQ(keep[0]->variant, 3);
    const auto panels = SubordersOf<act::add_valet_cockpit_so>(*order);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]->race, 600);
    const std::vector<int32_t> ids = LogIds(*order);
    ASSERT_FALSE(ids.empty());
    // Only the last line is fixed at 112. Lines logged before it are left open, so the list is not
    // compared as a whole.
    EXPECT_EQ(ids.back(), 112);
    auto fresh = battle::actions::party_chain(&system).back();
    EXPECT_EQ(fresh->get_ai()->turn_done(), 1);
    EXPECT_TRUE(fresh->get_ai()->summoned);

    // Kind 0: every companion leaves and nothing comes.
    spawned.clear();
    UseArg(*player, kSkill, 0);
    EXPECT_LT(fresh->raw_hp(), 1.0);
    EXPECT_TRUE(spawned.empty());

    // A floor that forbids summons says so.
    battle::summon_forbidden = 1;
    // The ban is a global, so it is lifted right after this use and before the checks. The spawner
    // is not even asked: spawned stays empty and the last line is 292.
    order = UseArg(*player, kSkill, 600);
    battle::summon_forbidden = 0;
    EXPECT_EQ(LogIds(*order).back(), 292);
    EXPECT_TRUE(spawned.empty());
}

TEST_F(ActionsTwoTest, SummonToggleDismissesASummonedCompanionFirst) {
    // Kind 602 is a summoned kind (youriki not active).
    Begin({ActionRecord(kSkill, 75, {602, 0, 0}, {})},
          {BattleUnitRecord(602, {40, 8, 8, 8}, 0, 1, 0x04), BattleUnitRecord(601, {40, 8, 8, 8})});
    FakeSpawner();
    auto regular = Join(601, {3, 5});
    act::action_t* order = Use(*player, kSkill);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].kind, 602);
    EXPECT_LT(regular->raw_hp(), 1.0);  // withdrawn quietly, its place taken
    auto summoned = battle::actions::party_chain(&system).back();
    // The new companion stands exactly on (3, 5), the cell of the one it replaced. So the position
    // was passed on; had only an anchor been given, the fake spawner would have put it one cell
    // further, at (4, 5).
    EXPECT_EQ(summoned->area().begin, (stratum::cell_t{3, 5}));
    EXPECT_EQ(LogIds(*order).back(), 294);
    // Used again: the summoned one leaves and nothing comes.
    spawned.clear();
    // The same record with the same parameters now finds the summoned companion in the party. It
    // is sent away and the use ends there, without a new request to the spawner.
    Use(*player, kSkill);
    EXPECT_LT(summoned->raw_hp(), 1.0);
    EXPECT_TRUE(spawned.empty());
}

// Serves requests stored in the dungeon section. The floor is 20 x 20, so cells run from 0 to 19,
// and the units 601 to 604 have records. Passive 0x2400002b, whose condition lasts 3 turns, is the
// mark a companion gets when it was placed this way.
class PendingSummonTest : public ActionsTwoTest {
protected:
    void SetUp() override {
        ActionsTwoTest::SetUp();
        std::vector<std::string> rows(20, std::string(20, '1'));
        DrawFloor(rows);
        Table("btCondition", 54, {ConditionRecord({.id = 0x2400002b, .turns = Turns(3)})});
        Table("btPassive", 48, {Passive(0x2400002b, 99)});
        Begin({}, {BattleUnitRecord(601, {40, 8, 8, 8}), BattleUnitRecord(602, {40, 8, 8, 8}),
                   BattleUnitRecord(603, {40, 8, 8, 8}), BattleUnitRecord(604, {40, 8, 8, 8})});
        FakeSpawner();
    }
    // Writes a request as if a companion had just left: a and b are the cell, d is the kind that
    // left, e reaches the spawner as its skill, and ids are the kinds to choose from. An earlier
    // request is overwritten.
    void Request(int32_t x, int32_t y, int32_t left, std::set<int32_t> ids) {
        data::dungeon_sub_record_t r;
        r.a = x;
        r.b = y;
        r.c = 2;
        r.d = left;
        r.e = 9;
        r.ids = std::move(ids);
        data::get_dungeon_section().modify().sub = r;
    }
};

TEST_F(PendingSummonTest, ARequestIsServedOnceAndRepeatsFromTheSameState) {
    Request(3, 3, 604, {601, 602, 603, 604});
    // A copy of the engine from before the draw, needed further down to repeat the choice. With
    // 604 as the kind that left, three of the four ids remain to be drawn from.
    const auto saved_engine = engine;
    act::order_list_t orders;
    auto first = actions::serve_pending_summon(system, orders);
    ASSERT_TRUE(first);
    EXPECT_NE(first->valet_id, 604);  // never the kind that left
    EXPECT_FALSE(data::get_dungeon_section().get().sub);
    EXPECT_EQ(spawned.back().skill, 9);
    // One order each to discard, to show the arrival, to add the panel and to log, which the
    // checks below find one by one.
    ASSERT_EQ(orders.size(), 4u);
    EXPECT_EQ(OrdersOf<act::discard_t>(orders).size(), 1u);
    ASSERT_EQ(OrdersOf<act::singly_od>(orders).size(), 1u);
    // The arrival is about the companion twice over: its own chain, waiting for nothing.
    const act::singly_od& arrival = *OrdersOf<act::singly_od>(orders)[0];
    EXPECT_EQ(arrival.effect, 35);
    EXPECT_EQ(arrival.subject, 0);
    EXPECT_EQ(arrival.targets, (std::vector<int32_t>{first->id, first->id}));
    EXPECT_FALSE(arrival.waits_for_units);
    EXPECT_FALSE(arrival.follows_last);
    EXPECT_EQ(arrival.value, 0.0);
    EXPECT_EQ(arrival.rect, first->area());
    EXPECT_EQ(OrdersOf<act::add_valet_cockpit_t>(orders).size(), 1u);
    ASSERT_EQ(OrdersOf<act::log_t>(orders).size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix T300.
    EXPECT_EQ(OrdersOf<act::log_t>(orders)[0]->text.rfind("T300", 0), 0u);
    // Served: nothing more comes.
    orders.clear();
    EXPECT_FALSE(actions::serve_pending_summon(system, orders));
    EXPECT_TRUE(orders.empty());

    // The same saved state brings the same companion.
    const int32_t kind = first->valet_id;
    // Repeating the draw needs the whole starting state back: the first companion gone from the
    // party, the engine as saved, and the request written again, because serving it removed it
    // from the section.
    first->set_hp(0.0, false);
    system.companions.clear();
    engine = saved_engine;
    Request(3, 3, 604, {601, 602, 603, 604});
    auto again = actions::serve_pending_summon(system, orders);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->valet_id, kind);
}

TEST_F(PendingSummonTest, RefusedCandidatesArePassedOverAndOnlyThePlacedOneIsMarked) {
    refused = {601, 602};
    Request(3, 3, 604, {601, 602, 603});
    act::order_list_t orders;
    auto c = actions::serve_pending_summon(system, orders);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->valet_id, 603);
    EXPECT_TRUE(c->has_passive(0x2400002b));
    ASSERT_FALSE(spawned.empty());
    // Up to two refused kinds may have been tried first, depending on the draw, and they are in
    // spawned as well. Only the last entry is certain: 603, the one kind that is not refused.
    EXPECT_EQ(spawned.back().kind, 603);
    for (const auto& valet : battle::actions::party_chain(&system))
        EXPECT_EQ(valet->has_passive(0x2400002b), valet.get() == c.get());
    // All refused: nothing appended, the request gone all the same.
    refused = {601, 602, 603};
    // The companion placed above is removed by hand so that the second request starts with an
    // empty party. With all three kinds refused the request is still used up and does not come
    // back on a later call.
    c->set_hp(0.0, false);
    system.companions.clear();
    orders.clear();
    Request(3, 3, 604, {601, 602, 603});
    EXPECT_FALSE(actions::serve_pending_summon(system, orders));
    EXPECT_TRUE(orders.empty());
    EXPECT_FALSE(data::get_dungeon_section().get().sub);
}

TEST_F(PendingSummonTest, ADamagedRequestSummonsNothing) {
    struct Case {
        int32_t x, y, left;
    } cases[] = {{50, 3, 604}, {3, -1, 604}, {INT_MIN, INT_MIN, 604}, {3, 3, 999}};
    // The cells (50, 3), (3, -1) and the INT_MIN pair lie off the 20 x 20 floor, and 999 is a kind
    // Begin wrote no record for. The candidate 601 is valid throughout, so nothing but the damaged
    // field stops the summon, and it does so before the spawner is asked.
    for (const Case& c : cases) {
        spawned.clear();
        Request(c.x, c.y, c.left, {601});
        act::order_list_t orders;
        EXPECT_FALSE(actions::serve_pending_summon(system, orders));
        EXPECT_TRUE(spawned.empty());
        EXPECT_TRUE(orders.empty());
        EXPECT_FALSE(data::get_dungeon_section().get().sub);
    }
}

TEST_F(PendingSummonTest, ACompanionLeavingWithASummonPassiveBringsAKindItNames) {
    constexpr int32_t kLeave = 0x24000134;  // effect kind 134 naming kind 603
    // Writing the table replaces the one from SetUp, so the arrival mark 0x2400002b has to be
    // listed again next to the new passive, or the last check would have no record to rest on.
    Table("btPassive", 48, {Passive(0x2400002b, 99), Passive(kLeave, 134, {0, 603, 0, 0})});
    auto leaving = Join(602, {4, 4});
    leaving->spare = 9;
    leaving->grant_passive(kLeave, 1);
    // Turns the leaving companion into a request: its passive names 603 as the single candidate,
    // its cell (4, 4) becomes the position and its spare value 9 the skill, as the checks after
    // serving show.
    battle::logic::record_companion_leave(*leaving);
    ASSERT_TRUE(data::get_dungeon_section().get().sub);
    EXPECT_EQ(data::get_dungeon_section().get().sub->ids, std::set<int32_t>{603});
    leaving->set_hp(0.0, false);
    system.companions.clear();

    act::order_list_t orders;
    auto c = actions::serve_pending_summon(system, orders);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->valet_id, 603);
    EXPECT_EQ(c->area().begin, (stratum::cell_t{4, 4}));
    EXPECT_EQ(spawned.back().skill, 9);
    EXPECT_TRUE(c->has_passive(0x2400002b));
}

// ---- drops ----

constexpr int32_t kHerb = 0x02000003;
constexpr int32_t kJar = 0x02000004;  // fragile
constexpr int32_t kBlade = 0x03000001;

// Replaces the services that find a cell for a dropped item, test it and put the item on the
// floor. The items are real and go into the index, so the fake fit test sees what was dropped
// earlier.
class ItemDropTest : public ActionsTwoTest {
protected:
    void SetUp() override {
        ActionsTwoTest::SetUp();
        actions::action_services().item_cell_near = [this](const info::unitinf_t& record,
                                                           stratum::cell_t start,
                                                           int32_t) -> std::optional<stratum::cell_t> {
            // The refusal comes before the counter moves. Each successful search then gives a cell
            // one further right, start.x + 1, start.x + 2 and so on, so no two items of a test are
            // offered the same offset from one start.
            if (no_cell.count(record.read_i32(0)) != 0) return std::nullopt;
            return stratum::cell_t{start.x + ++next_cell, start.z};
        };
        actions::action_services().item_fits = [this](const info::unitinf_t&, stratum::cell_t cell) {
            for (const auto& e : index.entries)
                if (e.object && e.object->cell() == cell) return false;
            return true;
        };
        actions::action_services().add_floor_item = [this](const data::item_t& item, stratum::cell_t cell,
                                                           std::shared_ptr<int32_t> token,
                                                           std::weak_ptr<void>& handle) {
            auto made = battle::unit::create_litem(system, item.info, cell, item);
            index.add(made);
            handle = made;
            // Kept as a weak pointer so that the fixture does not hold the token itself. If it is
            // still alive after the use, something in the order owns it.
            tokens.push_back(token);
            return made;
        };
    }
    // Hides the base's Begin and supplies the item records in its place. Herb and jar differ only
    // in the item class, which is what makes the jar fragile.
    void Begin(const std::vector<std::string>& skills) {
        ActionsTwoTest::Begin(
            skills,
            {data_testing::ItemRecord({.id = kHerb, .kind = 6, .stack_limit = 9}),
             data_testing::ItemRecord({.id = kJar, .kind = 6, .stack_limit = 9, .item_class = 0x21000061}),
             data_testing::ItemRecord({.id = kBlade, .kind = 7})});
        aimed = {player};
    }
    // Counts entries, not pieces: a stack of three jars is one.
    size_t Held(int32_t id) {
        size_t n = 0;
        for (const auto& item : data::items_list().entries()) n += item.id == id ? 1 : 0;
        return n;
    }
    std::set<int32_t> no_cell;
    int32_t next_cell = 0;
    std::vector<std::weak_ptr<int32_t>> tokens;
};

TEST_F(ItemDropTest, KnockedOutItemsLandOrAreLostAndEquipmentStays) {
    // Bounds of 0 and 0 drop everything that can be dropped; 2 and 5 ask for a number drawn
    // between them.
    Begin({ActionRecord(kSkill, 32, {0, 0, 1}, {}), ActionRecord(kSecond, 32, {2, 5, 1}, {})});
    auto add = [](int32_t id, int32_t owner = 0) {
        data::item_t item = data::item_t::make(id, 1);
        item.owner = owner;
        data::items_list().modify_entries().push_back(item);
    };
    add(kHerb);
    add(kHerb);
    add(kJar);
    // The owner is what marks the blade as worn by the player. It alone keeps the blade in the
    // belongings while the loose items go.
    add(kBlade, player->data_id());
    no_cell = {kJar};
    act::action_t* order = Use(*enemy, kSkill);
    EXPECT_EQ(Held(kHerb), 0u);
    EXPECT_EQ(Held(kJar), 0u);  // no cell: lost
    EXPECT_EQ(Held(kBlade), 1u);
    const auto scatter = SubordersOf<act::scatter_items_so>(*order);
    ASSERT_EQ(scatter.size(), 1u);
    // Three items leave the belongings but only the two herbs fly: the jar found no cell and so
    // gets no entry.
    ASSERT_EQ(scatter[0]->entries.size(), 2u);
    for (const auto& e : scatter[0]->entries) {
        EXPECT_EQ(e.kind, 0);
        EXPECT_TRUE(e.token);  // held until the flight is played
    }
    for (const auto& t : tokens) EXPECT_FALSE(t.expired());
    EXPECT_EQ(LogIds(*order).back(), 138);

    // Between 2 and 5 of eight; the lost ones do not count.
    no_cell.clear();
    for (int i = 0; i < 8; ++i) add(kHerb);
    Use(*enemy, kSecond);
    EXPECT_GE(8 - Held(kHerb), 2u);
    EXPECT_LE(8 - Held(kHerb), 5u);
}

TEST_F(ItemDropTest, AFragileStackBreaksPieceByPieceUntilItIsGone) {
    Begin({ActionRecord(kSkill, 32, {0, 0, 1}, {})});
    WriteConfig({{210, 1.0}, {213, 1}});
    // A single entry with three pieces. The list receives copies, so this object still has its
    // stack of 3 when it is added again for the second half.
    data::item_t jar = data::item_t::make(kJar, 1);
    jar.stack = 3;
    data::items_list().modify_entries().push_back(jar);
    act::action_t* order = Use(*enemy, kSkill);
    const auto scatter = SubordersOf<act::scatter_items_so>(*order);
    ASSERT_EQ(scatter.size(), 1u);
    ASSERT_EQ(scatter[0]->entries.size(), 1u);
    // All three pieces are told in one entry of kind 1, whose message carries their number as 5=3.
    // With the configuration emptied the same jar lands whole, as kind 0.
    EXPECT_EQ(scatter[0]->entries[0].kind, 1);
    EXPECT_EQ(scatter[0]->entries[0].message.rfind("T304", 0), 0u);
    EXPECT_NE(scatter[0]->entries[0].message.find("5=3"), std::string::npos);
    EXPECT_TRUE(index.entries.empty());  // the broken item left the floor

    // Without the breakage chance nothing breaks.
    WriteConfig({});
    data::items_list().modify_entries().push_back(jar);
    order = Use(*enemy, kSkill);
    EXPECT_EQ(SubordersOf<act::scatter_items_so>(*order)[0]->entries[0].kind, 0);
}

TEST_F(ItemDropTest, UnequipDecidesOncePerTarget) {
    Begin({ActionRecord(kSkill, 70, {1}, {0.25f}), ActionRecord(kSecond, 70, {1}, {1.0f})});
    data::item_t blade = data::item_t::make(kBlade, 1);
    blade.owner = player->data_id();
    data::items_list().modify_entries().push_back(blade);
    // Built directly, with nothing but the skill record, so that is_hit can be asked on its own
    // without running a whole use.
    actions::unequip_action_t action(nullptr, nullptr, nullptr, find_skillinf_by_value(kSkill), nullptr);
    battle::logic::unit_snapshot_t target(player);
    const int before = draws_asked;
    // At a chance of 0.25 either answer is fine; what counts is that five more questions about the
    // same target repeat it and that the six together cost one draw. A new roll per question could
    // let the steps of one use disagree.
    const bool first = action.is_hit(target);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(action.is_hit(target), first);
    EXPECT_EQ(draws_asked - before, 1);
    // A certain chance takes the blade off and keeps it in the belongings.
    act::action_t* order = Use(*enemy, kSecond);
    // Owner 0 means that nobody wears it. The entry is still the first in the list, so the blade
    // was taken off and not dropped.
    EXPECT_EQ(data::items_list().entries()[0].owner, 0);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{284});
}

}  // namespace summons_states_test
}  // namespace quenlow::battle_testing
