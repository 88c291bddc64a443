/*
 * Gives effects their trackers and a ready-made cylinder wave. A tracker belongs to the effect
 * that made it and moves only when that effect calls AdvanceTracker, after which its rectangle and
 * position can be read.
 */
#include "effects/elements/element_pieces.h"

#include "effects/runtime/effect_resources.h"

namespace elements {

std::unique_ptr<CBillboard> MakeTracker(double life, const BillboardDesc& desc, int32_t layer) {
    return std::make_unique<CBillboard>(life, desc, layer);
}

bool AdvanceTracker(CBillboard& tracker, double dt) {
    // The time must move before Update, since nothing else advances a tracker's clock.
    tracker.time += dt;
    return tracker.Update(dt);
}

ScreenRect ShrunkRect(const CBillboard& tracker) {
    ScreenRect rect;
    tracker.GetScreenRect(&rect);
    // Width and height are taken before the edges move, so both sides lose the same amount: edges
    // 0 and 100 become 20 and 80.
    const float w = rect.right - rect.left, h = rect.bottom - rect.top;
    rect.left += 0.2f * w;
    rect.right -= 0.2f * w;
    rect.top += 0.2f * h;
    rect.bottom -= 0.2f * h;
    return rect;
}

Vec3 TrackerPosition(const CBillboard& tracker) {
    return {tracker.current.position[0], tracker.current.position[1], tracker.current.position[2]};
}

ModelDesc MakeModelDesc(const Vec3& position, const Vec3& scale, float rotation, uint32_t first_colour,
                        uint32_t last_colour, const float (&uv)[4]) {
    ModelDesc desc;
    desc.position[0] = position.x;
    desc.position[1] = position.y;
    desc.position[2] = position.z;
    desc.scale[0] = scale.x;
    desc.scale[1] = scale.y;
    desc.scale[2] = scale.z;
    desc.rotation = rotation;
    desc.first_colour = first_colour;
    desc.last_colour = last_colour;
    for (int i = 0; i < 4; ++i) desc.uv[i] = uv[i];
    return desc;
}

std::shared_ptr<CEffectModel> SpawnTurningCylinder(const ModelDesc& desc, int32_t category, double life,
                                                   uint32_t slices, float top_radius, float bottom_radius,
                                                   const Vec3& end_scale) {
    auto model = NewEffect<CEffectModel>(life, desc, category);
    // A failed build returns before the texture and channels are set, but the caller still gets a
    // valid pointer.
    if (!model->model.BuildCylinder(slices, top_radius, bottom_radius)) return model;
    LoadEffectTexture(model->texture, "effect09");
    // Clearing the alpha in both the start state and the live colour keeps them in agreement from
    // the first frame.
    model->start.first_colour &= 0x00FFFFFFu;
    model->first_colour = model->start.first_colour;
    const float scale[3] = {end_scale.x, end_scale.y, end_scale.z};
    model->SetChannel(CEffectModel::kScale, TweenVec3Lerp, EaseLinear, scale, nullptr);
    // The turn is relative to the description's own rotation: 9° further over the whole life.
    const float turn = desc.rotation + kPi / 20;
    model->SetChannel(CEffectModel::kRotation, TweenScalarLerp, EaseLinear, &turn, nullptr);
    const float in_end = 0.2f, out_start = 0.6f;
    model->SetChannel(CEffectModel::kAlpha, TweenScalarFadeInOut, EaseSquare, &in_end, &out_start);
    return model;
}

}  // namespace elements
