// The motion parts on a recording facade: which commands each pushes, on which head,
// at which moment, per flag and parameter; and how the scheduling parts move the
// action's timing points.
#include "battle/act/motion_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "battle/act/emit_context.h"
#include "battle/act/motion_table.h"
#include "battle/base/race_reactions.h"
#include "tests/battle/act_fixture.h"
#include "tests/battle/motion_fixture.h"
#include "tests/battle/range_fixture.h"

namespace quenlow {
namespace motion_parts_test {

using namespace battle::act;
using namespace battle_testing;
using Strings = std::vector<std::string>;

// Edges are the near and the far corner, so At(6, 5) is logged as [6,5,7,6] and At(7, 5, 3) covers
// 7,5 to 10,8.
stratum::both_edge_t At(int32_t x, int32_t z, int32_t size = 1) {
    return {{x, z}, {x + size, z + size}};
}

// Both areas start equal, so a target counts as unmoved until a test sets area_after. The default
// cell lies next to the user's 5,5. The race follows from the id: id 110 has race 1100, but id 10
// has race 100, the same as the user's.
subject_t Target(int32_t id, int32_t hit_level, stratum::both_edge_t area = At(6, 5)) {
    subject_t t;
    t.id = id;
    t.race = id * 10;
    t.hit_level = hit_level;
    t.area_before = t.area_after = area;
    return t;
}

// The unit a pushed unit ran into.
std::unique_ptr<crash_record_t> Crash(int32_t id, int32_t fell, bool stop, stratum::both_edge_t area) {
    // Only the area before the crash is filled in; area_after keeps its default.
    auto crash = std::make_unique<crash_record_t>();
    crash->id = id;
    crash->fell = fell;
    crash->stop = stop;
    crash->area_before = area;
    return crash;
}

// Tests set up `stage` and `timing`, then either call Play and compare its log, or call schedule
// on a single part and read the changed `timing` directly. Play leaves `timing` as it was, so
// several Plays in one test start from the same points.
class MotionPartsTest : public ::testing::Test {
protected:
    // The action's subjects, in order.
    template <class... T>
    void SetTargets(T&&... targets) {
        // Clearing first lets a test replace its targets between two Plays. The order of the
        // arguments is the order of the subjects, which tests rely on when they index `subjects`
        // or compare logs.
        stage.subjects.clear();
        (stage.subjects.push_back(std::forward<T>(targets)), ...);
    }
    // Table tests call this again for each row to drop what the last row changed. It resets only
    // `timing` and `stage`; `offsets`, `kept` and `shown_owners` keep their values.
    void SetUp() override {
        timing = timing_t{};
        timing.point1 = 0.2;
        timing.point3 = 0.5;
        timing.point4 = timing.point5 = 0.6;
        timing.point6 = timing.point7 = 1.0;
        timing.hit_span = 0.1;
        // This also empties the subjects, so SetTargets has to come after SetUp.
        stage = action_t{};
        stage.user.id = 1;
        stage.user.race = 100;
        stage.user.kind_flags = 0x1;  // the player
        stage.user.direction = 2;
        stage.user.area_before = stage.user.area_after = stage.user_cell = At(5, 5);
    }
    // Plays a motion of these entries (both passes, on a copy of `timing`) on a fresh
    // facade and returns what started, at when.
    Strings Play(std::vector<Put> entries, bool second_motion = false) {
        // This local facade hides the member of the same name. Offsets set on the member facade
        // therefore don't reach a Play; those come from the fixture's `offsets`.
        FakeFacade facade;
        facade.offsets = offsets;
        action_timelines lines;
        lines.main_timeline.facade = lines.second_timeline.facade = &facade;
        // Both timelines hang from one common command, which is logged like the others and
        // filtered out below.
        lines.main_timeline.base = lines.second_timeline.base = facade.main->push(facade.cmd("base"));
        // Scheduling writes to this copy, and the emitting pass then reads the moved points from
        // it.
        timing_t played = timing;
        {
            // The scope ends the context and the motion before anything runs, so a command that
            // still needed either of them during RunAll would fail here.
            emit_context_t context(&facade);
            const motion_t motion = OneMotion(std::move(entries));
            // Scheduling has to come first: parts are emitted against the timing points that all
            // schedules together have settled.
            schedule_motion(motion, context, stage, played);
            emit_motion(motion, lines, context, stage, played, second_motion);
        }
        lines = {};
        facade.RunAll();
        // The facade dies when Play returns, so its lists are copied out. Copying `kept` keeps
        // those objects alive, while `shown_owners` holds weak pointers and prolongs nothing.
        kept = facade.kept;
        shown_owners = facade.shown_owners;
        Strings out;
        // Any line containing " base" is dropped, so a new fake command must not have that text in
        // its log line.
        for (const auto& line : facade.log)
            if (line.find(" base") == std::string::npos) out.push_back(line);
        return out;
    }
    // The one part of an entry, for its schedule alone.
    static part_ptr PartOf(Put entry) {
        // Takes the first part found in channel 0 without checking that there is one, so it suits
        // only entries that are read into that channel. The pointer is copied out because the
        // motion ends with this call.
        const motion_t motion = OneMotion({std::move(entry)});
        return motion.channels[0].begin()->second.begin()->second.front();
    }

