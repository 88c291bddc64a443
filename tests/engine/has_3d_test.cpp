// The 3D layer of a scene core without a device: the gliding camera and perspective,
// shake, lights, field loading and the stage calls of a field map, the effect calls
// of a frame and the debug lines.
#include "engine/has_3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/process.h"
#include "olib/xorshift.h"
#include "tests/engine/fakes.h"

namespace quenlow {
namespace has_3d_test {

using core::has_3d_t;
using testing::FakeDevice;
using testing::FakeInput;
using testing::FakeShell;

// The tests drive the layer by hand: the fixture builds and attaches a core on top of the fakes,
// advance takes a made-up step record, and draw takes a request whose callbacks write to a log.
// Markers write to the same log, so the order of 2D and 3D layers can be compared as one list.
// Effect calls go to a separate list, so their order relative to the layers is not checked. Most
// expected numbers follow from short formulas, traced at the tests.
class core_3d : public core::core_t, public has_3d_t {
public:
    // Bases are built in declaration order, so core_t receives this before the has_3d_t part has
    // been constructed.
    explicit core_3d(const std::shared_ptr<core::core_t>& self) : core::core_t(self, this) {}
    using core::core_t::attach;
    using core::core_t::draw;
};

// Installs itself globally like the fakes, so it must exist before the advance or draw whose calls
// are to be seen. The text records keep their order; steps and last_view hold the values that the
// text leaves out.
struct effect_log_t : core::effect_services_i {
    effect_log_t() { core::effect_services = this; }
    ~effect_log_t() override { core::effect_services = nullptr; }
    void store_view(const core::effect_view_t& v) override {
        calls.push_back("view");
        last_view = v;
    }
    void refresh_view() override { calls.push_back("refresh"); }
    void apply_lights() override { calls.push_back("lights"); }
    void update(double step, core::effect_update_t groups) override {
        calls.push_back("update " + std::to_string(static_cast<int>(groups)));
        steps.push_back(step);
    }
    void clear_one_shot_request() override { calls.push_back("clear"); }
    void draw_pass(int32_t category, uint32_t) override { calls.push_back("fx" + std::to_string(category)); }
    std::vector<std::string> calls;
    std::vector<double> steps;
    core::effect_view_t last_view;
};

// Records the layer it is drawn in.
struct marker_t : core::rendered_t {
    // Keeps a reference to the log, which therefore has to outlive the marker.
    marker_t(int32_t l, std::vector<std::string>& log) : out(log) { layer = l; }
    void render() override { out.push_back("r" + std::to_string(layer)); }
    void on_frame(uint32_t frame) override { frames.push_back(frame); }
    std::vector<std::string>& out;
    std::vector<uint32_t> frames;
};

struct fake_map_t : core::field_map_i {
    void advance(double step) override { steps.push_back(step); }
    // Runs through all 15 stages and offers each with 1 and then 0. If the layer acted on both,
    // the markers would appear twice in the log.
    void draw(const stage_callback_t& at_stage) override {
        for (int32_t stage = 1; stage <= 15; ++stage) {
            at_stage(stage, 1);  // ignored by the layer
            at_stage(stage, 0);
        }
    }
    std::vector<animation_failure_t> start_animations() override { return failures; }
    void release_objects() override { ++released; }
    std::vector<double> steps;
    std::vector<animation_failure_t> failures;
    int released = 0;
};

class Has3dTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::reset_registry();
        core = make_pre_shared<core_3d>();
        core->attach();
    }
    // Members are destroyed in reverse order, so log would go before core. Dropping the core here
    // releases it while the log and the fakes still exist.
    void TearDown() override { core.reset(); }
    has_3d_t::implement_t& layer() { return core->layer(); }
    // Both steps get the same value; a test of the hold has to make them differ itself.
    inputter::state_t record(double step) {
        inputter::state_t s;
        s.raw_step = s.step = step;
        return s;
    }
    // The callbacks capture the fixture, so the request must not outlive the test.
    core::layer_3d_i::draw_request_t request() {
        core::layer_3d_i::draw_request_t r;
        r.prepare = [this] { log.push_back("prepare"); };
        r.draw_layer = [this](int32_t l) { log.push_back("2d" + std::to_string(l)); };
        return r;
    }

