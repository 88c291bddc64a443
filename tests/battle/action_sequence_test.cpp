// Whole actions on the recording facade with a fixture motion table: the timing
// record, the camera before the motion, the pre-action effect, voices, outcomes and
// the joins; the walk and stand orders; tosses and scatters.
#include "battle/act/action_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/act/emission.h"
#include "battle/base/logic_records.h"
#include "battle/base/warp_record.h"
#include "battle/system/battle_options.h"
#include "data/record_types.h"
#include "tests/battle/action_fixture.h"
#include "tests/battle/bt_text_fixture.h"
#include "tests/battle/motion_fixture.h"

namespace quenlow {
namespace action_sequence_test {

using namespace battle::act;
using namespace battle_testing;
using Strings = std::vector<std::string>;

// SetUp gives the action this id and UseMotion files a motion under its decimal text, so both come
// from one constant. A table without that key leaves the action on ATTACK0 and without a sequence
// number, as the first timing test shows.
constexpr int32_t kMotion = 0x23000010;
const std::string kMotionKey = std::to_string(kMotion);

// One cell as an area whose far corner is exclusive: At(6, 5) is {6,5} to {7,6} and shows up in
// the log as [6,5,7,6].
stratum::both_edge_t At(int32_t x, int32_t z) {
    return {{x, z}, {x + 1, z + 1}};
}

// The race follows from the id, so a test that needs a named race has to overwrite it, as Fallen
// does. Both areas are the same cell, which makes a target that did not move during the action.
subject_t Target(int32_t id, int32_t hit_level, stratum::both_edge_t area = At(6, 5)) {
    subject_t t;
    t.id = id;
    t.race = id * 10;
    t.hit_level = hit_level;
    t.area_before = t.area_after = area;
    return t;
}

// Lines that start with the text (after the time).
Strings Matching(const Strings& log, const std::string& prefix) {
    Strings out;
    for (const auto& line : log) {
        // The time ends at the first blank, so in "0.5 speak 100:12" the comparison starts at
        // index 4. A line without a blank is compared from its start, because npos + 1 wraps to 0.
        // The match is a plain prefix, so "hiscale 2" would also accept unit 20.
        const auto space = line.find(' ');
        if (line.compare(space + 1, prefix.size(), prefix) == 0) out.push_back(line);
    }
    return out;
}

// Fixture for one action of unit 1. A test pokes bytes in skill or fields of the action, sets the
// marks and the motion table, then calls Plan for the times alone or Play for the whole log.
// Expected times in the tests follow from the four marks of the animation that was asked for.
class ActionSequenceTest : public ::testing::Test {
protected:
    // Tests with a case table call this again in their loop. The new facade puts the clock back to
    // 0 and empties the log, and the cleared records and new action drop what the case before had
    // set. The motion table is not reset here, so such a loop calls UseMotion after it.
    void SetUp() override {
        owned = std::make_unique<ActionFacade>();
        // Tests switch skill features on by raw byte offset, for example raw[0x56], so each case
        // has to start from all bits clear.
        std::fill(std::begin(skill.raw), std::end(skill.raw), uint8_t{0});
        std::fill(std::begin(unit_info.raw), std::end(unit_info.raw), uint8_t{0});
        action = std::make_shared<action_t>();
        // The action refers to the fixture's own record, so bytes written to skill after SetUp
        // still reach it when the action is built.
        action->display_record = &skill;
        action->user.id = 1;
        action->user.race = 100;
        action->user.kind_flags = 0x100;  // an enemy
        action->user.direction = 2;
        action->user.area_before = action->user.area_after = action->user_cell = At(5, 5);
        action->serial = 7;
        action->motion_id = kMotion;
        // Marks counted from 0: mark 0 comes back as point1, mark 1 as point3, which is the hit,
        // mark 2 decides point5 and mark 3 is the end. With these numbers the hit is at 0.5 and
        // the end at 1.0, the two moments the voice test expects.
        F().marks["ATTACK1"] = {0.2, 0.5, 0.6, 1.0};
        // Marks 1 and 2 are equal here, the case in which point5 has to be pushed just past the
        // hit.
        F().marks["ATTACK0"] = {0.1, 0.3, 0.3, 0.8};
        saved_skip = battle::BtlSkipEnable;
        battle::BtlSkipEnable = 0;
    }
    void TearDown() override { battle::BtlSkipEnable = saved_skip; }

    // A table with the action's motion: animation "ATTACK1" and these entries.
    void UseMotion(std::vector<Put> entries, const std::string& name = "ATTACK1") {
        // The whole table is replaced, so motions from an earlier call are gone, and the entries
        // are moved out of the argument. A test that needs two motions, like the toss, has to
        // build its table itself.
        table = ReadTable(MotionDoc({{kMotionKey, {{"0", Motion(S(name), std::move(entries))}}}}));
    }
    // Builds the action in a fresh pass and runs the driver dry.
    Strings Play() {
        {
            // The context lives in its own block and ends before the driver runs. The joins are
            // copied into the fixture first, because nothing could read them from the context
            // afterwards.
            emit_context_t context(&F());
            build_sequence(*action, context, table);
            join_all = context.join_all;
            join_own = context.join_own;
        }
        F().RunAll();
        return F().lines();
    }
    timing_t Plan() {
        // Planning builds no nodes to run and leaves the clock alone, but it is not free of
        // effects: it asks the facade for marks and, when a motion is found, gives the action a
        // sequence number.
        emit_context_t context(&F());
        return plan_action(*action, context, table).timing;
    }

