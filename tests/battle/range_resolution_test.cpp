// Range resolution and the reach queries, checked on their results on small floors.
#include "battle/ai/range_resolution.h"

#include <gtest/gtest.h>

#include <random>

#include "battle/ai/range_service.h"
#include "battle/ai/reach.h"
#include "battle/ai/special_ranges.h"
#include "battle/ai/target_tests.h"
#include "battle/logic/skill_targets.h"
#include "data/run_state.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace range_resolution_test {

using battle::logic::cell_list_t;
using battle::logic::range_effect_t;
using battle::logic::range_key_t;
using battle::logic::range_result_t;
namespace ids = battle::logic;

// An action record: reach range, effect area and targeting byte.
info::skillinf_t Action(int32_t reach, int32_t effect, uint8_t byte84, int32_t skill = 0x10000001) {
    // Other fields stay zero, and the skill id is shared by default, so tests tell actions apart
    // by reach, effect and targeting byte alone.
    info::skillinf_t record{};
    record.write_i32(0, skill);
    record.write_i32(12, reach);
    record.write_i32(16, effect);
    record.raw[84] = byte84;
    return record;
}

constexpr uint8_t kFoes = 0x20;
// This is kFoes plus the 0x10 bit, which on its own marks a skill aimed at allies in the skill
// reach test below.
constexpr uint8_t kEverybody = 0x30;

// Keeps the order of the list, so comparisons through it check order as well as membership. The
// entries must not be null.
std::vector<int32_t> Ids(const std::vector<std::shared_ptr<battle::unit::unit_t>>& units) {
    std::vector<int32_t> out;
    for (const auto& u : units) out.push_back(u->id);
    return out;
}

// Shares one small corridor floor and a handful of range records, so that expected cells can be
// worked out by hand: 10 columns by 4 rows, with a wall at (4, 2).
class ResolutionTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        // Unit 502 differs by its inert flag, which lets tests check where such units are passed
        // over.
        WriteUnits({BattleUnitRecord(502, {10, 1, 1, 1}, battle::unit::kInertFlag)});
        DrawFloor({
            "##########",
            "#........#",
            "#...#....#",
            "##########",
        });
        // Offsets are relative to the user. For a user with dir 2 they apply as written, so (1, 0)
        // is the next cell towards larger x. WriteRanges also drops the loaded table, without
        // which these records might not be seen.
        WriteRanges({
            {70, 1, Shape(0x100 | 0x2, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0})},  // a bow along the row
            {71, 1, Shape(0x4000, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0})},             // thrown until blocked
            {72, 1, Shape(0, {0, 0, 0, -1, 1, 0, 0, 1, -1, 0})},                // a cross pattern
            {73, 1, Shape(0x2000, {1, 0, 2, 0, 3, 0})},                         // the farthest cell
            {ids::kRangeSingleCell, 1, Shape(0, {1, 0, -1, 0})},                // the bare hand
        });
    }
    // The effect argument is separate from the effect field of the record, so a test that wants
    // both to agree passes the id twice. The engine keeps its default seed.
    range_result_t Resolve(const info::skillinf_t& record, const battle::unit::unit_t& user, bool keep_empty,
                           int32_t effect = 0, bool any_side = false) {
        range_effect_t e;
        e.id = effect;
        return battle::logic::resolve_range(record, range_key_t{}, false, user, user.dir(), keep_empty,
                                            any_side, false, e);
    }
};

