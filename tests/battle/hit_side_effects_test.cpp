// What a hit does besides the damage: cures and the carrier's drop, TP and life
// drains, retaliation, release and split requests; and the ends of stopped time,
// loss and darkness.
#include "battle/logic/hit_side_effects.h"

#include <gtest/gtest.h>

#include "battle/base/system.h"
#include "battle/logic/action_classes.h"
#include "battle/logic/battle_states.h"
#include "battle/logic/damage.h"
#include "battle/logic/snapshot.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace hit_side_effects_test {

using namespace battle::logic;
namespace act = battle::act;

// Calls the side effects of a hit and the countdowns of battle-wide states directly, without
// playing a whole turn. The hit tests write their record tables, grant a unit the passive that
// brings the effect about, wrap the units in snapshots and hand these over, mostly through an
// attack_t. Results are read back from the units, the snapshots, the floor's state and the orders
// or suborders produced; the fixture's one order collects the suborders. draws_asked shows whether
// chance was consulted, which tells certain cases from drawn ones.
constexpr int32_t kSleep = 0x24000002;
constexpr int32_t kPoison = 0x24000003;
constexpr int32_t kDisguise = 0x24000019;
constexpr int32_t kRetaliationSkill = 0x10000050;

class HitTest : public LogicTest {
protected:
    // The three condition passives are added to whatever the test brings, so sleep, poison and
    // disguise have records in each test. The skill table is written only when a test has skills.
    void SetUpTables(std::vector<std::string> passives = {}, std::vector<std::string> skills = {}) {
        for (int32_t id : {kSleep, kPoison, kDisguise}) passives.push_back(Passive(id, 250));
        Table("btPassive", 48, passives);
        std::vector<std::string> conditions;
        for (int32_t id : {kSleep, kPoison, kDisguise}) {
            RecordBytes c(54);
            c.i32(0, id);
            // Fills the twelve 16-bit fields from byte 24 to byte 47 with 3.
            for (size_t at = 24; at < 48; at += 2) c.i16(at, 3);
            conditions.push_back(c);
        }
        Table("btCondition", 54, conditions);
        if (!skills.empty()) Table("btSkill", 88, skills);
        // 401: a player whose actor reacts.
        WriteUnits({BattleUnitRecord(401, {30, 5, 5, 5}, 0x200000)});
        // Log lines are compared as whole texts, and this name appears in them as [80ffff]Hero.
        texts[{1, 401, -1}] = "Hero";
    }
    // An attack record of class A.
    static info::skillinf_t Attack(std::map<size_t, uint8_t> bytes = {}) {
        info::skillinf_t r{};
        r.write_i32(0, 0x10000001);
        r.write_i32(0x1C, 2);
        r.raw[32] = 0x01;
        // Applied last, so a test's bytes win over the defaults above.
        for (const auto& [offset, value] : bytes) r.raw[offset] = value;
        return r;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        // A line counts unless it has a skip flag that is set by now. The flag is read through a
        // pointer at the time of this call, not when the line was queued.
        for (const auto& so : order.suborders)
            if (const auto* line = dynamic_cast<const act::show_log_t*>(so.get()))
                if (!line->skip || !*line->skip) out.push_back(line->text);
        return out;
    }

    act::action_t order;
};

TEST_F(HitTest, HitsCureSleepAndDisguise) {
    SetUpTables({Passive(0x24100001, 55, {kSleep}, {1, 1, 1})});
    const info::skillinf_t gentle = Attack({{34, 0x10}});
    // The null pass is a hit without a skill record: it wakes the victim, while the record with
    // 0x10 at byte 34 does not. The cast gives both list elements one type, which the braced list
    // needs.
    for (const info::skillinf_t* hitting : {&gentle, static_cast<const info::skillinf_t*>(nullptr)}) {
        auto victim = Enemy();
        victim->grant_passive(0x24100001, 5);
        victim->grant_passive(kSleep, 5);
        victim->grant_passive(kDisguise, 5);
        unit_snapshot_t v(victim);
        EXPECT_TRUE(cure_conditions_on_hit(order, *victim, &v, 0, hitting));
        EXPECT_EQ(victim->has_passive(kSleep), hitting == &gentle) << "a gentle hit does not wake";
        EXPECT_FALSE(victim->has_passive(kDisguise)) << "always ends on a hit";
        // A flag and not a count: in the null pass two conditions end and it is still 1.
        EXPECT_EQ(v.condition_changed, 1);
    }
    EXPECT_EQ(draws_asked, 0) << "a chance of 1 needs no draw";
}

