// Writing tagged documents: exact bytes for each value and width class, closes, the
// string pool, and round trips through the parser.
#include "olib/tagged_writer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "olib/tagged_convert.h"
#include "olib/tagged_value.h"
#include "tests/support/hex_bytes.h"

namespace quenlow {
namespace tagged_writer_test {

using Bytes = std::vector<uint8_t>;

Bytes Hex(const std::string& text) { return testing_support::HexBytes(text); }

// The bytes `write` puts into a root array, without the array's tag and close.
Bytes Body(const std::function<void(tagged_writer_t&)>& write) {
    // Opened without a strings argument, the writer keeps strings inline. A pooled root would put
    // its string list in front of the 08 tag, and the front check below would fail.
    auto writer = tagged_writer_t::open_root_array();
    write(writer);
    const Bytes bytes = writer.close_scope();
    EXPECT_GE(bytes.size(), 2u);
    // EXPECT_GE records a failure but lets the function run on, so this return keeps front(),
    // back() and the trimmed range off a vector that is too short. Callers then compare against an
    // empty result.
    if (bytes.size() < 2) return {};
    EXPECT_EQ(bytes.front(), 0x08);
    EXPECT_EQ(bytes.back(), 0x80);
    return Bytes(bytes.begin() + 1, bytes.end() - 1);
}

tagged_node_t Parse(const Bytes& bytes) {
    // The parser moves `cursor` forward as it reads. Comparing it with the end afterwards proves
    // that the whole buffer was one document, with no bytes left over.
    tagged_node_t root;
    const uint8_t* cursor = bytes.data();
    tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
    return root;
}

// Writes a parsed value back as the engine's writers would have written it.
void WriteBack(tagged_writer_t& writer, const tagged_node_t& node) {
    // array() and object() double as type tests, giving null for another kind of node. The child
    // scope is a local, so its destructor ends the container on return, before the caller writes
    // the next sibling.
    if (const auto* elements = node.array()) {
        auto child = writer.open_child_array();
        for (const tagged_node_t& e : *elements) WriteBack(child, e);
        return;
    }
    if (const auto* members = node.object()) {
        auto child = writer.open_child_object();
        for (const auto& m : *members) {
            // A member is a string followed by its value, with no separate key marker. The key
            // therefore goes through put_string like other text and can be pooled too.
            child.put_string(m.key.text());
            WriteBack(child, m.value);
        }
        return;
    }
    // The numeric cases hand over plain values and let the writer choose the width again. The
    // bytes match the source only if that source already used the smallest class.
    switch (node.scalar_type()) {
        case kTaggedNull:
            writer.put_null();
            break;
        case kTaggedFalse:
        case kTaggedTrue:
            writer.put_bool(tagged_to_bool(node).value);
            break;
        case kTaggedInt:
            writer.put_int64(tagged_get_int64(node).value);
            break;
        case kTaggedUint:
            writer.put_unsigned(tagged_get_uint64(node).value);
            break;
        case kTaggedFloat:
            // Width class 3 is a four-byte float and must go back through put_float. For example
            // 3e9f was stored as 36 5E D0 32 4F; put_double would see an integer that fits 64 bits
            // and write an eight-byte 44 value instead.
            if (tagged_width_of(*node.tag()) == 3)
                writer.put_float(tagged_to_float(node, 0));
            else
                writer.put_double(tagged_get_double(node).value);
            break;
        // Inline and pooled strings are written the same way; the mode the root was opened with
        // decides which form comes out.
        case kTaggedString:
        case kTaggedPooled:
            writer.put_string(tagged_to_string(node).value);
            break;
        case kTaggedBinary: {
            const auto bytes = tagged_get_binary(node);
            writer.put_binary(bytes.begin, bytes.end);
            break;
        }
        default:
            ADD_FAILURE() << "unexpected type " << node.scalar_type();
    }
}

Bytes Rewrite(const tagged_node_t& root, tagged_strings_t strings) {
    // The root's tag comes from opening the writer, so the elements and members are written
    // straight into it. Passing the root itself to WriteBack would wrap the document in a second
    // container.
    auto writer = root.is_array() ? tagged_writer_t::open_root_array(strings)
                                  : tagged_writer_t::open_root_object(strings);
    if (const auto* elements = root.array())
        for (const tagged_node_t& e : *elements) WriteBack(writer, e);
    if (const auto* members = root.object()) {
        for (const auto& m : *members) {
            writer.put_string(m.key.text());
            WriteBack(writer, m.value);
        }
    }
    return writer.close_scope();
}

// ---- Values and their width classes ------------------------------------------------

TEST(TaggedWriterTest, IntegersTakeTheSmallestWidthClass) {
    struct Case {
        std::function<void(tagged_writer_t&)> write;
        const char* bytes;
    };
    // The low four bits of a tag are the type and the next three the width class: 0, 1, 2, 3 and 4
    // mean 0, 1, 2, 4 and 8 payload bytes, low byte first. Zero needs no payload. Signed ranges
    // apply to type 4, so 128 takes two bytes as 24 80 00, while unsigned 255 still fits one as 15
    // FF.
    const Case cases[] = {
        {[](tagged_writer_t& w) { w.put_int32(0); }, "04"},
        {[](tagged_writer_t& w) { w.put_int32(127); }, "14 7F"},
        {[](tagged_writer_t& w) { w.put_int32(128); }, "24 80 00"},
        {[](tagged_writer_t& w) { w.put_int32(-128); }, "14 80"},
        {[](tagged_writer_t& w) { w.put_int32(-129); }, "24 7F FF"},
        {[](tagged_writer_t& w) { w.put_int32(32767); }, "24 FF 7F"},
        {[](tagged_writer_t& w) { w.put_int32(32768); }, "34 00 80 00 00"},
        {[](tagged_writer_t& w) { w.put_int32(-32769); }, "34 FF 7F FF FF"},
        {[](tagged_writer_t& w) { w.put_uint32(0); }, "05"},
        {[](tagged_writer_t& w) { w.put_uint32(255); }, "15 FF"},
        {[](tagged_writer_t& w) { w.put_uint32(256); }, "25 00 01"},
        {[](tagged_writer_t& w) { w.put_uint32(65536); }, "35 00 00 01 00"},
        {[](tagged_writer_t& w) { w.put_uint32(0xFFFFFFFFu); }, "35 FF FF FF FF"},
        {[](tagged_writer_t& w) { w.put_unsigned(1ull << 32); }, "45 00 00 00 00 01 00 00 00"},
        {[](tagged_writer_t& w) { w.put_unsigned(200); }, "15 C8"},
        {[](tagged_writer_t& w) { w.put_uint64_ref(7); }, "15 07"},
        {[](tagged_writer_t& w) { w.put_int64(-1); }, "14 FF"},
        {[](tagged_writer_t& w) { w.put_int64(-(1ll << 31)); }, "34 00 00 00 80"},
        {[](tagged_writer_t& w) { w.put_int64(1ll << 31); }, "44 00 00 00 80 00 00 00 00"},
        {[](tagged_writer_t& w) { w.put_int64(std::numeric_limits<int64_t>::min()); },
         "44 00 00 00 00 00 00 00 80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Body(c.write), Hex(c.bytes));
    }
}

TEST(TaggedWriterTest, FloatsAreIntegersWhenExactElseTheNarrowestFloat) {
    struct Case {
        std::function<void(tagged_writer_t&)> write;
        const char* bytes;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The two entry points differ in their integer limit. put_float falls back to a float beyond
    // 32 bits, but put_double(4294967296.0) still becomes an eight-byte integer. A non-integer
    // double shrinks to four bytes only if no precision is lost: 0.5 becomes 36 00 00 00 3F, while
    // 0.1 needs all eight bytes of class 4.
    const Case cases[] = {
        {[](tagged_writer_t& w) { w.put_float(3.5f); }, "36 00 00 60 40"},
        {[](tagged_writer_t& w) { w.put_float(-2.0f); }, "14 FE"},
        {[](tagged_writer_t& w) { w.put_float(0.0f); }, "04"},
        {[](tagged_writer_t& w) { w.put_float(3e9f); }, "36 5E D0 32 4F"},  // integral, beyond 32 bits
        {[](tagged_writer_t& w) { w.put_float(std::numeric_limits<float>::quiet_NaN()); }, "36 00 00 C0 7F"},
        {[](tagged_writer_t& w) { w.put_double(0.5); }, "36 00 00 00 3F"},
        {[](tagged_writer_t& w) { w.put_double(2.0); }, "14 02"},
        {[](tagged_writer_t& w) { w.put_double(4294967296.0); }, "44 00 00 00 00 01 00 00 00"},
        {[](tagged_writer_t& w) { w.put_double(0.1); }, "46 9A 99 99 99 99 99 B9 3F"},
        {[](tagged_writer_t& w) { w.put_double(1e300); }, "46 9C 75 00 88 3C E4 37 7E"},
        {[inf](tagged_writer_t& w) { w.put_double(inf); }, "36 00 00 80 7F"},
        {[inf](tagged_writer_t& w) { w.put_double(-inf); }, "36 00 00 80 FF"},
        {[](tagged_writer_t& w) { w.put_double(1e20); },
         "46 40 8C B5 78 1D AF 15 44"},  // beyond int64, not a single
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Body(c.write), Hex(c.bytes));
    }
}

TEST(TaggedWriterTest, StringsBinariesAndConstants) {
    const std::string long_text(256, 'x');
    struct Case {
        std::function<void(tagged_writer_t&)> write;
        Bytes bytes;
    };
    // For strings and binaries the width class describes the length field, not the text. A length
    // of 256 is the first that needs two bytes, so the tag is 27 and the length 00 01.
    Bytes long_string = Hex("27 00 01");
    long_string.insert(long_string.end(), long_text.begin(), long_text.end());
    Bytes long_binary = Hex("2A 00 01");
    long_binary.insert(long_binary.end(), 256, 0x00);
    // Null and empty text both give a bare 07 with no length byte. Lengths passed explicitly are
    // obeyed: "abc" with 2 is cut to "ab", and a zero byte inside a string_view is kept. Class 0
    // has no payload, so the 0xFFFF given with the null tag leaves no trace.
    const Case cases[] = {
        {[](tagged_writer_t& w) { w.put_null(); }, Hex("01")},
        {[](tagged_writer_t& w) { w.put_bool(false); }, Hex("02")},
        {[](tagged_writer_t& w) { w.put_bool(true); }, Hex("03")},
        {[](tagged_writer_t& w) { w.put_string(""); }, Hex("07")},
        {[](tagged_writer_t& w) { w.put_string(nullptr); }, Hex("07")},
        {[](tagged_writer_t& w) { w.put_string(basic_string_t<char>()); }, Hex("07")},
        {[](tagged_writer_t& w) { w.put_string("ab"); }, Hex("17 02 61 62")},
        {[](tagged_writer_t& w) { w.put_string("abc", 2); }, Hex("17 02 61 62")},
        {[](tagged_writer_t& w) { w.put_string(std::string_view("a\0b", 3)); }, Hex("17 03 61 00 62")},
        {[](tagged_writer_t& w) { w.put_string(basic_string_t<char>::from_cstr("Ria")); },
         Hex("17 03 52 69 61")},
        {[&](tagged_writer_t& w) { w.put_string(long_text); }, long_string},
        {[](tagged_writer_t& w) { w.put_binary(nullptr, nullptr); }, Hex("0A")},
        {[](tagged_writer_t& w) {
             // `b` is gone once the lambda returns, and Body closes the scope after that. The
             // expected bytes therefore require put_binary to copy its input rather than keep the
             // pointer.
             const uint8_t b[3] = {1, 2, 3};
             w.put_binary(b, b + 3);
         },
         Hex("1A 03 01 02 03")},
        {[](tagged_writer_t& w) {
             const Bytes zeros(256, 0);
             w.put_binary(zeros.data(), zeros.size());
         },
         long_binary},
        {[](tagged_writer_t& w) { w.put_tag_payload(kTaggedUint, 2, 0x1234); }, Hex("25 34 12")},
        {[](tagged_writer_t& w) {
             // The tag and its payload may be written in two calls, provided both use the same
             // width class. The result is the same layout that put_tag_payload gives in one call.
             w.put_tag(kTaggedInt, 3);
             w.put_payload(3, 0x01020304);
         },
         Hex("34 04 03 02 01")},
        {[](tagged_writer_t& w) { w.put_tag_payload(kTaggedNull, 0, 0xFFFF); }, Hex("01")},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Body(cases[i].write), cases[i].bytes);
    }
}

// ---- Containers and closes ---------------------------------------------------------

TEST(TaggedWriterTest, WritesTheWorkedExampleByteForByte) {
    auto writer = tagged_writer_t::open_root_object();
    writer.put_string("hp");
    writer.put_int32(120);
    writer.put_string("name");
    writer.put_string("Ria");
    writer.put_string("ok");
    writer.put_bool(true);
    writer.put_string("list");
    {
        // The inner block ends the list before the root is closed, which gives the two 80 bytes at
        // the end: first the list's, then the root's.
        auto list = writer.open_child_array();
        list.put_int32(1);
        list.put_int32(-2);
        list.put_float(3.5f);
    }
    EXPECT_EQ(writer.close_scope(), Hex("09 17 02 68 70 14 78 17 04 6E 61 6D 65 17 03 52 69 61 17 02 6F 6B 03"
                                        " 17 04 6C 69 73 74 08 14 01 14 FE 36 00 00 60 40 80 80"));
}

TEST(TaggedWriterTest, TheNextTagAbsorbsAPendingClose) {
    {
        auto root = tagged_writer_t::open_root_array();
        // The close of this child is held back and folded into the next tag as its top bit. The
        // second array's 08 becomes 88, which saves one byte. The second child has no tag after
        // it, so its close and the root's stay as 80 80.
        root.open_child_array().put_int32(1);  // the temporary scope ends at once
        root.open_child_array().put_int32(2);
        EXPECT_EQ(root.close_scope(), Hex("08 08 14 01 88 14 02 80 80"));
    }
    {
        auto root = tagged_writer_t::open_root_array();
        // The discarded scope still writes an empty array. Its close moves into the tag for true,
        // turning 03 into 83.
        root.open_child_array();
        root.put_bool(true);
        EXPECT_EQ(root.close_scope(), Hex("08 08 83 80"));
    }
    {
        // Closes that follow one another never merge.
        auto root = tagged_writer_t::open_root_array();
        {
            // `inner` is ended by hand and again by its destructor, yet adds one 80. Locals are
            // destroyed in reverse order, so `outer` ends after it, and the root's close makes the
            // third 80.
            auto outer = root.open_child_array();
            auto inner = outer.open_child_array();
            inner.put_null();
            inner.end_scope();
            inner.end_scope();  // a second end does nothing
        }
        EXPECT_EQ(root.close_scope(), Hex("08 08 08 01 80 80 80"));
    }
    {
        auto root = tagged_writer_t::open_root_object();
        root.put_string("a");
        {
            auto child = root.open_child_object();
            child.put_string("b");
            child.put_int32(5);
        }
        // This writes a key and an unsigned value in one call. The child's pending close lands on
        // the key's tag, 17 becoming 97, because that is the first tag after it; the value's tag
        // 45 is left as it is.
        root.put_key_uint64(basic_string_t<char>::from_cstr("id"), 1ull << 32);
        EXPECT_EQ(root.close_scope(),
                  Hex("09 17 01 61 09 17 01 62 14 05 97 02 69 64 45 00 00 00 00 01 00 00 00 80"));
    }
}

TEST(TaggedWriterTest, AFinishedRootIsOnlyEnded) {
    auto root = tagged_writer_t::open_root_array();
    root.put_int32(1);
    EXPECT_EQ(root.close_scope(), Hex("08 14 01 80"));
    EXPECT_FALSE(root.is_open());
    // The first close_scope hands over the document and finishes the writer, so a second one
    // returns an empty vector, not the same bytes again.
    EXPECT_TRUE(root.close_scope().empty());
    root.put_int32(2);  // harmless: nothing left to merge a close into
    // Moving a finished writer must not reopen it, so the new object reports closed as well.
    tagged_writer_t moved = std::move(root);
    EXPECT_FALSE(moved.is_open());
}

TEST(TaggedWriterTest, AChildScopeCannotFinishTheDocument) {
    auto root = tagged_writer_t::open_root_array();
    auto child = root.open_child_array();
    // Only the root can deliver the document. On a child, close_scope returns nothing and leaves
    // the scope open, which is why the 3 written afterwards still lands inside the child array.
    EXPECT_TRUE(child.close_scope().empty());
    child.put_int32(3);
    child.end_scope();
    EXPECT_EQ(root.close_scope(), Hex("08 08 14 03 80 80"));
}

TEST(TaggedWriterTest, AppendingPutsTheDocumentAfterWhatTheVectorHeld) {
    // The AA byte is a marker: it must survive both appends, which shows that the vector is
    // extended and not replaced.
    Bytes out = {0xAA};
    {
        auto root = tagged_writer_t::open_root_array();
        root.put_int32(1);
        root.close_scope_append(out);
    }
    EXPECT_EQ(out, Hex("AA 08 14 01 80"));
    {
        auto root = tagged_writer_t::open_root_array(tagged_strings_t::pooled);
        root.put_string("ab");
        root.close_scope_append(out);
    }
    // The pooled document starts with 00, then the entries as a length byte and text (02 61 62),
    // then 00 to end the list. The root follows, and 0B refers to index 0 without a payload.
    EXPECT_EQ(out, Hex("AA 08 14 01 80 00 02 61 62 00 08 0B 80"));
    Bytes empty;
    auto root = tagged_writer_t::open_root_object();
    root.close_scope_append(empty);
    EXPECT_EQ(empty, Hex("09 80"));
}

// ---- The string pool --------------------------------------------------------------

TEST(TaggedWriterTest, PooledStringsAreWrittenOnceInFrontOfTheValues) {
    // Entries are matched by content: "ab" gets index 0 both as a literal and as a basic_string_t,
    // giving 0B twice. "cd" is index 1, written 1B 01. The empty string never enters the pool and
    // stays a bare 07.
    auto root = tagged_writer_t::open_root_array(tagged_strings_t::pooled);
    root.put_string("ab");
    const auto ab = basic_string_t<char>::from_cstr("ab");
    root.put_string(ab);
    root.put_string("cd");
    root.put_string("");
    EXPECT_EQ(root.close_scope(), Hex("00 02 61 62 02 63 64 00 08 0B 0B 1B 01 07 80"));
}

TEST(TaggedWriterTest, LongStringsStayInlineAndIndexesWidenWithThePool) {
    auto root = tagged_writer_t::open_root_array(tagged_strings_t::pooled);
    // At 256 characters the text no longer fits a pool entry's one-byte length, so both copies are
    // written in full with tag 27.
    const std::string long_text(256, 'y');
    root.put_string(long_text);
    root.put_string(long_text);
    std::vector<std::string> texts;
    // 65537 distinct strings give indexes 0 to 65536, enough to reach the four-byte index class.
    for (int i = 0; i < 65537; ++i) texts.push_back("s" + std::to_string(i));
    for (const std::string& t : texts) root.put_string(t);
    root.put_string(texts[0]);
    const Bytes bytes = root.close_scope();

    const tagged_node_t parsed = Parse(bytes);
    // This is an ASSERT because the lookups below dereference the result of at() without checking
    // it. The count is two long strings, the distinct texts and one repeat.
    ASSERT_EQ(parsed.size(), 2u + texts.size() + 1u);
    ASSERT_NE(parsed.pool(), nullptr);
    // Equality here shows both that the long strings were kept out of the pool and that the
    // repeated text added no entry.
    EXPECT_EQ(parsed.pool()->size(), texts.size());
    struct Expect {
        size_t element;
        uint8_t tag;
    };
    // The two long strings shift the positions, so element n holds pool index n - 2. Index 0 has
    // no payload, 1 takes one byte, 256 (element 258) two and 65536 four. Element 65539 is the
    // repeat and returns to index 0.
    const Expect expects[] = {{0, 0x27},   {1, 0x27},         {2, 0x0B},    {3, 0x1B},
                              {258, 0x2B}, {2 + 65536, 0x3B}, {65539, 0x0B}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.element);
        EXPECT_EQ(*parsed.at(e.element)->tag(), e.tag);
    }
    EXPECT_EQ(tagged_string_view(tagged_to_string(*parsed.at(0)).value), long_text);
    for (size_t i = 0; i < texts.size(); i += 997)
        EXPECT_EQ(tagged_string_view(tagged_to_string(*parsed.at(2 + i)).value), texts[i]);
    // The sampling loop steps by 997 and stops at index 64805, so the last text, the one with the
    // four-byte index, needs its own check.
    EXPECT_EQ(tagged_string_view(tagged_to_string(*parsed.at(65538)).value), texts.back());
}

// ---- Round trips --------------------------------------------------------------------

TEST(TaggedWriterTest, EveryTypeAndWidthClassReadsBackAsWritten) {
    // The values sit on both sides of each signed width limit, where an off-by-one in choosing the
    // class would cut off the value or flip its sign.
    const int64_t ints[] = {0,         1,         -1,        127,       -128,
                            128,       -129,      32767,     -32768,    32768,
                            -32769,    INT32_MAX, INT32_MIN, 1ll << 31, -(1ll << 31) - 1,
                            INT64_MAX, INT64_MIN};
    const uint64_t uints[] = {0, 255, 256, 65535, 65536, 0xFFFFFFFFull, 1ull << 32, UINT64_MAX};
    // These are fractions or lie beyond 32 bits, so put_float keeps them as floats instead of
    // turning them into integers. NaN is written apart from them because it never compares equal
    // to itself.
    const float floats[] = {
        3.5f, -0.25f, 1e-30f, FLT_MAX, -FLT_MAX, 3e9f, std::numeric_limits<float>::infinity()};
    // 0.5 is stored as a four-byte float, so reading it back also shows that tagged_get_double
    // accepts the narrower form.
    const double doubles[] = {0.1, 1e300, -1e-300, 1e20, 5e-324, 0.5};
    // 0, 255, 256, 65535 and 65536 are the edges of the length field's 0, 1, 2 and 4 byte classes.
    const size_t sizes[] = {0, 1, 255, 256, 65535, 65536};

    auto root = tagged_writer_t::open_root_array();
    for (int64_t v : ints) root.put_int64(v);
    for (uint64_t v : uints) root.put_unsigned(v);
    for (float v : floats) root.put_float(v);
    root.put_float(std::numeric_limits<float>::quiet_NaN());
    for (double v : doubles) root.put_double(v);
    std::vector<std::string> texts;
    for (size_t n : sizes) {
        std::string text(n, '\0');
        // The pattern runs through all 256 byte values, zero included: i = 73 gives 512, whose low
        // byte is 0. Code that stopped at a terminator instead of using the length would fail
        // here.
        for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>(i * 7 + 1);
        texts.push_back(text);
        root.put_string(text);
        root.put_binary(text.data(), text.size());
    }
    root.put_null();
    root.put_bool(false);
    root.put_bool(true);
    const Bytes bytes = root.close_scope();

    const tagged_node_t parsed = Parse(bytes);
    ASSERT_TRUE(parsed.is_array());
    // `at` walks the elements in the order they were written, so the loops below must stay in step
    // with the writes above. The final comparison with size() catches a value that was added but
    // not read back.
    size_t at = 0;
    for (int64_t v : ints) {
        const auto r = tagged_get_int64(*parsed.at(at++));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.value, v);
    }
    for (uint64_t v : uints) {
        const auto r = tagged_get_uint64(*parsed.at(at++));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.value, v);
    }
    for (float v : floats) EXPECT_EQ(tagged_to_float(*parsed.at(at++), 0), v);
    EXPECT_TRUE(std::isnan(tagged_to_float(*parsed.at(at++), 0)));
    for (double v : doubles) {
        const auto r = tagged_get_double(*parsed.at(at++));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.value, v);
    }
    for (const std::string& text : texts) {
        const auto s = tagged_to_string(*parsed.at(at++));
        EXPECT_TRUE(s.ok);
        EXPECT_EQ(tagged_string_view(s.value), text);
        const auto b = tagged_get_binary(*parsed.at(at++));
        EXPECT_TRUE(b.ok);
        EXPECT_EQ(std::string(b.begin, b.end), text);
    }
    EXPECT_EQ(parsed.at(at++)->scalar_type(), kTaggedNull);
    EXPECT_EQ(tagged_to_bool(*parsed.at(at++)).value, false);
    EXPECT_EQ(tagged_to_bool(*parsed.at(at++)).value, true);
    EXPECT_EQ(at, parsed.size());

    // Written back, the document is the same bytes.
    EXPECT_EQ(Rewrite(parsed, tagged_strings_t::inline_only), bytes);
}

