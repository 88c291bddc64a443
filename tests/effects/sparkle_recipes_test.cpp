// Sparkles, explosion sheets, debris and impacts: what each recipe builds, with which
// colours, delays and frames.
#include "effects/elements/sparkle_recipes.h"

#include "effects/basic/explode_emitters.h"
#include "effects/runtime/billboard_variants.h"
#include "tests/effects/elements_fixture.h"

namespace effects_test {
namespace sparkle_recipes_test {

using platform::d3d::Vector3;

using SparkleTest = ElementsTest;

TEST_F(SparkleTest, HealSparkleIsACrossAndAThirdAlphaHaloWaitingItsDelay) {
    SpawnHealSparkle({0, 1, 0}, 0xFF6464C8u, 1.0, 2.0f, 0.5f, 0.5);
    ASSERT_EQ(Textures(), (std::vector<std::string>{"cross_01", "circle_01"}));
    EXPECT_EQ(pieces_[0].piece->start.colour, 0xFF6464C8u);
    // The halo keeps the red, green and blue and takes a third of the alpha: 255 / 3 = 85 = 0x55.
    EXPECT_EQ(pieces_[1].piece->start.colour, 0x556464C8u);
    EXPECT_FLOAT_EQ(pieces_[0].piece->start.rotation, 0.5f);
    for (const auto& p : pieces_) {
        // A waiting piece has a negative clock; the delay of 0.5 given as a positive number
        // becomes a start at -0.5.
        EXPECT_DOUBLE_EQ(p.piece->time, -0.5);
        EXPECT_FALSE(p.piece->depth_test);
    }
    Frame(0);
    Frame(0.25);
    EXPECT_DOUBLE_EQ(pieces_[0].piece->time, -0.25) << "its life counts from the end of the delay";
}

TEST_F(SparkleTest, ExplosionSpritePlaysTheWholeSheetOnTwoLayers) {
    // Unlike the heal sparkle's delay, the wait is passed here as the start time itself, already
    // negative: -0.3 arrives unchanged in both pieces.
    EXPECT_TRUE(SpawnExplosionSprite({0, 0, 0}, true, 1.0, 3.0f, -0.3));
    ASSERT_EQ(pieces_.size(), 2u);
    const int32_t layers[2] = {2, 5};
    for (size_t i = 0; i < 2; ++i) {
        // The recorder holds plain billboards, and the sheet is reached only through the sprite
        // class.
        auto* sprite = dynamic_cast<CBBSprite*>(pieces_[i].piece.get());
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->layer, layers[i]);
        EXPECT_DOUBLE_EQ(sprite->time, -0.3);
        EXPECT_EQ(sprite->sheet.Frame(1.0), 15);
        EXPECT_EQ(sprite->start.colour, 0xA0FFFFFFu);
    }
}

TEST_F(SparkleTest, DebrisAndImpactsBuildTheirPieces) {
    // True does not promise pieces: this call succeeds and none has been recorded when it returns.
    EXPECT_TRUE(SpawnDebrisBurst("stone_01", {0, 0, 0}, 2, 3, 1, 0xFFC86432u, 2, 0, true, 0));
    EXPECT_TRUE(pieces_.empty());

    // Expected counts for each kind of impact, told apart by texture. Both kinds have one column
    // and one first ring; the heavy one adds 16 stones and an explosion, the light one 8 sparks
    // and a second ring.
    struct Case {
        bool heavy;
        size_t stones, sparks, column, rings, second_rings, explosions;
    };
    for (const Case& c : {Case{true, 16, 0, 1, 1, 0, 1}, Case{false, 0, 8, 1, 1, 1, 0}}) {
        // The explosions are counted among the live effects and the rest in pieces_, so both must
        // be emptied, or the heavy case's explosion could be counted in the light case, which
        // expects none.
        ResetEffectRuntime();
        pieces_.clear();
        EXPECT_TRUE(SpawnImpactBurst({0, 0, 0}, c.heavy, 0.5, 6, 12, false));
        EXPECT_EQ(Count("stone_01"), c.stones) << c.heavy;
        EXPECT_EQ(Count("ball_02"), c.sparks) << c.heavy;
        EXPECT_EQ(Count("ball_05"), c.column) << c.heavy;
        EXPECT_EQ(Count("circle_02"), c.rings) << c.heavy;
        EXPECT_EQ(Count("circle_10"), c.second_rings) << c.heavy;
        EXPECT_EQ(Live<efEffect::CExplode>().size(), c.explosions) << c.heavy;
        for (const auto& p : pieces_) EXPECT_FALSE(p.piece->depth_test);
        for (const auto& s : With("ball_02")) {
            // Each spark draws its own alpha from 140 up to 254, so the test checks the range and
            // not one value.
            const uint32_t alpha = s.piece->start.colour >> 24;
            EXPECT_GE(alpha, 140u);
            EXPECT_LT(alpha, 255u);
        }
        for (const auto& s : With("stone_01")) EXPECT_EQ(s.piece->layer, 2);
    }
    // The heavy explosion's puffs keep alpha 0.
    ResetEffectRuntime();
    SpawnImpactBurst({0, 0, 0}, true, 0.5, 6, 12, true);
    EXPECT_EQ(Live<efEffect::CExplode>()[0]->colour, 0x00C85032u);
}

}  // namespace sparkle_recipes_test
}  // namespace effects_test
