#include "effects/runtime/scene_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/runtime/effect.h"
#include "engine/effect_services.h"
#include "tests/effects/recording_device.h"

namespace effects_test {
namespace scene_link_test {

using quenlow::core::effect_update_t;

struct Counter : CEffect {
    explicit Counter(uint32_t group) : CEffect(0, group, 1, 0.0, 3) {}
    bool Update(double dt) override {
        if (dt > 0) masks.push_back(EffectRunMask);
        return true;
    }
    bool Draw() override {
        ++draws;
        return true;
    }
    std::vector<uint32_t> masks;  // the run mask of every step that advanced it
    int draws = 0;
};

class SceneLinkTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        quenlow::effects::InstallSceneLink();
    }
    void TearDown() override {
        quenlow::effects::RemoveSceneLink();
        EXPECT_EQ(quenlow::core::effect_services, nullptr);
        EffectTest::TearDown();
    }
};

// The 3D layer's group choice reaches the list: all groups and group 2 only last for
// the one update, the process-wide mask stands as it was.
TEST_F(SceneLinkTest, UpdatesUseTheLayersGroupsAndRestoreTheMask) {
    ASSERT_NE(quenlow::core::effect_services, nullptr);
    auto world = NewEffect<Counter>(CEffect::kGroupWorld);
    auto hud = NewEffect<Counter>(CEffect::kGroupInterface);
    EffectRunMask = CEffect::kGroupWorld;
    quenlow::core::effect_services->update(1.0 / 30, effect_update_t::normal);  // first steps: dt 0

    for (effect_update_t groups :
         {effect_update_t::normal, effect_update_t::all_groups, effect_update_t::group_2}) {
        quenlow::core::effect_services->update(1.0 / 30, groups);
        EXPECT_EQ(EffectRunMask, CEffect::kGroupWorld);
    }
    EXPECT_EQ(world->masks, (std::vector<uint32_t>{1, 0x7FFFFFFFu}));
    EXPECT_EQ(hud->masks, (std::vector<uint32_t>{0x7FFFFFFFu, 2}));

    quenlow::core::effect_services->draw_pass(0, 1);
    EXPECT_EQ(world->draws + hud->draws, 2);
}

}  // namespace scene_link_test
}  // namespace effects_test
