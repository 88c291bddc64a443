// Archive member reads against zlib inflating the same bytes straight from memory.
//
// The "ratio" counter of BM_PakReadVsRawInflate is raw-inflate time over member-read
// time measured in the same run: 1.0 means member reads cost nothing beyond the
// inflate itself; it should stay at 0.9 or above.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <memory>
#include <string>

#include "olib/pak.h"
#include "platform/os/sync.h"
#include "platform/os/text.h"
#include "tests/support/pak_writer.h"
#include "tests/support/sandbox.h"

namespace {

constexpr size_t kMemberSize = 8u << 20;

// Text-like bytes that deflate about three to one.
std::string MemberBytes() {
    std::string out(kMemberSize, '\0');
    uint32_t x = 0x9E3779B9u;
    for (size_t i = 0; i < out.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = static_cast<char>('a' + (x % 13) + ((i >> 9) % 7));
    }
    return out;
}

// One archive with one large member, mounted in a sandboxed program folder for the
// whole run.
struct Fixture {
    testing_support::Sandbox sandbox;
    platform::os::Event event{true, false};
    std::string data = MemberBytes();
    std::string packed = testing_support::RawDeflate(data);
    std::string sink = std::string(kMemberSize, '\0');
    bool mounted = false;

    Fixture() {
        testing_support::PakWriter writer;
        writer.File("data\\bench.dat", data);
        for (int i = 0; i < 2000; ++i) writer.File("bmp\\pic" + std::to_string(i) + ".png", "x");
        if (!writer.WriteTo(sandbox.program() + "bench.pak")) return;
        std::wstring path = platform::os::WideFromUtf8(sandbox.program() + "bench.pak");
        mounted = PakOpen(path.c_str(), &event) && event.Wait(60000);
    }
    ~Fixture() { PakShutdown(); }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

bool ReadMember(Fixture& f) {
    uint32_t got = 0;
    return PakReadMember(L"data\\bench.dat", f.sink.data(), kMemberSize, &got) && got == kMemberSize;
}

bool InflateRaw(Fixture& f) {
    z_stream s{};
    if (inflateInit2(&s, -15) != Z_OK) return false;
    s.next_in = reinterpret_cast<Bytef*>(f.packed.data());
    s.avail_in = static_cast<uInt>(f.packed.size());
    s.next_out = reinterpret_cast<Bytef*>(f.sink.data());
    s.avail_out = static_cast<uInt>(f.sink.size());
    int ret = inflate(&s, Z_FINISH);
    inflateEnd(&s);
    return ret == Z_STREAM_END;
}

void BM_PakReadMember(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.mounted) return state.SkipWithError("archive not mounted");
    for (auto _ : state)
        if (!ReadMember(f)) return state.SkipWithError("member read failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMemberSize));
}
BENCHMARK(BM_PakReadMember)->Unit(benchmark::kMillisecond);

void BM_RawInflate(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state)
        if (!InflateRaw(f)) return state.SkipWithError("inflate failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMemberSize));
}
BENCHMARK(BM_RawInflate)->Unit(benchmark::kMillisecond);

// Both in each iteration, so that the ratio compares like with like.
void BM_PakReadVsRawInflate(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.mounted) return state.SkipWithError("archive not mounted");
    using Clock = std::chrono::steady_clock;
    Clock::duration member{};
    Clock::duration raw{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        bool ok = ReadMember(f);
        auto t1 = Clock::now();
        ok = InflateRaw(f) && ok;
        auto t2 = Clock::now();
        if (!ok) return state.SkipWithError("read or inflate failed");
        member += t1 - t0;
        raw += t2 - t1;
    }
    if (member.count() > 0)
        state.counters["ratio"] =
            std::chrono::duration<double>(raw).count() / std::chrono::duration<double>(member).count();
}
BENCHMARK(BM_PakReadVsRawInflate)->Unit(benchmark::kMillisecond);

// A lookup in a folder of two thousand members.
void BM_PakFindEntry(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.mounted) return state.SkipWithError("archive not mounted");
    DataFindRecord record;
    for (auto _ : state) benchmark::DoNotOptimize(PakFindEntry(&record, L"bmp\\pic1234.png"));
}
BENCHMARK(BM_PakFindEntry);

}  // namespace
