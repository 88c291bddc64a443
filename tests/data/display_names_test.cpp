// Display names of ids and seals, and the record tests.
#include "data/display_names.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "data/bt_text_hooks.h"
#include "tests/data/data_fixture.h"

namespace quenlow::data_testing {
namespace display_names_test {

// Replaces the text lookup with a map that the tests fill, keyed by group, id and variant. A
// lookup without a variant is stored under -1.
class DisplayNamesTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        // The hooks capture this fixture but are global, so TearDown must clear them before the
        // object goes away.
        bt_text_hooks::get_text = [this](int32_t group, int32_t id) { return Text(group, id, -1); };
        bt_text_hooks::get_text_variant = [this](int32_t group, int32_t id, int32_t variant) {
            return Text(group, id, variant);
        };
    }
    void TearDown() override {
        bt_text_hooks::get_text = nullptr;
        bt_text_hooks::get_text_variant = nullptr;
        DataTest::TearDown();
    }
    counted_string_t Text(int32_t group, int32_t id, int32_t variant) const {
        auto it = texts.find({group, id, variant});
        // A text that was not filled in comes back empty, which makes the names fall back to a
        // number.
        return it == texts.end() ? counted_string_t{} : counted_string_t::from_std_string(it->second);
    }
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::string> texts;
};

TEST(HexRing, NineCallsReuseTheFirstBuffer) {
    const char* first = hex_ring_format(1);
    EXPECT_STREQ(first, "0x00000001");
    // Calls 2 to 8 use the other seven buffers, so the first text is still intact. The ninth call
    // writes over it, which means a returned pointer is good for seven further calls.
    for (uint32_t i = 2; i <= 8; ++i) hex_ring_format(i);
    EXPECT_STREQ(first, "0x00000001");
    EXPECT_EQ(hex_ring_format(0xDEADBEEF), first);
    EXPECT_STREQ(first, "0xdeadbeef");
}

TEST_F(DisplayNamesTest, GameIdsShowTheirTextOrTheirNumber) {
    texts[{1, 5, -1}] = "five";
    texts[{1, 0x27000005, -1}] = "whole id";
    // For these top bytes the name is looked up by the low part, 5. An id that starts with 0x27 is
    // looked up whole.
    EXPECT_STREQ(game_id_display_name(0x29000005).c_str(), "five");
    EXPECT_STREQ(game_id_display_name(0x26000005).c_str(), "five");
    EXPECT_STREQ(game_id_display_name(0x2a000005).c_str(), "five");
    EXPECT_STREQ(game_id_display_name(0x27000005).c_str(), "whole id");
    EXPECT_STREQ(game_id_display_name(0x29000006).c_str(), "0x29000006");
    EXPECT_STREQ(game_id_display_name(-1).c_str(), "0xffffffff");
}

TEST_F(DisplayNamesTest, SealNames) {
    for (int32_t id = 312; id <= 324; ++id) {
        for (int32_t variant : {0, 5, 10})
            texts[{0, id, variant}] = std::to_string(id) + "/" + std::to_string(variant);
    }
    // Kind 29 would show this text; without it the name has to be the number.
    texts.erase({0, 320, 10});
    // Kinds 1, 3 and 9 add 311 to find their text in variant 5. Kinds 21 and 23 add 291 and use
    // variant 10, so 23 gives 314/10. Kinds 2 and 22 have fixed names.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "none"},        {1, "312/5"},       {2, "weapon_not_use"},
        {3, "314/5"},       {9, "320/5"},       {19, "313/5"},
        {20, "0x00000014"}, {21, "312/10"},     {22, "protect_not_use"},
        {23, "314/10"},     {29, "0x0000001d"}, {39, "313/10"},
        {41, "324/0"},      {-1, "seal"},       {40, "0x00000028"},
        {-2, "0xfffffffe"},
    };
    for (const auto& [kind, name] : cases) EXPECT_STREQ(seal_name(kind).c_str(), name) << kind;
}

TEST(FlagTests, MaskMatch) {
    struct mask_case {
        uint8_t m, a, b;
        bool match;
    };
    // An empty mask matches whatever flags are set. The first two rows differ by mask bit 0x01
    // alone, which turns a refusal into a match.
    const mask_case cases[] = {
        {0x03, 0x01, 0x00, true}, {0x02, 0x01, 0x00, false}, {0x40, 0x00, 0x00, true},
        {0x00, 0xff, 0xff, true}, {0x01, 0x00, 0x00, true},  {0x21, 0x08, 0x00, true},
        {0x21, 0x00, 0x04, true}, {0x21, 0x01, 0x00, false}, {0x20, 0x04, 0x00, false},
        {0x11, 0x00, 0x02, true}, {0x0a, 0x02, 0x02, true},  {0x0b, 0x00, 0x01, true},
    };
    // The bytes are widened to int for the message, since a stream would print them as characters.
    for (const auto& c : cases)
        EXPECT_EQ(flag_mask_match(c.m, c.a, c.b), c.match) << int(c.m) << " " << int(c.a) << " " << int(c.b);
}

}  // namespace display_names_test
}  // namespace quenlow::data_testing