TEST_F(HitTest, TpDrainEventsWhenCrossingTenOrZero) {
    SetUpTables({Passive(0x24100002, 53, {3}, {1, 1, 1})});
    WriteConfig({{3, int32_t{100}}});  // the TP maximum
    struct Case {
        int32_t tp;
        int32_t after;
        std::vector<int32_t> events;
    };
    // The passive takes 3 TP. From 12 to 9 drops below ten and yields event 33, from 2 to -1 drops
    // below zero and yields 34, and from 30 to 27 crosses neither. The -1 is kept, not raised to
    // 0.
    for (const Case& c : {Case{12, 9, {33}}, Case{2, -1, {34}}, Case{30, 27, {}}}) {
        // The order and the units outlive a pass of the loop, so both are emptied; otherwise
        // Lines() would also return the line of the pass before.
        order = {};
        system.units.clear();
        auto player = battle::unit::create_player(system, UnitInfo(401), {5, 5}, 4);
        system.units.insert_or_assign(player->id, player);
        auto enemy = Enemy({6, 5});
        enemy->grant_passive(0x24100002, 5);
        battle::unit::set_player_tp(c.tp);
        unit_snapshot_t attacker(enemy), victim(player);
        const info::skillinf_t record = Attack();
        attack_t attack(&order, &attacker, nullptr, &record, nullptr);
        act::subject_t& act_unit = attack.subject_of(*player);
        passive_view_t view(enemy.get());
        drain_tp_on_hit(attack, act_unit, victim, view, 5);
        EXPECT_EQ(battle::unit::get_player_tp(), c.after) << c.tp;
        EXPECT_EQ(act_unit.voice_kinds, c.events) << c.tp;
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        // The line names the passive's 3 TP in all three cases, also where only 2 were left.
        EXPECT_EQ(lines[0], "T19|0=[80ffff]Hero|5=3|7=[]");
    }
}

TEST_F(HitTest, LifeDrainHealsAtLeastOne) {
    SetUpTables({Passive(0x24100003, 19, {0, 50}, {1, 1, 1})});
    // Half of the damage is healed and the fraction cut: 7 gives 3.5 and so 3. For 1 the 0.5 would
    // come to 0 and is raised to 1.
    for (const auto& [damage, healed] : {std::pair{7.0, 3.0}, std::pair{1.0, 1.0}}) {
        auto user = Enemy({2, 2});
        user->grant_passive(0x24100003, 5);
        // With 40 HP and a recorded maximum of 80 there is room for the heal, so the maximum does
        // not cut it.
        user->set_hp(40, false);
        auto target = Enemy({3, 2});
        unit_snapshot_t u(user), t(target);
        u.recorded_max_hp = 80;
        const info::skillinf_t record = Attack({{84, 0x80}});
        attack_t attack(&order, &u, nullptr, &record, nullptr);
        passive_view_t view(user.get());
        drain_life_on_hit(attack, nullptr, t, false, view, false, damage);
        EXPECT_EQ(user->raw_hp(), 40 + healed) << damage;
    }
    EXPECT_EQ(draws_asked, 0);
}