TEST(TaggedWriterTest, NestedAndPooledDocumentsRoundTripToTheSameBytes) {
    auto root = tagged_writer_t::open_root_object(tagged_strings_t::pooled);
    root.put_string("name");
    root.put_string("Ria");
    root.put_string("party");
    {
        auto party = root.open_child_array();
        for (int i = 0; i < 3; ++i) {
            // `flags` is declared after `member`, so it is destroyed first and the scopes end from
            // the inside out on each pass. That order is what places the closes correctly.
            auto member = party.open_child_object();
            member.put_string("name");
            member.put_string(i == 1 ? "Ria" : "Valet");
            member.put_string("level");
            member.put_int32(10 * i);
            member.put_string("flags");
            auto flags = member.open_child_array();
            flags.put_bool(i % 2 == 0);
            // An empty array as the last element makes several closes follow one another with no
            // tag in between.
            flags.open_child_array();
        }
    }
    root.put_string("seed");
    // This value needs more than 32 bits, so it takes the eight-byte unsigned form.
    root.put_unsigned(0x123456789ull);
    const Bytes bytes = root.close_scope();

    const tagged_node_t parsed = Parse(bytes);
    ASSERT_TRUE(parsed.is_object());
    EXPECT_EQ(parsed.find("party")->size(), 3u);
    EXPECT_EQ(tagged_to_int_or(parsed.find("party")->at(2)->find("level"), -1), 20);
    // Indexes are given out in order of first use: name 0, Ria 1, party 2, Valet 3, level 4, flags
    // 5, seed 6. Rewriting visits keys and values in that same order, so the pool and its indexes
    // come out identical.
    EXPECT_EQ(Rewrite(parsed, tagged_strings_t::pooled), bytes);
}

}  // namespace
}  // namespace quenlow
