// The damage formula: bases, defence, the multiplier stages, resistance, the
// difficulty factor, truncation, lethal blows, certain defeat, survival, and the
// draws of the lethal and critical rolls. The attack action: evasion and
// deflection, applied damage and its lines, knock-out units and reaction events.
#include "battle/logic/damage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "battle/base/system.h"
#include "battle/logic/action.h"
#include "battle/logic/action_classes.h"
#include "battle/logic/snapshot.h"
#include "data/items.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace damage_test {

using namespace battle::logic;
namespace act = battle::act;

// The bit pattern of the smallest int32. The kind 6 passives below pass it as their second
// integer, which keeps them from being tied to one particular skill.
constexpr int32_t kUnset = static_cast<int32_t>(0x80000000u);

// Keeps a live unit and a snapshot for each side. Stats are set on the snapshots, while passives
// are granted on the live units after everything is built and still reach the formula, so a test
// can change either between two calls of Damage.
class DamageTest : public LogicTest {
protected:
    // An attack record: the flag bytes, then multiplier, addend and power.
    static info::skillinf_t Attack(std::map<size_t, uint8_t> bytes, float multiplier = 1, float addend = 0,
                                   float power = 1) {
        // Zero-filled, so a flag or percentage the test does not name is off.
        info::skillinf_t r{};
        r.write_i32(0, 0x10000001);
        // Offset 68 is the element. The record starts with none, and the resistance test
        // overwrites the field with 0 or 3.
        r.write_i32(68, -1);
        r.write_f32(52, multiplier);
        r.write_f32(56, addend);
        r.write_f32(60, power);
        // Written last, so a byte named by the test wins over the defaults. Offsets 32 to 34 are
        // flag bytes; 40, 41 and 42 are the critical, evasion and lethal percentages.
        for (const auto& [offset, value] : bytes) r.raw[offset] = value;
        return r;
    }

    // The order matters: the passive table and the unit records are written first, the units are
    // created from them, the snapshots are taken from the units, and only then are the stats
    // overwritten by hand.
    void SetUpUnits(std::vector<std::string> passives = {}, int32_t target_id = 500) {
        // Added on every call, so the table has a row even when the test passes no passives.
        passives.push_back(Passive(0x24000999, 999));
        Table("btPassive", 48, passives);
        // 502: a knock-out unit; 503: an actor with reaction events.
        WriteUnits({BattleUnitRecord(502, {80, 10, 10, 10}, 0x4000),
                    BattleUnitRecord(503, {80, 10, 10, 10}, 0x200000)});
        attacker_unit = Enemy({8, 8});
        target_unit = Enemy({10, 10}, 1, battle::unit::kTypeEnemy, target_id);
        attacker = std::make_unique<unit_snapshot_t>(attacker_unit);
        target = std::make_unique<unit_snapshot_t>(target_unit);
        // Fixed values make the expected numbers easy to follow: 40 less half of 20 is the 30
        // damage that most tests start from.
        attacker->equipped_stats[1] = 40;  // attack
        target->equipped_stats[2] = 20;    // defence: takes 10 off
        // Kept apart from the HP passed to Damage. Certain defeat and the row of nines take their
        // size from this maximum.
        target->recorded_max_hp = 120;
        view = std::make_unique<passive_view_t>(attacker_unit.get());
    }

    // Runs the formula alone, without an action that applies the result, so no HP changes here.
    // Leaving out the subject switches off both the lethal and the critical roll; leaving out only
    // the action switches off just the critical one.
    damage_result_t Damage(const info::skillinf_t& record, double target_hp = 120,
                           act::subject_t* subject = nullptr, const action_t* action = nullptr) {
        damage_request_t q;
        q.target_hp = target_hp;
        q.attacker = attacker.get();
        q.attacker_passives = view.get();
        q.target = target.get();
        // The record is often a temporary, as in Damage(Attack({})). It lives until the end of the
        // calling expression, which is long enough for compute_damage.
        q.record = &record;
        q.subject = subject;
        q.action = action;
        return compute_damage(q);
    }
    // Both floats get the same factor, so the result does not depend on which one the formula
    // reads. The factor stays in force until the test sets system.difficulty back to null.
    void SetDifficultyFactor(float factor) {
        difficulty.write_f32(12, factor);
        difficulty.write_f32(16, factor);
        system.difficulty = &difficulty;
    }

