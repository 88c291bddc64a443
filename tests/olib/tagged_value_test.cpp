// Parsing tagged documents: the tree, closes, the string pool, keys, and what a
// malformed document gives.
#include "olib/tagged_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "olib/tagged_convert.h"
#include "olib/tagged_writer.h"
#include "platform/os/debug_output.h"

namespace quenlow {
namespace tagged_value_test {

// Reads pairs of hex digits and skips the spaces between them, so "08 80" gives two bytes. Text
// without hex digits makes std::stoul throw, which fails the test.
std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    // Copied so that the buffer ends exactly at the last byte: a read past it is
    // caught by the address sanitizer.
    return {out.begin(), out.end()};
}

// Everything that reaches the debugger output while it lives.
class LogCapture {
public:
    // The hook holds this, so the object has to stay where it was built; the mutex member already
    // rules out copying and moving. The hook that was there before is kept for the destructor.
    LogCapture() {
        old_ = platform::os::SetDebugOutputHook([this](const char* text) {
            // The lock lets output arrive from one thread while another calls lines(). The text is
            // copied, so the pointer is not kept.
            std::lock_guard lock(mutex_);
            lines_.emplace_back(text);
        });
    }
    // Restores the hook found at construction, so captures must end in the reverse order of their
    // making, as nested scopes do.
    ~LogCapture() { platform::os::SetDebugOutputHook(std::move(old_)); }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::function<void(const char*)> old_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

struct Parsed {
    tagged_node_t root;
    // Bytes from the start of the input to where the parser left the cursor, on failure as well as
    // on success.
    size_t consumed = 0;
};

// The bytes must outlive the result: scalar nodes view them.
Parsed Parse(const std::vector<uint8_t>& bytes, bool fold_keys = false) {
    Parsed parsed;
    const uint8_t* cursor = bytes.data();
    tagged_parse(parsed.root, cursor, bytes.data() + bytes.size(), fold_keys);
    parsed.consumed = static_cast<size_t>(cursor - bytes.data());
    return parsed;
}

// A null or non-integer node is recorded as a failure, and the test goes on. ASSERT can't be used
// here, since it needs a function returning void.
int32_t Int(const tagged_node_t* node) {
    EXPECT_NE(node, nullptr);
    if (node == nullptr) return 0;
    const auto r = tagged_to_int(*node);
    EXPECT_TRUE(r.ok);
    return r.value;
}

std::string Text(const tagged_node_t* node) {
    EXPECT_NE(node, nullptr);
    if (node == nullptr) return {};
    return std::string(tagged_string_view(tagged_to_string(*node).value));
}

std::vector<std::string> Keys(const tagged_node_t& node) {
    std::vector<std::string> keys;
    if (const tagged_object_t* object = node.object())
        for (const auto& member : *object) keys.emplace_back(member.key.text());
    return keys;
}

// ---- Well-formed documents ------------------------------------------------------

TEST(TaggedParseTest, ReadsTheWorkedExample) {
    const auto bytes =
        Hex("09 17 02 68 70 14 78 17 04 6E 61 6D 65 17 03 52 69 61 17 02 6F 6B 03"
            " 17 04 6C 69 73 74 08 14 01 14 FE 36 00 00 60 40 80 80");
    LogCapture log;
    const Parsed p = Parse(bytes);

    ASSERT_TRUE(p.root.is_object());
    EXPECT_EQ(p.consumed, bytes.size());
    EXPECT_EQ(p.root.size(), 4u);
    EXPECT_EQ(Int(p.root.find("hp")), 120);
    EXPECT_EQ(Text(p.root.find("name")), "Ria");
    EXPECT_TRUE(tagged_to_bool(*p.root.find("ok")).value);
    const tagged_node_t* list = p.root.find("list");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->is_array());
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ(Int(list->at(0)), 1);
    EXPECT_EQ(Int(list->at(1)), -2);
    EXPECT_EQ(tagged_get_double(*list->at(2)).value, 3.5);
    EXPECT_EQ(list->at(3), nullptr);
    EXPECT_EQ(p.root.find("missing"), nullptr);
    // Scalars are views into the caller's bytes.
    EXPECT_EQ(list->at(0)->tag(), bytes.data() + 30);
    // A scalar's end is that of the whole document and not of its value, so the tag has to tell
    // how much to read.
    EXPECT_EQ(list->at(0)->end(), bytes.data() + bytes.size());
    EXPECT_TRUE(log.lines().empty());
}

TEST(TaggedParseTest, ACloseBitOnATagClosesTheContainerBeforeTheValue) {
    // 88 is the array tag 08 with the close bit 80 added. It ends the first inner array and opens
    // the second in one byte, so the root gets two arrays of one element each and not one array
    // inside the other.
    const auto bytes = Hex("08 08 14 01 88 14 02 80 80");
    const Parsed p = Parse(bytes);
    ASSERT_TRUE(p.root.is_array());
    ASSERT_EQ(p.root.size(), 2u);
    ASSERT_EQ(p.root.at(0)->size(), 1u);
    ASSERT_EQ(p.root.at(1)->size(), 1u);
    EXPECT_EQ(Int(p.root.at(0)->at(0)), 1);
    EXPECT_EQ(Int(p.root.at(1)->at(0)), 2);
    EXPECT_EQ(p.consumed, bytes.size());
}

TEST(TaggedParseTest, StopsAtTheRootsCloseAndLeavesTheCursorThere) {
    struct Case {
        const char* bytes;
        size_t consumed;
    };
    // The count includes the root's own close and nothing after it: in the second row the six
    // bytes up to the second 80 are used, and FF 14 01 is left for the caller.
    const Case cases[] = {
        {"08 80", 2},
        {"08 08 14 01 80 80 FF 14 01", 6},
        {"09 80 09 80", 2},
        // A value merged into the root's close is stepped over but not kept.
        {"08 14 01 94 05 AA", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto bytes = Hex(c.bytes);
        LogCapture log;
        const Parsed p = Parse(bytes);
        EXPECT_FALSE(p.root.is_empty());
        EXPECT_EQ(p.consumed, c.consumed);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(TaggedParseTest, NothingToParseGivesTheEmptyNodeWithoutALogLine) {
    LogCapture log;
    // Starting from an array shows that the parser resets its output instead of leaving it
    // untouched.
    tagged_node_t out = tagged_node_t::make_array();
    const uint8_t* cursor = nullptr;
    tagged_parse(out, cursor, nullptr, false);
    EXPECT_TRUE(out.is_empty());

    // The byte lies just beyond the empty range. Had it been read, it would be an array that never
    // closes, which logs a line.
    const std::vector<uint8_t> bytes = {0x08};
    cursor = bytes.data();
    tagged_parse(out, cursor, bytes.data(), false);  // empty range
    EXPECT_TRUE(out.is_empty());
    EXPECT_EQ(cursor, bytes.data());
    EXPECT_TRUE(log.lines().empty());
}

TEST(TaggedParseTest, PooledStringsReadFromTheDocumentsPool) {
    // The pool comes first, each entry behind its length byte, and 00 ends it before the array
    // opens. 0B has no payload and means index 0, 1B 01 means index 1, and 07 is an inline string
    // of length 0.
    const auto bytes = Hex("00 02 61 62 02 63 64 00 08 0B 0B 1B 01 07 80");
    const Parsed p = Parse(bytes);
    ASSERT_TRUE(p.root.is_array());
    ASSERT_EQ(p.root.size(), 4u);
    EXPECT_EQ(Text(p.root.at(0)), "ab");
    EXPECT_EQ(Text(p.root.at(1)), "ab");
    EXPECT_EQ(Text(p.root.at(2)), "cd");
    EXPECT_EQ(Text(p.root.at(3)), "");
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(p.root.at(i)->is_string());
    ASSERT_NE(p.root.pool(), nullptr);
    EXPECT_EQ(p.root.pool()->size(), 2u);
    EXPECT_EQ(p.root.at(2)->pool(), p.root.pool());  // one pool, shared
    EXPECT_EQ(p.consumed, bytes.size());
}

TEST(TaggedParseTest, APooledIndexOutsideThePoolIsKeptButDoesNotConvert) {
    const auto with_pool = Hex("00 01 61 00 08 1B 05 80");
    const Parsed a = Parse(with_pool);
    ASSERT_EQ(a.root.size(), 1u);
    EXPECT_TRUE(a.root.at(0)->is_string());
    // The index is resolved on conversion, not while parsing: 5 in a pool of one entry still makes
    // a string node, but converting it fails.
    EXPECT_FALSE(tagged_to_string(*a.root.at(0)).ok);

    const auto without_pool = Hex("08 0B 80");
    const Parsed b = Parse(without_pool);
    ASSERT_EQ(b.root.size(), 1u);
    EXPECT_EQ(b.root.pool(), nullptr);
    EXPECT_FALSE(tagged_to_string(*b.root.at(0)).ok);
}

TEST(TaggedParseTest, FoldedKeysAreLowerCasedAndTheFirstMemberUnderAKeyWins) {
    const auto bytes = Hex("09 17 01 41 14 01 17 01 61 14 02 80");
    const Parsed folded = Parse(bytes, true);
    ASSERT_TRUE(folded.root.is_object());
    EXPECT_EQ(Keys(folded.root), std::vector<std::string>{"a"});
    EXPECT_EQ(Int(folded.root.find("a")), 1);
    EXPECT_EQ(folded.consumed, bytes.size());

    const Parsed plain = Parse(bytes, false);
    EXPECT_EQ(Keys(plain.root), (std::vector<std::string>{"A", "a"}));
    EXPECT_EQ(Int(plain.root.find("A")), 1);
    EXPECT_EQ(Int(plain.root.find("a")), 2);
}

TEST(TaggedParseTest, ARepeatedKeyWithAContainerValueIsSkippedWhole) {
    // a = [1]; a = [2, {x: 3}] again; b = 4; a = {y: 5}.
    const auto bytes =
        Hex("09 17 01 61 08 14 01 80"
            " 17 01 61 08 14 02 09 17 01 78 14 03 80 80"
            " 17 01 62 14 04"
            " 17 01 61 09 17 01 79 14 05 80 80");
    LogCapture log;
    const Parsed p = Parse(bytes);
    ASSERT_TRUE(p.root.is_object());
    EXPECT_EQ(Keys(p.root), (std::vector<std::string>{"a", "b"}));
    const tagged_node_t* a = p.root.find("a");
    ASSERT_TRUE(a->is_array());
    ASSERT_EQ(a->size(), 1u);
    EXPECT_EQ(Int(a->at(0)), 1);
    // Finding b shows that the skip counted nested closes. The repeated list holds an object, so
    // it ends at the second 80; stopping at the first would leave one close over, and that would
    // end the root before b.
    EXPECT_EQ(Int(p.root.find("b")), 4);
    EXPECT_EQ(p.consumed, bytes.size());
    EXPECT_TRUE(log.lines().empty());
}

TEST(TaggedParseTest, AnyScalarCanBeAKey) {
    // 7: 1, null: 2, 3.5: 3, pooled "Pk": 4, true: 5
    const auto bytes =
        Hex("00 02 50 6B 00 09 14 07 14 01 01 14 02 36 00 00 60 40 14 03 0B 14 04 03 14 05 80");
    const Parsed p = Parse(bytes);
    // A key that is not a string is stored as the text of its value, so a number is looked up with
    // find("7").
    EXPECT_EQ(Keys(p.root), (std::vector<std::string>{"7", "null", "3.5", "Pk", "true"}));
    EXPECT_EQ(Int(p.root.find("7")), 1);
    EXPECT_EQ(Int(p.root.find("Pk")), 4);

    const Parsed folded = Parse(bytes, true);
    EXPECT_EQ(Int(folded.root.find("pk")), 4);
    EXPECT_EQ(folded.root.find("Pk"), nullptr);
}

TEST(TaggedParseTest, FoldingLowerCasesShiftJisCapitalsButNeverTrailBytes) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Each row has equal lengths in and out, as the fold works in place. Folding byte by byte
    // would turn the trail byte 41 of 83 41 into 61. In the Cyrillic row the distance is 0x30 up
    // to 844E and 0x31 from 844F on, because 7F is no trail byte in Shift-JIS.
    const Case cases[] = {
        {"41 5A 61 7A 30", "61 7A 61 7A 30"},  // ASCII
        {"83 41 83 5A", "83 41 83 5A"},        // katakana whose trail bytes look like A and Z
        {"82 60 82 79", "82 81 82 9A"},        // full-width A, Z
        {"83 9F 83 B6", "83 BF 83 D6"},        // Greek Alpha, Omega
        {"84 40 84 4E 84 4F 84 60", "84 70 84 7E 84 80 84 91"},  // Cyrillic around the gap at 847F
        {"87 54 FA 4A", "FA 40 FA 40"},                          // Roman numeral one, both codes
        {"B1 C5", "B1 C5"},                                      // half-width katakana
        {"41 82", "61 82"},                                      // a lead byte cut off at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        auto text = Hex(c.in);
        tagged_fold_case(reinterpret_cast<char*>(text.data()), text.size());
        EXPECT_EQ(text, Hex(c.out));
    }
}

TEST(TaggedParseTest, BigObjectsFindEveryKeyAndStillKeepTheFirstMember) {
    auto writer = tagged_writer_t::open_root_object();
    for (int i = 0; i < 300; ++i) {
        writer.put_string("k" + std::to_string(i));
        writer.put_int32(i);
    }
    // The repeat comes last, after 300 distinct keys, so the object must keep 300 members and k150
    // must still give 150.
    writer.put_string(std::string_view("k150"));
    writer.put_int32(-1);
    const auto bytes = writer.close_scope();

    const Parsed p = Parse(bytes);
    ASSERT_EQ(p.root.size(), 300u);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(Int(p.root.find("k" + std::to_string(i))), i);
    EXPECT_EQ(p.root.find("k300"), nullptr);
}

TEST(TaggedParseTest, CloneCopiesContainersAndKeepsViewsAndPool) {
    const auto bytes = Hex("00 02 61 62 00 09 17 01 6C 08 14 01 0B 80 17 01 6E 14 02 80");
    const Parsed p = Parse(bytes);
    tagged_node_t copy = p.root.clone();
    ASSERT_TRUE(copy.is_object());
    // The containers must be new objects, while the scalar views and the pool pointer below must
    // be the same ones. Both trees therefore need the original bytes to stay alive.
    EXPECT_NE(copy.object(), p.root.object());
    const tagged_node_t* list = copy.find("l");
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->array(), p.root.find("l")->array());
    EXPECT_EQ(list->at(0)->tag(), p.root.find("l")->at(0)->tag());
    EXPECT_EQ(copy.pool(), p.root.pool());
    EXPECT_EQ(Text(list->at(1)), "ab");

    // The copy is independent of the original.
    *copy.find("l") = tagged_node_t::view(bytes.data() + 17, bytes.data() + bytes.size(), nullptr);
    // Offset 17 is the integer tag under "n", so the copy's list has become a scalar; the original
    // must still have its two elements.
    EXPECT_FALSE(copy.find("l")->is_array());
    ASSERT_TRUE(p.root.find("l")->is_array());
    EXPECT_EQ(p.root.find("l")->size(), 2u);
}

TEST(TaggedParseTest, NestingUpToTheLimitParses) {
    // As many opens as the limit allows, then as many closes.
    std::vector<uint8_t> bytes(2 * kTaggedMaxDepth, 0x80);
    // The vector starts as closes alone; overwriting the front half leaves one close for each
    // open.
    std::fill_n(bytes.begin(), kTaggedMaxDepth, 0x08);
    LogCapture log;
    const Parsed p = Parse(bytes);
    ASSERT_TRUE(p.root.is_array());
    EXPECT_EQ(p.consumed, bytes.size());
    EXPECT_TRUE(log.lines().empty());
}

// ---- Malformed documents ----------------------------------------------------------

TEST(TaggedParseTest, MalformedDocumentsGiveTheEmptyNodeAndALogLine) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // One level over the limit, with a close for each open, so that the depth is the only fault.
    std::vector<uint8_t> too_deep(kTaggedMaxDepth + 1, 0x08);
    too_deep.insert(too_deep.end(), kTaggedMaxDepth + 1, 0x80);
    // Without a limit, a recursive parser could run out of stack on this many levels.
    std::vector<uint8_t> absurdly_deep(100000, 0x08);

    // Lengths near the top of their range, as in the 4 GB binary, have to be compared with the
    // bytes left; adding them to a position could wrap and seem to fit.
    const Case cases[] = {
        {"close with nothing open", Hex("80")},
        {"close with nothing open, merged into a value", Hex("94 05")},
        {"scalar root", Hex("14 05")},
        {"string root", Hex("17 01 61")},
        {"untyped root", Hex("0C 80")},
        {"pool only", Hex("00 02 61 62 00")},
        {"pool without its end", Hex("00 02 61 62")},
        {"pool entry past the end", Hex("00 05 61 62")},
        {"pool entry past the end at full length", Hex("00 FF 61")},
        {"root tag only", Hex("08")},
        {"no close", Hex("08 14 05")},
        {"object without close", Hex("09 17 01 61 14 01")},
        {"nested without close", Hex("08 08 08 80")},
        {"truncated integer", Hex("08 24 01")},
        {"truncated 8-byte integer", Hex("08 44 01 02 03 04 05 06 07")},
        {"truncated float", Hex("08 36 00 00")},
        {"truncated string length", Hex("08 27 05")},
        {"string past the end", Hex("08 17 05 61 62 80")},
        {"binary past the end", Hex("08 1A 04 01 02 80")},
        {"4 GB binary", Hex("08 3A FF FF FF FF 00 80")},
        {"8-byte string length", Hex("08 47 FF FF FF FF FF FF FF FF 61 80")},
        {"pooled index past the end", Hex("08 2B 01")},
        {"unused type 12", Hex("08 0C 80")},
        {"unused type 15", Hex("08 1F 00 80")},
        {"untyped value", Hex("08 00 80")},
        {"untyped value with payload", Hex("08 10 00 80")},
        {"width class 5", Hex("08 54 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80")},
        {"width class 7 string", Hex("08 77 01 80")},
        {"float width class 1", Hex("08 16 00 80")},
        {"close mark with a payload", Hex("08 08 90 00 80")},
        {"array as a key", Hex("09 08 80 14 01 80")},
        {"key of unused type", Hex("09 0D 14 01 80")},
        {"key past the end", Hex("09 17 04 61 62")},
        {"key then end", Hex("09 17 01 61")},
        {"key then close", Hex("09 17 01 61 80 80")},
        {"key then a value with the close bit", Hex("09 17 01 61 94 01 80")},
        {"too deep", too_deep},
        {"absurdly deep", absurdly_deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());  // no spare capacity
        // A new capture for each row, so that the single line expected below belongs to this
        // document.
        LogCapture log;
        Parsed p;
        const uint8_t* cursor = bytes.data();
        const uint8_t* end = bytes.data() + bytes.size();
        p.root = tagged_node_t::make_array();
        tagged_parse(p.root, cursor, end, false);
        EXPECT_TRUE(p.root.is_empty());
        EXPECT_EQ(p.root.pool(), nullptr);
        EXPECT_GE(cursor, bytes.data());
        EXPECT_LE(cursor, end);
        const auto lines = log.lines();
        // One line per failed document, even when the fault lies several containers deep. The
        // ASSERT also guards lines[0].
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("tagged_parse: error: "), std::string::npos) << lines[0];
    }
}

