// The parsed tree against what was written: random documents made with the writer
// are parsed back and every value is compared with the value that went in. Also the
// lifetime of nodes moved between trees.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "olib/tagged_convert.h"
#include "olib/tagged_value.h"
#include "olib/tagged_writer.h"
#include "olib/xorshift.h"

namespace quenlow {
namespace tagged_tree_test {

using Engine = Xorshift::xorshift_t<64>;

// A value as the test wrote it.
struct Value {
    // The kind decides which field holds the value: i for booleans and the signed integers, u for
    // the unsigned ones, f and d for the two floating types, text for strings and binaries,
    // children for containers.
    enum Kind {
        kNull,
        kBool,
        kInt32,
        kUint32,
        kInt64,
        kUint64,
        kFloat,
        kDouble,
        kString,
        kBinary,
        kArray,
        kObject
    };
    Kind kind = kNull;
    int64_t i = 0;
    uint64_t u = 0;
    float f = 0;
    double d = 0;
    std::string text;  // strings, and binaries' bytes
    std::vector<Value> children;
    // keys[i] names children[i], so the two grow together; for arrays this stays empty.
    std::vector<std::string> keys;  // objects: as written, repeats included
};

// Draws from 0 to n - 1. n must be at least 1, because n - 1 on an unsigned zero would wrap to
// 4294967295.
uint32_t Below(Engine& engine, uint32_t n) {
    return Xorshift::uniform_int<uint32_t>(engine, 0, n - 1);
}

std::string RandomText(Engine& engine, uint32_t max_length, bool for_key) {
    // A few texts repeat, so that pooled documents share entries; keys mix case.
    static const char* const kCommon[] = {"id", "Name", "hp", "x", "LIST"};
    if (Below(engine, 4) == 0) return kCommon[Below(engine, 5)];
    std::string text(Below(engine, max_length + 1), ' ');
    // Keys use 19 ASCII characters only, which lets Folded predict the parser's folding without
    // knowing any multi-byte letters. Other texts take any byte, zero included.
    for (char& c : text)
        c = static_cast<char>(for_key ? "abcdefgABCDEFG_0123"[Below(engine, 19)] : Below(engine, 256));
    return text;
}

// Mixes whole numbers, multiples of 1/64 and arbitrary bit patterns. The first two are exact in a
// float: their numerators stay below 2^24, and dividing by a power of two loses nothing.
float RandomFloat(Engine& engine) {
    switch (Below(engine, 3)) {
        case 0:
            return static_cast<float>(Xorshift::uniform_int<int32_t>(engine, -100000, 100000));
        case 1:
            return static_cast<float>(Xorshift::uniform_int<int32_t>(engine, -1000000, 1000000)) / 64.0f;
        default: {
            float f;
            // NaN and infinity are drawn again. A NaN is unequal even to itself, so Check could
            // not compare it.
            do {
                const uint32_t bits = engine();
                std::memcpy(&f, &bits, sizeof f);
            } while (!std::isfinite(f));
            return f;
        }
    }
}

// Whole numbers up to 2^50 fit the 53 bits of a double's significand, a widened float is exact,
// and the remaining case takes any finite bit pattern.
double RandomDouble(Engine& engine) {
    switch (Below(engine, 3)) {
        case 0:
            return static_cast<double>(
                Xorshift::uniform_int<int64_t>(engine, -(int64_t{1} << 50), int64_t{1} << 50));
        case 1:
            return static_cast<double>(RandomFloat(engine));
        default: {
            double d;
            do {
                const uint64_t bits = (static_cast<uint64_t>(engine()) << 32) | engine();
                std::memcpy(&d, &bits, sizeof d);
            } while (!std::isfinite(d));
            return d;
        }
    }
}

Value RandomValue(Engine& engine, int depth);

Value RandomContainer(Engine& engine, int depth, bool object) {
    Value v;
    v.kind = object ? Value::kObject : Value::kArray;
    // Now and then a big one, so that objects are looked up through their index.
    const uint32_t count = Below(engine, 20) == 0 ? 20 + Below(engine, 60) : Below(engine, 10);
    for (uint32_t i = 0; i < count; ++i) {
        if (object) {
            // Now and then a key repeats: the first member under it wins.
            const bool repeat = !v.keys.empty() && Below(engine, 10) == 0;
            // The repeat is taken from any earlier key, in the same spelling. Repeats also arise
            // by chance from the common texts and, with folding, from keys that differ in case
            // alone, such as "A" and "a".
            v.keys.push_back(repeat ? v.keys[Below(engine, static_cast<uint32_t>(v.keys.size()))]
                                    : RandomText(engine, 12, true));
        }
        v.children.push_back(RandomValue(engine, depth + 1));
    }
    return v;
}

// Choices 0 to 9 are scalars and 10 to 13 containers, which are offered only below depth 4. With
// the root at depth 0 this gives at most four containers inside one another, and it is what ends
// the recursion.
Value RandomValue(Engine& engine, int depth) {
    const uint32_t choice = Below(engine, depth < 4 ? 14 : 10);
    Value v;
    switch (choice) {
        case 0:
            v.kind = Value::kNull;
            break;
        case 1:
            v.kind = Value::kBool;
            v.i = Below(engine, 2);
            break;
        case 2:
            v.kind = Value::kInt32;
            // Shifting by 0 to 31 bits varies the magnitude, so that small numbers come up as well
            // as ones that need the full width.
            v.i = static_cast<int32_t>(engine() >> Below(engine, 32));
            break;
        case 3:
            v.kind = Value::kUint32;
            v.u = engine() >> Below(engine, 32);
            break;
        case 4:
            v.kind = Value::kInt64;
            v.i = static_cast<int64_t>(((static_cast<uint64_t>(engine()) << 32) | engine()) >>
                                       Below(engine, 64));
            // A shift of one or more clears the sign bit, so smaller negative numbers come from
            // this step.
            if (Below(engine, 2) == 0) v.i = -v.i;
            break;
        case 5:
            v.kind = Value::kUint64;
            v.u = ((static_cast<uint64_t>(engine()) << 32) | engine()) >> Below(engine, 64);
            break;
        case 6:
            v.kind = Value::kFloat;
            v.f = RandomFloat(engine);
            break;
        case 7:
            v.kind = Value::kDouble;
            v.d = RandomDouble(engine);
            break;
        case 8:
            v.kind = Value::kString;
            v.text = RandomText(engine, Below(engine, 8) == 0 ? 300 : 16, false);
            break;
        case 9:
            v.kind = Value::kBinary;
            v.text = RandomText(engine, 40, false);
            break;
        default:
            return RandomContainer(engine, depth, choice % 2 == 0);
    }
    return v;
}

void Write(tagged_writer_t& writer, const Value& v) {
    switch (v.kind) {
        case Value::kNull:
            writer.put_null();
            break;
        case Value::kBool:
            writer.put_bool(v.i != 0);
            break;
        case Value::kInt32:
            writer.put_int32(static_cast<int32_t>(v.i));
            break;
        case Value::kUint32:
            writer.put_uint32(static_cast<uint32_t>(v.u));
            break;
        case Value::kInt64:
            writer.put_int64(v.i);
            break;
        case Value::kUint64:
            writer.put_unsigned(v.u);
            break;
        case Value::kFloat:
            writer.put_float(v.f);
            break;
        case Value::kDouble:
            writer.put_double(v.d);
            break;
        case Value::kString:
            // The view carries its length, so a zero byte inside the text does not cut it short.
            writer.put_string(std::string_view(v.text));
            break;
        case Value::kBinary:
            writer.put_binary(v.text.data(), v.text.size());
            break;
        case Value::kArray: {
            // The child lives only inside these braces and is gone before the caller puts the next
            // sibling into the parent.
            auto child = writer.open_child_array();
            for (const Value& c : v.children) Write(child, c);
            break;
        }
        case Value::kObject: {
            auto child = writer.open_child_object();
            for (size_t i = 0; i < v.children.size(); ++i) {
                child.put_string(std::string_view(v.keys[i]));
                Write(child, v.children[i]);
            }
            break;
        }
    }
}

// Lower-cases ASCII capitals alone, which covers every key RandomText makes.
std::string Folded(std::string key) {
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

std::string Text(const tagged_node_t& node) {
    return std::string(tagged_string_view(tagged_to_string(node).value));
}

// Compares a parsed node with the value written; `path` names it in failures.
void Check(const tagged_node_t& node, const Value& v, bool fold_keys, const std::string& path) {
    // Traces of nested calls add up, so a failure deep down lists each step, for example root,
    // root.LIST and root.LIST[2].
    SCOPED_TRACE(path);
    switch (v.kind) {
        case Value::kNull:
            EXPECT_EQ(node.scalar_type(), kTaggedNull);
            return;
        case Value::kBool: {
            const auto r = tagged_to_bool(node);
            EXPECT_TRUE(r.ok);
            EXPECT_EQ(r.value, v.i != 0);
            return;
        }
        case Value::kInt32: {
            const auto r = tagged_to_int(node);
            EXPECT_TRUE(r.ok);
            EXPECT_EQ(r.value, v.i);
            EXPECT_EQ(tagged_get_int64(node).value, v.i);
            return;
        }
        case Value::kUint32:
            // The fallback is the complement of the expected number and so differs from it: 5
            // would fall back to 4294967290. A failed conversion therefore can't pass.
            EXPECT_EQ(tagged_to_uint_or(node, ~static_cast<uint32_t>(v.u)), v.u);
            EXPECT_EQ(tagged_get_uint64(node).value, v.u);
            return;
        case Value::kInt64: {
            const auto r = tagged_get_int64(node);
            EXPECT_TRUE(r.ok);
            EXPECT_EQ(r.value, v.i);
            return;
        }
        case Value::kUint64: {
            const auto r = tagged_get_uint64(node);
            EXPECT_TRUE(r.ok);
            EXPECT_EQ(r.value, v.u);
            return;
        }
        case Value::kFloat: {
            const float fallback = v.f + 1.0f;
            EXPECT_EQ(tagged_to_float(node, fallback), v.f);
            return;
        }
        case Value::kDouble: {
            const auto r = tagged_get_double(node);
            EXPECT_TRUE(r.ok);
            EXPECT_EQ(r.value, v.d);
            return;
        }
        case Value::kString:
            EXPECT_TRUE(node.is_string());
            EXPECT_EQ(Text(node), v.text);
            return;
        case Value::kBinary: {
            const tagged_bytes_t bytes = tagged_get_binary(node);
            ASSERT_TRUE(bytes.ok);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.begin), bytes.size()), v.text);
            return;
        }
        case Value::kArray: {
            ASSERT_TRUE(node.is_array());
            // The sizes must agree before the loop, which indexes v.children by the node's
            // elements. A failed ASSERT returns from this call alone; the callers carry on.
            ASSERT_EQ(node.size(), v.children.size());
            size_t i = 0;
            for (const tagged_node_t& element : *node.array()) {
                // Iteration and at() must reach the same node, so addresses are compared and not
                // values.
                EXPECT_EQ(&element, node.at(i));
                Check(element, v.children[i], fold_keys, path + "[" + std::to_string(i) + "]");
                ++i;
            }
            return;
        }
        case Value::kObject: {
            ASSERT_TRUE(node.is_object());
            // The first member under each key, in document order.
            std::vector<std::string> keys;
            std::vector<const Value*> values;
            for (size_t i = 0; i < v.keys.size(); ++i) {
                const std::string key = fold_keys ? Folded(v.keys[i]) : v.keys[i];
                bool seen = false;
                // A plain scan over the keys kept so far, so that the expectation owes nothing to
                // the tree's own lookup. With folding, "A" then "a" leaves one key "a" with the
                // value of "A".
                for (const std::string& k : keys) seen = seen || k == key;
                if (seen) continue;
                keys.push_back(key);
                values.push_back(&v.children[i]);
            }
            ASSERT_EQ(node.size(), keys.size());
            size_t i = 0;
            for (const auto& member : *node.object()) {
                EXPECT_EQ(member.key.text(), keys[i]);
                // find() must give the address of the kept member, which shows that a later repeat
                // did not take over the key.
                EXPECT_EQ(node.find(keys[i]), &member.value);
                Check(member.value, *values[i], fold_keys, path + "." + keys[i]);
                ++i;
            }
            // A generated key contains no spaces, so this lookup must miss.
            EXPECT_EQ(node.find("no such key"), nullptr);
            return;
        }
    }
}

