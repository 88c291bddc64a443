// The effects an owner keeps and steers (the ground fire, the trap glow, the laid trap,
// the resident auras), the cures and revivals, area healing and the ring columns: their
// numbers played through the installed service, and the end of the scene while owners
// still hold them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "effects/classes/ground_effects.h"
#include "effects/classes/installed_classes.h"
#include "effects/classes/recovery_effects.h"
#include "effects/classes/resident_auras.h"
#include "effects/classes/trap_effects.h"
#include "effects/dispatch/dispatch_blocks.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/dispatch/effect_table.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_random.h"
#include "olib/xorshift.h"
#include "platform/d3d/types.h"
#include "tests/effects/installed_classes_fixture.h"

namespace effects_test {
namespace owned_effects_test {

using platform::d3d::Vector3;

class OwnedEffectsTest : public InstalledClassesTest {
protected:
    static std::shared_ptr<CEffect> Play(int32_t id, float power = 1, float param1 = 0) {
        EffectRequest r;
        r.id = id;
        r.position = {0, 0, 0};
        r.power = power;
        r.param1 = param1;
        return PlayEffect(r);
    }
    static uint32_t AlphaOf(const CBillboard* p) { return p->start.colour >> 24; }
    // The live effects of a class.
    template <class T>
    static std::vector<std::shared_ptr<T>> Live() {
        std::vector<std::shared_ptr<T>> out;
        for (const EffectSlot& slot : EffectList())
            if (auto e = std::dynamic_pointer_cast<T>(slot.effect)) out.push_back(e);
        return out;
    }
    // An owner's step of an effect it holds unregistered.
    static bool Step(CEffect& e, double dt) {
        e.time += dt;
        return e.Update(dt);
    }
};

TEST_F(OwnedEffectsTest, GroundFiresComeBackBurningAndStopOnlyAtAlphaZero) {
    auto fire = Play(282, 2);
    ASSERT_NE(fire, nullptr);
    EXPECT_FALSE(fire->registered());
    EXPECT_NEAR(fire->time, 0.6, 1e-9);
    EXPECT_EQ(dispatch::PreRunCountdown(*fire), 0.0f);
    ASSERT_EQ(pieces_.size(), 10u);
    EXPECT_NEAR(pieces_.front().piece->time, 0.55, 1e-6);
    EXPECT_NEAR(pieces_.back().piece->time, 1.0 / 60, 1e-6);
    for (const auto& p : pieces_) {
        EXPECT_EQ(p.texture, "smoke_00");
        EXPECT_EQ(p.piece->layer, 5);
        EXPECT_DOUBLE_EQ(p.piece->life, 0.6);
        EXPECT_EQ(p.piece->start.colour, 0xA0C85032u);
    }

    pieces_.clear();
    auto smoke = Play(283, 2);
    ASSERT_NE(smoke, nullptr);
    ASSERT_EQ(pieces_.size(), 49u);
    for (const auto& p : pieces_) {
        EXPECT_EQ(p.piece->layer, 2);
        EXPECT_DOUBLE_EQ(p.piece->life, 3.0);
    }

    // 0.13 s from a multiple of 0.06 makes two puffs.
    auto* ground = static_cast<efEffect::CGroundFire*>(fire.get());
    ground->time = 1.2;
    pieces_.clear();
    EXPECT_TRUE(Step(*ground, 0.13));
    EXPECT_EQ(pieces_.size(), 2u);

    // A colour with some alpha does not stop it and never recolours the puffs; alpha 0
    // does, for good, and the update that sees it still makes its puffs.
    ground->SetColor(0x01000000u);
    EXPECT_TRUE(Step(*ground, 0.06));
    EXPECT_EQ(ground->colour, 0xA0C85032u);
    ground->SetColor(0x00FFFFFFu);
    pieces_.clear();
    EXPECT_FALSE(Step(*ground, 0.06));
    EXPECT_EQ(pieces_.size(), 1u);
    auto* column = static_cast<efEffect::CGroundFire*>(smoke.get());
    column->SetAlpha(0);
    column->SetAlpha(255);
    EXPECT_FALSE(Step(*column, 0.01));
}

TEST_F(OwnedEffectsTest, TheTrapGlowEmitsInItsColourUntilItsAlphaIsZero) {
    auto trap = Play(469, 2);
    ASSERT_NE(trap, nullptr);
    EXPECT_FALSE(trap->registered());
    auto run_second = [&] {
        trap->time = 0;
        pieces_.clear();
        EXPECT_TRUE(trap->Update(0));
        EXPECT_TRUE(pieces_.empty());
        EXPECT_TRUE(Step(*trap, 1.0));
    };
    run_second();
    const auto shadows = With("circle_02"), rings = With("s_ring0"), circles = With("circle_04"),
               sparks = With("ball_02");
    ASSERT_EQ(shadows.size(), 5u);
    ASSERT_EQ(rings.size(), 10u);
    ASSERT_EQ(circles.size(), 1u);
    ASSERT_EQ(sparks.size(), 10u);
    for (const CBillboard* s : shadows) {
        EXPECT_EQ(s->start.colour, 0x78000000u);
        EXPECT_EQ(s->layer, 2);
    }
    for (const CBillboard* r : rings) EXPECT_EQ(AlphaOf(r), 108u);
    EXPECT_EQ(AlphaOf(circles[0]), 126u);  // 0.7 × 180 in single precision
    for (const CBillboard* s : sparks) {
        EXPECT_EQ(AlphaOf(s), 108u);
        EXPECT_EQ(s->layer, 5);
    }

    trap->SetAlpha(128);
    run_second();
    EXPECT_EQ(AlphaOf(With("s_ring0")[0]), 54u);
    EXPECT_EQ(AlphaOf(With("circle_04")[0]), 63u);

    trap->SetAlpha(0);
    run_second();
    EXPECT_TRUE(pieces_.empty());

    // A colour without red, green and blue glows white on layer 6, over a lighter disc.
    auto grey = service_.NewCTrap({0, 0, 0}, 2, 0x80000000u, 0, 0);
    auto* glow = static_cast<efEffect::CTrap*>(grey.get());
    EXPECT_EQ(glow->layer, 6);
    EXPECT_EQ(glow->colour, 0x80FFFFFFu);
    pieces_.clear();
    Step(*glow, 1.0);
    EXPECT_EQ(With("circle_02")[0]->start.colour, 0x3C000000u);
    EXPECT_EQ(With("ball_03").size(), 10u);
    EXPECT_EQ(With("s_ring0")[0]->layer, 6);
}

TEST_F(OwnedEffectsTest, DomedTrapsAndTheWebBurst) {
    // A domed glow makes a pair of domes in the first update that moves its clock, and
    // no circles or sparks.
    auto trap = Play(479, 2);
    ASSERT_NE(trap, nullptr);
    EXPECT_TRUE(trap->Update(0));
    EXPECT_TRUE(Step(*trap, 0.1));
    EXPECT_EQ(Live<CEffectModel>().size(), 2u);
    EXPECT_TRUE(With("circle_04").empty());
    EXPECT_TRUE(With("ball_02").empty());
    EXPECT_EQ(AlphaOf(With("s_ring0")[0]), static_cast<uint32_t>(0.3f * 100));

    // The web burst: the web and its ring, then six webs, the last 0.5 s late.
    pieces_.clear();
    Play(279, 2);
    ASSERT_EQ(pieces_.size(), 8u);
    EXPECT_DOUBLE_EQ(pieces_.back().piece->time, -0.5);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef107", "ef075b", "ef098", "ef103"}));
}

TEST_F(OwnedEffectsTest, ALaidTrapStandsUntilItsOwnerFadesIt) {
    auto handle = Play(278, 2);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->registered());
    auto* trap = static_cast<efEffect::CSetTrap*>(handle.get());
    ASSERT_EQ(trap->quads.size(), 3u);
    // The recording device loads no pictures: the quads draw as if theirs had loaded.
    for (auto& quad : trap->quads) quad->texture.missing = false;
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef109b", "ef075"}));
    Frame(0);
    for (int i = 0; i < 300; ++i) Frame(1.0 / 30);
    EXPECT_TRUE(trap->registered());  // ten seconds on, still standing at full size
    EXPECT_FLOAT_EQ(trap->quads[1]->current.size[0], 1.6f);