TEST(TaggedParseTest, AFaultLeavesTheCursorOnTheOffendingByte) {
    // 0C at offset 3 has an unused type. The three bytes before it were accepted, so the cursor
    // stops at 3.
    const auto bytes = Hex("08 14 01 0C 80");
    LogCapture log;
    const Parsed p = Parse(bytes);
    EXPECT_TRUE(p.root.is_empty());
    EXPECT_EQ(p.consumed, 3u);

    const auto close_first = Hex("80 08 80");
    EXPECT_EQ(Parse(close_first).consumed, 0u);
}

// Small deterministic generator for the mutation test (no library distributions).
struct Mutator {
    // Must not be zero: the shifts and XORs below would keep it at zero for ever. Any other start
    // stays nonzero, because each step can be undone.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 32);
    }
};

TEST(TaggedParseTest, MutatedDocumentsNeverReadOutsideTheirBytes) {
    // The document mixes pooled strings, wide integers, floats, a binary and nested containers, so
    // that edits land in many kinds of value. -5000000000 and 1 << 40 don't fit 32 bits, and 300
    // characters don't fit a one-byte length.
    auto writer = tagged_writer_t::open_root_object(tagged_strings_t::pooled);
    writer.put_string("name");
    writer.put_string("Ria");
    writer.put_string("hp");
    writer.put_int64(-5000000000);
    writer.put_string("xs");
    {
        auto xs = writer.open_child_array();
        xs.put_double(0.1);
        xs.put_float(2.5f);
        xs.put_unsigned(1ull << 40);
        const uint8_t blob[5] = {1, 2, 3, 4, 5};
        xs.put_binary(blob, sizeof blob);
        auto inner = xs.open_child_object();
        inner.put_string("Ria");
        inner.put_null();
    }
    writer.put_string("long");
    writer.put_string(std::string(300, 'x'));
    const auto original = writer.close_scope();

    LogCapture log;  // keeps the expected errors off the output
    Mutator random;
    for (int round = 0; round < 20000; ++round) {
        std::vector<uint8_t> bytes = original;
        const uint32_t edits = 1 + random.next() % 4;
        for (uint32_t e = 0; e < edits; ++e) {
            // Truncation below keeps at + 1 bytes, at least one, so the modulus is never zero even
            // after several edits.
            const size_t at = random.next() % bytes.size();
            switch (random.next() % 3) {
                case 0:
                    bytes[at] = static_cast<uint8_t>(random.next());
                    break;
                case 1:
                    bytes[at] ^= static_cast<uint8_t>(1u << (random.next() % 8));
                    break;
                default:
                    bytes.resize(at + 1);  // truncate
                    break;
            }
        }
        // A copy in a buffer of its own, so that a read past the end is caught.
        std::vector<uint8_t> exact(bytes.begin(), bytes.end());
        // Odd rounds fold keys. exact is declared first and outlives the views in p.
        const Parsed p = Parse(exact, (round & 1) != 0);
        ASSERT_LE(p.consumed, exact.size());
        // Printing converts the values the tree merely views, so what was kept at parse time is
        // read too. Either outcome is accepted: a document may still parse or give the empty node,
        // and both must print something.
        const std::string text = tagged_print_text(p.root);
        EXPECT_FALSE(text.empty());
    }
}