    ActionFacade& F() { return *owned; }

    // Held by pointer so that a test can swap in a new facade, and with it a clock at 0, without
    // touching the action.
    std::unique_ptr<ActionFacade> owned;
    motion_table_t table;
    info::skillinf_t skill{};
    info::unitinf_t unit_info{};
    std::shared_ptr<action_t> action;
    // Set by the latest Play; a test that builds with its own context leaves both as they were.
    Interface::node_ptr join_all;
    Interface::node_ptr join_own;
    int32_t saved_skip = 0;
};

// ---- the timing record ----

TEST_F(ActionSequenceTest, TheTimingRecordFollowsTheMarksTheMotionAndTheFlags) {
    // Without a motion: "ATTACK0", no sequence number.
    const uint32_t before = sequence_counter();
    timing_t t = Plan();
    // asked records the mark requests as unit and animation, so the last entry tells which
    // animation the plan settled on.
    EXPECT_EQ(F().asked.back(), "1 ATTACK0");
    EXPECT_DOUBLE_EQ(t.point1, 0.1);
    EXPECT_DOUBLE_EQ(t.point3, 0.3);
    // Equal marks: point5 is the next double above the hit.
    EXPECT_EQ(t.point5, std::nextafter(0.3, 1.0));
    EXPECT_EQ(t.point4, t.point5);
    // Without a toss release is point5 itself; the toss test below shows it moved by point2 -
    // point3.
    EXPECT_EQ(t.release, t.point5);
    EXPECT_DOUBLE_EQ(t.point6, 0.8);
    EXPECT_DOUBLE_EQ(t.point7, 0.8);
    // The counter was read before the plan, so equality shows that an action without a motion uses
    // up no number.
    EXPECT_EQ(sequence_counter(), before);
    EXPECT_EQ(action->sequence_id, 0);

    // With one: its animation; a later end marker moves points 5, 6 and 7.
    UseMotion({E(0x401, {D(1.5)}), E(0x80)});
    t = Plan();
    EXPECT_EQ(F().asked.back(), "1 ATTACK1");
    EXPECT_DOUBLE_EQ(t.point3, 0.5);
    // Mark 2 less mark 1. In doubles 0.6 - 0.5 lands two units in the last place below 0.1, which
    // EXPECT_DOUBLE_EQ accepts and EXPECT_EQ would not.
    EXPECT_DOUBLE_EQ(t.hit_span, 0.1);
    // 2.0 is the hit at 0.5 plus the 1.5 carried by the first entry. It lies past mark 3 at 1.0,
    // so it replaces the end.
    EXPECT_DOUBLE_EQ(t.point6, 2.0);
    EXPECT_DOUBLE_EQ(t.point7, 2.0);
    EXPECT_DOUBLE_EQ(t.point5, 2.0);
    EXPECT_NE(action->sequence_id, 0);

    // Mark 2 after mark 3 is cut to it unless flag bit 1.
    F().marks["ATTACK1"] = {0.2, 0.5, 1.4, 1.0};
    // An empty entry list removes the end marker of the step before, so the results below come
    // from the marks alone.
    UseMotion({});
    // Mark 2 is 1.4 and mark 3 is 1.0, so point5 is cut to 1.0. With flag 0x2 set, the same marks
    // leave it at 1.4 and point4 goes along with it.
    EXPECT_DOUBLE_EQ(Plan().point5, 1.0);
    action->presentation_flags = 0x2;
    t = Plan();
    EXPECT_DOUBLE_EQ(t.point5, 1.4);
    EXPECT_DOUBLE_EQ(t.point4, 1.4);
}

TEST_F(ActionSequenceTest, ATossDelaysTheHitByItsParticipants) {
    // The action keeps kMotion as its id in both cases, yet the plan asks for THROW: having a toss
    // switches it to the second motion. Both must be in the table.
    table = ReadTable(MotionDoc({{kMotionKey, {{"0", Motion(S("ATTACK1"), {})}}},
                                 {std::to_string(0x23000003), {{"0", Motion(S("THROW"), {})}}}}));
    F().marks["THROW"] = {0.4, 0.5, 0.6, 0.5};
    struct Case {
        float participants;
        double d;
    };
    // The delay is interval * (participants - 1)^(2/3) + 0.17. One participant gives 0 + 0.17;
    // three give about 1.587 * 0.25 + 0.17 = 0.567, so the hit moves from 0.4 to about 0.967.
    // 0.25f is exact in float, so the comparison in doubles loses nothing.
    for (const Case& c : std::vector<Case>{{1.0f, 0.17}, {3.0f, std::pow(2.0, 2.0 / 3.0) * 0.25 + 0.17}}) {
        action->toss = std::make_shared<toss_t>();
        action->toss->participants = c.participants;
        action->toss->interval = 0.25f;
        const timing_t t = Plan();
        EXPECT_EQ(F().asked.back(), "1 THROW");
        EXPECT_DOUBLE_EQ(t.point2, 0.4);
        EXPECT_DOUBLE_EQ(t.delay, c.d);
        EXPECT_DOUBLE_EQ(t.point1, 0.4 + c.d);
        // With a toss point1 and point3 coincide: both are mark 0 plus the delay, and mark 1 at
        // 0.5 plays no part.
        EXPECT_DOUBLE_EQ(t.point3, 0.4 + c.d);
        EXPECT_GT(t.point5, t.point3);
        // The end may not come before the delayed hit. For one participant that is 0.57 plus
        // epsilon against mark 3 at 0.5, so the hit decides; with three it does so by a wider
        // margin.
        EXPECT_DOUBLE_EQ(t.point6, std::max(0.4 + c.d + DBL_EPSILON, 0.5));
        // The gap between hit and point5 is kept but counted from point2, the moment before the
        // delay is added.
        EXPECT_DOUBLE_EQ(t.release, t.point5 - t.point3 + t.point2);
    }
}

// ---- before the motion ----

TEST_F(ActionSequenceTest, TheCameraFramesByUserAndSkillRecord) {
    struct Case {
        const char* what;
        uint32_t user_flags;
        uint8_t byte56;
        uint8_t byte57;
        bool camera_moves;
        Strings camera;    // end_regard, look_at and look_at2 lines, in order
        double anime_at;   // when the user's animation starts (the advances)
        bool return_pending;
    };
    // Bit 0x02 in byte 0x56 turns the framing on. For an enemy it costs 0.3 s before the
    // animation, even when camera_moves is false and just end_regard is logged; for the player it
    // costs nothing and no return is left pending. Bit 0x20 in byte 0x57 looks at the middle of
    // all involved: user (5,5) and target (6,5) give 5.5,5.
    for (const Case& c : std::vector<Case>{
             {"the player", 0x1, 0x02, 0, true, {"0 end_regard", "0 look_at2 1 [5,5,6,6] nan"}, 0.0, false},
             {"framed", 0x100, 0x02, 0, true, {"0 end_regard", "0 look_at2 1 [5,5,6,6] h"}, 0.3, true},
             {"camera held", 0x100, 0x02, 0, false, {"0 end_regard"}, 0.3, true},
             {"the whole scene", 0x100, 0x02, 0x20, true, {"0 end_regard", "0 look_at 0 5.5,5 h"}, 0.3, true},
             {"nothing", 0x100, 0, 0, true, {}, 0.0, false},
         }) {
        // Without a new facade the clock would run on from the case before and anime_at would no
        // longer count from 0.
        SetUp();
        F().marks["ATTACK1"] = {0.2, 0.5, 0.6, 1.0};
        UseMotion({});
        action->user.kind_flags = c.user_flags;
        skill.raw[0x56] = c.byte56;
        skill.raw[0x57] = c.byte57;
        action->camera_moves = c.camera_moves;
        action->subjects.push_back(Target(10, 2, At(6, 5)));
        bool pending = false;
        {
            emit_context_t context(&F());
            build_sequence(*action, context, table);
            // Read first and cleared after: the context ends with this block, and in the other
            // order each case would report false.
            pending = context.camera_return_pending;
            context.camera_return_pending = false;
        }
        F().RunAll();
        Strings camera;
        // Matching takes one prefix, which would lose the order between end_regard and the looks.
        // The substring look_at also catches look_at2.
        for (const auto& line : F().lines())
            if (line.find("end_regard") != std::string::npos || line.find("look_at") != std::string::npos)
                camera.push_back(line);
        EXPECT_EQ(camera, c.camera) << c.what;
        // The figure after the animation name is its end mark, 1.0 for ATTACK1; Num writes it the
        // way the log does.
        EXPECT_NEAR(StartOf(F().lines(), "anime 1 ATTACK1 " + Num(1.0)), c.anime_at, 1e-6) << c.what;
        EXPECT_EQ(pending, c.return_pending) << c.what;
    }
}

TEST_F(ActionSequenceTest, ThePreActionEffectKind) {
    struct Case {
        const char* what;
        uint8_t b50, b51, b54, b55, b56;
        Strings expected;
    };
    // Bit 0x04 in byte 0x55 brings kind 10 even beside 0x80 in byte 0x50. Bit 0x02 of the same
    // byte holds back kind 11 but not kind 10: 0x03 gives nothing, 0x06 still gives 10. Bit 0x08
    // in byte 0x56 drops the effect although byte 0x54 asks for one.
    for (const Case& c : std::vector<Case>{
             {"none", 0, 0, 0, 0, 0, {}},
             {"kind 10 wins over 11", 0x80, 0, 0, 0x05, 0, {"0 play_singly 10 1 [5,5,6,6]"}},
             {"kind 10 from byte 0x54", 0, 0, 0x01, 0, 0, {"0 play_singly 10 1 [5,5,6,6]"}},
             {"kind 11 with its voice", 0x80, 0x10, 0, 0, 0, {"0 voice 100 8", "0 play_singly 11 1 [5,5,6,6]"}},
             {"kind 11 suppressed", 0, 0, 0, 0x03, 0, {}},
             {"kind 10 not suppressed", 0, 0, 0, 0x06, 0, {"0 play_singly 10 1 [5,5,6,6]"}},
             {"no effect at all", 0, 0, 0x01, 0, 0x08, {}},
         }) {
        SetUp();
        F().marks["ATTACK1"] = {0.2, 0.5, 0.6, 1.0};
        UseMotion({});
        skill.raw[0x50] = c.b50;
        skill.raw[0x51] = c.b51;
        skill.raw[0x54] = c.b54;
        skill.raw[0x55] = c.b55;
        skill.raw[0x56] = c.b56;
        const Strings log = Play();
        Strings effect = Matching(log, "play_singly");
        // Voices are put in front whatever their place in the log, so the expected lists name them
        // first and the order between voice and effect is not what is tested.
        for (const auto& v : Matching(log, "voice")) effect.insert(effect.begin(), v);
        EXPECT_EQ(effect, c.expected) << c.what;
        // The effect takes 0.75 s before the motion.
        EXPECT_NEAR(StartOf(log, "anime 1 ATTACK1 1"), c.expected.empty() ? 0.0 : 0.75, 1e-6) << c.what;
    }
}

// ---- voices ----

TEST_F(ActionSequenceTest, VoicesFollowTheirExclusionsAndMoments) {
    struct Case {
        const char* what;
        std::vector<int32_t> kinds;
        std::vector<int32_t> alternatives;
        uint8_t flags;
        Strings expected;
    };
    // The figure after speak is the race and the kind. The list order does not decide who speaks:
    // {17, 16, 15} leaves 15, and {34, 33} leaves 33. A kind listed twice is spoken once. Voices
    // come at the end, 1.0, except that flag 0x1 moves kind 12 to the hit at 0.5 while 40 stays at
    // the end. Alternative 0 stands for silence and is passed over when 21 is there.
    for (const Case& c : std::vector<Case>{
             {"15 excludes 16 and 17", {17, 16, 15}, {}, 0, {"1 speak 100:15"}},
             {"16 excludes 17", {16, 17, 16}, {}, 0, {"1 speak 100:16"}},
             {"33 before 34, at the end", {34, 33}, {}, 0x2, {"1 speak 100:33"}},
             {"12 at the hit", {12, 40}, {}, 0x1, {"0.5 speak 100:12", "1 speak 100:40"}},
             {"only a 0 alternative", {}, {0, 0}, 0, {}},
             {"one alternative", {}, {0, 21}, 0, {"1 speak 100:21"}},
         }) {
        SetUp();
        F().marks["ATTACK1"] = {0.2, 0.5, 0.6, 1.0};
        UseMotion({});
        unit_info.raw[0x46] = 0x20;  // the race speaks
        // Has to follow SetUp, which makes a new action without this record.
        action->user.record = &unit_info;
        action->user.voice_kinds = c.kinds;
        action->user.alt_voice_kinds = c.alternatives;
        action->presentation_flags = c.flags;
        EXPECT_EQ(Matching(Play(), "speak"), c.expected) << c.what;
    }
    // A silenced unit says nothing.
    SetUp();
    UseMotion({});
    unit_info.raw[0x46] = 0x20;
    action->user.record = &unit_info;
    action->user.voice_kinds = {15};
    // Kind 15 with the same record does speak in the first row above, so the silence here comes
    // from this flag alone.
    action->user.blocks_events = true;
    EXPECT_EQ(Matching(Play(), "speak"), Strings{});
}

// ---- outcomes and joins ----

class ActionOutcomeTest : public BtTextTest {
protected:
    // Needs no motion: motion_id is not set and the table stays empty, so the actions play ATTACK0
    // and its end mark puts the defeat lines at 1.0.
    void SetUp() override {
        BtTextTest::SetUp();
        // Group 0 holds a sound name, group 1 the names by race and group 2 the lines, in which
        // <unit> is filled with a coloured name. Race 1011 is the one whose sound is looked up.
        WriteBtText(Document({{0, {{0x165, "se123"}}},
                              {1, {{100, "Ogre"}, {10, "Hero"}, {1011, "Golem"}, {20, "Slime"}}},
                              {2, {{0x8b, "<unit> falls"}, {140, "<unit> is gone"}, {141, "<unit> breaks"},
                                   {184, "<unit> is sealed"}, {301, "<unit> was felled by <unit>"}}}}));
        std::fill(std::begin(skill.raw), std::end(skill.raw), uint8_t{0});
        action.display_record = &skill;
        action.user.id = 1;
        action.user.race = 100;
        action.user.kind_flags = 0x100;
        action.user.area_before = action.user.area_after = At(5, 5);
        action.serial = 3;
        facade.marks["ATTACK0"] = {0.2, 0.5, 0.6, 1.0};
    }
    // A target that was hit and fell. Target derives a race from the id, which is replaced here so
    // that the name comes from the text table.
    subject_t Fallen(int32_t id, int32_t race, uint32_t flags, int32_t defeat_kind) {
        subject_t t = Target(id, 2);
        t.race = race;
        t.kind_flags = flags;
        t.fell = 1;
        t.defeat_kind = defeat_kind;
        return t;
    }
    // As in the other fixture, the context ends before the driver runs; the joins are not kept,
    // since no test here looks at them.
    Strings Play() {
        {
            emit_context_t context(&facade);
            build_sequence(action, context, table);
        }
        facade.RunAll();
        return facade.lines();
    }

