// Giving conditions: the chance and resistance test, durations, reflection and the
// messages of a grant; the further condition actions (inflict, greed, bad
// condition, refresh, copy).
#include "battle/logic/conditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/act_build/usability.h"
#include "battle/actions/action_catalogue.h"
#include "battle/actions/action_services.h"
#include "battle/base/system.h"
#include "battle/logic/action_classes.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_predicates.h"
#include "battle/logic/skill_executor.h"
#include "battle/logic/snapshot.h"
#include "data/items.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace conditions_test {

using namespace battle::logic;
namespace act = battle::act;

// NaN in a chance field means that no chance is given there, which differs from 0: a 0 is a real
// chance that fails, while NaN lets the other distance's chance stand in.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kPoison = 0x24000003;
constexpr int32_t kSlow = 0x24000004;
constexpr int32_t kWeak = 0x24000005;
constexpr int32_t kBlind = 0x24000008;
constexpr int32_t kSeen = 0x24000001;
constexpr int32_t kMark = 0x24000009;
// The cast is needed because 0x80000000 does not fit a positive int32_t. Resistance passives and
// the refresh action use the value as a wildcard for a condition; ConditionAction also uses it to
// fill the turns it was not given.
constexpr int32_t kAnyCondition = static_cast<int32_t>(0x80000000u);

// A type-4 action record.
info::skillinf_t ConditionAction(int32_t condition, float near_chance, float far_chance = kNaN,
                                 std::array<int32_t, 3> turns = {kAnyCondition, kAnyCondition, kAnyCondition},
                                 std::map<size_t, uint8_t> bytes = {}) {
    // Value-initialised, so the fields not written below read as zero. The chances at 52 to 60 are
    // floats, the ids and turns are integers.
    info::skillinf_t r{};
    r.write_i32(0, 0x10000040);
    r.write_i32(0x1C, 4);
    r.write_i32(32, condition);
    // The three turn values land at offsets 36, 40 and 44. Other action types read the same
    // offsets differently, so a record reused for another type has to rewrite them.
    for (size_t i = 0; i < 3; ++i) r.write_i32(36 + 4 * i, turns[i]);
    r.write_f32(52, near_chance);
    r.write_f32(56, far_chance);
    r.write_f32(60, kNaN);
    // Written last, so a byte given by the caller wins over the fields above. The reflection test
    // sets offset 84 this way.
    for (const auto& [offset, value] : bytes) r.raw[offset] = value;
    return r;
}

// Fixture for the condition actions. A test first calls SetUpTables, then makes units, wraps them
// in snapshots and runs an action that writes its results into the shared order; Lines and TurnsOf
// read back what happened. Actions keep a pointer to the order, so a test that loops over cases
// empties it before building the next action.
class ConditionTest : public LogicTest {
protected:
    // Both lists are taken by value because they are extended here. The ids in the loop below
    // become passives, but apart from kSeen and 0x24000019 they get a condition record only when
    // the test lists one. A test should not list those two itself, or the table would hold them
    // twice.
    void SetUpTables(std::vector<std::string> passives = {}, std::vector<ConditionSpec> conditions = {}) {
        // Every condition is a passive of a kind no rule reads.
        for (int32_t id : {kSeen, 0x24000002, kPoison, kSlow, kWeak, kBlind, kMark, 0x24000019})
            passives.push_back(Passive(id, 250));
        Table("btPassive", 48, passives);
        conditions.push_back({.id = kSeen, .turns = Turns(3)});
        conditions.push_back({.id = 0x24000019, .turns = Turns(3)});
        // Tests may list their conditions in any order; the table is written in ascending id
        // order, so kPoison (..03) ends up between kSeen (..01) and 0x24000019.
        std::sort(conditions.begin(), conditions.end(),
                  [](const auto& a, const auto& b) { return a.id < b.id; });
        std::vector<std::string> records;
        for (const auto& c : conditions) records.push_back(ConditionRecord(c));
        Table("btCondition", 54, records);
        // 503: reacts to conditions; 504: inert.
        WriteUnits({BattleUnitRecord(503, {80, 10, 10, 10}, 0x200000),
                    BattleUnitRecord(504, {80, 10, 10, 10}, 0x20000)});
        // Names for the message lines: the bad-condition test looks for "Weak" in its text.
        texts[{1, kWeak, -1}] = "Weak";
        texts[{1, kSlow, -1}] = "Slow";
    }
    // The result of find is dereferenced at once, so the id must have a record in btCondition: one
    // of the two standard ones or one the test passed to SetUpTables.
    static const info::conditioninf_t& Record(int32_t id) { return *btCondition.find(id); }
    // Gives the turns of the first entry with this id. The -1 for a missing entry keeps it apart
    // from an entry held for 0 turns, which the excluded companion below really gets.
    static double TurnsOf(const battle::unit::unit_t& u, int32_t id) {
        for (const auto& [kind, entry] : *u.passive_list())
            if (entry.id == id) return entry.turns;
        return -1;
    }
    // Collects the log texts in the order they were added; the cast yields null for other kinds of
    // suborder, which are skipped. Lines pile up until the order is emptied.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& so : order.suborders)
            if (const auto* line = dynamic_cast<const act::show_log_t*>(so.get())) out.push_back(line->text);
        return out;
    }

    // Shared by the actions of a test, which receive its address. Assigning {} drops the earlier
    // suborders, so references to old subjects must not be used after that.
    act::action_t order;
};