    FakeInput input;
    FakeShell shell;
    FakeDevice device;
    std::shared_ptr<core_3d> core;
    std::vector<std::string> log;
};

// The share of the remaining distance covered in one advance is 1 / (factor / (60 × dt) + 1).
// Factor 9 gives 1/10 at 1/60 s and 1/5.5 at 1/30 s, so the 10 units shrink by 1 and by about
// 1.82.
TEST_F(Has3dTest, CameraAndPerspectiveFollowTheirTargetsByFactor) {
    struct case_t {
        float factor;
        double dt;
        float expected;  // from 0 towards 10
    } cases[] = {
        {1.0f, 1.0 / 60, 10.0f},         // a factor of 1 or less jumps
        {0.5f, 0.0, 10.0f},              // also with a zero step
        {9.0f, 1.0 / 60, 1.0f},          // one tenth per 60 Hz frame
        {9.0f, 1.0 / 30, 10.0f / 5.5f},  // 9 / 2 + 1
        {9.0f, 0.0, 0.0f},               // a zero step leaves it
        {9.0f, -1.0, 0.0f},
    };
    for (const auto& c : cases) {
        // The view keeps its position between cases, so it goes back to the origin before each
        // one.
        layer().view.camera = {};
        layer().view.camera.at = {0, 0, 0};
        layer().look_at({10, 10, 10}, c.factor);
        layer().advance(record(c.dt));
        EXPECT_NEAR(layer().view.camera.at.x, c.expected, 1e-5) << c.factor << " " << c.dt;
        EXPECT_NEAR(layer().view.camera.at.z, c.expected, 1e-5);
    }
    // Per-axis factors; the hold flag makes the follow use the raw step.
    layer().view.camera.at = {0, 0, 0};
    layer().look_at({10, 10, 10}, {1.0f, 9.0f, 19.0f});
    inputter::state_t held = record(0.0);
    // The normal step stays 0, which would leave y and z at 0. Their moves to 10/10 = 1 and 10/20
    // = 0.5 show that the raw step was used; x would jump either way.
    held.raw_step = 1.0 / 60;
    held.hold = 1;
    layer().advance(held);
    EXPECT_NEAR(layer().view.camera.at.x, 10.0f, 1e-5);
    EXPECT_NEAR(layer().view.camera.at.y, 1.0f, 1e-5);
    EXPECT_NEAR(layer().view.camera.at.z, 0.5f, 1e-5);
    EXPECT_TRUE(layer().camera_moving);

    // The perspective follows the same formula: factor 3 covers 1/4 of the way from 0 to 4 in one
    // frame, which gives 1.
    layer().view.perspective_follow[0] = 3.0f;
    layer().writable_perspective().fov_y = 4.0f;
    layer().view.perspective.fov_y = 0.0f;
    layer().advance(record(1.0 / 60));
    EXPECT_NEAR(layer().view.perspective.fov_y, 1.0f, 1e-6);
}

TEST_F(Has3dTest, TargetsAreSharedDefaultsUntilWrittenThenCopiedOnWrite) {
    auto other = make_pre_shared<core_3d>();
    // Comparing addresses shows that two untouched layers point at one default object. A write
    // that skipped the copy would change the other core's target as well.
    EXPECT_EQ(layer().target_camera.get(), other->layer().target_camera.get());
    EXPECT_EQ(layer().target_camera->distance, 0.0f);  // the defaults are zero-filled
    layer().writable_camera().distance = 5.0f;
    EXPECT_NE(layer().target_camera.get(), other->layer().target_camera.get());
    EXPECT_EQ(other->layer().target_camera->distance, 0.0f);

    // A holder that shares its instance gets a copy; a sole owner writes in place.
    auto shared = layer().target_camera;
    layer().writable_camera().yaw = 1.0f;
    EXPECT_NE(shared.get(), layer().target_camera.get());
    EXPECT_EQ(shared->yaw, 0.0f);
    shared.reset();
    // A raw pointer, because another shared_ptr would count as a second owner and force the copy
    // that this check rules out.
    auto* sole = layer().target_camera.get();
    layer().writable_camera().pitch = 2.0f;
    EXPECT_EQ(sole, layer().target_camera.get());
    EXPECT_EQ(layer().second_camera.distance, 1.0f);
    EXPECT_EQ(layer().second_perspective.z_far, 1.0f);
}