// The bow covers (2, 1) to (7, 1) from the player, so the enemy at (6, 1) is the fifth cell.
TEST_F(ResolutionTest, NearestTargetWithStrikeCheckStopsAtAnAlly) {
    auto player = Player({1, 1});
    player->set_dir(2);
    auto enemy = Enemy({6, 1});
    const int32_t hit = ids::kRangeFirstHit;
    const info::skillinf_t bow = Action(70, hit, kFoes);

    range_result_t alone = Resolve(bow, *player, false, hit);
    EXPECT_TRUE(alone.nearest_mode);
    EXPECT_TRUE(alone.direction_free);
    ASSERT_EQ(alone.groups.size(), 1u);
    EXPECT_EQ(Ids(alone.groups[0].units), std::vector<int32_t>{enemy->id});

    auto valet = Valet({3, 1});  // steps into the line of fire
    // The valet at (3, 1) is met before the enemy but is no valid target for a foes-only skill.
    // The search ends there and does not go on to the enemy behind.
    EXPECT_TRUE(Resolve(bow, *player, false, hit).groups.empty());
    // With keep_empty the blocked shot still yields a group: no units, but aimed at whoever
    // stopped it, so a caller has a place to aim at.
    const range_result_t kept = Resolve(bow, *player, true, hit);
    ASSERT_EQ(kept.groups.size(), 1u);
    EXPECT_TRUE(kept.groups[0].units.empty());
    EXPECT_EQ(kept.groups[0].aim, valet->area());

    // Side codes of any unit: the ally is struck.
    const range_result_t any = Resolve(Action(70, hit, kEverybody), *player, false, hit);
    ASSERT_EQ(any.groups.size(), 1u);
    EXPECT_EQ(Ids(any.groups[0].units), std::vector<int32_t>{valet->id});
    // A single-cell effect takes every unit standing on the candidate cells.
    EXPECT_EQ(Resolve(Action(70, 0, kEverybody), *player, false).groups.size(), 2u);
}

// The service the executor and the preview call keeps the nearest-target flag.
TEST_F(ResolutionTest, TheRangeServiceReportsTheNearestTargetMode) {
    auto player = Player({1, 1});
    player->set_dir(2);
    Enemy({6, 1});
    battle::logic::range_request_t ask;
    const info::skillinf_t bow = Action(70, ids::kRangeFirstHit, kFoes);
    // The request holds plain pointers, so the record and the user must stay alive until the call
    // returns.
    ask.record = &bow;
    ask.user = player.get();
    ask.dir = 2;
    EXPECT_TRUE(battle::logic::resolve_requested_range(ask).nearest_mode);
    // The cross has flags 0 and so no nearest-target mode, which shows that the flag comes from
    // the range record and not from the request.
    const info::skillinf_t cross = Action(72, 0, kFoes);
    ask.record = &cross;
    EXPECT_FALSE(battle::logic::resolve_requested_range(ask).nearest_mode);
}

TEST_F(ResolutionTest, UntilBlockedAndFarthestCellAim) {
    auto player = Player({1, 2});
    player->set_dir(2);
    const range_result_t thrown = Resolve(Action(71, 0, kFoes), *player, true);
    EXPECT_TRUE(thrown.until_blocked_mode);
    // From (1, 2) the throw passes (2, 2) and (3, 2). Only the last free cell before the wall
    // becomes a candidate, not the whole path.
    EXPECT_EQ(thrown.candidates, (cell_list_t{C(3, 2)}));  // the wall is at (4, 2)
    ASSERT_EQ(thrown.groups.size(), 1u);
    EXPECT_EQ(thrown.groups[0].aim, stratum::one_cell_area({3, 2}));

    // A pattern around the farthest cell, kept only with a unit on the point.
    EXPECT_TRUE(Resolve(Action(73, 72, kFoes), *player, false).groups.empty());
    auto enemy = Enemy({4, 1});
    // Moving up to row 1 clears the wall from the path, so the farthest offset (3, 0) lands on (4,
    // 1), where the enemy stands.
    player->place_at({1, 1});
    const range_result_t far = Resolve(Action(73, 72, kFoes), *player, false, 72);
    ASSERT_EQ(far.groups.size(), 1u);
    EXPECT_EQ(far.groups[0].aim, stratum::one_cell_area({4, 1}));
    // The pattern is centred on (4, 1) and listed by row, then column, not in record order. Its
    // cells (4, 0) and (4, 2) are walls, so an effect area is not cut down to passable cells.
    EXPECT_EQ(far.groups[0].cells, (cell_list_t{C(4, 0), C(3, 1), C(4, 1), C(5, 1), C(4, 2)}));
    EXPECT_EQ(Ids(far.groups[0].units), std::vector<int32_t>{enemy->id});
}

