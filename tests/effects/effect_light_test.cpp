// Effect lights: device slots from 1 in list order, kept, lost and freed, and their
// fades; the scene link's per-frame light step.
#include "effects/basic/effect_light.h"

#include <cfloat>
#include <memory>

#include "effects/runtime/scene_link.h"
#include "engine/effect_services.h"
#include "tests/effects/recording_device.h"

namespace effects_test {
namespace effect_light_test {

namespace d3d = platform::d3d;

constexpr d3d::ColorValue kWhite{1, 1, 1, 1};

class EffectLightTest : public EffectTest {
protected:
    // The controller is a temporary here and lives on through the effect list. The light is
    // reached by a weak pointer, so lock() gives the test a strong reference that keeps it alive
    // after the list drops it.
    std::shared_ptr<efEffect::CLight> NewLight(double hold = 10) {
        return CreateAutoLight({0, 1, 0}, kWhite, 2.0f, 0.05, hold, 0.2)->light.lock();
    }
    // The lights on the list: each one applied takes a device slot from 1.
    size_t LiveLights() {
        // Has a side effect: lights without a slot try to get one before the count. Slot 0 is left
        // out, as it is the scene's.
        efEffect::CLight::ApplyAll();
        size_t n = 0;
        for (const auto& [slot, light] : device_.lights) n += slot != 0 && light.enabled ? 1 : 0;
        return n;
    }
    // The scene's own light in slot 0.
    void SetUp() override {
        EffectTest::SetUp();
        device_.lights[0].enabled = true;
    }
};

TEST_F(EffectLightTest, LightsTakeSlotsFromOneInListOrderAndFreeThem) {
    auto a = NewLight(), b = NewLight(), c = NewLight();
    efEffect::CLight::ApplyAll();
    EXPECT_EQ(a->device_index, 1);
    EXPECT_EQ(b->device_index, 2);
    EXPECT_EQ(c->device_index, 3);
    EXPECT_TRUE(device_.lights[0].enabled);
    EXPECT_EQ(device_.lights[2].light.type, d3d::LightType::Point);

    device_.calls.clear();
    efEffect::CLight::ApplyAll();  // kept and uploaded again
    EXPECT_EQ(device_.calls, (std::vector<std::string>{"light 1", "enable 1 1", "light 2", "enable 2 1",
                                                       "light 3", "enable 3 1"}));

    // Unregister drops the list's reference and the reset below drops the last one. The slot goes
    // dark at that point, with no ApplyAll in between.
    b->Unregister();  // the list lets it go: its slot is switched off
    b.reset();
    EXPECT_FALSE(device_.lights[2].enabled);
    EXPECT_EQ(LiveLights(), 2u);
    // Last on the list, yet it gets slot 2, the lowest free one: a and c keep 1 and 3, so lights
    // never move between slots.
    auto d = NewLight();
    efEffect::CLight::ApplyAll();
    EXPECT_EQ(d->device_index, 2);
    // These references would keep the lights and their slots alive beyond DestroyAll.
    a.reset();
    c.reset();
    d.reset();
    CEffect::DestroyAll();
    EXPECT_EQ(LiveLights(), 0u);
    for (uint32_t slot : {1u, 2u, 3u}) EXPECT_FALSE(device_.lights[slot].enabled) << slot;
}

TEST_F(EffectLightTest, FailedUploadsLoseTheSlotAndFullDevicesLeaveLightsUnapplied) {
    // Slot 0 counts towards the limit, which leaves slots 1 and 2 for effect lights.
    device_.max_active_lights = 3;
    auto a = NewLight();
    // A light whose upload fails ends up with index -1 and no slot, and the next ApplyAll tries it
    // again.
    device_.set_light_result = d3d::kInvalidCall;
    efEffect::CLight::ApplyAll();
    EXPECT_EQ(a->device_index, -1);
    device_.set_light_result = S_OK;
    efEffect::CLight::ApplyAll();
    EXPECT_EQ(a->device_index, 1);
    device_.set_light_result = d3d::kInvalidCall;
    efEffect::CLight::ApplyAll();
    EXPECT_EQ(a->device_index, -1);           // lost, looks again next frame
    EXPECT_FALSE(device_.lights[1].enabled);  // and the lost slot is off
    device_.set_light_result = S_OK;

    auto b = NewLight(), c = NewLight();
    efEffect::CLight::ApplyAll();
    EXPECT_EQ(a->device_index, 1);
    EXPECT_EQ(b->device_index, 2);
    EXPECT_EQ(c->device_index, -1);  // slots 1 and 2 are all there is
}

TEST_F(EffectLightTest, AutoLightFadesInHoldsAndFadesOut) {
    auto controller = CreateAutoLight({0, 1, 0}, kWhite, 2.0f, 0.05, 0.3, 0.2);
    std::weak_ptr<efEffect::CAutoLight> weak_controller = controller;
    std::weak_ptr<efEffect::CLight> weak = controller->light;
    // With only weak pointers left, expiry below shows when the list itself lets go.
    controller.reset();
    // The first step of an effect has dt 0 whatever is passed, so it is spent here and the
    // following steps add up exactly.
    CEffect::UpdateAll(0);
    EXPECT_EQ(weak.lock()->light.range, 0.0f);  // born dark
    EXPECT_EQ(weak.lock()->light.attenuation1, FLT_MAX);
    CEffect::UpdateAll(0.05);
    EXPECT_FLOAT_EQ(weak.lock()->light.range, 2.0f * 9.869605f);
    EXPECT_FLOAT_EQ(weak.lock()->light.attenuation1, 6.2831855f / 4);
    // Five steps after the first 0.05 make 0.30. The controller lasts for fade-in plus hold, 0.05
    // + 0.3 = 0.35, so it goes one step later.
    for (int i = 0; i < 5; ++i) CEffect::UpdateAll(0.05);
    EXPECT_FALSE(weak_controller.expired());  // 0.3 s
    CEffect::UpdateAll(0.05);
    EXPECT_TRUE(weak_controller.expired());  // 0.35 s: handed over
    // The light also steps in the frame of the handover, so 0.05 + 0.05 = 0.1 of the 0.2 s
    // fade-out is over and half the range is left.
    CEffect::UpdateAll(0.05);
    EXPECT_NEAR(weak.lock()->light.range, 2.0f * 9.869605f * 0.5f, 1e-3);  // 0.1 s into the fade-out
    CEffect::UpdateAll(0.05);
    CEffect::UpdateAll(0.05);
    ASSERT_FALSE(weak.expired());
    // Sums of 0.05 are not exact in binary, so the end may fall on either side of this step: the
    // light may be gone or merely dark.
    CEffect::UpdateAll(0.05);  // 0.55 s
    EXPECT_TRUE(weak.expired() || weak.lock()->light.range == 0);
    CEffect::UpdateAll(0.05);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(LiveLights(), 0u);
}

TEST_F(EffectLightTest, FadeOutStartsFromTheCurrentStrength) {
    auto controller = CreateAutoLight({0, 0, 0}, kWhite, 1.0f, 0.2, 0.0, 0.4);
    auto light = controller->light.lock();
    // Halfway through the 0.2 s fade-in, so the strength is 0.5. Update(0) recomputes it without
    // moving the time.
    light->time = 0.1;
    light->Update(0);
    EXPECT_FLOAT_EQ(light->factor, 0.5f);
    // With no hold the controller ends at 0.2. It sets the light's time to where a 0.4 s fade-out
    // stands at strength 0.5, which is (1 - 0.5) * 0.4 = 0.2, so the brightness does not jump.
    controller->time = 0.2;
    EXPECT_FALSE(controller->Update(0));
    EXPECT_DOUBLE_EQ(light->time, 0.2);
    EXPECT_TRUE(light->Update(0));
    EXPECT_FLOAT_EQ(light->factor, 0.5f);
    EXPECT_TRUE(light->ends_after_fade_out);
}

TEST_F(EffectLightTest, SceneLinkAppliesTheLightsOnceInstalled) {
    quenlow::effects::InstallSceneLink();
    auto a = NewLight();
    // The scene link alone has no light step, so this call does nothing until InstallEffectLights
    // adds one.
    quenlow::core::effect_services->apply_lights();
    EXPECT_EQ(a->device_index, -1);
    InstallEffectLights();
    quenlow::core::effect_services->apply_lights();
    EXPECT_EQ(a->device_index, 1);
    // Both are process-wide and would outlast the test, so they are taken out again.
    quenlow::effects::SetEffectLightStep(nullptr);
    quenlow::effects::RemoveSceneLink();
}

}  // namespace effect_light_test
}  // namespace effects_test
