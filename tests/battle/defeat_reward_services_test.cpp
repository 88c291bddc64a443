// What a defeat pays in a running battle, through the battle system's reward
// services: experience by the dungeon table's factor and reference level, bonds by
// its chances and the script's allowances, DP by the configuration, the boss
// families noted once per list; the doom endings; the run's condition causes; the
// periodic waves of floor objects and the floor's reinforcement rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/base/turn_records.h"
#include "battle/logic/defeat.h"
#include "battle/logic/periodic_spawns.h"
#include "battle/logic/services.h"
#include "battle/logic/turn_step.h"
#include "battle/logic/unit_outcome.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_service_install.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/record_layout.h"
#include "battle/unit/create.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "data/run_state.h"
#include "tests/battle/drawn_map.h"
#include "tests/battle/logic_fixture.h"
#include "tests/battle/null_presentation.h"

namespace quenlow::battle_testing {
namespace defeat_reward_services_test {

namespace bt = quenlow::battle;
using data_testing::RecordBytes;
using stratum::cell_t;

constexpr int32_t kFloor = 0x100, kBareFloor = 0x101, kDungeon = 0x25000001, kEnemy = 501, kBoss = 502;
// Floors whose id's third byte (the floor's kind) is 5 and 6.
constexpr int32_t kKindFiveFloor = 0x00050100, kKindSixFloor = 0x00060100;
constexpr int32_t kCompanion = 600, kSpawner = 0x24000090, kWaveTrap = 0x01000020;

// An enemy record with an experience base (float at 60).
std::string EnemyRecord(int32_t id, float experience, uint8_t byte71 = 0) {
    RecordBytes r(76);
    r.i32(0, id).i32(4, -1).i32(12, 1).i32(16, 1).f32(44, 40).f32(48, 5).f32(52, 5).f32(56, 5);
    r.f32(60, experience).u8(71, byte71);
    return r;
}
// The dungeon's table entry: bond chances 100 and 0 per chance set, bond points 3
// and 7, experience factor 2, reference level 2 for ordinary units and 9 for rank
// units up to floor 0x7FFF.
std::string DungeonEntry() {
    RecordBytes r(136);
    r.i32(0, kDungeon).f32(4, 100.0f).f32(8, 0.0f).u8(12, 3).u8(13, 7).f32(20, 2.0f);
    r.u32(24, (2u << 16) | 0x7FFFu).u32(48, (9u << 16) | 0x7FFFu);
    return r;
}
// A floor of the dungeon (or of a dungeon without an entry), its reinforcement rule
// at 74 to 77.
std::string FloorRecord(int32_t id, int32_t dungeon, int16_t period = 0, int8_t least = 0, int8_t most = 0) {
    RecordBytes r(168);
    r.i32(0, id).i32(4, 3).i32(8, dungeon).i16(74, period).put(76, least).put(77, most);
    return r;
}
// A kind-4 floor object drawn on every floor.
std::string WaveTrapRecord() {
    RecordBytes r(76);
    r.i32(0, kWaveTrap).i32(12, 4).i32(16, 1).i32(20, 1);
    return r;
}
// A drop-table row drawn on every floor at full weight.
std::string AlwaysDrawn(int32_t id) {
    return RecordBytes(32).i32(0, id).i16(16, 1).i16(18, 99).i16(20, 100).i16(22, 100);
}

class DefeatRewardServicesTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        WriteUnits({EnemyRecord(kEnemy, 10.0f), EnemyRecord(kBoss, 10.0f, 0x20), WaveTrapRecord()});
        Table("btMaze", 136, {DungeonEntry()});
        Table("btFloor", 168,
              {FloorRecord(kFloor, kDungeon, 3, 1, 2), FloorRecord(kBareFloor, 0x25000002),
               FloorRecord(kKindFiveFloor, kDungeon), FloorRecord(kKindSixFloor, kDungeon)});
        Table("btDifficulty", 124, {RecordBytes(124).f32(24, 2.0f)});
        Table("btPassive", 48, {Passive(kSpawner, 14, {2, 2, 3})});
        Table("btDropped", 32, {AlwaysDrawn(kWaveTrap)});
        WriteConfig({{180, 1}, {181, 50}, {47, 3}, {49, 3}, {51, 2.0}});
        bt::battle_services().make_presentation = [](bt::battle_system_t&) {
            return std::make_unique<NullPresentation>();
        };
        ASSERT_TRUE(bt::btl_initialize(false, true));
        bs = bt::battle_system();
        drawn = std::make_unique<stratum::floor_t>(
            ROGUE::floor_seed_t{1, 2, 3, 4}, nullptr, nullptr,
            DrawnMap{{"##########", "#11111111#", "#11111111#", "#11111111#", "##########"},
                     {RoomBlock(1, {})},
                     1,
                     {{0, 0, 1, 1}}});
        bs->floor = drawn.get();
        OnFloor(kFloor);
        player = bt::unit::create_player(*bs, UnitInfo(400), {1, 1}, 4);
        bs->active_player = player;
        bs->units.insert_or_assign(player->id, player);
    }
    void TearDown() override {
        bt::btl_release();
        bt::battle_services() = {};
        bt::logic::turn_services() = {};
        bt::logic::periodic_spawn_services() = {};
        LogicTest::TearDown();
    }
    void OnFloor(int32_t id) {
        bs->floor_info.floor_id = id;
        bs->floor_info.record = find_floorinf(id);
    }
    std::shared_ptr<bt::unit::enemy_unit_t> Enemy(int32_t race, uint32_t flags = bt::unit::kTypeEnemy) {
        auto enemy = bt::unit::create_enemy(*bs, UnitInfo(race), {4, 2}, 4, flags, 3);
        bs->units.insert_or_assign(enemy->id, enemy);
        return enemy;
    }
    int32_t WaveObjects() const {
        int32_t n = 0;
        for (const auto& entry : bs->lowers_index.entries)
            if (entry.object && entry.object->data_id() == kWaveTrap) ++n;
        return n;
    }