TEST_F(ConditionTest, ChanceAndResistance) {
    SetUpTables({Passive(0x24100001, 3, {kPoison}, {0.9f, 0.9f, 0.9f}),
                 Passive(0x24100002, 3, {kPoison}, {1.0f, 1.0f, 1.0f}),
                 Passive(0x24100003, 3, {kPoison}, {0.6f, 0.6f, 0.6f}),
                 Passive(0x24100004, 3, {kAnyCondition}, {0.6f, 0.6f, 0.6f}),
                 Passive(0x24100010, 100, {kAnyCondition}, {2.0f, 0, 0})},
                {{.id = kPoison, .turns = Turns(3), .flags50 = 0x80}});
    // When lands is -1 the verdict depends on chance and is not checked; the number of draws still
    // is, and that shows which path was taken.
    struct Case {
        const char* name;
        float chance;
        std::vector<int32_t> resistances;
        bool giver_doubles;
        int lands;  // 1 lands, 0 not, -1 decided by a draw
        int draws;
    };
    // Entries for kPoison and for any condition add up: 0.6 + 0.6 = 1.2 reaches 1 and resists
    // without a draw. A giver with the factor 2.0 brings that to 1.2 / 2 = 0.6, which needs one
    // draw. The immunity case has the same giver and still resists, so a single 1.0 entry has to
    // be recognised before the halving; 0.5 would ask for a draw.
    const Case cases[] = {
        {"a chance of 100 passes a resistance of 0.9", 100, {0x24100001}, false, 1, 0},
        {"a chance of 1 leaves it to the resistance roll", 1, {0x24100001}, false, -1, 1},
        {"a resistance entry of 1.0 is immunity", 100, {0x24100002}, true, 0, 0},
        {"0.6 twice resists without a draw", 1, {0x24100003, 0x24100004}, false, 0, 0},
        {"a doubling giver halves the resistance to 0.6", 1, {0x24100003, 0x24100004}, true, -1, 1},
        {"no chance and no resistance lands", kNaN, {}, false, 1, 0},
    };
    for (const Case& c : cases) {
        auto user = Enemy({2, 2});
        auto target = Enemy({3, 2});
        for (int32_t id : c.resistances) target->grant_passive(id, 5);
        if (c.giver_doubles) user->grant_passive(0x24100010, 5);
        unit_snapshot_t u(user), t(target);
        const info::skillinf_t record = ConditionAction(kPoison, c.chance);
        condition_t action(&order, &u, nullptr, &record, nullptr);
        // The counter belongs to the fixture and runs on through the loop, so it is cleared right
        // before the call being measured.
        draws_asked = 0;
        const bool lands = action.condition_lands(t, Record(kPoison), false);
        if (c.lands >= 0) {
            EXPECT_EQ(lands, c.lands == 1) << c.name;
        }
        EXPECT_EQ(draws_asked, c.draws) << c.name;
    }
}

// The user stands at (2,2): (3,3) is a diagonal neighbour and takes the near chance, (6,2) is four
// cells away and takes the far one.
TEST_F(ConditionTest, NearAndFarChances) {
    SetUpTables({}, {{.id = kPoison, .turns = Turns(3)}});
    auto user = Enemy({2, 2});
    auto near_target = Enemy({3, 3});
    auto far_target = Enemy({6, 2});
    unit_snapshot_t u(user), n(near_target), f(far_target);
    // 100 lands, 0 fails, both without a draw: the chance chosen shows in the verdict.
    const auto verdicts = [&](float near_chance, float far_chance) {
        const info::skillinf_t record = ConditionAction(kPoison, near_chance, far_chance);
        condition_t action(&order, &u, nullptr, &record, nullptr);
        // roll_chance has three results: 1 for a chance that succeeded, -1 for one that failed and
        // 0 when the record gives no chance at all. With (100, 0) the near target yields 1 and the
        // far one -1.
        return std::pair{action.roll_chance(n, Record(kPoison)), action.roll_chance(f, Record(kPoison))};
    };
    EXPECT_EQ(verdicts(100, 0), std::pair(1, -1));
    EXPECT_EQ(verdicts(100, kNaN), std::pair(1, 1)) << "the near chance at every distance";
    EXPECT_EQ(verdicts(kNaN, 100), std::pair(1, 1)) << "the far chance at every distance";
    EXPECT_EQ(verdicts(kNaN, kNaN), std::pair(0, 0));
    EXPECT_EQ(draws_asked, 0);
}