    ActionFacade facade;
    motion_table_t table;
    info::skillinf_t skill{};
    action_t action;
};

TEST_F(ActionOutcomeTest, ThePlayerFirstThenDefeatLinesWithNamesAndColours) {
    // Defeat kind 2 names the feller as well, so the line has two <unit> places: the fallen Slime
    // first, then the user, whose race 100 is Ogre.
    action.subjects.push_back(Fallen(30, 20, 0x100, 2));  // felled by the user
    action.subjects.push_back(Fallen(31, 10, 0x1, 0));    // the player, listed later
    action.subjects.push_back(Fallen(32, 20, 0x100, 3));
    action.subjects.push_back(Fallen(33, 20, 0x100, 1));
    auto taken = Fallen(34, 20, 0x100, 0);
    taken.death_reason = 2;  // a seizure: no line, its death at point4
    action.subjects.push_back(std::move(taken));
    const Strings log = Play();
    // The player was added second but is reported first; the others keep the order in which they
    // were added. The 3 is the action's serial. Flag 0x1 colours a name 80ffff and 0x100 ff8000.
    EXPECT_EQ(Matching(log, "log"),
              (Strings{"1 log 3 [80ffff]Hero[] falls", "1 log 3 [ff8000]Slime[] was felled by [ff8000]Ogre[]",
                       "1 log 3 [ff8000]Slime[] is gone", "1 log 3 [ff8000]Slime[] breaks"}));
    EXPECT_NEAR(StartOf(log, "play_anime 31 5"), 1.0, 1e-6);
    // Five outcomes against four lines: the seized unit has no line but still counts as fallen.
    EXPECT_EQ(collect_outcomes(action).size(), 5u);
}

TEST_F(ActionOutcomeTest, ARaceWithItsSoundPlaysItWhereTheLineStarts) {
    auto golem = Fallen(30, 1011, 0x100, 1);
    action.subjects.push_back(std::move(golem));
    const Strings log = Play();
    // The sound and the effect hang on the node before the line, not behind it.
    const double line = StartOf(log, "log 3 [ff8000]Golem[] breaks");
    // The line waits for the end mark at 1.0. The sound starts with it, and the effect follows 0.1
    // s later on the cell of the fallen unit.
    EXPECT_NEAR(line, 1.0, 1e-6);
    EXPECT_NEAR(StartOf(log, "play_se se123 1"), line, 1e-6);
    EXPECT_NEAR(StartOf(log, "play_singly 45 30 [6,5,7,6]"), line + 0.1, 1e-6);
    // Sound and line have the same time, so just their place in the log can show which came first.
    const auto se = std::find_if(log.begin(), log.end(), [](const std::string& l) {
        return l.find("play_se se123") != std::string::npos;
    });
    const auto text = std::find_if(log.begin(), log.end(), [](const std::string& l) {
        return l.find("log 3") != std::string::npos;
    });
    EXPECT_LT(text - log.begin(), se - log.begin());  // the line first, the sound beside it
}

TEST_F(ActionOutcomeTest, KnockedIntoUnitsAreLateAndCrashRecordsFall) {
    auto target = Target(30, 2);
    // The target did not fall, so it yields no outcome itself; the one for unit 40 comes from the
    // crash record hanging on it.
    target.crash = std::make_unique<crash_record_t>();
    target.crash->id = 40;
    target.crash->race = 20;
    target.crash->fell = 1;
    target.crash->kind_flags = 0x100;
    target.crash->defeat_kind = 1;
    action.subjects.push_back(std::move(target));
    action.user.fell = 1;  // the user falls too: last
    const auto outcomes = collect_outcomes(action);
    // An ASSERT, because the lines below index the list and a shorter one would be read past its
    // end.
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].unit_id, 40);
    // Unit 40 is not a subject of the action, so its outcome has no source to point to. Code that
    // uses source has to allow for null.
    EXPECT_EQ(outcomes[0].source, nullptr);
    EXPECT_TRUE(outcomes[0].late);
    EXPECT_EQ(outcomes[1].unit_id, 1);
    EXPECT_FALSE(outcomes[1].late);
}