    // Declared before the snapshots and the view, so the units are destroyed after the objects
    // that were built from them.
    std::shared_ptr<battle::unit::enemy_unit_t> attacker_unit, target_unit;
    std::unique_ptr<unit_snapshot_t> attacker, target;
    std::unique_ptr<passive_view_t> view;
};

// The result is the largest double below the next power of ten. 345 and 120 both have three digits
// and give the double just under 1000, while 1000 already has four and gives the one just under
// 10000. The comparisons are exact on purpose: one step more would be a round 1000.
TEST(LethalDamageTest, IsARowOfNinesOneDigitLongerThanTheValue) {
    EXPECT_EQ(lethal_damage_of(345), 999.9999999999999);
    EXPECT_EQ(lethal_damage_of(120), 999.9999999999999);
    EXPECT_EQ(lethal_damage_of(1000), 9999.999999999998);
    EXPECT_EQ(lethal_damage_of(9), 9.999999999999998);
    EXPECT_EQ(lethal_damage_of(99999), 99999.99999999999);
}

TEST_F(DamageTest, BasesDefenceStagesAndSurvivalWithoutASubject) {
    SetUpUnits();
    struct Case {
        const char* name;
        info::skillinf_t record;
        double target_hp;
        double expected;
    };
    // Worked through: 2 * 40 + 5 - 10 = 75, so the addend comes before the defence. A fixed 30
    // loses 10 and gives 20; a fixed 3 would fall to -7 and is raised to 1. Power works on what
    // the defence left: 30 * 0.5 = 15 and 30 * 1.5 = 45. Certain defeat is the double just below
    // 120 + 1. The differences with 1.0000000000000002 round to 9 and 119 at this size, which
    // leaves the target 1 HP.
    const Case cases[] = {
        {"stat base less half the defence", Attack({}), 120, 30},
        {"multiplier and addend", Attack({}, 2, 5), 120, 75},
        {"fixed value less the defence", Attack({{32, 0x10}}, 1, 30), 120, 20},
        {"fixed value ignoring defence", Attack({{32, 0x90}}, 1, 30), 120, 30},
        {"never below 1 before the stages", Attack({{32, 0x10}}, 1, 3), 120, 1},
        {"power below 1 scales", Attack({}, 1, 0, 0.5f), 120, 15},
        {"power above 1 adds its excess", Attack({}, 1, 0, 1.5f), 120, 45},
        {"half damage", Attack({{33, 0x04}}), 120, 15},
        {"exactly 1", Attack({{33, 0x40}}, 9), 120, 1},
        {"no damage", Attack({{32, 0x20}}, 9), 120, 0},
        // Mercy ignores multiplier, addend and power, and leaves 1 HP.
        {"mercy", Attack({{32, 0x40}}, 5, 100, 3), 10, 10 - 1.0000000000000002},
        {"certain defeat", Attack({{33, 0x08}}), 120, 120.99999999999999},
        {"certain defeat that never kills", Attack({{33, 0x08}, {34, 0x01}}), 120, 120 - 1.0000000000000002},
        {"never kills a target with more HP left", Attack({{34, 0x01}}), 100, 30},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Damage(c.record, c.target_hp).damage, c.expected) << c.name;
    }
    // Only the recorded maximum rises, while the HP passed in stays 120. The result follows the
    // maximum: the double just below 345 + 1.
    target->recorded_max_hp = 345;
    EXPECT_EQ(Damage(Attack({{33, 0x08}})).damage, 345.99999999999994);
    EXPECT_EQ(draws_asked, 0) << "without a subject nothing is drawn";
}