TEST_F(ConditionTest, DurationsBonusesAndAdjustments) {
    // The duration is looked up by grade and by the side of the recipient, then changed by with
    // (+1) when giver and recipient belong together or by other (-2) when they do not.
    ConditionSpec slow{.id = kSlow, .with = 1, .other = -2};
    const std::array<int16_t, 6> table[2] = {{3, 5, 7}, {9, 2, 2}};
    // Both ends of the range get the same number, so the duration is exact and the expected turns
    // need no random draw.
    for (size_t g = 0; g < 2; ++g)
        for (size_t s = 0; s < 3; ++s) slow.turns[g][s] = {table[g][s], table[g][s]};
    // Same table and adjustments as slow, so a different result can come only from the flags: an
    // enemy gets the plain 5 turns where slow with the same bonus gives 5 + 3 + 1 = 9.
    ConditionSpec fixed = slow;
    fixed.id = kWeak;
    fixed.flags50 = 0x20;
    fixed.flags51 = 0x02;
    ConditionSpec blind = slow;
    blind.id = kBlind;
    // 0x7FFF in the table means unlimited and becomes INT32_MAX in the entry. The with of 1 and
    // the bonus of 5 must not be added to it.
    ConditionSpec endless{.id = kPoison, .turns = Turns(0x7FFF), .with = 1};
    SetUpTables({}, {slow, fixed, blind, endless});
    auto player = Player({1, 1});
    auto valet = Valet({2, 1});
    auto enemy = Enemy({5, 5});
    struct Case {
        const char* name;
        battle::unit::unit_t* recipient;
        battle::unit::unit_t* giver;
        int32_t id;
        int32_t grade;
        int32_t bonus;
        uint8_t mode;
        double turns;
    };
    // For kSlow at grade 0 the player gets 3 + 1 = 4, an enemy from the player 5 - 2 = 3, an enemy
    // from an enemy 5 + 1 = 6. The floor of 1 applies before the adjustment: 5 - 10 is raised to
    // 1, then + 1 gives 2. Blindness doubles after it: (5 + 1) x 2 = 12. The companion uses side 0
    // like the player: 3 - 2 = 1.
    const Case cases[] = {
        {"the player from the player: side 0, together", player.get(), player.get(), kSlow, 0, 0, 0, 4},
        {"an enemy from the player: side 1, apart", enemy.get(), player.get(), kSlow, 0, 0, 0, 3},
        {"an enemy from an enemy: together", enemy.get(), enemy.get(), kSlow, 0, 0, 0, 6},
        {"grade 1", enemy.get(), enemy.get(), kSlow, 1, 0, 0, 3},
        {"a bonus adds", enemy.get(), enemy.get(), kSlow, 0, 3, 0, 9},
        {"a negative bonus leaves at least 1", enemy.get(), enemy.get(), kSlow, 0, -10, 0, 2},
        {"a fixed duration takes neither", enemy.get(), enemy.get(), kWeak, 0, 3, 0, 5},
        {"mode 3 gives side 1 the side-2 turns", enemy.get(), enemy.get(), kWeak, 0, 0, 3, 7},
        {"blindness lasts twice as long on others", enemy.get(), enemy.get(), kBlind, 0, 0, 0, 12},
        {"but not on the player", player.get(), player.get(), kBlind, 0, 0, 0, 4},
        {"unlimited stays unlimited", enemy.get(), enemy.get(), kPoison, 0, 5, 0, INT32_MAX},
        {"a companion from the player is apart", valet.get(), player.get(), kSlow, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // Set for each case, as only one of them uses mode 3. The last case leaves 0 behind, which
        // the grants after the loop rely on.
        system.mode = c.mode;
        // The longer duration stays when a condition is given again, so an entry left by an
        // earlier case would hide the new one: the 6 turns from an enemy would mask the 3 of grade
        // 1.
        c.recipient->remove_passive(c.id);
        const grant_result_t r =
            grant_condition(*c.recipient, Record(c.id), c.grade, kUnsetValue, c.bonus, c.giver);
        EXPECT_TRUE(r.added) << c.name;
        EXPECT_EQ(TurnsOf(*c.recipient, c.id), c.turns) << c.name;
    }
    // An excluded companion loses one turn.
    valet->remove_passive(kSlow);
    // The same grant gave 1 turn in the table above. The turn lost here brings it to 0, so the
    // minimum of 1 does not hold after this step.
    valet->get_ai()->set_excluded(1);
    grant_condition(*valet, Record(kSlow), 0, kUnsetValue, 0, player.get());
    EXPECT_EQ(TurnsOf(*valet, kSlow), 0);
    // Conditions do not stack: the longer duration stays.
    enemy->remove_passive(kSlow);
    grant_condition(*enemy, Record(kSlow), 0, kUnsetValue, 0, enemy.get());
    // Here the turns are given outright instead of being read from the table. The 2 is shorter
    // than the 6 already held, so the entry does not change.
    grant_condition(*enemy, Record(kSlow), 0, 2, 0, enemy.get());
    EXPECT_EQ(TurnsOf(*enemy, kSlow), 6);
}

TEST_F(ConditionTest, AGrantCancelsItsListedConditions) {
    // The zero in the middle of cancels is an empty slot and does not end the list, since kWeak
    // behind it must be cancelled too.
    SetUpTables({}, {{.id = kPoison, .turns = Turns(3), .flags51 = 0x04, .cancels = {kSlow, 0, kWeak}},
                     {.id = kSlow, .turns = Turns(3)},
                     {.id = kWeak, .turns = Turns(3)}});
    auto enemy = Enemy();
    enemy->grant_passive(kSlow, 4);
    enemy->grant_passive(kWeak, 4);
    enemy->grant_passive(0x24000019, 4);
    const grant_result_t r = grant_condition(*enemy, Record(kPoison), 0, kUnsetValue, 0, nullptr);
    // The list is taken before the cancelling, so it still names conditions that the grant
    // removes. 0x24000019 disappears as well, although it is not among the cancels.
    EXPECT_EQ(r.before, (std::vector<int32_t>{kSlow, kWeak, 0x24000019}));
    EXPECT_EQ(enemy->passive_id_list(), std::vector<int32_t>{kPoison});
}

TEST_F(ConditionTest, MessagesAndReactionCodesOfAGrant) {
    SetUpTables();
    auto user = Enemy({2, 2});
    // Uses the 503 record, the one that reacts to conditions, so the grant can add a reaction code
    // to the subject.
    auto target = Enemy({3, 2}, 1, battle::unit::kTypeEnemy, 503);
    unit_snapshot_t u(user), t(target);
    const info::skillinf_t record = ConditionAction(kSeen, 100);
    condition_t action(&order, &u, nullptr, &record, nullptr);
    act::subject_t& subject = action.subject_of(*target);
    const give_result_t first = action.give_condition_quiet(subject, t, Record(kSeen), kUnsetValue, 0, true);
    EXPECT_TRUE(first.given);
    // These marks are set on the snapshot, not on the unit, so they have to be read from t.
    EXPECT_EQ(t.keep_for_source, 1);
    EXPECT_EQ(t.condition_changed, 1);
    EXPECT_EQ(subject.alt_voice_kinds, std::vector<int32_t>{18});
    // Given again without the announcement: the "still" text, and no reaction.
    action.give_condition_quiet(subject, t, Record(kSeen), kUnsetValue, 0, false);
    // A second reaction would have added another element, so an unchanged list shows that none was
    // made.
    EXPECT_EQ(subject.alt_voice_kinds, std::vector<int32_t>{18});
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The bar after the number is part of the prefix, so that T39 cannot be mistaken for a longer
    // number such as T390.
    EXPECT_EQ(lines[0].rfind("T39|", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("T38|", 0), 0u) << lines[1];
}

TEST_F(ConditionTest, TheWeaponWearNamesTheWornWeaponAsShownBeforeLoweringIt) {
    constexpr int32_t kWear = 0x24000014, kSword = 0x21000070;
    SetUpTables({}, {{.id = kWear, .turns = Turns(3)}});
    WriteUnits({std::string(RecordBytes(76).i32(0, kSword).i32(4, -1).i32(12, 7))});
    const auto player = Player();
    data::item_t sword = data::item_t::make(kSword, 1);
    sword.flags |= data::kItemEquipment;
    sword.owner = 400;
    sword.plus_value = 3;
    sword.set_identified(true);
    data::items_list().modify_entries().push_back(sword);
    unit_snapshot_t u(player), t(player);
    const info::skillinf_t record = ConditionAction(kWear, 100);
    condition_t action(&order, &u, nullptr, &record, nullptr);
    const give_result_t worn =
        action.give_condition_quiet(action.subject_of(*player), t, Record(kWear), kUnsetValue, 0, true);
    EXPECT_TRUE(worn.given);
    EXPECT_EQ(data::items_list().at(0)->plus_value, 2);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("T101|2=[ffff40]", 0), 0u) << lines[0];
    // Shown with the level it had before.
    EXPECT_NE(lines[0].find("+3"), std::string::npos) << lines[0];
    // The item list outlives the test, so the sword is taken out again; otherwise a later test
    // would start with a worn weapon.
    data::items_list().reset();
}

TEST_F(ConditionTest, AConditionFromASourceNamesTheSourceInItsLine) {
    constexpr int32_t kSnare = 0x01000005;
    SetUpTables();
    texts[{1, kSnare, -1}] = "Snare";
    info::unitinf_t snare{};
    snare.write_i32(0, kSnare);
    auto user = Enemy({2, 2});
    auto target = Enemy({3, 2});
    unit_snapshot_t u(user), t(target);
    info::skillinf_t record = ConditionAction(kSeen, 100);
    // The text number is stored as a float in the record: 300.0f at offset 64 selects the text
    // that appears as T300 in the line.
    record.write_f32(64, 300.0f);  // the line of a grant from a source
    skill_use_t use(&record, 0, {}, 0);
    // The name must come from source_record, whose id kSnare has a text. No text is registered for
    // this id, so using it for the lookup would not yield "Snare".
    use.source_id = 0x20000044;  // the floor object's own id
    use.source_record = &snare;
    condition_t action(&order, &u, &use, &record, nullptr);
    act::subject_t& subject = action.subject_of(*target);
    subject.hit_level = 2;
    EXPECT_TRUE(action.compute(subject, t));
    const auto lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("T300|", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("|4=[40ff40]Snare"), std::string::npos) << lines[0];
}

TEST_F(ConditionTest, BlindnessAndTheMarkReachTheNpcsRecord) {
    SetUpTables({}, {{.id = kBlind, .turns = Turns(3)}, {.id = kMark, .turns = Turns(3)}});
    auto user = Enemy({2, 2});
    auto target = Enemy({3, 2});
    auto valet = Valet({4, 2});
    // A real cell to start from, so that the change made by the blindness can be seen.
    target->get_ai()->target_cell = 42;
    unit_snapshot_t u(user), t(target), v(valet);
    const info::skillinf_t record = ConditionAction(kBlind, 100);
    condition_t action(&order, &u, nullptr, &record, nullptr);
    action.give_condition_quiet(action.subject_of(*target), t, Record(kBlind), kUnsetValue, 0, true);
    EXPECT_EQ(target->get_ai()->target_cell, 0xFFFFFFFFu);
    // The mark only from a unit of the same side.
    action.give_condition_quiet(action.subject_of(*target), t, Record(kMark), kUnsetValue, 0, true);
    // give_condition_quiet gives the condition passed to it, not the one in the action's record,
    // so one action made for kBlind can also give kMark.
    action.give_condition_quiet(action.subject_of(*valet), v, Record(kMark), kUnsetValue, 0, true);
    EXPECT_EQ(target->get_ai()->acted_this_turn, 1);
    EXPECT_EQ(valet->get_ai()->acted_this_turn, 0);
}

TEST_F(ConditionTest, ReflectedConditionsGoToTheUser) {
    SetUpTables({Passive(0x24100030, 101)}, {{.id = kPoison, .turns = Turns(3), .counterparts = {kPoison, 0}},
                                             {.id = kSlow, .turns = Turns(3)}});
    for (int32_t id : {kPoison, kSlow}) {
        // Without this the second round would still find the lines and subjects of the first.
        order = {};
        auto user = Enemy({2, 2});
        auto target = Enemy({3, 2});
        target->grant_passive(0x24100030, 5);
        unit_snapshot_t u(user), t(target);
        // Both conditions carry the same bit at offset 84 and meet the same reflecting passive.
        // The only difference is the counterparts list of their records, which therefore decides
        // between reflection and a normal grant.
        const info::skillinf_t record = ConditionAction(id, 100, kNaN, {3, 3, 3}, {{84, 0x20}});
        condition_t action(&order, &u, nullptr, &record, nullptr);
        // Kept as a reference because is_hit receives only the snapshot: a hit level written to a
        // copy of the subject would not reach it.
        act::subject_t& subject = action.subject_of(*target);
        subject.hit_level = 2;
        ASSERT_TRUE(action.is_hit(t));
        EXPECT_TRUE(action.compute(subject, t));
        if (id == kPoison) {
            EXPECT_TRUE(user->has_passive(id));
            EXPECT_FALSE(target->has_passive(id));
            EXPECT_EQ(subject.reflected, 1);
            const auto lines = Lines();
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0].rfind("T249|", 0), 0u)
                << "the reflector named, the skill unnamed: " << lines[0];
        } else {
            EXPECT_FALSE(user->has_passive(id)) << "a condition without counterparts is never reflected";
            EXPECT_TRUE(target->has_passive(id));
        }
    }
}

