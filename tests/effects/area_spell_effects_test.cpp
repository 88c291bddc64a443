// Dark magic and its black holes, the finishing blow, the poison vortex and the ring
// bursts' curves, the crush and ice fields, the thunder grids (their cells, bolts,
// rings, balls and the extent cap) and the picture of a thunder field striking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/classes/class_conventions.h"
#include "effects/classes/dark_magic.h"
#include "effects/classes/fire_effects.h"
#include "effects/classes/fire_storm.h"
#include "effects/classes/impact_hits.h"
#include "effects/classes/poison_vortex.h"
#include "effects/classes/status_clouds.h"
#include "effects/classes/thunder_grids.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/elements/black_hole.h"
#include "effects/runtime/lightning.h"
#include "tests/effects/installed_classes_fixture.h"

namespace effects_test {
namespace area_spell_effects_test {

namespace d3d = platform::d3d;
using d3d::Vector3;

// Plays area spells by number, or calls their spawn functions directly, then checks what they left
// behind: the billboards recorded in pieces_, the models and the live effects. A negative time on
// any of these is a delay still to run, so most timing checks need no frames, and Frame is called
// only where an effect must act by itself. Live effects and recorded pieces outlast a single play,
// so tests that play several cases clear them in between. The curve checks call the tween
// functions on plain numbers, and the last test compares a rendered picture.
class AreaSpellTest : public InstalledClassesTest {
protected:
    // Everything is played one unit above the ground, so the heights expected below start from 1
    // and not from 0.
    static void Play(int32_t id, float power, float value = 0, float value2 = 0) {
        EffectRequest r;
        r.id = id;
        r.position = {0, 1, 0};
        r.power = power;
        r.param1 = value;
        r.param2 = value2;
        PlayEffect(r);
    }
    // The recorded pieces of a texture.
    std::vector<CBillboard*> Pieces(const std::string& texture) const {
        // The pointers are borrowed from pieces_ and must be used before it is cleared. They keep
        // the order of recording, which the checks by index rely on.
        std::vector<CBillboard*> found;
        for (const auto& p : pieces_)
            if (p.texture == texture) found.push_back(p.piece.get());
        return found;
    }
};

TEST_F(AreaSpellTest, DarkMagicReleasesItsBlackHolesAtItsDuration) {
    struct Case {
        int32_t id;
        size_t holes;
    };
    // Number 345 releases the large hole alone and 346 the large one with sixteen small ones. With
    // power 2 the release falls between 0.99 and 1.01 s.
    for (const Case c : {Case{345, 1}, Case{346, 17}}) {
        Play(c.id, 2);
        Frame(0);
        Frame(0.99);
        EXPECT_TRUE(AliveEffects<efEffect::CBlackHole>().empty()) << c.id;
        Frame(0.02);
        EXPECT_TRUE(AliveEffects<efEffect::CDarkMagic>().empty()) << c.id;
        const auto holes = AliveEffects<efEffect::CBlackHole>();
        ASSERT_EQ(holes.size(), c.holes) << c.id;
        std::vector<double> delays;
        for (const auto* hole : holes) {
            // Life tells the two kinds apart: 2 s for the large hole, 1 s for the small ones.
            if (hole->life == 2.0) {
                EXPECT_EQ(hole->radius, 5.0f);  // the large one
                continue;
            }
            EXPECT_GE(hole->radius, 1.5f);
            EXPECT_LE(hole->radius, 2.0f);
            EXPECT_EQ(hole->life, 1.0);
            delays.push_back(-hole->time);
        }
        EXPECT_EQ(delays.size(), c.holes - 1);
        std::sort(delays.begin(), delays.end());
        // Sorted, the small holes start 0.05 s apart, from 0 up to 0.75 s for the sixteenth. The
        // 0.01 s by which the last frame passes the end of the spell is not taken off their
        // delays.
        for (size_t i = 0; i < delays.size(); ++i)
            EXPECT_NEAR(delays[i], 0.05 * static_cast<double>(i), 1e-9);
        // Holes left alive would be counted again in the next case.
        CEffect::DestroyAll();
    }
}

// The disc of small holes faces the camera; looking straight down it lies flat.
TEST_F(AreaSpellTest, BlackHoleDiscFacesTheCamera) {
    for (const Vector3 eye : {Vector3{0, 0, -20}, Vector3{0, 20, 0}}) {
        device_.LookAt(eye, {0, 0, 0});
        Play(346, 2);
        Frame(0);
        Frame(1.0);
        const auto holes = AliveEffects<efEffect::CBlackHole>();
        ASSERT_EQ(holes.size(), 17u);
        for (const auto* hole : holes) {
            // The offset from the point where the spell was played. The camera looks at the
            // origin, so the eye position is also the direction of view, and a zero dot product
            // puts the hole in the plane facing the camera.
            const Vector3 o = hole->position - Vector3{0, 1, 0};
            // The sum is NaN as soon as one component is, so one check covers all three.
            ASSERT_FALSE(std::isnan(o.x + o.y + o.z));
            EXPECT_NEAR(d3d::Vec3Dot(o, eye), 0.0f, 1e-4f);  // at right angles to the view
            EXPECT_LE(d3d::Vec3Length(o), 5.0f + 1e-4f);
        }
        CEffect::DestroyAll();
    }
}

TEST_F(AreaSpellTest, FatalHitStarsFadeWithFaintColoursAndTheThirdPairEnds) {
    effect_classes::SpawnFatalHit({0, 0, 0}, 0x04C83232u, 2, 0xC8C83232u);
    // The top byte of a colour is its alpha. From an alpha of 4 the stars come out at 0 and the
    // rings at 2, so the faint colour must not turn into a strong one.
    for (auto* star : Pieces("hit1")) EXPECT_EQ(star->start.colour >> 24, 0u);
    for (auto* ring : Pieces("circle_11")) EXPECT_EQ(ring->start.colour >> 24, 2u);
    auto hits = AliveEffects<efEffect::CFatalHit>();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->length, 12.0f);
    // Drops the pieces of the spawn itself, so the counts below are of what the ticks add: two
    // streaks per tick, 2 after the first and 6 after the third.
    pieces_.clear();
    Frame(0);
    Frame(0.05);  // one tick
    EXPECT_EQ(Pieces("ball_03").size(), 2u);
    Frame(0.1);  // two more: the third pair ends it
    EXPECT_EQ(Pieces("ball_03").size(), 6u);
    for (auto* streak : Pieces("ball_03")) EXPECT_EQ(streak->start.colour >> 24, 0u);
    EXPECT_TRUE(AliveEffects<efEffect::CFatalHit>().empty());
}

TEST_F(AreaSpellTest, PoisonVortexWindsInOverItsTimeThenClouds) {
    device_.LookAt({0, 40, 0}, {0, 1, 0});  // straight down: the spiral lies flat
    Play(94, 3);                            // B = 12, T = 0.9
    const auto puffs = Pieces("smoke_00");
    ASSERT_EQ(puffs.size(), 800u);
    // Distance from the vertical axis through the origin, which is also the axis of the spiral
    // because Play puts it at x and z 0.
    auto radius = [](const CBillboard* p) { return std::hypot(p->start.position[0], p->start.position[2]); };
    EXPECT_EQ(puffs.front()->time, 0.0);
    EXPECT_NEAR(radius(puffs.front()), 12.0f, 1e-4f);
    // The last puff stands at 0.995 of the way: it waits 0.9 * 0.995 = 0.8955 s and its radius has
    // shrunk to 12 * 0.005 = 0.06.
    EXPECT_NEAR(puffs.back()->time, -0.9 * 0.995, 1e-6);
    EXPECT_NEAR(radius(puffs.back()), 0.06f, 1e-4f);
    for (const auto* p : puffs) EXPECT_NEAR(p->start.position[1], 1.0f, 1e-4f);
    const auto clouds = AliveEffects<efEffect::CBatPoison>();
    ASSERT_EQ(clouds.size(), 2u);
    // The clouds wait the full 0.9 s, so they come in after the last puff has started.
    for (const auto* cloud : clouds) EXPECT_NEAR(cloud->time, -0.9, 1e-6);
}

TEST_F(AreaSpellTest, RingBurstCurvesAndOrbit) {
    namespace ec = effect_classes;
    EXPECT_FLOAT_EQ(ec::EaseHoldHighThenFall(0.4), 0.5f);
    EXPECT_FLOAT_EQ(ec::EaseLateRise30(0.65), 0.5f);
    EXPECT_FLOAT_EQ(ec::EaseLateRise65(1.0), 1.0f);
    EXPECT_FLOAT_EQ(ec::EaseArchThenRise(0.4), 1.0f);
    // 0.70711 is the sine of 45 degrees, the square root of one half.
    EXPECT_NEAR(ec::EaseArchThenRise(0.7), 0.70711f, 1e-5f);
    for (const double x : {0.2, 0.6, 0.8})  // continuous where its pieces meet
        EXPECT_NEAR(ec::EaseArchThenRise(x - 1e-9), ec::EaseArchThenRise(x), 1e-6f) << x;
    const float start[3] = {1, 2, 3}, a[3] = {4, 0.5f, 1};
    float out[3];
    ec::TweenVec3OrbitXZ(out, start, 0, 1, EaseLinear, a, nullptr);
    // At the start the orbit has no radius yet, so the point is exactly the start position.
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[2], 3.0f);
    ec::TweenVec3OrbitXZ(out, start, 1, 1, EaseLinear, a, nullptr);
    // At the end the radius is the full 4 and the angle 1.5, which is 0.5 + 1 from the parameters.
    // Height is left alone.
    EXPECT_NEAR(out[0], 1 + 4 * std::sin(1.5f), 1e-5f);
    EXPECT_EQ(out[1], 2.0f);
    EXPECT_NEAR(out[2], 3 + 4 * std::cos(1.5f), 1e-5f);
}

