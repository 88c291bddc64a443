// The logic records: the cell memory update, a fresh AI record, and both saved forms
// written and read back with their defaults, version rule and checks.
#include "battle/ai/logic_save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/ai/alternate_form.h"
#include "data/run_state.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace logic_save_test {

using namespace battle::logic;

// Copies a cell list into a plain vector, so a check compares contents and order with a literal
// and the test need not rely on the list type having a comparison of its own.
std::vector<int32_t> V(const cell_memory_t& list) {
    return {list.begin(), list.end()};
}

// push_recent edits the list in place, and each row is a list before and after one push. In the
// last row 6 goes to the front of five cells with a limit of 5, so the oldest cell, 5, falls off
// the end.
TEST(PushRecent, KeepsDistinctCellsMostRecentFirstWithinTheLimit) {
    struct Case {
        std::vector<int32_t> before;
        int32_t cell;
        size_t limit;
        std::vector<int32_t> after;
    };
    const Case cases[] = {
        {{}, 4, 8, {4}},
        {{}, -1, 8, {-1}},             // an empty list takes anything
        {{4, 3}, 4, 8, {4, 3}},        // the front again
        {{4, 3}, -1, 8, {4, 3}},       // no cell
        {{4, 3, 2}, 2, 8, {2, 4, 3}},  // moved, not copied
        {{-1, 3}, 5, 8, {5, 3}},       // a front -1 goes
        {{1, 2, 3, 4, 5}, 6, 5, {6, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // A fresh list per row, because the push changes its argument and the rows must not build
        // on each other.
        cell_memory_t list(c.before.begin(), c.before.end());
        push_recent(list, c.cell, c.limit);
        EXPECT_EQ(V(list), c.after) << c.cell;
    }
}

// Shared steps for taking a record through its saved form: Saved writes it under its key into a
// root object, Parse turns the bytes back into nodes, and the test hands those nodes to
// read_logic_records with the context below.
class LogicRecordTest : public LogicTest {
protected:
    tagged_node_t Parse(const std::vector<uint8_t>& image) {
        // The image is copied into the fixture, so the parsed bytes outlive this call and the
        // temporary passed in. The next Parse replaces them, so finish with one document before
        // parsing another if its nodes still refer to the bytes.
        bytes = image;
        tagged_node_t node;
        const uint8_t* cursor = bytes.data();
        tagged_parse(node, cursor, bytes.data() + bytes.size(), false);
        return node;
    }
    // The key must come before the record, since the write function adds just the value. It is
    // picked by type at compile time: pc_t is stored under "pc" and every other record type under
    // "ai", so a third kind of record would need its own branch here.
    template <class Record, class Write>
    tagged_node_t Saved(const Record& record, Write write) {
        tagged_writer_t root = tagged_writer_t::open_root_object();
        root.put_string(std::string_view(std::is_same_v<Record, pc_t> ? "pc" : "ai"));
        write(record, root);
        return Parse(root.close_scope());
    }
    std::vector<uint8_t> bytes;
    // A floor of 100 cells, so 0 to 99 are valid, and a clock stopped at 0. Tests that depend on
    // the time put their own function in tenths.
    logic_load_context_t context{100, [] { return int64_t{0}; }};
};

// The four engines are the unit's own seeds moved on by 0, 1, 2 and 3 steps, so they differ from
// each other yet can be repeated from the unit.
TEST_F(LogicRecordTest, AFreshAiRecordFollowsItsUnit) {
    data::get_dung2_record().e = 0;
    data::get_dung2_record().f = 3;
    auto valet = Valet({2, 2});
    auto enemy = Enemy({4, 2});
    const auto ai = valet->get_ai();
    // A copy, so stepping it leaves the unit's seeds as they were. It is compared before each
    // discard, which gives engine_a no step and engine_d three.
    Xorshift::xorshift_t<64> e = valet->seeds;
    EXPECT_EQ(ai->engine_a.x, e.x);
    e.discard(1);
    EXPECT_EQ(ai->engine_b.x, e.x);
    e.discard(1);
    EXPECT_EQ(ai->engine_c.x, e.x);
    e.discard(1);
    EXPECT_EQ(ai->engine_d.x, e.x);
    // The cell is unsigned here, so "no cell" is all bits set, the same pattern as -1 in the
    // signed lists.
    EXPECT_EQ(ai->target_cell, 0xFFFFFFFFu);
    EXPECT_EQ(ai->player_warp_mark, -1);
    // With f at 3 the valet's mark is 2, and with e at 0 its other mark is -1, one lower in both
    // cases. The enemy's mark below is 0, equal to e.
    EXPECT_EQ(ai->valet_warp_mark, 2);
    EXPECT_EQ(enemy->get_ai()->player_warp_mark, 0);
}

// Saved fields get values that can be told from an empty record, then are compared after reading.
// standing_state goes in as 1 and must come back as 0, and last_command_skill also returns to 0.
TEST_F(LogicRecordTest, ThePlayersRecordRoundTripsButItsStandingState) {
    pc_t pc;
    pc.moved = true;
    pc.set_extra_action(2);
    pc.kind27_mode = true;
    pc.trail = {7, 6, 5};
    pc.outcome_mark = true;
    pc.exit_cell = 12;
    pc.own_engine = std::make_shared<Xorshift::xorshift_t<64>>(0x123456789ull);
    pc.trail_restart_turn = 9;
    // The lowest value of a 16 bit signed integer, which has to survive the trip with its sign.
    pc.trail_cleared_turn = -32768;
    pc.standing_state = 1;
    pc.last_command_skill = 0x10000081;  // not saved
    const tagged_node_t doc = Saved(pc, write_pc);
    const logic_records_t back = read_logic_records(doc, context);
    ASSERT_TRUE(back.pc);
    // The document has just the "pc" key, so the other records stay null instead of being made
    // with defaults.
    EXPECT_FALSE(back.ai);
    EXPECT_FALSE(back.log);
    EXPECT_TRUE(back.pc->moved);
    EXPECT_EQ(back.pc->extra_action(), 2);
    EXPECT_TRUE(back.pc->kind27_mode);
    EXPECT_EQ(V(back.pc->trail), (std::vector<int32_t>{7, 6, 5}));
    EXPECT_TRUE(back.pc->outcome_mark);
    EXPECT_EQ(back.pc->exit_cell, 12);
    ASSERT_TRUE(back.pc->own_engine);
    EXPECT_EQ(back.pc->own_engine->x, 0x123456789ull);
    EXPECT_EQ(back.pc->trail_restart_turn, 9);
    EXPECT_EQ(back.pc->trail_cleared_turn, -32768);
    EXPECT_EQ(back.pc->standing_state, 0);
    EXPECT_EQ(back.pc->last_command_skill, 0);
}

// On reading, each of the five logic engines is moved on by the clock value modulo its own number,
// so the same save does not resume with the same random sequence. The other saved fields come back
// unchanged except standing_state.
TEST_F(LogicRecordTest, TheAiRecordRoundTripsWithTheClockPerturbation) {
    ai_t ai(Xorshift::xorshift_t<64>(88172645463325252ull), false, 0, 0);
    ai.trail = {3, 2};
    ai.avoid_cells = {9, 8};
    ai.target_cell = 40;
    ai.turn_skip_b = 1;
    ai.override_engine = std::make_unique<Xorshift::xorshift_t<64>>(77);
    ai.standing_state = -1;
    ai.alternate_form =
        std::make_unique<alternate_form_t>(alternate_form_t{Xorshift::xorshift_t<64>(55), 502});
    ai.hit_count = 4;
    ai.player_warp_mark = 6;
    ai.valet_warp_mark = -1;
    ai.pending_cells = {11, 12};
    ai.leader_cell = 20;
    ai.noticed = true;
    // Given out of order on purpose: the set sorts its ids, so the order here does not matter to
    // the comparison after reading.
    ai.noticed_ids = {0x10000003, 0x10000001};
    ai.attacker_kinds = 0x201;
    ai.guard_value = 3;  // not saved

    const int64_t t = 1000;  // 1000 mod 13 = 12, 19: 12, 23: 11, 29: 14, 11: 10
    // A fixed clock makes the number of steps known: for engine_a 1000 = 76 x 13 + 12, so 12
    // steps.
    context.tenths = [t] { return t; };
    const tagged_node_t doc = Saved(ai, write_ai);
    const std::shared_ptr<ai_t> back = read_logic_records(doc, context).ai;
    ASSERT_TRUE(back);
    // Takes the engine by value, so the record that was saved keeps its state and can serve as the
    // reference for each check.
    const auto advanced = [](Xorshift::xorshift_t<64> e, uint64_t n) {
        e.discard(n);
        return e.x;
    };
    EXPECT_EQ(back->engine_a.x, advanced(ai.engine_a, 12));
    EXPECT_EQ(back->engine_b.x, advanced(ai.engine_b, 12));
    EXPECT_EQ(back->engine_c.x, advanced(ai.engine_c, 11));
    EXPECT_EQ(back->engine_d.x, advanced(ai.engine_d, 14));
    ASSERT_TRUE(back->override_engine);
    EXPECT_EQ(back->override_engine->x, advanced(*ai.override_engine, 10));
    EXPECT_EQ(V(back->trail), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(V(back->avoid_cells), (std::vector<int32_t>{9, 8}));
    EXPECT_EQ(back->target_cell, 40u);
    EXPECT_EQ(back->turn_skip_b, 1);
    // Saved as -1 and read as -2, so this field is not a plain copy.
    EXPECT_EQ(back->standing_state, -2);
    ASSERT_TRUE(back->alternate_form);
    // The alternate form's engine keeps the saved state; the clock does not touch it.
    EXPECT_EQ(back->alternate_form->engine.x, 55u);
    EXPECT_EQ(back->alternate_form->race_id, 502);
    EXPECT_EQ(back->hit_count, 4);
    EXPECT_EQ(back->player_warp_mark, 6);
    EXPECT_EQ(back->valet_warp_mark, -1);
    EXPECT_EQ(V(back->pending_cells), (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(back->leader_cell, 20u);
    EXPECT_TRUE(back->noticed);
    EXPECT_EQ(back->noticed_ids, (std::set<int32_t>{0x10000001, 0x10000003}));
    EXPECT_EQ(back->attacker_kinds, 0x201u);
    EXPECT_EQ(back->guard_value, 0);
}

// Cells from a save outside the floor are no cells; lists keep to their limits; a
// wrong version or a short array keeps the defaults.
TEST_F(LogicRecordTest, ReadingKeepsDefaultsAndChecksCells) {
    ai_t ai;
    // 150 is past the floor and -1 is below it. Both are dropped and the list closes up around 3
    // without leaving a hole.
    ai.trail = {150, 3, -1};
    // Seven cells against a limit of five: the first five, which are the most recent, stay in
    // order.
    ai.avoid_cells = {1, 2, 3, 4, 5, 6, 7};
    // The first number past the floor, while hidden_cell below holds the last valid one, 99.
    // Together they pin the bound to "less than 100".
    ai.target_cell = 100;
    ai.leader_cell = 0x7FFFFFFF;
    ai.hidden_cell = 99;
    ai.pending_cells = {5, -1};
    const std::shared_ptr<ai_t> back = read_logic_records(Saved(ai, write_ai), context).ai;
    ASSERT_TRUE(back);
    EXPECT_EQ(V(back->trail), std::vector<int32_t>{3});
    EXPECT_EQ(V(back->avoid_cells), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(back->target_cell, 0xFFFFFFFFu);
    EXPECT_EQ(back->leader_cell, 0xFFFFFFFFu);
    EXPECT_EQ(back->hidden_cell, 99u);
    EXPECT_EQ(V(back->pending_cells), std::vector<int32_t>{5});

    pc_t pc;
    pc.exit_cell = 5000;
    EXPECT_EQ(read_logic_records(Saved(pc, write_pc), context).pc->exit_cell, -1);

    // Version 2, a short array and a non-array.
    tagged_writer_t root = tagged_writer_t::open_root_object();
    root.put_string(std::string_view("ai"));
    {
        tagged_writer_t a = root.open_child_array();
        // A version the reader does not accept still gives a record, but the flag after it is
        // ignored and moved keeps its default of false.
        a.put_int32(2);
        a.put_bool(true);
    }
    root.put_string(std::string_view("pc"));
    {
        tagged_writer_t a = root.open_child_array();
        // The right version, then an array that ends early: moved is taken and the fields after it
        // keep their defaults.
        a.put_int32(1);
        a.put_bool(true);
    }
    const logic_records_t odd = read_logic_records(Parse(root.close_scope()), context);
    ASSERT_TRUE(odd.ai);
    EXPECT_FALSE(odd.ai->moved);
    EXPECT_EQ(odd.ai->target_cell, 0xFFFFFFFFu);
    ASSERT_TRUE(odd.pc);
    EXPECT_TRUE(odd.pc->moved);
    EXPECT_EQ(odd.pc->exit_cell, -1);
    EXPECT_EQ(odd.pc->trail_cleared_turn, -32768);

    // An integer in place of the array, and an array with nothing in it, not even a version.
    // Neither gives a record, unlike the wrong version above, which gives one with defaults.
    tagged_writer_t bare = tagged_writer_t::open_root_object();
    bare.put_string(std::string_view("ai"));
    bare.put_int32(1);
    bare.put_string(std::string_view("pc"));
    bare.open_child_array().end_scope();
    const logic_records_t none = read_logic_records(Parse(bare.close_scope()), context);
    EXPECT_FALSE(none.ai);
    EXPECT_FALSE(none.pc);
}

// With the writers installed a unit saves its records between "type" and "general".
TEST_F(LogicRecordTest, AUnitSavesItsRecordsWithTheInstalledWriters) {
    install_logic_record_writers();
    auto enemy = Enemy({4, 2});
    enemy->get_ai()->hit_count = 7;
    tagged_writer_t root = tagged_writer_t::open_root_object();
    enemy->save(root);
    const tagged_node_t doc = Parse(root.close_scope());
    std::vector<std::string> keys;
    // Walks the members in stored order, because the test is about where "ai" falls among the keys
    // as well as whether it is there.
    for (const auto& member : *doc.object()) keys.emplace_back(member.key.text());
    EXPECT_EQ(keys, (std::vector<std::string>{"unit", "race", "x", "z", "dir", "seeds", "type", "ai",
                                              "general", "npc"}));
    const logic_records_t back = read_logic_records(doc, context);
    ASSERT_TRUE(back.ai);
    EXPECT_EQ(back.ai->hit_count, 7);
    // The writers are shared by the whole program, so they are emptied again to keep later tests
    // from saving these records.
    logic_record_writers() = {};
}

TEST_F(LogicRecordTest, TheAlternateFormIsANamedKindTheTableHolds) {
    // The passive's two numbers are the first and last race it may pick, both included. Only races
    // present in the unit table count, so 498 to 502 leaves 500, 501 and 502, and 700 to 701
    // leaves none.
    Table("btPassive", 48, {Passive(0x24100000, 84, {498, 502}), Passive(0x24100001, 84, {700, 701})});
    WriteUnits({BattleUnitRecord(501, {1, 1, 1, 1}), BattleUnitRecord(502, {1, 1, 1, 1})});
    auto enemy = Enemy({4, 2});
    auto plain = Enemy({5, 2});
    enemy->grant_passive(0x24100000, 1);
    enemy->grant_passive(0x24100001, 1);
    plain->grant_passive(0x24100001, 1);

    // Repeats the expected draw on a copy of the unit's seeds. One draw picks the race by
    // remainder: a draw of 7 would give 7 % 3 = 1, race 501.
    Xorshift::xorshift_t<64> e = enemy->seeds;
    const uint32_t draw = e();
    const alternate_form_t form = pick_alternate_form(*enemy);
    EXPECT_EQ(form.engine.x, e.x);
    EXPECT_EQ(form.race_id, (std::vector<int32_t>{500, 501, 502}[draw % 3]));

    const alternate_form_t none = pick_alternate_form(*plain);
    // With no candidate the race is 0 and no draw is made, so the engine equals the unit's seeds.
    EXPECT_EQ(none.race_id, 0);
    EXPECT_EQ(none.engine.x, plain->seeds.x);
}

class ReverseMemoryTest : public RangeTest {};

// reverse_memory swaps the memory for its complement: the trail becomes the neighbours it did not
// hold, avoid_cells the doors it did not hold, and the target is cleared.
TEST_F(ReverseMemoryTest, TheMemoryTurnsToWhatItDidNotHold) {
    DrawFloor({
        "#######",
        "#11.22#",
        "#11#22#",
        "#######",
    });
    // Two rooms with their exits, the first one's listed out of order.
    floor_->room_count = 2;
    floor_->room_doors = {{stratum::grid_no(10), stratum::grid_no(3)}, {stratum::grid_no(11)}};
    const stratum::floor_t& floor = *floor_;
    // Doors in room order and, within a room, in listed order. The result must follow this order
    // and not be sorted, which is why 10 stands before 3.
    const std::vector<int32_t> doors{10, 3, 11};

    ai_t ai;
    // The floor is 7 cells wide, so (1, 1) is 1 x 7 + 1 = 8. Removing 9 and 1 leaves six of the
    // eight neighbours, and 8 has no effect since a cell is not its own neighbour.
    ai.trail = {9, 1, 8};  // two neighbours and the cell itself
    ai.avoid_cells = {doors[0]};
    ai.target_cell = 8;
    reverse_memory(ai, floor, {1, 1});  // cell 8
    // Neighbours of (1, 1) clockwise from north: 1, 2, 9, 16, 15, 14, 7, 0.
    EXPECT_EQ(V(ai.trail), (std::vector<int32_t>{2, 16, 15, 14, 7, 0}));
    EXPECT_EQ(V(ai.avoid_cells), std::vector<int32_t>(doors.begin() + 1, doors.end()));
    EXPECT_EQ(ai.target_cell, 0xFFFFFFFFu);

    // Emptied first, since the list left by the call above holds 7, which is also a neighbour of
    // the corner and would be taken out.
    ai.trail.clear();
    reverse_memory(ai, floor, {0, 0});  // a corner: outside cells are -1
    EXPECT_EQ(V(ai.trail), (std::vector<int32_t>{-1, -1, 1, 8, 7, -1, -1, -1}));
}

}  // namespace logic_save_test
}  // namespace quenlow::battle_testing
