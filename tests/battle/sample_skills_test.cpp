// The sample game's skills, conditions and passives as the battle reads them: the
// tables and the range document built into the sample game folder are loaded through
// the real record tables and range table, and its units use their skills through the
// real executor and actions, or choose them through the decision making.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/act/emission.h"
#include "battle/act/motion_parts.h"
#include "battle/act/motion_table.h"
#include "battle/act_build/usability.h"
#include "battle/actors/actor_record.h"
#include "battle/ai/ai_services.h"
#include "battle/ai/ai_use.h"
#include "battle/ai/range_service.h"
#include "battle/ai/skill_choice.h"
#include "battle/ai/usability.h"
#include "battle/logic/defeat.h"
#include "battle/logic/player_commands.h"
#include "battle/logic/warp_follow.h"
#include "battle/unit/create.h"
#include "data/levels.h"
#include "data/record_tables.h"
#include "tests/battle/action_fixture.h"
#include "tests/battle/catalogue_fixture.h"

namespace quenlow::battle_testing {
namespace sample_skills_test {

namespace bl = battle::logic;
namespace fs = std::filesystem;

constexpr int32_t kAttack = 0x10000010, kThrust = 0x10000050, kFirstAid = 0x10000051, kWhirlwind = 0x10000052,
                  kMendingSong = 0x10000060, kPoisonOoze = 0x10000070, kDrowsyScreech = 0x10000071,
                  kHeavyBlow = 0x10000072, kArrowShot = 0x10000073, kRockSlam = 0x10000074,
                  kBlast = 0x10000075, kFireStorm = 0x10000076, kDrainingBite = 0x10000077,
                  kKnifeFlurry = 0x10000078, kLimeBomb = 0x10000079, kHerb = 0x06000001,
                  kDarkMagic = 0x1000007A, kThunderTrap = 0x01000012, kTalisman = 0x100000AC,
                  kHurledSpear = 0x100000AD, kFireball = 0x1000007B, kWindCut = 0x1000007C;
constexpr int32_t kIceberg = 0x100000E0;
constexpr int32_t kPoison = 0x24000001, kSleep = 0x24000002;
constexpr int32_t kSlime = 500, kBat = 501, kGoblin = 502, kArcher = 503, kGolem = 504, kChief = 505,
                  kSpirit = 506, kFireSpirit = 507, kSleepMist = 0x01000010;
constexpr int32_t kEast = 2, kWest = 6;

class SampleSkillsTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // Every file the sample game's data build made, in place of the fixture's.
        const fs::path data = fs::path(QUENLOW_SAMPLE_GAME) / "data";
        ASSERT_TRUE(fs::is_directory(data)) << data;
        for (const auto& entry : fs::directory_iterator(data)) {
            std::ifstream in(entry.path(), std::ios::binary);
            WriteData(entry.path().stem().string(),
                      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        reset_record_tables();
        bl::drop_range_table();
        bl::install_range_service();
        DrawFloor({"###########", "#111111111#", "#111111111#", "#111111111#", "#111111111#", "#111111111#",
                   "###########"});
    }
    void TearDown() override {
        bl::ai_services() = {};
        CatalogueTest::TearDown();
    }
    std::shared_ptr<battle::unit::enemy_unit_t> Foe(int32_t race, stratum::cell_t cell, int32_t dir = kWest) {
        auto foe = Enemy(cell, 1, battle::unit::kTypeEnemy, race);
        foe->set_dir(dir);
        return foe;
    }
    // One use as a turn makes it (with its use line), played on a recording facade:
    // the voice lines spoken, "race:kind" each.
    std::vector<std::string> Spoken(battle::unit::unit_t& user, int32_t skill) {
        battle::act::install_act_emitters();
        orders.clear();
        battle::logic::skill_use_t use(find_skillinf_by_value(skill), 0, {}, 0);
        const battle::logic::skill_use_flags_t none;
        bl::execute_skill(orders, nullptr, user, 0, use, &none, 1, 0, nullptr, 0x03, nullptr, nullptr,
                          nullptr, 0, 0);
        ActionFacade facade;
        battle::act::emit_orders(facade, orders);
        facade.RunAll();
        std::vector<std::string> spoken;
        for (const std::string& line : facade.lines())
            if (const auto at = line.find(" speak "); at != std::string::npos)
                spoken.push_back(line.substr(at + 7));
        std::sort(spoken.begin(), spoken.end());
        return spoken;
    }
    // Uses the skill until the condition holds on the target (its chance is below
    // one); the number of uses it took, 0 when it never held.
    int UseUntil(battle::unit::unit_t& user, int32_t skill, const battle::unit::unit_t& target,
                 int32_t condition) {
        for (int n = 1; n <= 40; ++n) {
            Use(user, skill);
            if (target.has_passive(condition)) return n;
        }
        return 0;
    }
};

TEST_F(SampleSkillsTest, EverySkillOfEveryUnitHasItsRecordsAndARange) {
    for (const int32_t unit :
         {400, 600, kSlime, kBat, kGoblin, kArcher, kGolem, kChief, kSpirit, kFireSpirit}) {
        const info::masterinf_t* master = btMaster.find(unit);
        ASSERT_NE(master, nullptr) << unit;
        // The first entry is the unit's normal attack, a reserve blow at foes.
        EXPECT_EQ(master->entry(0).skill_id(), kAttack) << unit;
        for (int i = 0; i < info::masterinf_t::kEntryCount; ++i) {
            const int32_t id = master->entry(i).skill_id();
            if (id == 0) continue;
            const info::skillinf_t* skill = find_skillinf_by_value(id);
            ASSERT_NE(skill, nullptr) << std::hex << id;
            EXPECT_NE(bl::find_range({skill->read_i32(12), {}, false}, 1), nullptr) << std::hex << id;
        }
    }
    // Every skill has a motion naming the animation its user plays.
    const std::string motions = sandbox.ReadFile("program/data/btMotion.dat");
    battle::act::motion_table_t table;
    battle::act::read_motion_bytes(table, reinterpret_cast<const uint8_t*>(motions.data()), motions.size());
    std::map<int32_t, std::vector<int32_t>> numbers;
    for (const int32_t skill :
         {kAttack,        kThrust,      kFirstAid,  kWhirlwind, kMendingSong, kPoisonOoze,
          kDrowsyScreech, kHeavyBlow,   kArrowShot, kRockSlam,  kBlast,       kFireStorm,
          kDrainingBite,  kKnifeFlurry, kLimeBomb,  kHerb,      kDarkMagic,   kThunderTrap,
          kTalisman,      kHurledSpear, kFireball,  kWindCut,   kIceberg}) {
        const battle::act::motion_t* motion = battle::act::find_motion(table, skill, 0);
        ASSERT_NE(motion, nullptr) << std::hex << skill;
        EXPECT_FALSE(motion->name.empty());
        EXPECT_GT(motion->end_time, 0.0);
        // The effects it plays are effect orders of the table.
        for (const auto& [group, times] : motion->channels[0])
            for (const auto& [time, parts] : times)
                for (const auto& part : parts) {
                    if (const auto* effect = dynamic_cast<const battle::act::effect_t*>(part.get())) {
                        const auto* order = btEffect.find(effect->effect_id);
                        ASSERT_NE(order, nullptr) << std::hex << skill;
                        numbers[skill].push_back(order->effect_id());
                    }
                }
    }

    // The thrust opens with Aya's cut-in and lands with a thrust impact, the goblin's
    // blow knocks up, the golem's slam raises a rock out of the ground.
    EXPECT_EQ(numbers[kThrust], (std::vector<int32_t>{555, 191}));
    EXPECT_EQ(numbers[kHeavyBlow], std::vector<int32_t>{131});
    EXPECT_EQ(numbers[kRockSlam], std::vector<int32_t>{409});
    // The slime's ooze poisons with a cloud, the bat's screech whirls a wind spiral, the
    // goblin chief throws explosions, fire storms and lime bombs.
    EXPECT_EQ(numbers[kPoisonOoze], std::vector<int32_t>{34});
    EXPECT_EQ(numbers[kDrowsyScreech], std::vector<int32_t>{35});
    EXPECT_EQ(numbers[kBlast], std::vector<int32_t>{77});
    EXPECT_EQ(numbers[kFireStorm], std::vector<int32_t>{567});
    EXPECT_EQ(numbers[kLimeBomb], std::vector<int32_t>{211});
    // The bat drains its foe; Ruri's song sheds leaves on those it mends, rises in an
    // upper burst and sends up five notes; the chief cuts a flurry.
    EXPECT_EQ(numbers[kDrainingBite], std::vector<int32_t>{72});
    EXPECT_EQ(numbers[kMendingSong], (std::vector<int32_t>{392, 41, 598, 598, 598, 598, 598}));
    EXPECT_EQ(numbers[kKnifeFlurry], std::vector<int32_t>{66});
    // The cave spirit opens a black hole on its foes; the thunder trap strikes a field.
    EXPECT_EQ(numbers[kDarkMagic], std::vector<int32_t>{345});
    EXPECT_EQ(numbers[kThunderTrap], std::vector<int32_t>{51});
    // Ruri throws a talisman card, the chief hurls a spear.
    EXPECT_EQ(numbers[kTalisman], std::vector<int32_t>{450});
    EXPECT_EQ(numbers[kHurledSpear], std::vector<int32_t>{436});
    // The chief's iceberg rises under its foe.
    EXPECT_EQ(numbers[kIceberg], std::vector<int32_t>{425});
    // The fire spirit throws the red fireball (654's fire scheme: effect orders pass no
    // element), Aya a wind cut.
    EXPECT_EQ(numbers[kFireball], std::vector<int32_t>{78});
    EXPECT_EQ(numbers[kWindCut], std::vector<int32_t>{63});
    const info::masterinf_t* aya_skills = btMaster.find(400);
    ASSERT_NE(aya_skills, nullptr);
    EXPECT_EQ(aya_skills->entry(4).skill_id(), kWindCut);

    auto aya = Player({2, 3});
    EXPECT_EQ(aya->normal_attack().skill_id, kAttack);
    EXPECT_TRUE(bl::is_reserve_skill(*aya->normal_attack().skill));
}

// The level table holds each level's experience threshold and, as a double before it,
// the bonus of a defeat by level difference: a slime three levels over the floor's
// reference level is worth ceil(3 x 4 x 0.04 + 4 + 4) = 9.
TEST_F(SampleSkillsTest, TheLevelTableGivesThresholdsAndTheDefeatBonus) {
    EXPECT_EQ(level_exp_threshold(2), 10);
    EXPECT_EQ(level_exp_threshold(10), 450);
    bl::logic_services().floor_reference_level = [](bool) { return 1; };
    const auto slime = Enemy({5, 3}, 4, battle::unit::kTypeEnemy, kSlime);
    EXPECT_DOUBLE_EQ(bl::enemy_experience_value(*slime), 9.0);
}

TEST_F(SampleSkillsTest, TheHeroinesThrustHitsEveryFoeInLineAndHerAttackTheOneInFront) {
    auto aya = Player({2, 3});
    aya->set_dir(kEast);
    auto slime = Foe(kSlime, {3, 3});
    auto goblin = Foe(kGoblin, {5, 3});
    auto bat = Foe(kBat, {2, 4});
    const double slime_hp = slime->raw_hp(), goblin_hp = goblin->raw_hp(), bat_hp = bat->raw_hp();

    ASSERT_NE(Use(*aya, kThrust), nullptr);
    EXPECT_LT(slime->raw_hp(), slime_hp);
    EXPECT_LT(goblin->raw_hp(), goblin_hp);
    EXPECT_EQ(bat->raw_hp(), bat_hp);

    const double goblin_after = goblin->raw_hp();
    for (int i = 0; i < 3 && slime->raw_hp() >= 1.0; ++i) Use(*aya, kAttack);
    EXPECT_LT(slime->raw_hp(), slime_hp);
    EXPECT_EQ(goblin->raw_hp(), goblin_after);
    EXPECT_EQ(bat->raw_hp(), bat_hp);
}

// The arrow flies four cells and stops in the first foe on its way.
TEST_F(SampleSkillsTest, TheArchersArrowHitsTheFirstFoeInLineFromAfar) {
    auto archer = Foe(kArcher, {6, 3});
    auto aya = Player({2, 3});
    aya->set_hp(20.0, true);
    for (int i = 0; i < 6 && aya->raw_hp() >= 20.0; ++i) ASSERT_NE(Use(*archer, kArrowShot), nullptr);
    EXPECT_LT(aya->raw_hp(), 20.0);

    auto ruri = Valet({4, 3});
    ruri->set_hp(20.0, true);
    const double aya_hp = aya->raw_hp();
    for (int i = 0; i < 6 && ruri->raw_hp() >= 20.0; ++i) ASSERT_NE(Use(*archer, kArrowShot), nullptr);
    EXPECT_LT(ruri->raw_hp(), 20.0);
    EXPECT_EQ(aya->raw_hp(), aya_hp);

    // A goblin in the way stops the arrow, and the archer does not shoot its own.
    auto goblin = Foe(kGoblin, {5, 3});
    const double ruri_hp = ruri->raw_hp(), goblin_hp = goblin->raw_hp();
    for (int i = 0; i < 6; ++i) Use(*archer, kArrowShot);
    EXPECT_EQ(ruri->raw_hp(), ruri_hp);
    EXPECT_EQ(goblin->raw_hp(), goblin_hp);
}

// The fire spirit's fireball and Aya's wind cut fly to a foe four cells away.
TEST_F(SampleSkillsTest, TheFireballAndTheWindCutHitFromFourCellsAway) {
    auto spirit = Foe(kFireSpirit, {6, 3});
    spirit->set_dir(kWest);
    auto aya = Player({2, 3});
    aya->set_dir(kEast);
    aya->set_hp(20.0, true);
    for (int i = 0; i < 6 && aya->raw_hp() >= 20.0; ++i) ASSERT_NE(Use(*spirit, kFireball), nullptr);
    EXPECT_LT(aya->raw_hp(), 20.0);
    const double spirit_hp = spirit->raw_hp();
    for (int i = 0; i < 6 && spirit->raw_hp() >= spirit_hp; ++i) ASSERT_NE(Use(*aya, kWindCut), nullptr);
    EXPECT_LT(spirit->raw_hp(), spirit_hp);
}

TEST_F(SampleSkillsTest, TheWhirlwindHitsTheFoesAroundAndFirstAidHealsOnlyTheHeroine) {
    auto aya = Player({3, 3});
    auto ruri = Valet({3, 2});
    auto slime = Foe(kSlime, {4, 4});
    auto bat = Foe(kBat, {2, 3});
    auto goblin = Foe(kGoblin, {6, 3});
    const double ruri_full = ruri->raw_hp();
    const double slime_hp = slime->raw_hp(), bat_hp = bat->raw_hp(), goblin_hp = goblin->raw_hp();

    Use(*aya, kWhirlwind);
    EXPECT_LT(slime->raw_hp(), slime_hp);
    EXPECT_LT(bat->raw_hp(), bat_hp);
    EXPECT_EQ(goblin->raw_hp(), goblin_hp);
    EXPECT_EQ(ruri->raw_hp(), ruri_full);

    aya->set_hp(5.0, true);
    ruri->set_hp(5.0, true);
    Use(*aya, kFirstAid);
    EXPECT_GT(aya->raw_hp(), 5.0);
    EXPECT_LE(aya->raw_hp(), aya->max_hp());
    EXPECT_EQ(ruri->raw_hp(), 5.0);
}

TEST_F(SampleSkillsTest, TheMendingSongHealsTheCompanionAndTheHeroineBesideHer) {
    auto aya = Player({3, 3});
    auto ruri = Valet({4, 3});
    auto slime = Foe(kSlime, {5, 3});
    aya->set_hp(4.0, true);
    ruri->set_hp(4.0, true);
    slime->set_hp(4.0, true);
    Use(*ruri, kMendingSong);
    EXPECT_GT(aya->raw_hp(), 4.0);
    EXPECT_GT(ruri->raw_hp(), 4.0);
    EXPECT_EQ(slime->raw_hp(), 4.0);
}

TEST_F(SampleSkillsTest, TheSlimePoisonsAndTheBatAndTheTrapPutToSleep) {
    auto aya = Player({3, 3});
    auto slime = Foe(kSlime, {4, 3});
    ASSERT_GT(UseUntil(*slime, kPoisonOoze, *aya, kPoison), 0);
    // The poison is a passive that costs HP every turn.
    EXPECT_TRUE(aya->has_passive_effect(22));
    EXPECT_EQ(bl::action_block_code(*aya), 0);

    auto bat = Foe(kBat, {3, 4}, 0);
    aya->set_hp(aya->max_hp(), true);
    ASSERT_GT(UseUntil(*bat, kDrowsyScreech, *aya, kSleep), 0);
    // Asleep, the heroine cannot act (the sleep code of the action block).
    EXPECT_EQ(bl::action_block_code(*aya), 4);
    EXPECT_FALSE(bl::can_act(*aya));

    // Whoever steps on the sleep mist is its user and its target.
    system.units.erase(aya->id);
    system.active_player.reset();
    aya.reset();
    auto sleeper = Player({6, 3});
    int uses = 0;
    for (; uses < 20 && !sleeper->has_passive(kSleep); ++uses)
        bl::execute_source_use(orders, *sleeper, 77, find_unitinf(kSleepMist),
                               find_skillinf_by_value(kSleepMist), 1);
    EXPECT_TRUE(sleeper->has_passive(kSleep));

    // The thunder trap jolts whoever steps on it.
    const double hp = sleeper->raw_hp();
    bl::execute_source_use(orders, *sleeper, 78, find_unitinf(kThunderTrap),
                           find_skillinf_by_value(kThunderTrap), 1);
    EXPECT_LT(sleeper->raw_hp(), hp);
}

// Eating the herb heals; a sleeper carries the blue pulses, and the stairs the resident
// aura whose effect is the flower light.
TEST_F(SampleSkillsTest, TheHerbHealsASleeperPulsesAndTheStairsWearAFlowerLight) {
    auto aya = Player({3, 3});
    aya->set_hp(5.0, true);
    Use(*aya, kHerb);
    EXPECT_GT(aya->raw_hp(), 5.0);

    auto bat = Foe(kBat, {3, 4}, 0);
    ASSERT_GT(UseUntil(*bat, kDrowsyScreech, *aya, kSleep), 0);
    const auto marks = aya->passive_condition_marks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].id, 7);  // the blue pulse aura's code

