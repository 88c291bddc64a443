// The shared spawn recipes: which pieces they build, on which layer, with which
// texture, colour, size, life and channels, and the draws they make.
#include "effects/basic/spawn_recipes.h"

#include <memory>
#include <string>
#include <vector>

#include "effects/runtime/effect_random.h"
#include "tests/effects/recipe_fixture.h"

namespace effects_test {
namespace spawn_recipes_test {

namespace d3d = platform::d3d;
using d3d::Vector3;

// The smoke tests below rely on the fixture starting each test with the random state at
// kRecipeSeed and noting every spawned piece, with its texture, in pieces_.
class SpawnRecipeTest : public RecipeTest {};

TEST_F(SpawnRecipeTest, BillboardFamilyPiecesGrowAndFade) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and must return exactly this
        // type. That is why the primitive spawners spell out their return type, which converts
        // their pointer to the base class.
        std::shared_ptr<CBillboard> (*spawn)(const Vector3&);
        int32_t layer;
        EaseFn ease;
        bool depth_test;
        bool primitive;
    };
    const Case cases[] = {
        {"soft", [](const Vector3& at) { return SpawnBillboardSoft("ball_03", at, 0.5, 2, 0x80FF0000, 3); },
         3, EaseRoot4, false, false},
        {"billboard", [](const Vector3& at) { return SpawnBillboard("ball_03", at, 0.5, 2, 0x80FF0000, 3); },
         3, EaseSqrt, false, false},
        {"primitive",
         [](const Vector3& at) -> std::shared_ptr<CBillboard> {
             return SpawnPrimitive("ball_03", at, 0.5, 2, 0x80FF0000, 3);
         },
         3, EaseRoot4, true, true},
        {"moving",
         [](const Vector3& at) -> std::shared_ptr<CBillboard> {
             // This recipe takes no layer and settles on 5 itself; the last argument is an
             // optional facing direction, and null leaves the quad unturned.
             return SpawnPrimitiveMoving("ball_03", at, 0.5, 2, 0x80FF0000, nullptr);
         },
         5, EaseSqrt, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pieces_.clear();
        auto piece = c.spawn({1, 2, 3});
        ASSERT_TRUE(piece);
        ASSERT_EQ(pieces_.size(), 1u);
        EXPECT_EQ(pieces_[0].texture, "ball_03");
        EXPECT_EQ(piece->layer, c.layer);
        EXPECT_EQ(piece->life, 0.5);
        EXPECT_EQ(piece->start.colour, 0x80FF0000u);
        EXPECT_EQ(piece->start.size[0], 0.0f);
        EXPECT_EQ(piece->start.position[2], 3.0f);
        EXPECT_EQ(piece->depth_test, c.depth_test);
        // The size channel carries the target in a: the piece starts at size 0 and grows to 2 on
        // both axes. The recipes differ here only in the ease.
        const auto& size = piece->channels[CBillboard::kSize];
        EXPECT_EQ(size.function, &TweenVec2Lerp);
        EXPECT_EQ(size.ease, c.ease);
        EXPECT_EQ(size.a[0], 2.0f);
        EXPECT_EQ(size.a[1], 2.0f);
        const auto& alpha = piece->channels[CBillboard::kAlpha];
        EXPECT_EQ(alpha.function, &TweenScalarFadeInOut);
        EXPECT_EQ(alpha.a[0], 0.0f);
        EXPECT_EQ(alpha.b[0], 0.7f);
        EXPECT_FALSE(piece->channels[CBillboard::kPosition].is_set());  // none of them moves
        auto* primitive = dynamic_cast<CPrimitive*>(piece.get());
        EXPECT_EQ(primitive != nullptr, c.primitive);
        if (primitive) {
            EXPECT_FALSE(primitive->align);
            EXPECT_EQ(primitive->up.y, 1.0f);
        }
    }
    // A facing direction turns the moving quad's face along it.
    const Vector3 facing{0, 0, 1};
    // The direction only orients the quad: it becomes the up vector and switches align on, while
    // the position channel stays unset, so the piece does not travel despite the recipe's name.
    auto turned = SpawnPrimitiveMoving("ball_03", {0, 0, 0}, 0.5, 2, 0xFFFFFFFF, &facing);
    ASSERT_TRUE(turned);
    EXPECT_TRUE(turned->align);
    EXPECT_EQ(turned->up.z, 1.0f);
    EXPECT_FALSE(turned->channels[CBillboard::kPosition].is_set());
}

TEST_F(SpawnRecipeTest, ZeroSizedBillboardStillLivesItsLife) {
    auto piece = SpawnBillboard("ball_03", {0, 0, 0}, 0.5, 0, 0xFFFFFFFF, 4);
    ASSERT_TRUE(piece);
    int frames = 0;
    // The test's own pointer keeps the piece readable after its release, which shows as kHeld
    // being cleared. The cap of 100 frames ends the loop if the flag never drops.
    while ((piece->flags & CBillboard::kHeld) && frames < 100) {
        EXPECT_EQ(piece->current.size[0], 0.0f);
        Frame(0.05);
        ++frames;
    }
    // The release falls on a frame boundary, so the clock may be off by up to one 0.05 step; 0.051
    // leaves a little room for rounding.
    EXPECT_NEAR(piece->time, 0.5, 0.051);  // released when its life is over, not before
}

TEST_F(SpawnRecipeTest, ShineFlashStartsFromFixedAlphasAndFadesToTheEndColour) {
    SpawnShineFlash({0, 0, 0}, 0xFFC86432, 0x00C83232, 2, 0.2, 0.1);
    ASSERT_EQ(Textures(), (std::vector<std::string>{"shine_00", "shine_00", "ball_03"}));
    // The alpha of the given colour is ignored: the three pieces take 0xC8, 0x64 and 0xF0 and
    // share its 0xC86432.
    const uint32_t colours[] = {0xC8C86432, 0x64C86432, 0xF0C86432};
    // The sizes are 0.6, 1.4 and 0.4 times the given size of 2.
    const float sizes[] = {1.2f, 2.8f, 0.8f}, rotations[] = {0, 0.1f, 0};
    for (size_t i = 0; i < 3; ++i) {
        CBillboard& p = *pieces_[i].piece;
        EXPECT_EQ(p.start.colour, colours[i]);
        EXPECT_FLOAT_EQ(p.start.size[0], sizes[i]);
        EXPECT_EQ(p.start.rotation, rotations[i]);
        EXPECT_EQ(p.layer, 5);
        EXPECT_FALSE(p.depth_test);
        EXPECT_EQ(p.time, -0.1);
        EXPECT_FALSE(p.channels[CBillboard::kSize].is_set());
        // The clock is set just short of the 0.2 s life, so the piece is still alive while its
        // colour has all but reached the end colour. Update(0) then recomputes the current values
        // without moving the clock.
        p.time = 0.2 * 0.999;
        p.Update(0);
        EXPECT_EQ(p.current.colour >> 24, 0u);
        EXPECT_EQ(p.current.colour & 0xFFFFFF, 0xC83232u);
    }
}

TEST_F(SpawnRecipeTest, RingsAreStaggeredAndDrawnAtHalfAlpha) {
    SpawnRingFlash({0, 0, 0}, 0xFFC85032, 1, 0, 1, 0);
    // Each shine flash makes three pieces, so two flashes give 6; with a ring count of 0 nothing
    // follows them.
    EXPECT_EQ(pieces_.size(), 6u);  // the two shine flashes only

    pieces_.clear();
    SpawnRingFlash({0, 0, 0}, 0xFFC85032, 2, 2, 1.5f, 0.1);
    ASSERT_EQ(pieces_.size(), 10u);
    // The leading 0.6 is the first shine's own share of a flash's size. The flash is asked for 1.5
    // × 2 × 1.5 = 4.5, so its first piece starts at 2.7.
    EXPECT_FLOAT_EQ(pieces_[0].piece->start.size[0],
                    0.6f * 1.5f * 2 * 1.5f);  // first flash at 1.5·size·scale
    // Piece 3 opens the second flash, which uses 2.0 in place of 1.5: 0.6 × 6 = 3.6.
    EXPECT_FLOAT_EQ(pieces_[3].piece->start.size[0], 0.6f * 2.0f * 2 * 1.5f);
    const char* textures[] = {"circle_11", "circle_11", "circle_30", "circle_30"};
    // In each pair the second ring starts 0.05 s after the first, on top of the shared delay of
    // 0.1.
    const double times[] = {-0.1, -0.15, -0.1, -0.15};
    const float sizes[] = {3.0f, 3.0f, 5.6f, 5.6f};
    for (size_t i = 0; i < 4; ++i) {
        // The rings come after the six flash pieces, so this index depends on the recipe spawning
        // the flashes first.
        const auto& ring = pieces_[6 + i];
        EXPECT_EQ(ring.texture, textures[i]);
        EXPECT_DOUBLE_EQ(ring.piece->time, times[i]);
        // Half of alpha 255, rounded down, is 127 = 0x7F.
        EXPECT_EQ(ring.piece->start.colour, 0x7FC85032u);
        EXPECT_EQ(ring.piece->channels[CBillboard::kSize].a[0], sizes[i]);
        EXPECT_EQ(ring.piece->life, 0.3);
    }

    pieces_.clear();
    SpawnDoubleRing({0, 0, 0}, 0xFFC85032, 2, 0.2);
    ASSERT_EQ(pieces_.size(), 2u);
    EXPECT_EQ(pieces_[1].piece->start.colour, 0x7FC85032u);
    // The same 0.05 s stagger applies to the double ring: 0.2 + 0.05 = 0.25 of waiting. Its life
    // is 0.4 s, against 0.3 s for the rings of a flash.
    EXPECT_DOUBLE_EQ(pieces_[1].piece->time, -0.25);
    EXPECT_EQ(pieces_[1].piece->life, 0.4);
}

TEST_F(SpawnRecipeTest, StreakPiecesTakeTheirQuarterOfTheTexture) {
    auto spark = SpawnSparkStreak({0, 0, 0}, 0xFF00FF00, 0.5, 1, 2, 0.3f, 4);
    auto flipped = SpawnSparkStreakFlipped({0, 0, 0}, 0xFF00FF00, 1, 2, 0.3f, 1.5f, 0.5);
    ASSERT_TRUE(spark && flipped);
    EXPECT_EQ(Textures(), (std::vector<std::string>{"spark_ball", "spark_ball"}));
    // The four values are left, top, right and bottom: the first quarter of the width at full
    // height. The flipped streak swaps top and bottom, which mirrors the same quarter.
    EXPECT_EQ(std::vector<float>(spark->start.uv, spark->start.uv + 4), (std::vector<float>{0, 0, 0.25f, 1}));
    EXPECT_EQ(std::vector<float>(flipped->start.uv, flipped->start.uv + 4),
              (std::vector<float>{0, 1, 0.25f, 0}));
    EXPECT_FLOAT_EQ(spark->start.size[1], 1.4f);
    // The two streaks use their pivot in different ways: the spark's channel heads for the given
    // 4, while the flipped one starts at the given 1.5.
    EXPECT_EQ(spark->channels[CBillboard::kPivot].a[1], 4.0f);
    EXPECT_EQ(flipped->start.pivot[1], 1.5f);
    EXPECT_EQ(flipped->channels[CBillboard::kPivot].ease, &EaseSquare);
    EXPECT_FLOAT_EQ(flipped->channels[CBillboard::kSize].a[1], 0.8f);

    auto glow = SpawnGlowStreak({1, 0, 0}, 0xFFFFFFFF, 1, 1, {0, 1, 0}, 3, 0.5);
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->layer, 2);
    EXPECT_TRUE(glow->face_camera);
    // The direction (0, 1, 0) times the distance 3 gives 3. The start height is 0, so this check
    // cannot tell an end point from an offset.
    EXPECT_EQ(glow->channels[CBillboard::kPosition].a[1], 3.0f);
    EXPECT_TRUE(glow->depth_test);
}