// ---- the further condition actions ----

TEST_F(ConditionTest, InflictedConditionsAreNeverReflected) {
    SetUpTables(
        {Passive(0x24100020, 2, {kPoison, 1}, {100, 100, 100}),
         Passive(0x24100021, 2, {kSlow, 0}, {100, 100, 100}), Passive(0x24100030, 101)},
        {{.id = kPoison, .turns = Turns(3), .counterparts = {kPoison, 0}}, {.id = kSlow, .turns = Turns(3)}});
    auto user = Enemy({2, 2});
    user->grant_passive(0x24100020, 5);
    user->grant_passive(0x24100021, 5);
    auto target = Enemy({3, 2});
    target->grant_passive(0x24100030, 5);
    unit_snapshot_t u(user), t(target);
    // A copy of the built-in record, so that the bit set next does not change the one other
    // callers get.
    info::skillinf_t record = builtin_action_record(28);
    // The same bit that allows reflection in the test above. Poison has a counterpart and the
    // target reflects, yet neither side ends up with it: the condition is dropped, while kSlow,
    // which has no counterpart, lands.
    record.raw[84] = 0x20;
    inflict_t action(&order, &u, nullptr, &record, nullptr);
    act::subject_t& subject = action.subject_of(*target);
    subject.hit_level = 2;
    EXPECT_TRUE(action.compute(subject, t));
    EXPECT_FALSE(target->has_passive(kPoison));
    EXPECT_FALSE(user->has_passive(kPoison));
    EXPECT_TRUE(target->has_passive(kSlow));
    subject.hit_level = 1;
    // Takes away what the first call gave, so the second call fails because of the hit level of 1
    // and not because the condition is already held.
    target->remove_passive(kSlow);
    EXPECT_FALSE(action.compute(subject, t)) << "a missed target";
}

