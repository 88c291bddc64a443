// The battle texts: loading btText, the lookups, and filling message templates.
#include "battle/system/battle_texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "battle/logic/services.h"
#include "battle/logic/texts.h"
#include "data/bt_text_hooks.h"
#include "olib/text_convert.h"
#include "tests/battle/bt_text_fixture.h"

namespace quenlow::battle_testing {
namespace battle_texts_test {

using battle::bt_text_message_t;
using battle::get_bt_text;
using battle::get_bt_text_variant;

std::string text_of(const counted_string_t& s) {
    return s.c_str();
}

// Group and id keys are strings that loading turns into numbers. A lone string acts as a list of
// one, so index 1 of id 12 is already past its end. A null entry, an index past the end, a value
// of the wrong type and an absent group all read as the empty text.
TEST_F(BtTextTest, DocumentGivesTextsVariantsAndWarnings) {
    tagged_writer_t root = tagged_writer_t::open_root_object();
    root.put_string("2");
    {
        // The block ends g, and so this group's object, before root is written to again; the array
        // a is ended the same way before g goes on.
        tagged_writer_t g = root.open_child_object();
        g.put_string("11");
        {
            tagged_writer_t a = g.open_child_array();
            a.put_string("first");
            a.put_string("second");
            a.put_null();
        }
        g.put_string(" 12");  // atoi skips the blank
        g.put_string("plain");
        g.put_string("13");
        g.put_int32(7);
        g.put_string("99999999999");  // held in range, not overflowed
        g.put_string("far");
    }
    // A number where a group object belongs gives the second warning below, and the entries of
    // group 2 must still load.
    root.put_string("3");
    root.put_int32(5);
    WriteBtText(root.close_scope());

    struct case_t {
        int32_t group, id, index;
        const char* text;
    } cases[] = {
        {2, 11, 0, "first"}, {2, 11, 1, "second"}, {2, 11, 2, ""},
        {2, 11, 3, ""},      {2, 12, 0, "plain"},  {2, 12, 1, ""},
        {2, 13, 0, ""},      {1, 11, 0, ""},       {2, INT32_MAX, 0, "far"},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(text_of(get_bt_text_variant(c.group, c.id, c.index)), c.text) << c.group << "/" << c.id;
    EXPECT_TRUE(log.contains("battle\\btText(114): warning: btText unknown value type. 13"));
    EXPECT_TRUE(log.contains("battle\\btText(118): warning: btText unknown group type."));
}

TEST_F(BtTextTest, MissingOrBadDocumentLeavesEmptyTextsUntilTheReset) {
    EXPECT_EQ(text_of(get_bt_text(2, 1)), "");
    EXPECT_TRUE(log.contains("battle\\btText(125): warning: btText load error."));
    // No retry until the reset: a document written now is not seen.
    sandbox.WriteFile("program/data/btText.dat", "");
    const auto doc = Document({{2, {{1, "now"}}}});
    // Written straight into the sandbox, because WriteBtText would also reset the table and hide
    // that a failed load is kept.
    sandbox.WriteFile("program/data/btText.dat", std::string(doc.begin(), doc.end()));
    EXPECT_EQ(text_of(get_bt_text(2, 1)), "");
    battle::reset_bt_text();
    EXPECT_EQ(text_of(get_bt_text(2, 1)), "now");

    // A well-formed document with the wrong root. WriteBtText drops the table that held "now", so
    // the empty text below comes from this document.
    tagged_writer_t array = tagged_writer_t::open_root_array();
    array.put_int32(1);
    WriteBtText(array.close_scope());
    EXPECT_EQ(text_of(get_bt_text(2, 1)), "");
    EXPECT_TRUE(log.contains("battle\\btText(122): warning: btText unknown root type."));
}

TEST_F(BtTextTest, FillsGiveTheLineWithColoursItemOrderAndNoMarkUp) {
    const std::string aa = "\x83\x41";  // a katakana letter in Shift-JIS
    WriteBtText(Document({
        {1,
         {{1, "Slime"},
          {0x02000001, "Herb"},
          {0x03000002, "Stone"},
          {0x01000003, "Pit"},
          {0x10000004, "Fire"},
          {0x12000005, "Ice"},
          {0x21000006, "Odd"},
          {7, aa}}},
        {2,
         {{1, "<unit> found <item>, <item> and <item2>."},
          {2, "<trap> <skill> <skill> <num> [<col>] <str>"},
          {3, "<wAbc>|<wX>|<w>|<d>|<s1>|<i12>|<d12>|<item>"}}},
    }));
    using fill_t = std::function<void(bt_text_message_t&)>;
    // The top byte of a name id picks the tag and the colour: 0x00 fills unit without colour, 0x01
    // trap in 40ff40, 0x02 and 0x03 item in ffff40, 0x10 and 0x12 skill in ff80ff, and 0x21 fills
    // nothing.
    struct case_t {
        int32_t id;
        fill_t fill;
        std::string line;
    } cases[] = {
        {1,
         [](bt_text_message_t& m) {
             // Herb is the first item and fills both item tags, Stone is the second and fills
             // item2; the third item has no tag in this template and leaves no trace.
             m.fill_name(1).fill_name(0x02000001).fill_name(0x03000002).fill_name(0x02000001);
         },
         "Slime found [ffff40]Herb[], [ffff40]Herb[] and [ffff40]Stone[]."},
        {2,
         [](bt_text_message_t& m) {
             // An empty text still counts as a fill: kinds 7 and 6 replace col and str with
             // nothing, where an unfilled tag would stay in the line.
             m.fill_name(0x01000003)
                 .fill_name(0x12000005)
                 .fill_number(-12)
                 .fill(7, L"", nullptr)
                 .fill(6, L"", nullptr);
         },
         "[40ff40]Pit[] [ff80ff]Ice[] [ff80ff]Ice[] -12 [] "},
        {2, [](bt_text_message_t& m) { m.fill_name(0x21000006).fill(8, L"x", nullptr); },
         "<trap> <skill> <skill> <num> [<col>] <str>"},
        {2,
         [&](bt_text_message_t& m) {
             // Mixes a narrow and a wide fill in one message; the Shift-JIS bytes must come back
             // from to_narrow unchanged.
             battle::logic::fill_skill_name(m, 0x10000004);
             m.fill(6, aa.c_str(), nullptr);
             m.fill(7, L"c", nullptr);
         },
         "<trap> [ff80ff]Fire[] [ff80ff]Fire[] <num> [c] " + aa},
        {3, [](bt_text_message_t& m) { m.fill(0, L"u", L"[80ffff]"); }, "Abc|X||||<i12>|<d12>|<item>"},
    };
    for (const case_t& c : cases) {
        // Each case needs a new message, since fills change it. In template 3, wAbc and wX leave
        // what follows the w, the tags w, d and s1 vanish, and i12, d12 and item stay as written.
        bt_text_message_t m = battle::get_bt_plain_text(c.id);
        c.fill(m);
        EXPECT_EQ(text_of(m.to_narrow()), c.line) << c.id;
    }
    // The installed services build the same messages.
    battle::install_battle_texts();
    auto message = battle::logic::plain_text(2);
    ASSERT_NE(message, nullptr);
    // Template 2 has no unit tag, so kind 0 shows nothing; kind 4 is the trap tag and takes the
    // colour given here.
    message->fill(0, "u", "[80ffff]").fill_text(4, counted_string_t::from_cstr(aa.c_str()), "[40ff40]");
    EXPECT_EQ(battle::logic::narrow_text(*message),
              "[40ff40]" + aa + "[] <skill> <skill> <num> [<col>] <str>");
    EXPECT_EQ(text_of(bt_text_hooks::get_text(1, 7)), aa);
    bt_text_hooks::get_text = nullptr;
    bt_text_hooks::get_text_variant = nullptr;
    battle::logic::logic_services().plain_text = nullptr;
}

}  // namespace battle_texts_test
}  // namespace quenlow::battle_testing