TEST_F(SpawnRecipeTest, SmokePuffDrawsSizeThenLife) {
    const Vector3 drift{1, 0, 0};
    auto puff = SpawnSmokePuff({0, 0, 0}, 0x80808080, 2, &drift);
    // Seeding again after the spawn replays the draws the recipe made. The two draws stay in
    // separate statements because their order matters: size first, 0.8 to 1.2 here, then life, 0.7
    // to 0.9 s. Swapping them in the recipe would break the exact comparisons below.
    xorshift128_state() = kRecipeSeed;
    const float s = (0.4f + 0.2f * EffectRandomFloat()) * 2;
    const double life = 0.7 + 0.2 * EffectRandomUnit();
    ASSERT_TRUE(puff);
    EXPECT_EQ(puff->start.size[0], s);
    EXPECT_EQ(puff->life, life);
    EXPECT_EQ(puff->channels[CBillboard::kPosition].function, &TweenVec3Velocity);
    // The puff swells to twice the size it drew.
    EXPECT_EQ(puff->channels[CBillboard::kSize].a[0], 2 * s);
    EXPECT_EQ(pieces_[0].texture, "smoke");

    pieces_.clear();
    // A null drift is accepted. The last value is the second puff's start time, passed already
    // negative and not as a positive delay.
    EXPECT_TRUE(SpawnSmokePuffPair({0, 0, 0}, 0x80808080, 2, nullptr, -0.3));
    ASSERT_EQ(pieces_.size(), 2u);
    EXPECT_EQ(pieces_[0].piece->start.position[1], 0.5f);  // raised by a quarter of the size
    EXPECT_EQ(pieces_[1].piece->start.position[1], 0.5f);
    EXPECT_EQ(pieces_[1].piece->time, -0.3);
}

