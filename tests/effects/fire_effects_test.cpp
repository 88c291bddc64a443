// Ground flames, fire shots, fire balls, breath fans and fire bursts: schedules,
// flight times, ends and hit rectangles, and the shots that never land.
#include <cmath>
#include <limits>

#include "effects/basic/upper_effect_hook.h"
#include "effects/elements/fire_balls.h"
#include "effects/elements/fire_breath.h"
#include "effects/elements/flame_effects.h"
#include "tests/effects/elements_fixture.h"

namespace effects_test {
namespace fire_effects_test {

using platform::d3d::Vector3;

// Builds fire effects directly or through their launch functions, steps them with Frame or RunOut,
// and checks the flames, puffs, sounds, times and hit rectangles that result. Ground flames, fire
// balls, shots and bursts are handed back unregistered, so a test calls Register before it expects
// them to run. The fixture swaps in an upper-effect hook that writes its arguments to the shared
// list g_upper_calls. Tests that loop over cases reset the effect runtime first, because pieces
// and live effects of one case would be counted in the next.
struct UpperCall {
    Vector3 position;
    float scale;
    uint32_t colour;
    float factor;
    bool sound;
    int32_t layer;
};
// Lives at namespace scope because the hook lambda captures nothing and can reach it only there.
// Entries stay in call order, so index 1 is the second call.
std::vector<UpperCall> g_upper_calls;

class FireTest : public ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        // The list outlives a fixture object, so calls from an earlier test have to be dropped
        // before the new hook goes in.
        g_upper_calls.clear();
        SetUpperEffectHook([](const Vector3& p, float s, uint32_t c, float f, bool snd, int32_t l) {
            g_upper_calls.push_back({p, s, c, f, snd, l});
        });
    }
    void TearDown() override {
        // The hook comes out before the base teardown, so nothing that happens there can add to
        // the list.
        SetUpperEffectHook(nullptr);
        ElementsTest::TearDown();
    }
    // The x of 10 is the origin that the expected flame positions build on. Tests that need a fall
    // replace the position with one above the ground.
    static EffectRequest Request(float param1, float angle, float power) {
        EffectRequest r;
        r.position = {10, 0, 4};
        r.param1 = param1;
        r.rotation[0] = angle;
        r.power = power;
        return r;
    }
    // Flame x positions, in the order the flames were made (four swirls at each foot).
    std::vector<float> FlameXs() const {
        std::vector<float> xs;
        const auto swirls = With("wind_00");
        for (size_t i = 0; i < swirls.size(); i += 4) xs.push_back(swirls[i].piece->start.position[0]);
        return xs;
    }
};

TEST_F(FireTest, EasingCurvesOfTheFlames) {
    // The rise is over at 0.25: 0.0625 is a quarter of that span and its square root gives 0.5,
    // while 0.3 lies past the end and holds 1.
    EXPECT_FLOAT_EQ(EaseRiseQuarter(0.0625), 0.5f);
    EXPECT_FLOAT_EQ(EaseRiseQuarter(0.3), 1.0f);
    // One pulse takes a tenth: full at 0.05 and back to zero at 0.1.
    EXPECT_NEAR(EaseSinePulse10(0.05), 1.0f, 1e-6);
    EXPECT_NEAR(EaseSinePulse10(0.1), 0.0f, 1e-6);
}

