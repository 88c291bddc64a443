// The cylinder models the hits of this folder build: described, gridded, textured and
// turned in one call, so that each class only sets its channels.
//
// A model whose grid cannot be built is dropped at once (unregistered) and null comes
// back; the classes decide whether that ends them. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/effect_model.h"
#include "platform/d3d/math.h"

namespace effect_classes {

struct CylinderCard {
    double life = 0;
    platform::d3d::Vector3 position;
    platform::d3d::Vector3 scale;
    float rotation = 0;
    uint32_t colour_a = 0xFFFFFFFFu, colour_b = 0xFFFFFFFFu;
    float uv[4] = {0, 0, 1, 1};
    uint32_t slices = 16;
    float top_radius = 1, bottom_radius = 1;
    const char* texture = "effect06";
    int32_t category = 5;
};

// The i-th of three flame tubes of 1.5 s standing on P: 12 slices of "effect09",
// widening at the top by i ÷ 15, of the height h and turned by the rotation.
CylinderCard FlameTubeCard(const platform::d3d::Vector3& p, float h, float rotation, uint32_t colour, int i);

// The registered model of the card, null when its grid could not be built.
std::shared_ptr<CEffectModel> NewCylinderModel(const CylinderCard& card);

// Start (and current) alpha bytes of the two model colours.
void SetModelStartAlphas(CEffectModel& model, uint32_t alpha_a, uint32_t alpha_b);
// Turns the model's up axis onto the axis.
void AlignModel(CEffectModel& model, const platform::d3d::Vector3& axis);
// Vertex colours from the top ring's RGB to the base ring's, alpha 0, linearly.
void ModelGradient(CEffectModel& model, uint32_t top_rgb, uint32_t base_rgb);
void ModelScaleTo(CEffectModel& model, const platform::d3d::Vector3& to, EaseFn ease);
void ModelFade(CEffectModel& model, float in_end, float out_start);

}  // namespace effect_classes
