// Conversions of tagged values: numbers with their ok flags, booleans, text, binary
// views, the forms with a default, and the text form of a tree.
#include "olib/tagged_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "olib/tagged_value.h"
#include "olib/tagged_writer.h"
#include "tests/support/hex_bytes.h"

namespace quenlow {
namespace tagged_convert_test {

using Bytes = std::vector<uint8_t>;

Bytes Hex(const std::string& text) {
    return testing_support::HexBytes(text);
}

std::string Str(const basic_string_t<char>& s) {
    return std::string(tagged_string_view(s));
}

// The order of the texts is their pool index: the first one is what the tag 0B, index 0, refers
// to.
tagged_pool_ptr Pool(std::initializer_list<const char*> texts) {
    auto pool = std::make_shared<tagged_pool_t>();
    for (const char* t : texts) pool->push_back(basic_string_t<char>::from_cstr(t));
    return pool;
}

// Marks rows whose result must be NaN; those are tested with isnan, as NaN never equals itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- Numbers --------------------------------------------------------------------------

TEST(TaggedConvertTest, NumberReadersAgreeOnEveryKindOfValue) {
    struct Case {
        const char* bytes;
        // Each reader has its own expected value, because one stored number can come out
        // differently in each target type.
        int32_t i32;
        uint32_t u32;
        int64_t i64;
        uint64_t u64;
        double d;  // NaN: expect NaN
        // One flag for all readers: whether a value converts depends on the stored value and not
        // on the target type.
        bool ok;
    };
    constexpr uint64_t kU64Max = std::numeric_limits<uint64_t>::max();
    // In a tag byte the low four bits give the kind and the next three the width class: 0 for no
    // payload, then 1, 2, 4 or 8 bytes, little-endian. So 24 2C 01 is a two-byte signed 0x012C =
    // 300. Integers keep their low bits: 44 05 00 00 00 01 00 00 00 is 2^32 + 5, and the 32-bit
    // readers give 5. Floats are cut toward zero instead, and -3.75 read as uint32_t is -3 wrapped
    // to 4294967293.
    const Case cases[] = {
        {"04", 0, 0, 0, 0, 0, true},
        {"05", 0, 0, 0, 0, 0, true},
        {"06", 0, 0, 0, 0, 0, true},
        {"14 FF", -1, 0xFFFFFFFFu, -1, kU64Max, -1, true},
        {"15 FF", 255, 255, 255, 255, 255, true},
        {"24 2C 01", 300, 300, 300, 300, 300, true},
        {"34 00 00 00 80", INT32_MIN, 0x80000000u, INT32_MIN, 0xFFFFFFFF80000000ull, -2147483648.0, true},
        {"44 05 00 00 00 01 00 00 00", 5, 5, 4294967301ll, 4294967301ull, 4294967301.0, true},
        {"45 FF FF FF FF FF FF FF FF", -1, 0xFFFFFFFFu, -1, kU64Max, 18446744073709551616.0, true},
        {"36 00 00 70 40", 3, 3, 3, 3, 3.75, true},
        {"36 00 00 70 C0", -3, 4294967293u, -3, kU64Max - 2, -3.75, true},
        // Beyond the target: saturated; NaN: 0.
        {"36 EC 78 AD 60", INT32_MAX, 0xFFFFFFFFu, INT64_MAX, kU64Max, static_cast<double>(1e20f), true},
        {"36 EC 78 AD E0", INT32_MIN, 0x80000000u, INT64_MIN, 0x8000000000000000ull,
         static_cast<double>(-1e20f), true},
        {"36 00 00 C0 7F", 0, 0, 0, 0, kNaN, true},
        {"46 9A 99 99 99 99 99 B9 3F", 0, 0, 0, 0, 0.1, true},
        // Payload past the end of the image, unusable width classes.
        {"24 01", 0, 0, 0, 0, 0, false},
        {"44 01 02 03", 0, 0, 0, 0, 0, false},
        {"36 00 00 70", 0, 0, 0, 0, 0, false},
        {"54 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", 0, 0, 0, 0, 0, false},
        {"16 00", 0, 0, 0, 0, 0, false},
        {"26 00 00", 0, 0, 0, 0, 0, false},
        // Strings give the number of their text but never convert.
        {"17 02 31 32", 12, 12, 12, 12, 12, false},
        {"17 08 20 20 2D 34 32 78 79 7A", -42, 4294967254u, -42, kU64Max - 41, -42, false},
        {"17 05 33 2E 35 65 32", 3, 3, 3, 3, 350, false},
        {"17 02 2B 37", 7, 7, 7, 7, 7, false},
        {"17 0B 39 39 39 39 39 39 39 39 39 39 39", INT32_MAX, 0x7FFFFFFFu, 99999999999ll, 99999999999ull,
         99999999999.0, false},
        {"97 01 35", 5, 5, 5, 5, 5, false},  // the close bit changes nothing
        {"07", 0, 0, 0, 0, 0, false},
        {"27 05", 0, 0, 0, 0, 0, false},
        // Not numbers.
        {"01", 0, 0, 0, 0, 0, false},
        {"02", 0, 0, 0, 0, 0, false},
        {"03", 0, 0, 0, 0, 0, false},
        {"08", 0, 0, 0, 0, 0, false},
        {"09", 0, 0, 0, 0, 0, false},
        {"1A 01 05", 0, 0, 0, 0, 0, false},
        {"00", 0, 0, 0, 0, 0, false},
        {"0C", 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        // The trace prints the bytes of the row with any failure, since all rows share the same
        // checks.
        SCOPED_TRACE(c.bytes);
        // Each value alone in a buffer of its own: a read past it is a read past the image.
        const Bytes bytes = Hex(c.bytes);
        const uint8_t* tag = bytes.data();
        // The end is one past the last byte, and the payload must fit before it: 24 01 announces
        // two bytes but has one, so it gives 0 and is not ok.
        const uint8_t* end = bytes.data() + bytes.size();
        const auto i32 = tagged_read_i32(tag, end);
        const auto u32 = tagged_read_u32(tag, end);
        const auto i64 = tagged_read_i64(tag, end);
        const auto u64 = tagged_read_u64(tag, end);
        const auto d = tagged_read_double(tag, end);
        const auto f = tagged_read_float(tag, end);
        EXPECT_EQ(i32.value, c.i32);
        EXPECT_EQ(u32.value, c.u32);
        EXPECT_EQ(i64.value, c.i64);
        EXPECT_EQ(u64.value, c.u64);
        // A NaN row needs its own branch, because EXPECT_EQ would fail even on a correct NaN.
        if (std::isnan(c.d)) {
            EXPECT_TRUE(std::isnan(d.value));
            EXPECT_TRUE(std::isnan(f.value));
        } else {
            EXPECT_EQ(d.value, c.d);
            // The float reader must give the double result rounded to float, so the table needs no
            // column for it.
            EXPECT_EQ(f.value, static_cast<float>(c.d));
        }
        for (bool ok : {i32.ok, u32.ok, i64.ok, u64.ok, d.ok, f.ok}) EXPECT_EQ(ok, c.ok);
    }
}

// A field read where the image goes on past it takes its own bytes only, whatever
// follows; the same value as at the very end of the image. Read by the tag-level
// readers, the node-level readers and, for a string, its view.
TEST(TaggedConvertTest, FieldsReadTheirOwnBytesWhereTheImageGoesOn) {
    struct Case {
        const char* bytes;
        int64_t i64;
        double d;
        // Zero marks a number row; a string row gives the length of its text here.
        size_t text_size;  // strings only
    };
    // Many rows sit at a sign boundary: 14 80 is -128 but 15 80 is 128, so reading with the wrong
    // signedness shows up as well as reading too many bytes.
    const Case cases[] = {
        {"04", 0, 0, 0},
        {"14 80", -128, -128, 0},
        {"15 80", 128, 128, 0},
        {"24 FE 7F", 32766, 32766, 0},
        {"24 00 80", -32768, -32768, 0},
        {"25 00 80", 32768, 32768, 0},
        {"34 FE FF FF 7F", 2147483646, 2147483646, 0},
        {"34 00 00 00 80", INT32_MIN, INT32_MIN, 0},
        {"35 00 00 00 80", 2147483648ll, 2147483648.0, 0},
        {"44 00 00 00 00 00 00 00 80", INT64_MIN, -9223372036854775808.0, 0},
        {"36 00 00 70 C0", -3, -3.75, 0},
        {"46 00 00 00 00 00 00 0E C0", -3, -3.75, 0},
        {"17 02 31 32", 12, 12, 2},
        {"27 03 00 31 32 33", 123, 123, 3},
        {"37 01 00 00 00 37", 7, 7, 1},
    };
    for (const Case& c : cases) {
        // Nine bytes of FF are more than the widest field of eight. A reader that took a wider
        // field and did not mask it would pick them up, while the empty text leaves just the
        // closing 80 behind the value.
        for (const char* after : {"", "FF FF FF FF FF FF FF FF FF"}) {
            SCOPED_TRACE(std::string(c.bytes) + " then " + after);
            // [value], then what follows in the image.
            const Bytes bytes = Hex(std::string("08 ") + c.bytes + " 80 " + after);
            // Skips the 08 that opens the root array, so that the tag-level readers start at the
            // value itself.
            const uint8_t* tag = bytes.data() + 1;
            const uint8_t* end = bytes.data() + bytes.size();
            EXPECT_EQ(tagged_read_i64(tag, end).value, c.i64);
            EXPECT_EQ(tagged_read_double(tag, end).value, c.d);
            tagged_node_t root;
            const uint8_t* cursor = bytes.data();
            tagged_parse(root, cursor, end, false);
            // The one child must exist before the next line takes a reference to it.
            ASSERT_EQ(root.size(), 1u);
            const tagged_node_t& value = *root.at(0);
            if (c.text_size != 0) {
                tagged_text_buffer_t buffer;
                const auto text = tagged_text_view(value.tag(), value.end(), nullptr, buffer);
                EXPECT_TRUE(text.ok);
                EXPECT_EQ(text.value.size(), c.text_size);
                // The node-level number checks below are for number rows; a string was already
                // read as a number by the tag-level readers above.
                continue;
            }
            EXPECT_EQ(tagged_get_int64(value).value, c.i64);
            EXPECT_EQ(tagged_get_double(value).value, c.d);
            // A negative value has no equal uint64_t to compare with, so the unsigned reader is
            // checked from 0 up.
            if (c.i64 >= 0) {
                EXPECT_EQ(tagged_get_uint64(value).value, static_cast<uint64_t>(c.i64));
            }
        }
    }
}

TEST(TaggedConvertTest, ReadersRefuseANullOrOutOfRangeTag) {
    // 14 05 is a valid one-byte integer, so each refusal below comes from the pointers and not
    // from the bytes.
    const Bytes bytes = Hex("14 05");
    EXPECT_FALSE(tagged_read_i32(nullptr, bytes.data() + 2).ok);
    // A tag equal to the end lies outside the image, because the end is one past the last byte.
    EXPECT_FALSE(tagged_read_i32(bytes.data() + 2, bytes.data() + 2).ok);
    // Here the image is empty although bytes exist behind the tag; the end alone decides what may
    // be read.
    EXPECT_FALSE(tagged_read_u64(bytes.data(), bytes.data()).ok);
    EXPECT_FALSE(tagged_to_bool(nullptr, nullptr).ok);
    EXPECT_FALSE(tagged_binary_view(bytes.data() + 2, bytes.data() + 2).ok);
}

TEST(TaggedConvertTest, PooledStringsReadTheirTextFromThePool) {
    const auto pool = Pool({"12", "x"});
    struct Case {
        const char* bytes;
        const tagged_pool_t* pool;
        int32_t value;
        std::string text;
        bool text_ok;
    };
    // The pool holds two texts, so index 1 is the last usable one and 1B 02 fails. An eight-byte
    // index is refused even when all its bytes are 0. The text "x" has no digits and reads as the
    // number 0.
    const Case cases[] = {
        {"0B", pool.get(), 12, "12", true},
        {"1B 01", pool.get(), 0, "x", true},
        {"1B 02", pool.get(), 0, "", false},
        {"0B", nullptr, 0, "", false},
        {"1B", pool.get(), 12, "12", true},  // index field past the end reads as index 0
        {"4B 00 00 00 00 00 00 00 00", pool.get(), 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Bytes bytes = Hex(c.bytes);
        const auto n = tagged_read_i32(bytes.data(), bytes.data() + bytes.size(), c.pool);
        EXPECT_EQ(n.value, c.value);
        // As with inline strings, a pooled text gives its number but never counts as a conversion.
        EXPECT_FALSE(n.ok);
        const auto t = tagged_to_text(bytes.data(), bytes.data() + bytes.size(), c.pool);
        EXPECT_EQ(Str(t.value), c.text);
        EXPECT_EQ(t.ok, c.text_ok);
    }
    // The text shares the pool's string rather than copying it.
    const Bytes zero = Hex("0B");
    // Equal addresses prove the sharing, where equal contents would not. The temporary result
    // lives until the end of the whole expression, so its pointer is still valid during the
    // comparison.
    EXPECT_EQ(tagged_to_text(zero.data(), zero.data() + 1, pool.get()).value.c_str(), (*pool)[0].c_str());
}

// ---- Booleans, binaries, text --------------------------------------------------------

TEST(TaggedConvertTest, BooleansFollowTheirTable) {
    struct Case {
        const char* bytes;
        bool value;
        bool ok;
    };
    // The value can be true while ok is false, so a caller must check both. All eight bytes of an
    // integer count: 2^32 is true although its low half is 0. Both zeros are false and NaN is
    // true, as in a C++ comparison with 0. 1A 00 is true with an explicit length of 0, while 0A is
    // false.
    const Case cases[] = {
        {"03", true, true},
        {"02", false, true},
        {"01", false, false},
        {"04", false, true},
        {"14 00", false, true},
        {"15 02", true, true},
        {"44 00 00 00 00 01 00 00 00", true, true},
        {"24 01", false, false},
        {"74 00", false, false},
        {"06", false, true},
        {"36 00 00 00 00", false, true},
        {"36 00 00 00 80", false, true},  // -0.0
        {"36 00 00 C0 7F", true, true},   // NaN
        {"46 00 00 00 00 00 00 F0 3F", true, true},
        {"36 00 00", false, false},
        {"16 01", false, false},
        {"17 01 41", true, false},
        {"07", false, false},
        {"1A 00", true, false},
        {"0A", false, false},
        {"0B", true, false},
        {"08", false, false},
        {"09", false, false},
        {"00", false, false},
        {"0D", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Bytes bytes = Hex(c.bytes);
        const auto r = tagged_to_bool(bytes.data(), bytes.data() + bytes.size());
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.ok, c.ok);
    }
}

TEST(TaggedConvertTest, BinaryViewsStayInsideTheImage) {
    struct Case {
        const char* bytes;
        bool ok;
        size_t offset;  // of the first byte
        size_t size;
    };
    // The offset is the tag plus the length field: 1 for 0A, 2 for 1A, 3 for 2A and 9 for 4A.
    // Bytes after the announced length stay outside the view, as the extra 64 shows. A length
    // larger than what is left refuses the whole value and does not shorten it.
    const Case cases[] = {
        {"0A", true, 1, 0},
        {"1A 03 61 62 63", true, 2, 3},
        {"1A 03 61 62 63 64", true, 2, 3},
        {"2A 02 00 61 62", true, 3, 2},
        {"4A 02 00 00 00 01 00 00 00 61 62", true, 9, 2},  // an 8-byte length gives its low half
        {"1A 04 61 62 63", false, 0, 0},
        {"3A FF FF FF FF 61", false, 0, 0},
        {"2A 01", false, 0, 0},
        {"5A 00", false, 0, 0},
        {"17 01 61", false, 0, 0},
        {"14 01", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Bytes bytes = Hex(c.bytes);
        const tagged_bytes_t view = tagged_binary_view(bytes.data(), bytes.data() + bytes.size());
        EXPECT_EQ(view.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(view.begin, bytes.data() + c.offset);
            // The sizes can be 0: 0A gives a valid empty view whose begin is one past the tag.
            EXPECT_EQ(view.size(), c.size);
        } else {
            // A refused view has null ends as well, which sets it apart from an empty one that is
            // ok.
            EXPECT_EQ(view.begin, nullptr);
            EXPECT_EQ(view.end, nullptr);
        }
    }
}

TEST(TaggedConvertTest, TextOfEachKindOfValue) {
    struct Case {
        const char* bytes;
        const char* text;
        bool ok;
    };
    // A failed conversion can still carry text: a cut-off number gives "0", and containers and
    // binaries give a placeholder, so an empty text is no test for failure. Floating-point numbers
    // keep six significant digits, so 1234567 becomes "1.23457e+06" and 0.1 stays "0.1".
    const Case cases[] = {
        {"01", "null", true},
        {"02", "false", true},
        {"03", "true", true},
        {"04", "0", true},
        {"14 FF", "-1", true},
        {"34 00 00 00 80", "-2147483648", true},
        {"44 FF FF FF FF FF FF FF 7F", "9223372036854775807", true},
        {"44 00 00 00 00 00 00 00 80", "-9223372036854775808", true},
        {"15 FF", "255", true},
        {"35 FF FF FF FF", "4294967295", true},
        {"45 FF FF FF FF FF FF FF FF", "18446744073709551615", true},
        {"24 01", "0", false},
        {"06", "0", true},
        {"36 00 00 60 40", "3.5", true},
        {"46 9A 99 99 99 99 99 B9 3F", "0.1", true},
        {"46 40 8C B5 78 1D AF 15 44", "1e+20", true},
        {"46 00 00 00 00 87 D6 32 41", "1.23457e+06", true},
        {"36 00 00", "0", false},
        {"16 00", "", false},
        {"07", "", true},
        {"17 03 61 62 63", "abc", true},
        {"27 05 00 61", "", false},
        {"27 05", "", false},
        {"77 00", "", false},
        {"08", "(array?)", false},
        {"99", "(object?)", false},
        {"1A 03 01 02 03", "binary(size:3)", false},
        {"0A", "binary(size:0)", false},
        {"0B", "", false},  // no pool
        {"00", "unknown", false},
        {"0E", "unknown", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Bytes bytes = Hex(c.bytes);
        const auto r = tagged_to_text(bytes.data(), bytes.data() + bytes.size(), nullptr);
        EXPECT_EQ(Str(r.value), c.text);
        EXPECT_EQ(r.ok, c.ok);
    }
    // A null tag is not ok; the text that comes with it is left unchecked.
    const auto none = tagged_to_text(nullptr, nullptr, nullptr);
    EXPECT_FALSE(none.ok);
}

// ---- Node-level readers and defaults ------------------------------------------------

class TaggedNodeReadersTest : public ::testing::Test {
protected:
    // [7, "12", 2.5, 0x1_0000_0000 unsigned, -1, blob "ab", [], {}]
    const Bytes bytes_ = Hex(
        "08 14 07 17 02 31 32 36 00 00 20 40 45 00 00 00 00 01 00 00 00 14 FF 1A 02 61 62 08 80 09 80 80");
    // Declared after bytes_, so it is destroyed first and the image outlives any node that still
    // points into it.
    tagged_node_t root_;

    void SetUp() override {
        const uint8_t* cursor = bytes_.data();
        tagged_parse(root_, cursor, bytes_.data() + bytes_.size(), false);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use at(0)
        // to at(7) without checking the size.
        ASSERT_EQ(root_.size(), 8u);
    }
    const tagged_node_t& at(size_t i) const { return *root_.at(i); }
};

TEST_F(TaggedNodeReadersTest, ValuesWithOkFlags) {
    EXPECT_EQ(tagged_to_int(at(0)).value, 7);
    EXPECT_TRUE(tagged_to_int(at(0)).ok);
    // 2^32 needs more than 32 bits, so a reader that went through int32_t would give 0 here.
    EXPECT_EQ(tagged_get_int64(at(3)).value, 1ll << 32);
    // The stored -1 wraps to the largest uint64_t, in the same way as with the tag-level reader.
    EXPECT_EQ(tagged_get_uint64(at(4)).value, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(tagged_get_double(at(2)).value, 2.5);
    EXPECT_EQ(Str(tagged_to_string(at(1)).value), "12");
    EXPECT_TRUE(tagged_to_string(at(1)).ok);
    // The conversion works one way: a number has a text that is ok, but the text "12" is not
    // accepted as a number.
    EXPECT_EQ(Str(tagged_to_string(at(0)).value), "7");
    const tagged_bytes_t blob = tagged_get_binary(at(5));
    // The pointers are null when the view is refused, so this must stop the test before a string
    // is built from them.
    ASSERT_TRUE(blob.ok);
    EXPECT_EQ(std::string(blob.begin, blob.end), "ab");

    // Containers and the empty node are never values.
    const tagged_node_t empty;
    // The root shows that a filled container is no value either, next to the empty array, the
    // empty object and a node that was never parsed.
    const tagged_node_t* not_values[] = {&at(6), &at(7), &root_, &empty};
    for (const tagged_node_t* node : not_values) {
        EXPECT_FALSE(tagged_to_int(*node).ok);
        EXPECT_FALSE(tagged_get_int64(*node).ok);
        EXPECT_FALSE(tagged_get_uint64(*node).ok);
        EXPECT_FALSE(tagged_get_double(*node).ok);
        EXPECT_FALSE(tagged_to_bool(*node).ok);
        const auto text = tagged_to_string(*node);
        EXPECT_FALSE(text.ok);
        // At node level a container gives an empty text, unlike tagged_to_text, which returns
        // "(array?)" or "(object?)" for the bare tag.
        EXPECT_TRUE(text.value.empty());
        EXPECT_FALSE(tagged_get_binary(*node).ok);
    }
}

// The default replaces the value whenever ok is false, so the number found in a string, 12 here,
// is dropped in favour of 9.
TEST_F(TaggedNodeReadersTest, DefaultsTakeThePlaceOfFailedConversions) {
    EXPECT_EQ(tagged_to_int_or(at(0), 9), 7);
    EXPECT_EQ(tagged_to_int_or(at(1), 9), 9);  // a string is not a number
    EXPECT_EQ(tagged_to_int_or(at(6), 9), 9);
    EXPECT_EQ(tagged_to_int_or(&at(0), 9), 7);
    // The cast selects the overload that takes a node pointer; a null node gives the default and
    // is not dereferenced.
    EXPECT_EQ(tagged_to_int_or(static_cast<const tagged_node_t*>(nullptr), 9), 9);
    // -1 converts to uint32_t by wrapping and counts as ok, so the default 1 is not used.
    EXPECT_EQ(tagged_to_uint_or(at(4), 1), 0xFFFFFFFFu);
    EXPECT_EQ(tagged_to_uint_or(at(1), 1), 1u);
    EXPECT_EQ(tagged_to_uint_or(static_cast<const tagged_node_t*>(nullptr), 1), 1u);
    EXPECT_EQ(tagged_to_double(at(2), -1.0), 2.5);
    EXPECT_EQ(tagged_to_double(at(5), -1.0), -1.0);
    // An integer is a number for the floating-point readers too, so 7 becomes 7.0f.
    EXPECT_EQ(tagged_to_float(at(0), -1.0f), 7.0f);
    EXPECT_EQ(tagged_to_float(at(7), -1.0f), -1.0f);

    EXPECT_EQ(Str(tagged_to_string_or(at(1), basic_string_t<char>::from_cstr("d"))), "12");
    EXPECT_EQ(Str(tagged_to_string_or(at(6), basic_string_t<char>::from_cstr("d"))), "d");
    EXPECT_EQ(Str(tagged_to_string_or(at(5), basic_string_t<char>::from_cstr("d"))), "d");  // binary: not ok
}

// ---- Text form of a tree --------------------------------------------------------------

TEST(TaggedPrintTest, PrintsTheWorkedExampleOnOneLine) {
    // In an object each value follows its key, which is an ordinary string: 17 02 68 70 is "hp"
    // and 14 78 is 120. In the list, 14 FE is -2 and 36 00 00 60 40 is 3.5. The two 80 bytes at
    // the end close first the list and then the object.
    const Bytes bytes =
        Hex("09 17 02 68 70 14 78 17 04 6E 61 6D 65 17 03 52 69 61 17 02 6F 6B 03"
            " 17 04 6C 69 73 74 08 14 01 14 FE 36 00 00 60 40 80 80");
    tagged_node_t root;
    const uint8_t* cursor = bytes.data();
    tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
    // Members are printed in the order of the image, with no blanks between them.
    EXPECT_EQ(tagged_print_text(root), R"({"hp":120,"name":"Ria","ok":true,"list":[1,-2,3.5]})");
}

TEST(TaggedPrintTest, PrintsEveryKindOfValue) {
    // The strings are written in pooled form, so the printed text also shows that parsing finds
    // their contents again.
    auto writer = tagged_writer_t::open_root_array(tagged_strings_t::pooled);
    writer.put_null();
    writer.put_bool(false);
    writer.put_bool(true);
    writer.put_int32(-5);
    // -(2^40) does not fit in 32 bits, so the full 64-bit value has to survive writing, parsing
    // and printing.
    writer.put_int64(-(1ll << 40));
    writer.put_unsigned(std::numeric_limits<uint64_t>::max());
    writer.put_double(0.1);
    writer.put_double(1e300);
    writer.put_string(std::string_view("a\"b"));  // no escaping
    writer.put_string("p");
    const uint8_t blob[3] = {1, 2, 3};
    writer.put_binary(blob, blob + 3);
    // The returned child writer is dropped at once, and its destructor closes the scope. That
    // leaves an empty object, and the next line does the same for an array.
    writer.open_child_object();
    writer.open_child_array();
    {
        // The block ends the life of this writer, and so closes the object, before the root is
        // closed below.
        auto object = writer.open_child_object();
        // In an object the first string put is a key and what follows is its value, here an array
        // that is closed at the end of its own statement.
        object.put_string("k");
        object.open_child_array().put_int32(1);
    }
    // Closing the root returns the finished image, so everything has to be written and all
    // children closed by this point.
    const Bytes bytes = writer.close_scope();
    tagged_node_t root;
    const uint8_t* cursor = bytes.data();
    tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
    EXPECT_EQ(
        tagged_print_text(root),
        R"([null,false,true,-5,-1099511627776,18446744073709551615,0.1,1e+300,"a"b","p",(binary:3),{},[],{"k":[1]}])");
}

TEST(TaggedPrintTest, ScalarViewsOfOddTagsAndTheEmptyNode) {
    const Bytes bytes = Hex("00 0C 08 09 24 01");
    const uint8_t* end = bytes.data() + bytes.size();
    struct Case {
        size_t offset;
        const char* text;
    };
    // The offsets pick single tags out of one buffer. Offset 4 is a two-byte integer with one byte
    // left, which prints as "0"; offset 6 equals the end and has no tag to read.
    const Case cases[] = {{0, "(unknown)"}, {1, "(error)"}, {2, "(array?)"},
                          {3, "(object?)"}, {4, "0"},       {6, "(unknown)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // view() wraps a tag without parsing what follows, so the 08 has no children to print and
        // shows as "(array?)" and not as "[]".
        EXPECT_EQ(tagged_print_text(tagged_node_t::view(bytes.data() + c.offset, end, nullptr)), c.text);
    }
    // A node that refers to nothing prints as "(empty)", apart from "(unknown)" for a tag that
    // cannot be read.
    EXPECT_EQ(tagged_print_text(tagged_node_t()), "(empty)");
}

}  // namespace tagged_convert_test
}  // namespace quenlow