// The floor has 8 passable cells in row 1 and 7 in row 2, 15 in all, starting at (1, 1). The valet
// is missing from the first result because the skill targets foes only.
TEST_F(ResolutionTest, WholeFloorHoldsEveryPassableCellAndTheAllowedUnits) {
    auto player = Player({1, 1});
    auto valet = Valet({2, 1});
    auto enemy = Enemy({6, 2});
    const info::skillinf_t foes = Action(ids::kRangeWholeFloor, ids::kRangeWholeFloor, kFoes);
    range_effect_t effect;
    effect.id = ids::kRangeWholeFloor;
    const range_result_t result =
        battle::logic::resolve_range(foes, range_key_t{}, false, *player, 0, false, false, false, effect);
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(result.groups[0].cells.size(), 15u);
    EXPECT_EQ(result.groups[0].cells.front(), C(1, 1));
    EXPECT_EQ(Ids(result.groups[0].units), std::vector<int32_t>{enemy->id});

    const info::skillinf_t all = Action(ids::kRangeWholeFloorButSelf, ids::kRangeWholeFloor, kEverybody);
    const range_result_t others =
        battle::logic::resolve_range(all, range_key_t{}, false, *player, 0, false, false, false, effect);
    // One cell fewer than the 15 above, as the user's own cell is left out; the user is also
    // absent from the units.
    EXPECT_EQ(others.groups.at(0).cells.size(), 14u);
    EXPECT_EQ(Ids(others.groups[0].units), (std::vector<int32_t>{valet->id, enemy->id}));

    // An item's random cell resolves like the whole floor.
    const range_result_t item = battle::logic::resolve_item_range(
        Action(ids::kRangeWholeFloor, ids::kRangeRandomCell, kFoes), *player, 0);
    EXPECT_EQ(item.groups.at(0).cells, result.groups[0].cells);
}

// A given seed must repeat its aim, so that separate resolutions of one action can agree on the
// cell.
TEST_F(ResolutionTest, RandomCellFollowsTheEffectSeed) {
    auto player = Player({1, 1});
    Enemy({6, 2});
    const info::skillinf_t record = Action(ids::kRangeWholeFloor, ids::kRangeRandomCell, kFoes);
    auto aim_with = [&](uint64_t seed) {
        range_effect_t effect;
        effect.id = ids::kRangeRandomCell;
        effect.engine = Xorshift::xorshift_t<64>(seed);
        const range_result_t r = battle::logic::resolve_range(record, range_key_t{}, false, *player, 0, true,
                                                              false, false, effect);
        EXPECT_EQ(r.groups.size(), 1u);
        // The expectation above does not stop the lambda, so at() is used: an empty result throws
        // instead of reading past the end.
        return r.groups.at(0).aim;
    };
    const stratum::both_edge_t first = aim_with(battle::logic::kRangeEffectSeed);
    EXPECT_EQ(aim_with(battle::logic::kRangeEffectSeed), first);
    bool differs = false;
    // Another seed may happen to draw the same one of the 15 cells, so up to 19 seeds are tried
    // until one differs.
    for (uint64_t seed = 1; seed < 20 && !differs; ++seed) differs = !(aim_with(seed) == first);
    EXPECT_TRUE(differs);

    // A random unit cell prefers units that are not inert.
    Enemy({3, 1}, 1, battle::unit::kTypeEnemy, 502);
    range_effect_t effect;
    effect.id = ids::kRangeRandomUnitCell;
    const range_result_t unit_cell =
        battle::logic::resolve_range(Action(ids::kRangeWholeFloor, 0, kFoes), range_key_t{}, false, *player,
                                     0, true, false, false, effect);
    EXPECT_EQ(unit_cell.groups.at(0).aim, stratum::one_cell_area({6, 2}));
}