TEST_F(AreaSpellTest, NumberThreeNinetySevenFlashesSixRingPairs) {
    Play(397, 2);
    const auto rings = Pieces("circle_11");
    ASSERT_EQ(rings.size(), 12u);
    // The integer division groups the rings in twos: 0 and 1 wait 1.3 s, 2 and 3 wait 1.4 s, and
    // 10 and 11 wait 1.8 s.
    for (size_t i = 0; i < 12; ++i)
        EXPECT_NEAR(rings[i]->time, -(1.3 + 0.1 * static_cast<double>(i / 2)), 1e-9);
}

TEST_F(AreaSpellTest, CrushFieldsShrinkRingByRing) {
    struct Case {
        int32_t id;
        std::vector<float> sizes;  // ring 0, 1, ... as fractions of the power
    };
    const Case cases[] = {{411, {0.15f, 0.1f, 0.05f}}, {56, {1 / 6.0f, 1 / 8.0f, 1 / 12.0f, 1 / 24.0f}}};
    for (const Case& c : cases) {
        Play(c.id, 12);
        const auto crushes = AliveEffects<efEffect::CCrush>();
        const size_t k = c.sizes.size() - 1;
        // The cells of a diamond with k rings around its centre: 13 for the two rings of 411, 25
        // for the three of 56.
        EXPECT_EQ(crushes.size(), 2 * k * k + 2 * k + 1) << c.id;
        const float unit = c.id == 411 ? 1.2f : 1.0f;
        for (const auto* crush : crushes) {
            const float spread = crush->size.x / 2;
            // Cells stand 5 * unit apart, so the sum of the x and z distances divided by that
            // spacing is the ring number. Rounding absorbs the float error that a plain cast would
            // cut down to the ring below.
            const auto ring = static_cast<size_t>(
                std::lround((std::fabs(crush->position.x) + std::fabs(crush->position.z)) / (5 * unit)));
            ASSERT_LE(ring, k) << c.id;
            EXPECT_NEAR(spread, 12 * c.sizes[ring], 1e-4f) << c.id << " ring " << ring;
            // A crush sits lower by its own spread. The centre of 411 has spread 12 * 0.15 = 1.8
            // and so stands at 1 - 1.8 = -0.8.
            EXPECT_NEAR(crush->position.y, 1 - spread, 1e-4f);
        }
        CEffect::DestroyAll();
    }
}

