// Tagged documents: parsing, walking every value through the readers, and writing a
// parsed tree back. Throughput is in bytes of the document per second.
//
// The document looks like a saved game's tables: a root array of records, each an
// object of a dozen members (integers of every width, floats, names, a nested array
// of small numbers and a small binary block).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/tagged_walk.h"
#include "olib/tagged_convert.h"
#include "olib/tagged_value.h"
#include "olib/tagged_writer.h"

namespace {

using quenlow::tagged_node_t;
using quenlow::tagged_writer_t;

// Compared with a running estimate, not the real size: at 150 bytes a record MakeDocument stops
// after 55,925 records (55,924 * 150 = 8,388,600, still 8 short of the target). Throughput uses
// the document's actual size.
constexpr size_t kTargetBytes = 8u << 20;

// A xorshift generator with a fixed seed, so each run builds the same document. The state must
// never be zero: the shifts would keep it there and each draw would be 0.
struct Random {
    uint64_t state = 0x2545F4914F6CDD1Dull;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 32);
    }
};

std::vector<uint8_t> MakeDocument() {
    static const char* const kNames[] = {"Ria",   "Valet", "Slime",
                                         "Golem", "Wisp",  "Knight of the Deep Stair"};
    Random random;
    auto root = tagged_writer_t::open_root_array();
    size_t approx = 0;
    // The ids stay far below 28 bits, so the OR never runs into the high digit.
    for (uint32_t id = 0; approx < kTargetBytes; ++id) {
        auto record = root.open_child_object();
        record.put_string("id");
        record.put_uint32(0x10000000u | id);
        record.put_string("name");
        record.put_string(kNames[random.next() % 6]);
        record.put_string("level");
        record.put_int32(static_cast<int32_t>(random.next() % 100));
        record.put_string("hp");
        record.put_int32(static_cast<int32_t>(random.next() % 5000));
        record.put_string("exp");
        // The shift gives values of up to 40 bits, which need the 64-bit form.
        record.put_int64(static_cast<int64_t>(random.next()) << 8);
        record.put_string("rate");
        // Eighths are exact in a float. A draw of 3 gives 0.875, but one of 12 gives the whole
        // number 2.0, so not each rate has a fraction.
        record.put_float(static_cast<float>(random.next() % 1000) / 8.0f + 0.5f);
        record.put_string("chance");
        record.put_double(static_cast<double>(random.next()) / 4294967296.0);
        record.put_string("alive");
        record.put_bool((random.next() & 1) != 0);
        record.put_string("items");
        {
            // The inner block ends this child's scope before the record takes its next key. The
            // values run from -20 to 279, so both signs occur.
            auto items = record.open_child_array();
            for (int i = 0; i < 6; ++i) items.put_int32(static_cast<int32_t>(random.next() % 300) - 20);
        }
        record.put_string("state");
        uint8_t blob[24];
        for (uint8_t& b : blob) b = static_cast<uint8_t>(random.next());
        record.put_binary(blob, sizeof blob);
        approx += 150;
    }
    return root.close_scope();
}

// Built on the first call and kept until exit, so it outlives the trees parsed from it. The
// benchmarks call this before their loops, which keeps the building out of the timing.
const std::vector<uint8_t>& Document() {
    static const std::vector<uint8_t> document = MakeDocument();
    return document;
}

// The tree's strings are read back through pointers into the image, so the bytes must stay alive
// and unchanged as long as the tree is used.
tagged_node_t Parse(const std::vector<uint8_t>& bytes, bool fold_keys) {
    tagged_node_t root;
    const uint8_t* cursor = bytes.data();
    quenlow::tagged_parse(root, cursor, bytes.data() + bytes.size(), fold_keys);
    return root;
}