TEST_F(ResolutionTest, KeepEmptyAndSpecialCandidateLists) {
    auto player = Player({1, 1});
    // Range 999 was not written. With keep_empty the answer falls back to the user's own area and
    // cell; without it there is no group.
    const range_result_t missing = Resolve(Action(999, 0, kFoes), *player, true);
    ASSERT_EQ(missing.groups.size(), 1u);
    EXPECT_EQ(missing.groups[0].aim, player->area());
    EXPECT_EQ(missing.groups[0].cells, (cell_list_t{C(1, 1)}));
    EXPECT_TRUE(Resolve(Action(999, 0, kFoes), *player, false).groups.empty());

    // The marked cells come from the dungeon section; numbers outside the grid are
    // no cells.
    data::get_dungeon_section().modify().marked_cells = {-1, 12, 11, 40, 1000};
    const range_result_t marked = Resolve(Action(ids::kRangeMarkedCells, 0, kFoes), *player, false);
    EXPECT_EQ(marked.candidates, (cell_list_t{C(1, 1), C(2, 1)}));

    auto enemy = Enemy({5, 1});
    auto dead = Enemy({6, 1});
    dead->set_hp(0.0, false);
    // The registered list is kept apart from the unit map and may hold dead units. The three
    // ranges below differ in whether they keep the dead one and whether they add the player.
    system.registered_units = {enemy, dead};
    EXPECT_EQ(Resolve(Action(ids::kRangeRegisteredUnits, 0, kFoes), *player, false).candidates,
              (cell_list_t{C(5, 1), C(6, 1)}));
    EXPECT_EQ(Resolve(Action(ids::kRangeLivingRegistered, 0, kFoes), *player, false).candidates,
              (cell_list_t{C(5, 1)}));
    EXPECT_EQ(Resolve(Action(ids::kRangePlayerAndRegistered, 0, kFoes), *player, false).candidates,
              (cell_list_t{C(1, 1), C(5, 1), C(6, 1)}));
    // Indices are sorted and not checked against the grid: (-1, 0) gives 0 * 10 - 1 = -1, which
    // comes first.
    EXPECT_EQ(battle::logic::cells_to_indices({C(6, 1), C(1, 1), C(-1, 0)}),
              (std::vector<int32_t>{-1, 11, 16}));
}

// The enemy at (3, 1) has the player on one side and an inert unit on the other, both within the
// bare hand's two cells. The foe query returns the player, the wider query the inert unit.
TEST_F(ResolutionTest, NormalAttackReachAndThreatZone) {
    auto enemy = Enemy({3, 1});
    auto player = Player({4, 1});
    auto inert = Enemy({2, 1}, 1, battle::unit::kTypeEnemy, 502);
    // Without a normal-attack skill a unit reaches with the bare hand.
    EXPECT_EQ(battle::logic::attack_range_cells(*enemy), (cell_list_t{C(4, 1), C(2, 1)}));  // as loaded
    EXPECT_EQ(battle::logic::first_foe_in_attack_reach(*enemy), player);
    EXPECT_EQ(battle::logic::first_unit_in_attack_reach(*enemy, 7, true, nullptr, false), inert);
    EXPECT_TRUE(battle::logic::can_hit_foe(*enemy, *player));
    player->place_at({6, 1});
    // The player is now three cells away, so the inert unit is the one left within reach, and the
    // foe query must return null over it.
    EXPECT_EQ(battle::logic::first_foe_in_attack_reach(*enemy), nullptr);  // never the inert one
    // A direct check of the cell does report the inert unit, so it is the foe query that passes it
    // over, not the hit test.
    EXPECT_EQ(battle::logic::cell_occupant_hit({2, 1}, *enemy, 3, false, {C(2, 1)}, 0, nullptr), inert);
}

// Reach is the largest over the usable skills, with a default if none counts. The bow's farthest
// offset is 6, so it gives 6; the whole floor gives 10.
TEST_F(ResolutionTest, SkillReachUsesTheConfigurationDefaults) {
    WriteTable("btSkill", 88,
               {SkillRecord(SkillSpec{0x10000010, 1, 0, 70, 0, {{84, kFoes}}}),
                SkillRecord(SkillSpec{0x10000011, 1, 0, ids::kRangeWholeFloor, 0, {{84, kFoes}}}),
                SkillRecord(SkillSpec{0x10000012, 1, 0, 70, 0, {{84, 0x10}}})});
    std::string far = BattleUnitRecord(503, {10, 1, 1, 1});
    // This bit in the unit record is what raises the default reach from 3 to 5 for unit 503.
    far[72] = 0x08;
    WriteUnits({far});
    auto enemy = Enemy({1, 1});
    auto bonus = Enemy({1, 2}, 1, battle::unit::kTypeEnemy, 503);
    EXPECT_EQ(battle::logic::skill_reach({}, *enemy), 3);
    EXPECT_EQ(battle::logic::skill_reach({}, *bonus), 5);
    EXPECT_EQ(battle::logic::skill_reach({0x10000010}, *enemy), 6);
    // 0x7777 has no skill record and is skipped like the ally skill, so the default of 3 remains.
    EXPECT_EQ(battle::logic::skill_reach({0x10000012, 0x7777}, *enemy), 3);  // aimed at allies: not counted
    EXPECT_EQ(battle::logic::skill_reach({0x10000010, 0x10000011}, *bonus), 10);
    // Now the flagged unit's 5 is made of 4 plus 1, and the whole floor counts as the configured
    // 20, with no bonus added on top.
    WriteConfig({{165, 4}, {166, 20}, {167, 1}});
    EXPECT_EQ(battle::logic::skill_reach({}, *bonus), 5);
    EXPECT_EQ(battle::logic::skill_reach({0x10000011}, *bonus), 20);
}

