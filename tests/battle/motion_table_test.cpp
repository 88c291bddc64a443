// The motion table: reading "btMotion" documents (names, channels, groups and times,
// the end marker, parameter defaults), the lookup by race, the time rules, the
// schedule pass's end anchor, and damaged files.
#include "battle/act/motion_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "battle/act/emit_context.h"
#include "battle/act/motion_parts.h"
#include "olib/file_ids.h"
#include "tests/battle/act_fixture.h"
#include "tests/battle/motion_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace quenlow {
namespace motion_table_test {

using namespace battle::act;
using namespace battle_testing;

template <class T>
const T* PartAt(const motion_t& m, size_t channel, uint32_t group, double time, size_t index = 0) {
    const auto& channels = m.channels[channel];
    const auto g = channels.find(group);
    if (g == channels.end()) return nullptr;
    const auto t = g->second.find(time);
    if (t == g->second.end() || index >= t->second.size()) return nullptr;
    return dynamic_cast<const T*>(t->second[index].get());
}

TEST(MotionTableTest, EntriesFillGroupsTimesChannelsAndTheEnd) {
    const motion_t m = OneMotion(
        {
            E(0x201, {D(0.5)}),     // group 0x200 from 0.5 s
            E(3, {S("se001")}),     // a sound there
            E(6),                   // no class: nothing, the group and time stay
            E(4, {I(52)}),          // so the mark lands beside the sound
            E(0x200001),            // step with flag 21: common channel
            E(0x210001),            // the same with flag 16: combined attacks only
            E(0x30002),             // flags 16 and 17: the first match wins
            E(0x20000 | 9),         // other actions
            E(0x80000 | 24),        // the user moves
            E(0x100000 | 22),       // the user stays
            E(0x0300, {D(0.25)}),   // two group bits
            E(19),                  // valets flash
            E(0x1020080, {I(99)}),  // end marker with its flags
            E(0x1400),              // a marker without a time: 0.0
            E(12), Arr({}),         // an empty entry
            S("not an entry"),
            E(0x80),  // a later end marker replaces the first
        },
        S("attack\x82\x61x"));
    // Bytes of a double-byte character stay as they are; the single-byte letters rise.
    EXPECT_STREQ(m.name.c_str(), "ATTACK\x82\x61X");
    ASSERT_NE(PartAt<se_t>(m, 0, 0x200, 0.5), nullptr);
    EXPECT_STREQ(PartAt<se_t>(m, 0, 0x200, 0.5)->name.c_str(), "se001");
    EXPECT_NE(PartAt<hitmark_t>(m, 0, 0x200, 0.5, 1), nullptr);
    EXPECT_NE(PartAt<step_t>(m, 0, 0x200, 0.5, 2), nullptr);
    EXPECT_NE(PartAt<step_t>(m, 1, 0x200, 0.5), nullptr);
    EXPECT_NE(PartAt<damage_t>(m, 1, 0x200, 0.5, 1), nullptr);
    EXPECT_NE(PartAt<shake_t>(m, 2, 0x200, 0.5), nullptr);
    EXPECT_NE(PartAt<dark_t>(m, 3, 0x200, 0.5), nullptr);
    EXPECT_NE(PartAt<end_regard_t>(m, 4, 0x200, 0.5), nullptr);
    EXPECT_NE(PartAt<valets_flash_t>(m, 0, 0x300, 0.25), nullptr);
    EXPECT_NE(PartAt<warp_t>(m, 0, 0x1400, 0.0), nullptr);
    EXPECT_EQ(m.end_group, 0x1400u);
    EXPECT_EQ(m.end_time, 0.0);
    EXPECT_EQ(m.flags, 0u);
    EXPECT_TRUE(m.has_scheduled);
    EXPECT_TRUE(m.has_damage);
    EXPECT_TRUE(m.has_valets_flash);

    // A NaN time cannot key the part times: it reads as 0.
    const motion_t nan_time = OneMotion({E(0x201, {D(std::numeric_limits<double>::quiet_NaN())}), E(2)});
    EXPECT_NE(PartAt<damage_t>(nan_time, 0, 0x200, 0.0), nullptr);

    const motion_t first_end = OneMotion({E(0x401, {F(0.75f)}), E(0x1020080, {I(99)})});
    EXPECT_EQ(first_end.end_group, 0x400u);
    EXPECT_EQ(first_end.end_time, 0.75);
    EXPECT_EQ(first_end.flags, 0x1020000u);
    EXPECT_FALSE(first_end.has_scheduled);
}

TEST(MotionTableTest, ParametersTakeTheirDefaultsWhenMissingOrOfAnotherKind) {
    // The parts live in their motions, which must outlive the looks at them.
    std::deque<motion_t> motions;
    const auto Keep = [&motions](motion_t m) -> const motion_t& {
        return motions.emplace_back(std::move(m));
    };
    struct Case {
        const char* what;
        Put entry;
        int32_t reaction;
    };
    // The reaction kind of a damage part: text is never a number.
    for (const Case& c : std::vector<Case>{{"none", E(2), 3},
                                           {"text", E(2, {S("5")}), 3},
                                           {"null", E(2, {Null()}), 3},
                                           {"array", E(2, {Arr({I(1)})}), 3},
                                           {"float", E(2, {F(1.75f)}), 1},
                                           {"unsigned 64", E(2, {I(0x100000002)}), 2}}) {
        const auto* part = PartAt<damage_t>(Keep(OneMotion({c.entry})), 0, 0x100, 0.0);
        ASSERT_NE(part, nullptr) << c.what;
        EXPECT_EQ(part->reaction, c.reaction) << c.what;
    }

    const auto* step = PartAt<step_t>(Keep(OneMotion({E(0x400001, {F(1.5f), S("x")})})), 0, 0x100, 0.0);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->go_height, 1.5f);
    EXPECT_TRUE(std::isnan(step->back_height));
    EXPECT_EQ(step->go_time, 0.1);
    EXPECT_TRUE(std::isnan(step->back_time));
    EXPECT_EQ(step->end_offset, 0.25);
    EXPECT_EQ(step->end_anchor, 1);
    EXPECT_EQ(step->distance, 0.45f);
    EXPECT_FALSE(step->user_steps);  // flag 22 without 21
    EXPECT_TRUE(step->other_targets_step);
    EXPECT_FALSE(step->hit_targets_step);