TEST_F(SpawnRecipeTest, FasterSmokeCloudsLiveShorterWithTheSameVelocities) {
    SpawnSmokeCloud({0, 0, 0}, 0x80FFFFFF, 2, nullptr, 0, 1);
    // The copy shares ownership of the pieces, so the slow cloud stays readable after pieces_ is
    // cleared.
    const std::vector<spawn::SpawnedPiece> slow = pieces_;
    pieces_.clear();
    // Both clouds must start from the same seed, or their random lives and velocities would differ
    // and comparing piece by piece would mean nothing.
    xorshift128_state() = kRecipeSeed;
    SpawnSmokeCloud({0, 0, 0}, 0x80FFFFFF, 2, nullptr, 0, 2);
    ASSERT_EQ(slow.size(), 3u);
    ASSERT_EQ(pieces_.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Doubling the last argument from 1 to 2 halves each life, while the velocities compared
        // below stay equal.
        EXPECT_DOUBLE_EQ(pieces_[i].piece->life, slow[i].piece->life / 2);
        const auto& a = pieces_[i].piece->channels[CBillboard::kPosition];
        const auto& b = slow[i].piece->channels[CBillboard::kPosition];
        EXPECT_EQ(a.function, &TweenVec3Ballistic);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(a.a[k], b.a[k]);
        EXPECT_EQ(pieces_[i].piece->current.colour >> 24, 0u);  // the alpha channel sets it
        EXPECT_EQ(pieces_[i].texture, "smoke_00");
    }
}

