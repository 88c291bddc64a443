// Populating a battle: candidate cells and placement, the lotteries and the chance
// test, enemy spawning, floor objects, the player set-up with its party, the active
// player's cycling, the miasma stages and the actor descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <lua.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/actions/action_services.h"
#include "battle/actors/cockpit_service.h"
#include "battle/actors/decorations.h"
#include "battle/actors/facade.h"
#include "battle/ai/ai_services.h"
#include "battle/base/suborder_records.h"
#include "battle/hud/battle_presentation.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_executor.h"
#include "battle/screen/screen_services.h"
#include "battle/system/active_player.h"
#include "battle/system/actor_descriptions.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/enemy_spawning.h"
#include "battle/system/floor_contents.h"
#include "battle/system/placement_services.h"
#include "battle/system/population_script.h"
#include "battle/system/record_layout.h"
#include "battle/system/unit_factories.h"
#include "battle/unit/create.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "effects/runtime/effect.h"
#include "tests/battle/act_fixture.h"
#include "tests/battle/actors_fixture.h"
#include "tests/battle/drawn_map.h"
#include "tests/battle/logic_fixture.h"
#include "tests/battle/null_presentation.h"

namespace quenlow {
namespace population_test {

namespace bt = quenlow::battle;
using battle_testing::BattleUnitRecord;
using battle_testing::DrawnMap;
using battle_testing::RoomBlock;
using data_testing::RecordBytes;
using stratum::cell_t;

constexpr int32_t kPlayer = 400, kEnemy = 500, kValet = 600, kValet2 = 601, kBoss = 502, kMutant = 503;
constexpr int32_t kValet3 = 602, kDoom = 0x24000131;
// A unit that takes cover, and the floor object that gives it.
constexpr int32_t kCovered = 505, kCover = 1014;
constexpr int32_t kStopA = 0x3F3, kStopB = 0x3F4, kSword = 0x07000001;
constexpr int32_t kLooper = 504, kTrap = 0x01000010, kExit = 0x01000011, kFloor = 0x100, kItem = 0x06000001;
// A player whose record speaks (byte 70 bit 0x20); the floor-entry blessing and its condition.
constexpr int32_t kVoiced = 401, kBlessing = 0x01000055, kBlessed = 0x24000040;
// The floor aura's passive (effect kind 79).
constexpr int32_t kAuraPassive = 0x24000079;
// Stops of the plain category placed on every floor: one always allowed, one gated.
constexpr int32_t kFixedStop = 0x260003F4, kGatedStop = 0x260003F7;

// The facade as a recording of the population's commands.
class Recorder : public battle_testing::NullPresentation {
public:
    void add_actor(const bt::actor_description_t& d, int32_t flag) override {
        actors.push_back(d);
        calls.push_back("actor " + std::to_string(d.actor_kind) + " flag " + std::to_string(flag));
    }
    void hide_actor_while(int32_t, std::weak_ptr<void>, uint8_t) override { calls.push_back("hide"); }
    void add_hidden_actor(const bt::actor_description_t& d, int32_t flag, std::weak_ptr<void>, uint8_t,
                          bool second) override {
        actors.push_back(d);
        calls.push_back("hidden actor " + std::to_string(d.actor_kind) + " flag " + std::to_string(flag) +
                        (second ? " second" : " first"));
    }
    void add_valet_cockpit(const bt::valet_panel_t&) override { calls.push_back("cockpit"); }
    void set_footer(int32_t, const std::string&) override { calls.push_back("footer"); }
    void set_actor_visible(int32_t, bool shown) override { calls.push_back(shown ? "visible" : "invisible"); }
    void change_aura(int32_t, int32_t kind, bool on, float) override {
        calls.push_back("aura " + std::to_string(kind) + (on ? " on" : " off"));
    }
    void set_focus(int32_t) override { calls.push_back("focus"); }
    void erase_actor(int32_t) override { calls.push_back("erase"); }
    void log(const std::string& text, uint64_t) override { calls.push_back("log " + text); }
    void set_conditions(int32_t, const std::vector<int32_t>&, const std::vector<int32_t>&) override {
        calls.push_back("conditions");
    }
    void set_miasma(int32_t stage, bool restoring) override {
        calls.push_back("miasma " + std::to_string(stage) + (restoring ? " restoring" : ""));
    }

