// The start-time globals: exact start values, the ranges at their edges, and the
// two game-data helpers.
#include "olib/start_globals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <ostream>
#include <thread>

#include "olib/xorshift.h"

namespace start_globals_test {

// Bit patterns are compared through bit_cast where a value is not exactly representable, so a
// start value that is off by one unit in the last place fails here.
TEST(StartGlobals, ConstantValuesAreExact) {
    EXPECT_EQ(std::bit_cast<uint32_t>(cosHalfPi), 0xB33BBD2Eu);
    // The value is what the computation gives, not just a remembered pattern.
    const float half_pi = static_cast<float>(M_PI / 2);
    // M_PI / 2 rounded to float lands slightly above the true half pi. That is why its cosine is a
    // tiny negative number, about -4.37e-8, and not 0.
    EXPECT_EQ(std::bit_cast<uint32_t>(half_pi), 0x3FC90FDBu);
    // The cosine is taken in double and rounded to float once at the end. A float cosine could
    // round differently and miss the stored pattern.
    EXPECT_EQ(cosHalfPi, static_cast<float>(std::cos(static_cast<double>(half_pi))));

    EXPECT_EQ(floatRangeBelow1.lo, 0.0f);
    // This pattern is 1 - 2^-24, the largest float below 1, so the range excludes 1 although hi
    // itself can be reached.
    EXPECT_EQ(std::bit_cast<uint32_t>(floatRangeBelow1.hi), 0x3F7FFFFFu);
    EXPECT_EQ(floatRangeBelow1.hi, std::nextafter(1.0f, 0.0f));
    EXPECT_EQ(doubleRange01.lo, 0.0);
    EXPECT_EQ(doubleRange01.hi, 1.0);

    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const float identity = r == c ? 1.0f : 0.0f;
            // Each mirror matrix is the identity with one diagonal entry negated, [0][0] for x and
            // [1][1] for y; the nested choice covers all 16 cells.
            EXPECT_EQ(mirror_x_matrix.m[r][c], r == 0 && c == 0 ? -1.0f : identity) << r << "," << c;
            EXPECT_EQ(mirror_y_matrix.m[r][c], r == 1 && c == 1 ? -1.0f : identity) << r << "," << c;
        }

    EXPECT_EQ(corner_tags[0], "LT");
    EXPECT_EQ(corner_tags[1], "RT");
    EXPECT_EQ(corner_tags[2], "LB");
    EXPECT_EQ(corner_tags[3], "RB");
}

// The quad lies flat at y = 0, and the texture coordinates follow the position: u = x + 0.5 and v
// = z + 0.5, so the corner (0.5, 0, -0.5) has u, v = 1, 0.
TEST(StartGlobals, QuadCornerVerticesLayout) {
    // Users walk the array with a 24-byte stride: x, y, z, a word, u, v.
    const float expected[4][6] = {{-0.5f, 0, -0.5f, 0, 0, 0},
                                  {0.5f, 0, -0.5f, 0, 1, 0},
                                  {-0.5f, 0, 0.5f, 0, 0, 1},
                                  {0.5f, 0, 0.5f, 0, 1, 1}};
    const auto* bytes = reinterpret_cast<const uint8_t*>(quad_corner_vertices.data());
    for (int i = 0; i < 4; ++i) {
        float got[6];
        // Copying out of the byte view checks the real layout: row i starts at byte 24 * i,
        // whatever the element type of the array is.
        std::memcpy(got, bytes + 24 * i, 24);
        // Comparing bits also tells -0.0 from 0.0, which a plain float comparison would treat as
        // equal.
        for (int f = 0; f < 6; ++f)
            EXPECT_EQ(std::bit_cast<uint32_t>(got[f]), std::bit_cast<uint32_t>(expected[i][f]));
    }
}

TEST(StartGlobals, MutableTablesStartValues) {
    for (const speaker_voice_entry_t& e : SpeakerVoiceTable) {
        EXPECT_EQ(e.noStoredValue, 1u);
        EXPECT_EQ(e.voiceWord, 100u);
    }

    ASSERT_EQ(saveSlotInfo.size(), 111u);
    save_slot_info_t zero_tail;
    // memset clears padding bytes too, which the memcmp below needs because it compares raw bytes.
    // It runs from byte 8 through the first byte of used; anything behind that byte is not
    // compared.
    std::memset(&zero_tail, 0, sizeof(zero_tail));
    for (const save_slot_info_t& slot : saveSlotInfo) {
        EXPECT_EQ(slot.headWord, 208u);
        EXPECT_EQ(slot.versionWord, 5u);
        // Everything after the two words is 0: no save, no time, empty texts.
        EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&slot) + 8,
                              reinterpret_cast<const uint8_t*>(&zero_tail) + 8,
                              offsetof(save_slot_info_t, used) + 1 - 8),
                  0);
    }

    const uint8_t* layout = reinterpret_cast<const uint8_t*>(&scriptFrameLayout);
    // The assert pins the size so that a layout that grows or shrinks is noticed at compile time;
    // the streamed index names the offset of a byte that is not 0.
    static_assert(sizeof(script_frame_layout_t) == 64);
    for (size_t i = 0; i < sizeof(script_frame_layout_t); ++i) EXPECT_EQ(layout[i], 0) << i;
}