// What counts here is a side effect of the formula: the lines it leaves on the target's snapshot.
// The damage itself is ignored.
TEST_F(DamageTest, ThePlayersWeaponNamesTheFamilyItNullifies) {
    constexpr int32_t kFamily = 0x28000005, kWeapon = 0x21000070;
    // The weapon grants two kind-67 passives on the family and one on another.
    Table("btPassive", 48,
          {Passive(kWeapon, 67, {kFamily}), Passive(kWeapon, 67, {kFamily}),
           Passive(kWeapon, 67, {0x28000006}), Passive(0x24000999, 999)});
    // The family id sits at offset 28 of the unit record. It is copied in as bytes because the
    // record is a plain string.
    std::string family_unit = BattleUnitRecord(504, {80, 10, 10, 10});
    std::memcpy(family_unit.data() + 28, &kFamily, sizeof kFamily);
    WriteUnits({family_unit, std::string(RecordBytes(76).i32(0, kWeapon).i32(4, -1).i32(12, 7))});
    const auto player = Player();
    const auto plain = Enemy({10, 10});
    const auto kin = Enemy({11, 11}, 1, battle::unit::kTypeEnemy, 504);
    // The weapon is marked as equipment, given to the player's id 400 and put in the list before
    // the player's view and snapshot are built below, so both are made with it worn.
    data::item_t weapon = data::item_t::make(kWeapon, 2);
    weapon.flags |= data::kItemEquipment;
    weapon.owner = 400;
    data::items_list().modify_entries().push_back(weapon);

    const info::skillinf_t record = Attack({{32, 0x01}});
    view = std::make_unique<passive_view_t>(player.get());
    attacker = std::make_unique<unit_snapshot_t>(player);
    struct Case {
        std::shared_ptr<battle::unit::enemy_unit_t> target;
        size_t lines;
    };
    // Two of the weapon's three passives name the family of kin, and each leaves one line. The
    // passive on 0x28000006 matches neither target.
    for (const Case& c : {Case{kin, 2}, Case{plain, 0}}) {
        // A fresh snapshot for each case, so lines from the case before are not counted again.
        target = std::make_unique<unit_snapshot_t>(c.target);
        target->recorded_max_hp = 80;
        Damage(record, 80);
        ASSERT_EQ(target->pending_lines.size(), c.lines);
        for (const std::string& line : target->pending_lines) EXPECT_EQ(line.rfind("T223|", 0), 0u) << line;
    }
    // The weapon's lines are the player's only.
    attacker = std::make_unique<unit_snapshot_t>(plain);
    // The view is still the player's; only the attacking snapshot has changed. The lines therefore
    // depend on who attacks, not on the passives handed over.
    target = std::make_unique<unit_snapshot_t>(kin);
    Damage(record, 80);
    EXPECT_TRUE(target->pending_lines.empty());
    // The item list is shared outside this fixture, so the weapon is taken out again.
    data::items_list().reset();
}

// The highest bonus and the deepest penalty count once each and are added to the target's value;
// the sum scales the damage once. The grants pile up through the test, so each expectation builds
// on the ones above it.
TEST_F(DamageTest, ClassPassivesAddTheirStrongestValuesOnly) {
    // Kind 6 class-A entries for every skill; kind 7 on the target.
    SetUpUnits({Passive(0x24000001, 6, {1, kUnset}, {0, 0.25f}),
                Passive(0x24000002, 6, {1, kUnset}, {0, 0.5f}),
                Passive(0x24000003, 6, {1, kUnset}, {0, -0.25f}),
                Passive(0x24000004, 6, {3, kUnset}, {0, 0.9f}), Passive(0x24000005, 7, {}, {0, -0.5f})});
    attacker_unit->grant_passive(0x24000001, 1);
    attacker_unit->grant_passive(0x24000002, 1);
    // If this one counted, its 0.9 would beat 0.5 and the first result would be 57 instead of 45.
    attacker_unit->grant_passive(0x24000004, 1);  // class B only
    const auto class_a = Attack({{32, 0x01}});
    EXPECT_EQ(Damage(class_a).damage, 45) << "0.25 and 0.5 add 0.5";
    EXPECT_EQ(Damage(Attack({})).damage, 30) << "an attack of no class takes none";
    attacker_unit->grant_passive(0x24000003, 1);
    // 30 * 1.25 = 37.5, and the fraction is cut off, not rounded.
    EXPECT_EQ(Damage(class_a).damage, 37) << "-0.25 and 0.5 add 0.25";
    target_unit->grant_passive(0x24000005, 1);
    // 0.5 - 0.25 - 0.5 leaves -0.25, so 30 * 0.75 = 22.5 becomes 22. Adding the values is what
    // gives 22; applying the target's half separately would give 18.
    EXPECT_EQ(Damage(class_a).damage, 22) << "the target's kind 7 adds -0.5";
}

