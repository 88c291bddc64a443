// Tagged documents side by side with MessagePack (msgpack-c) on the same records.
//
// The same 10,000 records -- maps of 8 keys: three integers, two floats, a bool, a
// short name and a small array of integers -- are written once in each format. Each
// benchmark times both readers in the same iterations, interleaved, so that both
// see the same machine load, and reports:
//   tagged_rec/s, msgpack_rec/s  records per second through each reader;
//   tagged_B/s, msgpack_B/s      bytes of each format's own document per second;
//   speed_ratio                  msgpack's time over ours: 1 or more means we are
//                                at least as fast;
//   tagged_allocs/doc            operator new calls of one tagged parse (msgpack's zone
//                                takes its memory from malloc and is not counted).
// Parse builds the tree (msgpack::unpack into its zone); ParseAndWalk then reads
// every value through the readers a caller would use; SmallDocuments parses each
// record as a document of its own. Parse and ParseAndWalk run msgpack-c twice: /0
// with its strings copied into its zone, /1 in its zero-copy mode, its strings
// referring to the document's bytes as our views do.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <msgpack.hpp>
#include <new>
#include <string>
#include <vector>

#include "bench/tagged_walk.h"
#include "olib/tagged_convert.h"
#include "olib/tagged_value.h"
#include "olib/tagged_writer.h"
#include "olib/xorshift.h"

namespace {
// Every operator new of this benchmark program, counted so that a run can show how
// many allocations one parse makes.
std::atomic<uint64_t> g_allocations{0};
}  // namespace

