// The fixture of the tests that play effect numbers through the installed effect
// classes: the recipe fixture with the service and the effect table installed, a
// camera looking at the origin, and the run groups all active again afterwards.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/classes/installed_classes.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/dispatch/effect_table.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_view.h"
#include "puppet/field_model.h"
#include "tests/effects/elements_draw_fixture.h"
#include "tests/effects/fake_field_models.h"
#include "tests/effects/recipe_fixture.h"

namespace effects_test {

// The registered effects of a class.
template <class T>
std::vector<T*> AliveEffects() {
    std::vector<T*> found;
    for (const auto& slot : EffectList())
        if (auto* e = dynamic_cast<T*>(slot.raw)) found.push_back(e);
    return found;
}

// The registered effect models made with that life.
inline std::vector<CEffectModel*> ModelsWithLife(double life) {
    std::vector<CEffectModel*> found;
    for (CEffectModel* m : AliveEffects<CEffectModel>())
        if (std::fabs(m->life - life) < 1e-9) found.push_back(m);
    return found;
}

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
    // How many recorded pieces have the texture; how often the sound played.
    size_t Count(const std::string& texture) const {
        const auto names = Textures();
        return static_cast<size_t>(std::count(names.begin(), names.end(), texture));
    }
    size_t Played(const std::string& name) const {
        const auto names = Sounds();
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
    // The recorded pieces of the texture, in order.
    std::vector<const CBillboard*> With(const std::string& texture) const {
        std::vector<const CBillboard*> out;
        for (const auto& p : pieces_)
            if (p.texture == texture) out.push_back(p.piece.get());
        return out;
    }
    quenlow::effects::InstalledEffectClasses service_;
};

// The drawing tests of the installed classes: the elements' draw fixture with the
// service and the effect table installed.
class InstalledDrawTest : public ElementsDrawTest {
protected:
    void SetUp() override {
        ElementsDrawTest::SetUp();
        SetEffectClasses(&service_);
        ClearEffectRecipes();
        quenlow::effects::InstallEffectTable();
    }
    void TearDown() override {
        SetEffectClasses(nullptr);
        ClearEffectRecipes();
        ElementsDrawTest::TearDown();
    }
    static void Play(int32_t id, float power) {
        EffectRequest r;
        r.id = id;
        r.position = {0, 0, 0};
        r.power = power;
        PlayEffect(r);
    }
    quenlow::effects::InstalledEffectClasses service_;
};

// The installed classes with a fake field-model service of 2 × 4 × 2 boxes and the
// effect camera cleared; the list is destroyed before the service goes back.
class InstalledModelsTest : public InstalledClassesTest {
protected:
    void SetUp() override {
        InstalledClassesTest::SetUp();
        saved_models_ = puppet::field_model_service;
        puppet::field_model_service = &models_;
        EffectCamera::Get().Clear();
    }
    void TearDown() override {
        CEffect::DestroyAll();
        puppet::field_model_service = saved_models_;
        InstalledClassesTest::TearDown();
    }
    static std::shared_ptr<CEffect> Play(int32_t id, float power) {
        EffectRequest r;
        r.id = id;
        r.position = {0, 1, 0};
        r.power = power;
        return PlayEffect(r);
    }
    // The recorded pieces of a texture.
    std::vector<CBillboard*> Pieces(const std::string& texture) const {
        std::vector<CBillboard*> found;
        for (const auto& p : pieces_)
            if (p.texture == texture) found.push_back(p.piece.get());
        return found;
    }
    FakeFieldModels models_{{-1, 0, -1}, {1, 4, 1}};  // a box 2 wide and 4 high on its foot
    puppet::field_model_service_i* saved_models_ = nullptr;
};

}  // namespace effects_test