    std::vector<bt::actor_description_t> actors;
    std::vector<std::string> calls;
};

class FakeController : public bt::controller_t {
public:
    bool waiting_for_command() override { return waiting; }
    bool waiting = true;
};

std::string Floor(int32_t id, int32_t level, std::vector<std::pair<int, float>> weights = {},
                  std::vector<std::pair<size_t, std::pair<int8_t, int8_t>>> pairs = {}) {
    RecordBytes r(168);
    r.i32(0, id).i32(4, level).i32(8, 0x25000001);
    for (const auto& [column, weight] : weights) r.f32(bt::kRaceWeightOffset + 4 * column, weight);
    for (const auto& [offset, pair] : pairs) r.put(offset, pair.first).put(offset + 1, pair.second);
    return r;
}
// The row of the lottery's races.
std::string RaceRow(std::vector<std::pair<int, int32_t>> races) {
    RecordBytes r(168);
    r.i32(0, bt::kRaceRowKey);
    for (const auto& [column, race] : races)
        r.f32(bt::kRaceWeightOffset + 4 * column, static_cast<float>(race));
    return r;
}
// A drop-table row placed on every floor from 1 to 99.
std::string EveryFloor(int32_t id) {
    RecordBytes r(32);
    r.i32(0, id).i16(4, 1).i16(6, 99).i32(8, 1);
    return r;
}
std::string TrapRecord(int32_t id, int32_t sub_kind, uint8_t byte71 = 0) {
    RecordBytes r(76);
    r.i32(0, id).i32(12, 3).i32(16, 1).i32(20, sub_kind).u8(71, byte71);
    return r;
}

// The condition action of the floor-entry blessing: 5 turns for the party, 6 for
// enemies, 7 for bosses, grade 0.
std::string Blessing() {
    RecordBytes r(88);
    r.i32(0, kBlessing | 0x00800000).i32(0x1C, 4).i32(32, kBlessed).i32(36, 5).i32(40, 6).i32(44, 7);
    return r;
}

// Three rooms of 4 x 3 cells, no doors, one corridor row.
DrawnMap ThreeRooms() {
    return {{
                "################",
                "#1111#2222#3333#",
                "#1111#2222#3333#",
                "#1111#2222#3333#",
                "#..............#",
                "################",
            },
            {RoomBlock(1, {}), RoomBlock(2, {}), RoomBlock(3, {})},
            3,
            {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}}};
}

class PopulationTest : public battle_testing::LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        // Tables first: the units point into them.
        WriteUnits({BattleUnitRecord(kValet2, {40, 8, 8, 8}), BattleUnitRecord(kValet3, {40, 8, 8, 8}),
                    BattleUnitRecord(kBoss, {90, 9, 9, 9}, 0, 2),
                    BattleUnitRecord(kMutant, {60, 9, 9, 9}, 0, 1, 0x02),
                    BattleUnitRecord(kLooper, {60, 9, 9, 9}, 0, 1, 0x02), TrapRecord(kTrap, 1),
                    BattleUnitRecord(kCovered, {60, 9, 9, 9}), TrapRecord(kCover, 1), TrapRecord(kExit, 2),
                    TrapRecord(kStopA, 1), TrapRecord(kStopB, 1), TrapRecord(kFixedStop, 1),
                    TrapRecord(kGatedStop, 1), BattleUnitRecord(kVoiced, {30, 5, 5, 5}, 0x00200000),
                    data_testing::ItemRecord({kItem, 6}), data_testing::ItemRecord({kSword, 7})});
        Table("btDropped", 32, {EveryFloor(kFixedStop), EveryFloor(kGatedStop)});
        Table("btSkill", 88, {battle_testing::SkillRecord(kBlessing, 0), Blessing()});
        Table("btCondition", 54, {battle_testing::ConditionRecord({kBlessed})});
        Table("btPassive", 48,
              {battle_testing::Passive(kMutant, 49, {kEnemy}),
               battle_testing::Passive(kLooper, 49, {kLooper}), battle_testing::Passive(kBlessed, 200),
               battle_testing::Passive(kCovered, 79), battle_testing::Passive(kBlessed, 32, {kBlessed}),
               battle_testing::Passive(kDoom, 131), battle_testing::Passive(kAuraPassive, 79)});
        Table("btFloor", 168,
              {RaceRow({{0, kEnemy}, {1, kBoss}}),
               Floor(kFloor, 7, {{0, 3.0f}, {1, 1.0f}}, {{bt::kInitialEnemiesOffset, {3, 3}}})});
        bt::battle_services().make_presentation = [this](bt::battle_system_t&) {
            auto made = std::make_unique<Recorder>();
            recorder = made.get();
            return made;
        };
        Start();
    }
    void TearDown() override {
        bt::btl_release();
        // The battle installed its own skill-use steps; later tests run the plain ones.
        bt::logic::install_skill_use_steps(nullptr);
        bt::battle_services() = {};
        bt::actions::action_services() = {};
        bt::logic::ai_services() = {};
        LogicTest::TearDown();
    }
    // A new battle on the drawn floor with the floor record.
    void Start(const DrawnMap& map = ThreeRooms()) {
        ASSERT_TRUE(bt::btl_initialize(false, true));
        bs = bt::battle_system();
        bs->floor = nullptr;
        drawn_ = std::make_unique<stratum::floor_t>(ROGUE::floor_seed_t{1, 2, 3, 4}, nullptr, nullptr, map);
        bs->floor = drawn_.get();
        bs->floor_info.record = find_floorinf(kFloor);
        bs->floor_info.floor_word = 7;
        bs->init_token.reset();  // set up: later actors go to the container of the moment
        controller = std::make_shared<FakeController>();
        bs->main = controller;
    }
    // A new battle on the real presentation, every record showing the figure of race 0.
    Interface::facade_t* StartOnTheRealPresentation() {
        WriteData("btActor",
                  data_testing::Fld1(
                      96, {battle_testing::ActorRecord(battle_testing::With([](auto& a) { a.id = 0; }))}));
        Interface::install_battle_presentation();
        Start();
        return Interface::current_facade();
    }
    void EndTheRealPresentation() {
        bt::btl_release();
        bt::screen_services() = {};
        Interface::cockpit_maker() = nullptr;
    }
    std::shared_ptr<bt::unit::player_unit_t> PlacePlayer(cell_t cell) {
        auto player = bt::make_player_from_save(*bs, kPlayer, cell, 4, true);
        return player;
    }
    std::vector<cell_t> Cells(const std::vector<int32_t>& indexes) {
        std::vector<cell_t> out;
        for (int32_t i : indexes) out.push_back(bt::cell_of_index(*bs, i));
        return out;
    }

    bt::battle_system_t* bs = nullptr;
    Recorder* recorder = nullptr;
    std::shared_ptr<FakeController> controller;
    std::unique_ptr<stratum::floor_t> drawn_;
};

// ---- candidate cells and placement ----

TEST_F(PopulationTest, CandidateCellsLeaveOutTheMouthsThePlayerAndTooSmallFloors) {
    // Rooms only: 36 room cells.
    auto rooms = bt::collect_cells(*bs, 0, false, false, true);
    EXPECT_EQ(rooms.size(), 36u);
    std::set<int32_t> unique(rooms.begin(), rooms.end());
    EXPECT_EQ(unique.size(), 36u);
    // Corridors only: the 14 corridor cells.
    EXPECT_EQ(bt::collect_cells(*bs, 0, false, true, false).size(), 14u);
    // The player's room and a radius around the player.
    PlacePlayer({2, 2});
    const auto without_region = Cells(bt::collect_cells(*bs, 0, true, false, true));
    EXPECT_EQ(without_region.size(), 24u);
    for (const cell_t c : without_region) EXPECT_GE(c.x, 6);
    // Radius 7 leaves the third room; radius 9 would leave 9 cells of it, so it
    // shrinks to 8, which leaves the whole room again.
    for (const int32_t radius : {7, 9}) {
        const auto far = Cells(bt::collect_cells(*bs, radius, false, false, true));
        ASSERT_EQ(far.size(), 12u) << radius;
        for (const cell_t c : far) EXPECT_GE(c.x, 11) << radius;
    }
    // Radius 0 keeps every room cell.
    EXPECT_EQ(bt::collect_cells(*bs, 0, false, false, true).size(), 36u);

    // A room of 9 free cells: nothing.
    Start({{"#####", "#111#", "#111#", "#111#", "#####"}, {RoomBlock(1, {})}, 1, {{0, 0, 1, 1}}});
    EXPECT_TRUE(bt::collect_cells(*bs, 0, false, false, true).empty());
}

TEST_F(PopulationTest, EachSearchTakesOneStepOfTheLocateGenerator) {
    const Xorshift::xorshift_t<64> before = bs->rng_locate;
    const auto first = bt::collect_cells(*bs, 0, false, false, true);
    Xorshift::xorshift_t<64> one = before;
    one();
    EXPECT_EQ(bs->rng_locate, one);
    const auto second = bt::collect_cells(*bs, 0, false, false, true);
    one();
    EXPECT_EQ(bs->rng_locate, one);
    EXPECT_NE(first, second);  // shuffled with generators one step apart
    // Too few cells still take their step.
    Start({{"###", "#1#", "###"}, {RoomBlock(1, {})}, 1, {{0, 0, 1, 1}}});
    Xorshift::xorshift_t<64> expected = bs->rng_locate;
    expected();
    EXPECT_TRUE(bt::collect_cells(*bs, 0, false, false, false).empty());
    EXPECT_EQ(bs->rng_locate, expected);
}

TEST_F(PopulationTest, SparsePlacementPrefersTheLeastPopulatedRoom) {
    // Rooms 1 and 2 hold an enemy each; room 3 none.
    for (const cell_t c : {cell_t{1, 1}, cell_t{6, 1}}) {
        bt::enemy_options_t o;
        o.record = UnitInfo(kEnemy);
        o.cell = c;
        ASSERT_TRUE(bt::spawn_enemy(*bs, o));
    }
    const auto candidates = bt::collect_cells(*bs, 0, false, false, true);
    for (int i = 0; i < 5; ++i) {
        cell_t cell{stratum::kUnsetCoord, stratum::kUnsetCoord};
        int32_t dir = 9;
        ASSERT_TRUE(bt::place_in_sparse_region(*bs, *UnitInfo(kEnemy), cell, dir, candidates, 1.0));
        EXPECT_GE(cell.x, 11) << i;
        EXPECT_TRUE(dir >= 0 && dir <= 7);
    }
    // A set cell is kept as it is.
    cell_t set{2, 2};
    int32_t dir = 4;
    EXPECT_TRUE(bt::place_in_sparse_region(*bs, *UnitInfo(kEnemy), set, dir, {}, 1.0));
    EXPECT_EQ(set, (cell_t{2, 2}));
}