TEST_F(AreaSpellTest, IceColumnLevelsStandFourApartAndCentresUpright) {
    Play(50, 3);
    // The life is the handle for picking models: 0.8 s for the upright centres, 0.79 s for the
    // leaning crystals around them.
    auto centres = ModelsWithLife(0.8);
    ASSERT_EQ(centres.size(), 5u);
    // Sorted by height so that the index is the level: 1, 5, 9, 13 and 17, each starting 0.1 s
    // after the one below it.
    std::sort(centres.begin(), centres.end(), [](const CEffectModel* a, const CEffectModel* b) {
        return a->start.position[1] < b->start.position[1];
    });
    for (size_t i = 0; i < centres.size(); ++i) {
        EXPECT_NEAR(centres[i]->start.position[1], 1 + 4 * static_cast<float>(i), 1e-5f);
        EXPECT_NEAR(centres[i]->axis.y, 1.0f, 1e-6f);  // whatever the tilt and yaw
        EXPECT_NEAR(centres[i]->time, -0.1 * static_cast<double>(i), 1e-9);
    }
    const auto outer = ModelsWithLife(0.79);
    ASSERT_EQ(outer.size(), 5u);
    // An upright axis has y equal to 1, so a value under 0.999 means the crystal really leans.
    for (const auto* crystal : outer) EXPECT_LT(crystal->axis.y, 0.999f);
}

