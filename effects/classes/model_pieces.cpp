/*
 * Turns a plain description of a cylinder into a registered, textured model and offers small
 * helpers that set its colours, axis and channels. A caller fills a card, has the model made,
 * checks it for null and then applies the helpers it needs.
 */
#include "effects/classes/model_pieces.h"

#include "effects/basic/spawn_pieces.h"
#include "effects/runtime/effect_resources.h"

namespace effect_classes {

std::shared_ptr<CEffectModel> NewCylinderModel(const CylinderCard& card) {
    ModelDesc desc;
    desc.position[0] = card.position.x;
    desc.position[1] = card.position.y;
    desc.position[2] = card.position.z;
    desc.scale[0] = card.scale.x;
    desc.scale[1] = card.scale.y;
    desc.scale[2] = card.scale.z;
    desc.rotation = card.rotation;
    desc.first_colour = card.colour_a;
    desc.last_colour = card.colour_b;
    for (int i = 0; i < 4; ++i) desc.uv[i] = card.uv[i];
    auto model = NewEffect<CEffectModel>(card.life, desc, card.category);
    // The effect is registered before its grid is built, so a failed build has to unregister it
    // again before null is returned.
    if (!model->model.BuildCylinder(card.slices, card.top_radius, card.bottom_radius)) {
        model->Unregister();
        return nullptr;
    }
    LoadEffectTexture(model->texture, card.texture);
    return model;
}

CylinderCard FlameTubeCard(const platform::d3d::Vector3& p, float h, float rotation, uint32_t colour, int i) {
    CylinderCard card;
    card.life = 1.5;
    card.position = p;
    // The tube has no width until the caller gives it a scale channel; only its height is set
    // here.
    card.scale = {0, h, 0};
    card.rotation = rotation;
    card.colour_a = card.colour_b = colour;
    card.uv[2] = 4;
    card.slices = 12;
    // The three tubes open to 1.3, 1.367 and 1.433 at the top over a base of 1.
    card.top_radius = 1.3f + static_cast<float>(i) / 15;
    card.bottom_radius = 1.0f;
    card.texture = "effect09";
    return card;
}

// Both the start colours and the current ones are written, so the new alphas hold at once and also
// for whatever is worked out from the start values.
void SetModelStartAlphas(CEffectModel& model, uint32_t alpha_a, uint32_t alpha_b) {
    model.start.first_colour = spawn::WithAlpha(model.start.first_colour, alpha_a);
    model.start.last_colour = spawn::WithAlpha(model.start.last_colour, alpha_b);
    model.first_colour = model.start.first_colour;
    model.last_colour = model.start.last_colour;
}

void AlignModel(CEffectModel& model, const platform::d3d::Vector3& axis) {
    model.axis = axis;
    model.align_axis = true;
}

// Any alpha byte passed in is masked off, so only the RGB of the two colours counts.
void ModelGradient(CEffectModel& model, uint32_t top_rgb, uint32_t base_rgb) {
    float top[4], base[4];
    spawn::ToFloats(top_rgb & 0x00FFFFFFu, top);
    spawn::ToFloats(base_rgb & 0x00FFFFFFu, base);
    model.model.SetColorGradient(top, base, EaseLinear);
}

void ModelScaleTo(CEffectModel& model, const platform::d3d::Vector3& to, EaseFn ease) {
    const float v[3] = {to.x, to.y, to.z};
    model.SetChannel(CEffectModel::kScale, TweenVec3Lerp, ease, v, nullptr);
}

void ModelFade(CEffectModel& model, float in_end, float out_start) {
    model.SetChannel(CEffectModel::kAlpha, TweenScalarFadeInOut, EaseLinear, &in_end, &out_start);
}

}  // namespace effect_classes