// ---- lotteries and chance ----

TEST(Lottery, DrawsOnTheIntervalBelowTheTotalMinusOne) {
    struct Case {
        const char* what;
        std::vector<bt::distributer_t::entry_t> entries;
        int32_t expected;
    } cases[] = {
        {"weights 1 and 1: always the first", {{1.0, 10}, {1.0, 20}}, 10},
        {"one entry of 0.5: drawn", {{0.5, 30}}, 30},
        {"empty: the fallback", {}, -1},
    };
    for (const Case& c : cases) {
        auto lottery = bt::make_race_distributer({1, 2, 3, 4}, 1);
        lottery.entries = c.entries;
        lottery.finalise();
        for (int i = 0; i < 20; ++i) EXPECT_EQ(lottery.draw(-1), c.expected) << c.what;
    }
    // The heaviest entry goes last; the stored engine does not move.
    auto lottery = bt::make_race_distributer({1, 2, 3, 4}, 1);
    const auto engine = lottery.engine;
    lottery.entries = {{5.0, 1}, {1.0, 2}, {2.0, 3}, {1.0, 4}};
    lottery.finalise();
    EXPECT_EQ(lottery.entries.back().value, 1);
    EXPECT_EQ(lottery.engine, engine);
    EXPECT_DOUBLE_EQ(lottery.high, 8.0);
    EXPECT_DOUBLE_EQ(lottery.margin, 0.1);
}

TEST(Lottery, TheChanceTestBreaksStreaks) {
    struct Case {
        const char* what;
        double p;
        bool last;
        int32_t streak;
        bool expected;
        bool draws;
        int32_t streak_after;
    } cases[] = {
        {"a coin after three trues", 0.5, true, 3, false, false, 1},
        {"a coin after two trues draws", 0.5, true, 2, true, true, -1},
        {"a rare chance after a true", 0.1, true, 1, false, false, 1},
        {"a likely chance after a false", 0.9, false, 1, true, false, 1},
        {"never", 0.0, false, 4, false, false, 5},
        {"always", 1.0, false, 4, true, false, 1},
    };
    for (const Case& c : cases) {
        bt::hitcheck_state_t state{Xorshift::xorshift_t<64>(7), c.last, c.streak};
        const auto engine = state.engine;
        const bool result = bt::hitcheck_chance(state, c.p);
        if (!c.draws) {
            EXPECT_EQ(result, c.expected) << c.what;
            EXPECT_EQ(state.streak, c.streak_after) << c.what;
        }
        EXPECT_EQ(state.engine != engine, c.draws) << c.what;
        EXPECT_EQ(state.last, result) << c.what;
    }
}

// ---- enemies ----

TEST_F(PopulationTest, EnemyKindBytesAndLevels) {
    WriteConfig({{102, int32_t{4}}});
    struct Case {
        const char* what;
        int32_t level_mode, level;
        bool boss, mutant;
        uint32_t kind;
        int32_t expected_level;
    } cases[] = {
        {"the floor number", 0, INT_MIN, false, false, 0x01, 7},
        {"an explicit level", 0, 12, false, false, 0x01, 12},
        {"a boss", 0, 10, true, false, 0x02, 10},
        {"a mutant", 0, 10, false, true, 0x0C, 14},
        {"a mutant boss", 0, 10, true, true, 0x0E, 14},
    };
    for (const Case& c : cases) {
        bt::enemy_options_t o;
        o.record = UnitInfo(kEnemy);
        o.cell = {1, 1};
        o.level_mode = c.level_mode;
        o.level = c.level;
        o.boss = c.boss;
        o.mutant = c.mutant;
        o.silent = true;
        const auto enemy = bt::spawn_enemy(*bs, o);
        ASSERT_TRUE(enemy) << c.what;
        EXPECT_EQ(enemy->hostile_flags(), c.kind) << c.what;
        EXPECT_EQ(enemy->level(), c.expected_level) << c.what;
        bs->units.erase(enemy->id);
    }
}

// A new actor shows the floor aura when its standing state is on, deciding a state
// not yet decided first; a state already off is not looked at again.
TEST_F(PopulationTest, ANewActorShowsTheFloorAuraOfItsStandingState) {
    bs->floor_setting_flags |= 0x200;  // the whole floor counts as the aura's floor
    struct Case {
        const char* what;
        bool passive;
        int32_t state, state_after;
        bool aura;
    } cases[] = {
        {"undecided, with the passive", true, 0, 1, true},
        {"undecided, without it", false, 0, 0, false},
        {"already off", true, -1, -1, false},
        {"already on", false, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto enemy = bt::unit::create_enemy(*bs, UnitInfo(kEnemy), {1, 1}, 4, bt::unit::kTypeEnemy, 1);
        ASSERT_TRUE(enemy);
        if (c.passive) enemy->grant_passive(kAuraPassive, 5);
        enemy->get_log()->standing_state = c.state;
        recorder->calls.clear();
        bt::queue_unit_actor(*bs, *enemy);
        EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "aura 2 on"), c.aura ? 1 : 0);
        EXPECT_EQ(enemy->get_log()->standing_state, c.state_after);
        bs->units.erase(enemy->id);
    }
}

// A new ordinary enemy carries an item of the floor's lottery when the chance holds;
// equipment comes as one piece, anything else with a count of 1. A boss carries none.
TEST_F(PopulationTest, ANewEnemyMayCarryAnItemOfTheFloorsLottery) {
    const auto lottery_of = [](int32_t id) {
        RecordBytes r(32);
        r.i32(0, id).i16(16, 1).i16(18, 99).i16(20, 100).i16(22, 100);
        return std::string(r);
    };
    const struct {
        const char* what;
        double chance;
        int32_t item;
        bool boss;
        int32_t carried;  // 0: nothing
    } rows[] = {
        {"an ordinary enemy", 1.0, kItem, false, kItem},
        {"equipment", 1.0, kSword, false, kSword},
        {"no chance", 0.0, kItem, false, 0},
        {"a boss", 1.0, kItem, true, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        WriteConfig({{110, r.chance}});
        Table("btDropped", 32, {lottery_of(r.item)});
        bs->floor_info.record = find_floorinf(kFloor);  // the tables were read anew
        bt::enemy_options_t o;
        o.record = UnitInfo(kEnemy);
        o.cell = {1, 1};
        o.boss = r.boss;
        o.silent = true;
        const auto enemy = bt::spawn_enemy(*bs, o);
        ASSERT_TRUE(enemy);
        const auto& carried = enemy->status().carried;
        if (r.carried == 0) {
            EXPECT_TRUE(carried.empty());
        } else {
            ASSERT_EQ(carried.size(), 1u);
            EXPECT_EQ(carried.front().id, r.carried);
            EXPECT_EQ(carried.front().is_equipment(), r.item == kSword);
            EXPECT_EQ(carried.front().count(), 1);
        }
        bs->units.erase(enemy->id);
    }
}

TEST_F(PopulationTest, AMutantTurnsIntoItsRaceOnceEvenThroughACycle) {
    bt::enemy_options_t o;
    o.record = UnitInfo(kMutant);
    o.cell = {1, 1};
    o.mutant = true;
    const auto turned = bt::spawn_enemy(*bs, o);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->race_id(), kEnemy);
    // A race that turns into itself is made once, not recursed into.
    o.record = UnitInfo(kLooper);
    o.cell = {2, 1};
    const auto looper = bt::spawn_enemy(*bs, o);
    ASSERT_TRUE(looper);
    EXPECT_EQ(looper->race_id(), kLooper);
    // Queued with its actor (flag 2 after the set-up).
    EXPECT_EQ(recorder->actors.back().actor_kind, 8);
}