// ---- Stepping over values ---------------------------------------------------------

TEST(TaggedSkipTest, StepsOverTagPayloadAndCountedBytes) {
    struct Case {
        const char* bytes;
        bool ok;
        size_t advance;
    };
    // The low four bits of a tag are the type and the next three the payload width: 14 has one
    // byte, 24 two, 44 eight. For strings and binaries the payload is a length, so 17 02 61 62 FF
    // advances by 1 + 1 + 2 = 4 and leaves FF for the next value.
    const Case cases[] = {
        {"01", true, 1},
        {"14 05", true, 2},
        {"24 05 00", true, 3},
        {"44 01 02 03 04 05 06 07 08", true, 9},
        {"17 02 61 62 FF", true, 4},
        {"07 FF", true, 1},
        {"1A 01 61", true, 3},
        {"08 14 01", true, 1},  // a container is its tag byte only
        {"19 14 01", true, 1},
        {"1B 05", true, 2},
        {"5F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", true, 17},  // class 5: 16 bytes
        {"57 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", true, 17},  // unreadable length: 0
        {"24 05", false, 0},
        {"17 03 61 62", false, 0},
        {"3A FF FF FF FF 00", false, 0},  // no wrap on a huge length
        {"47 FE FF FF FF 00 00 00 00 00", false, 0},
        {"6F 00", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto bytes = Hex(c.bytes);
        const uint8_t* cursor = bytes.data();
        EXPECT_EQ(tagged_skip(cursor, bytes.data() + bytes.size()), c.ok);
        // A failed skip must leave the cursor where it was, hence advance 0 in those rows.
        EXPECT_EQ(static_cast<size_t>(cursor - bytes.data()), c.advance);
    }
    const uint8_t* none = nullptr;
    EXPECT_FALSE(tagged_skip(none, nullptr));
}

TEST(TaggedSkipTest, LengthsAreReadFromStringsBinariesAndIntegers) {
    struct Case {
        const char* bytes;
        uint32_t value;
        bool ok;
    };
    // Bytes come lowest first, so 2A 00 01 is 256. The one-byte 14 FF is a signed -1 and widens to
    // FFFFFFFF, while 15 FF is unsigned and stays 255. The float 36 00 00 70 40 is 3.75 and loses
    // its fraction.
    const Case cases[] = {
        {"07", 0, true},
        {"17 FF", 255, true},
        {"2A 00 01", 256, true},
        {"14 FF", 0xFFFFFFFFu, true},  // sign-extended
        {"15 FF", 255, true},
        {"45 05 00 00 00 01 00 00 00", 5, true},  // low 32 bits
        {"36 00 00 70 40", 3, true},
        {"26 00 00", 0, false},
        {"27 05", 0, false},
        {"57 00", 0, false},
        {"0B", 0, false},
        {"01", 0, false},
        {"08", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto bytes = Hex(c.bytes);
        const auto r = tagged_read_length(bytes.data(), bytes.data() + bytes.size());
        // When ok is false the value must be 0 as well, not a partly read number.
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.ok, c.ok);
    }
}

}  // namespace tagged_value_test
}  // namespace quenlow