TEST_F(FireTest, GroundFlameRowSpringsUpOnePerTenthAndEnds) {
    struct Case {
        float param1, angle;
        std::vector<float> xs;
        double end;
    };
    // The size of param1 cut to a whole number is the flame count, so 3.9 gives three, and NaN
    // counts as zero. A minus sign on either param1 or the angle turns the row toward lower x. The
    // end is (count − 1) × 0.1 + 0.8 s: 1.0 for three flames and 0.7 for none.
    const Case cases[] = {
        {3, 1, {10, 13, 16}, 1.0},
        {-3, 1, {10, 7, 4}, 1.0},
        {3.9f, -1, {10, 7, 4}, 1.0},
        {0, 1, {}, 0.7},
        {std::numeric_limits<float>::quiet_NaN(), 1, {}, 0.7},
    };
    for (const Case& c : cases) {
        ResetEffectRuntime();
        pieces_.clear();
        auto row = efEffect::CGroundFlame::Create(Request(c.param1, c.angle, 2), 0xC8C85032u, false);
        EXPECT_FALSE(row->registered());
        row->Register(1);
        const double end = RunOut(*row, 1.0 / 32);
        EXPECT_EQ(FlameXs(), c.xs) << c.param1;
        // The row can end only on a frame, so the measured end may lie up to one step of 1/32 s
        // past the worked time.
        EXPECT_GE(end, c.end) << c.param1;
        EXPECT_LT(end, c.end + 1.0 / 32) << c.param1;
    }
    // A huge count is capped.
    auto big = efEffect::CGroundFlame::Create(Request(1e9f, 1, 1), 0xC8C85032u, false);
    EXPECT_EQ(big->flame_count, efEffect::CGroundFlame::kMaxFlames);
    // −3e9 does not fit a 32-bit signed integer, and converting such a float straight to one is
    // undefined, so the limit has to apply before the conversion. The sign must not get round the
    // cap either.
    big = efEffect::CGroundFlame::Create(Request(-3e9f, 1, 1), 0xC8C85032u, false);
    EXPECT_EQ(big->flame_count, efEffect::CGroundFlame::kMaxFlames);
}

TEST_F(FireTest, LateFrameSpawnsEveryFlameDueWithHitAreasTimedFromTheirSchedule) {
    auto row = efEffect::CGroundFlame::Create(Request(3, 1, 2), 0xC8C85032u, true);
    row->Register(1);
    Frame(0);
    // One late step makes two flames. Their hit areas get ages of 0.25 and 0.15, a tenth apart as
    // scheduled, where timing them from the frame would give both the same age. The third flame
    // comes with the next step, and its sound with it.
    Frame(0.25);
    ASSERT_EQ(row->hit_areas.size(), 2u);
    EXPECT_DOUBLE_EQ(row->hit_areas[0]->time, 0.25);
    EXPECT_DOUBLE_EQ(row->hit_areas[1]->time, 0.15);
    EXPECT_EQ(Count("wind_00"), 8u) << "four swirls a flame";
    ASSERT_EQ(g_upper_calls.size(), 2u);
    EXPECT_EQ(g_upper_calls[1].colour, 0xC8C85032u);
    EXPECT_FLOAT_EQ(g_upper_calls[1].scale, 2.4f);
    EXPECT_FLOAT_EQ(g_upper_calls[1].position.x, 13);
    EXPECT_FALSE(g_upper_calls[1].sound);
    EXPECT_EQ(g_upper_calls[1].layer, 5);
    EXPECT_EQ(CountSound("ef063"), 0u);
    Frame(0.1);
    EXPECT_EQ(CountSound("ef063"), 1u) << "the last big flame";
    Frame(0.01);
    std::vector<ScreenRect> rects;
    row->AppendScreenRects(rects);
    EXPECT_EQ(rects.size(), 3u);
}

TEST_F(FireTest, PulseStreakPulsesFiveTimesOnItsWay) {
    const Vector3 target{4, 0, 0};
    auto streak = SpawnPulseStreak({0, 0, 0}, &target, 0xFF808080u, 0, 1.0, 1.0f);
    ASSERT_NE(streak, nullptr);
    // The streak starts with its alpha cleared although it was given FF; the pulse brings it up at
    // 0.05 s and down again at 0.1 s. The checks on the current colour allow one unit for rounding
    // to a byte.
    EXPECT_EQ(streak->start.colour, 0x00808080u);
    Frame(0);
    Frame(0.05);
    EXPECT_GE(streak->current.colour >> 24, 254u);
    Frame(0.05);
    EXPECT_LE(streak->current.colour >> 24, 1u);
}