    bt::battle_system_t* bs = nullptr;
    std::unique_ptr<stratum::floor_t> drawn;
    std::shared_ptr<bt::unit::player_unit_t> player;
};

// The player's share is half the value times the dungeon's factor; a level-3 enemy
// one level over the reference level is worth its base plus one.
TEST_F(DefeatRewardServicesTest, ADefeatPaysExperienceAndBondsByTheDungeonsTable) {
    data::game_data().avalet.modify().insert(kCompanion);
    const auto defeat = [&] {
        const int32_t experience = data::get_pc_section().experience;
        const int32_t bond = data::get_vyriki(kCompanion);
        bt::act::order_list_t orders;
        bt::logic::handle_unit_defeat(orders, player.get(), *Enemy(kEnemy), 0, 0, nullptr, 0, false);
        return std::pair{data::get_pc_section().experience - experience, data::get_vyriki(kCompanion) - bond};
    };
    // (10 + 1) x 2 x 0.5; the first chance set always rolls, three points.
    EXPECT_EQ(defeat(), std::pair(11, 3));
    // The script's youriki allowance for common enemies off: no bond roll.
    bs->state.cancel_flags[4] = false;
    EXPECT_EQ(defeat(), std::pair(11, 0));
    // A dungeon without an entry in the table pays neither.
    bs->state.cancel_flags[4] = true;
    OnFloor(kBareFloor);
    EXPECT_EQ(defeat(), std::pair(0, 0));
    EXPECT_TRUE(data::game_data().kill.get().contains(kEnemy));
}

// The place where a monster fell (its centre cell less 2, and its facing) is kept for
// the script: a rank unit's on every floor, an ordinary one's on a floor of kind 5 only.
TEST_F(DefeatRewardServicesTest, AMonstersDeathPlaceIsKeptOnAFloorOfKindFiveOrForARankUnit) {
    const struct {
        int32_t floor;
        uint32_t flags;
        bool kept;
    } cases[] = {
        {kKindFiveFloor, bt::unit::kTypeEnemy, true},
        {kKindSixFloor, bt::unit::kTypeEnemy, false},
        {kFloor, bt::unit::kTypeEnemy, false},
        {kKindSixFloor, bt::unit::kTypeEnemy | bt::unit::kTypeRankEnemy, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.floor << " " << c.flags);
        OnFloor(c.floor);
        for (const int32_t i : {19, 20, 21}) data::set_ivalue(i, -1);
        auto enemy = bt::unit::create_enemy(*bs, UnitInfo(kEnemy), {6, 3}, 4, c.flags, 3);
        bs->units.insert_or_assign(enemy->id, enemy);
        enemy->set_dir(5);
        bt::act::order_list_t orders;
        bt::logic::handle_unit_defeat(orders, player.get(), *enemy, 0, 0, nullptr, 0, false);
        const std::vector<int32_t> place{data::get_ivalue(19), data::get_ivalue(20), data::get_ivalue(21)};
        const std::vector<int32_t> kept{4, 1, 5}, untouched{-1, -1, -1};
        EXPECT_EQ(place, c.kept ? kept : untouched);
    }
}

