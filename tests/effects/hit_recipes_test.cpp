// Spark, ball and hit-burst recipes: the colour tables by kind, the pieces of the
// bursts and streaks, their draws, delays and sounds.
#include "effects/basic/hit_recipes.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effects/runtime/effect_random.h"
#include "tests/effects/recipe_fixture.h"

namespace effects_test {
namespace hit_recipes_test {

namespace d3d = platform::d3d;
using d3d::Vector3;

// Calls the hit recipes directly and checks the pieces they record, mostly by index, so the order
// in which a recipe spawns its parts is part of what is tested. Colours are chosen by a kind
// number, which requests carry as a float. Where sizes or lives are random, a test sets the
// generator to a known seed and repeats the draws in the recipe's order. Delays appear as negative
// piece times.
class HitRecipeTest : public RecipeTest {};

// Uses plain TEST because the colour tables are pure functions and need no effect runtime.
TEST(HitColourTest, KindsPickTheirRowAndAnythingElseTheDefault) {
    EXPECT_EQ(BallColorByKind(2), 0xC86464C8u);
    EXPECT_EQ(ShineStartColorByKind(5), 0x00C86496u);
    EXPECT_EQ(ShineEndColorByKind(3), 0x00145014u);
    // Zero, one past the last row and a negative kind all give the default colours.
    for (int32_t kind : {0, 7, -1}) {
        EXPECT_EQ(BallColorByKind(kind), 0xC8C86432u);
        EXPECT_EQ(ShineEndColorByKind(kind), 0x00C85032u);
    }
    uint32_t a = 0, b = 0, d = 0;
    // The palette functions write through out pointers and accept null for a colour the caller
    // doesn't want.
    HitPalette1ByKind(6, &a, &b, nullptr, &d);
    EXPECT_EQ(a, 0x6EC86432u);
    EXPECT_EQ(b, 0xDCC86432u);
    EXPECT_EQ(d, 0xF0502814u);
    uint32_t c = 0;
    HitPalette2ByKind(0, nullptr, &b, &c, nullptr);
    EXPECT_EQ(b, 0x506464C8u);
    EXPECT_EQ(c, 0xDCC85032u);
    HitPalette3ByKind(5, nullptr, &b, nullptr, nullptr);
    EXPECT_EQ(b, 0xDC643296u);
    // Parameters that are no number or too large for an integer take the default row.
    for (float p : {std::numeric_limits<float>::quiet_NaN(), 1e12f, -1e12f, 0.9f})
        EXPECT_EQ(BallColorByKind(KindFromParam(p)), 0xC8C86432u) << p;
    // The fraction is cut off, not rounded: 2.9 is kind 2, and 0.9 above becomes 0 and so the
    // default.
    EXPECT_EQ(KindFromParam(2.9f), 2);
}

TEST_F(HitRecipeTest, BallBurstGravityFollowsTheSize) {
    struct Case {
        float size, ball_scale, gravity;
    };
    // The figures fit a gravity of 7 - 10 × size with the size capped at 4: size 1 gives -3, 0.5
    // gives 2, and both 4 and 10 give -33. The ball scale has separate limits, 1.5 below and 4.5
    // above, so size 4 keeps its 4.
    for (const Case c : {Case{1, 1.5f, -3}, Case{0.5f, 1.5f, 2}, Case{10, 4.5f, -33}, Case{4, 4, -33}}) {
        SCOPED_TRACE(c.size);
        pieces_.clear();
        // The seed is set here and again before the expected values, so both sides draw the same
        // numbers.
        xorshift128_state() = kRecipeSeed;
        SpawnBallBurst({0, 0, 0}, 0xC8C86432, c.size);
        ASSERT_EQ(pieces_.size(), 16u);
        // The first ball: life from R, size from r, both over the clamped size.
        xorshift128_state() = kRecipeSeed;
        // Life must be drawn before size, as the recipe does. Swapping these two lines would
        // consume the sequence in another order and give different values.
        const double life = 0.25 + 0.1 * EffectRandomUnit();
        const float s = (0.05f + 0.07f * EffectRandomFloat()) * c.ball_scale;
        const CBillboard& ball = *pieces_[0].piece;
        EXPECT_EQ(ball.life, life);
        EXPECT_FLOAT_EQ(ball.start.size[0], s);
        EXPECT_EQ(ball.channels[CBillboard::kPosition].function, &TweenVec3Ballistic);
        // The ballistic tween keeps gravity in the y component of its second parameter.
        EXPECT_FLOAT_EQ(ball.channels[CBillboard::kPosition].b[1], c.gravity);
        EXPECT_EQ(ball.layer, 5);
        EXPECT_FALSE(ball.depth_test);
    }
}

TEST_F(HitRecipeTest, SparkStreaksStayInTheirPlaneAndTravelBackwards) {
    // A count of zero or below spawns nothing.
    SpawnHitSparks({0, 1, 2}, 0xF0C83232, 2, 0, 1, 0.8, 0);
    SpawnHitSparks({0, 1, 2}, 0xF0C83232, 2, -3, 1, 0.8, 0);
    EXPECT_TRUE(pieces_.empty());

    SpawnHitSparks({0, 1, 2}, 0xF0C83232, 2, 6, 1, 0.8, 0.1);
    SpawnHitSparksFlat({0, 1, 2}, 0xF0C83232, 2, 6, 1, 0.8, 0.1);
    ASSERT_EQ(pieces_.size(), 12u);
    for (size_t i = 0; i < pieces_.size(); ++i) {
        // The cast is needed because align, face_camera and the up vector belong to CPrimitive,
        // not to the billboard the fixture stores.
        const auto* p = dynamic_cast<const CPrimitive*>(pieces_[i].piece.get());
        ASSERT_TRUE(p);
        const float* to = p->channels[CBillboard::kPosition].a;
        // The first six pieces come from SpawnHitSparks, which keeps y at 1; the other six come
        // from the flat variant, which keeps z at 2.
        if (i < 6)
            EXPECT_EQ(to[1], 1.0f);  // the horizontal plane
        else
            EXPECT_EQ(to[2], 2.0f);  // the x-y plane
        EXPECT_EQ(pieces_[i].texture, "hit2");
        EXPECT_TRUE(p->align && p->face_camera);
        // The factor 0.8 scales the life to 0.28 s, and also the random part of the delay, so
        // start times lie between -0.14 and -0.1.
        EXPECT_DOUBLE_EQ(p->life, 0.35 * 0.8);
        EXPECT_LE(p->time, -0.1);  // within the first 5 % of the life after the delay
        EXPECT_GT(p->time, -0.1 - 0.05 * 0.8);
        // Against its direction: from the position, opposite the quad's up vector.
        const Vector3 moved{to[0], to[1] - 1, to[2] - 2};
        EXPECT_LT(d3d::Vec3Dot(moved, p->up), 0.0f);
        // Streaks start with no length and so have to grow into view.
        EXPECT_EQ(p->start.size[1], 0.0f);
    }
    pieces_.clear();
    SpawnHitSparks3D({0, 0, 0}, 0xC8C86432, 0.1f, 2, 1.0, 0);
    SpawnBallBurst3D({0, 0, 0}, 0xC8C86432, 0.1f, 2, 5, 1.0, 0);
    // Twelve spark pieces come first, then the five balls asked for, which puts the first ball at
    // index 12.
    ASSERT_EQ(pieces_.size(), 17u);
    EXPECT_EQ(pieces_[12].texture, "ball_03");
    EXPECT_EQ(pieces_[12].piece->channels[CBillboard::kAlpha].b[0], 0.8f);
}

TEST_F(HitRecipeTest, HitBurstLayersAndStretch) {
    struct Case {
        float stretch, k;
        bool streaks;
        size_t pieces;
    };
    // The streak flag adds two pieces to the basic four. The factor k is the expected widening of
    // the outer layer's first size: 1 at stretch 0.5 and 1.3 at stretch 2.
    for (const Case c : {Case{0.5f, 1, false, 4}, Case{2, 1.3f, true, 6}}) {
        SCOPED_TRACE(c.stretch);
        pieces_.clear();
        SpawnHitBurst({0, 0, 0}, 0xA0C85032, 2, 0.5f, 0xDCC85032, c.stretch, c.streaks, 0.1);
        ASSERT_EQ(pieces_.size(), c.pieces);
        EXPECT_EQ(Textures()[0], "ball_03");
        const CBillboard& core = *pieces_[0].piece;
        // Stretch scales the core's starting size: 0.3 at stretch 0.5 and 1.2 at stretch 2.
        EXPECT_FLOAT_EQ(core.start.size[0], 0.6f * c.stretch);
        EXPECT_EQ(core.channels[CBillboard::kSize].a[1], 10.0f);
        EXPECT_EQ(core.channels[CBillboard::kAlpha].a[0], 0.1f);
        const CBillboard& outer = *pieces_[2].piece;
        // For size 2 and stretch 2 the outer layer goes from 0.9 × 2 × 1.3 = 2.34 to 0.9 × 2 × 2 =
        // 3.6. At stretch 0.5 it shrinks instead, from 1.8 to 0.9.
        EXPECT_FLOAT_EQ(outer.channels[CBillboard::kSize].a[0], 0.9f * 2 * c.k);
        EXPECT_FLOAT_EQ(outer.channels[CBillboard::kSize].a[1], 0.9f * 2 * c.stretch);
        EXPECT_EQ(pieces_[3].texture, "hit1");
        for (const auto& p : pieces_) {
            EXPECT_EQ(p.piece->start.rotation, 0.5f);
            EXPECT_EQ(p.piece->life, 0.2);
            EXPECT_FALSE(p.piece->depth_test);
        }
        if (c.streaks) {
            // The streak has half the alpha of the second colour: 0xDC is 220, and 110 is 0x6E.
            EXPECT_EQ(pieces_[5].piece->start.colour, 0x6EC85032u);
            EXPECT_EQ(pieces_[5].piece->start.pivot[1], 3.0f);
            // The burst's own delay of 0.1 s plus a further 0.05 s for this streak.
            EXPECT_DOUBLE_EQ(pieces_[5].piece->time, -0.15);
        }
    }
}

TEST_F(HitRecipeTest, VariantsAndCompositesBuildTheirParts) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spawn)();
        size_t pieces;
    };
    // Expected counts are written as sums, one term per part, so a changed part shows up as a
    // changed term.
    const Case cases[] = {
        {"red lite",
         [] {
             SpawnRedHitBurstLite({0, 0, 0}, 1, 0);
         },
         6 + 8},
        {"red",
         [] {
             SpawnRedHitBurst({0, 0, 0}, 1, 0, 0.1);
         },
         6 + 8 + 12},
        {"blue lite",
         [] {
             SpawnBlueHitBurstLite({0, 0, 0}, 1, 0);
         },
         6 + 4},
        {"blue",
         [] {
             SpawnBlueHitBurst({0, 0, 0}, 1, 0);
         },
         6 + 8 + 12},
        {"ball ring",
         [] {
             SpawnBallRingHit({0, 0, 0}, 1);
         },
         16 + 6 + 4 + 12},
        {"spark shine",
         [] {
             SpawnSparkShineHit({0, 0, 0}, 1);
         },
         12 + 3 + 3 + 12},
        {"ball ring small",
         [] {
             SpawnBallRingHitSmall({0, 0, 0}, 1);
         },
         16 + 6 + 2},
        {"spark shine red",
         [] {
             SpawnSparkShineHitRed({0, 0, 0}, 1);
         },
         12 + 6},
        {"cross slash",
         [] {
             SpawnCrossSlash({0, 0, 0}, 1, 0.3f);
         },
         12 + 8 + 8 + 12},
    };
    for (const Case& c : cases) {
        pieces_.clear();
        c.spawn();
        EXPECT_EQ(pieces_.size(), c.pieces) << c.name;
    }
}

