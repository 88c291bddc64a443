/*
 * Implements the engine's effect services as thin calls into the effect runtime.
 * `InstallSceneLink` hands the engine one static object, which forwards stepping, drawing and view
 * refreshes to `CEffect` and `EffectView`. The light step is a single callback shared by
 * `apply_lights` and `RunEffectLightStep`; both do nothing while it is null.
 */
#include "effects/runtime/scene_link.h"

#include "effects/runtime/effect.h"
#include "effects/runtime/effect_view.h"

namespace quenlow::effects {
namespace {

EffectLightStep g_light_step = nullptr;

class scene_link_t final : public core::effect_services_i {
public:
    // The effect camera takes its view from the device's camera record (refresh_view).
    void store_view(const core::effect_view_t&) override {}
    void refresh_view() override { EffectView::Refresh(); }
    void apply_lights() override {
        if (g_light_step) g_light_step();
    }

    void update(double step, core::effect_update_t groups) override {
        switch (groups) {
            case core::effect_update_t::normal:
                CEffect::UpdateAll(step);
                break;
            case core::effect_update_t::all_groups:
                // Sets bits 0 to 30 and leaves bit 31 out.
                WithRunMask(0x7FFFFFFFu, step);
                break;
            case core::effect_update_t::group_2:
                WithRunMask(CEffect::kGroupInterface, step);
                break;
        }
    }
    // The runtime keeps no one-shot request: the list steps every frame it is asked to.
    void clear_one_shot_request() override {}
    void draw_pass(int32_t category, uint32_t layer_mask) override {
        CEffect::DrawPass(category, layer_mask);
    }

private:
    static void WithRunMask(uint32_t mask, double step) {
        // The mask is global, so the old value goes back after the step. A later normal step sets
        // no mask and would otherwise run with this one.
        const uint32_t saved = EffectRunMask;
        EffectRunMask = mask;
        CEffect::UpdateAll(step);
        EffectRunMask = saved;
    }
};

scene_link_t& Link() {
    static scene_link_t link;
    return link;
}

}  // namespace

void InstallSceneLink() {
    core::effect_services = &Link();
}

void RemoveSceneLink() {
    if (core::effect_services == &Link()) core::effect_services = nullptr;
}

void SetEffectLightStep(EffectLightStep step) {
    g_light_step = step;
}

void RunEffectLightStep() {
    if (g_light_step) g_light_step();
}

}  // namespace quenlow::effects
