// The battle parameter document and the deviltry skill lists.
#include "data/battle_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/deviltry.h"
#include "data/game_data.h"
#include "olib/float_utils.h"
#include "tests/data/rules_fixture.h"
#include "tests/support/decimal_comma_locale.h"

namespace quenlow::data_testing {
namespace battle_params_test {

class BattleParamsTest : public RulesTest {
protected:
    void TearDown() override {
        // The parsed document outlives a lookup and would outlive the test too, so it is dropped
        // here; otherwise the next test would read this one's parameters instead of its own file.
        btparam_reset(nullptr);
        RulesTest::TearDown();
    }
    // A parameter document: id 12 with the members the tests read.
    static std::vector<uint8_t> Document() {
        // Inside an object the calls alternate between a member name and its value. A child writer
        // sits in its own braces so that its scope ends before the parent writes again.
        tagged_writer_t root = tagged_writer_t::open_root_object();
        root.put_string("0");
        // The child writer is a temporary that dies at once, which leaves member "0" an empty
        // object.
        root.open_child_object();
        // A lenient text-to-number conversion turns this name into 0, so its "life" of 1 would
        // surface under id 0 if non-numeric names were let in.
        root.put_string("abc");
        {
            tagged_writer_t o = root.open_child_object();
            o.put_string("life");
            o.put_int32(1);
        }
        root.put_string("7");
        // A number where an object belongs: looking up id 7 has to give the shared empty object
        // and not this 5.
        root.put_int32(5);
        root.put_string("12");
        {
            tagged_writer_t o = root.open_child_object();
            o.put_string("usage-rate");
            o.put_double(0.25);
            o.put_string("list");
            {
                tagged_writer_t a = o.open_child_array();
                // The leading string makes the reader pass over an element that is not a number
                // before it reaches 3. The array "one" has the same string with nothing after it
                // and so ends in the default.
                a.put_string("s");
                a.put_int32(3);
            }
            o.put_string("one");
            {
                tagged_writer_t a = o.open_child_array();
                a.put_string("s");
            }
            o.put_string("str");
            o.put_string("x");
            o.put_string("curve");
            {
                tagged_writer_t a = o.open_child_array();
                a.put_int32(1);
                a.put_string("x");
                a.put_unsigned(3);
                a.put_string("y");
            }
            o.put_string("deliverable");
            {
                tagged_writer_t a = o.open_child_array();
                {
                    tagged_writer_t first = a.open_child_object();
                    // Member names are weights and values are ids. The weight 10 is shared by the
                    // two ids of its array, 10 / 2 = 5 for both, while the weight 0 below yields
                    // no candidate for id 7.
                    first.put_string("10");
                    {
                        tagged_writer_t ids = first.open_child_array();
                        ids.put_int32(5);
                        ids.put_int32(6);
                    }
                    first.put_string("0");
                    first.put_int32(7);
                }
                a.put_int32(99);  // not an object
                {
                    tagged_writer_t second = a.open_child_object();
                    second.put_string("3");
                    second.put_int32(9);
                    // A valid weight whose value is no id: the pair is dropped, and the lottery of
                    // this object holds just id 9 with weight 3.
                    second.put_string("2.5");
                    second.put_string("not an id");
                }
            }
        }
        root.put_string("13");
        {
            tagged_writer_t o = root.open_child_object();
            o.put_string("deliverable");
            // Writers declared in one block are destroyed in reverse order, so the innermost
            // object closes first, then the array, then the parameter.
            tagged_writer_t a = o.open_child_array();
            tagged_writer_t first = a.open_child_object();
            first.put_string("4");
            first.put_int32(8);
        }
        return root.close_scope();
    }
    // Flattens the candidates to weight and id pairs in their stored order, so a comparison also
    // checks the order. The total is not part of it and is compared separately.
    static std::vector<std::pair<double, int32_t>> Lottery(const drop_lottery_t& lottery) {
        std::vector<std::pair<double, int32_t>> out;
        for (const drop_candidate_t& c : lottery.candidates) out.emplace_back(c.weight, c.id);
        return out;
    }
};

TEST_F(BattleParamsTest, ParametersByIdAndTheirNumbers) {
    WriteData("btParam", Document());
    const tagged_node_t& p = btparam_find(12);
    EXPECT_EQ(btparam_number(p, "usage-rate", -1), 0.25);
    EXPECT_EQ(btparam_number(p, "list", -1), 3);
    EXPECT_EQ(btparam_number(p, "one", -1), -1);
    EXPECT_EQ(btparam_number(p, "str", -1), -1);
    EXPECT_EQ(btparam_number(p, "absent", -1), -1);
    // Ids 0, non-numeric names and members that are not objects are not parameters.
    EXPECT_EQ(btparam_number(btparam_find(0), "life", -1), -1);
    EXPECT_TRUE(btparam_find(7).is_object());
    EXPECT_EQ(btparam_find(7).size(), 0u);
    // Same address, not just equal content: an unknown id and an id whose member is no object both
    // give one shared empty node, so callers get a valid reference without a null check.
    EXPECT_EQ(&btparam_find(99), &btparam_find(7));
}

TEST_F(BattleParamsTest, NumbersAtAnIndex) {
    WriteData("btParam", Document());
    const tagged_node_t& p = btparam_find(12);
    // Stands in for the caller's index choice: it ignores the element count it is handed and
    // returns a fixed position.
    const auto at = [](size_t index) { return [index](size_t) { return index; }; };
    EXPECT_EQ(btparam_number_at(p, "curve", -1, at(0)), 1);
    // The curve is 1, "x", 3, "y". Index 1 lands on "x", and the search goes on to the next
    // number, 3. Index 3 lands on "y" with nothing after it, which gives the default.
    EXPECT_EQ(btparam_number_at(p, "curve", -1, at(1)), 3);
    EXPECT_EQ(btparam_number_at(p, "curve", -1, at(3)), -1);
    EXPECT_EQ(btparam_number_at(p, "curve", -1, at(9)), -1);  // the last element is not a number
    // An index past the end is brought back to the last element: 9 becomes 1 in this array of two,
    // where the 3 stands.
    EXPECT_EQ(btparam_number_at(p, "list", -1, at(9)), 3);
    // A plain number is returned as it is, whatever index the callback would choose.
    EXPECT_EQ(btparam_number_at(p, "usage-rate", -1, at(9)), 0.25);
    size_t seen = 0;
    // The callback is given the full element count, strings included, so it sees 4 here although
    // the curve holds just two numbers.
    btparam_number_at(p, "curve", -1, [&](size_t count) {
        seen = count;
        return size_t{0};
    });
    EXPECT_EQ(seen, 4u);
}

TEST_F(BattleParamsTest, DeliverableLotteries) {
    WriteData("btParam", Document());
    const tagged_node_t& p = btparam_find(12);
    const drop_lottery_t first = btparam_deliverable_lottery(p, 0);
    EXPECT_EQ(Lottery(first), (std::vector<std::pair<double, int32_t>>{{5, 5}, {5, 6}}));
    EXPECT_EQ(first.total, 10);
    // Position 1 is not an object: the next object is used.
    EXPECT_EQ(Lottery(btparam_deliverable_lottery(p, 1)), (std::vector<std::pair<double, int32_t>>{{3, 9}}));
    // A position past the end falls back to the last object, so 5 gives the same lottery as 2
    // would.
    EXPECT_EQ(Lottery(btparam_deliverable_lottery(p, 5)), (std::vector<std::pair<double, int32_t>>{{3, 9}}));
    EXPECT_TRUE(btparam_deliverable_lottery(btparam_find(99), 0).candidates.empty());
    EXPECT_EQ(Lottery(btparam_deliverable_lottery(btparam_find(13), 7)),
              (std::vector<std::pair<double, int32_t>>{{4, 8}}));
}

// The weights of a lottery are member names read as reals: a desktop language that
// writes "1,5" must not cut "2.5" to 2.
TEST_F(BattleParamsTest, LotteryWeightsReadTheSameUnderADecimalCommaLocale) {
    tagged_writer_t root = tagged_writer_t::open_root_object();
    root.put_string("14");
    {
        tagged_writer_t o = root.open_child_object();
        o.put_string("deliverable");
        tagged_writer_t a = o.open_child_array();
        tagged_writer_t first = a.open_child_object();
        first.put_string("2.5");
        first.put_int32(11);
        first.put_string("0.75");
        first.put_int32(12);
    }
    WriteData("btParam", root.close_scope());
    // Switched on after the file is written and before the first lookup, so that reading the
    // document and converting the weight names both run under the comma locale.
    testing_support::DecimalCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.why();
    const drop_lottery_t lottery = btparam_deliverable_lottery(btparam_find(14), 0);
    EXPECT_EQ(Lottery(lottery), (std::vector<std::pair<double, int32_t>>{{2.5, 11}, {0.75, 12}}));
    // 2.5, 0.75 and their sum 3.25 are exact in binary, so a plain equality holds. Names cut at
    // the point would give 2 and 0 instead.
    EXPECT_EQ(lottery.total, 3.25);
}

// The first lookup settles the document, even when there is no file: the empty result is kept and
// a file written later goes unnoticed until a reset. Both game_data_reset and btparam_reset drop
// it.
TEST_F(BattleParamsTest, TheDocumentLoadsOnceUntilReset) {
    EXPECT_EQ(btparam_number(btparam_find(12), "usage-rate", -1), -1);  // no file
    WriteData("btParam", Document());
    EXPECT_EQ(btparam_number(btparam_find(12), "usage-rate", -1), -1);  // still the empty one
    data::game_data_reset();
    EXPECT_EQ(btparam_number(btparam_find(12), "usage-rate", -1), 0.25);
    WriteData("btParam", std::string("garbage"));
    btparam_reset(nullptr);
    // Bytes that cannot be parsed end as an empty document, so the lookup still returns a usable
    // node.
    EXPECT_EQ(btparam_find(12).size(), 0u);
}

// ---- deviltry lists --------------------------------------------------------------------------------------

class DeviltryTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        // File order: 1003, 1001, 1002, 1004.
        WriteTable("btSkill", 88,
                   {
                       RecordBytes(88).i32(0, 1003).i16(6, 20),
                       RecordBytes(88).i32(0, 1001).i16(6, 10),
                       RecordBytes(88).i32(0, 1002).i16(6, 20),
                       RecordBytes(88).i32(0, 1004).i16(6, 5).u8(80, 0x20),
                   });
        WriteTable("btDeviltry", 28,
                   {
                       Deviltry(1001, 1, 0), Deviltry(1002, 1, 0), Deviltry(1003, 5, 7), Deviltry(1004, 1, 0),
                       Deviltry(1005, 1, 0),  // no skill record
                   });
    }
    // Builds a record with the skill id at offset 0, the lowest level that lists it at 6 and the
    // rank at 10.
    static std::string Deviltry(int32_t skill, uint16_t minimum, uint16_t rank) {
        return RecordBytes(28).i32(0, skill).u16(6, minimum).u16(10, rank).i32(12, 1).i32(16, 555);
    }
    // Takes the id from the runtime block rather than from the record, so an id changed through
    // set_skill_id shows up in the result.
    static std::vector<int32_t> Skills(const deviltry_lists_t& lists) {
        std::vector<int32_t> out;
        for (const deviltry_entry_t& e : lists.entries) out.push_back(e.runtime->skill_id());
        return out;
    }
};

