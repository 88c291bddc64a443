// Capture, auto capture and withdrawal through the factory and the executor: the
// chance growing with the tries kept in "cvalet" (one per use), the failure lines,
// the roster records and fates; the two forms of withdrawal.
#include <gtest/gtest.h>

#include "battle/actions/action_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/actions/withdrawal.h"
#include "battle/base/logic_serial.h"
#include "battle/base/turn_records.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/skill_reactions.h"
#include "battle/logic/snapshot.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "tests/battle/catalogue_fixture.h"

namespace quenlow::battle_testing {
namespace capture_withdrawal_test {

namespace act = battle::act;

constexpr int32_t kCapture = 0x10000010;
constexpr int32_t kKill = 0x10000020;
constexpr int32_t kDevilry = 0x10000030;  // a deviltry skill of DP cost 30

std::string CaptureRecord(int32_t race, int32_t kind, int32_t tries, float first, float last) {
    return RecordBytes(24).i32(0, race).i32(4, kind).i32(12, tries).f32(16, first).f32(20, last);
}

// Deals the target's recorded maximum (less `short_by`) and takes it below 1 HP; with
// `falls` the subject falls as under a lethal blow.
class Kill : public battle::logic::action_t {
public:
    using action_t::action_t;
    static inline double short_by = 0.0;
    static inline bool falls = false;
    bool compute(act::subject_t& s, battle::logic::unit_snapshot_t& t) override {
        t.damage_total = t.recorded_max_hp - short_by;
        t.unit->set_hp(0.0, false);
        if (falls) s.fell = 1;
        return true;
    }
};

class CaptureTest : public CatalogueTest {
protected:
    void Begin(int32_t tries, float first, float last) {
        Table("btSkill", 88,
              {ActionRecord(kCapture, 11, {}, {}), ActionRecord(kKill, 4, {}, {}),
               ActionRecord(kKill | 0x800000, 74, {0}, {}), ActionRecord(kDevilry, 4, {}, {}, {{6, 30}})});
        Table("btCapture", 24, {CaptureRecord(500, 600, tries, first, last)});
        WriteUnits();
        battle::logic::install_action_maker(4, battle::actions::make_action<Kill>);
        player = Player({5, 5});
        enemy = Enemy({6, 5});
        aimed = {enemy};
    }
    void TearDown() override {
        battle::logic::install_skill_use_steps(nullptr);
        Kill::short_by = 0.0;
        Kill::falls = false;
        CatalogueTest::TearDown();
    }
    int32_t Tries() {
        const auto& c = data::game_data().cvalet.get();
        return c.count(600) ? c.at(600) : 0;
    }
    std::shared_ptr<battle::unit::player_unit_t> player;
    std::shared_ptr<battle::unit::enemy_unit_t> enemy;
};

TEST_F(CaptureTest, TriesGrowOncePerUseUntilTheCaptureIsCertain) {
    Begin(3, 0.0f, 0.0f);  // chance 0 until the third try
    enemy->set_hp(5.0, false);
    for (int32_t n = 1; n <= 2; ++n) {
        act::action_t* order = Use(*player);
        EXPECT_EQ(Tries(), n);  // is_hit and compute count one try
        EXPECT_EQ(LogIds(*order), std::vector<int32_t>{120});
        EXPECT_EQ(data::find_valet_record(600), nullptr);
    }
    act::action_t* order = Use(*player);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{232});
    EXPECT_NE(data::find_valet_record(600), nullptr);
    EXPECT_EQ(Tries(), 0);  // recording the kind clears its count
    EXPECT_EQ(SubjectOf(*order, enemy->id)->capture, 1);
}

TEST_F(CaptureTest, ANewKindAnnouncesTheDeviltrySkillsItOpens) {
    // A deviltry skill that opens with the first kind of the roster (written before
    // the units that point into the tables).
    Table("btDeviltry", 28, {RecordBytes(28).i32(0, kKill).u16(6, 1).u16(10, 1).i32(12, 1)});
    Begin(1, 1.0f, 1.0f);
    enemy->set_hp(5.0, false);
    act::action_t* order = Use(*player);
    EXPECT_EQ(LogIds(*order), (std::vector<int32_t>{291, 232}));
}

TEST_F(CaptureTest, RefusalsLogWhyAndCountNothing) {
    Begin(1, 0.2f, 0.6f);
    // Not weakened: 117, no try.
    EXPECT_EQ(LogIds(*Use(*player)), std::vector<int32_t>{117});
    EXPECT_EQ(Tries(), 0);
    // A boss, the player and the user itself cannot be captured: 116.
    auto boss = Enemy({7, 5}, 1, battle::unit::kTypeEnemy | battle::unit::kTypeRankEnemy);
    boss->set_hp(1.0, false);
    aimed = {boss};
    EXPECT_EQ(LogIds(*Use(*player)), std::vector<int32_t>{116});
    aimed = {player};
    EXPECT_EQ(LogIds(*Use(*enemy)), std::vector<int32_t>{116});
    // Tries 1: a weakened enemy is captured at once.
    enemy->set_hp(2.0, false);
    aimed = {enemy};
    EXPECT_EQ(LogIds(*Use(*player)), std::vector<int32_t>{232});
    // The kind is known now: captured again without a line, fate 2.
    act::action_t* order = Use(*player);
    EXPECT_TRUE(LogIds(*order).empty());
    EXPECT_EQ(SubjectOf(*order, enemy->id)->capture, 2);
}

TEST_F(CaptureTest, ACompanionOfTheRosterIsTakenBack) {
    Begin(3, 0.0f, 0.0f);
    data::add_valet(600, 1);
    auto valet = Valet({6, 6});
    aimed = {valet};
    act::action_t* order = Use(*player);
    const act::subject_t* s = SubjectOf(*order, valet->id);
    EXPECT_EQ(s->capture, 3);
    EXPECT_EQ(s->taken_back, 1);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{289});
}