TEST_F(ActionSequenceTest, UnitsStayBusyUntilTheEndAndHeldTargetsUntilPointFive) {
    UseMotion({});
    // Flag 0x2 leaves mark 2 uncut, so point5 is 1.6 and lies after the end at 1.0. Without it
    // both would be 1.0 and the two holds could not be told apart.
    action->presentation_flags = 0x2;
    F().marks["ATTACK1"] = {0.2, 0.5, 1.6, 1.0};
    action->subjects.push_back(Target(10, 2));
    action->user.kind_flags = 0x1;  // the player: its own join
    action->extra_hold = 0.5;
    Play();
    // Not before point7 for the units; held targets until point5; the scene core
    // 0.2 s after the later of both.
    ASSERT_TRUE(join_all);
    ASSERT_TRUE(join_own);
    ASSERT_EQ(F().core_weak.size(), 1u);
    // Once the driver has run dry nothing may still hold the core's token; one left alive would
    // keep the scene core waiting.
    EXPECT_TRUE(F().core_weak[0].expired());
    EXPECT_NEAR(StartOf(F().lines(), "odd_wait"), 0.0, 1e-6);
}

// With the battle-skip option the scene core watches the busy token itself: the
// action is over for the core at point7, not 0.2 s after max(point5, point7).
TEST_F(ActionSequenceTest, TheSkipOptionLetsTheCoreWatchTheBusyToken) {
    UseMotion({});
    action->presentation_flags = 0x2;
    F().marks["ATTACK1"] = {0.2, 0.5, 1.6, 1.0};
    action->subjects.push_back(Target(10, 2));
    // The same action is built twice and just the option differs, so a difference in the end time
    // comes from the option.
    for (const int32_t skip : {0, 1}) {
        battle::BtlSkipEnable = skip;
        // A new facade for each option value: core_weak has to hold one token and the clock has to
        // start at 0.
        owned = std::make_unique<ActionFacade>();
        F().marks["ATTACK1"] = {0.2, 0.5, 1.6, 1.0};
        {
            emit_context_t context(&F());
            build_sequence(*action, context, table);
        }
        ASSERT_EQ(F().core_weak.size(), 1u) << skip;
        double ended = -1.0;
        // The limit of 400 steps is about 3.3 s of play. A token that is never released leaves
        // ended at -1 and fails the check instead of hanging the test.
        for (int i = 0; i < 400 && ended < 0.0; ++i) {
            F().Step(1.0 / 120.0);
            F().Settle();
            if (F().core_weak[0].expired()) ended = F().now;
        }
        // point7 is 1.0, point5 1.6.
        EXPECT_NEAR(ended, skip != 0 ? 1.0 : 1.8, 0.02) << skip;
    }
}