// Before 0.3 s only the rings contract; the fire and its storm wait 0.6 s.
TEST_F(AreaSpellTest, FireWhirlRingsFirstThenSmokeThenFire) {
    Play(709, 2);
    const auto rings = ModelsWithLife(0.7);
    ASSERT_EQ(rings.size(), 5u);
    for (size_t i = 0; i < rings.size(); ++i)
        EXPECT_NEAR(rings[i]->time, -0.1 * static_cast<double>(i), 1e-9);
    const auto smoke = Pieces("smoke_00");
    ASSERT_EQ(smoke.size(), 60u);
    for (const auto* puff : smoke) EXPECT_LE(puff->time, -0.3);
    const auto fires = AliveEffects<efEffect::CFire>();
    const auto storms = AliveEffects<efEffect::CFireStorm>();
    ASSERT_EQ(fires.size(), 1u);
    ASSERT_EQ(storms.size(), 1u);
    EXPECT_EQ(fires[0]->time, -0.6);
    EXPECT_EQ(storms[0]->time, -0.6);

    const float start[3] = {1, 2, 3}, a[3] = {0.5f, 4, 10};
    float out[3];
    effect_classes::TweenVec3HelixRise(out, start, 0.5, 1, EaseLinear, a, nullptr);
    // The tween runs on the square of the progress: halfway through, 0.5 * 0.5 = 0.25 of the turn
    // and of the rise of 10 is done. The radius is already the full 4.
    const float g = 0.5f + 3 * effect_classes::kPi * 0.25f;
    EXPECT_NEAR(out[0], 1 + 4 * std::sin(g), 1e-5f);
    EXPECT_NEAR(out[1], 2 + 10 * 0.25f, 1e-5f);
    EXPECT_NEAR(out[2], 3 + 4 * std::cos(g), 1e-5f);
}

class ThunderGridTest : public AreaSpellTest {
protected:
    static std::vector<CLightningVolt*> Bolts() { return AliveEffects<CLightningVolt>(); }
};

// An extent of 3 reaches two cells to each side of the centre, so a square has 5 * 5 = 25 cells,
// each with two bolts, one ring and one ball.
TEST_F(ThunderGridTest, ASquareGridOfThreeStrikesTwentyFiveCells) {
    effect_classes::SpawnThunderGrid({0, 0, 0}, 3, 1.6f, true, false, 0.5f, 5, false, 0);
    const auto bolts = Bolts();
    ASSERT_EQ(bolts.size(), 50u);
    for (size_t i = 0; i < bolts.size(); ++i) {
        // The bolts come in pairs, wide before narrow: 0.8 and 0.4 of the cell measure 1.6. The
        // ring's 12.8 and the ball's 6.4 are 8 and 4 times the same measure.
        EXPECT_FLOAT_EQ(bolts[i]->half_width, i % 2 == 0 ? 1.28f : 0.64f);
        EXPECT_EQ(bolts[i]->start.y, 40.0f);
        EXPECT_EQ(bolts[i]->middle.y, 20.0f);
        EXPECT_EQ(bolts[i]->end.y, 0.0f);
        EXPECT_TRUE(bolts[i]->tapered_ends);
    }
    const auto rings = Pieces("circle_11");
    ASSERT_EQ(rings.size(), 25u);
    for (const auto* ring : rings) {
        EXPECT_FLOAT_EQ(ring->channels[CBillboard::kSize].a[0], 12.8f);
        EXPECT_EQ(ring->start.colour, 0x606464C8u);
    }
    const auto balls = AliveEffects<CThunderBall>();
    ASSERT_EQ(balls.size(), 25u);
    for (const auto* ball : balls) EXPECT_FLOAT_EQ(ball->size, 6.4f);
}