TEST_F(ConditionTest, GreedNeedsAnOpenTargetAndIgnoresResistance) {
    SetUpTables({Passive(0x24100040, 78), Passive(0x24100001, 3, {kAnyCondition}, {1, 1, 1})},
                {{.id = kPoison, .turns = Turns(3), .flags50 = 0x80},
                 {.id = kSlow, .turns = Turns(3), .flags50 = 0x80}});
    auto user = Enemy({2, 2});
    auto target = Enemy({3, 2});
    // The wildcard entry of 1.0 would be full immunity in the ordinary chance test, which makes a
    // grant by this action proof that resistance is not asked.
    target->grant_passive(0x24100001, 5);
    unit_snapshot_t u(user), t(target);
    info::skillinf_t record{};
    // For this action offset 32 holds the turns, not a condition; the three ids to choose from
    // follow at 36, 40 and 44. An id without a record is passed over.
    record.write_i32(32, 4);
    record.write_i32(36, kPoison);
    record.write_i32(40, kSlow);
    record.write_i32(44, 0x24000077);  // no record
    greed_t action(&order, &u, nullptr, &record, nullptr);
    act::subject_t& subject = action.subject_of(*target);
    subject.hit_level = 2;
    EXPECT_FALSE(action.compute(subject, t));
    target->grant_passive(0x24100040, 5);
    EXPECT_TRUE(action.compute(subject, t));
    // Comparing the two flags for inequality holds when one condition is present and the other is
    // not, whichever the draw picked.
    EXPECT_NE(target->has_passive(kPoison), target->has_passive(kSlow)) << "exactly one of them";
    EXPECT_EQ(TurnsOf(*target, target->has_passive(kPoison) ? kPoison : kSlow), 4);

    // The target is still open here, so the refusal comes from the ids alone: with no usable
    // candidate nothing is given.
    info::skillinf_t missing{};
    for (size_t at : {36u, 40u, 44u}) missing.write_i32(at, 0x24000077);
    greed_t none(&order, &u, nullptr, &missing, nullptr);
    EXPECT_FALSE(none.compute(subject, t));
}

