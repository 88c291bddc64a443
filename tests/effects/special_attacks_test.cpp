// The magma pool, the magic circle, the world end, the wind helix, the upper star, the
// iceberg, the catastrophe and the tempest: their moments, the long steps that cross
// several of them, the meshes on a fake field-model service, the effect camera they
// hold, and the end of a scene with them alive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "effects/basic/screen_fade.h"
#include "effects/classes/catastrophe.h"
#include "effects/classes/iceberg.h"
#include "effects/classes/magma_circle.h"
#include "effects/classes/recovery_effects.h"
#include "effects/classes/upper_burst.h"
#include "effects/classes/world_end.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/elements/special_fire.h"
#include "effects/runtime/effect_view.h"
#include "puppet/field_model.h"
#include "puppet/field_model_install.h"
#include "tests/effects/fake_field_models.h"
#include "tests/effects/installed_classes_fixture.h"

namespace effects_test {
namespace special_attacks_test {

namespace d3d = platform::d3d;
using d3d::Vector3;

class SpecialAttacksTest : public InstalledModelsTest {
protected:
    static size_t Discs() {
        size_t n = 0;
        for (CEffectModel* m : AliveEffects<CEffectModel>()) n += m->category == 2 ? 1 : 0;
        return n;
    }
};

TEST_F(SpecialAttacksTest, AMagmaPoolFollowsItsOwnerAndThrowsWarmEmbers) {
    std::shared_ptr<CEffect> pool = Play(667, 2);
    ASSERT_NE(pool, nullptr);
    EXPECT_FALSE(pool->registered());  // handed back: its owner registers it
    pool->flags |= CEffect::kKeptByOwner;
    pool->Register(1);
    Frame(0);
    EXPECT_TRUE(pieces_.empty());  // nothing at a step of 0
    Frame(0.1);
    EXPECT_EQ(Pieces("circle_02").size(), 2u);  // the disc and its shadow
    ASSERT_EQ(Pieces("ball_02").size(), 8u);
    const Vector3 moved{5, 0, -3};
    pool->SetPosition(&moved);
    for (int i = 0; i < 40; ++i) Frame(0.1);
    const auto discs = Pieces("circle_02");
    EXPECT_FLOAT_EQ(discs.back()->start.position[0], 5);
    EXPECT_FLOAT_EQ(discs.front()->start.position[0], 0);  // laid before the move
    for (CBillboard* ember : Pieces("ball_02")) {
        const uint32_t alpha = ember->start.colour >> 24;
        EXPECT_GE(alpha, 140u);
        EXPECT_LE(alpha, 254u);
        EXPECT_EQ(ember->start.colour & 0xFFFFFFu, 0xC86432u);
    }
    EXPECT_TRUE(pool->registered());  // it never ends by itself
    pool->Unregister();
}

TEST_F(SpecialAttacksTest, TheMagicCircleTurnsWithinSixtyPerCentOfItsLife) {
    Play(415, 2);
    ASSERT_EQ(Pieces("magic_01").size(), 3u);  // two discs and the late flash
    ASSERT_EQ(Pieces("magic_02").size(), 2u);
    CBillboard& disc = *Pieces("magic_02")[0];
    disc.time = 1.2;  // 60 % of its 2 s
    disc.Update(0);
    EXPECT_NEAR(disc.current.rotation, -4 * d3d::kPi, 1e-4f);
    EXPECT_NEAR(disc.current.size[0], 4, 1e-5f);
    disc.time = 1.8;
    disc.Update(0);
    EXPECT_NEAR(disc.current.rotation, -4 * d3d::kPi, 1e-4f);
    EXPECT_NEAR(Pieces("magic_01").back()->time, -1.2, 1e-6);
}

TEST_F(SpecialAttacksTest, TheWorldEndCollapsesOneDiscPerUpdateAndIgnoresThePower) {
    for (const float power : {0.5f, 5.0f}) {
        Play(419, power);
        ASSERT_EQ(AliveEffects<efEffect::CWorldEnd>().size(), 1u);
        EXPECT_FLOAT_EQ(AliveEffects<efEffect::CWorldEnd>()[0]->size, 1.5f);
        CEffect::DestroyAll();
    }
    auto end = NewEffect<efEffect::CWorldEnd>(Vector3{0, 0, 0}, 0x00A0D2F0u, 0x00FFFFFFu, 1.5f);
    auto rays = [this](double r) {
        size_t n = 0;
        for (CBillboard* ray : Pieces("ball_02")) {
            if (ray->start.pivot[1] != -1) continue;
            ++n;
            EXPECT_GE(ray->start.size[0], 0.45 * r - 1e-4);
            EXPECT_LE(ray->start.size[0], 0.55 * r + 1e-4);
        }
        return n;
    };
    Frame(0);
    Frame(0.5);  // its clock at 1.0: the rays begin, R = 2.5 s
    EXPECT_EQ(rays(2.5 * 1.5), 6u);
    Frame(0.5);
    pieces_.clear();
    Frame(0.5);  // at 3.0, still gathering: R = 2.5 s + 0.83
    EXPECT_GT(rays(2.5 * 1.5 + 2.5 * 2 / 6.0), 0u);
    EXPECT_EQ(Discs(), 0u);
    Frame(0.45);  // 3.0 to 3.9: the first disc
    EXPECT_EQ(Discs(), 1u);
    // It collapses face-on to the camera and over the scene.
    for (CEffectModel* disc : AliveEffects<CEffectModel>()) {
        if (disc->category != 2) continue;
        EXPECT_TRUE(disc->face_camera);
        EXPECT_FALSE(disc->depth_test);
    }
    Frame(0.2);  // 3.9 to 4.3 passes 4.0 and 4.2: one more
    EXPECT_EQ(Discs(), 2u);
    Frame(0.2);  // the burst at 4.5
    EXPECT_EQ(Pieces("ring00").size(), 1u);
    EXPECT_EQ(AliveEffects<efEffect::CScreenFade>().size(), 0u);
    Frame(0.5);  // the white-out at 5.5
    EXPECT_EQ(AliveEffects<efEffect::CScreenFade>().size(), 1u);
    EXPECT_TRUE(end->registered());
    Frame(0.5);  // 6.5: the end
    EXPECT_FALSE(end->registered());
}

TEST_F(SpecialAttacksTest, TheUpperStarMakesItsBurstsWithoutARandomDraw) {
    const xorshift128_state_t before = xorshift128_state();
    Play(423, 2);
    const xorshift128_state_t after = xorshift128_state();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    const auto bursts = AliveEffects<efEffect::CUpper>();
    ASSERT_EQ(bursts.size(), 55u + 102u);
    EXPECT_EQ(Pieces("magic_00").size(), 1u);
    size_t waiting = 0;
    for (const efEffect::CUpper* b : bursts) waiting += b->time < 0 ? 1 : 0;
    EXPECT_EQ(waiting, 50u);  // the star's outer steps; its centre and the ring start now
    // A power of 0 puts every burst at the centre, at size 0.
    CEffect::DestroyAll();
    Play(423, 0);
    for (const efEffect::CUpper* b : AliveEffects<efEffect::CUpper>()) {
        EXPECT_FLOAT_EQ(b->size, 0);
        EXPECT_NEAR(b->position.x, 0, 1e-6f);
    }
}

TEST_F(SpecialAttacksTest, TheWindHelixKeepsItsHelixWhateverThePower) {
    Play(421, 0);
    const auto crosses = Pieces("cross_00");
    ASSERT_EQ(crosses.size(), 30u * 50u);
    ASSERT_EQ(Pieces("wind_00").size(), 200u);
    EXPECT_FLOAT_EQ(Pieces("wind_00")[0]->start.size[0], 0);
    for (CBillboard* c : crosses) {
        const float r = std::hypot(c->start.position[0], c->start.position[2]);
        EXPECT_GE(r, 8.8f - 1e-4f);
        EXPECT_LE(r, 13.2f + 1e-4f);
        EXPECT_DOUBLE_EQ(c->speed, 1.5);
    }
    EXPECT_EQ(AliveEffects<efEffect::CCureBadStatus>().size(), 2u);
}

TEST_F(SpecialAttacksTest, IcebergsHoldTheCameraRiseShatterFreezeAndEnd) {
    EffectCamera& camera = EffectCamera::Get();
    camera.keys.resize(2);
    Play(425, 2);
    Play(425, 2);
    const auto bergs = AliveEffects<efEffect::CIceberg>();
    ASSERT_EQ(bergs.size(), 2u);
    EXPECT_EQ(camera.users, 2);
    EXPECT_EQ(models_.paths.size(), 2u);
    EXPECT_NE(models_.paths[0].find("ice04"), std::string::npos);
    bergs[0]->Unregister();
    EXPECT_EQ(camera.users, 1);
    EXPECT_EQ(camera.keys.size(), 2u);
    EXPECT_EQ(AliveEffects<efEffect::CFieldFade>().size(), 1u);

    efEffect::CIceberg* berg = bergs[1];
    auto map = models_.made[1].lock();
    models_.last.reset();  // only the effect and the test hold it
    ASSERT_NE(map, nullptr);
    EXPECT_FLOAT_EQ(map->matrices.back().m[0][0], 1.4f);  // scaled by (0.7, 0.25, 0.7) × power
    EXPECT_FLOAT_EQ(map->matrices.back().m[1][1], 0.5f);
    EXPECT_FLOAT_EQ(map->matrices.back().m[3][1], 1);
    Frame(0);
    Frame(2.0);
    Frame(2.85);
    pieces_.clear();
    Frame(0.1);  // across 4.9: the shatter in one update
    size_t trails = 0;
    for (const auto& p : pieces_) trails += std::dynamic_pointer_cast<CBBAfter>(p.piece) ? 1 : 0;
    EXPECT_EQ(trails, 64u);
    EXPECT_EQ(Pieces("ice_04").size() + Pieces("ice_05").size(), 64u);
    for (CBillboard* dust : Pieces("ball_02")) EXPECT_FALSE(std::isnan(dust->start.position[0]));
    while (berg->time + 1.0 / 30 < 6.2) Frame(1.0 / 30);
    EXPECT_TRUE(map->flags & puppet::field_map_i::kAnimated);
    Frame(1.0 / 30);
    EXPECT_FALSE(map->flags & puppet::field_map_i::kAnimated);
    EXPECT_TRUE(map->flags & puppet::field_map_i::kDrawn);
    double last = berg->time;
    while (AliveEffects<efEffect::CIceberg>().size() == 1) {
        last = berg->time;
        Frame(1.0 / 30);
    }
    EXPECT_LT(last, 6.8);  // it ends at the first update at or after 6.8 s
    EXPECT_GE(last + 1.0 / 30, 6.8 - 1e-9);
    EXPECT_EQ(camera.users, 0);
    EXPECT_TRUE(camera.keys.empty());  // the last user gone
    map.reset();
    EXPECT_TRUE(models_.made[1].expired());
}

// Each ice shard of the shatter spins at its own steady rate, up to half a turn a
// second either way: its turn grows in step with its clock.
TEST_F(SpecialAttacksTest, IcebergShardsSpinSteadilyUpToHalfATurnASecondEitherWay) {
    Play(425, 2);
    Frame(0);
    Frame(4.8);
    pieces_.clear();
    Frame(0.2);  // across 4.9: the shatter
    std::vector<CBillboard*> shards = Pieces("ice_04");
    for (CBillboard* shard : Pieces("ice_05")) shards.push_back(shard);
    ASSERT_EQ(shards.size(), 64u);
    size_t clockwise = 0, fast = 0;
    for (CBillboard* shard : shards) {
        shard->time = 0.5;
        shard->Update(0);
        const float half = shard->current.rotation - shard->start.rotation;
        shard->time = 0.25;
        shard->Update(0);
        const float quarter = shard->current.rotation - shard->start.rotation;
        const float rate = 2 * half;  // radians a second
        EXPECT_NEAR(quarter, half / 2, 1e-4f);
        EXPECT_GE(rate, -d3d::kPi - 1e-4f);
        EXPECT_LT(rate, d3d::kPi + 1e-4f);
        clockwise += rate < 0 ? 1 : 0;
        fast += std::fabs(rate) > d3d::kPi / 2 ? 1 : 0;
    }
    // 64 draws spread over the whole range: both ways, and many past a quarter turn.
    EXPECT_GT(clockwise, 8u);
    EXPECT_LT(clockwise, 56u);
    EXPECT_GT(fast, 8u);
}

// The iceberg's rings: two at its foot at 0.5 s (the narrow one drawn over the scene,
// the wide one in it) and one over the scene at its top at 2.0 s, each spreading to its
// radius; three over the scene at the shatter, 0.05 s apart.
TEST_F(SpecialAttacksTest, TheIcebergsRingsSpreadAtItsFootItsTopAndItsShatter) {
    Play(425, 2);  // scale (1.4, 0.5, 1.4): H 30; z 0.7, S 21
    const float z = 0.7f, s = 30 * z, top = 1 + 30;
    // The radius a ring has spread to a quarter into its life (the square root of a quarter).
    auto half_spread = [](CEffectModel& ring) {
        ring.time = 0.25 * ring.life;
        ring.Update(0);
        EXPECT_FLOAT_EQ(ring.scale[0], ring.scale[2]);
        EXPECT_FLOAT_EQ(ring.scale[1], 0);
        return 2 * ring.scale[0];
    };
    Frame(0);
    Frame(0.55);
    const auto foot = ModelsWithLife(1.2);
    ASSERT_EQ(foot.size(), 2u);
    for (CEffectModel* ring : foot) {
        EXPECT_FLOAT_EQ(ring->start.position[1], 1);
        const bool over = !ring->depth_test;
        EXPECT_EQ(ring->face_camera, over);
        EXPECT_NEAR(half_spread(*ring), (over ? 0.7f : 1.6f) * s, 1e-3f);
    }
    Frame(1.5);  // across 2.0
    const auto crown = ModelsWithLife(0.5);
    ASSERT_EQ(crown.size(), 1u);
    EXPECT_FLOAT_EQ(crown[0]->start.position[1], top);
    EXPECT_FALSE(crown[0]->depth_test);
    EXPECT_NEAR(half_spread(*crown[0]), 3.6f * s, 1e-3f);
    Frame(0);    // the ring's first update
    Frame(2.8);  // 4.85
    ASSERT_TRUE(ModelsWithLife(0.5).empty());
    Frame(0.04);
    const double step = 0.02;
    Frame(step);  // across 4.9
    const auto shatter = ModelsWithLife(0.5);
    ASSERT_EQ(shatter.size(), 3u);
    std::vector<double> delays;
    for (CEffectModel* ring : shatter) {
        EXPECT_FLOAT_EQ(ring->start.position[1], 1 + 3 * z);
        EXPECT_FALSE(ring->depth_test);
        // A ring that took a free slot further on has already counted down part of its
        // delay in this update.
        const double t = ring->time;
        const bool stepped = std::fabs(t) > 1e-9 && std::fabs(t + 0.05) > 1e-9 && std::fabs(t + 0.1) > 1e-9;
        delays.push_back(stepped ? t - step : t);
        EXPECT_NEAR(half_spread(*ring), 64 * z, 1e-3f);
    }
    std::sort(delays.begin(), delays.end());
    EXPECT_NEAR(delays[0], -0.1, 1e-9);
    EXPECT_NEAR(delays[1], -0.05, 1e-9);
    EXPECT_NEAR(delays[2], 0, 1e-9);
}

// The shatter throws its shards and sparkle trails over a half-sphere opened toward the
// camera, each as far as its draw says; the shards are frost-blue quarters of their
// pictures.
TEST_F(SpecialAttacksTest, TheIcebergsShardsBurstTowardTheCamera) {
    Play(425, 2);  // z 0.7
    const float z = 0.7f;
    Frame(0);
    Frame(4.85);
    pieces_.clear();
    Frame(0.1);  // across 4.9
    Vector3 towards_eye{0, 10, -20};
    d3d::Vec3Normalize(&towards_eye, towards_eye);
    // Where a piece flies: twice the way it has come a quarter into its life.
    auto flight = [](CBillboard& piece) {
        const Vector3 from{piece.start.position[0], piece.start.position[1], piece.start.position[2]};
        piece.time = 0.25 * piece.life;
        piece.Update(0);
        const Vector3 at{piece.current.position[0], piece.current.position[1], piece.current.position[2]};
        return (at - from) * 2.0f;
    };
    size_t shards = 0, trails = 0, below_the_floor_line = 0;
    for (const auto& p : pieces_) {
        const bool shard = p.texture == "ice_04" || p.texture == "ice_05";
        const bool trail = p.texture == "cross_00" && std::dynamic_pointer_cast<CBBAfter>(p.piece);
        if (!shard && !trail) continue;
        SCOPED_TRACE(p.texture);
        EXPECT_FLOAT_EQ(p.piece->start.position[1], 1);  // from P
        const Vector3 v = flight(*p.piece);
        const float reach = (shard ? 65 : 50) * z;
        EXPECT_GE(d3d::Vec3Length(v), 0.7f * reach - 1e-3f);
        EXPECT_LE(d3d::Vec3Length(v), 1.3f * reach + 1e-3f);
        EXPECT_GE(d3d::Vec3Dot(v, towards_eye), -1e-3f);
        below_the_floor_line += v.y < 0 ? 1 : 0;
        if (trail) {
            ++trails;
            continue;
        }
        ++shards;
        const BillboardDesc& d = p.piece->start;
        EXPECT_GE(d.size[0], 4 * z - 1e-5f);
        EXPECT_LE(d.size[0], 8 * z + 1e-5f);
        EXPECT_EQ(d.colour & 0xFFFFFFu, 0x6464C8u);
        EXPECT_GE(d.colour >> 24, 160u);
        EXPECT_LE(d.colour >> 24, 239u);
        const float w = d.uv[2] - d.uv[0], h = d.uv[3] - d.uv[1];
        EXPECT_FLOAT_EQ(w, 0.5f);
        EXPECT_FLOAT_EQ(h, 0.5f);
        if (p.texture == "ice_04") {
            EXPECT_FLOAT_EQ(d.uv[0], 0.5f);
            EXPECT_FLOAT_EQ(d.uv[1], 0.5f);
        } else {
            EXPECT_FALSE(d.uv[0] == 0 && d.uv[1] == 0.5f);  // never the lower left quarter
        }
    }
    EXPECT_EQ(shards, 64u);
    EXPECT_EQ(trails, 64u);
    // Opened toward a camera above and in front, some pieces fly down toward it.
    EXPECT_GT(below_the_floor_line, 0u);
}

TEST_F(SpecialAttacksTest, WithoutItsMeshAnIcebergEndsAtOnce) {
    models_.loads = false;
    Play(425, 2);
    EXPECT_EQ(EffectCamera::Get().users, 1);
    EXPECT_EQ(Played("ef077b"), 1u);
    Frame(0);
    EXPECT_TRUE(AliveEffects<efEffect::CIceberg>().empty());
    EXPECT_EQ(EffectCamera::Get().users, 0);
    EXPECT_EQ(AliveEffects<efEffect::CFieldFade>().size(), 1u);
}

TEST_F(SpecialAttacksTest, TheCatastropheRaisesAStoneAStepAndAlternatesItsBlasts) {
    Play(426, 2);
    auto stones = [] { return AliveEffects<efEffect::CCatasStone>().size(); };
    Frame(0);
    EXPECT_EQ(stones(), 0u);
    for (size_t i = 1; i <= 5; ++i) {
        Frame(1.0 / 30);
        EXPECT_EQ(stones(), i);
    }
    EXPECT_NE(models_.paths[0].find("space_stone0"), std::string::npos);
    const efEffect::CCatastrophe& quake = *AliveEffects<efEffect::CCatastrophe>()[0];
    // Steps to the update of the next blast; false when none came.
    auto next_blast = [&] {
        const int32_t before = quake.blasts;
        for (int i = 0; i < 30 && quake.blasts == before; ++i) {
            pieces_.clear();
            Frame(1.0 / 30);
        }
        return quake.blasts == before + 1;
    };
    ASSERT_TRUE(next_blast());  // the first blast: sparks
    EXPECT_GE(quake.time, 0.55);
    EXPECT_EQ(Pieces("stone_01").size(), 0u);
    EXPECT_EQ(Pieces("ball_02").size(), 8u);
    EXPECT_EQ(Pieces("explo_16").size(), 6u);  // three sprite explosions, two sheets each
    ASSERT_TRUE(next_blast());
    EXPECT_GT(Pieces("stone_01").size(), 0u);  // the second: debris
    EXPECT_EQ(EffectCamera::Get().users, 1);
}

// The catastrophe and the tempest at their end: each lets go of the camera and leaves
// exactly one fade that brings the field back to level 1 over a second.
TEST_F(SpecialAttacksTest, TheCatastropheAndTheTempestLeaveOneFadeBackInWhenTheyGo) {
    struct Case {
        int32_t number;
        double end;
    };
    for (const Case c : {Case{426, 7.5}, Case{427, 7.0}}) {
        SCOPED_TRACE(c.number);
        Play(c.number, 2);
        Frame(0);
        auto alive = []() -> CEffect* {
            for (CEffect* e : AliveEffects<efEffect::CCatastrophe>()) return e;
            for (CEffect* e : AliveEffects<efEffect::CTempest>()) return e;
            return nullptr;
        };
        double last = 0;
        for (CEffect* e = alive(); e; Frame(1.0 / 30), e = alive()) {
            last = e->time;
            for (efEffect::CFieldFade* fade : AliveEffects<efEffect::CFieldFade>())
                ASSERT_FLOAT_EQ(fade->target_level, 0.0f);  // only the tempest's own fade-out
        }
        EXPECT_LT(last, c.end);
        EXPECT_GE(last + 1.0 / 30, c.end - 1e-9);
        EXPECT_EQ(EffectCamera::Get().users, 0);
        const auto fades = AliveEffects<efEffect::CFieldFade>();
        ASSERT_EQ(fades.size(), 1u);
        EXPECT_DOUBLE_EQ(fades[0]->duration, 1.0);
        EXPECT_FLOAT_EQ(fades[0]->target_level, 1.0f);
        EXPECT_DOUBLE_EQ(fades[0]->delay, 0);
        CEffect::DestroyAll();
    }
}

TEST_F(SpecialAttacksTest, TheTempestShowsFromTheTopAndGoesWithItsMesh) {
    Play(427, 2);
    auto* tempest = AliveEffects<efEffect::CTempest>()[0];
    auto map = models_.made[0].lock();
    models_.last.reset();
    EXPECT_FLOAT_EQ(tempest->mesh.high, 0);  // invisible at first
    EXPECT_FLOAT_EQ(tempest->height, 1.2f * 4);
    EXPECT_FLOAT_EQ(tempest->width, 0.5f * 1.2f * std::sqrt(8.0f));
    Frame(0);
    Frame(0.8);
    Frame(0.5);  // u = 0.5
    EXPECT_FLOAT_EQ(tempest->mesh.high, 0.75f);
    EXPECT_FLOAT_EQ(tempest->mesh.low, 0.75f - 2);
    EXPECT_EQ(AliveEffects<efEffect::CFieldFade>().size(), 0u);
    Frame(0.25);  // u = 0.75: the field fades out
    EXPECT_EQ(AliveEffects<efEffect::CFieldFade>().size(), 1u);
    Frame(2.0);
    EXPECT_FLOAT_EQ(tempest->mesh.high, 1);
    EXPECT_FLOAT_EQ(tempest->mesh.low, 1);
    Frame(2.5);  // u = 5.25: dissolving from the foot
    EXPECT_NEAR(tempest->mesh.high, 1.5f * (7 - 5.25f), 1e-5f);
    while (AliveEffects<efEffect::CTempest>().size() == 1) Frame(1.0 / 30);
    EXPECT_EQ(map.use_count(), 1);  // released at 7.0 s
    EXPECT_EQ(EffectCamera::Get().users, 0);
}

// The sample game's tornado, loaded as the game loads map meshes.
class SampleTornadoTest : public InstalledDrawTest {
protected:
    void SetUp() override {
        InstalledDrawTest::SetUp();
        std::ifstream in(std::string(QUENLOW_SAMPLE_ART) + "/mesh/effect/eftest_tornad.x", std::ios::binary);
        const std::string mesh{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(mesh.empty());
        sandbox_.WriteFile("program/mesh/effect/eftest_tornad.x", mesh);
        saved_models_ = puppet::field_model_service;
        puppet::install_field_model_service();
        EffectCamera::Get().Clear();
    }
    void TearDown() override {
        CEffect::DestroyAll();
        puppet::field_model_service = saved_models_;
        InstalledDrawTest::TearDown();
    }
    puppet::field_model_service_i* saved_models_ = nullptr;
};

// The tempest stands on the sample's tornado, as tall as it is scaled and about as wide
// as a funnel that opens to 50 across, and lives its whole 7 s.
TEST_F(SampleTornadoTest, TheSampleTempestRaisesItsTornado) {
    Play(427, 5);  // z 3
    const auto tempests = AliveEffects<efEffect::CTempest>();
    ASSERT_EQ(tempests.size(), 1u);
    const efEffect::CTempest& tempest = *tempests[0];
    ASSERT_NE(tempest.mesh.map, nullptr);
    EXPECT_NEAR(tempest.height, 3 * 60.0f, 0.5f);
    EXPECT_GT(tempest.width, 0.5f * 3 * 45);
    EXPECT_LT(tempest.width, 0.5f * 3 * 75);
    Run(3.0);  // whole from the top down by now
    EXPECT_FLOAT_EQ(tempest.mesh.low, 1);
    EXPECT_FLOAT_EQ(tempest.mesh.high, 1);
    Run(3.8);
    EXPECT_EQ(AliveEffects<efEffect::CTempest>().size(), 1u);
    Run(0.3);
    EXPECT_TRUE(AliveEffects<efEffect::CTempest>().empty());
}

// An effect whose deletion starts another, as the iceberg's starts a field fade; the
// started one notes whether it was still in the list when it went.
class LeftBehind : public CEffect {
public:
    explicit LeftBehind(bool* went_registered)
        : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1), went_registered_(went_registered) {}
    ~LeftBehind() override { *went_registered_ = registered(); }
    bool Update(double) override { return true; }

private:
    bool* went_registered_;
};
class StartsOneWhenDeleted : public CEffect {
public:
    explicit StartsOneWhenDeleted(bool* went_registered)
        : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1), went_registered_(went_registered) {}
    ~StartsOneWhenDeleted() override { NewEffect<LeftBehind>(went_registered_); }
    bool Update(double) override { return true; }

private:
    bool* went_registered_;
};

TEST_F(SpecialAttacksTest, EffectsStartedByDeletionsAtTheEndOfASceneAreDeletedToo) {
    bool went_registered = true;
    NewEffect<StartsOneWhenDeleted>(&went_registered);
    NewEffect<efEffect::CWorldEnd>(Vector3{0, 0, 0}, 0u, 0u, 1.0f);  // a later slot
    CEffect::DestroyAll();
    EXPECT_FALSE(went_registered);  // taken out of the list before it went, not cleared away in it
    EXPECT_TRUE(EffectList().empty());
}

TEST_F(SpecialAttacksTest, DestroyAllLeavesNoReferenceAndNoCameraUser) {
    std::vector<std::weak_ptr<CEffect>> watched;
    Play(425, 2);
    Play(425, 1);
    Play(427, 2);
    std::shared_ptr<CEffect> magma = Play(667, 1);
    magma->flags |= CEffect::kKeptByOwner;
    magma->Register(1);
    for (int i = 0; i < 60; ++i) Frame(1.0 / 30);  // stones, trails and bolts under way
    ASSERT_EQ(EffectCamera::Get().users, 3);
    for (const auto& slot : EffectList())
        if (slot.effect) watched.push_back(slot.effect);
    CEffect::DestroyAll();
    EXPECT_EQ(EffectCamera::Get().users, 0);
    EXPECT_EQ(EffectList().size(), EffectFreeSlots().size());
    for (int32_t c = 0; c < CEffect::kCategoryCount; ++c) EXPECT_EQ(EffectCategoryCount(c), 0);
    for (const auto& w : watched) {
        if (w.lock() == magma) continue;
        EXPECT_TRUE(w.expired());
    }
    models_.last.reset();
    for (const auto& m : models_.made) EXPECT_TRUE(m.expired());
    for (const auto& p : pieces_) EXPECT_EQ(p.piece.use_count(), 1);
    EXPECT_FALSE(magma->registered());  // its owner still holds it
    magma.reset();
}

}  // namespace special_attacks_test
}  // namespace effects_test