TEST_F(SpawnRecipeTest, WaveCylinderIsARegisteredRingOrNothing) {
    auto ring = SpawnWaveCylinder({0, 0, 0}, 0xFFFF0000, 0x000000FF, 3, 1, 0.5);
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->registered());
    EXPECT_EQ(ring->category, 5);
    EXPECT_EQ(ring->model.slices, 32u);
    // The ring spreads to 3 while its height scale goes to 0, so it flattens as it widens.
    EXPECT_EQ(ring->channels[CEffectModel::kScale].a[0], 3.0f);
    EXPECT_EQ(ring->channels[CEffectModel::kScale].a[1], 0.0f);
    EXPECT_TRUE(ring->depth_test);
    EXPECT_FALSE(ring->face_camera);
    // This variant changes two things together: the depth test is off and the ring turns to the
    // camera.
    auto flat = SpawnWaveCylinderNoDepth({0, 0, 0}, 0xFFFF0000, 0x000000FF, 3, 1, 0.5);
    ASSERT_TRUE(flat);
    EXPECT_FALSE(flat->depth_test);
    EXPECT_TRUE(flat->face_camera);

    // The rings made above sit in category 5 as well, so the list is emptied before the count
    // below can prove that a failed spawn left nothing.
    ResetEffectRuntime();
    // When the device cannot create the buffers, the recipe returns null and registers no
    // half-built ring.
    device_.fail_buffers = true;
    EXPECT_FALSE(SpawnWaveCylinder({0, 0, 0}, 0xFFFF0000, 0x000000FF, 3, 1, 0.5));
    EXPECT_EQ(EffectCategoryCount(5), 0);
}

}  // namespace spawn_recipes_test
}  // namespace effects_test