TEST(StartGlobals, ContainersExistEmpty) {
    EXPECT_TRUE(collisionList.empty());
    EXPECT_TRUE(balloonList.empty());
    EXPECT_TRUE(effectLights.empty());
    EXPECT_TRUE(effectRegistry.effects.empty());
    EXPECT_TRUE(effectRegistry.freeIndices.empty());
    EXPECT_TRUE(effectSERepeatGuard.empty());
    EXPECT_TRUE(soundBufferCache.empty());
    EXPECT_TRUE(charCodeCacheA.empty());
    EXPECT_TRUE(charCodeCacheB.empty());
    EXPECT_TRUE(savedFieldRenderStates.empty());
    EXPECT_TRUE(voiceShuffleOrder.empty());
    EXPECT_TRUE(shadowTextureRef.expired());
    EXPECT_TRUE(menuTokenRef.expired());
    // This one is a pointer to a container, so it must be non-null before the next line looks
    // inside it.
    ASSERT_NE(effectDelayedSETasks, nullptr);
    EXPECT_TRUE(effectDelayedSETasks->empty());
    EXPECT_TRUE(articulatedProjectCache.empty());
    // The bucket count is checked as a lower bound, since a hash container may round a requested
    // count up.
    EXPECT_GE(articulatedProjectCache.bucket_count(), 8u);
    EXPECT_EQ(articulatedProjectCache.max_load_factor(), 1.0f);
    EXPECT_NE(voiceShuffleEngine.y, 0u);
}

// FNV-1a starts from 0x811C9DC5 and, for each byte, XORs first and multiplies by 0x01000193 after.
// An empty text therefore returns the start value, and swapping the two steps would change the
// other two results.
TEST(StartGlobals, ArticulatedCacheHashIsFnv1a) {
    const fnv1a_hash_t hash;
    EXPECT_EQ(hash(""), 0x811C9DC5u);
    EXPECT_EQ(hash("a"), 0xE40C292Cu);
    EXPECT_EQ(hash("foobar"), 0xBF9CF968u);
}

TEST(StartGlobals, LocksAreReentrant) {
    // A thread holding a cache lock may take it again (the purge runs under it).
    articulatedCacheLock.lock();
    // try_lock() returns at once, so a lock that refused the second entry would show up as a
    // failed check and not as a hang.
    EXPECT_TRUE(articulatedCacheLock.try_lock());
    // A reentrant lock counts its entries: two acquisitions need two unlocks before another thread
    // can get in.
    articulatedCacheLock.unlock();
    articulatedCacheLock.unlock();
}

// Sets the program-wide generator so that its next outputs are all ones.
class AllOnesGenerator : public ::testing::Test {
protected:
    // The generator state is shared by the whole program, so it is saved here and put back in
    // TearDown; otherwise the forced outputs would leak into later tests.
    void SetUp() override { saved_ = xorshift128_state(); }
    void TearDown() override { xorshift128_state() = saved_; }

    // x with x ^ (x << 11) == t.
    static uint32_t undo_shift11(uint32_t t) { return t ^ (t << 11) ^ (t << 22); }
    // y with y ^ (y >> 8) == v.
    static uint32_t undo_shift8(uint32_t v) { return v ^ (v >> 8) ^ (v >> 16) ^ (v >> 24); }

