// Arrows: where the arrow sits and how it spins over its flight, what a shot leaves
// along its path by strength, what a lob does on arrival by kind, and the sparks.
#include "effects/thunder/arrows.h"

#include <cfloat>
#include <cmath>

#include "effects/basic/effect_light.h"
#include "effects/dispatch/arrow_hits.h"
#include "effects/runtime/billboard_variants.h"
#include "tests/effects/elements_fixture.h"
#include "tests/effects/recording_effect_classes.h"

namespace effects_test {
namespace arrows_test {

using platform::d3d::Vector3;

// The hook lambdas in SetUp capture nothing, so they report through these two globals. They
// outlive a single test, which is why SetUp empties both before each one.
int g_slash_hits = 0;
std::vector<uint32_t> g_rotate_colours;

// Replaces the hits an arriving arrow calls out to with recorders, so a test can count them
// without the real hit effects being built.
class ArrowTest : public ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        g_slash_hits = 0;
        g_rotate_colours.clear();
        ArrowHitHooks hooks;
        // The checks in this hook run only when a slash hit really happens, so a test must also
        // look at g_slash_hits to know that one did. Neither angle nor facing carries a real
        // direction here: both arrive as FLT_MAX.
        hooks.slash_hit = [](const Vector3&, float, float angle, float facing, float, float lightning, bool,
                             int32_t kind, double, bool) {
            EXPECT_EQ(angle, FLT_MAX);
            EXPECT_EQ(facing, FLT_MAX);
            EXPECT_GT(lightning, 0.0f);
            EXPECT_EQ(kind, 4);
            ++g_slash_hits;
        };
        hooks.rotate_hit = [](const Vector3&, float, uint32_t colour, double) {
            g_rotate_colours.push_back(colour);
        };
        SetArrowHitHooks(&hooks);
    }
    // The hooks are taken out before the base fixture goes down, so no later fixture meets
    // recorders left over from this one.
    void TearDown() override {
        SetArrowHitHooks(nullptr);
        ElementsTest::TearDown();
    }
};

// Lives that differ by only 0.01 s show that the number of half turns is a whole number picked
// from the life: 0.5 and 0.51 both end on an even count, while 0.52 tips over to an odd one.
TEST_F(ArrowTest, ArrowSitsAheadOfItsPathAndSpinsWholeHalfTurns) {
    struct Case {
        double life;
        float sign;  // +1: an even number of half turns at the end
    };
    for (const Case& c : {Case{0.5, 1}, Case{0.51, 1}, Case{0.52, -1}}) {
        auto arrow = LaunchArrowShot1(Vector3{0, 0, 0}, Vector3{10, 0, 0}, 2.0f, false, c.life);
        // The step of zero places the arrow at its start. The later step covers the whole life at
        // once, so the end pose has to come from the time and not from adding up small steps.
        Frame(0);
        const Vector3 start = arrow->ArrowPosition();
        EXPECT_NEAR(start.x, 6.0f, 1e-4f);  // 3·S ahead of p0 along +x
        EXPECT_NEAR(start.y, 0.0f, 1e-4f);
        Frame(c.life);
        const Vector3 end = arrow->ArrowPosition();
        EXPECT_NEAR(end.x, 10 + 1.2f, 1e-3f);  // 0.6·S ahead of p2
        // The spin about the flight axis: the arrow's z axis is back where it started
        // after an even number of half turns and reversed after an odd one.
        platform::d3d::Matrix turn;
        TurnOnto(&turn, Vector3{0, 1, 0}, Vector3{1, 0, 0});
        // The factor 2 is the launch scale S, which the world matrix carries along with the
        // rotation. With it taken out, only the sign tells an even count from an odd one.
        EXPECT_NEAR(arrow->world.m[2][2], c.sign * 2 * turn.m[2][2], 1e-3f) << c.life;
        CEffect::DestroyAll();
    }
}

