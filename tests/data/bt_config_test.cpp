// The battle configuration: typed values by id, defaults, layout markers, reload.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "data/btConfig.h"
#include "olib/tagged_writer.h"
#include "tests/data/data_fixture.h"

namespace quenlow::data_testing {
namespace bt_config_test {

// A configuration document of `count` values: markers where they belong, the
// integer id everywhere else, except where `special` writes the value itself.
std::vector<uint8_t> ConfigDocument(
    uint32_t count, const std::map<uint32_t, std::function<void(tagged_writer_t&)>>& special = {}) {
    // The position in the array is the id, so a callback in `special` must write exactly one
    // element. Writing none or two would shift the ids after it, markers included.
    tagged_writer_t root = tagged_writer_t::open_root_array();
    for (uint32_t id = 0; id < count; ++id) {
        // Looked up before the markers, so that a test can replace a marker as well, as is done
        // for ids 70 and 84.
        if (auto it = special.find(id); it != special.end()) {
            it->second(root);
        } else if (std::find(std::begin(config_marker_ids), std::end(config_marker_ids), id) !=
                   std::end(config_marker_ids)) {
            root.put_uint32(kConfigMarker);
        } else {
            root.put_int32(static_cast<int32_t>(id));
        }
    }
    return root.close_scope();
}

// The number as an 8-byte real, even when it is integral (the writer would make it
// an integer).
void PutRealDouble(tagged_writer_t& w, double value) {
    // The bit pattern is copied unchanged and written after the tag as two 32-bit halves, the low
    // half first.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    w.put_tag(kTaggedFloat, 4);
    w.put_payload(3, static_cast<uint32_t>(bits));
    w.put_payload(3, static_cast<uint32_t>(bits >> 32));
}

class ConfigTest : public DataTest {};

TEST_F(ConfigTest, ValuesKeepTheirTypesAndPositions) {
    // Ids 0 to 8 cover one kind of element after another; the other positions hold their own id or
    // a marker.
    WriteData("btConfig", ConfigDocument(220, {
                                                  {0, [](auto& w) { w.put_int32(20); }},
                                                  {1, [](auto& w) { w.put_double(0.5); }},
                                                  {2, [](auto& w) { w.put_double(0.1); }},
                                                  {3, [](auto& w) { w.put_bool(true); }},
                                                  {4, [](auto& w) { w.put_string("x"); }},
                                                  {5, [](auto& w) { w.put_uint32(0xFFFFFFFFu); }},
                                                  {6, [](auto& w) { w.put_int32(-3); }},
                                                  {7, [](auto& w) { w.put_double(2.9); }},
                                                  {8, [](auto& w) { w.put_null(); }},
                                              }));
    EXPECT_EQ(config_table_get_int(0, 15), 20);
    ASSERT_NE(btConfig.find(1), nullptr);
    EXPECT_EQ(btConfig.find(1)->kind(), any::CAny::kFloat);
    EXPECT_EQ(config_table_get_double(1, 0.0), 0.5);
    // A float holds 0.5 exactly, so that value is stored as one. 0.1 would lose digits that way
    // and is stored as a boxed double instead, which is why the next comparison can ask for
    // equality.
    EXPECT_TRUE(btConfig.find(2)->IsBoxedDouble());
    EXPECT_EQ(config_table_get_double(2, 0.0), 0.1);  // exactly
    EXPECT_EQ(config_table_get_int(3, 0), 1);
    EXPECT_EQ(config_table_get_double(3, 0.0), 1.0);
    // An unsupported element keeps its place and gives the caller's default.
    EXPECT_TRUE(btConfig.find(4)->IsNull());
    EXPECT_EQ(config_table_get_int(4, 77), 77);
    EXPECT_TRUE(log.contains("data\\btConfig("));
    EXPECT_TRUE(log.contains("): error: unknown config type. 4:\"x\"\r\n"));
    EXPECT_TRUE(log.contains("): error: unknown config type. 8:null\r\n"));
    EXPECT_EQ(btConfig.find(5)->kind(), any::CAny::kUInt64);
    // The entry keeps the unsigned value 4294967295; read as a 32-bit int, the same bits give -1.
    EXPECT_EQ(config_table_get_int(5, 0), -1);
    EXPECT_EQ(btConfig.find(6)->kind(), any::CAny::kInt64);
    EXPECT_EQ(config_table_get_double(6, 0.0), -3.0);
    // The fraction is cut off, not rounded: 2.9 becomes 2.
    EXPECT_EQ(config_table_get_int(7, 0), 2);
    EXPECT_EQ(config_table_get_int(219, 0), 219);
    EXPECT_EQ(btConfig.find(220), nullptr);  // the number of values is no id
    EXPECT_EQ(config_table_get_int(220, 9), 9);
    EXPECT_EQ(config_table_get_double(220, 9.5), 9.5);
    // With 220 values the last marker, at id 214, is inside the file, so no marker is reported.
    EXPECT_EQ(log.count("mismatch config id."), 0u);
}

TEST_F(ConfigTest, MarkersThatMovedOrChangedTypeAreReported) {
    WriteData("btConfig",
              ConfigDocument(210, {
                                      {70, [](auto& w) { PutRealDouble(w, 4276862703.0); }},
                                      {84, [](auto& w) { w.put_int32(static_cast<int32_t>(kConfigMarker)); }},
                                  }));
    // Loads the file and checks the markers without reading a value.
    btConfig.ensure();
    // A real number at a marker position fails the check, and the message shows it with six
    // significant digits.
    EXPECT_TRUE(log.contains("): error: mismatch config id. #70 checker0 is 4.27686e+09\r\n"));
    EXPECT_FALSE(log.contains("#84"));  // a signed integer with the marker's bits passes
    // Ids 214 and up are not in a file of 210 values.
    EXPECT_TRUE(log.contains("): error: mismatch config id. #214 checker15\r\n"));
    // One report for the real at 70 and one for the marker that lies beyond the end; the markers
    // in between are in place.
    EXPECT_EQ(log.count("mismatch config id."), 2u);
}

TEST_F(ConfigTest, AMissingFileGivesEveryCallerItsDefault) {
    EXPECT_EQ(config_table_get_int(0, 15), 15);
    EXPECT_EQ(config_table_get_int(1, 50), 50);
    EXPECT_EQ(config_table_get_int(5, 100), 100);
    EXPECT_EQ(config_table_get_int(7, 99), 99);
    EXPECT_EQ(config_table_get_double(11, 1.0), 1.0);
    EXPECT_TRUE(log.contains("deserialize. not array \"btConfig\""));
    // Without a file all 16 markers are absent. The five lookups above report them once, not five
    // times, because the failed load counts as done.
    EXPECT_EQ(log.count("mismatch config id. #"), 16u);
    EXPECT_TRUE(btConfig.loaded());
}

TEST_F(ConfigTest, AResetLoadsTheFileAgain) {
    WriteData("btConfig", ConfigDocument(220, {{9, [](auto& w) { w.put_int32(50); }}}));
    EXPECT_EQ(config_table_get_int(9, 99), 50);
    WriteData("btConfig", ConfigDocument(220, {{9, [](auto& w) { w.put_int32(60); }}}));
    // The values in memory stay in use although the file has changed; the reset below makes the
    // next lookup read it again.
    EXPECT_EQ(config_table_get_int(9, 99), 50);
    btConfig.reset();
    EXPECT_EQ(config_table_get_int(9, 99), 60);
}

}  // namespace bt_config_test
}  // namespace quenlow::data_testing