TEST_F(CaptureTest, AutoCaptureNeedsTheWholeMaximumInOneUse) {
    Begin(3, 0.0f, 0.0f);
    Kill::short_by = 1.0;
    act::action_t* order = Use(*player, kKill);
    EXPECT_EQ(data::find_valet_record(600), nullptr);
    EXPECT_TRUE(LogIds(*order).empty());

    Kill::short_by = 0.0;
    enemy = Enemy({6, 5});
    aimed = {enemy};
    const uint32_t serial = battle::companion_serial;
    order = Use(*player, kKill);
    EXPECT_NE(data::find_valet_record(600), nullptr);
    EXPECT_EQ(battle::companion_serial, serial + 1);
    EXPECT_EQ(SubjectOf(*order, enemy->id)->capture, 4);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{293});
}

// With the game's own defeat steps, a defeat in a use pays the DP of a defeat (btConfig
// 47 on), and a capture that rewards (a fate above 1) that of a capture (50), while a
// companion is active: the player's DP grows and the use's order shows it.
TEST_F(CaptureTest, ADefeatOrARewardingCaptureInAUsePaysItsDp) {
    Table("btDeviltry", 28, {RecordBytes(28).i32(0, kDevilry).u16(6, 1).u16(10, 1).i32(12, 1)});
    Begin(1, 1.0f, 1.0f);
    battle::logic::install_reaction_steps();
    std::vector<int32_t> asked;
    battle::logic::logic_services().dp_reward = [&asked](int32_t id) {
        asked.push_back(id);
        return 1;
    };
    data::game_data().avalet.modify().insert(600);
    const struct {
        const char* what;
        int32_t skill;
        double short_by;
        bool falls;
        int32_t fate, config;
    } cases[] = {
        {"a defeat", kKill, 1.0, true, 0, 47},          // short of the maximum: no auto capture
        {"an auto capture", kKill, 0.0, false, 4, 50},  // the kind is new
        {"a capture of a known kind", kCapture, 0.0, false, 2, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        battle::unit::set_player_dp(0.0f);
        asked.clear();
        Kill::short_by = c.short_by;
        Kill::falls = c.falls;
        enemy = Enemy({6, 5});
        enemy->set_hp(2.0, false);
        aimed = {enemy};
        const act::action_t* order = Use(*player, c.skill);
        if (order == nullptr) {
            ADD_FAILURE() << "no order";
            continue;
        }
        EXPECT_EQ(SubjectOf(*order, enemy->id)->capture, c.fate);
        EXPECT_EQ(asked, std::vector<int32_t>{c.config});
        // One point times the curve's only step (30) reaches its maximum.
        EXPECT_EQ(battle::unit::get_player_dp(), 30.0f);
        const auto shown = SubordersOf<act::show_dp_t>(*order);
        EXPECT_EQ(shown.size(), 1u);
        if (!shown.empty()) {
            EXPECT_EQ(shown[0]->dp, 30);
        }
    }
}

class WithdrawalTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        Table("btPassive", 48, {Passive(0x2400002b, 1), Passive(0x24000300, 134), Passive(0x24000301, 1)});
        WriteUnits({BattleUnitRecord(601, {40, 8, 8, 8})});
        player = Player({5, 5});
    }
    // A companion of another kind (companions of one kind share their status entry).
    std::shared_ptr<battle::unit::valet_unit_t> OtherValet(stratum::cell_t cell) {
        auto valet = battle::unit::create_valet(system, UnitInfo(601), cell, 4);
        system.units.insert_or_assign(valet->id, valet);
        return valet;
    }
    std::shared_ptr<battle::unit::player_unit_t> player;
};