TEST_F(PopulationTest, LivingBossesAndTheExitTrap) {
    bt::enemy_options_t o;
    o.record = UnitInfo(kBoss);
    o.cell = {6, 1};
    o.boss = true;
    auto boss = bt::spawn_enemy(*bs, o);
    ASSERT_TRUE(boss);
    EXPECT_TRUE(bt::has_living_boss(*bs));
    boss->set_hp(0.0, false);
    EXPECT_FALSE(bt::has_living_boss(*bs));
    EXPECT_TRUE(bs->state.boss_list.empty());

    // The warp asks the battle for the exit through its service slot.
    bt::install_population_services();
    EXPECT_FALSE(bt::actions::action_services().exit_cell());
    ASSERT_TRUE(bt::add_floor_object(*bs, *UnitInfo(kExit), {3, 4}, bt::kExitNext, 0));
    ASSERT_TRUE(bt::add_floor_object(*bs, *UnitInfo(kExit), {9, 4}, bt::kExitSkip, 0));
    ASSERT_TRUE(bt::add_floor_object(*bs, *UnitInfo(kTrap), {5, 4}, bt::kExitExit, 0));  // not an exit kind
    const auto exit = bt::actions::action_services().exit_cell();
    ASSERT_TRUE(exit);
    EXPECT_EQ(*exit, (cell_t{9, 4}));  // a skip wins over a next
    EXPECT_EQ(bt::find_exit_trap(*bs).value, bt::kExitSkip);
}

TEST_F(PopulationTest, EnemiesOfOneCallNeverShareACellAndTheGateHoldsTheLimit) {
    WriteConfig({{81, 1.0}});
    const auto around = bt::spawn_enemies_around(*bs, std::nullopt, 4, 6, true, 0.0);
    ASSERT_GE(around.size(), 5u);
    std::set<std::pair<int32_t, int32_t>> cells;
    for (const auto& e : around) EXPECT_TRUE(cells.insert({e->area().begin.x, e->area().begin.z}).second);
    // Three rooms: as many living enemies as rooms close the gate without force.
    EXPECT_TRUE(bt::spawn_enemies_around(*bs, std::nullopt, 4, 2, false, 0.0).empty());
}

TEST_F(PopulationTest, TheInitialEnemiesRepeatForTheSameGameVariables) {
    auto fill = [&] {
        std::vector<std::pair<int32_t, int32_t>> out;
        EXPECT_TRUE(bt::btl_add_initial_enemy(1, INT_MIN));
        for (const auto& [id, unit] : bs->units)
            out.push_back({unit->race_id() * 1000 + unit->hostile_flags(),
                           unit->area().begin.z * 100 + unit->area().begin.x});
        return out;
    };
    // The battle seed comes from game variables 8 to 11.
    for (int32_t i = 8; i <= 11; ++i) data::set_ivalue(i, i * 7919);
    data::set_ivalue(21, 4);
    Start();
    const auto first = fill();
    ASSERT_EQ(first.size(), 3u);  // the floor's own count 3
    int mutants = 0;
    for (const auto& [race, cell] : first) mutants += (race % 1000) == 0x0C ? 1 : 0;
    EXPECT_EQ(mutants, 1);  // mode 1: the first enemy only
    Start();
    EXPECT_EQ(fill(), first);
}

// ---- floor objects ----

TEST_F(PopulationTest, FloorObjectsAndItemsEnterTheFloorWithTheirActors) {
    bt::install_population_services();
    const auto token = std::make_shared<int32_t>(0);
    const auto zone =
        bt::actions::action_services().add_floor_object(*UnitInfo(kTrap), {{2, 2}, {3, 3}}, token);
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->cell(), (cell_t{2, 2}));
    EXPECT_EQ(bs->lowers_index.entries.size(), 1u);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"hidden actor 1 flag 2 first", "footer"}));
    // Items are never made as plain floor objects.
    EXPECT_FALSE(bt::add_floor_object(*bs, *UnitInfo(kItem), {3, 2}, 0, 0));
    data::item_t item = data::item_t::make(kItem, 0);
    const auto lying = bt::btl_add_select_item(*bs, *UnitInfo(kItem), {3, 2}, item, true);
    ASSERT_TRUE(lying);
    EXPECT_NE(lying->item.flags & (data::kItemIdentified | data::kItemUnidentified), 0u);
    EXPECT_EQ(recorder->actors.back().actor_kind, 2);
    // Both lie on the floor: their figures go beneath those standing on their cells.
    ASSERT_EQ(recorder->actors.size(), 2u);
    for (const auto& d : recorder->actors) EXPECT_TRUE(d.lies_on_floor) << d.actor_kind;
    // Stolen equipment is rolled for the floor with the acquisition generator.
    Xorshift::xorshift_t<64> acquire = bs->state.rng_acquire;
    acquire();
    const data::item_t sword = bt::actions::action_services().floor_equipment(kSword);
    EXPECT_EQ(sword.id, kSword);
    EXPECT_TRUE(sword.is_equipment());
    EXPECT_EQ(bs->state.rng_acquire, acquire);
}

TEST_F(PopulationTest, ScatteredStopsTakeTheirPoolInTurnOnAShareOfTheFreeCells) {
    lua_State* L = luaL_newstate();
    lua_register(L, "BTL_AddInitialStopSp", bt::btl_add_initial_stop_sp);
    ASSERT_EQ(luaL_dostring(L, "BTL_AddInitialStopSp({50, {0x3F3, 2.5}, 0x3F4, 'x', {}})"), 0);
    lua_close(L);
    EXPECT_TRUE(log.contains("battle\\btSystem("));
    EXPECT_TRUE(log.contains("): error: BTL_AddInitialStopSp: unknown x[4]"));
    EXPECT_TRUE(log.contains("BTL_AddInitialStopSp: empty x[5]"));
    // 36 free room cells at 50 per cent: 18 objects, two of 0x3F3 to one of 0x3F4.
    std::map<int32_t, int> placed;
    for (const auto& entry : bs->lowers_index.entries) ++placed[entry.object->race_id()];
    EXPECT_EQ(placed, (std::map<int32_t, int>{{kStopA, 12}, {kStopB, 6}}));
    // A huge weight costs no memory: the pool is counted, not copied.
    EXPECT_TRUE(bt::add_scattered_stops(*bs, 10.0, {{kStopA, 1e300}}));
}