    // A paused group advances nothing.
    trap->SetAlpha(0);
    EffectRunMask = ~CEffect::kGroupWorld;
    const double quad_time = trap->quads[0]->time;
    EXPECT_TRUE(trap->Update(0.25));
    EXPECT_EQ(trap->fade_clock, 0);
    EXPECT_EQ(trap->quads[0]->time, quad_time);
    EffectRunMask = 0xFFFFFFFFu;

    trap->SetAlpha(255);  // no way back
    EXPECT_TRUE(trap->Update(0.25));
    EXPECT_EQ(trap->quads[0]->current.colour, 0x32FFFFFFu);
    EXPECT_EQ(trap->quads[1]->current.colour >> 24, 100u);
    EXPECT_EQ(trap->quads[2]->current.colour >> 24, 100u);

    // Only the shadow darkens what lies under it; the web and the ring draw with the
    // pass's blend.
    device_.calls.clear();
    CEffect::DrawPass(5, 0xFFFFFFFFu);
    const auto& calls = device_.calls;
    const auto first = std::find(calls.begin(), calls.end(), "draw");
    ASSERT_NE(first, calls.end());
    const auto before = std::vector<std::string>(calls.begin(), first);
    EXPECT_NE(std::find(before.begin(), before.end(), "rs 19 1"), before.end());
    EXPECT_NE(std::find(before.begin(), before.end(), "rs 20 4"), before.end());
    const auto rest = std::vector<std::string>(first + 1, calls.end());
    EXPECT_EQ(std::count(rest.begin(), rest.end(), "draw"), 2);
    const auto second = std::find(rest.begin(), rest.end(), "draw");
    const auto between = std::vector<std::string>(rest.begin(), second);
    EXPECT_EQ(std::count_if(between.begin(), between.end(),
                            [](const std::string& c) {
                                return c.rfind("rs 19 ", 0) == 0 || c.rfind("rs 20 ", 0) == 0;
                            }),
              2);  // both restored before the web draws
    EXPECT_EQ(std::find(second, rest.end(), "rs 20 4"), rest.end());

