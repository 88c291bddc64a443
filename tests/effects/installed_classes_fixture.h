// The fixture of the tests that play effect numbers through the installed effect
// classes: the recipe fixture with the service and the effect table installed, a
// camera looking at the origin, and the run groups all active again afterwards.
#pragma once

#include "effects/classes/installed_classes.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/dispatch/effect_table.h"
#include "tests/effects/recipe_fixture.h"

namespace effects_test {

class InstalledClassesTest : public RecipeTest {
protected:
    void SetUp() override {
        RecipeTest::SetUp();
        device_.LookAt({0, 10, -20}, {0, 0, 0});
        SetEffectClasses(&service_);
        ClearEffectRecipes();
        quenlow::effects::InstallEffectTable();
    }
    void TearDown() override {
        EffectRunMask = 0xFFFFFFFFu;
        SetEffectClasses(nullptr);
        ClearEffectRecipes();
        RecipeTest::TearDown();
    }
    quenlow::effects::InstalledEffectClasses service_;
};

}  // namespace effects_test