TEST_F(HitTest, ReleaseAndSplitRequests) {
    SetUpTables({Passive(0x24100004, 49, {500}, {0.5f, 0, 0}),
                 Passive(0x24100005, 48, {500, 600, 0x7777, 3}, {10, 0.1f, 0.8f})});
    auto player = Player({2, 2});
    unit_snapshot_t u(player);
    const info::skillinf_t record = Attack();
    attack_t attack(&order, &u, nullptr, &record, nullptr);

    auto released = Enemy({3, 2});
    released->grant_passive(0x24100004, 5);
    released->set_hp(30, false);
    unit_snapshot_t r(released);
    r.recorded_max_hp = 100;
    request_release_on_hit(attack, r, 5);
    ASSERT_TRUE(r.release_request);
    const auto& release = static_cast<const unit_request_t&>(*r.release_request);
    // The passive lists unit 500 once, the request holds it twice.
    EXPECT_EQ(release.records, (std::vector<const info::unitinf_t*>{UnitInfo(500), UnitInfo(500)}));
    EXPECT_DOUBLE_EQ(release.ratio, 0.6);

    struct Case {
        int32_t hits;
        int draws;
    };
    // Below 3 hits it is not tried; at 3 and 6 the chances 0.1 and 0.4 are drawn; at
    // 13 the chance 1.1 is certain.
    for (const Case& c : {Case{2, 0}, Case{3, 1}, Case{6, 1}, Case{13, 0}}) {
        auto splitting = Enemy({4, 2});
        splitting->grant_passive(0x24100005, 5);
        // Set directly in place of earlier hits. The chance grows by 0.1 with each hit from the
        // third on, so 6 hits give 4 * 0.1.
        splitting->get_ai()->hit_count = c.hits;
        unit_snapshot_t s(splitting);
        draws_asked = 0;
        request_split_on_hit(attack, s, 5);
        // For 3 and 6 hits only the number of draws is checked, not whether a split came about.
        EXPECT_EQ(draws_asked, c.draws) << c.hits;
        if (c.hits == 13) {
            ASSERT_TRUE(s.split_request);
            // 0x7777 stands in the passive's list too but adds no record to the request.
            EXPECT_EQ(static_cast<const unit_request_t&>(*s.split_request).records,
                      (std::vector<const info::unitinf_t*>{UnitInfo(500), UnitInfo(600)}));
            // A successful split starts the count anew.
            EXPECT_EQ(splitting->get_ai()->hit_count, 0);
        }
        if (c.hits == 2) {
            EXPECT_FALSE(s.split_request);
        }
    }
}

TEST_F(HitTest, RetaliationWithConditionsOnlyAnnouncesWhatLanded) {
    RecordBytes head(88);
    head.i32(0, kRetaliationSkill);
    RecordBytes action(88);
    // The action record has the skill's id with bit 0x00800000 set, and it names kPoison as the
    // condition to inflict.
    action.i32(0, kRetaliationSkill | 0x00800000).i32(0x1C, 4).i32(32, kPoison);
    for (size_t at : {36u, 40u, 44u}) action.i32(at, 4);
    action.f32(52, 100).f32(56, std::numeric_limits<float>::quiet_NaN()).f32(60, 0);
    RecordBytes retaliation = RecordBytes(48);
    // The passive points to the skill by the id at byte 16; the 300 at byte 24 comes back as the
    // T300 of the announcement.
    retaliation.i32(0, 0x24100006).i32(12, 46).i32(16, kRetaliationSkill).i32(24, 300).u8(30, 1);
    SetUpTables({retaliation}, {head, action});
    for (bool resisted : {false, true}) {
        order = {};
        auto user = Enemy({2, 2});
        auto victim = Enemy({3, 2});
        victim->grant_passive(0x24100006, 5);
        // A user at 0 HP does not take the poison, which gives the case where nothing lands.
        if (resisted) user->set_hp(0, false);
        unit_snapshot_t u(user), v(victim);
        const info::skillinf_t record = Attack();
        attack_t attack(&order, &u, nullptr, &record, nullptr);
        // The roles turn round: the victim carries the passive, and the user who struck receives
        // the poison.
        retaliate_on_hit(attack, attack.subject_of(*victim), v, false, 5);
        EXPECT_EQ(user->has_passive(kPoison), !resisted);
        EXPECT_EQ(user->raw_hp(), resisted ? 0 : 80) << "no attack records: no HP change";
        const auto lines = Lines();
        if (resisted) {
            EXPECT_TRUE(lines.empty());
        } else {
            // Checked before lines[0] is read; further lines may follow and are not compared.
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0], "T300|0=[ff8000]Slime") << "the user-named announcement";
        }
    }
}