TEST_F(ConditionTest, BadConditionsNameTheLowestReceived) {
    SetUpTables({Passive(0x24100050, 114, {kSlow, 0})}, {{.id = kSlow, .turns = Turns(3)}});
    for (int32_t count : {1, 2}) {
        order = {};
        auto user = Enemy({2, 2});
        auto target = Enemy({3, 2});
        target->grant_passive(0x24100050, 5);
        unit_snapshot_t u(user), t(target);
        // The target does not hold kWeak; the snapshot merely reports it as the lowest received.
        // The line takes its name from this id, while the passive answers with kSlow.
        t.bad_condition_id = kWeak;
        t.bad_condition_count = count;
        const info::skillinf_t& record = builtin_action_record(60);
        bad_condition_t action(&order, &u, nullptr, &record, nullptr);
        // This action works after the targets have been computed, so the test calls after_compute
        // directly with the list of snapshots. A count of 1 picks text 268, a higher one text 269.
        action.after_compute({&t}, 2);
        EXPECT_TRUE(target->has_passive(kSlow));
        const auto lines = Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind(count == 1 ? "T268|" : "T269|", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("|6=Weak"), std::string::npos) << lines[0];
        EXPECT_EQ(t.condition_changed, 0) << "the conditions were shown at once";
    }
}