TEST(ItemCounts, CategoriesAreLoweredUntilTheyFitTheTotal) {
    struct Case {
        const char* what;
        uint32_t kind_word;
        bt::item_counts_t counts;
    } cases[] = {
        {"3, 3 and 2 against 5, weighted rounds", 0x0001, {5, 3, 3, 2}},
        {"3, 3 and 2 against 5, shuffled rounds", 0x0004, {5, 3, 3, 2}},
        {"a single weighted category ends", 0x0002, {3, 5}},
        {"already fitting: unchanged", 0x0004, {9, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}},
    };
    for (const Case& c : cases) {
        Xorshift::xorshift_t<64> engine(12345);
        bt::item_counts_t counts = c.counts;
        bt::fit_item_counts(counts, c.kind_word, engine);
        int32_t sum = 0;
        for (size_t i = 1; i < counts.size(); ++i) {
            EXPECT_GE(counts[i], 0) << c.what;
            EXPECT_LE(counts[i], c.counts[i]) << c.what;
            sum += counts[i];
        }
        int32_t before = 0;
        for (size_t i = 1; i < counts.size(); ++i) before += c.counts[i];
        EXPECT_EQ(sum, std::min(before, c.counts[0])) << c.what;
    }
}

// ---- the player and the party ----

TEST_F(PopulationTest, SetPlayerWithoutACellTakesTheRoomTheNextLocateValueNames) {
    data::modify_exist_section() = {kPlayer};
    data::set_ivalue(0, kPlayer);
    const auto before = bs->rng_locate;
    ASSERT_TRUE(bt::btl_set_player_script(stratum::kUnsetCoord, stratum::kUnsetCoord, -1));
    EXPECT_EQ(bs->rng_locate, before);
    Xorshift::xorshift_t<64> peek = before;
    const uint32_t room = peek() % 3u;
    const auto player = bt::find_active_player(*bs);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->area().begin, (cell_t{1 + 5 * static_cast<int32_t>(room) + 2, 2}));
    EXPECT_EQ(player->dir(), 4);
    EXPECT_EQ(bs->state.reference_cell, bt::index_of_cell(*bs, player->area().begin));
    // A second set-up picks the same room and replaces the first player.
    ASSERT_TRUE(bt::btl_set_player_script(stratum::kUnsetCoord, stratum::kUnsetCoord, -1));
    EXPECT_EQ(bt::find_active_player(*bs)->area().begin, player->area().begin);
    int players = 0;
    for (const auto& [id, unit] : bs->units) players += (unit->flags() & bt::unit::kTypePlayer) != 0 ? 1 : 0;
    EXPECT_EQ(players, 1);
    // A floor without rooms takes the room {0, 0, 0, 0} rather than dividing by zero.
    Start({{"####", "#..#", "####"}, {}, 1, {}});
    ASSERT_TRUE(bt::btl_set_player_script(stratum::kUnsetCoord, stratum::kUnsetCoord, -1));
    EXPECT_EQ(bt::find_active_player(*bs)->area().begin, (cell_t{0, 0}));
}

TEST_F(PopulationTest, CompanionsJoinInRosterOrderThenTheRestOfTheActiveSet) {
    data::game_data().dvalet.modify()[kValet2].id = kValet2;
    data::game_data().avalet.modify() = {kValet, kValet2};
    const auto result = bt::set_player(*bs, kPlayer, {7, 2}, 4);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.companions.size(), 2u);
    std::vector<int32_t> order;
    for (const auto& [key, weak] : bs->companions) order.push_back(weak.lock()->race_id());
    EXPECT_EQ(order, (std::vector<int32_t>{kValet2, kValet}));
    EXPECT_TRUE(bt::has_valet(*bs, kValet, true));
    EXPECT_FALSE(bt::has_valet(*bs, 0, false));
    // Next to the player, as near as can be.
    for (const auto& [id, valet] : result.companions)
        EXPECT_LE(std::max(std::abs(valet->area().begin.x - 7), std::abs(valet->area().begin.z - 2)), 1);
    // Two companions with one key: the second goes behind the last.
    auto a = bt::unit::create_valet(*bs, UnitInfo(kValet), {2, 2}, 4, {5, false, 0});
    auto b = bt::unit::create_valet(*bs, UnitInfo(kValet2), {3, 2}, 4, {5, false, 0});
    bs->companions.clear();
    bt::register_valet(*bs, a);
    bt::register_valet(*bs, b);
    EXPECT_EQ(a->cockpit, 5);
    EXPECT_EQ(b->cockpit, 6);
    EXPECT_EQ(bs->valet_key_by_id[b->id].cockpit, 6u);
    // Registered together (a restore's party), the first keeps even the first key.
    auto c = bt::unit::create_valet(*bs, UnitInfo(kValet), {2, 3}, 4, {0, false, 0});
    auto d = bt::unit::create_valet(*bs, UnitInfo(kValet2), {3, 3}, 4, {0, false, 0});
    bs->companions.clear();
    bt::register_valets(*bs, {c, d});
    EXPECT_EQ(c->cockpit, 0);
    EXPECT_EQ(d->cockpit, 1);
}

TEST_F(PopulationTest, TheActivePlayerCyclesThroughTheExistSet) {
    struct Case {
        const char* what;
        std::set<int32_t> exist;
        int32_t current;
        int32_t next, prev;
    } cases[] = {
        {"one member: nothing changes", {kPlayer}, kPlayer, 0, 0},
        {"not in the set: smallest and largest", {kValet, kValet2}, kPlayer, kValet, kValet2},
        {"wraps around", {kPlayer, kValet, kValet2}, kValet2, kPlayer, kValet},
    };
    bt::btl_release();  // without a battle only game variable 0 changes
    for (const Case& c : cases) {
        data::modify_exist_section() = c.exist;
        data::set_ivalue(0, c.current);
        EXPECT_EQ(bt::btl_next_active_player(), c.next) << c.what;
        data::set_ivalue(0, c.current);
        EXPECT_EQ(bt::btl_prev_active_player(), c.prev) << c.what;
    }
}

TEST_F(PopulationTest, SwitchingDuringABattleWaitsForTheController) {
    PlacePlayer({2, 2});
    controller->waiting = false;
    EXPECT_FALSE(bt::btl_set_active_player(kValet));
    controller->waiting = true;
    ASSERT_TRUE(bt::btl_set_active_player(kValet));
    const auto player = bt::find_active_player(*bs);
    EXPECT_EQ(player->race_id(), kValet);
    EXPECT_EQ(player->area().begin, (cell_t{2, 2}));
    EXPECT_EQ(data::get_ivalue(0), kValet);
    EXPECT_EQ(bs->get_active_player(), player);
    EXPECT_FALSE(bt::btl_set_active_player(0));
}

TEST_F(PopulationTest, MiasmaStagesShowAsTheTurnsPass) {
    WriteConfig({{52, int32_t{2}}, {53, int32_t{50}}, {56, int32_t{100}}});
    struct Case {
        const char* what;
        std::vector<uint32_t> checks;
        std::vector<std::string> shown;
    } cases[] = {
        {"70 then 100", {70, 100}, {"miasma 0", "miasma 1"}},
        {"120 at once, then nothing", {120, 130}, {"miasma 1"}},
    };
    for (const Case& c : cases) {
        Start();
        for (const uint32_t turn : c.checks) {
            bs->condition_advance_count = turn;
            bt::check_miasma(*bs, false);
            EXPECT_EQ(bs->state.miasma_checked_turn, turn);
        }
        std::vector<std::string> shown;
        for (const auto& call : recorder->calls)
            if (call.rfind("miasma", 0) == 0) shown.push_back(call);
        EXPECT_EQ(shown, c.shown) << c.what;
    }
    // A floor of kind 2 never shows a stage.
    Start();
    bs->floor_info.kind_word = 0x00020000;
    bs->condition_advance_count = 500;
    bt::check_miasma(*bs, false);
    EXPECT_EQ(bs->state.miasma_checked_turn, 500u);
    EXPECT_TRUE(recorder->calls.empty());
}