    const Interface::actorinf_t* stairs = Interface::find_actorinf(0x01000011);
    ASSERT_NE(stairs, nullptr);
    EXPECT_EQ(stairs->raw[92] & Interface::kAuraFour, Interface::kAuraFour);
    const Interface::singlyinf_t* aura = btSingly.find(38);  // code 4's record
    ASSERT_NE(aura, nullptr);
    EXPECT_EQ(aura->effect_id(), 402);
}

TEST_F(SampleSkillsTest, TheBatSleepsThroughTheMist) {
    // The bat's race passive makes it immune to sleep.
    auto bat = Foe(kBat, {3, 4});
    for (int i = 0; i < 20; ++i)
        bl::execute_source_use(orders, *bat, 77, find_unitinf(kSleepMist), find_skillinf_by_value(kSleepMist),
                               1);
    EXPECT_FALSE(bat->has_passive(kSleep));
}

// The decision making with a recording executor: the enemies and the companion
// choose their own skills as well as their normal attack.
TEST_F(SampleSkillsTest, EnemiesAndTheCompanionChooseTheirSkills) {
    std::vector<int32_t> used;
    bl::ai_services().execute_skill = [&](const bl::ai_use_request_t& r) {
        used.push_back(r.use->skill_record->skill_id());
        return 1;
    };
    bl::ai_services().target_usability = battle::act_build::ai_action_usable;
    auto aya = Player({3, 3});
    auto choose = [&](battle::unit::unit_t& unit) {
        bl::warpable_t fresh;
        return bl::choose_action(orders, nullptr, unit, aya.get(), 0, fresh, false, 2);
    };
    const std::map<int32_t, std::set<int32_t>> own_skills{
        {kSlime, {kAttack, kPoisonOoze}},   {kBat, {kAttack, kDrowsyScreech, kDrainingBite}},
        {kGoblin, {kAttack, kHeavyBlow}},   {kArcher, {kAttack, kArrowShot}},
        {kGolem, {kAttack, kRockSlam}},     {kSpirit, {kAttack, kDarkMagic}},
        {kFireSpirit, {kAttack, kFireball}}};
    for (const auto& [race, skills] : own_skills) {
        auto foe = Foe(race, {4, 3});
        used.clear();
        for (int i = 0; i < 80; ++i) EXPECT_EQ(choose(*foe), 1) << race;
        const std::set<int32_t> chosen(used.begin(), used.end());
        EXPECT_EQ(chosen, skills) << race;
        system.units.erase(foe->id);
    }
    // The goblin chief uses all six of its skills beside its attack.
    {
        auto chief = Foe(kChief, {4, 3});
        used.clear();
        for (int i = 0; i < 120; ++i) EXPECT_EQ(choose(*chief), 1);
        const std::set<int32_t> chosen(used.begin(), used.end());
        EXPECT_EQ(chosen, (std::set<int32_t>{kAttack, kBlast, kFireStorm, kKnifeFlurry, kLimeBomb,
                                             kHurledSpear, kIceberg}));
        system.units.erase(chief->id);
    }

    // With a foe in reach, Ruri sings for a hurt heroine beside her, never for a
    // healthy one.
    auto ruri = Valet({3, 4});
    auto slime = Foe(kSlime, {4, 5});
    used.clear();
    for (int i = 0; i < 20; ++i) choose(*ruri);
    EXPECT_EQ(std::count(used.begin(), used.end(), kMendingSong), 0);
    aya->set_hp(3.0, true);
    for (int i = 0; i < 20; ++i) choose(*ruri);
    EXPECT_GT(std::count(used.begin(), used.end(), kMendingSong), 0);
}

