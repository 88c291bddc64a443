// Healing and enchantment: the heal stages and their ends, silencing, the shared
// enchant palette, and the flash and charge pieces.
#include <cmath>

#include "effects/basic/explode_emitters.h"
#include "effects/elements/enchant_effects.h"
#include "effects/elements/heal_effects.h"
#include "tests/effects/elements_fixture.h"

namespace effects_test {
namespace heal_enchant_test {

using platform::d3d::Vector3;

// Runs healing and enchant effects frame by frame and judges them by what they leave behind:
// recorded pieces, played sounds, the time at which they end and whether they are still
// registered. The fixture starts the shared enchant palette at entry 0, because the palette test
// compares colours by position. Effects created unregistered must be given to Register before
// frames reach them, while the others run from the next Frame.
class HealTest : public ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        // Written through the returned reference after the base set-up, so a test's first
        // uncoloured spark takes entry 0 whatever ran before it.
        EnchantPaletteIndex() = 0;
    }
};

TEST_F(HealTest, HealStagesAndEnds) {
    struct Case {
        const char* name;
        bool charged;
        int32_t glints;
        // The times are whole steps of 1/64 s: 0.703125 is step 45, the first past 0.7, and
        // 0.15625 is step 10 of the restarted clock.
        double end;  // effect time at the end; the glint stage restarts the clock
        size_t ef108;
        size_t sparkles;
    };
    // The glint stage needs both the charge and a positive count: three glints without a charge
    // end like a charged heal with none, and -2 counts as none.
    const Case cases[] = {
        {"plain", false, 3, 0.703125, 0, 0},
        {"charged, no glints", true, 0, 0.703125, 0, 0},
        {"charged, three glints", true, 3, 0.15625, 1, 6},
        {"charged, negative glints", true, -2, 0.703125, 0, 0},
    };
    for (const Case& c : cases) {
        // Pieces and sounds accumulate, so without this clearing the exact counts would include
        // the previous case.
        ResetEffectRuntime();
        pieces_.clear();
        sound_.plays.clear();
        auto heal =
            NewEffect<efEffect::CHeal>(Vector3{0, 0, 0}, 1.0f, 0.5f, 0xFF6464C8u, c.glints, c.charged);
        // A step of 1/64 is exact in binary, so the summed time carries no rounding error and can
        // be held to 1e-9.
        const double end = RunOut(*heal, 1.0 / 64);
        EXPECT_NEAR(end, c.end, 1e-9) << c.name;
        EXPECT_EQ(CountSound("ef108"), c.ef108) << c.name;
        EXPECT_EQ(Count("cross_01"), c.sparkles) << c.name;
        // The two looks exclude each other: ball_05 appears only without a charge, and 32 or more
        // crosses only with one.
        EXPECT_EQ(Count("ball_05") > 0, !c.charged) << c.name;
        EXPECT_EQ(Count("cross_00") >= 32, c.charged) << c.name;
    }
}

TEST_F(HealTest, HelixClosesOnItsAxisAndChargedSparksTwinkle) {
    auto heal = NewEffect<efEffect::CHeal>(Vector3{0, 0, 0}, 1.0f, 0.5f, 0xFF6464C8u, 0, true);
    Frame(0);
    Frame(0.75);
    const auto sparks = With("cross_00");
    ASSERT_GT(sparks.size(), 32u);
    // The closing burst is the last 32 crosses, so size - 33 is the one just before it. The
    // assertion above keeps this unsigned subtraction from wrapping.
    const auto& last = sparks[sparks.size() - 33];  // the last helix spark before the burst
    EXPECT_NEAR(std::hypot(last.piece->start.position[0], last.piece->start.position[2]), 0, 0.6f);
    for (const auto& s : sparks) {
        // The start colour has zero alpha; visibility comes from the alpha channel checked next,
        // whose level lies between bytes 128 and 254.
        EXPECT_EQ(s.piece->start.colour, 0x006464C8u);
        EXPECT_TRUE(s.piece->channels[CBillboard::kAlpha].is_set());
        const float level = s.piece->channels[CBillboard::kAlpha].a[0];
        EXPECT_GE(level, 128.0f / 255 - 1e-6);
        EXPECT_LE(level, 254.0f / 255 + 1e-6);
    }
}

// A zero alpha takes effect at the next frame, not at the call. Raising it to 255 before that
// frame keeps the heal alive; a zero still standing ends it.
TEST_F(HealTest, SetAlphaZeroSilencesAHealUnlessLifted) {
    auto heal = NewEffect<efEffect::CHeal>(Vector3{0, 0, 0}, 1.0f, 0.5f, 0xFF6464C8u, 0, false);
    heal->SetAlpha(0);
    heal->SetAlpha(255);
    Frame(0);
    Frame(0.05);
    EXPECT_TRUE(heal->registered());
    heal->SetAlpha(0);
    // Taken before the ending frame, to show that a silenced heal adds no last piece.
    const size_t before = pieces_.size();
    Frame(0.05);
    EXPECT_FALSE(heal->registered());
    EXPECT_EQ(pieces_.size(), before);
}