// ---- battle-wide states ----

TEST_F(HitTest, StoppedTimeAndLossRunDownAtThePlayersTurns) {
    SetUpTables();
    auto player = Player();
    auto enemy = Enemy();
    system.floor_event.stw = std::make_unique<battle::stopped_time_t>();
    system.floor_event.stw->turns = 3;
    system.floor_event.loss = 1;
    act::order_list_t orders;
    run_down_the_world(*player, orders, nullptr);
    // Two calls take the 3 turns down to 1 without an order; the third call ends the stopped time.
    run_down_the_world(*player, orders, nullptr);
    EXPECT_TRUE(orders.empty());
    ASSERT_TRUE(system.floor_event.stw);
    EXPECT_EQ(system.floor_event.stw->turns, 1);
    // The enemy is handed in only here, and its id becomes the subject of the two orders made.
    // run_down_loss gets null instead, and its log line has subject 0.
    run_down_the_world(*player, orders, enemy.get());
    EXPECT_FALSE(system.floor_event.stw);
    run_down_loss(*player, orders, nullptr);
    EXPECT_FALSE(system.floor_event.loss);
    // Stops the test before the indexing below if an order is missing. Each ending puts the change
    // of state first and its log line second.
    ASSERT_EQ(orders.size(), 4u);
    const auto* restore = dynamic_cast<const act::restore_the_world_t*>(orders[0].get());
    ASSERT_TRUE(restore);
    EXPECT_EQ(restore->subject, enemy->id);
    EXPECT_TRUE(restore->waits_for_units);
    const auto* time_line = dynamic_cast<const act::log_t*>(orders[1].get());
    ASSERT_TRUE(time_line);
    EXPECT_EQ(time_line->text, "T297|0=[80ffff]Hero") << "the player is named, the subject logs it";
    EXPECT_EQ(time_line->subject, enemy->id);
    const auto* loss = dynamic_cast<const act::show_loss_t*>(orders[2].get());
    ASSERT_TRUE(loss);
    EXPECT_FALSE(loss->shown);
    const auto* loss_line = dynamic_cast<const act::log_t*>(orders[3].get());
    ASSERT_TRUE(loss_line);
    EXPECT_EQ(loss_line->text, "T252|0=[80ffff]Hero");
    EXPECT_EQ(loss_line->subject, 0);
}

TEST_F(HitTest, DarknessEndsWhenNobodyUpholdsIt) {
    SetUpTables({Passive(0x24100007, 131)});
    act::order_list_t orders;
    end_darkness(system, orders, nullptr, true);
    EXPECT_TRUE(orders.empty()) << "no darkness, no order";

    system.floor_event.dkfh = 2;
    auto first = Enemy({2, 2});
    auto second = Enemy({3, 2});
    first->grant_passive(0x24100007, 5);
    second->grant_passive(0x24100007, 5);
    // Upholders are looked for in system.units: the first enemy is still alive through its local
    // pointer, but no longer counts.
    system.units.erase(first->id);
    end_darkness(system, orders, nullptr, true);
    EXPECT_TRUE(orders.empty()) << "a second upholder stays on the floor";
    EXPECT_TRUE(system.floor_event.dkfh);

    system.units.erase(second->id);
    // The same ending, written as a suborder of an action instead of into an order list.
    end_darkness_in_action(system, order);
    EXPECT_FALSE(system.floor_event.dkfh);
    ASSERT_EQ(order.suborders.size(), 1u);
    const auto* dark = dynamic_cast<const act::show_dark_so*>(order.suborders[0].get());
    ASSERT_TRUE(dark);
    EXPECT_EQ(dark->level, 0);
    EXPECT_EQ(dark->mode, 1);
}

}  // namespace
}  // namespace quenlow::battle_testing