TEST_F(HitRecipeTest, CrossSlashLiesAcrossTheViewAndWaits) {
    // The camera looks along +z, so screen up is world y and the offset can be read straight from
    // the positions.
    device_.LookAt({0, 0, -10}, {0, 0, 0});
    SpawnCrossSlash({0, 0, 0}, 1, 1.2566371f);  // offset straight up the screen
    ASSERT_EQ(pieces_.size(), 40u);
    const CBillboard& below = *pieces_[0].piece;
    const CBillboard& above = *pieces_[4].piece;
    EXPECT_NEAR(below.start.position[1], -0.6f, 1e-5);
    EXPECT_NEAR(above.start.position[1], 0.6f, 1e-5);
    EXPECT_NEAR(below.start.position[0], 0.0f, 1e-5);
    // The piece is turned half a circle from the slash angle, so it points the opposite way along
    // the same line.
    EXPECT_NEAR(pieces_[6].piece->start.rotation, 1.2566371f + d3d::kPi, 1e-6);
    EXPECT_DOUBLE_EQ(pieces_[1].piece->time, -0.02);
    // The first twelve pieces draw the slash; the remaining 28 wait at least 0.2 s for it.
    for (size_t i = 12; i < pieces_.size(); ++i) EXPECT_LE(pieces_[i].piece->time, -0.2) << i;
}