TEST(TaggedTreeTest, RandomDocumentsReadBackEveryValueWritten) {
    // The fixed seed makes each run produce the same documents, so a failing round can be
    // repeated.
    Engine engine(0x5EED0F7A66EDull);
    for (int round = 0; round < 3000; ++round) {
        const bool object = Below(engine, 2) == 0;
        const Value value = RandomContainer(engine, 0, object);
        const bool pooled = round % 3 == 0;
        // The periods 3 and 4 make every mix of pooling and folding occur within 12 rounds; round
        // 9 has both.
        const bool fold_keys = round % 4 == 1;
        const auto strings = pooled ? tagged_strings_t::pooled : tagged_strings_t::inline_only;
        auto writer =
            object ? tagged_writer_t::open_root_object(strings) : tagged_writer_t::open_root_array(strings);
        // The root writer is itself the container, so its members are written here; Write would
        // open another container inside it.
        for (size_t i = 0; i < value.children.size(); ++i) {
            if (object) writer.put_string(std::string_view(value.keys[i]));
            Write(writer, value.children[i]);
        }
        // In a buffer of its own, so that a read past the end is caught.
        const std::vector<uint8_t> bytes = writer.close_scope();

        SCOPED_TRACE("round " + std::to_string(round));
        tagged_node_t root;
        const uint8_t* cursor = bytes.data();
        tagged_parse(root, cursor, bytes.data() + bytes.size(), fold_keys);
        ASSERT_EQ(cursor, bytes.data() + bytes.size());
        // Asking for pooling is not enough to expect a pool: the document must also start with
        // 0x00, the byte that opens one.
        EXPECT_EQ(root.pool() != nullptr, pooled && !bytes.empty() && bytes[0] == 0x00);
        Check(root, value, fold_keys, "root");
        // An ASSERT inside Check ends just that call, so the test itself stops at the first bad
        // round.
        if (HasFailure()) return;

        if (round % 10 == 0) {
            // A copy reads the same, and outlives the original.
            tagged_node_t copy = root.clone();
            // Clearing the original first exposes any container the copy still shared with it. The
            // bytes stay alive, since scalar nodes view them.
            root.clear();
            Check(copy, value, fold_keys, "copy");
        }
    }
}