namespace effects_test {
namespace special_attacks_test {

class SpecialAttacksDrawTest : public InstalledDrawTest {
protected:
    void SetUp() override {
        InstalledDrawTest::SetUp();
        for (const char* name : {"ball_02", "ball_03", "circle_17", "magic_00", "effect09"})
            WriteTexture(name, false);
        WriteTexture("ring00", true);
    }
};

TEST_F(SpecialAttacksDrawTest, WorldEndMidFlash) {
    D3D_SetView({0, 20, -110}, {0, 3, 0}, {0, 1, 0});
    // Far enough for the collapsing discs, which the camera sees face-on 111 away.
    D3D_SetProjection(d3d::kPi / 4, 96.0f / 72.0f, 1.0f, 400.0f);
    EffectRequest r;
    r.id = 419;
    r.position = {0, 3, 0};
    PlayEffect(r);
    // Its clock at 4.9: the core swelling and the rings spreading after the burst, the
    // last two discs collapsing.
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(2.45), "world_end_419.png", 3, 24));
}

TEST_F(SpecialAttacksDrawTest, UpperStarGrowingOutOfItsCircle) {
    D3D_SetView({0, 16, -14}, {0, 0, 0}, {0, 1, 0});
    Play(423, 0.5f);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.35), "upper_star_423.png", 3, 24));
}

}  // namespace special_attacks_test
}  // namespace effects_test