TEST_F(Has3dTest, LightsTakeTheFirstFreeSlotAndRefuseTheNinth) {
    core::light_slot_t on;
    on.enabled = 1;
    for (int32_t i = 0; i < 8; ++i) {
        // The slots fill from 0 upwards; a mismatch stops the test, since later indices would be
        // off too.
        ASSERT_EQ(layer().first_free_light(), i);
        EXPECT_TRUE(layer().set_light(static_cast<uint32_t>(i), on));
    }
    EXPECT_EQ(layer().first_free_light(), -1);
    EXPECT_FALSE(layer().set_light(8, on));
    // A default slot is not enabled, so writing it frees number 3. The other seven are still
    // taken, which makes 3 the first free one again.
    layer().set_light(3, {});
    EXPECT_EQ(layer().first_free_light(), 3);
}

TEST_F(Has3dTest, FieldOfViewWidensBelowSixteenToNine) {
    // The angle itself is scaled by the ratio of the aspects: 40 × (16/9) / (4/3) = 53.3333. At
    // 16:9 and wider it stays as it is.
    EXPECT_NEAR(core::fit_field_of_view(40.0f, 4.0 / 3.0), 53.3333f, 1e-3);
    EXPECT_EQ(core::fit_field_of_view(40.0f, 16.0 / 9.0), 40.0f);
    EXPECT_EQ(core::fit_field_of_view(40.0f, 21.0 / 9.0), 40.0f);

    // Loading a field on a 4:3 screen.
    device.width = 640;
    device.height = 480;
    auto map = std::make_shared<fake_map_t>();
    // A failed animation does not fail the load, as the assertion on the result below shows.
    map->failures.push_back({"", "E_FAIL"});
    ASSERT_TRUE(layer().load_field(map, [](core::field_map_i&, core::field_description_t& d) {
        // The description holds radians: this factor converts from degrees, and 57.29578 below
        // converts back.
        d.perspective.fov_y = 40.0f * 0.017453292f;
        d.camera.distance = 30.0f;
        d.object_stage = 5;
        return true;
    }));
    EXPECT_NEAR(layer().view.perspective.fov_y * 57.29578f, 53.333f, 1e-2);
    // View and target both get the widened angle. If they differed, the view would glide after
    // loading.
    EXPECT_NEAR(layer().target_perspective->fov_y * 57.29578f, 53.333f, 1e-2);
    EXPECT_EQ(layer().target_camera->distance, 30.0f);
    EXPECT_EQ(layer().object_stage, 5);

    // A second field releases the objects of the first; a failed loader keeps none.
    EXPECT_FALSE(layer().load_field(std::make_shared<fake_map_t>(), [](auto&, auto&) { return false; }));
    EXPECT_EQ(map->released, 1);
    EXPECT_FALSE(layer().field);
}

TEST_F(Has3dTest, ShakeFadesOutAndLeavesTheProgramGeneratorAlone) {
    layer().add_shake(2.0f, 1.0);
    layer().add_shake(0.5f, 4.0);
    layer().advance(record(0.5));
    // A shake fades linearly over its duration. After 0.5 s the second one still has 0.5 × (1 -
    // 0.5/4) = 0.4375, so a result of 1.0 shows that the strongest counts and not the sum.
    EXPECT_FLOAT_EQ(layer().shake_power, 1.0f);  // 2 - 2 × 0.5
    layer().advance(record(0.5));
    ASSERT_EQ(layer().shakes.size(), 1u);  // the first one ended
    // One second of four has passed, which leaves three quarters of 0.5, or 0.375. This remaining
    // shake is what the draw below needs.
    EXPECT_FLOAT_EQ(layer().shake_power, 0.5f * 0.75f);

    // A shaken view draws from the layer's generator, not the program's.
    const xorshift128_state_t before = xorshift128_state();
    const xorshift128_state_t own = layer().shake_random;
    layer().draw(*core, request());
    const xorshift128_state_t after = xorshift128_state();
    EXPECT_EQ(std::tie(before.x, before.y, before.z, before.w), std::tie(after.x, after.y, after.z, after.w));
    // The layer's own generator must have moved on. Without this check the comparison above would
    // also pass if the draw used no random numbers at all.
    EXPECT_NE(std::tie(own.x, own.y, own.z, own.w), std::tie(layer().shake_random.x, layer().shake_random.y,
                                                             layer().shake_random.z, layer().shake_random.w));
}