    EXPECT_TRUE(trap->Update(0.2));
    EXPECT_FALSE(trap->Update(0.05));  // 0.5 s of active time
}

TEST_F(OwnedEffectsTest, ResidentAurasStopAtAlphaZeroExceptTheEncounterSmoke) {
    struct Case {
        int32_t id;
        bool stops;
    };
    for (const Case c : {Case{691, true}, Case{692, true}, Case{693, true}, Case{694, false}}) {
        auto aura = Play(c.id, 2);
        ASSERT_NE(aura, nullptr) << c.id;
        EXPECT_TRUE(aura->registered()) << c.id;
        Frame(0);
        aura->SetAlpha(0);
        pieces_.clear();
        Frame(0.5);
        EXPECT_EQ(pieces_.empty(), c.stops) << c.id;
        EXPECT_TRUE(aura->registered()) << c.id;
        CEffect::DestroyAll();
    }
    auto smoke = std::make_shared<efEffect::CSmokeTest>(Vector3{0, 0, 0}, 1.0f);
    smoke->SetAlpha(0);
    pieces_.clear();
    EXPECT_TRUE(Step(*smoke, 1.0));
    EXPECT_TRUE(pieces_.empty());
    smoke->SetAlpha(255);
    EXPECT_TRUE(Step(*smoke, 0.06));
    EXPECT_EQ(pieces_.size(), 3u);  // one trio of puffs

    // The circle trap shows populated at once: a second's worth, older pieces ended.
    pieces_.clear();
    auto circle = Play(692, 2);
    EXPECT_EQ(With("circle_02").size(), 5u);
    EXPECT_EQ(With("s_ring0").size(), 10u);
    EXPECT_EQ(With("ball_02").size(), 10u);
    EXPECT_EQ(With("circle_04").size(), 1u);
    Frame(0);
    size_t alive = 0;
    for (const auto& p : pieces_) alive += p.piece->index >= 0 ? 1 : 0;
    EXPECT_GT(alive, 0u);
    EXPECT_LT(alive, pieces_.size());

    // The barrier starts with 60 shells; those of start clocks 0, 0.3 … 1.5 survive.
    pieces_.clear();
    auto barrier = Play(693, 2);
    ASSERT_EQ(pieces_.size(), 60u);
    Frame(0);
    int survivors = 0;
    for (const auto& p : pieces_) survivors += p.piece->index >= 0 ? 1 : 0;
    EXPECT_EQ(survivors, 6);
}

// A puppet part replays its request at each reappearance: an unknown number must leave
// nothing behind, however often it is asked for.
TEST_F(OwnedEffectsTest, UnknownNumbersShowNothing) {
    for (int replay = 0; replay < 3; ++replay)
        for (const int32_t id : {0, 712, 106}) EXPECT_EQ(Play(id, 1), nullptr) << id;
    for (int i = 0; i < 60; ++i) Frame(1.0 / 30);
    EXPECT_TRUE(EffectList().empty());
    EXPECT_TRUE(pieces_.empty());
}

TEST_F(OwnedEffectsTest, CuresTakeTheirLayerFromTheColourAndTheirDensityFromTheSpread) {
    struct Case {
        uint32_t colour;
        float spread;
        int32_t layer;
        size_t per_tick;
    };
    for (const Case c :
         {Case{0x78FFFFFFu, 1.0f, 5, 1}, Case{0x78000000u, 1.0f, 2, 1}, Case{0xA032C832u, 3.0f, 5, 3}}) {
        auto cure = NewEffect<efEffect::CCureBadStatus>(Vector3{0, 0, 0}, c.colour, c.spread, 4.0f);
        Frame(0);
        pieces_.clear();
        Frame(0.4 / 17 + 1e-9);
        ASSERT_EQ(pieces_.size(), 2 * c.per_tick) << c.spread;
        for (const auto& p : pieces_) EXPECT_EQ(p.piece->layer, c.layer);
        while (cure->registered()) Frame(0.05);
        EXPECT_GE(cure->time, 7.0 / 17);
        CEffect::DestroyAll();
    }
    // Through the service: 27 is the ball form, 366 to 371 and 89 too.
    pieces_.clear();
    Play(27, 4);
    Frame(0);
    Frame(0.4 / 17 + 1e-9);
    EXPECT_EQ(pieces_.size(), 2u);
}

// The wide form's first burst, its draws replayed in their order: life, size, then for
// each piece the angle, the distance and the lift's two factors.
TEST_F(OwnedEffectsTest, AWideCureDrawsItsStartPointsInOrder) {
    const Vector3 at{1, 0, 2};
    auto cure = NewEffect<efEffect::CCureBadStatus>(at, 0x78FFFFFFu, 3.0f, 4.0f);
    Frame(0);
    pieces_.clear();
    const xorshift128_state_t before = xorshift128_state();
    Frame(0.4 / 17 + 1e-9);
    ASSERT_EQ(pieces_.size(), 6u);
    xorshift128_state() = before;
    EffectRandomUnit();
    EffectRandomFloat();
    for (size_t k = 0; k < 2; ++k) {
        const float theta = 2 * platform::d3d::kPi * EffectRandomFloat();
        const float rho = 3.0f * std::sqrt(EffectRandomFloat());
        const float lift = EffectRandomFloat();
        const float h = 4.0f * lift * std::sqrt(EffectRandomFloat());
        EffectRandomFloat();  // the rise, drawn after the texture
        const float* q = pieces_[k].piece->start.position;
        SCOPED_TRACE(k);
        EXPECT_NEAR(q[0], at.x + rho * std::cos(theta), 1e-5f);
        EXPECT_NEAR(q[1], h + 0.7f * 4, 1e-5f);
        EXPECT_NEAR(q[2], at.z + rho * std::sin(theta), 1e-5f);
    }
    cure->Unregister();
}

TEST_F(OwnedEffectsTest, ARevivalEndsWithItsTenthSwirlPair) {
    // The sparkle count from a request's value: negative is none, huge is capped.
    struct Case {
        float value;
        int32_t count;
    };
    for (const Case c : {Case{-5, 0}, Case{3.7f, 3}, Case{1e9f, efEffect::CRevival::kMaxSparkles},
                         Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        Play(25, 1, c.value);
        const auto made = Live<efEffect::CRevival>();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->sparkle_count, c.count) << c.value;
        CEffect::DestroyAll();
    }

    pieces_.clear();
    Play(317, 1, 0);  // no sparkles: no burst sounds
    const auto revival = Live<efEffect::CRevival>().at(0);
    Frame(0);
    for (int i = 0; i < 30; ++i) Frame(0.04);  // to 1.2 s
    sound_.plays.clear();
    Frame(0.01);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_TRUE(revival->registered());
    // One long step spans the rest: the tenth pair ends it in the middle.
    Frame(2.0);
    EXPECT_FALSE(revival->registered());
    EXPECT_EQ(revival->pairs, 10);
    EXPECT_EQ(With("wind_00").size(), 20u);
}

TEST_F(OwnedEffectsTest, AreaHealingRisesThenSparklesInPairs) {
    auto heal = NewEffect<efEffect::CAreaHealing>(Vector3{0, 0, 0}, 3.0f, 4.0f, 1.0f, 3.6f);
    Frame(0);
    EXPECT_TRUE(pieces_.empty());
    Frame(1.0 / 150 + 1e-12);
    EXPECT_EQ(With("cross_00").size(), 2u);
    while (heal->time + 1.0 / 60 < 7.0 / 15 - 0.05) Frame(1.0 / 60);
    pieces_.clear();
    // A 0.1 s step across 7/15 s: its crosses, the central sparkle, two sparkle pairs.
    Frame(0.1);
    EXPECT_EQ(Sounds().back(), "ef112");
    EXPECT_EQ(With("cross_01").size(), 1u + 4u);
    while (heal->registered()) Frame(1.0 / 60);
    // Radius 9 doubles the size.
    auto wide = NewEffect<efEffect::CAreaHealing>(Vector3{0, 0, 0}, 9.0f, 4.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(wide->size, 2 * heal->size);
}

TEST_F(OwnedEffectsTest, RingColumnsCountTheirRingsAndMotes) {
    struct Case {
        int32_t id;
        size_t rings, motes;
    };
    for (const Case c : {Case{234, 10, 10}, Case{235, 10, 20}, Case{236, 60, 30}, Case{377, 60, 30}}) {
        pieces_.clear();
        Play(c.id, 2);
        const size_t rings = With("s_ring0").size() + With("circle_04").size();
        EXPECT_EQ(rings, c.rings) << c.id;
        EXPECT_EQ(With("ball_02").size(), c.motes) << c.id;
        for (const CBillboard* m : With("ball_02")) EXPECT_FLOAT_EQ(m->start.position[1], 1.8f);
    }
}

// Owners still holding their effects when the scene ends: nothing is left and their
// later drop is safe (the sanitizers watch).
TEST_F(OwnedEffectsTest, TheSceneEndsWhileOwnersHoldTheirEffects) {
    std::vector<std::shared_ptr<CEffect>> held;
    for (const int32_t id : {278, 469, 282, 691, 692, 693, 694}) {
        auto e = Play(id, 2);
        ASSERT_NE(e, nullptr) << id;
        e->flags |= CEffect::kKeptByOwner;
        if (!e->registered()) e->Register(1);
        held.push_back(e);
    }
    Frame(0);
    for (int i = 0; i < 10; ++i) Frame(1.0 / 30);
    CEffect::DestroyAll();
    EXPECT_EQ(EffectList().size(), EffectFreeSlots().size());
    for (int32_t c = 0; c < CEffect::kCategoryCount; ++c) EXPECT_EQ(EffectCategoryCount(c), 0);
    for (auto& e : held) {
        EXPECT_FALSE(e->registered());
        e->SetAlpha(0);
        e->Unregister();
        e.reset();
    }
    for (const auto& p : pieces_) EXPECT_EQ(p.piece.use_count(), 1);
}

}  // namespace owned_effects_test
}  // namespace effects_test
