// The upper, thrust, rotate and impact hits, the glow rings and the crush: their clocks
// (first update, long steps, ends in the middle of an update), the failed grid, the
// travel of the thrust cones along an unnormalised direction, the ice needles, the
// flare burst handed to its requester, the rotate hit's swirls, the glow-ring grid, the
// small down hit, the waves, and the crush's timeline with and without draw passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "effects/classes/impact_hits.h"
#include "effects/classes/installed_classes.h"
#include "effects/classes/thrust_hits.h"
#include "effects/classes/upper_hits.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/dispatch/effect_table.h"
#include "effects/runtime/effect_model.h"
#include "graphics/d3d_object.h"
#include "tests/effects/elements_draw_fixture.h"
#include "tests/effects/installed_classes_fixture.h"

namespace effects_test {
namespace impact_effects_test {

using platform::d3d::Vector3;

class ImpactEffectsTest : public InstalledClassesTest {
protected:
    size_t Count(const std::string& texture) const {
        const auto names = Textures();
        return static_cast<size_t>(std::count(names.begin(), names.end(), texture));
    }
    size_t Played(const std::string& name) const {
        const auto names = Sounds();
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
    static std::shared_ptr<CEffect> Play(int32_t id, float power, const float rotation[3] = nullptr,
                                         float param1 = 0) {
        EffectRequest r;
        r.id = id;
        r.position = {0, 1, 0};
        r.power = power;
        r.param1 = param1;
        if (rotation) std::copy(rotation, rotation + 3, r.rotation);
        return PlayEffect(r);
    }
};

TEST_F(ImpactEffectsTest, UpperHitsFlyOnTicksMadeBeforeAndEndMidUpdate) {
    auto hit = NewEffect<efEffect::CUpperHitEx>(Vector3{0, 0, 0}, 1.0f, 2.0f, true, true);
    EXPECT_EQ(Count("ball_02"), 24u);  // the fountain, made at construction
    pieces_.clear();
    Frame(0);
    EXPECT_TRUE(AliveEffects<efEffect::CTwinkleBom>().empty());
    EXPECT_EQ(Count("spark_ball"), 0u);
    // Twelve ticks are due in 0.6 s; u = 0.1 k reaches 1 at the eleventh, which ends it.
    Frame(0.6);
    EXPECT_FALSE(hit->registered());
    EXPECT_EQ(AliveEffects<efEffect::CTwinkleBom>().size(), 11u);
    EXPECT_EQ(Count("spark_ball"), 0u);

    // The stronger twin flies straight up by 3 b u.
    CEffect::DestroyAll();
    auto twin = NewEffect<efEffect::CUpperHitEx2>(Vector3{0, 0, 0}, true, 1.0f);
    Frame(0);
    pieces_.clear();
    Frame(0.05);
    EXPECT_TRUE(twin->registered());
    EXPECT_EQ(Count("spark_ball"), 5u);
    const auto bombs = AliveEffects<efEffect::CTwinkleBom>();
    ASSERT_FALSE(bombs.empty());
    EXPECT_FLOAT_EQ(bombs.back()->position.x, 0.0f);
    EXPECT_FLOAT_EQ(bombs.back()->position.y, 0.0f);  // u = 2 (t0 + 0) = 0
}

TEST_F(ImpactEffectsTest, AnExplosionOfLifeZeroFlashesAndEndsAtItsSecondUpdate) {
    auto bomb = NewEffect<efEffect::CTwinkleBom>(Vector3{0, 0, 0}, 0x80C86432u, 1.0f, 0.0, 1.0f);
    Frame(0);
    EXPECT_TRUE(bomb->registered());
    EXPECT_EQ(Count("explo_00"), 2u);
    Frame(1.0 / 60);
    EXPECT_FALSE(bomb->registered());
    EXPECT_EQ(Count("ball_02"), 0u);

    // A life of 0.4 s twinkles in bursts of 20 from 0.24 s and ends at 0.36 s.
    auto lasting = NewEffect<efEffect::CTwinkleBom>(Vector3{0, 0, 0}, 0x80C86432u, 1.0f, 0.4, 1.0f);
    Frame(0);
    while (lasting->registered()) Frame(1.0 / 60);
    EXPECT_EQ(Count("ball_02") % 20, 0u);
    EXPECT_GT(Count("ball_02"), 0u);
    EXPECT_GE(lasting->time, 0.36 - 1e-6);
}

TEST_F(ImpactEffectsTest, TheVoltMakesAnExplosionPerThreeUnitsOfItsValue) {
    for (const auto& [value, bombs] : {std::pair{2.9f, 0u}, std::pair{9.0f, 3u}}) {
        EffectRequest r;
        r.id = 136;
        r.power = 2;
        r.param1 = value;
        auto volt = effect_classes::SpawnUpperHitVolt(r);
        EXPECT_NE(volt, nullptr);
        EXPECT_EQ(AliveEffects<efEffect::CTwinkleBom>().size(), bombs) << value;
        CEffect::DestroyAll();
    }
}

TEST_F(ImpactEffectsTest, AThrustWhoseGridFailsEndsAtOnce) {
    auto thrust = NewEffect<efEffect::CHitThrust3>(Vector3{0, 0, 0}, Vector3{1, 0, 0}, uint8_t{0}, 1.0f);
    Frame(0);
    device_.fail_buffers = true;
    Frame(1.0 / 60);  // passes 0.005 s: the impact cones cannot be built
    EXPECT_FALSE(thrust->registered());
}

TEST_F(ImpactEffectsTest, TravellingConesMoveAlongTheUnnormalisedDirection) {
    // 645 passes the three floats after the target as they are: a length of 2 doubles
    // the travel, 3 z along D over 0.35 s (z = 0.5 × power).
    const float along[3] = {0, 0, 2};
    Play(645, 2, along);
    ASSERT_EQ(AliveEffects<efEffect::CHitThrust3>().size(), 1u);
    std::set<float> ahead;
    Frame(0);
    while (!AliveEffects<efEffect::CHitThrust3>().empty()) {
        Frame(1.0 / 60);
        for (CEffectModel* cone : ModelsWithLife(0.225)) {
            EXPECT_FLOAT_EQ(cone->start.position[1], 1.0f);
            EXPECT_FLOAT_EQ(cone->axis.z, 2.0f);
            EXPECT_TRUE(cone->align_axis);
            ahead.insert(cone->start.position[2]);
        }
    }
    // Each cone stands at 6 k, k = t ÷ 0.35 for the frame time t = n ÷ 60 it was made in.
    EXPECT_GE(ahead.size(), 7u);  // every 0.045 s until 0.35 s
    for (const float z : ahead) {
        const float frames = z / 6 * 0.35f * 60;
        EXPECT_NEAR(frames, std::round(frames), 1e-3) << z;
    }
    EXPECT_GT(*ahead.rbegin(), 5.0f);
    CEffect::DestroyAll();

    // 646 as well: its impact thrust uses the vector unchanged.
    Play(646, 2, along);
    Frame(0);
    for (int i = 0; i < 6; ++i) Frame(1.0 / 60);
    const auto cones = ModelsWithLife(0.3);
    ASSERT_EQ(cones.size(), 2u);
    EXPECT_FLOAT_EQ(cones[0]->start.position[2], -2.25f * 2);  // P − 2.25 D
}

TEST_F(ImpactEffectsTest, OneIceNeedleEndsAtHalfASecond) {
    auto needles = NewEffect<efEffect::CIceNeedle2>(Vector3{0, 0, 0}, Vector3{0, 0, 1}, 1, 3.5f);
    Frame(0);
    Frame(0.05);
    EXPECT_EQ(ModelsWithLife(0.5).size(), 2u);  // one needle: its two crystals
    EXPECT_EQ(Count("ball_02"), 2u);            // and its two glows
    while (needles->registered()) Frame(1.0 / 60);
    EXPECT_GE(needles->time, 0.5);
    EXPECT_LT(needles->time, 0.5 + 1.0 / 60);
    EXPECT_EQ(Played("ef051"), 1u);
    EXPECT_EQ(Played("ef095"), 1u);
}

TEST_F(ImpactEffectsTest, TheFlareBurstIsHandedBackAndStandsStillWhilePaused) {
    std::shared_ptr<CEffect> flare = Play(144, 2);
    ASSERT_NE(dynamic_cast<efEffect::CFlareBurst*>(flare.get()), nullptr);
    EXPECT_FALSE(flare->registered());
    std::vector<ScreenRect> before, after;
    flare->AppendScreenRects(before);
    ASSERT_EQ(before.size(), 1u);
    EffectRunMask = 0;
    EXPECT_TRUE(flare->Update(1.0));
    flare->AppendScreenRects(after);
    EXPECT_EQ(after[0].left, before[0].left);
    EXPECT_EQ(after[0].bottom, before[0].bottom);
    EffectRunMask = 0xFFFFFFFFu;
    EXPECT_TRUE(flare->Update(0.5));
    EXPECT_FALSE(flare->Update(0.11));  // past its 0.6 s
    // It draws nothing, even in a pass of its category.
    device_.draws.clear();
    flare->Register(1);
    CEffect::DrawPass(CEffect::kCategoryNoDraw, 0xFFFFFFFF);
    EXPECT_TRUE(device_.draws.empty());
}

TEST_F(ImpactEffectsTest, ARotateHitOfNoDurationStillSpinsItsCylinders) {
    auto hit = NewEffect<efEffect::CRotateHit>(Vector3{0, 0, 0}, 0xC86464C8u, 0.0, 9.0f);
    EXPECT_EQ(ModelsWithLife(0.6).size(), 2u);
    Frame(0);
    EXPECT_FALSE(hit->registered());
    EXPECT_EQ(Count("wind_00"), 0u);
    EXPECT_EQ(ModelsWithLife(0.6).size(), 2u);
    CEffect::DestroyAll();
    pieces_.clear();

    // Four swirls in 0.11 s, all depth-tested, lying flat one unit up.
    NewEffect<efEffect::CRotateHit>(Vector3{0, 0, 0}, 0xC86464C8u, 0.3, 9.0f);
    Frame(0);
    Frame(0.11);
    ASSERT_EQ(Count("wind_00"), 4u);
    for (const auto& p : pieces_) {
        EXPECT_TRUE(p.piece->depth_test);
        EXPECT_FLOAT_EQ(p.piece->start.position[1], 1.0f);
        const uint32_t alpha = p.piece->start.colour >> 24;
        EXPECT_GE(alpha, 100u);
        EXPECT_LT(alpha, 150u);
    }
}

TEST_F(ImpactEffectsTest, TheGlowRingGridStaggersItsRows) {
    for (const auto& [extent, bursts] : {std::pair{3, 13u}, std::pair{4, 25u}}) {
        pieces_.clear();
        effect_classes::SpawnGlowRingGrid({0, 0, 0}, extent, 10, 0.2);  // u = 1: cells 5 apart
        EXPECT_EQ(Count("ball_05"), bursts);
        for (const auto& p : pieces_) {
            const float x = p.piece->start.position[2] / 5;  // the outer loop's row
            if (p.texture == "ball_05") {
                EXPECT_NEAR(p.piece->time, -0.02 * x - 0.2, 1e-6);
            }
            if (p.texture != "ball_02") continue;
            const uint32_t alpha = p.piece->start.colour >> 24;
            EXPECT_GE(alpha, 140u);
            EXPECT_LE(alpha, 254u);
            EXPECT_FALSE(p.piece->depth_test);
        }
    }
    // 457's grid and its rotate hit start 0.2 s on.
    CEffect::DestroyAll();
    Play(457, 10);
    const auto hits = AliveEffects<efEffect::CRotateHit>();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->time, -0.2);
    EXPECT_FLOAT_EQ(hits[0]->size, 12.0f);