TEST_F(DeviltryTest, ListsForALevel) {
    const deviltry_lists_t low = deviltry_lists_for_level(4);
    // Level 4 leaves out 1003, which needs level 5, and 1005 is missing because it has no skill
    // record. The rest follow the order of the skill table, not of the deviltry table.
    EXPECT_EQ(Skills(low), (std::vector<int32_t>{1001, 1002, 1004}));
    EXPECT_EQ(low.highest_value, 20);
    // Skill 1004 with value 5 is listed but gets no step. The steps lie one float above the
    // quotient, so the expected values must be nudged the same way to compare equal.
    EXPECT_EQ(low.steps, (std::map<int32_t, float>{{10, next_float_up(10.0f)}, {20, next_float_up(10.0f)}}));

    const deviltry_lists_t high = deviltry_lists_for_level(5);
    EXPECT_EQ(Skills(high), (std::vector<int32_t>{1003, 1001, 1002, 1004}));
    // Skill 1003, with rank 7, now shares value 20 with 1002, and the step of that value falls
    // from 10 to 10 / 6, about 1.67. The step of value 10 is unchanged.
    EXPECT_EQ(high.steps, (std::map<int32_t, float>{{10, next_float_up(10.0f)},
                                                    {20, next_float_up(static_cast<float>(10.0 / 6.0))}}));
    // These are the values a runtime block starts with before anything has written to it.
    for (const deviltry_entry_t& e : high.entries) {
        EXPECT_EQ(e.runtime->marker(), 0);
        EXPECT_EQ(e.runtime->word(), 0x7fff0000);
        EXPECT_EQ(e.runtime->rate(), 1.0f);
        EXPECT_TRUE(e.flag);
    }
}