    // The next `steps` (1 or 2) outputs are 0xFFFFFFFF.
    void Prepare(int steps) {
        // With a last state word of 0, a step outputs t ^ (t >> 8), where t = x ^ (x << 11) and x
        // is the first word. Both shifts are undone in reverse order: undo_shift8 of all ones
        // gives t = 0xFF00FF00, and undo_shift11 turns that into the first word.
        const uint32_t first = undo_shift11(undo_shift8(0xFFFFFFFFu));
        const uint32_t w1 = 0xFFFFFFFFu;
        // In the second step the last word is the previous output, which adds w1 ^ (w1 >> 19) =
        // 0xFFFFE000. That part is taken out of the target first, leaving 0x1FFF to be undone.
        const uint32_t second = undo_shift11(undo_shift8(0xFFFFFFFFu ^ w1 ^ (w1 >> 19)));
        // The third word does not enter the first two outputs, so its value is free; the fourth
        // must be 0 for the derivation of the first word to hold.
        const xorshift128_state_t state{first, second, 7u, 0u};
        xorshift128_state() = state;
        // The steps are run once to prove that the built state gives all ones. This uses the state
        // up, so it is written again afterwards.
        for (int i = 0; i < steps; ++i) ASSERT_EQ(xorshift128_next(), 0xFFFFFFFFu);
        xorshift128_state() = state;
    }

private:
    xorshift128_state_t saved_{};
};

// All ones is the largest 32-bit draw. Scaling it in float could round up to 1, so the result is
// pinned to hi exactly.
TEST_F(AllOnesGenerator, FloatRangeBelowOneNeverGivesOne) {
    Prepare(1);
    const float got = random_float_between(floatRangeBelow1);
    EXPECT_EQ(got, floatRangeBelow1.hi);
    EXPECT_LT(got, 1.0f);
}

TEST_F(AllOnesGenerator, DoubleUnitRangeMayGiveOne) {
    Prepare(2);
    EXPECT_EQ(random_double_between(doubleRange01), 1.0);
}

TEST(LevelRecord, DefaultsAndSharedDefault) {
    const quenlow::level_record_t made;
    EXPECT_EQ(made.level, 1);
    EXPECT_EQ(made.peak_level, 1);
    EXPECT_EQ(made.experience, 0);
    static_assert(sizeof(quenlow::level_record_t) == 12);

    const quenlow::level_record_t* first = nullptr;
    // Two threads ask for the shared default at about the same time, and both must get the same
    // object even if this is its first use.
    std::thread other([&] { first = &quenlow::default_level_record(); });
    const quenlow::level_record_t* second = &quenlow::default_level_record();
    // The join must come before first is read, because the other thread writes it.
    other.join();
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->level, 1);
    EXPECT_EQ(second->peak_level, 1);
    EXPECT_EQ(second->experience, 0);
}

struct KindCase {
    int32_t kind;
    // Stored at byte 24 of the record; the predicate looks at its 0x10 bit for kind 7.
    uint8_t byte24;
    bool expected;
};
// GoogleTest finds PrintTo by argument-dependent lookup. The byte is widened to int because a
// uint8_t would be printed as a character.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << "kind " << c.kind << " byte24 0x" << std::hex << int{c.byte24};
}

class UnitKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(UnitKindTest, Predicate) {
    const KindCase& c = GetParam();
    // The buffer is later viewed as a unitinf_t, hence the alignment; all bytes outside the two
    // tested fields stay 0.
    alignas(8) uint8_t record[quenlow::kUnitRecordSize] = {};
    std::memcpy(record + 12, &c.kind, 4);
    record[24] = c.byte24;
    EXPECT_EQ(quenlow::is_kind_6_or_unflagged_7(std::span<const uint8_t>(record)), c.expected);
    // The record type of the unit table reads the same bytes.
    const auto& unit = reinterpret_cast<const quenlow::info::unitinf_t&>(record);
    EXPECT_EQ(quenlow::is_kind_6_or_unflagged_7(unit), c.expected);
}

// Kind 6 is true whatever byte 24 holds, and kind 7 is true while the 0x10 bit is clear: 0xEF has
// every other bit set and still passes. Kind 0x106 has 6 in its low byte and must fail, so the
// full 32-bit kind has to be compared.
INSTANTIATE_TEST_SUITE_P(StartGlobals, UnitKindTest,
                         ::testing::Values(KindCase{6, 0x00, true}, KindCase{6, 0x10, true},
                                           KindCase{6, 0xFF, true}, KindCase{7, 0x10, false},
                                           KindCase{7, 0xFF, false}, KindCase{7, 0x00, true},
                                           KindCase{7, 0xEF, true}, KindCase{8, 0x00, false},
                                           KindCase{0, 0x00, false}, KindCase{0x106, 0x00, false},
                                           KindCase{-1, 0x00, false}));

// The view ends at byte 23, so byte 24 cannot be read. Kind 6 would be true without that byte, yet
// a view this short is refused as a whole.
TEST(StartGlobals, UnitKindOfAShortViewIsFalse) {
    uint8_t record[24] = {};
    record[12] = 6;
    EXPECT_FALSE(quenlow::is_kind_6_or_unflagged_7(std::span<const uint8_t>(record)));
}

}  // namespace