TEST_F(Has3dTest, FrameCallsTheEffectRuntimeAndDrawsLayersInOrder) {
    effect_log_t effects;
    auto l0 = std::make_shared<marker_t>(0, log), l1 = std::make_shared<marker_t>(1, log),
         l3 = std::make_shared<marker_t>(3, log), l7 = std::make_shared<marker_t>(7, log);
    // Added in falling order, so the rising order in the log comes from the layer numbers. The
    // braced list holds copies of the pointers only until the loop ends.
    for (const auto& m : {l7, l3, l1, l0}) layer().add_rendered(m);

    CProcess battle("Battle");
    core->step(&battle, false, 0.0);
    core->step(&battle, false, 1.0 / 60);
    ASSERT_FALSE(effects.steps.empty());
    EXPECT_EQ(effects.calls.back(), "clear");
    EXPECT_EQ(effects.calls[effects.calls.size() - 2], "update 0");
    // Drops the calls made by stepping, so the next comparison sees those of the draw alone.
    effects.calls.clear();

    layer().draw(*core, request());
    EXPECT_EQ(effects.calls,
              (std::vector<std::string>{"view", "refresh", "lights", "fx0", "fx6", "fx2", "fx5", "fx8"}));
    // No field is loaded here, so layer 0 is drawn; with a field map it is not.
    EXPECT_EQ(log, (std::vector<std::string>{"prepare", "r0", "r1", "2d0", "r3", "r7", "2d1"}));
    EXPECT_EQ(l0->frames, (std::vector<uint32_t>{1}));

    // A released rendered function is forgotten.
    l1.reset();
    log.clear();
    layer().draw(*core, request());
    EXPECT_EQ(log, (std::vector<std::string>{"prepare", "r0", "2d0", "r3", "r7", "2d1"}));
}

TEST_F(Has3dTest, EffectGroupsFollowTheTopProcessAndTheHold) {
    effect_log_t effects;
    CProcess battle("Battle");
    // Set directly because the test calls advance on the layer without stepping the core.
    core->process = &battle;
    {
        CProcess script("Script");  // pushed above the battle
        layer().advance(record(0.1));
        // The last call of an advance is the clear, so the update is the one before it. Group 1 is
        // chosen while another process lies above the core's own.
        EXPECT_EQ(effects.calls[effects.calls.size() - 2], "update 1");
        // Having a hold is what counts, not the number in it, which is 0. It also wins over the
        // script, which is still on top, and turns group 1 into 2.
        auto hold = std::make_shared<int>(0);
        layer().effect_hold = hold;
        layer().advance(record(0.1));
        EXPECT_EQ(effects.calls[effects.calls.size() - 2], "update 2");
    }
    // The script was destroyed at the end of the block, so the battle is on top again. With the
    // hold gone as well, the update returns to group 0.
    layer().effect_hold.reset();
    layer().advance(record(0.1));
    EXPECT_EQ(effects.calls[effects.calls.size() - 2], "update 0");
}

