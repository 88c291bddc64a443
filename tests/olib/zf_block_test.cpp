// ZStream and "ZF" blocks.
#include "olib/zf_block.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "olib/zstream.h"
#include "tests/support/pak_writer.h"

namespace zf_block_test {

using testing_support::RawDeflate;

// Text-like bytes that compress but not trivially.
std::string SampleBytes(size_t size, uint32_t seed = 1) {
    std::string out(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = static_cast<char>('a' + (x % 7) + ((i / 64) % 3));
    }
    return out;
}

std::string RandomBytes(size_t size, uint32_t seed = 7) {
    std::string out(size, '\0');
    uint32_t x = seed;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        out[i] = static_cast<char>(x >> 24);
    }
    return out;
}

uint32_t Get32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A block assembled by hand: header fields and packed bytes as given.
std::vector<uint8_t> MakeBlock(uint16_t magic, uint32_t unpacked, uint32_t packed_field,
                               const std::string& packed) {
    std::vector<uint8_t> b(12 + packed.size());
    b[0] = static_cast<uint8_t>(magic);
    b[1] = static_cast<uint8_t>(magic >> 8);
    b[2] = 1;
    b[3] = 0;
    Put32(&b[4], unpacked);
    Put32(&b[8], packed_field);
    std::memcpy(b.data() + 12, packed.data(), packed.size());
    return b;
}

// ---- ZStream ----