TEST_F(WithdrawalTest, TheActFormSkipsAMissedSubjectAndCanBeQuiet) {
    auto a = Valet({6, 5});
    auto b = OtherValet({7, 5});
    auto c = Enemy({8, 5});
    act::action_t order;
    battle::logic::append_subject(order.subjects, *b).hit_level = 1;
    std::vector<std::shared_ptr<battle::unit::unit_t>> list{a, b};
    battle::actions::withdraw_companions_in_act(system, order, list, false);
    EXPECT_EQ(list[0], nullptr);
    EXPECT_EQ(list[1], b);  // missed: left alone
    EXPECT_LT(a->raw_hp(), 1.0);
    EXPECT_EQ(system.units.count(a->id), 0u);
    EXPECT_EQ(system.units.count(b->id), 1u);
    EXPECT_GE(b->raw_hp(), 1.0);
    EXPECT_EQ(SubjectOf(order, a->id)->capture, 3);
    EXPECT_EQ(SubjectOf(order, a->id)->hit_level, 2);
    EXPECT_EQ(LogIds(order), std::vector<int32_t>{289});

    list = {c};
    battle::actions::withdraw_companions_in_act(system, order, list, true);
    EXPECT_EQ(system.units.count(c->id), 0u);
    EXPECT_EQ(LogIds(order), std::vector<int32_t>{289});  // quiet: no second line
}

TEST_F(WithdrawalTest, TheOrderFormStripsTheSummonedConditionOnlyWithASummonPassive) {
    auto plain = Valet({6, 5});
    auto summoner = OtherValet({7, 5});
    for (auto& v : {plain, summoner}) {
        v->grant_passive(0x2400002b, 0x7fff);
        v->grant_passive(0x24000301, 0x7fff);
    }
    summoner->grant_passive(0x24000300, 0x7fff);
    // The strip comes first; the companion's leave then clears what it holds.
    battle::actions::strip_summon_on_death(*plain);
    EXPECT_TRUE(plain->has_passive(0x2400002b));
    battle::actions::strip_summon_on_death(*summoner);
    EXPECT_FALSE(summoner->has_passive(0x2400002b));
    EXPECT_TRUE(summoner->has_passive(0x24000300));
    EXPECT_TRUE(summoner->has_passive(0x24000301));
    act::order_list_t list;
    EXPECT_TRUE(battle::actions::withdraw_companion_orders(list, player.get(), *plain, 0));
    EXPECT_TRUE(battle::actions::withdraw_companion_orders(list, player.get(), *summoner, 0));
    EXPECT_EQ(system.units.count(summoner->id), 0u);
    EXPECT_FALSE(summoner->has_passive(0x24000300));
    // Per unit: its line, the leave effect on the concerned unit, and its hiding.
    ASSERT_EQ(OrdersOf<act::singly_od>(list).size(), 2u);
    EXPECT_EQ(OrdersOf<act::singly_od>(list)[1]->effect, 31);
    EXPECT_EQ(OrdersOf<act::singly_od>(list)[1]->subject, player->id);
    EXPECT_EQ(OrdersOf<act::dead_to_hide_t>(list).size(), 2u);
    EXPECT_EQ(OrdersOf<act::log_t>(list).size(), 2u);
}

TEST_F(WithdrawalTest, AnEnemyLeavesThroughTheDefeatProcedure) {
    auto enemy = Enemy({6, 5});
    act::order_list_t list;
    EXPECT_TRUE(battle::logic::logic_services().withdraw_enemy(list, nullptr, *enemy, 0));
    // The defeat procedure hides the unit with the withdrawal's code.
    const auto hides = OrdersOf<act::dead_to_hide_t>(list);
    ASSERT_EQ(hides.size(), 1u);
    EXPECT_EQ(hides[0]->target, enemy->id);
    EXPECT_EQ(hides[0]->reason, 3);
    EXPECT_DOUBLE_EQ(enemy->raw_hp(), 0.0);
}

}  // namespace capture_withdrawal_test
}  // namespace quenlow::battle_testing