// Every form of new and delete goes to malloc and free, so that no pair mixes ours
// with the runtime's (a sanitizer's allocator tells them apart). Not inlined: seen
// together, std::malloc and std::free look mismatched to gcc against new and delete
// expressions.
namespace {
void* CountedAllocation(std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
    if (void* p = CountedAllocation(size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    if (void* p = CountedAllocation(size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocation(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocation(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

using quenlow::tagged_node_t;
using quenlow::tagged_writer_t;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kRecords = 10000;

struct Record {
    int32_t id;
    int32_t level;
    int32_t hp;
    float x;
    float y;
    bool alive;
    std::string name;
    std::vector<int32_t> items;
};

std::vector<Record> MakeRecords() {
    static const char* const kNames[] = {"Ria", "Valet", "Slime", "Golem", "Wisp", "Knight"};
    Xorshift::xorshift_t<64> engine(0x2545F4914F6CDD1Dull);
    auto below = [&engine](uint32_t n) { return Xorshift::uniform_int<uint32_t>(engine, 0, n - 1); };
    std::vector<Record> records(kRecords);
    for (uint32_t i = 0; i < kRecords; ++i) {
        Record& r = records[i];
        r.id = static_cast<int32_t>(100000 + i);
        r.level = static_cast<int32_t>(below(100));
        r.hp = static_cast<int32_t>(below(5000));
        // Never whole numbers: the tagged writer stores those as integers.
        r.x = static_cast<float>(below(100000)) / 16.0f + 0.03125f;
        r.y = static_cast<float>(below(100000)) / 16.0f - 700.03125f;
        r.alive = below(2) != 0;
        r.name = kNames[below(6)];
        const uint32_t count = 2 + below(4);
        for (uint32_t k = 0; k < count; ++k) r.items.push_back(static_cast<int32_t>(below(300)) - 20);
    }
    return records;
}

void WriteTagged(tagged_writer_t& record, const Record& r) {
    record.put_string("id");
    record.put_int32(r.id);
    record.put_string("level");
    record.put_int32(r.level);
    record.put_string("hp");
    record.put_int32(r.hp);
    record.put_string("x");
    record.put_float(r.x);
    record.put_string("y");
    record.put_float(r.y);
    record.put_string("alive");
    record.put_bool(r.alive);
    record.put_string("name");
    record.put_string(std::string_view(r.name));
    record.put_string("items");
    auto items = record.open_child_array();
    for (int32_t v : r.items) items.put_int32(v);
}

void WriteMsgpack(msgpack::packer<msgpack::sbuffer>& pk, const Record& r) {
    pk.pack_map(8);
    pk.pack(std::string_view("id"));
    pk.pack(r.id);
    pk.pack(std::string_view("level"));
    pk.pack(r.level);
    pk.pack(std::string_view("hp"));
    pk.pack(r.hp);
    pk.pack(std::string_view("x"));
    pk.pack_float(r.x);
    pk.pack(std::string_view("y"));
    pk.pack_float(r.y);
    pk.pack(std::string_view("alive"));
    pk.pack(r.alive);
    pk.pack(std::string_view("name"));
    pk.pack(std::string_view(r.name));
    pk.pack(std::string_view("items"));
    pk.pack_array(static_cast<uint32_t>(r.items.size()));
    for (int32_t v : r.items) pk.pack(v);
}

using Bytes = std::vector<uint8_t>;

struct Documents {
    Bytes tagged;
    std::string msgpack;
    std::vector<Bytes> small_tagged;
    std::vector<std::string> small_msgpack;
    size_t small_tagged_bytes = 0;
    size_t small_msgpack_bytes = 0;
};

Documents MakeDocuments() {
    const std::vector<Record> records = MakeRecords();
    Documents d;
    auto root = tagged_writer_t::open_root_array();
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> pk(buffer);
    pk.pack_array(kRecords);
    for (const Record& r : records) {
        auto record = root.open_child_object();
        WriteTagged(record, r);
        WriteMsgpack(pk, r);

        auto small = tagged_writer_t::open_root_object();
        WriteTagged(small, r);
        d.small_tagged.push_back(small.close_scope());
        d.small_tagged_bytes += d.small_tagged.back().size();
        msgpack::sbuffer small_buffer;
        msgpack::packer<msgpack::sbuffer> small_pk(small_buffer);
        WriteMsgpack(small_pk, r);
        d.small_msgpack.emplace_back(small_buffer.data(), small_buffer.size());
        d.small_msgpack_bytes += small_buffer.size();
    }
    d.tagged = root.close_scope();
    d.msgpack.assign(buffer.data(), buffer.size());
    return d;
}

const Documents& Docs() {
    static const Documents documents = MakeDocuments();
    return documents;
}

tagged_node_t ParseTagged(const uint8_t* begin, size_t size) {
    tagged_node_t root;
    const uint8_t* cursor = begin;
    quenlow::tagged_parse(root, cursor, begin + size, false);
    return root;
}

// msgpack-c's zero-copy mode: strings and binaries refer to the document.
bool ReferStrings(msgpack::type::object_type type, std::size_t, void*) {
    return type == msgpack::type::STR || type == msgpack::type::BIN;
}

msgpack::object_handle UnpackMsgpack(const std::string& bytes, bool referenced) {
    return referenced ? msgpack::unpack(bytes.data(), bytes.size(), ReferStrings)
                      : msgpack::unpack(bytes.data(), bytes.size());
}

uint64_t WalkMsgpack(const msgpack::object& o) {
    switch (o.type) {
        case msgpack::type::ARRAY: {
            uint64_t sum = 0;
            for (uint32_t i = 0; i < o.via.array.size; ++i) sum += WalkMsgpack(o.via.array.ptr[i]);
            return sum;
        }
        case msgpack::type::MAP: {
            uint64_t sum = 0;
            for (uint32_t i = 0; i < o.via.map.size; ++i)
                sum += o.via.map.ptr[i].key.via.str.size + WalkMsgpack(o.via.map.ptr[i].val);
            return sum;
        }
        case msgpack::type::POSITIVE_INTEGER:
            return o.via.u64;
        case msgpack::type::NEGATIVE_INTEGER:
            return static_cast<uint64_t>(o.via.i64);
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            return static_cast<uint64_t>(o.via.f64 * 16);
        case msgpack::type::BOOLEAN:
            return o.via.boolean ? 1 : 0;
        case msgpack::type::STR:
            return o.via.str.size;
        default:
            return 0;
    }
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

void Report(benchmark::State& state, double tagged_s, double msgpack_s, size_t tagged_bytes,
            size_t msgpack_bytes) {
    const double n = static_cast<double>(state.iterations());
    state.counters["tagged_rec/s"] = kRecords * n / tagged_s;
    state.counters["msgpack_rec/s"] = kRecords * n / msgpack_s;
    state.counters["tagged_B/s"] = static_cast<double>(tagged_bytes) * n / tagged_s;
    state.counters["msgpack_B/s"] = static_cast<double>(msgpack_bytes) * n / msgpack_s;
    state.counters["speed_ratio"] = msgpack_s / tagged_s;
}

void BM_TaggedVsMsgpackParse(benchmark::State& state) {
    const Documents& d = Docs();
    const bool referenced = state.range(0) != 0;
    double tagged_s = 0, msgpack_s = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = g_allocations.load(std::memory_order_relaxed);
        const auto t0 = Clock::now();
        {
            tagged_node_t root = ParseTagged(d.tagged.data(), d.tagged.size());
            benchmark::DoNotOptimize(root.size());
        }
        const auto t1 = Clock::now();
        allocations = g_allocations.load(std::memory_order_relaxed) - before;
        {
            msgpack::object_handle handle = UnpackMsgpack(d.msgpack, referenced);
            benchmark::DoNotOptimize(handle.get().via.array.size);
        }
        const auto t2 = Clock::now();
        tagged_s += Seconds(t0, t1);
        msgpack_s += Seconds(t1, t2);
    }
    Report(state, tagged_s, msgpack_s, d.tagged.size(), d.msgpack.size());
    state.counters["tagged_allocs/doc"] = static_cast<double>(allocations);
}
BENCHMARK(BM_TaggedVsMsgpackParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TaggedVsMsgpackParseAndWalk(benchmark::State& state) {
    const Documents& d = Docs();
    const bool referenced = state.range(0) != 0;
    double tagged_s = 0, msgpack_s = 0;
    uint64_t tagged_sum = 0, msgpack_sum = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            tagged_node_t root = ParseTagged(d.tagged.data(), d.tagged.size());
            tagged_sum = bench_support::WalkTagged(root);
        }
        const auto t1 = Clock::now();
        {
            msgpack::object_handle handle = UnpackMsgpack(d.msgpack, referenced);
            msgpack_sum = WalkMsgpack(handle.get());
        }
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(tagged_sum);
        benchmark::DoNotOptimize(msgpack_sum);
        tagged_s += Seconds(t0, t1);
        msgpack_s += Seconds(t1, t2);
    }
    if (tagged_sum != msgpack_sum) state.SkipWithError("the two walks did not read the same values");
    Report(state, tagged_s, msgpack_s, d.tagged.size(), d.msgpack.size());
}
BENCHMARK(BM_TaggedVsMsgpackParseAndWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TaggedVsMsgpackSmallDocuments(benchmark::State& state) {
    const Documents& d = Docs();
    double tagged_s = 0, msgpack_s = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = g_allocations.load(std::memory_order_relaxed);
        const auto t0 = Clock::now();
        for (const Bytes& bytes : d.small_tagged) {
            tagged_node_t root = ParseTagged(bytes.data(), bytes.size());
            benchmark::DoNotOptimize(root.size());
        }
        const auto t1 = Clock::now();
        allocations = g_allocations.load(std::memory_order_relaxed) - before;
        for (const std::string& bytes : d.small_msgpack) {
            msgpack::object_handle handle = msgpack::unpack(bytes.data(), bytes.size());
            benchmark::DoNotOptimize(handle.get().via.map.size);
        }
        const auto t2 = Clock::now();
        tagged_s += Seconds(t0, t1);
        msgpack_s += Seconds(t1, t2);
    }
    Report(state, tagged_s, msgpack_s, d.small_tagged_bytes, d.small_msgpack_bytes);
    state.counters["tagged_allocs/doc"] = static_cast<double>(allocations) / static_cast<double>(kRecords);
}
BENCHMARK(BM_TaggedVsMsgpackSmallDocuments)->Unit(benchmark::kMillisecond);

}  // namespace