// The units that speak (the heroine 400, her companion 600) voice what the logic
// noted for them when the use is shown: a hit, a defeat, a condition caught.
TEST_F(SampleSkillsTest, HitsDefeatsAndConditionsReachTheVoiceLines) {
    auto aya = Player({3, 3});
    aya->set_dir(kEast);
    auto ruri = Valet({3, 4});
    auto goblin = Foe(kGoblin, {4, 3});
    auto slime = Foe(kSlime, {4, 4});
    // A use that misses says nothing: try again until the target was hurt.
    const auto hurt = [&](battle::unit::unit_t& user, int32_t skill, battle::unit::unit_t& target,
                          double hp) {
        std::vector<std::string> spoken;
        for (int i = 0; i < 20; ++i) {
            target.set_hp(hp, true);
            spoken = Spoken(user, skill);
            if (target.raw_hp() < hp) break;
        }
        EXPECT_LT(target.raw_hp(), hp);
        return spoken;
    };
    EXPECT_EQ(hurt(*goblin, kAttack, *aya, aya->max_hp()), std::vector<std::string>{"400:12"});
    // A foe has no voice.
    EXPECT_EQ(hurt(*aya, kAttack, *goblin, goblin->max_hp()), std::vector<std::string>{});

    // The poison caught is the one condition line, spoken beside the hit.
    std::vector<std::string> spoken;
    for (int i = 0; i < 40 && !ruri->has_passive(kPoison); ++i) {
        ruri->set_hp(ruri->max_hp(), true);
        spoken = Spoken(*slime, kPoisonOoze);
    }
    ASSERT_TRUE(ruri->has_passive(kPoison));
    EXPECT_EQ(spoken, (std::vector<std::string>{"600:12", "600:18"}));

    EXPECT_EQ(hurt(*goblin, kAttack, *aya, 1.0), (std::vector<std::string>{"400:12", "400:17"}));
}

}  // namespace sample_skills_test
}  // namespace quenlow::battle_testing