// Each strength flies the same path for 0.31 s, so the differences in counts and sounds come from
// the launch function alone.
TEST_F(ArrowTest, ShotsLeaveStreaksAndRingsByStrength) {
    struct Case {
        decltype(&LaunchArrowShot1) launch;
        size_t streaks_per_tick, rings_per_tick;
        std::vector<const char*> sounds;
    };
    const Case cases[] = {
        {LaunchArrowShot1, 0, 0, {"ef933", "ef037"}},
        {LaunchArrowShot2, 3, 0, {"ef933", "ef037", "ef044", "ef048"}},
        {LaunchArrowShot3, 3, 1, {"ef933", "ef037", "ef044", "ef048", "ef082", "ef703", "ef931"}}};
    for (const Case& c : cases) {
        sound_.plays.clear();
        auto arrow = c.launch(Vector3{0, 0, 0}, Vector3{20, 0, 0}, 1.0f, false, 0.31);
        // Models that exist right after the launch are not rings. Taking this count off later
        // leaves just the ones the ticks have added.
        const size_t models_at_launch = Live<CEffectModel>().size();
        EXPECT_EQ(Count("hit1"), 4u);
        Frame(0);
        for (int i = 0; i < 10; ++i) Frame(0.01);
        // Three ticks so far (0.03, 0.06, 0.09); the rings live 0.225 s.
        EXPECT_EQ(Count("effect06"), 3 * c.streaks_per_tick);
        EXPECT_EQ(Live<CEffectModel>().size() - models_at_launch, 3 * c.rings_per_tick);
        // Ticks fall every 0.03 s, so 0.27 is the ninth. The tick at 0.30 is crossed by a step
        // that begins at about 0.29, only 0.02 s before the end at 0.31, and so leaves no streak.
        // For the two stronger shots that gives 9 * 3 = 27.
        RunOut(*arrow, 0.01);
        // Streaks only for ticks whose step began 0.03 s or more before the end: 9 of them.
        EXPECT_EQ(Count("effect06"), 9 * c.streaks_per_tick);
        // The whole list is compared, so the order of the sounds matters as well as which ones are
        // played.
        EXPECT_EQ(Sounds(), std::vector<std::string>(c.sounds.begin(), c.sounds.end()));
        CEffect::DestroyAll();
        // The recorded pieces are cleared separately from the live effects. Otherwise the streaks
        // of one strength would be added to the counts of the next.
        pieces_.clear();
    }
}

TEST_F(ArrowTest, GlitterOncePerStepAndBlueShotsHaveNoMesh) {
    auto arrow = LaunchArrowShot1(Vector3{0, 0, 0}, Vector3{20, 0, 0}, 1.0f, true, 0.5);
    EXPECT_FALSE(arrow->mesh);
    EXPECT_EQ(arrow->glow, nullptr);
    ASSERT_NE(arrow->beam, nullptr);
    EXPECT_FLOAT_EQ(arrow->beam->u0, 0.0f);
    EXPECT_FLOAT_EQ(arrow->beam->u1, 0.25f);
    // The arrow's beam is not in the effect list, so UpdateAll does not step it by itself and the
    // arrow has to drive it.
    EXPECT_FALSE(arrow->beam->registered());
    Frame(0);
    // One long step passes three tick times but gives a single set of glitter, one ball_02 and two
    // cross_00, not three sets.
    Frame(0.07);  // crosses 0.02, 0.04 and 0.06
    EXPECT_EQ(Count("ball_02"), 1u);
    EXPECT_EQ(Count("cross_00"), 2u);

    // With the flag false the glow exists and the beam's texture column starts at 0.75, where the
    // blue shot used the columns from 0 to 0.25.
    auto red = LaunchArrowShot1(Vector3{0, 0, 0}, Vector3{20, 0, 0}, 1.0f, false, 0.5);
    EXPECT_NE(red->glow, nullptr);
    EXPECT_FLOAT_EQ(red->beam->u0, 0.75f);
}