TEST_F(HitRecipeTest, BallSprayByKindPlaysBySize) {
    // Sixteen balls come first and three more pieces follow, which is why index 16 is the first of
    // the second part.
    SpawnBallSprayKind({0, 0, 0}, 0xC8C86432, 3, 0x00C86432, 0x00C85032);
    ASSERT_EQ(pieces_.size(), 19u);
    EXPECT_EQ(pieces_[16].piece->start.colour, 0xC8C86432u);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sb002"});
    sound_.plays.clear();
    Frame(0.1);  // past the repeat guard
    pieces_.clear();
    EffectRequest request;
    // Just above the boundary: power 3 still plays sb002, and 3.01 already plays sb000.
    request.power = 3.01f;
    request.param1 = 2;
    SpawnBallSprayForRequest(request);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sb000"});
    EXPECT_EQ(pieces_[0].piece->start.colour, 0xC86464C8u);
    EXPECT_EQ(pieces_[16].piece->start.colour, 0xC86464C8u);
    // Colour channels are floats in red, green, blue order, so index 2 is blue and 0xC8 is 200 of
    // 255.
    EXPECT_EQ(pieces_[16].piece->channels[CBillboard::kColour].a[2], 200.0f / 255);  // 0x3232C8's blue
}

TEST_F(HitRecipeTest, AngledHitTurnsByDegreesAndMirrors) {
    struct Case {
        float param1, angle, degrees;
    };
    // A negative rotation mirrors the angle by changing its sign, and the result is brought into 0
    // to 360. So -90 with -1 becomes 90, 30 with -0.5 becomes -30 and then 330, while 30 with 0
    // isn't mirrored.
    for (const Case c : {Case{-90, -1, 90}, Case{30, 0, 30}, Case{30, -0.5f, 330}, Case{-30, 1, 330}}) {
        pieces_.clear();
        EffectRequest request;
        request.power = 2;
        request.param1 = c.param1;
        request.param2 = 3;
        request.rotation[0] = c.angle;
        SpawnAngledHit(request, 0.05);
        ASSERT_EQ(pieces_.size(), 4u);
        const float theta = c.degrees * 0.017453292f;
        EXPECT_FLOAT_EQ(pieces_[0].piece->start.rotation, theta) << c.param1;
        EXPECT_EQ(pieces_[0].piece->start.colour, 0x7864F064u);
        EXPECT_EQ(pieces_[1].piece->start.colour, 0xC864F064u);
        EXPECT_EQ(pieces_[3].texture, "hit2");
        // The streak travels along the turned direction, 8 units at power 2; x is the sine because
        // angle 0 points along the other axis.
        EXPECT_NEAR(pieces_[3].piece->channels[CBillboard::kPosition].a[0], 8 * std::sin(theta), 1e-5);
        EXPECT_EQ(pieces_[3].piece->time, -0.05);
    }
    pieces_.clear();
    EffectRequest nan_kind;
    // A kind that is not a number must still give a colour, here the default one.
    nan_kind.param2 = std::numeric_limits<float>::quiet_NaN();
    SpawnAngledHitWithSound(nan_kind);
    EXPECT_EQ(pieces_[0].piece->start.colour, 0x786464C8u);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sb024"});
}

