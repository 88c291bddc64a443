// The usability tests: block codes, restriction passives by category, the record
// switches and the player's MP, DP and companion rules.
#include "battle/ai/usability.h"

#include <gtest/gtest.h>

#include "battle/ai/ai_services.h"
#include "battle/unit/hold.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace usability_test {

using battle::logic::ai_services;

constexpr int32_t kForbid = 0x24000100;        // restriction bits from its parameter
constexpr int32_t kForbidAct = 0x24000101;     // restriction bit 1
constexpr int32_t kHalt = 0x24000102;          // effect kind 54
constexpr int32_t kSwitch = 0x24000103;        // effect kind 40
constexpr int32_t kBlockedSkill = 0x24000028;  // on a companion: no skills

// Flag bits count from byte 80, lowest bit first: bit 42 lands in byte 85 as 0x04, since 42 / 8 is
// 5 and 42 % 8 is 2. Unset fields stay zero, so a case differs from a plain record only in what it
// writes.
info::skillinf_t Record(int32_t type, std::initializer_list<int> flag_bits, int32_t id = 0x10000001) {
    info::skillinf_t r{};
    r.write_i32(0, id);
    r.write_i32(28, type);
    for (int bit : flag_bits) r.raw[80 + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
    return r;
}

class UsabilityTest : public LogicTest {
protected:
    // forbid_bits becomes kForbid's parameter, so each test chooses the categories that passive
    // closes. The two condition passives and kBlockedSkill share kind 999, so the kind cannot tell
    // them apart. Unit record 502 carries kInertFlag and serves as the statue.
    void SetUpPassives(int32_t forbid_bits) {
        Table("btPassive", 48,
              {Passive(kForbid, 25, {forbid_bits}), Passive(kForbidAct, 25, {0x2}), Passive(kHalt, 54),
               Passive(kSwitch, 40), Passive(0x24000002, 999), Passive(0x24000004, 999),
               Passive(kBlockedSkill, 999)});
        WriteUnits({BattleUnitRecord(502, {10, 1, 1, 1}, battle::unit::kInertFlag)});
    }
    void TearDown() override {
        // The services outlive a test, and the companion test installs a lambda that captures a
        // local by reference. They are dropped here so that no later test can call it after that
        // local is gone.
        ai_services() = {};
        LogicTest::TearDown();
    }
};

TEST_F(UsabilityTest, BlockCodesAndRestrictionCoverage) {
    SetUpPassives(0x0F38);
    auto enemy = Enemy();
    using namespace battle::logic;
    EXPECT_TRUE(has_allowed_action(*enemy));
    EXPECT_TRUE(may_use_items(*enemy));
    enemy->grant_passive(0x24000002, 1);
    enemy->grant_passive(0x24000004, 1);
    EXPECT_EQ(action_block_code(*enemy), 0);  // conditions without the kind-54 passive
    enemy->remove_passive(0x24000002);
    enemy->remove_passive(0x24000004);

    // Every category but acting itself forbidden.
    enemy->grant_passive(kForbid, 1);
    // 0x0F38 sets bits 3, 4, 5, 8, 9, 10 and 11 and leaves bit 1 clear. The unit has no action
    // left to choose, yet can_act holds and the block code is 0 until kForbidAct adds bit 1.
    EXPECT_FALSE(has_allowed_action(*enemy));
    EXPECT_FALSE(may_use_items(*enemy));
    EXPECT_TRUE(can_act(*enemy));
    EXPECT_EQ(action_block_code_ex(*enemy), 0);
    enemy->grant_passive(kForbidAct, 1);
    EXPECT_FALSE(can_act(*enemy));
    EXPECT_EQ(action_block_code_ex(*enemy), 6);
    enemy->remove_passive(kForbid);
    enemy->remove_passive(kForbidAct);

    const struct {
        bool c4, c2;
        int32_t code;
    } halts[] = {{false, false, 2}, {true, false, 3}, {false, true, 4}, {true, true, 5}};
    enemy->grant_passive(kHalt, 1);
    // The code is 2, plus 1 for c4, plus 2 for c2, so both together give 5. kHalt stays on for the
    // whole loop, while the conditions are removed after each row so that none carries over.
    for (const auto& h : halts) {
        if (h.c4) enemy->grant_passive(0x24000004, 1);
        if (h.c2) enemy->grant_passive(0x24000002, 1);
        EXPECT_EQ(action_block_code(*enemy), h.code);
        EXPECT_FALSE(can_act(*enemy));
        EXPECT_FALSE(has_allowed_action(*enemy));
        enemy->remove_passive(0x24000004);
        enemy->remove_passive(0x24000002);
    }
    enemy->remove_passive(kHalt);

    // The time stop freezes the other side only; an inert unit never acts.
    ai_services().time_stopped = [] { return true; };
    auto player = Player();
    EXPECT_EQ(action_block_code(*enemy), 6);
    EXPECT_EQ(action_block_code(*player), 0);
    // The freeze is lifted first, so the statue's code 1 comes from its own unit record and not
    // from the time stop, which gives 6.
    ai_services().time_stopped = nullptr;
    auto statue = Enemy({9, 9}, 1, battle::unit::kTypeEnemy, 502);
    EXPECT_EQ(action_block_code(*statue), 1);
    EXPECT_FALSE(can_act(*statue));
    // Hugging or held units do not act.
    auto valet = Valet();
    battle::unit::begin_hold(valet, enemy);
    EXPECT_FALSE(can_act(*valet));
    EXPECT_FALSE(can_act(*enemy));
}

TEST_F(UsabilityTest, RecordsRefusedByCategoryAndSwitches) {
    // Bits 3, 4, 5, 7, 8 and 10; nothing else.
    SetUpPassives(0x05B8);
    {
        // These two records differ only in their ID and in the class at offset 8. The cases with
        // bit 42 use these IDs as the skill's own ID, and only the one of class 0x21000061 is
        // refused.
        RecordBytes r(76);
        r.i32(0, 0x21000500).i32(8, 0x21000061).i32(12, 6);
        RecordBytes other(76);
        other.i32(0, 0x21000501).i32(8, 0x21000060).i32(12, 6);
        WriteUnits({r, other});
    }
    Table("btCondition", 54, {[] {
              // A skill names its condition at offset 32. The one naming this row, whose byte 51
              // is set, is refused; ID 0x24000301 has no row here and is allowed.
              RecordBytes c(54);
              c.i32(0, 0x24000300).u8(51, 0x01);
              return std::string(c);
          }()});
    auto enemy = Enemy();
    enemy->grant_passive(kForbid, 1);
    auto condition = [](int32_t id) {
        info::skillinf_t r = Record(4, {});
        r.write_i32(32, id);
        return r;
    };
    // The two type 8 records keep their amounts at different offsets: 5 at offset 36 is allowed,
    // -5 at offset 40 is refused.
    info::skillinf_t heal = Record(8, {});
    heal.write_i32(36, 5);
    info::skillinf_t drain = Record(8, {});
    drain.write_i32(40, -5);
    // The cases run without the kind-40 passive, at full HP and outside a hold, so bits 22, 47, 48
    // and 58 are first seen in that state. Bit 47 needs the kind-40 passive and bit 48 needs its
    // absence, so a record with both is refused either way.
    const struct {
        const char* what;
        info::skillinf_t record;
        bool allowed;
    } cases[] = {
        {"plain", Record(3, {}), true},
        {"bit 39", Record(3, {39}), false},
        {"bit 40", Record(3, {40}), false},
        {"bit 43", Record(3, {43}), false},
        {"bit 41", Record(3, {41}), true},
        {"attack", Record(2, {}), false},
        {"type 34", Record(34, {}), false},
        {"bad condition", condition(0x24000300), false},
        {"other condition", condition(0x24000301), true},
        {"healing gauge", heal, true},
        {"draining gauge", drain, false},
        {"header", Record(1, {}), false},
        {"item of class 61", Record(3, {42}, 0x21000500), false},
        {"item of class 60", Record(3, {42}, 0x21000501), true},
        {"kind-40 only", Record(3, {47}), false},
        {"not with kind 40", Record(3, {48}), true},
        {"both switches", Record(3, {47, 48}), false},
        {"not while hugging", Record(3, {58}), true},
        {"full HP", Record(3, {22}), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(battle::logic::skill_allowed_by_passives(*enemy, c.record), c.allowed) << c.what;

    enemy->grant_passive(kSwitch, 1);
    EXPECT_TRUE(battle::logic::skill_allowed_by_passives(*enemy, Record(3, {47})));
    EXPECT_FALSE(battle::logic::skill_allowed_by_passives(*enemy, Record(3, {48})));
    EXPECT_FALSE(battle::logic::skill_allowed_by_passives(*enemy, Record(3, {47, 48})));
    // One missing point is enough to refuse bit 22. The HP stays lowered, which does not touch the
    // hold check below because its record sets bit 58 alone.
    enemy->set_hp(enemy->max_hp() - 1, false);
    EXPECT_FALSE(battle::logic::skill_allowed_by_passives(*enemy, Record(3, {22})));
    auto valet = Valet();
    battle::unit::begin_hold(valet, enemy);
    EXPECT_FALSE(battle::logic::skill_allowed_by_passives(*enemy, Record(3, {58})));
}

TEST_F(UsabilityTest, PlayerCostsAndCompanionRules) {
    SetUpPassives(0);
    // Each skill ID has two rows, and the second rows differ: 75 for the summoning skill, 71 for
    // the recall skill. The 2 at offset 32 of the recall row is the number of absent companions it
    // needs.
    Table("btSkill", 88,
          {SkillRecord(0x10000010, 1), SkillRecord(0x10000010, 75), SkillRecord(0x10000020, 1), [] {
               RecordBytes r(88);
               r.i32(0, 0x10000020).i32(0x1C, 71).i32(32, 2);
               return std::string(r);
           }()});
    auto player = Player();
    data::set_ivalue(14, 50);  // the MP maximum
    using battle::logic::can_use_skill_now;
    using battle::logic::can_use_with_mp;

    // A cost byte of 127 is not compared as a plain number: 1 MP is enough for it and 0 MP is not,
    // while a cost of 20 is refused at 1 MP.
    info::skillinf_t all_mp = Record(3, {});
    all_mp.raw[4] = 127;
    info::skillinf_t costly = Record(3, {});
    costly.raw[4] = 20;
    battle::unit::set_player_mp(1);
    EXPECT_TRUE(can_use_with_mp(*player, all_mp));
    EXPECT_FALSE(can_use_with_mp(*player, costly));
    battle::unit::set_player_mp(0);
    EXPECT_FALSE(can_use_with_mp(*player, all_mp));
    SetOptionWord(battle::kOptionNoMpCost);
    EXPECT_TRUE(can_use_with_mp(*player, costly));

    // No living companion: no skill; the cost check alone looks at DP only.
    info::skillinf_t dp = Record(3, {});
    // The cost of 30 is covered by the 40 DP held and fits under a maximum of 35, but not under
    // 20. With the last argument true the missing companion is ignored; with false it refuses the
    // skill.
    dp.raw[6] = 30;  // the DP cost
    battle::unit::set_player_dp(40);
    ai_services().dp_maximum = [] { return 35.0f; };
    EXPECT_FALSE(can_use_skill_now(*player, dp, false));
    EXPECT_TRUE(can_use_skill_now(*player, dp, true));
    ai_services().dp_maximum = [] { return 20.0f; };
    EXPECT_FALSE(can_use_skill_now(*player, dp, true));

    auto valet = Valet();
    system.companions.emplace(battle::companion_key_t{}, valet);
    // This record costs no DP, so the maximum of 20 still in force does not refuse it.
    EXPECT_TRUE(can_use_skill_now(*player, Record(3, {}), false));
    valet->grant_passive(kBlockedSkill, 1);
    EXPECT_FALSE(can_use_skill_now(*player, Record(3, {}), false));
    EXPECT_FALSE(can_use_skill_now(*player, dp, true));  // still the DP limit alone
    valet->remove_passive(kBlockedSkill);

    // A summoning skill needs the companion query's answer; a recall skill enough
    // companions away from the floor.
    ai_services().summoner_present = [](int32_t id) { return id != 0x10000010; };
    EXPECT_FALSE(can_use_skill_now(*player, Record(1, {}, 0x10000010), false));
    EXPECT_TRUE(can_use_skill_now(*player, Record(1, {}, 0x10000010), true));
    // The lambda captures this by reference, so changing it is enough to change the answer: 1 is
    // below the required 2, and 2 meets it.
    int32_t absent = 1;
    ai_services().absent_companion_count = [&] { return absent; };
    EXPECT_FALSE(can_use_skill_now(*player, Record(1, {}, 0x10000020), false));
    absent = 2;
    EXPECT_TRUE(can_use_skill_now(*player, Record(1, {}, 0x10000020), false));
}

}  // namespace
}  // namespace quenlow::battle_testing