TEST_F(DeviltryTest, RuntimeBlocksKeepTheirStateUntilTheTablesReset) {
    deviltry_lists_t lists = deviltry_lists_for_level(5);
    lists.entries[0].runtime->set_rate(2.5f);
    lists.entries[1].runtime->set_skill_id(9999);  // a skill that cannot be found sorts last
    const deviltry_lists_t again = deviltry_lists_for_level(5);
    // The list is built anew but reuses the blocks, so the changed id decides the place: 9999
    // moves behind 1002. It still stays ahead of 1004, whose skill record has 0x20 set at offset
    // 80.
    EXPECT_EQ(Skills(again), (std::vector<int32_t>{1003, 1002, 9999, 1004}));
    EXPECT_EQ(again.entries[0].runtime->rate(), 2.5f);

    // Resetting the tables discards the runtime state too: the replaced id is 1001 again and the
    // rate returns to 1.
    reset_record_tables();
    const deviltry_lists_t fresh = deviltry_lists_for_level(5);
    EXPECT_EQ(Skills(fresh), (std::vector<int32_t>{1003, 1001, 1002, 1004}));
    EXPECT_EQ(fresh.entries[0].runtime->rate(), 1.0f);

    deviltry_lists_holder_t holder;
    // The holder takes ownership of a copy of the lists; a reset without an argument frees it and
    // leaves a null pointer.
    holder.reset(std::make_unique<deviltry_lists_t>(fresh));
    EXPECT_EQ(holder.get()->entries.size(), 4u);
    holder.reset();
    EXPECT_EQ(holder.get(), nullptr);
}

}  // namespace battle_params_test
}  // namespace quenlow::data_testing