    // 409's rings are depth-tested and start at once.
    pieces_.clear();
    Play(409, 12);
    ASSERT_EQ(Count("ball_05"), 1u);
    for (const auto& p : pieces_)
        if (p.texture == "ball_05" || p.texture == "circle_02") {
            EXPECT_TRUE(p.piece->depth_test);
            EXPECT_EQ(p.piece->time, 0.0);
        }
}

TEST_F(ImpactEffectsTest, ASmallDownHitIsOnlyItsOpeningBurst) {
    auto small = NewEffect<efEffect::CDownHitEx>(Vector3{0, 0, 0}, 2.0f);
    EXPECT_EQ(Played("ef803"), 0u);
    EXPECT_EQ(Played("ef078b"), 0u);
    EXPECT_EQ(Played("ef073"), 1u);
    Frame(0);
    EXPECT_FALSE(small->registered());
    CEffect::DestroyAll();
    sound_.plays.clear();
    pieces_.clear();

    auto large = NewEffect<efEffect::CDownHitEx>(Vector3{0, 0, 0}, 3.0f);
    EXPECT_EQ(Played("ef803"), 1u);
    EXPECT_EQ(Played("ef078b"), 1u);
    Frame(0);
    Frame(0.105);
    EXPECT_EQ(Count("ball_03"), 10u);  // streaks every 0.01 s
    while (large->registered()) Frame(0.05);
    EXPECT_GE(large->time, 0.5);
}

TEST_F(ImpactEffectsTest, DownHitRingsOfScaleZeroAreThoseOfSix) {
    std::vector<std::vector<float>> runs;
    for (const float scale : {0.0f, 6.0f}) {
        xorshift128_state() = kRecipeSeed;
        pieces_.clear();
        effect_classes::SpawnDownHitRings({0, 0, 0}, scale);
        std::vector<float> placed;
        for (const auto& p : pieces_) {
            placed.push_back(p.piece->start.position[0]);
            placed.push_back(p.piece->start.size[0]);
        }
        runs.push_back(placed);
        CEffect::DestroyAll();
    }
    ASSERT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(ImpactEffectsTest, TheSecondWaveComesWithTheUpdatePassingATenth) {
    auto waves = NewEffect<efEffect::CWaveImpact>(Vector3{0, 0, 0}, 4.0f);
    EXPECT_EQ(ModelsWithLife(0.4).size(), 1u);
    Frame(0);
    Frame(0.05);
    EXPECT_EQ(ModelsWithLife(0.4).size(), 1u);
    EXPECT_TRUE(waves->registered());
    Frame(0.05);
    EXPECT_EQ(ModelsWithLife(0.4).size(), 2u);
    EXPECT_FALSE(waves->registered());
}

TEST_F(ImpactEffectsTest, DirectedImpactsMakeEightConesAndStopMidUpdate) {
    auto impact = NewEffect<efEffect::CDirImpact>(Vector3{0, 0, 0}, Vector3{0, 0, 1}, 15.0f);
    EXPECT_EQ(ModelsWithLife(0.56).size(), 1u);
    Frame(0);
    Frame(0.5);  // twelve ticks due; the eighth cone ends it
    EXPECT_FALSE(impact->registered());
    EXPECT_EQ(ModelsWithLife(0.4).size(), 8u);
}

// ---- the crush, with its mesh -----------------------------------------------------------------

// A rock: a pyramid of four faces standing on the origin.
const char* const kCrushMesh = R"(xof 0303txt 0032
Mesh {
 5;
 -1.0;0.0;-1.0;, 1.0;0.0;-1.0;, 1.0;0.0;1.0;, -1.0;0.0;1.0;, 0.0;2.0;0.0;;
 4;
 3;0,4,1;, 3;1,4,2;, 3;2,4,3;, 3;3,4,0;;
}
)";

class HitDrawTest : public ElementsDrawTest {
protected:
    void SetUp() override {
        ElementsDrawTest::SetUp();
        for (const char* name : {"ball_02", "circle_02", "circle_04", "circle_18", "circle_11", "effect09",
                                 "effect01", "spark_ball", "ball_03"})
            WriteTexture(name, name[0] == 'c');
        sandbox_.WriteFile("program/mesh/obj/crush_break.x", kCrushMesh);
        SetEffectClasses(&service_);
        ClearEffectRecipes();
        quenlow::effects::InstallEffectTable();
        spawn::SetSpawnRecorder(&pieces_);
    }
    void TearDown() override {
        spawn::SetSpawnRecorder(nullptr);
        pieces_.clear();  // the pieces hold textures of the device
        SetEffectClasses(nullptr);
        ClearEffectRecipes();
        ElementsDrawTest::TearDown();
    }
    static void Play(int32_t id, float power, float angle = 0) {
        EffectRequest r;
        r.id = id;
        r.position = {0, 0, 0};
        r.power = power;
        r.rotation[0] = angle;
        PlayEffect(r);
    }
    size_t Count(const char* texture) const {
        return static_cast<size_t>(
            std::count_if(pieces_.begin(), pieces_.end(),
                          [&](const spawn::SpawnedPiece& p) { return p.texture == texture; }));
    }
    // One frame: update, then (when asked) clear and draw every pass.
    void Step(double dt, bool draw) {
        EffectView::Refresh();
        CEffect::UpdateAll(dt);
        if (!draw) return;
        device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF101018, 1.0f, 0);
        for (int32_t pass : {0, 2, 5, 8}) CEffect::DrawPass(pass, 0xFFFFFFFF);
    }
    std::vector<spawn::SpawnedPiece> pieces_;
    quenlow::effects::InstalledEffectClasses service_;
};

TEST_F(HitDrawTest, TheRockRisesBurstsRingsFadesAndLetsGo) {
    for (const bool draw : {true, false}) {
        Play(409, 12);  // s = 1.25: size (2.5, 5, 2.5)
        auto crushes = AliveEffects<efEffect::CCrush>();
        ASSERT_EQ(crushes.size(), 1u);
        const efEffect::CCrush* crush = crushes[0];
        D3DObject* rock = crush->mesh.get();
        ASSERT_NE(rock, nullptr);
        pieces_.clear();
        struct Seen {
            double time;
            float y;
            size_t fragments, rings;
            bool held;
        };
        std::vector<Seen> seen;
        Step(0, draw);
        double t = 0;
        for (int i = 0; i < 160 && !AliveEffects<efEffect::CCrush>().empty(); ++i) {
            Step(1.0 / 60, draw);
            t += 1.0 / 60;
            const bool held = D3DObject::FindByName("crush_break") != nullptr;
            seen.push_back({t, held ? rock->position.y : 0, Count("ball_02"), Count("circle_11"), held});
            if (!held) break;
        }
        ASSERT_FALSE(seen.empty());
        // Let go at 2.45 s, in the same frame, drawn or not; the effect is gone.
        EXPECT_TRUE(AliveEffects<efEffect::CCrush>().empty()) << draw;
        EXPECT_FALSE(seen.back().held);
        EXPECT_GE(seen.back().time, 2.45 - 1e-9);
        EXPECT_LT(seen.back().time, 2.45 + 1.0 / 60);
        for (const Seen& s : seen) {
            if (!draw) {
                // Without a draw pass there are no fragments and no ring.
                EXPECT_EQ(s.fragments, 0u);
                EXPECT_EQ(s.rings, 0u);
                continue;
            }
            if (!s.held) continue;
            const float rest = -1.25f - 0.6f * 5;
            if (s.time < 0.15) {
                EXPECT_LT(s.y, rest);
                EXPECT_EQ(s.fragments, 0u);
            } else {
                EXPECT_FLOAT_EQ(s.y, rest);
                EXPECT_EQ(s.fragments, s.time < 0.95 ? 24u : 36u) << s.time;
                EXPECT_EQ(s.rings, s.time < 0.95 ? 0u : 1u) << s.time;
            }
        }
        CEffect::DestroyAll();
    }
}

TEST_F(HitDrawTest, TheRockFadesOutOverItsLastHalfSecond) {
    // The brightness of the rock's middle column: full until 1.95 s, then falling.
    auto brightness = [this] {
        const d3d::ArgbImage image = BackBuffer();
        uint32_t sum = 0;
        for (uint32_t y = 24; y < 64; ++y) sum += image.pixels[y * image.width + image.width / 2] & 0xFF;
        return sum;
    };
    Play(409, 12);
    Step(0, true);
    double t = 0;
    uint32_t solid = 0;
    for (; t < 1.9; t += 1.0 / 60) Step(1.0 / 60, true);
    solid = brightness();
    uint32_t faded = solid;
    for (; t < 2.4; t += 1.0 / 60) {
        Step(1.0 / 60, true);
        const uint32_t now = brightness();
        EXPECT_LE(now, faded) << t;
        faded = now;
    }
    // Drawn from both faces without depth writes, the column crosses two faces at 10 %.
    EXPECT_GT(solid, 1000u);
    EXPECT_LT(faded, solid / 3);
}

TEST_F(HitDrawTest, TheEndOfTheSceneLetsGoOfTheRock) {
    Play(409, 12);
    Step(0, true);
    for (int i = 0; i < 30; ++i) Step(1.0 / 60, true);
    ASSERT_NE(D3DObject::FindByName("crush_break"), nullptr);
    CEffect::DestroyAll();
    EXPECT_EQ(D3DObject::FindByName("crush_break"), nullptr);
}

TEST_F(HitDrawTest, CrushAtOneSecond) {
    Play(409, 12);
    Step(0, true);
    for (int i = 0; i < 60; ++i) Step(1.0 / 60, true);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "crush_409.png", 3, 24));
}

TEST_F(HitDrawTest, RotateHit) {
    WriteTexture("circle_30", true);
    for (const char* name : {"hit1", "hit2", "shine_00"}) WriteTexture(name, false);
    Play(84, 8);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.25), "rotate_hit_84.png", 3, 24));
}

TEST_F(HitDrawTest, ThrustImpact) {
    Play(191, 4, 1.5707964f);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.15), "thrust_impact_191.png", 3, 24));
}

}  // namespace impact_effects_test
}  // namespace effects_test