TEST_F(HitRecipeTest, BloodSpritesPlayTheirSheets) {
    SpawnBloodSplash({0, 0, 0}, 1);
    ASSERT_EQ(pieces_.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        const auto* sprite = dynamic_cast<const CBBSprite*>(pieces_[i].piece.get());
        ASSERT_TRUE(sprite);
        // In each group of four the first sprite starts at frame 4 and the other three at frame
        // 12.
        EXPECT_EQ(sprite->sheet.first_frame, i % 4 == 0 ? 4 : 12);
        EXPECT_EQ(sprite->sheet.end_mode, SpriteSheet::kHoldLast);
        // Sprites start 5 ms apart in spawn order, so the twelfth waits 0.055 s.
        EXPECT_DOUBLE_EQ(sprite->time, -0.005 * static_cast<double>(i));
        EXPECT_EQ(sprite->layer, 2);
    }
    pieces_.clear();
    SpawnBloodBurst({0, 0, 0}, 2);
    ASSERT_EQ(pieces_.size(), 13u);
    // A cast to a reference throws std::bad_cast when the type is wrong, so no null check is
    // needed here.
    EXPECT_EQ(dynamic_cast<const CBBSprite&>(*pieces_[1].piece).sheet.first_frame, 12);
    // The thirteenth sprite differs from the twelve before it: it starts at frame 0, has no pivot
    // channel and begins without delay.
    const auto& last = dynamic_cast<const CBBSprite&>(*pieces_[12].piece);
    EXPECT_EQ(last.sheet.first_frame, 0);
    EXPECT_FLOAT_EQ(last.start.size[0], 1.8f);
    EXPECT_FALSE(last.channels[CBillboard::kPivot].is_set());
    EXPECT_EQ(last.time, 0);
}

}  // namespace hit_recipes_test
}  // namespace effects_test