TEST_F(FireTest, FireBallsFlyToTheGroundOrEndAtOnceWhenTheyNeverLand) {
    struct Case {
        const char* name;
        std::shared_ptr<efEffect::CFireBallStep> (*make)();
        bool flies;
        double life;
        float target_x;
    };
    // The makers return two different classes as the step class they share, and capture nothing so
    // that they fit a plain function pointer. The ball sent straight down covers 10 units in 0.5
    // s, which is 20 a second.
    const Case cases[] = {
        {"straight down",
         [] {
             return std::static_pointer_cast<efEffect::CFireBallStep>(
                 NewEffect<efEffect::CFireBall>(Vector3{3, 10, 0}, 0xC8C85032u, 0.0f, -1.0f, 0.0, 1.0f));
         },
         true, 0.5, 3},
        {"level",
         [] {
             return std::static_pointer_cast<efEffect::CFireBallStep>(
                 NewEffect<efEffect::CFireBall>(Vector3{3, 10, 0}, 0xC8C85032u, 1.0f, 0.0f, 0.0, 1.0f));
         },
         false, 0, 0},
        {"no direction",
         [] {
             return std::static_pointer_cast<efEffect::CFireBallStep>(
                 NewEffect<efEffect::CFireBall>(Vector3{3, 10, 0}, 0xC8C85032u, 0.0f, 0.0f, 0.0, 1.0f));
         },
         false, 0, 0},
        {"aimed down",
         [] {
             return std::static_pointer_cast<efEffect::CFireBallStep>(
                 NewEffect<efEffect::CFireBreath2>(Vector3{3, 10, 0}, 0xC8C85032u, 0.5f, 0.0, 1.0f, 1.0f));
         },
         true, 0.5, 3},
        {"aimed level",
         [] {
             return std::static_pointer_cast<efEffect::CFireBallStep>(
                 NewEffect<efEffect::CFireBreath2>(Vector3{3, 10, 0}, 0xC8C85032u, 0.0f, 0.0, 1.0f, 1.0f));
         },
         false, 0, 0},
    };
    for (const Case& c : cases) {
        ResetEffectRuntime();
        sound_.plays.clear();
        auto ball = c.make();
        EXPECT_FALSE(ball->registered()) << c.name;
        // Both sounds play while the ball is being made, before Register, and also for a ball that
        // never lands.
        EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef064", "ef063"})) << c.name;
        // A missing tracker is how a ball that never lands is told apart; life and target are
        // checked only where there is one.
        EXPECT_EQ(ball->tracker != nullptr, c.flies) << c.name;
        if (c.flies) {
            EXPECT_NEAR(ball->life, c.life, 1e-6) << c.name;
            EXPECT_NEAR(ball->target.x, c.target_x, 1e-5) << c.name;
            EXPECT_FLOAT_EQ(ball->target.y, 0) << c.name;
        }
        // This frame comes before Register on purpose: the tracker's clock must still read 0 after
        // it.
        Frame(0);
        EXPECT_TRUE(ball->tracker == nullptr || ball->tracker->time == 0)
            << c.name << ": unregistered, it waits";
        ball->Register(1);
        const double end = RunOut(*ball, 1.0 / 32);
        // A flying ball ends within a step of its landing time, and one that never lands ends at
        // its first update, so it cannot stay in the list for good.
        EXPECT_NEAR(end, c.flies ? c.life : 0.0, 1.0 / 32 + 1e-9) << c.name;
    }
}

TEST_F(FireTest, AFireBallDropsAPuffPerQuarterTenthOfItsTime) {
    auto ball = NewEffect<efEffect::CRotateFireBall>(Vector3{0, 5, 0}, 0, 0.25f, 0.0, 1.0f);
    ball->Register(1);
    Frame(0);
    // Counted after the first frame, so puffs made at creation or at time zero stay out of the
    // difference. The next 0.1 s then owes 0.1 / 0.025 = 4.
    const size_t before = Count("smoke");
    Frame(0.1);
    EXPECT_EQ(Count("smoke") - before, 4u);
    std::vector<ScreenRect> rects;
    ball->AppendScreenRects(rects);
    EXPECT_EQ(rects.size(), 1u);
}