TEST_F(DamageTest, ResistanceAndTheDifficultyFactor) {
    SetUpUnits({Passive(0x24000011, 5, {0, 0}, {1.0f, 1.0f, 1.0f}),
                Passive(0x24000012, 5, {0, 0}, {0.5f, 0.5f, 0.5f}), Passive(0x24000013, 101)});
    auto fire = Attack({});
    // Element 0 picks the first of the passive's three floats.
    fire.write_i32(68, 0);
    target_unit->grant_passive(0x24000011, 1);
    EXPECT_EQ(Damage(fire).damage, 0) << "a resistance of 1 leaves nothing";
    auto other = Attack({});
    other.write_i32(68, 3);
    EXPECT_EQ(Damage(other).damage, 30) << "elements beyond 2 are not resisted";

    struct Case {
        float factor;
        bool holds_101;
        double expected;
    };
    // The resistance has already brought the damage to 0. A factor of 1 leaves it there, while any
    // other factor used here raises it to 1. A holder of kind 101 keeps the 0 when the factor is
    // below 1, but not when it is above.
    const Case cases[] = {
        {1.0f, false, 0}, {1.5f, false, 1}, {0.5f, false, 1}, {0.5f, true, 0}, {1.5f, true, 1}};
    for (const auto& c : cases) {
        SetDifficultyFactor(c.factor);
        // A grant is not taken back between cases, so those without kind 101 have to come first in
        // the table.
        if (c.holds_101) target_unit->grant_passive(0x24000013, 1);
        EXPECT_EQ(Damage(fire).damage, c.expected) << c.factor << " " << c.holds_101;
    }

    // A resistance of 1.5 leaves a negative damage; truncation keeps its sign.
    system.difficulty = nullptr;
    // The first resistance passive is still held, so the two add up to 1.5 and 30 * (1 - 1.5) =
    // -15. Without a difficulty factor nothing lifts the result back to 1.
    target_unit->grant_passive(0x24000012, 1);
    EXPECT_EQ(Damage(fire).damage, -15);
}

TEST_F(DamageTest, LethalBlowsShowARowOfNinesAndMarkTheSubject) {
    SetUpUnits();
    act::subject_t subject;
    // 100 percent at offset 42 makes the lethal blow certain.
    const auto sure = Attack({{42, 100}});
    auto result = Damage(sure, 80, &subject);
    EXPECT_TRUE(result.lethal);
    EXPECT_EQ(subject.lethal, 1);
    EXPECT_EQ(result.damage, 999.9999999999999);
    // The plain damage is now 12 - 10 = 2, yet the blow must still exceed the target's 9 HP, so
    // the nines are counted from the HP.
    target->recorded_max_hp = 9;
    attacker->equipped_stats[1] = 12;  // 2 damage: the HP decides
    EXPECT_EQ(Damage(sure, 9, &subject).damage, 9.999999999999998);
    EXPECT_EQ(draws_asked, 0) << "a certain chance draws nothing";

    // Rank enemies never suffer a lethal blow.
    target_unit->set_flags(target_unit->flags() | (battle::unit::kTypeRankEnemy));
    EXPECT_FALSE(Damage(sure, 9, &subject).lethal);
    // The same subject was marked by the calls above, so the formula has to clear the mark as well
    // as set it.
    EXPECT_EQ(subject.lethal, 0);
}

// Each pass predicts the outcome from a copy of the random engine and then lets the formula draw
// from the real one. This fixes the order of the draws: lethal first, one discarded, then
// critical.
TEST_F(DamageTest, CriticalAndLethalPercentagesShareTheirScale) {
    SetUpUnits();
    act::subject_t subject;
    // 30, 80, 20 (sum 130): lethal 20/50, critical 30/50.
    const auto record = Attack({{40, 30}, {41, 80}, {42, 20}});
    action_t action(nullptr, attacker.get(), nullptr, &record, nullptr);
    for (int i = 0; i < 20; ++i) {
        // Drawing from a copy leaves the real engine where the formula expects it.
        Xorshift::xorshift_t<32> replay = engine;
        // The evasion share of 80 is left out of the scale: 130 - 80 = 50, so the lethal chance is
        // 20 / 50 = 0.4 and the critical one 30 / 50 = 0.6.
        const bool lethal = 0.4 > Xorshift::canonical_double(replay);
        replay();  // the discarded draw before the critical roll
        // After a lethal blow the short circuit skips this draw, so the copy does not advance for
        // a roll that is not wanted.
        const bool critical = !lethal && 0.6 > Xorshift::canonical_double(replay);
        // A critical hit raises the level to 3, which would otherwise carry over into the next
        // pass.
        subject.hit_level = 2;
        const auto result = Damage(record, 120, &subject, &action);
        EXPECT_EQ(result.lethal, lethal);
        EXPECT_EQ(subject.hit_level == 3, critical);
        if (critical) {
            EXPECT_EQ(result.damage, 40) << "a critical hit skips the defence";
        } else if (!lethal) {
            EXPECT_EQ(result.damage, 30);
        }
        // The next pass goes on from the predicted position, so the twenty passes see different
        // draws.
        engine = replay;
    }
}

