// Aura particles, wind swirls and rings, tornadoes and the wind burst.
#include "effects/elements/wind_effects.h"

#include <cmath>

#include "effects/elements/aura_particles.h"
#include "effects/runtime/effect_sound.h"
#include "tests/effects/elements_fixture.h"

namespace effects_test {
namespace wind_effects_test {

using platform::d3d::Vector3;

using WindTest = ElementsTest;

// Each test spawns a wind or aura effect, steps it with Frame or RunOut, and reads positions,
// recorded pieces and sounds. Expected times are given as a range one frame wide, since an effect
// can end only on a frame. Steps of 1/64 s are used where many frames add up, because binary
// floating point holds them exactly.
TEST_F(WindTest, AuraParticleRisesWidensAndFades) {
    auto p = SpawnAuraParticle({0, 0, 0}, 1.0f, 0xFFC85032u, 0x00000000u, 5, 1.0);
    ASSERT_NE(p, nullptr);
    const float s = p->start.size[0];
    // The start size varies between 0.8 and 1.0, so the growth below is measured against the size
    // this particle got.
    EXPECT_GE(s, 0.8f);
    EXPECT_LE(s, 1.0f);
    Frame(0);
    for (int i = 0; i < 63; ++i) Frame(1.0 / 64);  // t = 63/64
    // One frame before the end of its 1.0 s the particle is almost at its full growth of 1.6
    // times.
    EXPECT_NEAR(p->current.size[0], 1.6f * s, 0.02f);
    EXPECT_GT(p->current.position[1], 1 + 3.75f - 0.2f);
    EXPECT_LT(p->current.position[1], 1 + 6.0f);
}

TEST_F(WindTest, RingSpawnersScatterTenPointsWithTheirColours) {
    struct Case {
        const char* name;
        // Plain function pointers suffice because the lambdas below capture nothing.
        void (*spawn)();
        size_t pieces;
        uint32_t first_colour;
        int32_t first_layer;
        float height;
    };
    const Case cases[] = {
        {"red",
         [] {
             SpawnRedAuraParticle({0, 0, 0}, 2, 1);
         },
         10, 0x3CC85032u, 5, 0},
        {"smoke",
         [] {
             SpawnSmokeAuraParticle({0, 0, 0}, 2, 1);
         },
         20, 0x646464C8u, 2, 0.6f},
        {"watery",
         [] {
             SpawnWateryAuraParticle({0, 0, 0}, 2, 1);
         },
         10, 0x506464C8u, 5, 0},
        {"blue",
         [] {
             SpawnBlueAuraParticle({0, 0, 0}, 2, 1);
         },
         20, 0x643232C8u, 2, 0.6f},
        {"pulse 1",
         [] {
             SpawnPulseAuraParticle({0, 0, 0}, 1, 2, 1);
         },
         10, 0xB43232C8u, 5, 0},
        {"pulse 5",
         [] {
             SpawnPulseAuraParticle({0, 0, 0}, 5, 2, 1);
         },
         10, 0x64000000u, 2, 0},
        {"pulse 8",
         [] {
             // Kinds 8 and -1 lie outside the known kinds and must spawn nothing.
             SpawnPulseAuraParticle({0, 0, 0}, 8, 2, 1);
         },
         0, 0, 0, 0},
        {"pulse -1",
         [] {
             SpawnPulseAuraParticle({0, 0, 0}, -1, 2, 1);
         },
         0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Clearing first makes pieces_[0] the first piece of this case.
        pieces_.clear();
        c.spawn();
        ASSERT_EQ(pieces_.size(), c.pieces) << c.name;
        // Without pieces there is no first one to look at, and indexing would read past the end.
        if (c.pieces == 0) continue;
        EXPECT_EQ(pieces_[0].piece->start.colour, c.first_colour) << c.name;
        EXPECT_EQ(pieces_[0].piece->layer, c.first_layer) << c.name;
        const float* at = pieces_[0].piece->start.position;
        // The points lie on a circle of the radius passed in, 2, measured in x and z only.
        EXPECT_NEAR(std::hypot(at[0], at[2]), 2.0f, 1e-4) << c.name;
        EXPECT_FLOAT_EQ(at[1], c.height) << c.name;
    }
}

TEST_F(WindTest, TornadoSpawnsItsRingsOnceAndEndsAfterItsSettlingTime) {
    auto tornado = NewEffect<efEffect::CTornado>(Vector3{0, 0, 0}, 2.0f, 1.0f);
    Frame(0);
    // One frame crosses the time of several rings; the later check finds the same six, so none is
    // spawned twice.
    Frame(0.5);  // a long frame: at most the six rings
    EXPECT_EQ(Count("wind_00"), 6u);
    const double end = RunOut(*tornado, 1.0 / 64);
    EXPECT_EQ(Count("wind_00"), 6u);
    // The tornado lasts 1 / 1.5, about 0.667 s, and ends on the first frame after that.
    EXPECT_GT(end, 1 / 1.5);
    EXPECT_LE(end, 1 / 1.5 + 1.0 / 64);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef077", "ef121"}));
}

TEST_F(WindTest, MovingTornadoTravelsItsDistanceAndReportsAShrunkRectangle) {
    auto tornado = NewEffect<efEffect::CMoveTornado>(Vector3{0, 0, 0}, nullptr, 1.0f, 2.0f, 5.0, 0.0);
    // All 120 pieces are made on construction, before any frame.
    EXPECT_EQ(Count("wind_00"), 120u);
    Frame(0);
    Frame(1.5);  // half way: 15 / 5 = 3 s
    ASSERT_TRUE(tornado->tracker);
    EXPECT_NEAR(tornado->tracker->current.position[0], 7.5f, 1e-4);
    ScreenRect whole;
    tornado->tracker->GetScreenRect(&whole);
    std::vector<ScreenRect> rects;
    tornado->AppendScreenRects(rects);
    ASSERT_EQ(rects.size(), 1u);
    // The rectangle shrinks to 0.6 about its centre. A span of 0 to 100 would become 20 to 80, and
    // left + right stays 100, which the third check uses.
    EXPECT_NEAR(rects[0].right - rects[0].left, 0.6f * (whole.right - whole.left), 1e-4);
    EXPECT_NEAR(rects[0].bottom - rects[0].top, 0.6f * (whole.bottom - whole.top), 1e-4);
    EXPECT_NEAR(rects[0].left + rects[0].right, whole.left + whole.right, 1e-4);
    // Asking for the rectangle must leave the tracker where it was.
    EXPECT_NEAR(tornado->tracker->current.position[0], 7.5f, 1e-4);
    Frame(1.5);
    // The frames before add up to exactly 3 s; this small one steps past the end.
    Frame(0.01);
    EXPECT_FALSE(tornado->registered());
}

TEST_F(WindTest, WindSonicBurstsAtItsDurationAndEndsWithItsSecondWave) {
    struct Case {
        bool loud;
        size_t ef044;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 2}}) {
        // The runtime is reset for each case so that nothing from the quiet burst reaches the loud
        // one.
        ResetEffectRuntime();
        pieces_.clear();
        sound_.plays.clear();
        auto sonic = c.loud ? CreateWindSonicLoud({0, 0, 0}, 1.0f) : CreateWindSonic({0, 0, 0}, 1.0f);
        const double end = RunOut(*sonic, 1.0 / 64);
        EXPECT_GE(end, 0.6) << c.loud;
        EXPECT_LT(end, 0.6 + 1.0 / 64) << c.loud;
        EXPECT_EQ(Count("wind_03"), 24u) << c.loud;
        EXPECT_EQ(CountSound("ef044"), c.ef044) << c.loud;
        // The wind_00 pieces belong to the loud form alone.
        EXPECT_EQ(Count("wind_00") > 0, c.loud) << c.loud;
    }
}

TEST_F(WindTest, DelayedWindSonicSchedulesItsSoundsBehindTheDelay) {
    auto sonic = NewEffect<efEffect::CWindSonic>(Vector3{0, 0, 0}, 0, false, 1.0f, 0.5, 1.0f);
    EXPECT_DOUBLE_EQ(sonic->time, -0.5);
    std::vector<double> delays;
    // A waiting sound holds a negative time, so its sign is turned to get the delay.
    for (auto* s : Live<CSoundEffect>()) delays.push_back(-s->time);
    ASSERT_EQ(delays.size(), 3u);
    // The 0.5 s delay is added to the sounds' own offsets of 0.01, 0.21 and 0.41 s.
    EXPECT_NEAR(delays[0], 0.51, 1e-9);
    EXPECT_NEAR(delays[1], 0.71, 1e-9);
    EXPECT_NEAR(delays[2], 0.91, 1e-9);
    Frame(0);
    // The time is now -0.25, still inside the delay.
    Frame(0.25);
    EXPECT_TRUE(With("wind_03").empty()) << "no vortices during the delay";
}

}  // namespace wind_effects_test
}  // namespace effects_test