    const auto* se = PartAt<se_t>(Keep(OneMotion({E(3, {I(7), Null(), I(1)})})), 0, 0x100, 0.0);
    ASSERT_NE(se, nullptr);
    EXPECT_EQ(se->volume, 1.0f);
    EXPECT_TRUE(se->per_target);  // a number reads as a bool

    const auto* effect = PartAt<effect_t>(Keep(OneMotion({E(0x1040005, {I(12)})})), 0, 0x100, 0.0);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->effect_arg, 0x220000F1);
    EXPECT_TRUE(effect->timing_effect);
    EXPECT_TRUE(effect->needs_schedule());
    EXPECT_TRUE(effect->from_origin);
    EXPECT_TRUE(effect->from_puppet);
    const auto* untimed = PartAt<effect_t>(Keep(OneMotion({E(5, {I(12), I(3), I(0)})})), 0, 0x100, 0.0);
    ASSERT_NE(untimed, nullptr);
    EXPECT_FALSE(untimed->needs_schedule());

    const auto* blow = PartAt<blow_t>(Keep(OneMotion({E(16, {F(0.25f), I(1)})})), 0, 0x100, 0.0);
    ASSERT_NE(blow, nullptr);
    EXPECT_EQ(blow->time_per_cell, 0.25);
    EXPECT_TRUE(blow->turn);
    EXPECT_FALSE(blow->cube_root);
    EXPECT_EQ(blow->slide_factor, 0.9f);
    EXPECT_EQ(blow->land_time, 0.15);

    // Look changes: no flag means all three groups of units.
    const auto* alpha = PartAt<alpha_t>(Keep(OneMotion({E(18)})), 0, 0x100, 0.0);
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(alpha->to.to_user && alpha->to.to_other_targets && alpha->to.to_hit_targets);
    const auto* scale = PartAt<scale_t>(Keep(OneMotion({E(0x200000 | 21)})), 0, 0x100, 0.0);
    ASSERT_NE(scale, nullptr);
    EXPECT_TRUE(scale->to.to_user);
    EXPECT_FALSE(scale->to.to_other_targets || scale->to.to_hit_targets);

    const auto* dark = PartAt<dark_t>(Keep(OneMotion({E(24)})), 0, 0x100, 0.0);
    ASSERT_NE(dark, nullptr);
    EXPECT_EQ(dark->brightness, 0.5);
    EXPECT_EQ(dark->duration, 0.0);
}