TEST_F(ActionSequenceTest, JoinsHoldLaterActions) {
    UseMotion({});
    action->subjects.push_back(Target(10, 2));
    F().waits_logged = false;
    {
        // Both actions are built in one context, which carries the joins of the first to the
        // second. With a context each, unit 2 would have nothing to wait for.
        emit_context_t context(&F());
        build_sequence(*action, context, table);
        // A later action of another unit waits for the first one's end.
        auto later = std::make_shared<action_t>();
        later->user.id = 2;
        later->user.race = 200;
        later->user.area_before = later->user.area_after = At(1, 1);
        later->display_record = &skill;
        build_sequence(*later, context, table);
    }
    F().RunAll();
    const Strings log = F().lines();
    EXPECT_NEAR(StartOf(log, "anime 1 ATTACK1 1"), 0.0, 1e-6);
    // The second action has no motion and so plays ATTACK0, whose end mark is 0.8. It may start
    // one frame before the first one's end at 1.0, since time advances in frames.
    EXPECT_GE(StartOf(log, "anime 2 ATTACK0 0.8"), 1.0 - kFrame);
}

// ---- warps ----

TEST_F(ActionSequenceTest, AWarpIsNumberedHopsOutAtTheStartAndBackAtPointSeven) {
    using spot_t = battle::logic::warping_t::spot_t;
    // The same source serves all the rounds. The action makes its own warp_record, which must
    // point back to this very object; the two empty weak pointers mean that no unit is attached.
    auto source = std::make_shared<battle::logic::warping_t>(spot_t{5, 5, 2}, spot_t{7, 5, 4},
                                                             std::weak_ptr<battle::unit::unit_t>{},
                                                             std::weak_ptr<battle::unit::unit_t>{});
    // warp_counter hands out a reference to shared state that SetUp does not reset, so the start
    // value is set here. The rounds then give 7, 8, no number for the action without a warp, and 0
    // for the one after it.
    warp_counter() = 7;
    std::vector<int32_t> numbers;
    for (bool warped : {true, true, false, true}) {
        SetUp();
        UseMotion({});
        skill.raw[0x55] = 0x04;  // a pre-action effect, which a warp leaves out
        action->player_id = 3;
        if (warped) action->warp = source;  // the action makes its warp from it
        const Strings log = Play();
        if (!warped) {
            // Proves that byte 0x55 really brings the effect, so that its absence in the warp
            // rounds means something.
            EXPECT_EQ(Matching(log, "play_singly").size(), 1u);
            EXPECT_TRUE(Matching(log, "warp_execute").empty());
            continue;
        }
        ASSERT_TRUE(action->warp_record);
        EXPECT_EQ(action->warp_record->unit_id, 1);
        EXPECT_EQ(action->warp_record->source, source);
        numbers.push_back(action->warp_record->number);
        EXPECT_EQ(action->warp_record->player_id, 3);
        EXPECT_TRUE(Matching(log, "play_singly").empty());
        // Out with the motion's start, back (the token let go) at point 7.
        EXPECT_NEAR(StartOf(log, "warp_execute 1"), 0.0, 1e-6);
        EXPECT_NEAR(StartOf(log, "discard2"), 1.0, 1e-6);
        ASSERT_EQ(F().warp_tokens.size(), 1u);
        // The return hangs on the release of this token, so it must be gone once the action has
        // played.
        EXPECT_TRUE(F().warp_tokens[0].expired());
    }
    // An action without a warp starts the numbers again.
    EXPECT_EQ(numbers, (std::vector<int32_t>{7, 8, 0}));
}

