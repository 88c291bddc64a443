/*
 * Runs timed emitters that draw nothing themselves, and holds the functions that scatter their
 * pieces and start the status effect in fixed colours. Each `Update` asks `DueCount` how many
 * interval boundaries the last step crossed, spawns for that many, and returns false to end. A
 * coloured starter goes through `StatusOfColour` and `SpawnBatStatus`, which launches optional
 * smoke and a `CBatStatus`; that one calls `SpawnFallingCloud` first and `SpawnRisingBubble`
 * later. Emitters keep no hold on spawned pieces, so these live out their own lives after the
 * emitter has ended.
 */
#include "effects/basic/status_effects.h"

#include <cmath>

#include "effects/basic/smoke_emitters.h"
#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_random.h"
#include "effects/runtime/effect_sound.h"

using namespace spawn;

namespace efEffect {

namespace {

constexpr double kCloudTime = 0.7, kStatusLife = 1.2;
constexpr int32_t kRingTotal = 4;

// The squares' and skill rings' shared hold: a non-zero alpha keeps the effect.
bool EndsAt(int32_t alpha) {
    return alpha == 0;
}

}  // namespace

CBatStatus::CBatStatus(const Vec3& position_, uint32_t smoke_colour_, uint32_t bubble_colour_,
                       int32_t bubble_layer_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      position(position_),
      smoke_colour(smoke_colour_),
      bubble_colour(bubble_colour_),
      bubble_layer(bubble_layer_) {
    // The falling clouds use this texture through `SpawnSmokeCloud`, so it is requested before the
    // first one is due.
    holder.PreloadTexture("smoke_00");
    PlayEffectSE("ef072", 100, 0);
    PlayEffectSE("ef098", 100, 0);
}

bool CBatStatus::Update(double dt) {
    // A step of 0.1 ending at time 0.1 crosses 0.04 and 0.08 and so spawns two. The kind depends
    // on the time at the end of the step: a long frame that passes 0.7 spawns only bubbles.
    const int64_t n = DueCount(time, dt, 0.04);
    for (int64_t i = 0; i < n; ++i) {
        if (time < kCloudTime)
            ::SpawnFallingCloud(position, smoke_colour, 1, 1);
        else
            ::SpawnRisingBubble(position, bubble_colour, bubble_layer, 1, 1);
    }
    return time < kStatusLife;
}

CMagicSquare::CMagicSquare(const Vec3& position, float size_, uint32_t colour_, float spin_, double duration_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      duration(duration_),
      centre(position),
      size(size_),
      colour(colour_),
      spin(spin_) {}

void CMagicSquare::SetPosition(const Vec3* position) {
    // Null leaves the centre as it was. A new centre affects later squares only; those already
    // spawned stay where they are.
    if (position) centre = *position;
}

void CMagicSquare::SetAlpha(int32_t alpha) {
    end_allowed = EndsAt(alpha);
}

bool CMagicSquare::Update(double dt) {
    // Both conditions are needed. With duration 3, an alpha of 0 set at time 1 ends the effect at
    // 3; set at time 5 it ends on the next update. A later non-zero alpha withdraws the
    // permission.
    if (end_allowed && time >= duration) return false;
    const int64_t n = DueCount(time, dt, 0.1);
    for (int64_t i = 0; i < n; ++i) {
        BillboardDesc desc = Desc(centre + Vec3{0, 0.3f, 0}, size, size, colour);
        // The angle follows the emitter's clock, so successive squares continue one rotation. With
        // spin 2 at time 1 a square starts at 2 radians and turns to 2.4 during its life.
        const float rho = static_cast<float>(time) * spin;
        desc.rotation = rho;
        auto p = AddPrimitive("s_ring0", 0.5, desc, 5);
        if (!p) continue;
        RotationTo(*p, rho + 0.2f * spin, EaseLinear);
        Fade(*p, 0.1f, 0.7f);
    }
    return true;
}

CSkill::CSkill(const Vec3& position, float radius_, float height_, uint32_t colour_, double speed_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      centre(position),
      radius(radius_),
      height(height_),
      colour(colour_),
      speed(speed_) {}

void CSkill::SetPosition(const Vec3* position) {
    if (position) centre = *position;
}

void CSkill::SetAlpha(int32_t alpha) {
    // Unlike the magic square there is no duration to wait for: alpha 0 stops the effect at its
    // next update.
    ended = EndsAt(alpha);
}

bool CSkill::Update(double dt) {
    if (ended) return false;
    const uint32_t rgb = colour & 0x00FFFFFFu;
    // `speed` divides the intervals and the lives alike, so it must be positive; doubling it plays
    // the same show in half the time.
    const int64_t streaks = DueCount(time, dt, 0.02 / speed);
    for (int64_t i = 0; i < streaks; ++i) {
        const double life = (0.4 + 0.2 * EffectRandomUnit()) * 0.3 / speed;
        const float w = (0.02f + 0.04f * EffectRandomFloat()) * radius;
        const float h = (0.8f + 0.8f * EffectRandomFloat()) * radius;
        const float k = 0.7f + 0.2f * EffectRandomFloat();
        const float theta = (2.0f * ::platform::d3d::kPi) * EffectRandomFloat();
        const float c = std::cos(theta), s = std::sin(theta);
        // Streaks start on a band 0.7 to 0.9 of the radius from the centre and lean outward as
        // they climb. With radius 2, k = 0.8 and angle 0, x goes from 1.6 to 2.0 while the height
        // gained is 4 to 6.
        const Vec3 start = centre + Vec3{k * radius * c, 0, k * radius * s};
        auto p = AddPrimitive("effect06", life, Desc(start, w, h, 0x78000000u | rgb), 5);
        const Vec3 end =
            centre + Vec3{1.25f * k * radius * c, (2 + EffectRandomFloat()) * radius, 1.25f * k * radius * s};
        // Skipped only after `end` has made its draw, so a lost streak leaves the random sequence
        // unchanged.
        if (!p) continue;
        PositionTo(*p, end, EaseLinear);
        Fade(*p, 0.2f, 0.8f);
        // The up vector is set to the path's unit direction, and `align` makes the quad use it.
        // The path always climbs at least twice the radius, so its length is not 0 for a positive
        // radius.
        platform::d3d::Vec3Normalize(&p->up, end - start);
        p->align = true;
        p->face_camera = true;
    }
    if (ring_count >= kRingTotal) return false;
    const int64_t rings = DueCount(time, dt, 0.1 / speed);
    const Vec3 at = centre + Vec3{0, 0.3f, 0};
    // The second condition caps a long frame at four rings in total. At speed 1 they fall due at
    // 0.1, 0.2, 0.3 and 0.4, and the fourth ends the effect.
    for (int64_t i = 0; i < rings && ring_count < kRingTotal; ++i) {
        SpawnPrimitive("circle_18", at, 0.3 / speed, 1.6f * radius, 0x78000000u | rgb, 5);
        ModelDesc desc;
        desc.position[0] = at.x;
        desc.position[1] = at.y;
        desc.position[2] = at.z;
        desc.scale[0] = desc.scale[2] = 0.7f * radius;
        desc.scale[1] = height;
        const float phi = (2.0f * ::platform::d3d::kPi) * EffectRandomFloat();
        desc.rotation = phi;
        desc.first_colour = desc.last_colour = 0x64000000u | rgb;
        desc.uv[2] = 3;
        // Counted before the mesh is built, so a failed build still uses up its turn and the
        // effect is sure to end.
        ++ring_count;
        auto model = NewEffect<CEffectModel>(0.3 / speed, desc, 5);
        if (!model->model.BuildCylinder(12, 1.5f, 1.0f)) {
            model->Unregister();
            continue;
        }
        LoadEffectTexture(model->texture, "effect09");
        model->model.SetColor(desc.first_colour);
        model->start.first_colour = rgb;
        // The target height is 0: the wall sinks from `height` to the ground while it widens from
        // 0.7 to the full radius.
        const float scale[3] = {radius, 0, radius};
        model->SetChannel(CEffectModel::kScale, TweenVec3Lerp, EaseLinear, scale, nullptr);
        const float turn = phi + 0.15707964f;
        model->SetChannel(CEffectModel::kRotation, TweenScalarLerp, EaseLinear, &turn, nullptr);
        const float in_end = 0.2f, out_start = 0.6f;
        model->SetChannel(CEffectModel::kAlpha, TweenScalarFadeInOut, EaseSquare, &in_end, &out_start);
        // Without culling, the inside of the far wall is visible as well as the outside of the
        // near one.
        model->cull = false;
    }
    return ring_count < kRingTotal;
}

}  // namespace efEffect

SpriteSheet BubbleSheet() {
    SpriteSheet sheet;
    // Four cells of half the texture's width and height fill it exactly. The duration of 1.0
    // equals the bubble's life, so each frame shows for a quarter of it.
    sheet.cell_width = sheet.cell_height = 0.5f;
    sheet.columns = sheet.rows = 2;
    sheet.frames = 4;
    sheet.duration = 1.0;
    sheet.end_mode = SpriteSheet::kHoldLast;
    return sheet;
}

void SpawnFallingCloud(const Vec3& position, uint32_t colour, float scale, float height) {
    const Vec3 d = RandomUnitDirection();
    const float k = 3 - 2 * EffectRandomFloat();
    // Puts the cloud on a shell 1 to 3 units around a point 5 units up, before scaling.
    const Vec3 offset{k * d.x * scale, (k * d.y + 5) * scale * height, k * d.z * scale};
    const float size = (1 + EffectRandomFloat()) * scale;
    // The sideways drift points back to the centre axis at half the offset: a cloud at x = 2
    // drifts at -1. `SpawnSmokeCloud` adds this to each puff's own outward throw.
    const Vec3 drift{-0.5f * offset.x, (-3 - 2 * EffectRandomFloat()) * height, -0.5f * offset.z};
    SpawnSmokeCloud(position + offset, colour, size, &drift, 0, 1.0);
}

void SpawnRisingBubble(const Vec3& position, uint32_t colour, int32_t layer, float scale, float height) {
    const Vec3 d = RandomUnitDirection();
    const float k = 6 - 4 * EffectRandomFloat();
    const Vec3 start = position + Vec3{k * d.x * scale, (k * d.y + 2.5f) * scale * height, k * d.z * scale};
    const float s = (0.3f + 0.2f * EffectRandomFloat()) * scale;
    auto p = AddPiece("bubble_00",
                      std::make_shared<CBBSprite>(1.0, Desc(start, s, s, colour), layer, BubbleSheet()));
    // Drawn before the null test, so a refused bubble takes as many random numbers as an accepted
    // one.
    const float rise = (1.5f + EffectRandomFloat()) * scale * height;
    if (!p) return;
    PositionTo(*p, start + Vec3{0, rise, 0}, EaseLinear);
    Fade(*p, 0.1f, 0.7f);
    p->depth_test = false;
}

void SpawnBatStatus(const Vec3& position, uint32_t smoke_colour, float smoke_size, float smoke_end_size,
                    uint32_t bubble_colour, int32_t bubble_layer) {
    // A size of 0 or less leaves out the smoke only; the clouds, bubbles and sounds still start.
    if (smoke_size > 0) {
        auto smoke = NewEffect<efEffect::CSmoke>(position + Vec3{0, smoke_size, 0}, smoke_end_size,
                                                 smoke_colour, nullptr, 0.012, smoke_size, 0.0f);
        // Starts the smoke with 0.2 already on its clock.
        smoke->time = 0.2;
    }
    NewEffect<efEffect::CBatStatus>(position, smoke_colour, bubble_colour, bubble_layer);
}

namespace {
void StatusOfColour(const Vec3& position, float size, uint32_t smoke, uint32_t bubble, int32_t layer) {
    // Smoke starts at a third of its end size: 3 gives 1 growing to 3. Clouds and bubbles do not
    // receive `size` and keep scale 1.
    SpawnBatStatus(position, smoke, size / 3, size, bubble, layer);
}
}  // namespace

// Smoke and bubbles share one RGB and differ in alpha, here 0xA0 for smoke and 0x78 for bubbles.
void SpawnBatStatusGreen(const Vec3& p, float size) {
    StatusOfColour(p, size, 0xA032C832u, 0x7832C832u, 5);
}
void SpawnBatStatusPink(const Vec3& p, float size) {
    StatusOfColour(p, size, 0xA0C86496u, 0x78C86496u, 5);
}
void SpawnBatStatusOrange(const Vec3& p, float size) {
    StatusOfColour(p, size, 0xA0C86432u, 0x78C86432u, 5);
}
void SpawnBatStatusWhite(const Vec3& p, float size) {
    StatusOfColour(p, size, 0x78FFFFFFu, 0x5AFFFFFFu, 5);
}
void SpawnBatStatusRed(const Vec3& p, float size) {
    StatusOfColour(p, size, 0xA0C83232u, 0x78C83232u, 5);
}
// The black variant reverses the usual balance, with bubbles at 0xF0 denser than the smoke at
// 0x78, and puts the bubbles on layer 2 instead of 5.
void SpawnBatStatusBlack(const Vec3& p, float size) {
    StatusOfColour(p, size, 0x78000000u, 0xF0000000u, 2);
}
void SpawnBatStatusYellow(const Vec3& p, float size) {
    StatusOfColour(p, size, 0xA0969632u, 0x78969632u, 5);
}