TEST_F(DefeatRewardServicesTest, DpRewardsScaleAndABossFamilyIsNotedOncePerList) {
    const auto& l = bt::logic::logic_services();
    // 3 x the difficulty's factor 2.
    EXPECT_EQ(l.dp_reward(47), 6);
    EXPECT_EQ(l.dp_reward(48), 2);  // unset: 1
    auto boss = Enemy(kBoss, bt::unit::kTypeEnemy | bt::unit::kTypeRankEnemy);
    auto second = Enemy(kBoss, bt::unit::kTypeEnemy | bt::unit::kTypeRankEnemy);
    bs->state.boss_list = {boss, second};
    // A living boss doubles (btConfig 51) all but a boss's own rewards.
    EXPECT_EQ(l.dp_reward(47), 12);
    EXPECT_EQ(l.dp_reward(49), 6);

    // The family counts as defeated once its last member falls, once per list.
    boss->set_hp(0.0, false);
    EXPECT_FALSE(l.is_marked_unit(0, *boss));
    second->set_hp(0.0, false);
    EXPECT_TRUE(l.is_marked_unit(0, *second));
    EXPECT_FALSE(l.is_marked_unit(0, *second));
    EXPECT_TRUE(l.is_marked_unit(1, *second));
    EXPECT_FALSE(l.is_marked_unit(0, *Enemy(kEnemy)));
}

// A doom that runs out withdraws the unit as the catalogue withdraws it: its line,
// the leave effect on its place, and for a companion the hiding of a withdrawn unit.
TEST_F(DefeatRewardServicesTest, ARunOutDoomWithdrawsTheUnit) {
    constexpr int32_t kDoom = 0x24000028;
    const int32_t experience = data::get_pc_section().experience;
    for (const bool companion : {false, true}) {
        std::shared_ptr<bt::unit::unit_t> unit;
        if (companion) {
            unit = bt::unit::create_valet(*bs, UnitInfo(kCompanion), {5, 2}, 4);
            bs->units.insert_or_assign(unit->id, unit);
        } else {
            unit = Enemy(kEnemy);
        }
        bt::act::order_list_t orders;
        bt::logic::apply_unit_outcome_to_order_list(orders, *unit, {kDoom}, {}, {}, player);
        EXPECT_FALSE(bs->units.contains(unit->id)) << companion;
        EXPECT_LT(unit->raw_hp(), 1.0);
        std::vector<std::string> lines;
        const bt::act::singly_od* leave = nullptr;
        const bt::act::dead_to_hide_t* hide = nullptr;
        for (const auto& order : orders) {
            if (const auto* line = dynamic_cast<const bt::act::log_t*>(order.get()))
                lines.push_back(line->text);
            if (const auto* effect = dynamic_cast<const bt::act::singly_od*>(order.get())) leave = effect;
            if (const auto* h = dynamic_cast<const bt::act::dead_to_hide_t*>(order.get())) hide = h;
        }
        ASSERT_EQ(lines.size(), 1u) << companion;
        EXPECT_EQ(lines[0].rfind(companion ? "T289|" : "T290|", 0), 0u) << lines[0];
        ASSERT_NE(leave, nullptr) << companion;
        EXPECT_EQ(leave->effect, 31);
        EXPECT_EQ(leave->subject, player->id);
        EXPECT_EQ(leave->targets, std::vector<int32_t>{unit->id});
        ASSERT_NE(hide, nullptr) << companion;
        EXPECT_EQ(hide->reason, 3) << companion;
    }
    // The enemy was withdrawn, not slain: no experience, but the bestiary knows it.
    EXPECT_EQ(data::get_pc_section().experience, experience);
    EXPECT_TRUE(data::game_data().kill.get().contains(kEnemy));
}

TEST_F(DefeatRewardServicesTest, TheConditionCausesAreKeptPerSlotInTheRunRecord) {
    const auto& l = bt::logic::logic_services();
    l.note_condition_cause(1, kEnemy, 4);
    EXPECT_EQ(l.condition_cause(1), (std::array<int32_t, 2>{kEnemy, 4}));
    EXPECT_EQ(l.condition_cause(0), (std::array<int32_t, 2>{0, 0}));
    l.note_condition_cause(0, kBoss, 0);
    EXPECT_EQ(l.condition_cause(0), (std::array<int32_t, 2>{kBoss, 0}));
    EXPECT_EQ(l.condition_cause(1), (std::array<int32_t, 2>{kEnemy, 4}));
    // The cause and the run's mutant count are kept apart.
    EXPECT_EQ(data::get_dungeon_section().get().mutant_count, 0);
    data::get_dungeon_section().modify().mutant_count = 7;
    EXPECT_EQ(l.condition_cause(1), (std::array<int32_t, 2>{kEnemy, 4}));
    // And both come back from the saved run.
    const std::vector<uint8_t> saved = data::get_dungeon_section().stored_bytes();
    data::get_dungeon_section().modify() = data::dungeon_record_t{};
    data::get_dungeon_section().assign_bytes(saved.data(), saved.data() + saved.size());
    EXPECT_EQ(l.condition_cause(1), (std::array<int32_t, 2>{kEnemy, 4}));
    EXPECT_EQ(data::get_dungeon_section().get().mutant_count, 7);
}