// The slash flag matters for kind 3 only, since just LaunchArrowLob3 takes it. With it set, the
// slash hit stands in for the arrival sounds, the rotate hit and the sparks.
TEST_F(ArrowTest, LobsBurstOnArrivalByKind) {
    struct Case {
        int kind;
        bool slash;
        std::vector<const char*> arrival;
        size_t rotate_hits, slash_hits;
    };
    const Case cases[] = {{1, false, {"sb023"}, 0, 0},
                          {2, false, {"sb023", "ef060"}, 0, 0},
                          {3, false, {"sb023", "ef060", "ef803"}, 1, 0},
                          {3, true, {}, 0, 1}};
    for (const Case& c : cases) {
        sound_.plays.clear();
        g_slash_hits = 0;
        g_rotate_colours.clear();
        const Vector3 from{0, 0, 0}, to{10, 0, 0};
        std::shared_ptr<efEffect::CArrow> lob = c.kind == 1   ? LaunchArrowLob1(from, to, 5, 1, 0.4)
                                                : c.kind == 2 ? LaunchArrowLob2(from, to, 5, 1, 0.4)
                                                              : LaunchArrowLob3(from, to, 5, 1, c.slash, 0.4);
        EXPECT_FALSE(lob->mesh);
        Frame(0);
        // Half of the 0.4 s flight: only the two launch sounds may have played, which shows that
        // the others wait for the arrival.
        Frame(0.2);
        EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef044", "ef037"}));
        Frame(0.2);
        // The sound record is not cleared in mid-flight, so the launch sounds stay at the front of
        // the expected list.
        std::vector<std::string> expected{"ef044", "ef037"};
        expected.insert(expected.end(), c.arrival.begin(), c.arrival.end());
        EXPECT_EQ(Sounds(), expected) << c.kind << c.slash;
        EXPECT_EQ(g_rotate_colours.size(), c.rotate_hits);
        EXPECT_EQ(g_slash_hits, static_cast<int>(c.slash_hits));
        if (c.slash) {
            EXPECT_EQ(Count("ball_03"), 0u);
        }
        CEffect::DestroyAll();
        pieces_.clear();
    }
}

// The colour is packed as alpha, red, green, blue: 0xC8C86432 is 200, 200, 100, 50. Sparks keep
// the lower three bytes but take their own alpha between 0x80 and 0xFE, while the light keeps the
// given alpha of 200.
TEST_F(ArrowTest, SparksColoursAndLight) {
    SpawnArrowSparks(Vector3{0, 0, 0}, 0xC8C86432u, 2.0f);
    const auto sparks = With("ball_03");
    ASSERT_EQ(sparks.size(), 24u);
    for (const auto& s : sparks) {
        const uint32_t alpha = s.piece->start.colour >> 24;
        EXPECT_GE(alpha, 0x80u);
        EXPECT_LE(alpha, 0xFEu);
        EXPECT_EQ(s.piece->start.colour & 0xFFFFFF, 0xC86432u);
        EXPECT_GE(s.piece->channels[CBillboard::kPosition].a[1], 0.0f);  // up only
    }
    const auto lights = Live<efEffect::CLight>();
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_FLOAT_EQ(lights[0]->light.diffuse.r, 200 / 255.0f);
    EXPECT_FLOAT_EQ(lights[0]->light.diffuse.b, 50 / 255.0f);
    EXPECT_FLOAT_EQ(lights[0]->light.diffuse.a, 200 / 255.0f);
}

TEST_F(ArrowTest, InstalledHitsReachTheEffectClassesService) {
    RecordingEffectClasses service;
    SetEffectClasses(&service);
    // Takes the place of the recording hooks from SetUp, so the hits now travel through the
    // installed service. TearDown removes these hooks too.
    quenlow::effects::InstallArrowHits();
    LaunchArrowLob3(Vector3{0, 0, 0}, Vector3{10, 0, 0}, 5, 1, false, 0.2);
    LaunchArrowLob3(Vector3{0, 0, 0}, Vector3{10, 0, 0}, 5, 1, true, 0.2);
    Frame(0);
    Frame(0.2);
    // The service is a local object, so it is detached before the first ASSERT, which could leave
    // the function early with the pointer still set.
    SetEffectClasses(nullptr);
    ASSERT_EQ(service.calls.size(), 2u);
    // Both lobs land in the same step and are reported in launch order: the plain one first, then
    // the slash.
    EXPECT_EQ(service.calls[0].name, "NewCRotateHit");
    EXPECT_EQ(service.calls[1].name, "SpawnSlashHit");
}

}  // namespace arrows_test
}  // namespace effects_test