TEST_F(FireTest, FireShootFliesItsArcAndLeavesGroundFlames) {
    EffectRequest request = Request(0, 1, 2);
    request.position = {0, 5, 0};
    request.param2 = 10;
    auto shot = LaunchFireShoot(request, 0xC8C85032u, true, true);
    EXPECT_DOUBLE_EQ(shot->life, 1.0);
    EXPECT_FLOAT_EQ(shot->target.y, 0) << "an arc lands on the ground";
    EXPECT_NEAR(shot->target.x, 20, 1e-5);
    ASSERT_EQ(shot->ground_flames.size(), 2u);
    // The flames start 0.1 s before the shot lands: 1.0 − 0.1 leaves them waiting at −0.9. The two
    // rows run in opposite directions from there.
    EXPECT_NEAR(shot->ground_flames[0]->time, -0.9, 1e-9);
    EXPECT_FLOAT_EQ(shot->ground_flames[0]->direction, 1);
    EXPECT_FLOAT_EQ(shot->ground_flames[1]->direction, -1);
    EXPECT_EQ(Count("smoke"), 8u + 1) << "the smoke fan and the trail";
    shot->Register(1);
    // The shot stays alive past its landing until its ground flames are done, so the run lasts 1.9
    // s and not 1.0 s.
    const double end = RunOut(*shot, 1.0 / 32);
    // The flames start at 0.9 s and burn (3 − 1)·0.1 + 0.8 s.
    EXPECT_NEAR(end, 0.9 + 1.0, 1.0 / 32 + 1e-9);
    EXPECT_TRUE(Live<efEffect::CFlame>().empty()) << "every flame has burnt out";

    request.param2 = 0.05f;
    auto quick = LaunchFireShoot(request, 0xC8C85032u, false, true);
    // Life less 0.1 s would be negative here and start the flames partly burnt, so the wait is
    // held at 0.
    EXPECT_DOUBLE_EQ(quick->ground_flames[0]->time, 0)
        << "a shot shorter than 0.1 s starts its flames at once";
}

TEST_F(FireTest, BreathFanStartsAStreamOfBreathsEveryFifthOfASecond) {
    struct Case {
        double duration;
        size_t per_stream;
    };
    // One second at a breath per 0.2 s gives five in a stream; 0.1 s is shorter than one interval
    // and still gives one. Five streams multiply both.
    for (const Case& c : {Case{0.1, 1}, Case{1.0, 5}}) {
        ResetEffectRuntime();
        LaunchFireBreathFan({0, 0, 0}, {0, 0, 50}, 1.0f, 2, c.duration);
        auto breaths = Live<efEffect::CFireBreath>();
        ASSERT_EQ(breaths.size(), 5 * c.per_stream) << c.duration;
        // The list runs stream by stream, so the first entries all belong to stream 0 and start
        // 0.2 s apart.
        for (size_t j = 0; j < c.per_stream; ++j) EXPECT_DOUBLE_EQ(breaths[j]->time, -0.2 * j);
        EXPECT_EQ(breaths[0]->colour, 0xC86464C8u);
        EXPECT_NEAR(breaths[0]->life, 0.5, 1e-6);
    }
    // The middle stream points straight at the target; the outer ones 36° off.
    auto breaths = Live<efEffect::CFireBreath>();
    // The fan from the last case is still alive, with five breaths a stream, so index 10 is the
    // first breath of the third, middle stream. The first stream is turned 36°, which puts its x
    // at −50 × sin 36°, about −29.4.
    EXPECT_NEAR(breaths[2 * 5]->to.z, 50, 1e-4);
    EXPECT_NEAR(breaths[0]->to.x, -50 * std::sin(0.2 * 3.14159265), 1e-3);
}