// For base 10 this is {"a":10,"list":[11,"text"]}, so different bases give trees whose numbers
// tell them apart.
std::vector<uint8_t> SmallDocument(int32_t base) {
    auto writer = tagged_writer_t::open_root_object();
    writer.put_string("a");
    writer.put_int32(base);
    writer.put_string("list");
    {
        auto list = writer.open_child_array();
        list.put_int32(base + 1);
        list.put_string("text");
    }
    return writer.close_scope();
}

// The returned tree still views the bytes, so the caller has to keep the vector alive; a temporary
// must not be passed.
tagged_node_t ParseBytes(const std::vector<uint8_t>& bytes) {
    tagged_node_t root;
    const uint8_t* cursor = bytes.data();
    tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
    return root;
}

TEST(TaggedTreeTest, NodesMovedBetweenTreesOutliveWhereTheyCameFrom) {
    const auto first = SmallDocument(10);
    const auto second = SmallDocument(20);
    // A node moved out of a tree is a tree of its own.
    tagged_node_t list;
    {
        tagged_node_t source = ParseBytes(first);
        // The source tree dies at the closing brace, so list must own its elements by then; the
        // bytes in first live on.
        list = std::move(*source.find("list"));
    }
    ASSERT_TRUE(list.is_array());
    EXPECT_EQ(tagged_to_int_or(list.at(0), 0), 11);

    // Assigning into a member replaces it within the tree.
    tagged_node_t doc = ParseBytes(second);
    *doc.find("a") = std::move(list);
    EXPECT_TRUE(doc.find("a")->is_array());
    EXPECT_EQ(tagged_to_int_or(doc.find("a")->at(0), 0), 11);
    // The member keeps its key and its place, while the document's own list still holds 21.
    EXPECT_EQ(tagged_print_text(doc), "{\"a\":[11,\"text\"],\"list\":[21,\"text\"]}");
}

}  // namespace tagged_tree_test
}  // namespace quenlow