TEST_F(ThunderGridTest, CellsAndBoltsByExtentAndShape) {
    struct Case {
        int32_t n;
        bool diamond;
        size_t cells, bolts;
    };
    // A diamond of extent n has 2n² - 2n + 1 cells with three bolts each, so 3 gives 13 cells and
    // 39 bolts. A square cell has two. An extent of zero or less makes nothing, not even the
    // centre ball.
    const Case cases[] = {{3, true, 13, 39}, {2, true, 5, 15}, {1, false, 1, 2},
                          {0, false, 0, 0},  {-4, true, 0, 0}, {4, true, 25, 75}};
    for (const Case& c : cases) {
        effect_classes::SpawnThunderGrid({0, 0, 0}, c.n, 1, true, c.diamond, 0.5f, 5, true, 0.25);
        EXPECT_EQ(Pieces("circle_11").size(), c.cells) << c.n;
        EXPECT_EQ(Bolts().size(), c.bolts) << c.n;
        EXPECT_EQ(AliveEffects<CThunderBall>().size(), c.cells > 0 ? 1u : 0u) << c.n;  // the centre only
        // The last argument is the delay, and it reaches the bolts as a negative time.
        for (const auto* bolt : Bolts()) EXPECT_EQ(bolt->time, -0.25);
        pieces_.clear();
        CEffect::DestroyAll();
    }
}

// Number 52 takes the extent from its value: none plays only the sounds, a huge one is
// held to the cap with the faintest rings, gold bolts keep their own picture.
TEST_F(ThunderGridTest, TheValueOfFiftyTwoIsHeldToTheCap) {
    // With an extent of 0 there are no cells, yet the three sounds are still heard.
    Play(52, 1, 0, 1);
    EXPECT_TRUE(pieces_.empty());
    EXPECT_TRUE(Bolts().empty());
    EXPECT_EQ(Played("ef153") + Played("ef931") + Played("ef930b"), 3u);
    Play(52, 1, 1e9f, 1);
    const size_t n = effect_classes::kThunderGridMaxExtent;
    const auto rings = Pieces("circle_11");
    // The count for a diamond at the cap, so the value of 1e9 was cut before any cell was made.
    // The ring alpha is down to 0x20 here, against 0x60 for an extent of 3.
    EXPECT_EQ(rings.size(), 2 * n * n - 2 * n + 1);
    EXPECT_EQ(rings.front()->start.colour >> 24, 0x20u);
    CEffect::DestroyAll();
    // The rings of the capped grid must go first, or front() would still return one of them.
    pieces_.clear();
    effect_classes::SpawnThunderGrid({0, 0, 0}, 1, 1, false, false, 0.5f, 5, false, 0);
    EXPECT_EQ(Pieces("circle_11").front()->start.colour, 0xB4C86432u);
}

// Writes the textures the thunder field draws with before anything is played. Play in this fixture
// is not the one of AreaSpellTest, because the class derives from the drawing fixture.
class AreaSpellDrawTest : public InstalledDrawTest {
protected:
    void SetUp() override {
        InstalledDrawTest::SetUp();
        for (const char* name : {"ball_02", "thunder_00"}) WriteTexture(name, false);
        WriteTexture("circle_11", true);
    }
};

TEST_F(AreaSpellDrawTest, ThunderFieldFiftyOne) {
    D3D_SetView({0, 30, -60}, {0, 10, 0}, {0, 1, 0});
    Play(51, 1);
    // The picture is taken 0.2 s after the start, while the field is striking.
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.2), "thunder_grid_51.png", 3, 24));
}

}  // namespace area_spell_effects_test
}  // namespace effects_test