TEST_F(FireTest, ABreathSpawnsAPuffPerHundredthAlongItsStream) {
    auto breath = NewEffect<efEffect::CFireBreath>(0.5, Vector3{0, 0, 0}, Vector3{50, 0, 0}, 1.0f,
                                                   0xC8C85032u, true, 0.0);
    const double end = RunOut(*breath, 1.0 / 64);
    EXPECT_GE(end, 0.5);
    // 0.5 s at one puff per 0.01 s makes 50. A step of 1/64 s is longer than that interval, so
    // some updates have to make two puffs.
    EXPECT_EQ(Count("smoke"), 50u);
    const auto puffs = With("smoke");
    EXPECT_EQ(puffs[0].piece->layer, 3);
    // Puffs are recorded in the order they were made, so the first being smaller than the last
    // means they grow along the stream.
    EXPECT_LT(puffs.front().piece->start.size[0], puffs.back().piece->start.size[0]);
}

TEST_F(FireTest, FireBurstFallsBurstsIntoEightAndEnds) {
    // Raised on purpose: the launch has to lower the flag and put the burst in the world group
    // whatever state it finds.
    InterfaceEffectFlag = true;
    EffectRequest request = Request(0.5f, 1, 2);
    request.position = {0, 9, 0};
    auto burst = LaunchFireBurst(request, 0xC8C85032u);
    EXPECT_FALSE(InterfaceEffectFlag);
    EXPECT_EQ(burst->group_mask, CEffect::kGroupWorld);
    ASSERT_TRUE(burst->main_ball);
    EXPECT_DOUBLE_EQ(burst->main_ball->life, 0.5);
    burst->Register(1);
    Frame(0);
    // Sixteen steps of 1/32 s add up to exactly 0.5 with no rounding. One more frame is run before
    // the main ball must be gone and its eight children made.
    for (int i = 0; i < 16; ++i) Frame(1.0 / 32);  // 0.5 s: landing
    Frame(1.0 / 32);
    ASSERT_FALSE(burst->main_ball);
    ASSERT_EQ(burst->children.size(), 8u);
    EXPECT_EQ(CountSound("ef060"), 1u);
    std::vector<float> angles;
    for (const auto& child : burst->children) {
        // The position channel's a is the child's destination, so subtracting the start gives its
        // path, 30 long.
        const float dx = child->channels[CBillboard::kPosition].a[0] - child->start.position[0];
        const float dy = child->channels[CBillboard::kPosition].a[1] - child->start.position[1];
        EXPECT_NEAR(std::hypot(dx, dy), 30, 1e-3);
        angles.push_back(std::atan2(dy, dx));
    }
    const float offset = angles[0];
    // The ring of eight starts either at 0 or turned by π/8, half of the 45° between neighbours;
    // both are accepted.
    EXPECT_TRUE(std::fabs(offset) < 1e-5 || std::fabs(offset - 3.14159265f / 8) < 1e-5) << offset;
    std::vector<ScreenRect> rects;
    burst->AppendScreenRects(rects);
    EXPECT_EQ(rects.size(), 8u);
    const double end = RunOut(*burst, 1.0 / 32);
    // 0.5 s of fall and 1.5 s of burst, with two steps of slack because the landing and the end
    // can each come a frame late.
    EXPECT_NEAR(end, 0.5 + 1.5, 2.0 / 32 + 1e-9);
    EXPECT_FALSE(InterfaceEffectFlag);

    request.param1 = 0;  // level: never lands
    auto level = LaunchFireBurst(request, 0xC8C85032u);
    EXPECT_FALSE(level->main_ball);
    level->Register(1);
    EXPECT_EQ(RunOut(*level, 1.0 / 32), 0);
}

}  // namespace fire_effects_test
}  // namespace effects_test