// ---- actor descriptions ----

TEST_F(PopulationTest, ActorKindsFollowTheObjectsSideAndSize) {
    struct Case {
        const char* what;
        int32_t race;
        uint32_t flags;
        int32_t kind;
    } cases[] = {
        {"the player", kPlayer, bt::unit::kTypePlayer, 13},
        {"a companion", kValet, bt::unit::kTypeValet, 12},
        {"a party unit with an enemy byte", kValet, bt::unit::kTypeValet | bt::unit::kTypeEnemy, 12},
        {"a neutral unit", kEnemy, 0, 0},
        {"a boss of size 1", kEnemy, bt::unit::kTypeRankEnemy, 9},
        {"a boss of size 2", kBoss, bt::unit::kTypeRankEnemy, 10},
        {"a mutant", kEnemy, bt::unit::kTypeThirdSpawn, 8},
        {"an enemy", kEnemy, bt::unit::kTypeEnemy, 7},
    };
    for (const Case& c : cases) {
        auto unit = bt::unit::create_enemy(*bs, UnitInfo(c.race), {1, 1}, 4, c.flags, 1);
        unit->set_flags(c.flags);
        EXPECT_EQ(bt::unit_actor_kind(*unit), c.kind) << c.what;
        EXPECT_FALSE(bt::describe_unit_actor(*bs, *unit).lies_on_floor) << c.what;
    }
    const info::unitinf_t* trap = UnitInfo(kTrap);
    EXPECT_EQ(bt::lower_actor_kind(trap), 1);
    // A companion made during the set-up gets its cockpit; one made later does not.
    PlacePlayer({2, 2});
    bs->init_token = std::make_shared<int32_t>(0);
    recorder->calls.clear();
    ASSERT_TRUE(bt::add_companion(*bs, kValet));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"actor 12 flag 0", "cockpit"}));
    bs->init_token.reset();
    recorder->calls.clear();
    ASSERT_TRUE(bt::add_companion(*bs, kValet2));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"actor 12 flag 2"}));
}

// An object that enters the floor once the battle runs is seen as the player's scope
// sees the floor: from a corridor only what lies within sight shows; in a room all.
TEST_F(PopulationTest, ANewObjectOutOfTheCorridorsSightIsHiddenAtOnce) {
    ASSERT_TRUE(PlacePlayer({1, 4}));  // the corridor; sight 2
    struct Case {
        const char* what;
        cell_t cell;
        bool hidden;
    } cases[] = {{"within sight", {2, 3}, false}, {"far off", {13, 2}, true}};
    for (const Case& c : cases) {
        recorder->calls.clear();
        bt::enemy_options_t options;
        options.record = UnitInfo(kEnemy);
        options.cell = c.cell;
        const auto enemy = bt::spawn_enemy(*bs, options);
        ASSERT_TRUE(enemy) << c.what;
        EXPECT_EQ(enemy->attachment != nullptr, c.hidden) << c.what;
        EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "hide"), c.hidden ? 1 : 0)
            << c.what;
    }
    const auto trap = bt::add_floor_object(*bs, *UnitInfo(kTrap), {14, 1}, 0, 1);
    ASSERT_TRUE(trap);
    EXPECT_NE(trap->attachment, nullptr);
    // From a room every object shows.
    bt::btl_release();
    Start();
    ASSERT_TRUE(PlacePlayer({2, 2}));
    bt::enemy_options_t far;
    far.record = UnitInfo(kEnemy);
    far.cell = {13, 2};
    const auto seen = bt::spawn_enemy(*bs, far);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->attachment, nullptr);
}

// A new unit standing on cover, with the passive that takes it, shows the cover's aura.
TEST_F(PopulationTest, ANewUnitOnCoverShowsItsAura) {
    ASSERT_TRUE(PlacePlayer({2, 2}));
    ASSERT_TRUE(bt::add_floor_object(*bs, *UnitInfo(kCover), {12, 2}, 0, 1));
    for (const int32_t race : {kEnemy, kCovered}) {
        recorder->calls.clear();
        bt::enemy_options_t options;
        options.record = UnitInfo(race);
        options.cell = {12, 2};
        ASSERT_TRUE(bt::spawn_enemy(*bs, options));
        EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "aura 2 on"),
                  race == kCovered ? 1 : 0)
            << race;
        bt::btl_release();
        Start();
        ASSERT_TRUE(PlacePlayer({2, 2}));
        ASSERT_TRUE(bt::add_floor_object(*bs, *UnitInfo(kCover), {12, 2}, 0, 1));
    }
}

// ---- the party after the set-up ----

TEST_F(PopulationTest, ThePlayersEventEntriesNeedItsVoiceAndItsLife) {
    EXPECT_TRUE(bt::player_event_entries(*bs, 1).empty());  // no player
    ASSERT_TRUE(PlacePlayer({2, 2}));
    EXPECT_TRUE(bt::player_event_entries(*bs, 1).empty());  // its record does not speak
    auto voiced = bt::make_player_from_save(*bs, kVoiced, {3, 2}, 4, true);
    ASSERT_TRUE(voiced);
    EXPECT_EQ(bt::player_event_entries(*bs, 1), (std::vector<bt::unit::event_entry_t>{{kVoiced, 0, 1}}));
    // Without life only the kinds 16, 17 and 22 are asked.
    voiced->set_hp(0.0, false);
    ASSERT_LT(voiced->raw_hp(), 1.0);
    EXPECT_TRUE(bt::player_event_entries(*bs, 1).empty());
    EXPECT_EQ(bt::player_event_entries(*bs, 16).size(), 1u);
}

TEST_F(PopulationTest, ANewPlayerSeesAfreshAndTheEntryBlessingComesOnce) {
    // The same member as before: no change of game variable 0 resets the sight for us.
    data::set_ivalue(0, kPlayer);
    data::get_status_section().modify().derived[0] = 9;
    auto player = PlacePlayer({2, 2});
    ASSERT_TRUE(player);
    EXPECT_NE(data::get_status_section().get().derived[0], 9);  // not the old player's

    data::set_ivalue(22, 1);
    recorder->calls.clear();
    bt::refresh_player_actor(*bs, *player, nullptr, 0);  // a companion's refresh leaves it pending
    EXPECT_EQ(data::get_ivalue(22), 1);
    EXPECT_TRUE(recorder->calls.empty());
    bt::refresh_player_actor(*bs, *player, nullptr, 1);
    EXPECT_EQ(data::get_ivalue(22), -1);
    EXPECT_TRUE(player->has_passive(kBlessed));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"conditions"}));
}