// The executor's request through the installed slot answers what resolution answers
// for the converted arguments: options as the reach key, flag as the line check,
// committed as keep_empty, byte 0 as any_side, the key as the seeded effect area.
// The units on a range's cells are those that pass their own tests, in map order,
// wherever they stand: on the cells, beside them, partly on them (a wide unit),
// dead, inert, or across a corridor from the user.
TEST_F(ResolutionTest, UnitsInCellsAreEveryUnitPassingItsOwnTestsInMapOrder) {
    // Replaces the floor of SetUp with two rooms joined by corridors around a wall at (5, 2), so
    // that users and targets can be in different rooms or in between.
    DrawFloor({
        "############",
        "#111...2222#",
        "#111.#.2222#",
        "#111...2222#",
        "############",
    });
    auto player = Player({1, 1});
    auto valet = Valet({4, 1});
    auto wide = Enemy({8, 1});
    wide->size = 2;
    // Changing the size is a plain assignment, so the unit is placed again to have its area follow
    // the new width.
    wide->place_at({8, 1});
    auto dead = Enemy({6, 3});
    dead->set_hp(0, false);
    auto inert = Enemy({3, 3}, 1, battle::unit::kTypeEnemy, 502);
    auto corridor = Enemy({6, 1});
    auto far = Enemy({10, 3});
    std::mt19937 draw(7);  // raw draws only: the same numbers in every library
    const auto below = [&draw](uint32_t n) { return static_cast<int32_t>(draw() % n); };
    // A plain reference for units_in_cells: it tests each unit in the map in turn, without any
    // shortcut, and so fixes both the members and their order.
    const auto scan = [&](const battle::unit::unit_t& user, bool any_side, const info::skillinf_t& record,
                          bool line, const cell_list_t& cells, bool block) {
        const uint32_t code = battle::logic::record_side_code(record);
        // Either switch widens a nonzero code to 3, but code 0 stays 0, so a record that targets
        // nobody is not widened.
        const uint32_t used = code != 0 && (any_side || block) ? 3u : code;
        std::vector<int32_t> ids;
        for (const auto& [id, u] : system.units) {
            if (u->raw_hp() < 1.0) continue;
            // Widening code 2 to 3 would let the user be struck by its own skill, so in this case
            // the user is excluded explicitly.
            const bool hit =
                any_side && code == 2
                    ? u.get() != &user && battle::logic::can_hit_on_cells(user, *u, 3, line, cells)
                    : battle::logic::can_hit_on_cells(user, *u, used, line, cells);
            if (hit) ids.push_back(id);
        }
        return ids;
    };
    for (int32_t round = 0; round < 200; ++round) {
        cell_list_t cells;
        // At least a quarter of the rounds test an empty list; the others use 1 to 8 cells, which
        // may repeat.
        const int32_t count = below(4) == 0 ? 0 : 1 + below(8);
        // Columns run from -1 to 12 and rows from -1 to 5 on a floor of 12 by 5, so some cells lie
        // one step outside on each side.
        for (int32_t i = 0; i < count; ++i) cells.push_back(C(below(14) - 1, below(7) - 1));
        const battle::unit::unit_t* users[] = {player.get(), valet.get(), corridor.get()};
        const battle::unit::unit_t& user = *users[round % 3];
        // The draw fills the two side bits in all four combinations, including the one with no
        // side at all.
        const info::skillinf_t record = Action(70, 0, static_cast<uint8_t>(below(4) << 4));
        const bool any_side = below(2) == 1, line = below(2) == 1, block = below(2) == 1;
        SCOPED_TRACE(::testing::Message() << "round " << round);
        EXPECT_EQ(Ids(battle::logic::units_in_cells(user, any_side, record, line, cells, block)),
                  scan(user, any_side, record, line, cells, block));
    }
    (void)dead, (void)inert, (void)far, (void)wide;
}