    // Declared before `context`, which points to it, so it is built first and destroyed last.
    FakeFacade facade;  // for the schedules alone
    emit_context_t context{&facade};
    timing_t timing;
    action_t stage;
    std::array<double, 4> offsets{};
    std::vector<std::shared_ptr<void>> kept;
    // Weak, so that a test can see whether the owner was released once the run ended.
    std::vector<std::weak_ptr<void>> shown_owners;
};

// ---- steps ----

TEST_F(MotionPartsTest, TheUserStepsOutHoldsPastTheHitAndStepsBack) {
    struct Case {
        const char* what;
        Put entry;
        int32_t size;
        uint32_t kind_flags;
        int32_t direction;
        std::string expected;
    };
    // With the default points the hold is 0.5 + 0.1 + 0.25 = 0.85, still below point7 at 1.0. In
    // the last two rows a distance of 1 comes out as 1.41421, which is 1 times the square root of
    // 2, while the small player facing 2 keeps 1.
    for (const Case& c : std::vector<Case>{
             // Hold until point3 + hit span + 0.25 s (at most point7).
             {"defaults", E(0x200001), 1, 0x1, 2, "0 step 1 [5,5,6,6] d2 h0/nan t0.1/0.85/nan L0.45"},
             {"anchor point7", E(0x200001, {F(1), F(0.5f), D(0.2), D(0.3), D(0.0), I(9)}), 1, 0x1, 2,
              "0 step 1 [5,5,6,6] d2 h1/0.5 t0.2/1/0.3 L0.45"},
             {"a big unit on a diagonal", E(0x200001, {F(1)}), 2, 0x1, 1,
              "0 step 1 [5,5,7,7] d1 h1.41421/nan t0.1/0.85/nan L1.19693"},
             {"a small unit of kind bit 2", E(0x200001, {F(1)}), 1, 0x4, 2,
              "0 step 1 [5,5,6,6] d2 h1.41421/nan t0.1/0.85/nan L0.45"},
         }) {
        SetUp();
        // Only the areas take the row's size; user_cell stays at one cell.
        stage.user.area_before = stage.user.area_after = At(5, 5, c.size);
        stage.user.kind_flags = c.kind_flags;
        stage.user.direction = c.direction;
        SetTargets(Target(10, 2));
        EXPECT_EQ(Play({c.entry}), Strings{c.expected}) << c.what;
    }
}

TEST_F(MotionPartsTest, TargetsStepByTheFlags) {
    struct Case {
        const char* what;
        int64_t code;
        Strings expected;
    };
    // The low digits name the part, here 1, and the high bits choose who plays it. Hit level 2
    // counts as hit and 1 as not hit, so 0x400001 moves only target 11. Targets step facing 6,
    // four directions on from the user's 2.
    for (const Case& c : std::vector<Case>{
             {"user only", 0x200001, {"0 step 1 [5,5,6,6] d2 h0/nan t0.1/0.85/nan L0.45"}},
             {"the targets not hit", 0x400001, {"0 step 11 [6,5,7,6] d6 h0/nan t0.1/0.85/nan L0.45"}},
             {"every target (combined attacks)",
              0x410001,
              {"0 step 10 [6,5,7,6] d6 h0/nan t0.1/0.85/nan L0.45",
               "0 step 11 [6,5,7,6] d6 h0/nan t0.1/0.85/nan L0.45"}},
         }) {
        SetUp();
        stage.participants = 2;
        SetTargets(Target(10, 2), Target(11, 1));
        EXPECT_EQ(Play({E(c.code)}), c.expected) << c.what;
    }
    // Converging: a target of another size aims half the difference aside.
    SetUp();
    // Target 10 is 3 wide against the user's 1, so half the difference is (3 - 1) / 2 = 1, and the
    // logged point 6,5 lies one cell in x from the user's 5,5. Target 11 has the user's size and
    // takes the plain step.
    SetTargets(Target(10, 1, At(7, 5, 3)), Target(11, 1, At(6, 6)));
    EXPECT_EQ(Play({E(0xC00001, {F(0), F(0), D(0.1), D(0.1), D(0.25), I(1), F(0.5f)})}),
              (Strings{"0 step_toward 10 d6 h0/0 hold0.85 P6,5",
                       "0 step 11 [6,6,7,7] d6 h0/0 t0.1/0.85/0.1 L0.5"}));
}

TEST_F(MotionPartsTest, PartsOfTheFirstMotionStayStillInASecondMotion) {
    // Gives the move entry a distance to cover. With equal areas it would have nothing to do, and
    // the empty log would prove less.
    stage.user.area_after = At(7, 5);
    EXPECT_EQ(Play({E(0x200001), E(14), E(20)}, true), Strings{});
}

// ---- hit reactions ----

TEST_F(MotionPartsTest, DamageReactsTurnsAndKeepsTheDyingReaction) {
    auto held = Target(10, 2);
    held.push_direction = 3;
    held.fell = 1;
    // Hit level 0 with a push direction set: the direction alone must not make this target turn or
    // react.
    auto missed = Target(11, 0);
    missed.push_direction = 5;
    SetTargets(std::move(held), std::move(missed));
    EXPECT_EQ(Play({E(2, {I(2)})}), Strings{"0 set_direction 10 3"});
    // Anime 8 is the hit reaction and 4 the dying one, which plays because `fell` is set. With
    // parameter 2, as above, only the turn is left.
    EXPECT_EQ(Play({E(2)}), (Strings{"0 set_direction 10 3", "0 play_anime 10 8", "0 play_anime 10 4",
                                     "0 keep_with_actor 10"}));
    // The dying reaction lives on with the actor.
    EXPECT_EQ(kept.size(), 1u);

    // A race with its own reaction plays it for its time.
    SetTargets(Target(10, 2));
    battle::race_reaction_t own{0.7, 1};
    // The lookup is a global service and captures `own` by reference. It must be cleared before
    // this test ends, or later tests would call into a dead local. The reference also lets the
    // change of `own.flag` below take effect without installing it again.
    battle::race_reaction_services().find = [&own](int32_t race) { return race == 555 ? &own : nullptr; };
    EXPECT_EQ(Play({E(2)}), Strings{"0 play_anime 10 8"});
    // Until here the target had race 100, for which the lookup returns null, so the common
    // reaction played.
    stage.subjects[0].race = 555;
    EXPECT_EQ(Play({E(2)}), Strings{"0 play_anime_state 10 8 0.7"});
    own.flag = 0;  // an entry without its flag plays the common reaction
    EXPECT_EQ(Play({E(2)}), Strings{"0 play_anime 10 8"});
    battle::race_reaction_services().find = nullptr;
}

TEST_F(MotionPartsTest, HiddenTargetsShowShortlyBeforeTheHitAndNeverBeforeThePart) {
    struct Case {
        const char* what;
        std::vector<Put> entries;
        double shown;
    };
    // The target appears 0.25 s before the hit: 0.5 - 0.25 = 0.25. In the second row the part
    // itself starts only at 0.5, so the later of the two moments counts.
    for (const Case& c : std::vector<Case>{{"from the start", {E(2, {I(0)})}, 0.25},
                                           {"at the hit itself", {E(0x401), E(2, {I(0)})}, 0.5}}) {
        SetUp();
        auto hidden = Target(10, 0);
        hidden.hidden = true;
        SetTargets(std::move(hidden));
        const Strings log = Play(c.entries);
        EXPECT_DOUBLE_EQ(StartOf(log, "show_actor 10 at_once"), c.shown) << c.what;
        // Stops the test here if the list is empty, before its first element is read.
        ASSERT_EQ(shown_owners.size(), 1u);
        EXPECT_TRUE(shown_owners[0].expired()) << c.what;  // released at the end
        shown_owners.clear();
    }
}

TEST_F(MotionPartsTest, PushedUnitsReactWhenTheyAreReached) {
    auto target = Target(10, 2);
    auto pushed = std::make_shared<pileup_t>();
    pushed->id = 20;
    // Set by hand, since no knock-back entry runs in this motion to work it out. Unit 20 then
    // reacts at 0.3 + 1/15, about 0.367.
    pushed->crash_time = 0.3;
    target.crash = Crash(20, 1, false, At(8, 5));  // the unit it ran into falls
    target.next = pushed;
    SetTargets(std::move(target));
    const Strings log = Play({E(2, {I(1)})});
    EXPECT_DOUBLE_EQ(StartOf(log, "play_anime 10 8"), 0.0);
    EXPECT_NEAR(StartOf(log, "play_anime 20 8"), 0.3 + 1.0 / 15.0, 1e-6);
    EXPECT_NEAR(StartOf(log, "play_anime 20 4"), 0.3 + 1.0 / 15.0, 1e-6);
    // StartOf gives -1 for a line that isn't in the log: unit 10 was hit but didn't fall, so only
    // unit 20 plays the dying reaction.
    EXPECT_EQ(StartOf(log, "play_anime 10 4"), -1.0);
}

// ---- sounds, voices, marks ----

TEST_F(MotionPartsTest, SoundsFollowTheHitLevel) {
    struct Case {
        const char* what;
        Put entry;
        uint32_t user_flags;
        int32_t hit_level;
        bool aux_byte;
        std::string expected;
    };
    // The third parameter ties the sound to the hit. Level 3, or a set aux_byte, then replaces
    // both the name and the volume 0.5, and the user's side picks the sound. Without that
    // parameter even a level 3 hit plays the entry's own sound.
    for (const Case& c : std::vector<Case>{
             {"strong hit by the player", E(3, {S("se001"), F(0.5f), I(1)}), 0x1, 3, false,
              "0 play_se sb022 1"},
             {"strong hit by an enemy", E(3, {S("se001"), F(0.5f), I(1)}), 0x100, 3, false,
              "0 play_se ef073 1"},
             {"marked hit", E(3, {S("se001"), F(0.5f), I(1)}), 0x100, 2, true, "0 play_se ef073 1"},
             {"plain hit", E(3, {S("se001"), F(0.5f), I(1)}), 0x1, 2, false, "0 play_se se001 0.5"},
             {"not per target", E(3, {S("se001")}), 0x1, 3, false, "0 play_se se001 1"},
             {"no name", E(3), 0x1, 3, false, "0 play_se (default) 1"},
         }) {
        SetUp();
        stage.user.kind_flags = c.user_flags;
        auto target = Target(10, c.hit_level);
        target.aux_byte = c.aux_byte;
        SetTargets(std::move(target));
        EXPECT_EQ(Play({c.entry}), Strings{c.expected}) << c.what;
    }
}

TEST_F(MotionPartsTest, VoicesOfSilencedUnitsAreNotPlayed) {
    struct Case {
        const char* what;
        int32_t speaker;
        bool user_blocks;
        bool target_blocks;
        Strings expected;
    };
    // Speaker 0 stands for the user, whose race is 100. A block silences only the unit's own race:
    // the third row still plays 1100 with the user blocked, and race 300 belongs to nobody on
    // stage, so no block applies.
    for (const Case& c :
         std::vector<Case>{{"the user", 0, false, true, {"0 voice 100 5"}},
                           {"the user silenced", 0, true, false, {}},
                           {"a target's race", 100 * 10 + 100, true, false, {"0 voice 1100 5"}},
                           {"a silenced target's race", 1100, false, true, {}},
                           {"a race not present", 300, false, true, {"0 voice 300 5"}}}) {
        SetUp();
        stage.user.blocks_events = c.user_blocks;
        // Id 110 gives race 1100, apart from the user's 100. The usual id 10 would give both the
        // same race and blur the rows.
        auto target = Target(110, 2);
        target.blocks_events = c.target_blocks;
        SetTargets(std::move(target));
        EXPECT_EQ(Play({E(15, {I(5), I(c.speaker)})}), c.expected) << c.what;
    }
}

TEST_F(MotionPartsTest, HitMarksByTargetCountAndHitLevel) {
    // Targets at the same level share one command, so 10 and 12 go together with mark 52 and the
    // level 3 target gets its own with 50. Target 13, at level 1, gets no mark.
    SetTargets(Target(10, 2, At(6, 5)), Target(11, 3, At(7, 5)), Target(12, 2, At(8, 5)), Target(13, 1));
    EXPECT_EQ(Play({E(4, {I(52)})}),
              (Strings{"0 singly 52 10[6,5,7,6] 12[8,5,9,6]", "0 singly 50 11[7,5,8,6]"}));

    struct Case {
        const char* what;
        int64_t code;
        int32_t mark;
        int32_t hit_level;
        bool aux_byte;
        std::string expected;
    };
    // A single target goes through play_singly with the user's rectangle, not its own 6,5. Only
    // mark 52 is swapped, for 50 on a strong hit and 51 with aux_byte set; mark 31 stays as given.
    for (const Case& c : std::vector<Case>{
             {"one weak hit", 4, 52, 2, false, "0 play_singly 52 10 [5,5,6,6]"},
             {"one strong hit", 4, 52, 3, false, "0 play_singly 50 10 [5,5,6,6]"},
             {"one marked hit", 4, 52, 3, true, "0 play_singly 51 10 [5,5,6,6]"},
             {"another mark", 4, 31, 3, true, "0 play_singly 31 10 [5,5,6,6]"},
             {"at the user", 0x200004, 31, 2, false, "0 singly 31 10[5,5,6,6]"},
         }) {
        SetUp();
        auto target = Target(10, c.hit_level);
        target.aux_byte = c.aux_byte;
        SetTargets(std::move(target));
        EXPECT_EQ(Play({E(c.code, {I(c.mark)})}), Strings{c.expected}) << c.what;
    }
    // Runs on the stage left by the last row. Entries 4 and 17 without a mark number log nothing.
    EXPECT_EQ(Play({E(4), E(17), E(17, {I(81)})}), Strings{"0 play_singly 81 1 [5,5,6,6]"});
}

// ---- effects ----

TEST_F(MotionPartsTest, ATimedEffectMovesTheHitAndTheEnd) {
    // Set on both, since schedule reads the member facade and Play would copy the fixture's array.
    // Starting at 0.3, the expected hit is 0.3 + 0.4 = 0.7 and the end 0.3 + 1.0 = 1.3.
    facade.offsets = offsets = {0.0, 0.4, 0.2, 1.0};
    const part_ptr timed = PartOf(E(5, {I(7)}));
    timed->schedule(context, stage, 0.3, timing);
    EXPECT_DOUBLE_EQ(timing.point3, 0.7);
    EXPECT_DOUBLE_EQ(timing.point6, 1.3);
    EXPECT_DOUBLE_EQ(timing.point7, 1.3);
    // An untimed effect leaves the timing alone, and makes the motion unscheduled.
    timing_t before = timing;
    // The third parameter, 0, makes the effect untimed. With no other part in the motion,
    // has_scheduled stays false and point3 keeps the 0.7 set above.
    const motion_t untimed = OneMotion({E(5, {I(7), I(0x220000F1), I(0)})});
    EXPECT_FALSE(untimed.has_scheduled);
    schedule_motion(untimed, context, stage, timing);
    EXPECT_EQ(timing.point3, before.point3);
}

TEST_F(MotionPartsTest, EffectsAimByTheirArgument) {
    auto companion = Target(10, 2, At(7, 5));
    companion.kind_flags = 0x2;
    SetTargets(std::move(companion), Target(11, 0, At(9, 9)), Target(12, 3, At(3, 5)));
    struct Case {
        const char* what;
        int64_t arg;
        std::string expected;
    };
    // Only the aims change with the argument; the hits stay 7,5 and 3,5 because target 11 has hit
    // level 0. The last row takes hit targets with kind bit 0x2, which is the companion alone.
    for (const Case& c : std::vector<Case>{
             {"the user's cell", 0x220000F1, "0 play_effect 7 d2 aims 5,5 hits 7,5 3,5"},
             {"every target", 0x220000F3, "0 play_effect 7 d2 aims 7,5 9,9 3,5 hits 7,5 3,5"},
             {"the hits", 0x220000F4, "0 play_effect 7 d2 aims 7,5 3,5 hits 7,5 3,5"},
             {"the companions hit", 0x220000F8, "0 play_effect 7 d2 aims 7,5 hits 7,5 3,5"},
         }) {
        EXPECT_EQ(Play({E(5, {I(7), I(c.arg), I(0)})}), Strings{c.expected}) << c.what;
    }
    // From where the user stood when the action was made.
    stage.user_cell = At(1, 2);
    // Flag 0x40000 takes user_cell, 1,2, while the user's area is still at 5,5.
    EXPECT_EQ(Play({E(0x40005, {I(7), I(0), I(0)})}), Strings{"0 play_effect 7 d2 aims 1,2 hits 7,5 3,5"});
    // A thrown partner whose parts are off shows no effect.
    stage.toss = std::make_shared<toss_t>();
    stage.toss->mode = 0;
    EXPECT_EQ(Play({E(5, {I(7), I(0), I(0)})}), Strings{});
}

// Any other argument is a range, laid out from the user's rectangle.
using MotionRangeTest = RangeTest;
TEST_F(MotionRangeTest, AnEffectAimsAtTheCellsOfItsRange) {
    // The numbers are pairs of x and z steps. From 5,5 facing 0, the steps 0,-1 and 0,-2 reach 5,4
    // and 5,3; the log lists 5,3 first, so it doesn't follow the order of the shape.
    WriteRanges({{0x220000F5, 1, Shape(0, {0, -1, 0, -2})}});
    // This fixture has no Play, so its steps are repeated here, without the scheduling pass.
    FakeFacade facade;
    action_timelines lines;
    lines.main_timeline.facade = lines.second_timeline.facade = &facade;
    lines.main_timeline.base = lines.second_timeline.base = facade.main->push(facade.cmd("base"));
    action_t stage;
    stage.user.area_before = stage.user.area_after = At(5, 5);
    stage.user.direction = 0;
    timing_t timing;
    {
        emit_context_t context(&facade);
        emit_motion(OneMotion({E(5, {I(7), I(0x220000F5), I(0)})}), lines, context, stage, timing, false);
    }
    lines = {};
    facade.RunAll();
    // The unfiltered log also holds the base command, hence only the last line is compared.
    EXPECT_EQ(facade.log.back(), "0 play_effect 7 d0 aims 5,3 5,4 hits");
}

// ---- movement ----

TEST_F(MotionPartsTest, AUserMoveShiftsTheTimingPoints) {
    // Three cells to walk give a delay of 1.5, which is added to the points: point1 becomes 0.2 +
    // 1.5 = 1.7 and point3 0.5 + 1.5 = 2.0. point2 ends at 0.2, the value point1 had before.
    stage.user.area_before = At(2, 5);
    PartOf(E(14))->schedule(context, stage, 0.0, timing);
    EXPECT_DOUBLE_EQ(timing.delay, 1.5);
    EXPECT_DOUBLE_EQ(timing.point2, 0.2);
    EXPECT_DOUBLE_EQ(timing.point1, 1.7);
    EXPECT_DOUBLE_EQ(timing.point3, 2.0);
    EXPECT_DOUBLE_EQ(timing.point4, 0.6);  // not moved
    EXPECT_DOUBLE_EQ(timing.point5, 2.1);
    EXPECT_DOUBLE_EQ(timing.point6, 2.5);
    EXPECT_DOUBLE_EQ(timing.point7, 2.5);
    // The checks below read through delay_info, so the test must stop here if it is unset.
    ASSERT_TRUE(timing.delay_info);
    EXPECT_DOUBLE_EQ(timing.delay_info->ready_time, 1.5);
    EXPECT_DOUBLE_EQ(timing.delay_info->rest_time, 1.0);
    EXPECT_STREQ(timing.delay_info->anime.c_str(), "READY");
    // Standing still moves nothing.
    timing_t still = timing_t{};
    stage.user.area_before = stage.user.area_after;
    PartOf(E(14))->schedule(context, stage, 0.0, still);
    EXPECT_FALSE(still.delay_info);
}

TEST_F(MotionPartsTest, AUserMoveRunsToWhereTheUserActsFrom) {
    stage.user.area_before = At(2, 5);
    // The move ends on area_after, [5,5,6,6], and the camera is then set on that same cell.
    EXPECT_EQ(Play({E(14, {I(2), D(0.1), I(1)})}), (Strings{"0 regard 1", "0 move2 1 [5,5,6,6] d-1 2.1 run",
                                                            "0 end_regard", "0 look_at 1 5,5 nan"}));
}

TEST_F(MotionPartsTest, ALungeAimsAtItsPoint) {
    // With a first parameter of 0 the lunge aims by area_after; unset coordinates reach the
    // command as nan.
    stage.user.area_after = {{stratum::kUnsetCoord, stratum::kUnsetCoord}, {0, 0}};
    EXPECT_EQ(Play({E(20, {I(0), D(0.1), D(0.2), D(0.3)})}), Strings{"0 recipro 1 Pnan,nan 0.1/0.2/0.3"});
    stage.user_cell = At(2, 3);
    // A first parameter of 1 aims from user_cell plus the two offsets: 2 + 0.5 = 2.5 and 3 - 0.5 =
    // 2.5. area_after is still unset, which shows that it isn't used here.
    EXPECT_EQ(Play({E(20, {I(1), D(0.1), D(0.2), D(0.3), F(0.5f), F(-0.5f)})}),
              Strings{"0 recipro 1 P2.5,2.5 0.1/0.2/0.3"});
}

TEST_F(MotionPartsTest, KnockBacksLengthenTheMotion) {
    auto slid = Target(10, 2, At(0, 0));
    slid.area_after = At(2, 0);
    slid.crash = Crash(30, 0, false, At(3, 0));
    auto stopped = Target(11, 2, At(0, 2));
    stopped.crash = Crash(31, 0, true, At(1, 2));
    auto piled = Target(12, 2, At(0, 4));
    piled.area_after = At(1, 4);
    auto pushed = std::make_shared<pileup_t>();
    pushed->id = 20;
    pushed->area_before = At(1, 4);
    // The pushed unit starts on the rectangle where target 12 ends and goes one cell further.
    pushed->area_after = At(2, 4);
    piled.next = pushed;
    SetTargets(std::move(slid), std::move(stopped), std::move(piled), Target(13, 2));
    const part_ptr blow = PartOf(E(16, {F(0.5f)}));
    blow->schedule(context, stage, 0.0, timing);
    // 0.9 of a 1 s travel plus landing; a stopped slide; the pile-up's last landing.
    const double slide = 0.9 * 0.05;
    // The targets' times add up: 1.0 + 1.05 + 0.195 + 0.65 = 2.895. The parameter 0.5 is the time
    // for one cell, so two cells take 1 s. Target 13 neither moves nor crashes and adds nothing.
    EXPECT_NEAR(timing.point6, 1.0 + (0.9 + 0.15) + (slide + 0.15) + 0.65, 1e-6);
    EXPECT_NEAR(timing.point7, timing.point6, 1e-12);
    // The schedule also writes into the action itself. Index 2 is the piled target; its one cell
    // takes 0.5 s, which is the crash time, and the push follows 0.125 later.
    const pileup_t& p = *stage.subjects[2].next;
    EXPECT_DOUBLE_EQ(p.rate, 1.0);
    EXPECT_DOUBLE_EQ(p.start, 0.5);
    EXPECT_DOUBLE_EQ(p.crash_time, 0.5);
    EXPECT_DOUBLE_EQ(p.push_time, 0.625);

    // A motion whose other parts schedule nothing never runs the knock-back's schedule.
    timing_t plain;
    plain.point6 = plain.point7 = 1.0;
    schedule_motion(OneMotion({E(16, {F(0.5f)})}), context, stage, plain);
    EXPECT_DOUBLE_EQ(plain.point6, 1.0);
    EXPECT_DOUBLE_EQ(plain.point7, 1.0);
}

TEST_F(MotionPartsTest, KnockBacksSlideStepAndTurn) {
    auto never = Target(10, 2);  // never pushed: keeps its facing
    auto turned = Target(11, 2);
    turned.push_direction = 3;
    auto slid = Target(12, 2, At(0, 0));
    slid.area_after = At(2, 0);
    slid.push_direction = 2;
    auto stopped = Target(13, 2, At(0, 2));
    stopped.push_direction = 2;
    stopped.crash = Crash(31, 0, true, At(1, 2));
    auto piled = Target(14, 2, At(0, 4));
    piled.area_after = At(1, 4);
    piled.push_direction = 2;
    auto pushed = std::make_shared<pileup_t>();
    pushed->id = 20;
    pushed->push_direction = 2;
    pushed->area_before = At(1, 4);
    pushed->area_after = At(2, 4);
    // Given by hand, because a motion with only this entry doesn't run the schedule that would set
    // it.
    pushed->push_time = 0.625;
    piled.next = pushed;
    SetTargets(std::move(never), std::move(turned), std::move(slid), std::move(stopped), std::move(piled));
    // Moves last 0.5 per cell plus 0.045: 1.045 for the two cells of 12 and 0.545 for the one cell
    // of 14. Target 13 is stopped at once, so it turns and gets a step_blow, whose 0.195 is 0.045
    // + 0.15. Sliding units carry their direction in the move and need no set_direction.
    EXPECT_EQ(Play({E(16, {F(0.5f), I(1)})}),
              (Strings{"0 set_direction 11 3", "0 move2 12 [2,0,3,1] d2 1.045", "0 set_direction 13 2",
                       "0 move2 14 [1,4,2,5] d2 0.545", "0 step_blow 13 (0,2) d2 h2 0.045/0.195/0.1 f0.9",
                       "0.625 play_se2 sb005 1", "0.625 move2 20 [2,4,3,5] d2 0.545"}));
}

TEST_F(MotionPartsTest, WarpsPlaceLaunchAndLandTheHeldTargets) {
    auto target = Target(10, 2, At(3, 3));
    target.area_after = At(8, 8);
    target.kind_flags = 0x1;
    // Unit 30 goes along with target 10; the pair holds its cell before and after the warp.
    target.aux_map.to_write()[30] = {At(4, 3), At(9, 8)};
    SetTargets(std::move(target), Target(11, 0));
    EXPECT_EQ(Play({E(12, {I(1)})}),
              (Strings{"0 place 30 (4,3)", "0 place 10 (3,3)", "0 singly 41 10[3,3,4,4]", "0 launch 10"}));
    const Strings in = Play({E(12, {I(2)})});
    // The slice below takes the first five lines, so the count has to hold first. The other two
    // are the landing marks, checked by their start since they come later.
    ASSERT_EQ(in.size(), 7u);
    EXPECT_EQ(Strings(in.begin(), in.begin() + 5),
              (Strings{"0 end_regard", "0 look_at2 10 [8,8,9,9] nan", "0 place 30 (9,8)", "0 place 10 (8,8)",
                       "0 subside 10 1"}));
    // A short pause after the fall (the fake's commands may end a frame late).
    EXPECT_NEAR(StartOf(in, "singly 41 10[8,8,9,9]"), 0.05, 0.02);
    EXPECT_EQ(StartOf(in, "singly 40 10[8,8,9,9]"), StartOf(in, "singly 41 10[8,8,9,9]"));
    EXPECT_EQ(Play({E(12, {I(3)})}), Strings{});
}

// ---- looks ----

TEST_F(MotionPartsTest, LooksApplyToTheChosenUnits) {
    stage.participants = 2;  // so that the combined-attack channel plays
    SetTargets(Target(10, 2), Target(11, 0));
    struct Case {
        const char* what;
        int64_t code;
        Strings expected;
    };
    // 18 is 0x12, so all rows play the same part and differ only in the bits that choose the
    // units.
    for (const Case& c : std::vector<Case>{
             {"all",
              18,
              {"0 set_alpha 1 0.5 1 0.25 0.25", "0 set_alpha 10 0.5 1 0.25 0.25",
               "0 set_alpha 11 0.5 1 0.25 0.25"}},
             {"the user", 0x200012, {"0 set_alpha 1 0.5 1 0.25 0.25"}},
             {"targets not hit", 0x400012, {"0 set_alpha 11 0.5 1 0.25 0.25"}},
             {"every target", 0x410012, {"0 set_alpha 10 0.5 1 0.25 0.25", "0 set_alpha 11 0.5 1 0.25 0.25"}},
         }) {
        EXPECT_EQ(Play({E(c.code, {F(0.5f), F(1), F(0.25f), F(0.25f)})}), c.expected) << c.what;
    }
    // Negative scale times are shares of the total.
    EXPECT_EQ(Play({E(0x200015, {F(2), F(1), F(-0.25f), F(-0.5f)})}),
              (Strings{"0 scale 1 2 0.25", "0.5 scale 1 1 0.5"}));
}

TEST_F(MotionPartsTest, ScreenCameraAndMusicParts) {
    auto player = Target(10, 0, At(7, 7));
    player.kind_flags = 0x1;
    SetTargets(Target(11, 2), std::move(player));
    // The flash is logged once for each living unit, paired with target 11, the one that was hit.
    stage.living_units = {21, 22};
    struct Case {
        const char* what;
        Put entry;
        Strings expected;
    };
    // Darkness of 0.25 is passed on as 1 - 0.25 = 0.75 and cleared after 0.5 s. Without parameters
    // it is set to 0.5 and cleared at the same start time.
    for (const Case& c : std::vector<Case>{
             {"darkness with defaults", E(24), {"0 show_dark 0.5", "0 show_dark 0"}},
             {"darkness for a while", E(24, {F(0.25f), F(0.5f)}), {"0 show_dark 0.75", "0.5 show_dark 0"}},
             {"shake", E(9), {"0 shake 0.5 0.5"}},
             {"music kept and faded", E(23, {I(1)}), {"0 music_control 0"}},
             {"music stopped", E(23, {I(2)}), {"0 music_control 1"}},
             {"music left alone", E(23), {}},
             {"companions flash", E(19), {"0 flash_unit 11 21", "0 flash_unit 11 22"}},
             {"the camera back to the player", E(22), {"0 end_regard", "0 look_at2 10 [7,7,8,8] nan"}},
         }) {
        EXPECT_EQ(Play({c.entry}), c.expected) << c.what;
    }
    // The user still has kind bit 0x1 here, yet the camera doesn't move: the player is looked for
    // among the targets.
    SetTargets(Target(11, 2));
    EXPECT_EQ(Play({E(22)}), Strings{});
}

}  // namespace
}  // namespace quenlow
