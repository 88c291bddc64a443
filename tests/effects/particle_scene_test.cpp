// The particle scene: script settings and their refusals, emission per kind and rate,
// pre-runs, paused frames, refilling finished particles, the scene camera, its own
// batched draws, and the weak handle the scripts keep.
#include "effects/runtime/particle_scene.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "olib/xorshift.h"
#include "tests/effects/particles_in_use.h"
#include "tests/effects/recipe_fixture.h"

namespace effects_test {
namespace particle_scene_test {

namespace d3d = platform::d3d;

// The scene settings and the scene camera are shared objects reached through Get(), so the fixture
// puts both back to their default values before and after each test. Without that, a kind, a box
// or a turn set by one test would shape the particles of the next. The tests set the kind through
// SetInfo, create and start a scene, then step it by hand and look at its particle list.
class ParticleSceneTest : public RecipeTest {
protected:
    void SetUp() override {
        RecipeTest::SetUp();
        SceneSettings::Get() = SceneSettings{};
        SceneCamera::Get() = SceneCamera{};
        // Gives the device a known camera, which the scene camera test later compares with the one
        // left after a step.
        device_.LookAt({0, 10, -20}, {0, 0, 0});
    }
    void TearDown() override {
        SceneSettings::Get() = SceneSettings{};
        SceneCamera::Get() = SceneCamera{};
        RecipeTest::TearDown();
    }
    // A scene of a kind at rate 1, started without a pre-run.
    std::shared_ptr<CSceneMgr> Scene(int32_t kind, bool pre_run = false) {
        // The arguments are kind, speed, size, rate and texture name. This is an EXPECT because
        // the helper returns a value, and gtest's ASSERT macros only work in functions returning
        // void.
        EXPECT_TRUE(SceneSettings::Get().SetInfo(kind, 1, 1, 1, ""));
        auto scene = CSceneMgr::Create();
        scene->Start(pre_run);
        return scene;
    }
    // Steps a scene as the effect list does.
    static void Step(CSceneMgr& scene, double dt, int32_t times) {
        for (int32_t i = 0; i < times; ++i) {
            // The clock moves before Update, so the update sees the time at the end of its step.
            // It moves here even for a paused scene, so the particle count is what shows that
            // nothing ran.
            scene.time += dt;
            scene.Update(dt);
        }
    }
};

TEST_F(ParticleSceneTest, ScriptInformationSetsTheBoxAndTextureByKind) {
    struct Case {
        int32_t kind;
        const char* name;
        float top;
        std::string texture;
    };
    // An empty name or one that starts with a star gives the kind's own picture: "*x" with kind 1
    // becomes firefly, while "snow" is used as written. Kind 1 also has the lower box, 20 up and
    // 20 down.
    for (const Case& c : {Case{0, "", 50, "ball_02"}, Case{1, "*x", 20, "firefly"},
                          Case{1, "snow", 20, "snow"}, Case{3, "*", 50, "ball_02"}}) {
        SCOPED_TRACE(c.kind);
        SceneSettings& s = SceneSettings::Get();
        ASSERT_TRUE(s.SetInfo(c.kind, 2, 3, 0.5, c.name));
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_FLOAT_EQ(s.top, c.top);
        EXPECT_FLOAT_EQ(s.bottom, -c.top);
        EXPECT_FLOAT_EQ(s.half_width, 50);
        EXPECT_FLOAT_EQ(s.half_depth, 50);
        EXPECT_EQ(s.texture, c.texture);
    }
    // The first argument is the half depth and the last the bottom, which need not mirror the top
    // as it does after SetInfo.
    SceneSettings::Get().SetArea(7, 3, -2);
    EXPECT_FLOAT_EQ(SceneSettings::Get().half_depth, 7);
    EXPECT_FLOAT_EQ(SceneSettings::Get().bottom, -2);
}

TEST_F(ParticleSceneTest, ScriptValuesThatWouldRunAwayAreRefused) {
    struct Case {
        float speed, size;
        double rate;
        const char* name;
    };
    // NaN fails every ordered comparison, so a check such as "rate <= 0" alone would not refuse
    // it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1, 1, 0, "a"}, {1, 1, -1, "a"},   {1, 1, nan, "a"},   {1, 1, inf, "a"},  {1, 0, 1, "a"},
        {0, 1, 1, "a"}, {1, 1, 1, "../x"}, {1, 1, 1, "bmp/x"}, {1, 1, 1, "a\\b"}, {1, 1, 1, "c:x"},
    };
    // Good values go in first, with a kind, rate and texture that the refused calls don't use. If
    // a refused call stored even one of its values before failing, the checks in the loop would
    // show it.
    ASSERT_TRUE(SceneSettings::Get().SetInfo(2, 1.5f, 2, 3, "spark"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(SceneSettings::Get().SetInfo(0, c.speed, c.size, c.rate, c.name));
        const SceneSettings& s = SceneSettings::Get();
        EXPECT_EQ(s.kind, 2);
        EXPECT_EQ(s.rate, 3);
        EXPECT_EQ(s.texture, "spark");
    }
}

TEST_F(ParticleSceneTest, EachKindEmitsAtItsRate) {
    struct Case {
        int32_t kind;
        double rate;
        size_t per_second;
    };
    // The rate multiplies the kind's own count per second: kind 1 makes 10 at rate 1 and 25 at
    // rate 2.5. Kind 4 is accepted as a setting but emits nothing.
    for (const Case c :
         {Case{0, 1, 20}, Case{1, 1, 10}, Case{2, 1, 20}, Case{3, 1, 200}, Case{1, 2.5, 25}, Case{4, 1, 0}}) {
        SCOPED_TRACE(c.kind);
        CEffect::DestroyAll();
        ASSERT_TRUE(SceneSettings::Get().SetInfo(c.kind, 1, 1, c.rate, ""));
        auto scene = CSceneMgr::Create();
        scene->Start(false);
        // An eighth of a second is exact in binary, so eight steps add up to exactly 1 s and no
        // particle due on the last boundary is lost to rounding.
        Step(*scene, 0.125, 8);
        // Nothing has lived out its life within the second.
        EXPECT_EQ(scene->particles.size(), c.per_second);
        EXPECT_EQ(ParticlesInUse(*scene), c.per_second);
    }
    // A long frame emits every particle due in it.
    CEffect::DestroyAll();
    auto scene = Scene(0);
    Step(*scene, 1.0, 1);
    EXPECT_EQ(scene->particles.size(), 20u);
}

TEST_F(ParticleSceneTest, PreRunFillsTheFieldBeforeTheFirstDraw) {
    struct Case {
        int32_t kind;
        double time;
        size_t particles;
    };
    // The counts are the pre-run time multiplied by the emission rate: 15 s at 20 per second is
    // 300, and 1 s at 200 per second is 200.
    for (const Case c : {Case{0, 15, 300}, Case{3, 1, 200}, Case{4, 0, 0}}) {
        SCOPED_TRACE(c.kind);
        CEffect::DestroyAll();
        auto scene = Scene(c.kind, true);
        EXPECT_NEAR(scene->time, c.time, 1e-9);
        // Summed tenths may fall a hair short of the last boundary.
        EXPECT_NEAR(static_cast<double>(scene->particles.size()), static_cast<double>(c.particles), 1.0);
        EXPECT_TRUE(scene->active);
        EXPECT_TRUE(scene->visible);
    }
}

TEST_F(ParticleSceneTest, AFrameOfNoTimeChangesNothing) {
    auto scene = Scene(3);
    // A turn of 2 s is still under way after the two steps, so a camera wrongly advanced by the
    // empty frame would show in its elapsed time.
    SceneCamera::Get().Set(10, 0, 0, 2);
    Step(*scene, 0.1, 2);
    const size_t count = scene->particles.size();
    const double elapsed = SceneCamera::Get().elapsed;
    const double particle_time = scene->particles[0]->time;
    const size_t calls = device_.calls.size();
    // Update is called directly with zero. The unchanged device call count shows that it does not
    // even set and restore the camera.
    scene->Update(0);
    EXPECT_EQ(scene->particles.size(), count);
    EXPECT_EQ(SceneCamera::Get().elapsed, elapsed);
    EXPECT_EQ(scene->particles[0]->time, particle_time);
    EXPECT_EQ(device_.calls.size(), calls);
    // Paused scenes do not step either.
    scene->active = false;
    Step(*scene, 0.1, 3);
    EXPECT_EQ(scene->particles.size(), count);
}

TEST_F(ParticleSceneTest, FinishedParticlesAreRefilledBeforeTheListGrows) {
    auto scene = Scene(0);
    // At 20 per second a particle is due every 0.05 s, so 0.1875 s makes three.
    Step(*scene, 0.0625, 3);
    ASSERT_EQ(scene->particles.size(), 3u);
    // Clearing the flag is what marks an entry as finished; the object stays in the list. The next
    // emission must take entry 1 and leave entry 0 alone.
    scene->particles[1]->flags &= ~CSceneMgr::kInUse;
    const CBillboard* first = scene->particles[0].get();
    scene->EmitParticle();
    EXPECT_EQ(scene->particles.size(), 3u);
    EXPECT_EQ(ParticlesInUse(*scene), 3u);
    EXPECT_EQ(scene->particles[0].get(), first);
    // An empty entry takes the next one once all are in use.
    scene->particles[2].reset();
    scene->EmitParticle();
    EXPECT_EQ(scene->particles.size(), 3u);
    ASSERT_TRUE(scene->particles[2]);
    scene->EmitParticle();
    EXPECT_EQ(scene->particles.size(), 4u);
    // A particle that lives out its life leaves its entry for reuse.
    CEffect::DestroyAll();
    auto streaks = Scene(3);
    // Some streaks end within these two seconds, so fewer are in use than the list has entries.
    Step(*streaks, 0.1, 20);
    EXPECT_LT(ParticlesInUse(*streaks), streaks->particles.size());
}

TEST_F(ParticleSceneTest, ParticlesFollowTheirKind) {
    struct Case {
        int32_t kind;
        uint32_t rgb;
        uint32_t alpha_low, alpha_high;
        float width_low, width_high;
        bool fades;
    };
    const Case cases[] = {
        {0, 0xFFFFFF, 102, 203, 0.1f, 0.2f, false},
        {1, 0xFFFFFF, 160, 254, 0.3f, 0.6f, true},
        {2, 0xC86428, 128, 254, 0.2f, 0.4f, false},
        {3, 0x6464C8, 102, 203, 0.025f, 0.05f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(SceneSettings::Get().SetInfo(c.kind, 1, 1, 1, ""));
        // The alpha and the width are drawn at random, so each kind is sampled forty times against
        // its range.
        for (int32_t i = 0; i < 40; ++i) {
            auto p = MakeSceneParticle(SceneSettings::Get(), {0, 0, 0});
            ASSERT_TRUE(p);
            EXPECT_EQ(p->layer, 5);
            EXPECT_EQ(p->start.colour & 0xFFFFFF, c.rgb);
            EXPECT_GE(p->start.colour >> 24, c.alpha_low);
            EXPECT_LE(p->start.colour >> 24, c.alpha_high);
            EXPECT_GE(p->start.size[0], c.width_low);
            EXPECT_LE(p->start.size[0], c.width_high);
            EXPECT_LE(std::fabs(p->start.position[0]), 50);
            EXPECT_EQ(p->channels[CBillboard::kAlpha].is_set(), c.fades);
            EXPECT_TRUE(p->channels[CBillboard::kPosition].is_set());
        }
    }
    // Streaks are long and thin; sparks start below the box and rise to its top.
    ASSERT_TRUE(SceneSettings::Get().SetInfo(3, 1, 1, 1, ""));
    auto streak = MakeSceneParticle(SceneSettings::Get(), {0, 0, 0});
    // A streak is at least 40 times as long as it is wide, so one 0.05 wide is at least 2 long.
    // The factor 0.999 allows for float rounding.
    EXPECT_GE(streak->start.size[1], 40 * streak->start.size[0] * 0.999f);
    ASSERT_TRUE(SceneSettings::Get().SetInfo(2, 1, 1, 1, ""));
    auto spark = MakeSceneParticle(SceneSettings::Get(), {0, 0, 0});
    EXPECT_LT(spark->start.position[1], -51);
    EXPECT_FLOAT_EQ(spark->channels[CBillboard::kPosition].a[1], 50);
    // Kind 4 yields an empty pointer, so a caller has to test the result before using it.
    SceneSettings::Get().kind = 4;
    EXPECT_FALSE(MakeSceneParticle(SceneSettings::Get(), {0, 0, 0}));
}

TEST_F(ParticleSceneTest, TheBoxFollowsTheSceneCameraAndTheCameraIsPutBack) {
    struct Case {
        float yaw;
        double duration, elapsed;
        float x, z;
    };
    const float half = std::sqrt(0.5f);
    // Yaw 0 looks along +z and yaw 90 along +x, with the box centre one unit ahead. A duration of
    // 0 puts the turn at its end at once. In the last case the 0.1 s step brings elapsed from 0.9
    // to 1.0 of 2 s, which is 45 degrees, so x and z are both about 0.707. This holds only if the
    // camera advances before the particles are emitted.
    for (const Case c : {Case{90, 0, 0, 1, 0}, Case{0, 0, 0, 0, 1}, Case{90, 2, 0.9, half, half}}) {
        SCOPED_TRACE(c.yaw);
        CEffect::DestroyAll();
        SceneCamera::Get() = SceneCamera{};
        SceneCamera::Get().Set(c.yaw, 0, 0, c.duration);
        SceneCamera::Get().elapsed = c.elapsed;
        ASSERT_TRUE(SceneSettings::Get().SetInfo(0, 1, 1, 1, ""));
        // A zero area shrinks the box to a vertical line, which takes the random spread out of x
        // and z so that the start points can be compared exactly.
        SceneSettings::Get().SetArea(0, 50, -50);
        auto scene = CSceneMgr::Create();
        scene->Start(false);
        const EffectCameraRecord before = device_.Camera();
        Step(*scene, 0.1, 1);
        ASSERT_EQ(scene->particles.size(), 2u);
        EXPECT_NEAR(scene->particles[0]->start.position[0], c.x, 1e-4);
        EXPECT_NEAR(scene->particles[0]->start.position[2], c.z, 1e-4);
        EXPECT_NEAR(scene->particles[0]->start.position[1], 50, 1e-4);
        const EffectCameraRecord after = device_.Camera();
        EXPECT_EQ(after.at.x, before.at.x);
        EXPECT_EQ(after.eye.y, before.eye.y);
        // The matrices are compared byte for byte, so the saved ones must be put back as they
        // were; rebuilding them could differ in the last bits.
        EXPECT_EQ(std::memcmp(&after.projection, &before.projection, sizeof before.projection), 0);
        EXPECT_EQ(std::memcmp(&after.view, &before.view, sizeof before.view), 0);
    }
    // The turn holds at its end.
    SceneCamera::Get().Advance(10);
    EXPECT_EQ(SceneCamera::Get().elapsed, SceneCamera::Get().duration);
    // A turn starts from the previous end rotation.
    SceneCamera::Get().Set(30, 10, 0, 1);
    // Set takes degrees and stores radians. The last turn ended at yaw 90, hence pi/2 as the new
    // start, and 10 degrees becomes pi/18.
    EXPECT_FLOAT_EQ(SceneCamera::Get().start[0], d3d::kPi / 2);
    EXPECT_FLOAT_EQ(SceneCamera::Get().end[1], d3d::kPi / 18);
}

TEST_F(ParticleSceneTest, DrawBatchesItsOwnQuads) {
    auto scene = Scene(0);
    scene->active = false;
    // The scene had no pre-run and has not been stepped, so its list is empty and these quads take
    // entries 0 to 599.
    for (int32_t i = 0; i < 600; ++i) {
        BillboardDesc desc;
        static constexpr float kUv[4] = {0, 0, 1, 1};
        desc.Set({0, 0, 10}, 0.5f, 0.5f, 0xFFFFFFFF, kUv, 0);
        scene->particles.push_back(std::make_unique<CBillboard>(1.0, desc, 5));
        scene->particles.back()->flags |= CSceneMgr::kInUse;
    }
    // An empty entry can stand in the list, and Draw must pass over it.
    scene->particles.push_back(nullptr);
    device_.draws.clear();
    scene->Draw();
    ASSERT_EQ(device_.draws.size(), 3u);
    // 600 quads of four vertices are 2400, sent in batches of at most 1024 vertices, or 256 quads:
    // 1024 + 1024 + 352. Each quad is two triangles, so the primitives are half the vertices.
    const uint32_t sizes[] = {1024, 1024, 352};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(device_.draws[i].vertices, sizes[i]);
        EXPECT_EQ(device_.draws[i].primitives, sizes[i] / 2);
        EXPECT_EQ(device_.draws[i].fvf, CBillboard::kFvfScreen);
    }
    // Hidden scenes draw nothing; finished particles are not drawn.
    device_.draws.clear();
    // Only entry 599 stays in use, which leaves a single quad of four vertices.
    for (int32_t i = 0; i < 599; ++i) scene->particles[i]->flags &= ~CSceneMgr::kInUse;
    scene->Draw();
    ASSERT_EQ(device_.draws.size(), 1u);
    EXPECT_EQ(device_.draws[0].vertices, 4u);
    scene->visible = false;
    device_.draws.clear();
    scene->Draw();
    EXPECT_TRUE(device_.draws.empty());
}

TEST_F(ParticleSceneTest, ScriptsHoldTheSceneByAWeakHandle) {
    auto scene = Scene(1);
    EXPECT_EQ(scene->category, 5);
    EXPECT_EQ(scene->group_mask, CEffect::kGroupParticle);
    EXPECT_EQ(scene->layer_mask, 0x80000000u);
    EXPECT_TRUE(scene->registered());
    EXPECT_EQ(CSceneMgr::Current(), scene);
    // Dropping the test's own pointer does not end the scene, because the effect list still owns
    // it. Current() goes empty only when the list lets go too.
    scene.reset();
    ASSERT_TRUE(CSceneMgr::Current());
    CEffect::DestroyAll();
    EXPECT_FALSE(CSceneMgr::Current());
    // Release drops it from the list.
    Scene(0).reset();
    CSceneMgr::Release();
    EXPECT_FALSE(CSceneMgr::Current());
    // Made as an interface effect, it runs in the interface group.
    InterfaceEffectFlag = true;
    // The flag is read while the scene is created, so it is raised for this one call and lowered
    // at once; left up, it would also mark the scenes made after it.
    auto interface = CSceneMgr::Create();
    InterfaceEffectFlag = false;
    EXPECT_EQ(interface->group_mask, CEffect::kGroupInterface);
    // The list runs it only under the particle run mask.
    CEffect::DestroyAll();
    auto run = Scene(3);
    // With 200 streaks due per second, a scene that ran at all in these updates would have
    // particles.
    EffectRunMask = CEffect::kGroupWorld;
    CEffect::UpdateAll(0.1);
    CEffect::UpdateAll(0.1);
    EXPECT_TRUE(run->particles.empty());
    EffectRunMask = CEffect::kGroupParticle;
    CEffect::UpdateAll(0.1);
    CEffect::UpdateAll(0.1);
    EXPECT_FALSE(run->particles.empty());
    // The mask is global, so all groups are allowed again before the test ends.
    EffectRunMask = 0xFFFFFFFFu;
}

}  // namespace particle_scene_test
}  // namespace effects_test