// ---- walks and stands ----

TEST_F(ActionSequenceTest, WalksTakeTheirSecondsPerCell) {
    struct Case {
        const char* what;
        int32_t pace_state;
        int32_t dir;
        double duration;
        bool steady;
        int32_t pace;
        double seconds;
        int32_t state_after;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Even directions are straight, odd ones diagonal. A steady move stores its sort, -1 or 1; an
    // unsteady one reads it and leaves it. After a steady diagonal a straight step takes 0.25 *
    // sqrt(2) = 0.3536; after a steady straight a diagonal takes 0.25 / sqrt(2) = 0.1768. Unsteady
    // steps are also cut by 0.9999. A duration of NaN means none was given; a given 0.5 on a
    // diagonal becomes 0.5 / sqrt(2).
    for (const Case& c : std::vector<Case>{
             {"straight after diagonal", 1, 2, nan, false, 0, 0.3535533905932738 * 0.9999, 1},
             {"diagonal after straight", -1, 1, nan, false, 0, 0.17677669529663687 * 0.9999, -1},
             {"steady straight", 1, 2, nan, true, 0, 0.25, -1},
             {"fast", 0, 2, nan, false, 1, 0.25 * 0.49 * 0.9999, 0},
             {"faster", 0, 2, nan, false, 2, 0.25 * 0.3233333333333333 * 0.9999, 0},
             {"given, diagonal", 0, 3, 0.5, true, 0, 0.5 / std::sqrt(2.0), 1},
         }) {
        owned = std::make_unique<ActionFacade>();
        // The state is shared by all moves, so it is set before each case.
        move_pace_state() = c.pace_state;
        move_t move;
        move.unit_id = 5;
        move.x = 3;
        move.y = 4;
        move.dir = c.dir;
        move.duration = c.duration;
        move.player = c.steady;
        move.code = c.pace;
        {
            emit_context_t context(&F());
            emit_move(move, context);
        }
        F().RunAll();
        EXPECT_EQ(Matching(F().lines(), "run"), Strings{"0 run 5 (3,4) " + Num(c.seconds)}) << c.what;
        EXPECT_EQ(move_pace_state(), c.state_after) << c.what;
    }
    // Puts the shared state back to neutral, or the last case would leave 1 behind for later
    // walks.
    move_pace_state() = 0;
}

TEST_F(ActionSequenceTest, AStandHoldsTheRunPoseByTheLengthOfRun2) {
    struct LengthFacade : ActionFacade {
        double length = 0.0;
        // Weak, so that watching the pose does not keep it alive, and mutable because the override
        // that fills it is const.
        mutable std::weak_ptr<void> pose;
        double get_anime_length(int32_t, const counted_string_t&) const override { return length; }
        Interface::node_ptr play_anime_state_tracked(int32_t unit, int32_t state, std::weak_ptr<void> slot,
                                                     std::shared_ptr<void> kept) const override {
            pose = slot;
            return ActionFacade::play_anime_state_tracked(unit, state, slot, std::move(kept));
        }
    };
    struct Case {
        double length;
        double held;
    };
    // A length of 0.5 is held for 0.375, three quarters of it; 2.0 is held for 1.0 and 0.2 for its
    // whole length.
    for (const Case& c : std::vector<Case>{{0.5, 0.375}, {2.0, 1.0}, {0.2, 0.2}}) {
        LengthFacade f;
        f.length = c.length;
        still_t still;
        still.unit_id = 5;
        still.value = 3;
        {
            emit_context_t context(&f);
            emit_still(still, context);
        }
        // Settles without advancing the clock, which is why both lines carry time 0.
        f.Settle();
        EXPECT_EQ(Matching(f.lines(), "set_direction"), Strings{"0 set_direction 5 3"});
        EXPECT_EQ(Matching(f.lines(), "play_anime 5 9"), Strings{"0 play_anime 5 9"});
        // The run pose ends when its token is released.
        while (!f.pose.expired() && f.now < 5.0) {
            // 1/256 is exact in binary, so adding it up brings no rounding error. The 5 s limit in
            // the condition ends the loop if the token is never released.
            f.Step(1.0 / 256.0);
            f.Settle();
        }
        EXPECT_NEAR(f.now, c.held, 2.0 / 256.0) << c.length;
    }
}

// ---- tosses and scatters ----

TEST(CombinedAttackTest, TossesScaleArcAndLandByMode) {
    struct Case {
        const char* what;
        stratum::cell_t to;
        float height;
        int32_t mode;
        double param;
        Strings expected;
    };
    // A height of 2 gives the hiscale and toss lines, 0.01 counts as no arc and leaves them out.
    // With an arc, mode 0 places the unit at the final cell; without one it sinks first and is
    // then placed. Modes 3 and 5 remove the actor instead, mode 3 with a sinking and its sound. In
    // the toss line h, l and p repeat the height, mode and param, and d is the delay of 0.5.
    for (const Case& c : std::vector<Case>{
             {"along a row, landing",
              {6, 2},
              2.0f,
              0,
              1.0,
              {"0 set_height 9 3", "0 hold_parts 9", "0 hiscale 9 h2 x1.125", "0 toss 9 h2 l0 d0.5 p1 s3",
               "0 fly 9 (6,2) 0.5", "0 place 9 (7,7)"}},
             {"along a column, sinking in mode 3",
              {2, 6},
              2.0f,
              3,
              0.5,
              {"0 set_height 9 3", "0 hold_parts 9", "0 hiscale 9 h2 x1.5", "0 toss 9 h2 l3 d0.5 p0.5 s3",
               "0 fly 9 (2,6) 0.5", "0 subside 9 1", "0 play_se ef093 1", "0 erase_actor 9"}},
             {"no arc, sinking",
              {6, 2},
              0.01f,
              0,
              1.0,
              {"0 set_height 9 3", "0 hold_parts 9", "0 fly 9 (6,2) 0.5", "0 subside 9 1", "0 place 9 (7,7)"}},
             {"mode 5 leaves",
              {6, 2},
              0.01f,
              5,
              1.0,
              {"0 set_height 9 3", "0 hold_parts 9", "0 fly 9 (6,2) 0.5", "0 erase_actor 9"}},
         }) {
        ActionFacade facade;
        action_timelines lines;
        lines.main_timeline.facade = lines.second_timeline.facade = &facade;
        // The timelines are set up by hand here, without a planned action, so they need a base
        // node for the toss to attach to.
        lines.main_timeline.base = facade.main->push(facade.cmd(""));
        timing_t timing;
        timing.delay = 0.5;
        toss_t toss;
        toss.partner = 9;
        toss.from_cell = {2, 2};
        toss.to_cell = c.to;
        toss.final_cell = {7, 7};
        toss.height = c.height;
        toss.mode = c.mode;
        toss.toss_param = c.param;
        auto held = std::make_shared<int>(0);
        toss.held = held;
        std::weak_ptr<int> watched = held;
        // Drops the test's own reference, so that watched can expire once the toss and the
        // presentation have let go of theirs.
        held.reset();
        toss_presentation(toss, facade, lines, timing, 1);
        // The test's hold on the nodes ends before the driver runs, so the run does not depend on
        // it.
        lines = {};
        facade.RunAll();
        Strings got;
        // The times are cut off on both sides, as are the discard2 lines, so the rows check
        // content and order and not the moments.
        for (const auto& line : facade.lines())
            if (line.find("discard2") == std::string::npos) got.push_back(line.substr(line.find(' ') + 1));
        Strings want;
        for (const auto& line : c.expected) want.push_back(line.substr(line.find(' ') + 1));
        EXPECT_EQ(got, want) << c.what;
        // The toss is still in scope here, so an expired token means that it does not keep it
        // either.
        EXPECT_TRUE(watched.expired()) << c.what;
    }
}

TEST(CombinedAttackTest, ScattersLiftAndLandAndTheSameSeedGivesTheSameScatter) {
    const auto run = [](uint32_t seed) {
        // The generator outlives a run, so each run has to seed it first; otherwise the second
        // would carry on where the first stopped and the logs would differ.
        seed_scatter_generator(seed);
        ActionFacade facade;
        action_timelines lines;
        lines.main_timeline.facade = lines.second_timeline.facade = &facade;
        lines.main_timeline.base = facade.main->push(facade.cmd(""));
        scatter_t scatter;
        scatter.origin = {4.0f, 4.0f};
        // This unit stands on the origin itself and has kind 2: it is lifted, sinks with its sound
        // and stays on the map.
        scatter_entry_t near;
        near.unit_id = 1;
        near.cell = {4, 4};
        near.kind = 2;
        // Four cells from the origin with kind 5: it is placed at the origin at height 5, scaled,
        // and erased at the end.
        scatter_entry_t far;
        far.unit_id = 2;
        far.cell = {8, 4};
        far.kind = 5;
        scatter.entries = {near, far};
        scatter_presentation(scatter, facade, lines, timing_t{}, 1);
        lines = {};
        facade.RunAll();
        return facade.lines();
    };
    const Strings first = run(12345);
    // Compares the entire log, times included, so a draw that did not come from the seeded
    // generator would show up here.
    EXPECT_EQ(first, run(12345));
    EXPECT_EQ(Matching(first, "set_height 1"), Strings{"0 set_height 1 3"});
    EXPECT_EQ(Matching(first, "subside 1"), Strings{"0 subside 1 1"});
    // Exactly one such sound in the whole log: the sinking unit makes it and the erased one does
    // not.
    EXPECT_EQ(Matching(first, "play_se ef093"), Strings{"0 play_se ef093 1"});
    EXPECT_EQ(Matching(first, "erase_actor 1"), Strings{});
    EXPECT_EQ(Matching(first, "place_at 2"), Strings{"0 place_at 2 4,4 h5"});
    EXPECT_EQ(Matching(first, "hiscale 2").size(), 1u);
    EXPECT_NE(Matching(first, "hiscale 2")[0].find("x1.125"), std::string::npos);
    EXPECT_EQ(Matching(first, "play_se sc033").size(), 1u);
    EXPECT_EQ(Matching(first, "erase_actor 2").size(), 1u);
}

}  // namespace
}  // namespace quenlow