TEST_F(DamageTest, ACriticalHitNeedsAnActionAndIsNeverRolledWithoutOne) {
    SetUpUnits();
    act::subject_t subject;
    const auto record = Attack({{40, 100}});
    // Even 100 percent has no effect without an action, so the defence still takes its 10.
    EXPECT_EQ(Damage(record, 120, &subject).damage, 30);
    EXPECT_NE(subject.hit_level, 3);
    action_t action(nullptr, attacker.get(), nullptr, &record, nullptr);
    EXPECT_EQ(Damage(record, 120, &subject, &action).damage, 40);
    EXPECT_EQ(subject.hit_level, 3);
}

// ---- the attack action ----

class AttackTest : public DamageTest {
protected:
    // The live HP and the recorded maximum are both set to 100, so the HP left can be read as a
    // percentage.
    void SetUpAttack(std::vector<std::string> passives = {}, int32_t target_id = 500) {
        SetUpUnits(std::move(passives), target_id);
        target_unit->set_hp(100, false);
        target->recorded_max_hp = 100;
    }
    // One attack of the record on the target; the subject counts as hit.
    bool Hit(const info::skillinf_t& record) {
        // Every hit is a new attack under the same order. What has to last from one hit to the
        // next, such as the damage total or a deflection, is kept on the target's snapshot and on
        // the order.
        actions.push_back(std::make_unique<attack_t>(&order, attacker.get(), nullptr, &record, nullptr));
        auto& subject = actions.back()->subject_of(*target_unit);
        subject.hit_level = 2;
        return actions.back()->call(subject, *target, {target.get(), attacker.get()});
    }
    // Picks the log lines out of the mixed suborders. The pointers still belong to the order, so
    // they must not be used after it is reset.
    std::vector<const act::show_log_t*> Lines() const {
        std::vector<const act::show_log_t*> out;
        for (const auto& so : order.suborders)
            if (const auto* line = dynamic_cast<const act::show_log_t*>(so.get())) out.push_back(line);
        return out;
    }

    // Declared before the attacks, which hold its address, so it is destroyed after them.
    act::action_t order;
    std::vector<std::unique_ptr<attack_t>> actions;
};

// Three hits of 30 take the HP from 100 to 10. Each adds its own line and has the earlier ones
// skipped, so the player sees a single line.
TEST_F(AttackTest, EveryHitIsAppliedButOnlyTheLastDamageLineShows) {
    SetUpAttack();
    const auto record = Attack({});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Hit(record));
    EXPECT_EQ(target_unit->raw_hp(), 10);
    EXPECT_EQ(target->damage_total, 90);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i]->timing, 4);
        EXPECT_EQ(lines[i]->text.rfind("T23", 0), 0u) << lines[i]->text;
        ASSERT_TRUE(lines[i]->skip);
        EXPECT_EQ(*lines[i]->skip, i < 2) << i;
    }
    // The last line carries the sum of all three hits, not its own 30.
    EXPECT_NE(lines[2]->text.find("|5=90"), std::string::npos)
        << "the shown change of the use: " << lines[2]->text;
}