TEST_F(Has3dTest, FieldMapStagesCallTheLayersAtTheirStages) {
    effect_log_t effects;
    auto map = std::make_shared<fake_map_t>();
    ASSERT_TRUE(layer().load_field(map, [](auto&, core::field_description_t& d) {
        d.object_stage = 1;
        return true;
    }));
    // Owns the markers for the whole test, since the layer would forget them once they were
    // released.
    std::vector<std::shared_ptr<marker_t>> markers;
    for (int32_t l = 0; l < 8; ++l) {
        markers.push_back(std::make_shared<marker_t>(l, log));
        layer().add_rendered(markers.back());
    }
    layer().advance(record(0.25));
    EXPECT_EQ(map->steps, (std::vector<double>{0.25}));
    effects.calls.clear();
    layer().draw(*core, request());
    // Stage 1: layer 1, effects 0, 2D layer 0; 6: layer 2; 9: 4 with 2; 13: 5 with 5;
    // 14: 3 with 6; 15: 6 and 7; then 2D layer 1 and effects 8. Layer 0 is not drawn.
    EXPECT_EQ(log,
              (std::vector<std::string>{"prepare", "r1", "2d0", "r2", "r4", "r5", "r3", "r6", "r7", "2d1"}));
    // The map's stages set the order here: category 6 follows 5, while a frame without a field
    // draws it before 2.
    EXPECT_EQ(effects.calls,
              (std::vector<std::string>{"view", "refresh", "lights", "fx0", "fx2", "fx5", "fx6", "fx8"}));
}

TEST_F(Has3dTest, DebugLinesShowCameraAndPerspective) {
    layer().view.camera.at = {1, 2, 3};
    layer().view.camera.yaw = 0.0f;
    layer().view.camera.pitch = 0.0f;
    layer().view.camera.distance = 10.0f;
    layer().view.perspective = {0.5f, 1.5f, 1.0f, 100.0f};
    // With yaw and pitch at 0 the last point lies the distance of 10 behind At along z: 3 - 10 =
    // -7.
    EXPECT_STREQ(layer().line(0),
                 "At(1.000000,2.000000,3.000000)  Axis:0.000000 Angle:0.000000 Dis:10.000000  "
                 "Orth(1.000000,2.000000,-7.000000)");
    // The angle is stored in radians and printed in degrees: 0.5 × 57.29578 = 28.64789.
    EXPECT_STREQ(layer().line(1), "Fov:28.647890 Aspect:1.500000 Near:1.000000 Far:100.000000");
    EXPECT_EQ(layer().line(2), nullptr);
    // The layer is one of the overlay's suppliers.
    auto overlay = debugdraw::debug_t::of(*core);
    // The two lines checked above; the null returned for index 2 adds none.
    EXPECT_EQ(overlay->text->collect_lines().size(), 2u);
}

TEST(Has3dHelpers, AmbientBrightnessScalesAndClampsChannels) {
    EXPECT_EQ(core::scale_ambient(0x80402010u, 1.0f), 0x80402010u);
    EXPECT_EQ(core::scale_ambient(0x80402010u, 2.0f), 0x80804020u);
    // Channels are scaled separately and stop at 0xFF: 0x90 doubled would be 0x120, while 0x01
    // becomes 0x02. Alpha in the top byte is not scaled, as 0x80 in the case before shows.
    EXPECT_EQ(core::scale_ambient(0xFF90FF01u, 2.0f), 0xFFFFFF02u);
    EXPECT_EQ(core::scale_ambient(0x00030303u, 0.5f), 0x00020202u);  // 1.5 + 0.5 rounds up
}

TEST(Has3dHelpers, FieldPartsActivateForTheListedKinds) {
    struct part_t : core::field_part_i {
        void activate() override { calls += "+"; }
        void deactivate() override { calls += "-"; }
        std::string calls;
    };
    auto part = std::make_shared<part_t>();
    core::activate_field_part(part, true, 1);
    core::activate_field_part(part, true, 9);  // already active: off, then on again
    core::activate_field_part(part, true, 4);  // not a listed kind
    core::activate_field_part(part, false, 2);
    // Kind 1 adds +, kind 9 adds -+, kind 4 adds nothing, and the final call with false adds -.
    EXPECT_EQ(part->calls, "+-+-");
    EXPECT_FALSE(part->active);
    std::weak_ptr<core::field_part_i> gone;
    // An expired part is skipped; the test passes if the call returns.
    core::activate_field_part(gone, true, 1);
}

}  // namespace has_3d_test
}  // namespace quenlow