TEST_F(PopulationTest, TheSecondStopPassPlacesTheFloorsFixedStopsThroughTheirGates) {
    // Both stop pairs of the floor are 0: only the fixed stops come, and the second
    // pass keeps the gate of 0x3F7 closed.
    EXPECT_TRUE(bt::btl_add_initial_stops());
    std::vector<int32_t> placed;
    for (const auto& entry : bs->lowers_index.entries) placed.push_back(entry.object->race_id());
    EXPECT_EQ(placed, (std::vector<int32_t>{kFixedStop}));
}

// ---- the real presentation ----

TEST_F(PopulationTest, TheFloorsPeopleStandOnTheRealPresentation) {
    Interface::facade_t* facade = StartOnTheRealPresentation();
    ASSERT_NE(facade, nullptr);
    const auto player = PlacePlayer({2, 2});
    ASSERT_TRUE(player);
    const auto valet = bt::add_companion(*bs, kValet);
    ASSERT_TRUE(valet);
    bt::enemy_options_t options;
    options.record = UnitInfo(kBoss);
    options.cell = {11, 1};
    options.boss = true;
    const auto boss = bt::spawn_enemy(*bs, options);
    ASSERT_TRUE(boss);
    const auto trap = bt::add_floor_object(*bs, *UnitInfo(kTrap), {13, 3}, 0, 0);
    ASSERT_TRUE(trap);
    struct Case {
        const char* what;
        int32_t id;
        cell_t cell;
        int32_t cells;
    } cases[] = {{"the player", player->id, player->area().begin, 1},
                 {"a companion", valet->id, valet->area().begin, 1},
                 {"a boss of two cells", boss->id, {11, 1}, 2},
                 {"a trap", trap->id, {13, 3}, 1}};
    for (const Case& c : cases) {
        const auto actor = facade->implement->find_actor(c.id);
        ASSERT_NE(actor, nullptr) << c.what;
        EXPECT_EQ(actor->last_cell, c.cell) << c.what;
        EXPECT_EQ(actor->cells, c.cells) << c.what;
    }
    EXPECT_EQ(facade->implement->find_actor(boss->id)->marker_kind, 10);
    EndTheRealPresentation();
}

// The set-up queues every command into the container of the moment, in the order
// it makes them, and each starts there in that order: the conditions the set-up's
// refresh shows (the floor-entry blessing) reach the player's actor that the set-up
// added before them, as they do when they are chained behind the player's own
// commands.
TEST_F(PopulationTest, TheSetUpsConditionsReachTheActorItAddedBeforeThem) {
    Interface::facade_t* facade = StartOnTheRealPresentation();
    ASSERT_NE(facade, nullptr);
    data::game_data().avalet.modify() = {kValet};
    data::set_ivalue(22, 1);
    const auto result = bt::set_player(*bs, kPlayer, {2, 2}, 4);
    ASSERT_TRUE(result.ok);
    bt::finish_player_setup(*bs, result);
    EXPECT_TRUE(result.player->has_passive(kBlessed));
    // The refresh follows the set-up's own commands.
    for (int i = 0; i < 100 && !bs->interface->driver_empty(); ++i) bs->interface->advance_driver(0.1);
    const auto actor = facade->implement->find_actor(result.player->id);
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->conditions, nullptr);
    EXPECT_EQ(actor->conditions->ids, (std::vector<int32_t>{kBlessed}));
    ASSERT_EQ(result.companions.size(), 1u);
    EXPECT_NE(facade->implement->find_actor(result.companions.begin()->first), nullptr);
    EndTheRealPresentation();
}

// After a restore the battle brings every aura to its end state on the screen, in
// the presentation's second container.
// The fast-forward runs the world's effects a second ahead with the auras.
TEST_F(PopulationTest, FastForwardingTheAurasIsQueuedOnTheRealPresentation) {
    struct Ticker : CEffect {
        Ticker() : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0, 1) {}
        bool Update(double) override { return true; }
    };
    ASSERT_NE(StartOnTheRealPresentation(), nullptr);
    for (int i = 0; i < 100 && !bs->interface->driver_empty(); ++i) bs->interface->advance_driver(0.1);
    const auto ticker = NewEffect<Ticker>();
    const double before = ticker->time;
    bt::queue_fast_forward_auras(*bs);
    for (int i = 0; i < 10 && !bs->interface->driver_empty(); ++i) bs->interface->advance_driver(0.0);
    EXPECT_GT(ticker->time - before, 0.9);  // thirty steps of 1/30 s, less its first
    EndTheRealPresentation();
}

// On the screen an enemy or a trap called in behind a chain is hidden, and kept off
// the radar, by that chain.
TEST_F(PopulationTest, AChainedNewcomerStaysHiddenAndOffTheRadarWhileItsChainLives) {
    Interface::facade_t* facade = StartOnTheRealPresentation();
    ASSERT_NE(facade, nullptr);
    ASSERT_TRUE(PlacePlayer({2, 2}));
    auto chain = std::make_shared<int32_t>(0);
    bt::enemy_options_t options;
    options.record = UnitInfo(kEnemy);
    options.cell = {7, 2};
    options.chain = chain;
    const auto enemy = bt::spawn_enemy(*bs, options);
    ASSERT_TRUE(enemy);
    const auto trap = bt::add_floor_object(*bs, *UnitInfo(kTrap), {12, 2}, 0, 0, chain);
    ASSERT_TRUE(trap);
    for (int i = 0; i < 100 && !bs->interface->driver_empty(); ++i) bs->interface->advance_driver(0.1);
    for (const int32_t id : {enemy->id, trap->id}) {
        const auto actor = facade->implement->find_actor(id);
        ASSERT_NE(actor, nullptr) << id;
        EXPECT_TRUE(actor->hidden_by_requests()) << id;
        ASSERT_EQ(actor->radar_suppressors.size(), 1u) << id;
        EXPECT_EQ(actor->radar_suppressors.front().lock(), chain) << id;
    }
    EndTheRealPresentation();
}

// The facade's own commands behind the set-up's nodes.
class ConditionFacade : public battle_testing::FakeFacade {
public:
    Interface::node_ptr set_conditions(int32_t unit, std::vector<int32_t>,
                                       std::vector<std::pair<int32_t, float>>) const override {
        return cmd("conditions " + std::to_string(unit));
    }
};
class NodeRecorder : public Recorder {
public:
    explicit NodeRecorder(const ConditionFacade* facade) : facade_(facade) {}
    const Interface::interface_t* commands() const override { return facade_; }

private:
    const ConditionFacade* facade_;
};

// The refresh after a set-up waits behind what the set-up queued for the player,
// not beside it; and every unit's status entry is written afresh at the next save.
TEST_F(PopulationTest, TheSetUpsRefreshFollowsWhatTheSetUpQueuedForThePlayer) {
    ConditionFacade facade;
    auto presentation = std::make_unique<NodeRecorder>(&facade);
    recorder = presentation.get();
    bs->interface = std::move(presentation);
    facade.get_main_container()->push(facade.wait("arrival", 0.5));  // the player's own commands
    data::status_set_unit_hp(77, 5.0);
    data::status_entry_t& entry = data::get_status_section().entry(77);
    entry.stored_bytes();
    ASSERT_EQ(entry.has_bytes, 1);

    data::game_data().avalet.modify() = {kValet};
    data::set_ivalue(22, 1);
    const auto result = bt::set_player(*bs, kPlayer, {2, 2}, 4);
    ASSERT_TRUE(result.ok);
    ASSERT_NE(result.player_node, nullptr);
    ASSERT_EQ(result.companion_nodes.size(), 1u);
    bt::finish_player_setup(*bs, result);
    EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "conditions"), 0);
    facade.RunAll();
    EXPECT_GE(battle_testing::StartOf(facade.log, "conditions " + std::to_string(result.player->id)), 0.5);
    EXPECT_EQ(entry.has_bytes, 0);
    EXPECT_EQ(data::status_unit_hp(77), 5.0);
}