// Each case is resolved twice, through the slot and by a direct call with hand-converted
// arguments, and the two must agree. No expected cells are written down here; the tests above
// cover those.
TEST_F(ResolutionTest, TheInstalledServiceConvertsTheExecutorsRequest) {
    using battle::logic::logic_services;
    using battle::logic::range_request_t;
    battle::logic::install_range_service();
    auto player = Player({1, 1});
    player->set_dir(2);
    auto valet = Valet({3, 1});
    auto enemy = Enemy({6, 1});
    auto far = Enemy({7, 2});
    const info::skillinf_t bow = Action(70, ids::kRangeFirstHit, kFoes);
    const info::skillinf_t cross = Action(72, 0, kEverybody);
    struct Case {
        const info::skillinf_t* record;
        int32_t reach;  // options.value
        int32_t effect;
        uint64_t seed;
        uint8_t line, committed, any_side;
    };
    const Case cases[] = {
        {&bow, 0, ids::kRangeFirstHit, battle::logic::kFixedRangeSeed, 0, 0, 0},
        {&bow, 0, ids::kRangeFirstHit, battle::logic::kFixedRangeSeed, 0, 0, 1},  // the ally counts
        {&bow, 73, 0, 0, 0, 1, 0},                                                // reach from the options
        {&cross, 0, ids::kRangeWholeFloor, battle::logic::kFixedRangeSeed, 1, 1, 0},
        {&cross, 0, ids::kRangeRandomCell, 5, 0, 1, 0},
        {&cross, 0, ids::kRangeRandomCell, 6, 0, 1, 0},
    };
    for (const Case& c : cases) {
        range_request_t ask;
        ask.record = c.record;
        ask.options.value = c.reach;
        ask.range_flag = c.line;
        ask.user = player.get();
        ask.dir = player->dir();
        ask.committed = c.committed;
        ask.flag_byte0 = c.any_side;
        // The effect comes from the key, not the record: the cross has effect 0 in its record, yet
        // its cases resolve as whole floor or random cell.
        ask.key = {c.effect, c.seed};
        const battle::logic::resolved_range_t got = logic_services().resolve_range(ask);

        range_effect_t e;
        e.id = c.effect;
        // Seed 0 means that no seed was given, so the engine keeps its default instead of being
        // seeded with zero.
        if (c.seed != 0) e.engine = Xorshift::xorshift_t<64>(c.seed);
        const range_result_t want =
            battle::logic::resolve_range(*c.record, range_key_t{c.reach, {}, false}, c.line != 0, *player,
                                         player->dir(), c.committed != 0, c.any_side != 0, false, e);
        SCOPED_TRACE(::testing::Message()
                     << "reach " << c.reach << " effect " << c.effect << " seed " << c.seed);
        EXPECT_EQ(got.cells, want.candidates);
        // Stops on a mismatch, because the loop below indexes both lists by the same counter.
        ASSERT_EQ(got.groups.size(), want.groups.size());
        for (size_t i = 0; i < got.groups.size(); ++i) {
            EXPECT_EQ(got.groups[i].area, want.groups[i].aim);
            EXPECT_EQ(got.groups[i].cells, want.groups[i].cells);
            EXPECT_EQ(Ids(got.groups[i].units), Ids(want.groups[i].units));
        }
    }
    // A request without a record or a user must give an empty answer, not a crash.
    range_request_t none;
    EXPECT_TRUE(logic_services().resolve_range(none).groups.empty());
    // The slot is global, so it is emptied again to keep the service out of later tests.
    logic_services().resolve_range = nullptr;
}

}  // namespace range_resolution_test
}  // namespace quenlow::battle_testing