TEST_F(ConditionTest, RefreshOfAGroupAppendsSnapshotsWithoutMovingHeldOnes) {
    SetUpTables({}, {{.id = kPoison, .turns = Turns(3)}});
    auto user = Enemy({2, 2});
    auto target = Enemy({3, 2});
    auto other = Enemy({4, 2});
    auto dead = Enemy({5, 2});
    auto inert = Enemy({6, 2}, 1, battle::unit::kTypeEnemy, 504);
    auto valet = Valet({7, 2});
    for (const auto& u :
         std::vector<std::shared_ptr<battle::unit::unit_t>>{target, other, dead, inert, valet})
        u->grant_passive(kPoison, 5);
    // Dropped to 0 HP after the grant, so it holds the poison but is no longer a valid member of
    // the group.
    dead->set_hp(0, false);
    unit_snapshot_t u(user);
    auto held = std::make_unique<unit_snapshot_t>(target);
    unit_snapshot_t* const held_pointer = held.get();
    std::vector<std::unique_ptr<unit_snapshot_t>> owner;
    owner.push_back(std::move(held));
    target_list_t targets{held_pointer};
    // Normally leaves no spare capacity, so appending one target reallocates the array while the
    // action may still be walking it.
    targets.shrink_to_fit();

    info::skillinf_t record{};
    record.write_i32(32, kPoison);
    record.write_i32(36, 1);  // the user's group only
    refresh_t action(&order, &u, nullptr, &record, nullptr);
    action.target_list = &targets;
    action.snapshot_owner = &owner;
    // The list passed in is the same one that target_list points to, so the action reads and
    // extends a single vector and must not rely on iterators or references into it across an
    // append.
    action.after_compute(targets, 1);

    EXPECT_FALSE(target->has_passive(kPoison));
    EXPECT_FALSE(other->has_passive(kPoison));
    EXPECT_TRUE(dead->has_passive(kPoison));
    EXPECT_TRUE(inert->has_passive(kPoison));
    EXPECT_TRUE(valet->has_passive(kPoison)) << "the other group";
    // Only other was added. The dead unit, the inert one and the companion are left out, and so is
    // the user, who holds no poison.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], held_pointer);
    EXPECT_EQ(targets[1]->unit, other);
    // The new snapshot has its owner here while targets keeps the bare pointer. Growing owner
    // moves the unique_ptrs, not the snapshots, so held_pointer stays valid.
    EXPECT_EQ(owner.size(), 2u);
    EXPECT_EQ(held_pointer->unit, target);
}

TEST_F(ConditionTest, RefreshOfEveryRemovableCondition) {
    // The two passives differ only in the trailing 1, which makes the first one removable; the
    // second must survive the refresh.
    SetUpTables({Passive(0x24100060, 251, {}, {}, 1), Passive(0x24100061, 251)});
    auto user = Enemy({2, 2});
    auto target = Enemy({3, 2});
    target->grant_passive(0x24100060, 5);
    target->grant_passive(0x24100061, 5);
    unit_snapshot_t u(user), t(target);
    info::skillinf_t record{};
    record.write_i32(32, kAnyCondition);
    refresh_t action(&order, &u, nullptr, &record, nullptr);
    act::subject_t& subject = action.subject_of(*target);
    subject.hit_level = 2;
    EXPECT_EQ(refresh_usability(*user, *target, record), 0);
    EXPECT_TRUE(action.compute(subject, t));
    EXPECT_EQ(target->passive_id_list(), std::vector<int32_t>{0x24100061});
    EXPECT_EQ(t.condition_changed, 1);
    // The remaining passive cannot be removed, so the answer changes from 0, usable, to 2, nothing
    // to do.
    EXPECT_EQ(refresh_usability(*user, *target, record), 2);
}