std::string InflateWithZlib(const std::string& packed, size_t expected) {
    z_stream s{};
    inflateInit2(&s, -15);
    std::string out(expected + 16, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    s.avail_in = static_cast<uInt>(packed.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    int ret = inflate(&s, Z_FINISH);
    out.resize(s.total_out);
    inflateEnd(&s);
    EXPECT_EQ(ret, Z_STREAM_END);
    return out;
}

TEST(ZStream, ResetDropsStateAndStreamCanBeginAgain) {
    const std::string input = SampleBytes(5000);
    const std::string packed = RawDeflate(input);
    ZStream z;
    ASSERT_EQ(z.begin_inflate(), Z_OK);
    {
        // Half the stream in, then dropped.
        std::string half(input.size(), '\0');
        const uint8_t* in = reinterpret_cast<const uint8_t*>(packed.data());
        size_t in_size = packed.size() / 2;
        uint8_t* o = reinterpret_cast<uint8_t*>(half.data());
        size_t o_size = half.size();
        EXPECT_EQ(z.pump(in, in_size, o, o_size, Z_NO_FLUSH), Z_OK);
    }
    z.reset();
    EXPECT_EQ(z.mode(), ZStream::kNone);
    EXPECT_EQ(z.produced(), 0u);
    {
        // Without a mode the stream runs nothing.
        const uint8_t* in = reinterpret_cast<const uint8_t*>(packed.data());
        size_t in_size = packed.size();
        uint8_t* o = nullptr;
        size_t o_size = 0;
        EXPECT_EQ(z.pump(in, in_size, o, o_size, Z_FINISH), Z_STREAM_ERROR);
    }

    ASSERT_EQ(z.begin_inflate(), Z_OK);
    std::string out(input.size(), '\0');
    const uint8_t* in = reinterpret_cast<const uint8_t*>(packed.data());
    size_t in_size = packed.size();
    uint8_t* o = reinterpret_cast<uint8_t*>(out.data());
    size_t o_size = out.size();
    EXPECT_EQ(z.pump(in, in_size, o, o_size, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(in_size, 0u);
    EXPECT_EQ(o_size, 0u);
    EXPECT_EQ(out, input);
}

TEST(ZStream, PumpReportsDamageAndShortOutput) {
    const std::string input = SampleBytes(10000);
    const std::string packed = RawDeflate(input);
    ZStream z;
    // Output room one byte short of the stream: Z_FINISH cannot end it.
    ASSERT_EQ(z.begin_inflate(), Z_OK);
    std::string out(input.size() - 1, '\0');
    const uint8_t* in = reinterpret_cast<const uint8_t*>(packed.data());
    size_t in_size = packed.size();
    uint8_t* o = reinterpret_cast<uint8_t*>(out.data());
    size_t o_size = out.size();
    EXPECT_EQ(z.pump(in, in_size, o, o_size, Z_FINISH), Z_BUF_ERROR);
    EXPECT_FALSE(z.ended());

    ASSERT_EQ(z.begin_inflate(), Z_OK);
    const std::string garbage(8, '\xff');
    in = reinterpret_cast<const uint8_t*>(garbage.data());
    in_size = garbage.size();
    o = reinterpret_cast<uint8_t*>(out.data());
    o_size = out.size();
    EXPECT_EQ(z.pump(in, in_size, o, o_size, Z_FINISH), Z_DATA_ERROR);
}

// ---- ZF blocks ----

TEST(ZfBlock, RoundTripsAcrossSizesAndLevels) {
    struct Case {
        size_t size;
        int level;
        bool random;
    };
    const Case cases[] = {{0, 6, false},    {1, 6, false},      {100, 9, false},    {70000, -1, false},
                          {70000, 0, true}, {1 << 20, 0, true}, {1 << 20, 1, true}, {300000, 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "size " << c.size << " level " << c.level);
        const std::string input = c.random ? RandomBytes(c.size) : SampleBytes(c.size);
        uint32_t total = 0;
        local_block_t block = PackZfBlock(c.level, input.data(), static_cast<uint32_t>(input.size()), &total);
        ASSERT_TRUE(block);
        const uint8_t* b = block.get();
        EXPECT_EQ(b[0], 'Z');
        EXPECT_EQ(b[1], 'F');
        EXPECT_EQ(b[2] | (b[3] << 8), 1);
        EXPECT_EQ(Get32(b + 4), input.size());
        EXPECT_EQ(Get32(b + 8) + 12, total);
        // The packed bytes are plain raw deflate.
        EXPECT_EQ(InflateWithZlib(std::string(reinterpret_cast<const char*>(b) + 12, total - 12), c.size),
                  input);

        uint32_t size = 12345;
        local_block_t data = UnpackZfBlock(b, total, &size);
        ASSERT_TRUE(data);  // non-null even for 0 bytes
        EXPECT_EQ(size, input.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.get()), size), input);
    }
}

TEST(ZfBlock, EmptyInputPacksToFewBytes) {
    uint32_t total = 0;
    local_block_t block = PackZfBlock(6, "", 0, &total);
    ASSERT_TRUE(block);
    EXPECT_EQ(Get32(block.get() + 4), 0u);
    EXPECT_GT(total, 12u);
    EXPECT_LE(total, 12u + 8u);
}

TEST(ZfBlock, NeitherMagicNorVersionIsChecked) {
    const std::string input = SampleBytes(1000);
    const std::string packed = RawDeflate(input);
    for (uint16_t magic : {uint16_t{0x465A}, uint16_t{0x475A}, uint16_t{0}}) {
        SCOPED_TRACE(magic);
        std::vector<uint8_t> b = MakeBlock(magic, 1000, static_cast<uint32_t>(packed.size()), packed);
        b[2] = 7;
        uint32_t size = 0;
        local_block_t data = UnpackZfBlock(b.data(), b.size(), &size);
        ASSERT_TRUE(data);
        EXPECT_EQ(size, 1000u);
        EXPECT_EQ(std::memcmp(data.get(), input.data(), 1000), 0);
    }
}

TEST(ZfBlock, AStreamThatEndsBeforeTheRecordedSizeDeliversWhatItHolds) {
    const std::string input = SampleBytes(5000);
    const std::string packed = RawDeflate(input);
    std::vector<uint8_t> b = MakeBlock(0x465A, 5100, static_cast<uint32_t>(packed.size()), packed);
    uint32_t size = 0;
    local_block_t data = UnpackZfBlock(b.data(), b.size(), &size);
    ASSERT_TRUE(data);
    EXPECT_EQ(size, 5000u);
    EXPECT_EQ(std::memcmp(data.get(), input.data(), 5000), 0);
}

TEST(ZfBlock, DamagedBlocksFailWithSizeZero) {
    const std::string input = SampleBytes(5000);
    const std::string packed = RawDeflate(input);
    const uint32_t p = static_cast<uint32_t>(packed.size());
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        size_t given;  // bytes the caller says it holds; 0 means the whole vector
    };
    std::vector<Case> cases = {
        {"shorter than a header", MakeBlock(0x465A, 5000, p, packed), 11},
        {"inflates to more than recorded", MakeBlock(0x465A, 4999, p, packed), 0},
        {"packed size past the caller's bytes", MakeBlock(0x465A, 5000, p + 1, packed), 0},
        {"packed size past the caller's bytes (huge)", MakeBlock(0x465A, 5000, 0xFFFFFFFFu, packed), 0},
        {"stream cut short", MakeBlock(0x465A, 5000, p - 5, packed.substr(0, p - 5)), 0},
        {"garbage data", MakeBlock(0x465A, 5000, 16, std::string(16, '\xff')), 0},
        {"absurd unpacked size for its packed size", MakeBlock(0x465A, 0x7FFFFFFFu, p, packed), 0},
        {"unpacked size above the cap", MakeBlock(0x465A, 0xFFFFFFFFu, 0, ""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t size = 777;
        size_t given = c.given ? c.given : c.block.size();
        EXPECT_FALSE(UnpackZfBlock(c.block.data(), given, &size));
        EXPECT_EQ(size, 0u);
    }
    EXPECT_FALSE(UnpackZfBlock(nullptr, 100, nullptr));
}

TEST(ZfBlock, NeverReadsPastTheCallersBytes) {
    // The caller's bytes end exactly where the recorded packed size says; a block
    // that claims one byte more is refused rather than read (ASan builds check the
    // exact-size copy).
    const std::string input = SampleBytes(3000);
    uint32_t total = 0;
    local_block_t block = PackZfBlock(6, input.data(), 3000, &total);
    ASSERT_TRUE(block);
    std::vector<uint8_t> exact(block.get(), block.get() + total);
    uint32_t size = 0;
    EXPECT_TRUE(UnpackZfBlock(exact.data(), exact.size(), &size));
    EXPECT_EQ(size, 3000u);
    EXPECT_FALSE(UnpackZfBlock(exact.data(), exact.size() - 1, &size));
}

}  // namespace zf_block_test