// Interval 2, waves of 2, at most 3 kind-4 objects: the first due start schedules,
// the next brings 2, the next 1; losing the passive clears the schedule.
TEST_F(DefeatRewardServicesTest, TheKindFourteenPassiveBringsWavesOfFloorObjects) {
    player->grant_passive(kSpawner, 1.0);
    const auto& spawns = bt::logic::periodic_spawn_services();
    struct step_t {
        uint32_t advances;
        int32_t objects;
        int32_t next;
    };
    for (const step_t& step : {step_t{0, 0, 2}, step_t{1, 0, 2}, step_t{2, 2, 4}, step_t{4, 3, 6}}) {
        bs->condition_advance_count = step.advances;
        bt::act::order_list_t orders;
        bt::logic::spawn_periodic_objects(*player, orders, nullptr);
        EXPECT_EQ(WaveObjects(), step.objects) << step.advances;
        EXPECT_EQ(spawns.next_spawn_turn(), step.next) << step.advances;
    }
    player->remove_passive(kSpawner);
    bt::act::order_list_t orders;
    bt::logic::spawn_periodic_objects(*player, orders, nullptr);
    EXPECT_EQ(spawns.next_spawn_turn(), 0);
}

TEST_F(DefeatRewardServicesTest, TheFloorRecordGivesTheReinforcementRule) {
    bt::note_floor_reinforcement(*bs);
    ASSERT_TRUE(bs->floor_reinforcement.has_value());
    EXPECT_EQ(bs->reinforcement_enabled, 1);
    EXPECT_EQ(bs->floor_reinforcement->period, 3);
    EXPECT_EQ(bs->floor_reinforcement->min, 1);
    EXPECT_EQ(bs->floor_reinforcement->max, 2);
    OnFloor(kBareFloor);
    bt::note_floor_reinforcement(*bs);
    EXPECT_EQ(bs->reinforcement_enabled, 0);
}

// The sample game's own data: a slime on the first floor pays experience and DP,
// bonds have room to grow, and the floor brings reinforcements.
class SampleDefeatTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        const std::filesystem::path data = std::filesystem::path(QUENLOW_SAMPLE_GAME) / "data";
        ASSERT_TRUE(std::filesystem::is_directory(data)) << data;
        for (const auto& entry : std::filesystem::directory_iterator(data)) {
            std::ifstream in(entry.path(), std::ios::binary);
            WriteData(entry.path().stem().string(),
                      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        reset_record_tables();
        btConfig.reset();
        bt::battle_services().make_presentation = [](bt::battle_system_t&) {
            return std::make_unique<NullPresentation>();
        };
        ASSERT_TRUE(bt::btl_initialize(false, true));
        bs = bt::battle_system();
        bs->floor_info.floor_id = kFloor;
        bs->floor_info.record = find_floorinf(kFloor);
        player = bt::unit::create_player(*bs, UnitInfo(400), {1, 1}, 4);
        bs->active_player = player;
        bs->units.insert_or_assign(player->id, player);
    }
    void TearDown() override {
        bt::btl_release();
        bt::battle_services() = {};
        bt::logic::turn_services() = {};
        bt::logic::periodic_spawn_services() = {};
        LogicTest::TearDown();
    }

    bt::battle_system_t* bs = nullptr;
    std::shared_ptr<bt::unit::player_unit_t> player;
};

TEST_F(SampleDefeatTest, ASlimeOnTheFirstFloorPaysExperienceAndDp) {
    const auto& l = bt::logic::logic_services();
    EXPECT_EQ(l.floor_experience_factor(), 1.0);
    EXPECT_EQ(l.floor_reference_level(false), 1);
    EXPECT_EQ(l.dp_reward(47), 1);
    EXPECT_GT(data::youriki_value_limit(), 0);

    auto slime = bt::unit::create_enemy(*bs, UnitInfo(500), {3, 1}, 4, bt::unit::kTypeEnemy, 1);
    bs->units.insert_or_assign(slime->id, slime);
    const int32_t experience = data::get_pc_section().experience;
    bt::act::order_list_t orders;
    bt::logic::handle_unit_defeat(orders, player.get(), *slime, 0, 0, nullptr, 0, false);
    // Its base 4 plus one, half of it to the heroine.
    EXPECT_EQ(data::get_pc_section().experience - experience, 2);

    bt::note_floor_reinforcement(*bs);
    EXPECT_EQ(bs->reinforcement_enabled, 1);
    EXPECT_EQ(bs->floor_reinforcement->period, 25);
}

}  // namespace defeat_reward_services_test
}  // namespace quenlow::battle_testing