TEST_F(HealTest, SimpleHealRainsCrossesAndGlintsTwiceIn0_4s) {
    auto heal = NewEffect<efEffect::CSimpleHeal>(Vector3{0, 0, 0}, 0.5f);
    EXPECT_FALSE(heal->registered());
    Frame(0.1);
    EXPECT_TRUE(pieces_.empty()) << "never stepped until registered";
    heal->Register(1);
    const double end = RunOut(*heal, 1.0 / 64);
    // 0.40625 is 26 steps of 1/64 s, the first past 0.4; step 25 is at 0.390625.
    EXPECT_NEAR(end, 0.40625, 1e-9);
    EXPECT_EQ(Count("cross_01"), 4u) << "two glint pairs";
    EXPECT_EQ(Count("cross_00"), 40u) << "a cross every 0.01 s";
    for (const auto& c : With("cross_00")) EXPECT_EQ(c.piece->start.colour, 0x005050F0u);
}

TEST_F(HealTest, UncolouredEnchantStreaksRunThroughTheSharedPalette) {
    // The colour has alpha 0x64 and no red, green or blue, which is what makes the streaks take
    // palette entries.
    auto enchant = NewEffect<efEffect::CEffectEnchant>(Vector3{0, 0, 0}, 1.0f, 0x64000000u);
    EXPECT_FALSE(enchant->registered());
    SpawnEnchantSpark({0, 0, 0}, 1, 1, 0x64000000u);  // another caller takes the first entry
    enchant->Register(1);
    Frame(0);
    Frame(0.2);
    const auto streaks = With("ball_02");
    ASSERT_EQ(streaks.size(), 5u) << "one, then four in a frame of 0.2 s";
    // The list includes the spark spawned by hand, so entry 0 is that one and the enchantment's
    // own four streaks follow with 1 to 4.
    for (size_t i = 0; i < streaks.size(); ++i)
        EXPECT_EQ(streaks[i].piece->start.colour, 0x64000000u | kEnchantSparkPalette[i]) << i;
    EXPECT_EQ(EnchantPaletteIndex(), 5);
    // A colour with non-zero channels is used as given and leaves the index at 5.
    SpawnEnchantSpark({0, 0, 0}, 1, 1, 0x64123456u);
    EXPECT_EQ(With("ball_02").back().piece->start.colour, 0x64123456u);
    EXPECT_EQ(EnchantPaletteIndex(), 5);
}

TEST_F(HealTest, EnchantFlashAndElementCharge) {
    EXPECT_FLOAT_EQ(EaseRiseHoldFall(0.15), 1.0f);
    EXPECT_FLOAT_EQ(EaseRiseHoldFall(0.5), 1.0f);
    EXPECT_FLOAT_EQ(EaseRiseHoldFall(0.8), 0.5f);
    // A quarter of the way through the rise already gives one half, as a square root does: 0.0375
    // / 0.15 = 0.25, whose root is 0.5.
    EXPECT_NEAR(EaseRiseHoldFall(0.0375), 0.5f, 1e-6);

    SpawnEnchantFlash({0, 0, 0}, 0xC8FF8040u, 2.0f);
    ASSERT_EQ(Textures(),
              (std::vector<std::string>{"cross_01", "shine_00", "shine_00", "circle_01", "ring00"}));
    // The circle has a third of the given alpha: 0xC8 is 200, and 200 / 3 truncates to 66, or
    // 0x42. The ring below has half, 100 or 0x64, and is white whatever the colour.
    EXPECT_EQ(pieces_[3].piece->start.colour, 0x42FF8040u);
    EXPECT_EQ(pieces_[4].piece->start.colour, 0x64FFFFFFu);
    // A negative time is a delay: the ring starts 0.05 s after the rest.
    EXPECT_DOUBLE_EQ(pieces_[4].piece->time, -0.05);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef906"}));

    // Elements 0 and 7 fall back to white, while 3 has a colour of its own.
    for (int32_t element : {0, 7, 3}) {
        ResetEffectRuntime();
        pieces_.clear();
        SpawnElementCharge({0, 0, 0}, element);
        const uint32_t colour = element == 3 ? 0x5064FA14u : 0xC8FFFFFFu;
        ASSERT_EQ(Count("circle_04"), 6u);
        for (const auto& ring : pieces_) EXPECT_EQ(ring.piece->start.colour, colour) << element;
        auto streaks = Live<efEffect::CConcentrate>();
        ASSERT_EQ(streaks.size(), 3u);
        // The first streak stays white for all three elements; the third takes the element's
        // colour.
        EXPECT_EQ(streaks[0]->colour, 0x78FFFFFFu);
        EXPECT_EQ(streaks[2]->colour, colour) << element;
    }
}

}  // namespace heal_enchant_test
}  // namespace effects_test