TEST(MotionTableTest, TypesWithoutAClassMakeNothing) {
    for (int64_t type : {0, 6, 7, 8, 10, 11, 13, 25, 0x7F})
        EXPECT_TRUE(OneMotion({E(type)}).channels[0].empty()) << type;
    // An unreadable code is no entry at all.
    EXPECT_TRUE(OneMotion({Arr({S("3")})}).channels[0].empty());
}

TEST(MotionTableTest, LookupPrefersTheRaceThenVariantZero) {
    const auto table = ReadTable(MotionDoc({
        {"587202563",
         {{"0", Motion(S("a0"), {E(2)})},
          {"7", Motion(S("a7"), {E(2)})},
          // A second key of the same numbers fills the same motion.
          {" +7", Motion(Null(), {E(3)})}}},
        {"12", {{"0", Motion(S("first"), {})}, {"00", Motion(S(""), {})}}},
        {"13", {{"0", S("not a motion")}, {"1", Arr({})}}},
        {"x", {{"0", Motion(S("keyless"), {})}}},
    }));
    const motion_t* race7 = find_motion(table, 0x23000003, 7);
    ASSERT_NE(race7, nullptr);
    EXPECT_STREQ(race7->name.c_str(), "A7");  // a null name keeps the earlier one
    EXPECT_EQ(race7->channels[0].at(0x100).at(0.0).size(), 2u);
    const motion_t* race5 = find_motion(table, 0x23000003, 5);
    ASSERT_NE(race5, nullptr);
    EXPECT_STREQ(race5->name.c_str(), "A0");
    EXPECT_EQ(find_motion(table, 0x23000004, 5), nullptr);
    // An empty name replaces an earlier one.
    ASSERT_NE(find_motion(table, 12, 0), nullptr);
    EXPECT_TRUE(find_motion(table, 12, 0)->name.empty());
    EXPECT_EQ(find_motion(table, 13, 0), nullptr);
    EXPECT_EQ(find_motion(table, 13, 1), nullptr);
    ASSERT_NE(find_motion(table, 0, 0), nullptr);  // a key without digits is 0
}

TEST(MotionTableTest, TimesResolveAgainstTheirGroupsAnchors) {
    timing_t timing;
    timing.point1 = 0.4;
    timing.point3 = 0.8;
    timing.point4 = 1.0;
    timing.point5 = 1.2;
    timing.point6 = 2.0;
    struct Case {
        uint32_t group;
        double t;
        double expected;
    };
    for (const Case& c : std::vector<Case>{{0x100, 0.5, 0.5},
                                           {0x200, 0.5, 0.9},
                                           {0x400, -0.25, 0.55},
                                           {0x800, 0.0, 1.0},
                                           {0x1000, 0.1, 1.3},
                                           {0, 0.5, 2.5},
                                           // two bits: the next anchor plus (t - it) times the first
                                           {0x300, 0.5, 0.4},
                                           {0x300, 0.4, 0.4},
                                           {0x600, 1.0, 0.8 + 0.2 * 0.4}}) {
        EXPECT_DOUBLE_EQ(resolve_part_time(timing, c.group, c.t), c.expected) << c.group << " " << c.t;
    }
    EXPECT_EQ(next_group_bit(0x0A00, 0x200), 0x800u);
    EXPECT_EQ(next_group_bit(0x0200, 0x200), 0u);
}