// Writes one value into the scope the writer has open, recursing through arrays and objects. Each
// child writer ends with its branch, before the parent writes again.
void WriteBack(tagged_writer_t& writer, const tagged_node_t& node) {
    if (const auto* elements = node.array()) {
        auto child = writer.open_child_array();
        for (const tagged_node_t& e : *elements) WriteBack(child, e);
        return;
    }
    if (const auto* members = node.object()) {
        auto child = writer.open_child_object();
        for (const auto& m : *members) {
            // In an object the key goes first as a plain string and the value follows, the same
            // alternation MakeDocument uses.
            child.put_string(m.key.text());
            WriteBack(child, m.value);
        }
        return;
    }
    switch (node.scalar_type()) {
        case quenlow::kTaggedInt:
            // Read widened to 64 bits whatever width was stored; the size check in
            // BM_TaggedWriteBack depends on the writer choosing the narrow form again.
            writer.put_int64(quenlow::tagged_get_int64(node).value);
            break;
        case quenlow::kTaggedUint:
            writer.put_unsigned(quenlow::tagged_get_uint64(node).value);
            break;
        case quenlow::kTaggedFloat:
            // The stored width picks the call, so a float is not written back as a double, which
            // would change the document's size.
            if (quenlow::tagged_width_of(*node.tag()) == 3)
                writer.put_float(quenlow::tagged_to_float(node, 0));
            else
                writer.put_double(quenlow::tagged_get_double(node).value);
            break;
        case quenlow::kTaggedTrue:
        case quenlow::kTaggedFalse:
            writer.put_bool(quenlow::tagged_to_bool(node).value);
            break;
        case quenlow::kTaggedString: {
            // Written from a view of the image: no counted string on the way.
            quenlow::tagged_text_buffer_t buffer;
            // The buffer is declared outside this call because the text may lie in it until
            // put_string has read it.
            const auto text = quenlow::tagged_text_view(node.tag(), node.end(), nullptr, buffer);
            writer.put_string(text.value);
            break;
        }
        case quenlow::kTaggedBinary: {
            const auto bytes = quenlow::tagged_get_binary(node);
            writer.put_binary(bytes.begin, bytes.end);
            break;
        }
        default:
            writer.put_null();
    }
}

// The root must be an array, since its elements are read without a test. It is opened here because
// WriteBack can only add children to a writer that is already open.
std::vector<uint8_t> Rewrite(const tagged_node_t& root) {
    auto writer = tagged_writer_t::open_root_array();
    for (const tagged_node_t& e : *root.array()) WriteBack(writer, e);
    return writer.close_scope();
}

void BM_TaggedParse(benchmark::State& state) {
    const auto& bytes = Document();
    const bool fold_keys = state.range(0) != 0;
    for (auto _ : state) {
        tagged_node_t root = Parse(bytes, fold_keys);
        // The tree is destroyed at the end of each iteration, so the time covers freeing it as
        // well as parsing.
        benchmark::DoNotOptimize(root.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.SetLabel(fold_keys ? "folded keys" : "keys as written");
}
BENCHMARK(BM_TaggedParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TaggedParseAndWalk(benchmark::State& state) {
    const auto& bytes = Document();
    for (auto _ : state) {
        tagged_node_t root = Parse(bytes, false);
        // Parsing is timed here too: the walk alone is this figure less that of BM_TaggedParse
        // with argument 0.
        benchmark::DoNotOptimize(bench_support::WalkTagged(root));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_TaggedParseAndWalk)->Unit(benchmark::kMillisecond);

void BM_TaggedWriteBack(benchmark::State& state) {
    const auto& bytes = Document();
    // Parsed once before the loop, so only the writing is timed.
    const tagged_node_t root = Parse(bytes, false);
    size_t written = 0;
    for (auto _ : state) {
        const auto out = Rewrite(root);
        written = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // Compares the length of the last output, not its content.
    if (written != bytes.size()) state.SkipWithError("the document did not write back to its own size");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_TaggedWriteBack)->Unit(benchmark::kMillisecond);

}  // namespace
