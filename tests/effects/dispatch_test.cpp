// The effect dispatcher: numbers without a recipe, the return rule and the owning
// handles, the wrappers' requests, the building blocks of the table rows, and the
// effect-classes service the rows call.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "effects/basic/hit_recipes.h"
#include "effects/dispatch/dispatch_blocks.h"
#include "effects/dispatch/effect_classes_service.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/dispatch/puppet_effects.h"
#include "effects/runtime/effect_random.h"
#include "puppet/services.h"
#include "tests/effects/recipe_fixture.h"
#include "tests/effects/recording_effect_classes.h"

namespace effects_test {
namespace dispatch_test {

namespace d3d = platform::d3d;
using d3d::Vector3;

// An effect that only counts its updates and the pre-run countdown it saw.
class Probe : public CEffect {
public:
    // Mode 0 leaves the probe unregistered and mode 1 registers it. The tests use 0 where a recipe
    // hands back an object that nobody shows yet.
    explicit Probe(int32_t mode) : CEffect(CEffect::kCategoryNoDraw, kGroupWorld, 1, 0.0, mode) {}
    bool Update(double dt) override {
        // Records the clock as the caller left it and never moves it here, so the pre-run test can
        // tell whether time advances before or after each update.
        steps.push_back({time, dt, dispatch::PreRunCountdown(*this)});
        return true;
    }
    struct Step {
        double time, dt;
        float countdown;
    };
    std::vector<Step> steps;
};

// The recipe table and the service pointer are global, so both are put into a known state around
// each test. A recipe left behind would still hold references to the locals of a finished test.
class DispatchTest : public RecipeTest {
protected:
    void SetUp() override {
        RecipeTest::SetUp();
        ClearEffectRecipes();
        SetEffectClasses(&classes_);
    }
    void TearDown() override {
        // The service pointer must be dropped while classes_ still exists, since it points into
        // this fixture.
        SetEffectClasses(nullptr);
        ClearEffectRecipes();
        RecipeTest::TearDown();
    }
    // Notes each service call by name with its arguments as text, and hands back whatever a test
    // put into results under that name.
    RecordingEffectClasses classes_;
};

TEST_F(DispatchTest, NumbersWithoutARecipeShowAndPlayNothing) {
    for (int32_t id : {0, 106, 108, 109, 712, -3})
        EXPECT_FALSE(SetEffectRecipe(id, [](const EffectRequest&) { return nullptr; })) << id;
    // Neither the numbers outside the table nor a number of the table without a recipe
    // build anything.
    for (int32_t id : {0, 712, -3, 106, 108, 109, 5}) {
        // Of these numbers only 5 was not refused above. It belongs to the table but is empty
        // because SetUp cleared every recipe.
        EffectRequest request;
        request.id = id;
        request.position = {1, 2, 3};
        request.power = 4;
        classes_.calls.clear();
        EXPECT_EQ(PlayEffect(request), nullptr) << id;
        EXPECT_TRUE(classes_.calls.empty()) << id;
    }
    EXPECT_TRUE(EffectList().empty());
    EXPECT_TRUE(sound_.plays.empty());
    EXPECT_TRUE(pieces_.empty());
}

TEST_F(DispatchTest, OnlyReturningNumbersHandTheirObjectBackAndDroppedOnesAreFreed) {
    // A weak pointer watches the object without keeping it alive, so expired() tells whether
    // anyone else still holds it.
    std::weak_ptr<CEffect> built;
    auto unregistered = [&](const EffectRequest&) -> std::shared_ptr<CEffect> {
        auto e = std::make_shared<Probe>(0);
        built = e;
        return e;
    };
    // The same recipe goes under all three numbers, so any difference in what comes back is due to
    // the number alone.
    for (int32_t id : {26, 281, 665}) ASSERT_TRUE(SetEffectRecipe(id, unregistered));
    ASSERT_TRUE(SetEffectRecipe(
        107, [](const EffectRequest&) -> std::shared_ptr<CEffect> { return NewEffect<Probe>(1); }));

    EXPECT_EQ(PlayEffectAt(26, {0, 0, 0}), nullptr);
    EXPECT_TRUE(built.expired());  // not kept by anyone: freed, not leaked

    for (int32_t id : {281, 665}) {
        auto kept = PlayEffectAt(id, {0, 0, 0});
        ASSERT_TRUE(kept) << id;
        EXPECT_FALSE(kept->registered());  // shows nothing until the holder registers it
        // Unregister takes the effect off the running effects and reset drops the caller's share.
        // Both have to happen before built can expire.
        kept->Register(1);
        EXPECT_TRUE(kept->registered());
        kept->Unregister();
        kept.reset();
        EXPECT_TRUE(built.expired());
    }
    auto black_hole = PlayEffectAt(107, {0, 0, 0});
    ASSERT_TRUE(black_hole);
    EXPECT_TRUE(black_hole->registered());

    // The two lists meet at the edges of the returning numbers: 95 and 96, 105 to 107, 128 to 130,
    // 283 and 284, 479 and 480, 694 and 695. A shift by one in a range shows up here.
    for (int32_t id : {96, 105, 107, 129, 283, 402, 469, 479, 653, 694, 701})
        EXPECT_TRUE(IsReturningEffectNumber(id)) << id;
    for (int32_t id : {1, 95, 106, 128, 130, 141, 150, 152, 284, 480, 695, 711})
        EXPECT_FALSE(IsReturningEffectNumber(id)) << id;
}

TEST_F(DispatchTest, WrappersBuildTheirRequests) {
    std::vector<EffectRequest> seen;
    // The recipe stores a copy of each request, so the three calls can be compared after they have
    // all returned.
    ASSERT_TRUE(SetEffectRecipe(12, [&](const EffectRequest& r) {
        seen.push_back(r);
        return nullptr;
    }));
    const Vector3 at{1, 2, 3}, target{4, 5, 6};
    PlayEffectAt(12, at);
    // A null target becomes the zero vector, and a power of 0 is passed on as 0 instead of turning
    // into the default of 1 that PlayEffectAt uses.
    PlayEffectToward(12, at, nullptr, 0);
    PlayEffectToward(12, at, &target, 2.5f);
    ASSERT_EQ(seen.size(), 3u);
    for (const EffectRequest& r : seen) {
        EXPECT_EQ(r.id, 12);
        EXPECT_EQ(r.time, 0);
        EXPECT_EQ(r.position.z, 3.0f);
        EXPECT_EQ(r.rotation[0], 0.0f);
        EXPECT_EQ(r.rotation[2], 0.0f);
        EXPECT_EQ(r.element, 0);
        EXPECT_EQ(r.param1, 0.0f);
        EXPECT_EQ(r.param2, 0.0f);
    }
    EXPECT_EQ(seen[0].power, 1.0f);
    EXPECT_EQ(seen[0].target.x, 0.0f);
    EXPECT_EQ(seen[1].power, 0.0f);
    EXPECT_EQ(seen[1].target.y, 0.0f);
    EXPECT_EQ(seen[2].power, 2.5f);
    EXPECT_EQ(seen[2].target.y, 5.0f);
}

// A row as the effect table writes one: a class of the hit effects through the
// service, a ring pulse, a spray by kind and the row's sounds.
std::shared_ptr<CEffect> TestRow(const EffectRequest& r) {
    EffectClasses().EffectRecipe026(r.position, r.power / 3);
    dispatch::RingPulse(r.position, 0xC8C85032, r.power, false, 0.1);
    // The spray reads its kind and settings from the parameters, so it gets a copy with 90 and 3
    // in them while the row's own request stays as it came.
    SpawnBallSprayForRequest(dispatch::ChangedCopy(r, 90, 3));
    dispatch::PlaySounds({"ef909", "ef933"});
    return EffectClasses().NewCSetTrap(r.position, r.power);
}

TEST_F(DispatchTest, RowsReachTheEffectClassesThroughTheService) {
    ASSERT_TRUE(SetEffectRecipe(278, TestRow));
    auto trap = NewEffect<Probe>(1);
    // The recorder returns this probe for NewCSetTrap. 278 is a returning number, so the same
    // pointer must travel through the row and PlayEffect to the caller.
    classes_.results["NewCSetTrap"] = trap;
    const Vector3 at{1, 0, 2};
    EXPECT_EQ(PlayEffectToward(278, at, nullptr, 3), trap);
    ASSERT_EQ(classes_.calls.size(), 2u);
    EXPECT_EQ(classes_.calls[0].name, "EffectRecipe026");
    // The row divides the power by three, so a power of 3 arrives as 1.
    EXPECT_EQ(classes_.calls[0].values, (std::vector<std::string>{"(1, 0, 2)", "1"}));
    EXPECT_EQ(classes_.calls[1].name, "NewCSetTrap");
    // The order counts: "sb002" comes from a block that runs before PlaySounds, and the row's own
    // two follow in list order.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"sb002", "ef909", "ef933"}));
    // A ring pulse makes three pieces and the spray the other 19.
    EXPECT_EQ(pieces_.size(), 3u + 19u);

    // Without a service the row runs and builds nothing of the classes.
    SetEffectClasses(nullptr);
    ResetEffectRuntime();
    EXPECT_EQ(PlayEffectAt(278, at), nullptr);
}

TEST_F(DispatchTest, RingPulseAndStaggering) {
    for (const bool world : {false, true}) {
        SCOPED_TRACE(world);
        pieces_.clear();
        // Without a last argument the third ring takes the colour 0x64FFFFFF; the second call
        // replaces it with its own.
        dispatch::RingPulse({0, 0, 0}, 0xC8C85032, 2, world, 0.1);
        dispatch::RingPulse({0, 0, 0}, 0xC8C85032, 2, world, 0.2, 0x80FF0000);
        ASSERT_EQ(pieces_.size(), 6u);
        const char* textures[] = {"circle_11", "circle_11", "circle_04"};
        // Each pulse starts two circle_11 rings 0.08 s apart and a circle_04 ring together with
        // the first. A delay of 0.2 therefore gives 0.2, 0.28 and 0.2.
        const double waits[] = {0.1, 0.18, 0.1, 0.2, 0.28, 0.2};
        const uint32_t colours[] = {0xC8C85032, 0xC8C85032, 0x64FFFFFF, 0xC8C85032, 0xC8C85032, 0x80FF0000};
        for (size_t i = 0; i < 6; ++i) {
            const CBillboard& p = *pieces_[i].piece;
            EXPECT_EQ(pieces_[i].texture, textures[i % 3]);
            // A delay is kept as negative time: the piece counts up from there and begins its life
            // at 0.
            EXPECT_DOUBLE_EQ(p.time, -waits[i]);
            EXPECT_EQ(p.start.colour, colours[i]);
            // The circle_04 ring is twice as large as the others, so a power of 2 gives sizes 2, 2
            // and 4.
            EXPECT_EQ(p.channels[CBillboard::kSize].a[0], i % 3 == 2 ? 4.0f : 2.0f);
            EXPECT_EQ(p.life, 0.4);
            EXPECT_EQ(p.layer, 5);
            // World pulses are built from CPrimitive quads that do not align themselves, screen
            // pulses from plain billboards. The cast returns null for the latter.
            const auto* quad = dynamic_cast<const CPrimitive*>(&p);
            EXPECT_EQ(quad != nullptr, world);
            if (quad) {
                EXPECT_FALSE(quad->align);
            }
        }
    }
    dispatch::Stagger(static_cast<CBillboard*>(nullptr), 0.1);  // a lost piece is skipped
    auto probe = NewEffect<Probe>(1);
    dispatch::Stagger(probe.get(), 0.25);
    EXPECT_EQ(probe->time, -0.25);
}

TEST_F(DispatchTest, InterfaceRowsLeaveTheFlagFalse) {
    // Starting from true shows that the scope does not restore the earlier value: its end sets the
    // flag to false whatever it was before.
    for (const bool before : {false, true}) {
        InterfaceEffectFlag = before;
        std::shared_ptr<Probe> inside;
        {
            dispatch::InterfaceEffects scope;
            // Probe asks for the world group, yet the flag set at construction wins. The probe
            // outlives the scope to show that its group stays.
            inside = NewEffect<Probe>(1);
        }
        EXPECT_EQ(inside->group_mask, CEffect::kGroupInterface);
        EXPECT_FALSE(InterfaceEffectFlag);
    }
}

TEST_F(DispatchTest, PreRunStepsTheEffectAndCountsDown) {
    struct Case {
        int32_t steps;
        double countdown;
    };
    // The countdown is the step count at 60 steps a second: 36 / 60 = 0.6 and 180 / 60 = 3.
    for (const Case c : {Case{36, 0.6}, Case{180, 3.0}}) {
        auto fire = std::make_shared<Probe>(0);
        dispatch::PreRun(*fire, c.steps, c.countdown);
        ASSERT_EQ(fire->steps.size(), static_cast<size_t>(c.steps));
        EXPECT_DOUBLE_EQ(fire->steps[0].dt, 1.0 / 60);
        EXPECT_NEAR(fire->steps[0].time, 1.0 / 60, 1e-12);
        // The clock moves before each update while the countdown still includes the current step.
        // With 36 steps the first sees time 1/60 and countdown 0.6, the last time 0.6 and
        // countdown 1/60.
        EXPECT_NEAR(fire->steps[0].countdown, c.countdown, 1e-6);
        EXPECT_NEAR(fire->steps.back().countdown, 1.0 / 60, 1e-6);
        EXPECT_NEAR(fire->time, c.countdown, 1e-9);
        // Exactly zero, not merely close: after the pre-run nothing of the countdown may remain
        // for later updates to read.
        EXPECT_EQ(dispatch::PreRunCountdown(*fire), 0.0f);
        EXPECT_FALSE(fire->registered());
    }
}

TEST_F(DispatchTest, FixedPatternRepeatsAndTheSharedSequenceGoesOn) {
    const xorshift128_state_t pattern{1, 2, 3, 4};
    auto draw_pattern = [&] {
        // The scope swaps the pattern into the shared generator and puts the old state back when
        // it ends. A braced list evaluates from left to right, so the three draws have a fixed
        // order.
        dispatch::FixedRandomPattern fixed(pattern);
        return std::vector<float>{EffectRandomFloat(), EffectRandomFloat(), EffectRandomFloat()};
    };
    const float first = EffectRandomFloat();
    const auto a = draw_pattern();
    const auto b = draw_pattern();
    const float second = EffectRandomFloat();
    EXPECT_EQ(a, b);
    // Reseeding replays the sequence from the test's start. The first two draws must equal first
    // and second, which fails if either pattern scope used up shared draws in between.
    xorshift128_state() = kRecipeSeed;
    EXPECT_EQ(EffectRandomFloat(), first);
    EXPECT_EQ(EffectRandomFloat(), second);
}

TEST_F(DispatchTest, SmallBlocks) {
    // The conversion cuts toward zero, turns NaN into 0 and clamps values too large for the type,
    // where a plain cast would be undefined.
    EXPECT_EQ(dispatch::ParamInt(3.9f), 3);
    EXPECT_EQ(dispatch::ParamInt(-2.5f), -2);
    EXPECT_EQ(dispatch::ParamInt(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(dispatch::ParamInt(1e20f), std::numeric_limits<int32_t>::max());

    const uint32_t table[6] = {1, 2, 3, 4, 5, 6};
    // Elements count from 1, so element 1 reads table[0] and element 6 reads table[5]. Anything
    // outside 1 to 6 gets the fallback colour, here 9.
    EXPECT_EQ(dispatch::ElementColour(table, 9, 1), 1u);
    EXPECT_EQ(dispatch::ElementColour(table, 9, 6), 6u);
    for (int32_t e : {0, 7, -1}) EXPECT_EQ(dispatch::ElementColour(table, 9, e), 9u);

    const Vector3 f = dispatch::Facing(d3d::kPi / 2);
    EXPECT_NEAR(f.x, 1.0f, 1e-6);
    EXPECT_NEAR(f.z, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(dispatch::Distance({1, 2, 3}, {4, 6, 3}), 5.0f);

    device_.LookAt({0, 10, -10}, {3, 4, 5});
    EffectRequest r;
    r.position = {7, 8, 9};
    // x and y come from the point the camera looks at, (3, 4). The expected z is 8, one below the
    // request's 9 and not the camera target's 5.
    const Vector3 place = dispatch::LookAtPlace(r);
    EXPECT_EQ(place.x, 3.0f);
    EXPECT_EQ(place.y, 4.0f);
    EXPECT_EQ(place.z, 8.0f);

    r.param1 = 1;
    r.element = 4;
    // Only the two parameters are replaced; the element and the position carry over.
    const EffectRequest copy = dispatch::ChangedCopy(r, 90, 3);
    EXPECT_EQ(copy.param1, 90.0f);
    EXPECT_EQ(copy.param2, 3.0f);
    EXPECT_EQ(copy.element, 4);
    EXPECT_EQ(copy.position.y, 8.0f);
}

// The puppets' service: a world or interface start, a handle that keeps the effect
// shown while held and ends it when let go.
TEST_F(DispatchTest, PuppetEffectsHoldTheirEffectWhileTheHandleLives) {
    std::weak_ptr<CEffect> built;
    std::vector<bool> interface_flags;
    ASSERT_TRUE(SetEffectRecipe(281, [&](const EffectRequest& r) -> std::shared_ptr<CEffect> {
        // Notes the flag as the recipe sees it, because play puts it back before returning.
        interface_flags.push_back(InterfaceEffectFlag);
        EXPECT_EQ(r.position.x, 3.0f);
        auto made = std::make_shared<Probe>(0);  // handed back unregistered
        built = made;
        return made;
    }));
    quenlow::effects::InstallPuppetEffects();
    ASSERT_NE(quenlow::puppet::effect_service, nullptr);
    quenlow::puppet::effect_request_t request;
    request.number = 281;
    request.position = {3, 0, 0};
    // The second argument selects the world: false makes the recipe run with the interface flag
    // set. The recipe's object is unregistered, so play has to register it.
    auto held = quenlow::puppet::effect_service->play(request, false);
    ASSERT_TRUE(held);
    EXPECT_FALSE(InterfaceEffectFlag);  // the caller's value is back
    ASSERT_FALSE(built.expired());
    EXPECT_TRUE(built.lock()->registered());
    held.reset();
    EXPECT_TRUE(built.expired());
    // The handle is a temporary that dies at the end of this statement, so this effect ends at
    // once.
    EXPECT_TRUE(quenlow::puppet::effect_service->play(request, true));
    EXPECT_EQ(interface_flags, (std::vector<bool>{true, false}));
    request.number = 106;  // no recipe
    // A number that builds nothing gives a null handle, so callers can test the handle itself.
    EXPECT_EQ(quenlow::puppet::effect_service->play(request, true), nullptr);
    // The fixture's TearDown does not reset this pointer, so the test does it.
    quenlow::puppet::effect_service = nullptr;
}

}  // namespace dispatch_test
}  // namespace effects_test