TEST_F(ConditionTest, CopiedConditionsKeepTheirTurns) {
    // 0x20 marks a condition that can be copied; 0x40 allows the copy only to the other group.
    // User and target are both enemies here, so kSlow is not copied and does not count for the
    // usability either.
    SetUpTables({}, {{.id = kPoison, .turns = Turns(3), .flags51 = 0x20},
                     {.id = kSlow, .turns = Turns(3), .flags51 = 0x40}});
    auto user = Enemy({2, 2});
    auto target = Enemy({3, 2});
    user->grant_passive(kPoison, 4);
    user->grant_passive(kSlow, 6);
    target->grant_passive(kPoison, 2);
    unit_snapshot_t u(user), t(target);
    EXPECT_EQ(copy_conditions_usability(*user, *target), 2) << "the one copyable condition is held";
    info::skillinf_t record{};
    copy_conditions_t action(&order, &u, nullptr, &record, nullptr);
    act::subject_t& subject = action.subject_of(*target);
    subject.hit_level = 2;
    EXPECT_TRUE(action.compute(subject, t));
    // The user's remaining 4 turns are carried over, not the 3 of the record, and they replace the
    // target's shorter 2.
    EXPECT_EQ(TurnsOf(*target, kPoison), 4) << "one entry, the longer duration";
    EXPECT_EQ(target->passive_list()->size(), 1u);
    EXPECT_FALSE(target->has_passive(kSlow)) << "only to the other group";
    EXPECT_FALSE(action.compute(subject, u)) << "not to the user itself";
}

// The AI screens the skill logic's own action types through the predicates the
// battle's catalogue leaves installed: no sleep on a sleeper, no cure for a unit
// with nothing to cure, no copy of what the target holds, no companion's blow at a
// unit it must not strike.
TEST_F(ConditionTest, TheInstalledCatalogueScreensTheLogicsOwnActionTypes) {
    SetUpTables({}, {{.id = kPoison, .turns = Turns(3), .flags51 = 0x20}, {.id = kSlow, .turns = Turns(3)}});
    battle::actions::install_action_catalogue();
    // The catalogue replaces makers, predicates and services that are shared by the whole program.
    // The destructor puts them back on any exit from the test, so later tests do not run with them
    // installed.
    struct Restore {
        ~Restore() {
            reset_action_makers();
            reset_action_predicates();
            battle::actions::action_services() = {};
        }
    } restore;
    auto Keyed = [](int32_t type, int32_t condition) {
        info::skillinf_t r = ConditionAction(condition, 100.0f);
        r.write_i32(0x1C, type);
        r.raw[0x55] |= 0x10;  // takes part in the usability tests
        // ConditionAction filled 36 and 40 with the wildcard as turns, but a cure reads group
        // settings there: in the refresh test a 1 at 36 meant the user's group.
        if (type == 5) {      // the targets only, no groups
            r.write_i32(36, 0);
            r.write_i32(40, 0);
        }
        return r;
    };
    auto user = Enemy({2, 2});
    auto valet = Valet({4, 4});
    auto holder = Enemy({3, 2});
    auto clear = Enemy({3, 3});
    // The three grants cover the refusals: kSlow rules out a second sleep, kPoison makes a cure
    // worthwhile but a copy pointless, and 0x24000002 keeps the companion from striking.
    holder->grant_passive(kSlow, 5);
    holder->grant_passive(kPoison, 5);
    holder->grant_passive(0x24000002, 5);  // not to be struck by companions
    user->grant_passive(kPoison, 5);
    struct Case {
        const char* name;
        int32_t type, condition;
        battle::unit::unit_t* by;
        battle::unit::unit_t* on;
        bool worth;
    };
    const Case cases[] = {
        {"sleep on a sleeper", 4, kSlow, user.get(), holder.get(), false},
        {"sleep on an awake unit", 4, kSlow, user.get(), clear.get(), true},
        {"cure of a poisoned unit", 5, kPoison, user.get(), holder.get(), true},
        {"cure of a healthy unit", 5, kPoison, user.get(), clear.get(), false},
        {"copy onto a unit without it", 61, 0, user.get(), clear.get(), true},
        {"copy onto a unit that holds it", 61, 0, user.get(), holder.get(), false},
        {"a companion's blow at a guarded unit", 2, 0, valet.get(), holder.get(), false},
        {"a companion's blow at another", 2, 0, valet.get(), clear.get(), true},
    };
    for (const Case& c : cases) {
        const info::skillinf_t record = Keyed(c.type, c.condition);
        // A new memo for each case, so a verdict remembered for one record cannot answer for the
        // next with the same units.
        usability_memo_t memo;
        bool worth = false;
        std::set<int32_t> dirs;
        // Two separate answers: the return value stays true even for the refused cases, and the
        // verdict of the predicates arrives in worth.
        EXPECT_TRUE(battle::act_build::ai_action_usable(*c.by, *c.on, record, memo, worth, dirs)) << c.name;
        EXPECT_EQ(worth, c.worth) << c.name;
    }
}

}  // namespace conditions_test
}  // namespace quenlow::battle_testing