TEST_F(AttackTest, TheCompanionsNextToTheTargetAreTheJointAttacksParticipants) {
    SetUpAttack();
    // The target stands at (10, 10): two companions next to it, one two cells away.
    std::vector<std::unique_ptr<unit_snapshot_t>> companions;
    // (9, 10) touches the target by a side and (11, 11) by a corner, so diagonal neighbours count.
    for (const stratum::cell_t cell :
         {stratum::cell_t{9, 10}, stratum::cell_t{11, 11}, stratum::cell_t{12, 10}})
        companions.push_back(std::make_unique<unit_snapshot_t>(Valet(cell)));
    // Flag 0x10 in byte 33 makes this a joint attack.
    const auto record = Attack({{33, 0x10}});
    actions.push_back(std::make_unique<attack_t>(&order, attacker.get(), nullptr, &record, nullptr));
    auto& subject = actions.back()->subject_of(*target_unit);
    subject.hit_level = 2;
    // Called directly, because Hit passes only the target and the attacker, and the participants
    // are counted from this list.
    EXPECT_TRUE(actions.back()->call(
        subject, *target, {target.get(), companions[0].get(), companions[1].get(), companions[2].get()}));
    EXPECT_EQ(order.participants, 2);
    // A plain attack of the same use leaves the count alone.
    EXPECT_TRUE(Hit(Attack({})));
    EXPECT_EQ(order.participants, 2);
}

TEST_F(AttackTest, MissesDeflectionAndCertainDefeat) {
    SetUpAttack({Passive(0x24000036, 36)});
    // A wide evasion percentage misses without a draw; certain defeat hits anyway.
    EXPECT_FALSE(Hit(Attack({{41, 100}})));
    EXPECT_TRUE(Hit(Attack({{41, 100}, {33, 0x08}})));
    EXPECT_EQ(draws_asked, 0);

    // Kind 36 deflects class A only, and for the rest of the use.
    target_unit->set_hp(100, false);
    // The passive is granted only now, so the evasion checks above run without it.
    target_unit->grant_passive(0x24000036, 1);
    EXPECT_TRUE(Hit(Attack({{32, 0x02}})));
    // This deflection marks the snapshot. The class B record that hit a moment ago is then missed
    // below, although kind 36 does not deflect its class.
    EXPECT_FALSE(Hit(Attack({{32, 0x01}})));
    EXPECT_EQ(target->deflected, 1);
    EXPECT_EQ(order.deflection_flag, 1);
    EXPECT_EQ(order.wear_check, 1) << "a deflection asks for the weapon-wear check";
    EXPECT_FALSE(Hit(Attack({{32, 0x02}}))) << "a deflecting target is missed by later records";

    // A target at 0 HP is always missed.
    target->deflected = 0;
    // With the deflection cleared and certain defeat set, having no HP is the only reason left for
    // the miss.
    target_unit->set_hp(0, false);
    EXPECT_FALSE(Hit(Attack({{33, 0x08}})));
}

TEST_F(AttackTest, KnockOutUnitsStayAtOneHpAndIgnoreLaterBlows) {
    SetUpAttack({}, 502);
    // The hit of 30 would kill at 20 HP; the unit is held at 1 and its id is queued instead.
    target_unit->set_hp(20, false);
    EXPECT_TRUE(Hit(Attack({})));
    EXPECT_EQ(target_unit->raw_hp(), 1);
    ASSERT_TRUE(system.knockout_queue);
    EXPECT_EQ(*system.knockout_queue, std::deque<int32_t>{target_unit->id});
    EXPECT_EQ(target_unit->get_ai()->knockout_rank, 1) << "one more than the attacking NPC's rank of 0";
    EXPECT_EQ(order.subjects.front().spared, 1);
    // The HP alone could not show that this blow was ignored, since it stays at 1 either way. The
    // false result and the unchanged hit count do.
    EXPECT_FALSE(Hit(Attack({})));
    EXPECT_EQ(target_unit->raw_hp(), 1);
    EXPECT_EQ(target_unit->get_ai()->hit_count, 1);
}

TEST_F(AttackTest, ReactionEventsOnCrossingTwentyPercent) {
    struct Case {
        double hp;
        std::vector<int32_t> events;
    };
    // With a maximum of 100 and 30 damage, 50 falls to exactly 20 and raises event 15, while 60
    // stops at 30 and raises none. From 30 the blow takes the last HP, and event 16 comes instead
    // of 15.
    for (const Case& c : {Case{50, {15}}, Case{60, {}}, Case{30, {16}}}) {
        SetUpAttack({}, 503);
        // Without a new order, front() would still return the subject of the first case.
        order = {};
        order.order_flags = 0;
        target_unit->set_hp(c.hp, false);
        Hit(Attack({}));
        EXPECT_EQ(order.subjects.front().voice_kinds, c.events) << c.hp;
        EXPECT_EQ(target->keep_for_source, 1);
    }
}

}  // namespace damage_test
}  // namespace quenlow::battle_testing