TEST(MotionTableTest, TheEndMarkerRaisesTheLastPoints) {
    FakeFacade facade;
    emit_context_t context(&facade);
    struct Case {
        const char* what;
        std::vector<Put> entries;
        int32_t participants;
        double point5, point6, point7;
    };
    // Before: point3 0.5, point5 0.6, point6 1.0, point7 1.0.
    for (const Case& c : std::vector<Case>{
             {"no group before the end", {E(0x80)}, 0, 0.6, 1.0, 1.0},
             {"end after the hit", {E(0x401, {D(1.0)}), E(0x80)}, 0, 1.5, 1.5, 1.5},
             {"combined-attack end outside one", {E(0x401, {D(1.0)}), E(0x10080)}, 0, 0.6, 1.5, 1.0},
             {"combined-attack end inside one", {E(0x401, {D(1.0)}), E(0x10080)}, 2, 1.5, 1.5, 1.5},
         }) {
        timing_t timing;
        timing.point3 = 0.5;
        timing.point5 = 0.6;
        timing.point6 = timing.point7 = 1.0;
        action_t stage;
        stage.participants = c.participants;
        schedule_motion(OneMotion(c.entries), context, stage, timing);
        EXPECT_DOUBLE_EQ(timing.point5, c.point5) << c.what;
        EXPECT_DOUBLE_EQ(timing.point6, c.point6) << c.what;
        EXPECT_DOUBLE_EQ(timing.point7, c.point7) << c.what;
    }
}

// Every cut and every damaged byte of a document reads without reaching past its
// end; a cut document gives nothing.
TEST(MotionTableTest, DamagedDocumentsAreRefusedCleanly) {
    const auto bytes =
        MotionDoc({{"587202563",
                    {{"0", Motion(S("attack"), {E(0x201, {D(0.5)}), E(1, {F(0.5f), D(0.25)}),
                                                E(3, {S("se001"), F(0.5f), I(1)}), E(0x80)})},
                     {"7", Motion(Null(), {E(5, {I(3), I(0x220000F3)}), E(16, {F(0.2f)})})}}}});
    ASSERT_EQ(ReadTable(bytes).size(), 2u);
    testing_support::LogCapture log;
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_TRUE(ReadTable(cut).empty()) << n;
    }
    for (size_t i = 0; i < bytes.size(); ++i)
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            auto damaged = bytes;
            damaged[i] ^= flip;
            ReadTable(damaged);
        }
}

// The process's own table: made on the first lookup after it was dropped (the tests
// that present actions read it from game data of their own), kept after.
TEST(MotionTableTest, TheDataFileIsReadOnFirstUse) {
    testing_support::Sandbox sandbox;
    InstallFileIdTables();
    unload_motions();
    const auto bytes = MotionDoc({{"587202563", {{"0", Motion(S("attack0"), {E(2)})}}}});
    sandbox.WriteFile("program/data/btMotion.dat", std::string(bytes.begin(), bytes.end()));
    const motion_t* m = find_motion(load_motions(), 0x23000003, 9);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name.c_str(), "ATTACK0");
    EXPECT_EQ(&load_motions(), &load_motions());
    sandbox.WriteFile("program/data/btMotion.dat", "");
    EXPECT_NE(find_motion(load_motions(), 0x23000003, 9), nullptr) << "read once";
    unload_motions();  // the sandbox's table goes with it
}

}  // namespace motion_table_test
}  // namespace quenlow