// A summoned companion faces as the player does and stays hidden until the summon
// is played (while the handle the action keeps lives); its panel is the action's.
// A party member joining at the set-up faces two steps on from the player; a panel
// asked for comes with the companion.
TEST_F(PopulationTest, ASummonedCompanionFacesAsThePlayerAndWaitsForItsSummon) {
    const auto player = PlacePlayer({2, 2});
    ASSERT_TRUE(player);
    ASSERT_TRUE(bt::actions::action_services().spawn_companion);
    recorder->calls.clear();
    std::shared_ptr<void> held;
    const auto summoned = bt::actions::action_services().spawn_companion(kValet, 0x10000077, std::nullopt,
                                                                         std::nullopt, 0, held);
    ASSERT_TRUE(summoned);
    EXPECT_EQ(summoned->dir(), player->dir());
    EXPECT_EQ(summoned->spare, 0x10000077);
    EXPECT_NE(held, nullptr);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"actor 12 flag 2", "hide"}));

    recorder->calls.clear();
    bt::add_companion_options_t options;
    options.add_panel = true;
    const bt::added_companion_t joined = bt::add_companion(*bs, kValet2, options);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->dir(), (player->dir() + 2) % 8);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"actor 12 flag 2", "cockpit"}));
}

// An enemy called in behind a chain is hidden at once; once the battle runs it
// enters through the second container, during the set-up through the first.
TEST_F(PopulationTest, AnEnemyCalledBehindAChainEntersThroughTheSecondContainer) {
    ASSERT_TRUE(PlacePlayer({2, 2}));
    struct Case {
        bool setting_up;
        bool chained;
        const char* call;
    } cases[] = {{false, true, "hidden actor 7 flag 2 second"},
                 {true, true, "hidden actor 7 flag 0 first"},
                 {false, false, "actor 7 flag 2"}};
    int32_t x = 7;
    for (const Case& c : cases) {
        if (c.setting_up) bs->init_token = std::make_shared<int32_t>(0);
        recorder->calls.clear();
        bt::enemy_options_t options;
        options.record = UnitInfo(kEnemy);
        options.cell = {x++, 2};
        if (c.chained) options.chain = std::make_shared<int32_t>(0);
        ASSERT_TRUE(bt::spawn_enemy(*bs, options));
        ASSERT_FALSE(recorder->calls.empty());
        EXPECT_EQ(recorder->calls.front(), c.call);
        EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "hide"), 0);
        bs->init_token.reset();
    }
}

// A fallen companion that holds a passive of kind 131 stays too: its leave clean-up,
// which drops fallen companions from the set, does not undo that.
TEST_F(PopulationTest, AtTheBattlesEndOnlyTheCompanionsThatStayAreActive) {
    data::game_data().dvalet.modify()[kValet2].id = kValet2;
    data::game_data().dvalet.modify()[kValet3].id = kValet3;
    auto bound = bt::unit::create_valet(*bs, UnitInfo(kValet), {2, 2}, 4, {5, false, 0});
    auto free = bt::unit::create_valet(*bs, UnitInfo(kValet2), {3, 2}, 4, {6, false, 0});
    auto doomed = bt::unit::create_valet(*bs, UnitInfo(kValet3), {4, 2}, 4, {7, false, 0});
    bound->dp_bound = 1;
    free->dp_bound = 0;
    doomed->grant_passive(kDoom, 1);
    doomed->set_hp(0.0, false);
    bs->companions.clear();
    for (const auto& valet : {bound, free, doomed}) {
        bt::register_valet(*bs, valet);
        bs->units.insert_or_assign(valet->id, valet);
    }
    bound.reset();
    free.reset();
    doomed.reset();
    // Joining the floor made them active; the battle's end alone decides here.
    data::game_data().avalet.modify().clear();
    bt::btl_release();
    bs = nullptr;
    EXPECT_EQ(data::game_data().avalet.get(), (std::set<int32_t>{kValet, kValet3}));
}

// A defeated unit's item lands on a free cell beside it and stays hidden until its
// throw is played: the defeat's order holds it, or the skill's order flies it there.
TEST_F(PopulationTest, ADefeatedUnitsItemLandsBesideItAndShowsWithItsThrow) {
    auto enemy = bt::unit::create_enemy(*bs, UnitInfo(kEnemy), {2, 1}, 4, bt::unit::kTypeEnemy, 1);
    bs->units.insert_or_assign(enemy->id, enemy);
    const auto& logic = bt::logic::logic_services();
    const data::item_t item = data::item_t::make(kItem, 0);
    ASSERT_NE(item.info, nullptr);
    auto lying_items = [this] {
        std::vector<std::shared_ptr<bt::unit::litem_t>> found;
        for (const auto& entry : bs->lowers_index.entries)
            if (auto litem = std::dynamic_pointer_cast<bt::unit::litem_t>(entry.object))
                found.push_back(litem);
        return found;
    };

    bt::act::order_list_t orders;
    logic.drop_defeat_item(orders, *enemy, item);
    auto items = lying_items();
    ASSERT_EQ(items.size(), 1u);
    const cell_t first = items[0]->cell();
    EXPECT_LE(std::abs(first.x - 2), 1);
    EXPECT_LE(std::abs(first.z - 1), 1);
    // Hidden until the order that holds it plays.
    EXPECT_NE(std::find(recorder->calls.begin(), recorder->calls.end(), "hidden actor 2 flag 2 first"),
              recorder->calls.end());
    ASSERT_EQ(orders.size(), 1u);
    const auto* shown = dynamic_cast<const bt::act::discard_t*>(orders[0].get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->subject, enemy->id);
    EXPECT_EQ(shown->tokens.size(), 1u);

    bt::act::action_t order;
    logic.drop_defeat_item_in_action(order, *enemy, item, 0.1);
    items = lying_items();
    ASSERT_EQ(items.size(), 2u);
    const auto scatters = battle_testing::SubordersOf<bt::act::scatter_items_so>(order);
    ASSERT_EQ(scatters.size(), 1u);
    EXPECT_EQ(scatters[0]->centre_x, 2.5f);
    EXPECT_EQ(scatters[0]->centre_y, 1.5f);
    ASSERT_EQ(scatters[0]->entries.size(), 1u);
    const bt::act::knocked_item_t& thrown = scatters[0]->entries[0];
    EXPECT_EQ(thrown.object_id, items[1]->id);
    EXPECT_EQ((cell_t{thrown.cell_x, thrown.cell_y}), items[1]->cell());
    EXPECT_NE(thrown.token, nullptr);

    // An item without a record stays where it was.
    data::item_t unknown;
    logic.drop_defeat_item(orders, *enemy, unknown);
    EXPECT_EQ(lying_items().size(), 2u);
    EXPECT_EQ(orders.size(), 1u);
}

}  // namespace population_test
}  // namespace quenlow
