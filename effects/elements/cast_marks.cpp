/*
 * Runs two emitters that draw nothing themselves and spawn independent pieces from Update on fixed
 * time steps. CCombo counts its rings and columns and ends with its fourth ring; CAria runs until
 * its duration is over. The setters of CAria only store values that the next spawned pieces read,
 * so a change does not reach pieces already in flight. The launch functions at the end turn an
 * element or a request into colours and hand back the shared effect for the caller to steer.
 */
#include "effects/elements/cast_marks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/elements/element_pieces.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_sound.h"
#include "olib/float_utils.h"

using namespace spawn;
using elements::kPi;
using elements::kTwoPi;
using elements::r;

namespace {

// Scales just the alpha byte: alpha 200 with factor 0.625 gives 125. The mask keeps the result in
// one byte, so a factor above 1 could wrap around to a low alpha; the callers here pass 0.8 and
// 0.625.
uint32_t ScaledAlpha(uint32_t colour, float factor) {
    return WithAlpha(colour,
                     static_cast<uint32_t>(float_to_i32(static_cast<float>(colour >> 24) * factor)) & 0xFF);
}

// A cylinder wave of the combo, on the combo's layer as its category.
void ComboCylinder(const Vec3& at, int32_t category, const Vec3& start_scale, uint32_t colour, float uv_u,
                   uint32_t slices, float bottom_radius, const Vec3& end_scale) {
    const ModelDesc desc =
        elements::MakeModelDesc(at, start_scale, r() * kTwoPi, colour, colour, {0, 0, uv_u, 1});
    elements::SpawnTurningCylinder(desc, category, 0.35, slices, 1.0f, bottom_radius, end_scale);
}

}  // namespace

namespace efEffect {

// The centre is lifted by a fixed 0.3, whatever the scale, and each piece is placed from that
// lifted point.
CCombo::CCombo(const Vec3& position_, float scale_, uint32_t colour_a_, uint32_t colour_b_, int32_t sound_,
               int32_t layer_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      position(position_ + Vec3{0, 0.3f, 0}),
      scale(scale_),
      colour_a(colour_a_),
      colour_b(colour_b_),
      layer(layer_),
      sound(sound_ != 0) {}

void CCombo::SpawnStreak() {
    // With time_unit at 0.35 a streak lives 0.14 to 0.21 s.
    const double life = (0.4 + 0.2 * EffectRandomUnit()) * time_unit;
    const float w = (0.02f + 0.04f * r()) * scale;
    const float h = (0.8f + 0.8f * r()) * scale;
    const float rho = (0.7f + 0.2f * r()) * scale;
    const float phi = r() * kTwoPi;
    const Vec3 p = position + Vec3{rho * std::cos(phi), 0, rho * std::sin(phi)};
    // The alpha is drawn anew in 153..255 and replaces the one in colour_b.
    const auto alpha = static_cast<uint32_t>(float_to_i32(std::round((0.6f + 0.4f * r()) * 255)));
    auto streak = AddPrimitive("effect06", life, Desc(p, w, h, WithAlpha(colour_b, alpha)), layer);
    if (!streak) return;
    // The end point keeps the angle phi but has 1.25 times the radius and is 4 to 5 scales higher,
    // so the streaks lean outwards as they climb.
    const Vec3 target{position.x + 1.25f * rho * std::cos(phi), position.y + (4 + r()) * scale,
                      position.z + 1.25f * rho * std::sin(phi)};
    PositionTo(*streak, target, EaseLinear);
    Fade(*streak, 0.2f, 0.8f);
    // The up vector is the direction of travel, so that the aligned quad has its long side along
    // its path. The climb of at least 4 scales keeps the vector from being zero at a positive
    // scale.
    platform::d3d::Vec3Normalize(&streak->up, target - p);
    streak->align = true;
    streak->face_camera = true;
}

void CCombo::SpawnRing() {
    SpawnPrimitive("circle_18", position, 0.35, 1.6f * scale, colour_a, layer);
    // The cylinder opens from 0.7 to 1 scale while its height drops from 4 scales to 0, so the
    // wave ends flat on the ground.
    ComboCylinder(position, layer, Vec3{0.7f * scale, 4 * scale, 0.7f * scale}, ScaledAlpha(colour_a, 0.8f),
                  3, 12, 1.5f, Vec3{scale, 0, scale});
}

// Ring and cylinder grow linearly by the same factor over the same 0.35 s (4.16 / 1.248 and 2.6 /
// 0.78 are both 3.33). Change one and the other must follow, or they drift apart.
void CCombo::SpawnColumn() {
    auto ring =
        AddPrimitive("circle_18", 0.35, Desc(position, 1.248f * scale, 1.248f * scale, colour_b), layer);
    if (ring) {
        SizeTo(*ring, 4.16f * scale, 4.16f * scale, EaseLinear);
        Fade(*ring, 0, 0.7f);
        ring->depth_test = true;
    }
    ComboCylinder(position, layer, Vec3{0.78f * scale, 2 * scale, 0.78f * scale},
                  ScaledAlpha(colour_b, 0.625f), 4, 24, 1.3f, Vec3{2.6f * scale, scale, 2.6f * scale});
}

bool CCombo::Update(double dt) {
    // The opening disc and the sound wait for the first update. The disc lives 0.7 s and so
    // outlasts the emitter.
    if (!started) {
        started = true;
        auto disc = AddPrimitive("circle_02", 2 * time_unit,
                                 Desc(position, 2 * scale, 2 * scale, WithAlpha(colour_a, 255)), layer);
        if (disc) Fade(*disc, 0.1f, 0.7f);
        if (sound) PlayEffectSE("ef802", 100, 0);
    }
    const double t = time;
    for (int64_t i = DueCount(t, dt, 0.02); i > 0; --i) SpawnStreak();
    // The counters cap the totals when a long frame makes many steps due at once. At 0.07 s a step
    // the three columns are due by 0.21 s, before the fourth ring at 0.4 s ends the effect.
    for (int64_t i = DueCount(t, dt, 0.1); i > 0 && rings_made < 4; --i, ++rings_made) SpawnRing();
    for (int64_t i = DueCount(t, dt, 0.07); i > 0 && columns_made < 3; --i, ++columns_made) SpawnColumn();
    return rings_made < 4;
}

CAria::CAria(const Vec3& position_, float scale, uint32_t colour1_, uint32_t colour2_, uint32_t colour3_,
             double duration_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      duration(duration_),
      position(position_ - Vec3{0, 0, 1}),
      base_scale(0.75f * scale),
      colour1(colour1_),
      colour2(colour2_),
      colour3(colour3_) {
    PlayEffectSE("ef805", 100, 0);
}

void CAria::SetPosition(const Vec3* p) {
    if (p) position = *p;
}

void CAria::SetScale(float factor) {
    scale_factor = factor;
}

void CAria::SetAlpha(int32_t a) {
    alpha = a;
}

uint32_t CAria::AlphaByte() const {
    return static_cast<uint32_t>(std::clamp(alpha, 0, 255));
}

// Switching off stops the pulsing rings only; the rays go on until the duration ends. The return
// value is the new state.
bool CAria::SetSwitch(int32_t on_, int32_t) {
    on = on_ != 0;
    return on;
}

void CAria::SpawnRay(uint32_t colour, float length_base, float width_factor) {
    const float m = scale_factor * base_scale;
    const double life = 0.5 + 0.1 * EffectRandomUnit();
    const float length = (length_base + r()) * m;
    const float width = (width_factor + width_factor * r()) * length;
    // The random part is 160..254 and is then scaled by the held alpha: 200 at alpha 128 gives
    // 100. Multiplying before dividing keeps the integer result from dropping to 0.
    const uint32_t a = (xorshift128_next() % 95 + 160) * AlphaByte() / 255;
    const float pivot_height = 1.8f + 0.6f * r();
    const float rotation = r() * kTwoPi;
    SpawnSparkStreakFlipped(position, WithAlpha(colour, a & 0xFF), width, length, rotation, pivot_height,
                            life);
}

bool CAria::Update(double dt) {
    const double t = time;
    const float m = scale_factor * base_scale;
    // Rings keep clear of both ends: with a duration of 1.2 s they start between 0.3 and 1.1 s. A
    // duration of 0.4 s or less gives none.
    if (on && 0.3 < t && t < duration - 0.1) {
        for (int64_t i = DueCount(t, dt, 0.2); i > 0; --i) {
            const uint32_t a = AlphaByte();
            auto ring = AddBillboard("circle_17", 0.6, Desc(position, 0, 0, WithAlpha(colour1, a)), 5);
            if (!ring) continue;
            SizeTo(*ring, 2.4f * m, 2.4f * m, EaseSquare);
            Fade(*ring, 0, 0.7f);
            ring->depth_test = false;
        }
    }
    for (int64_t i = DueCount(t, dt, 0.03); i > 0; --i) {
        // One long thin ray (3 to 4 units, width 0.5 to 1 % of length) goes with two shorter,
        // broader ones (1.6 to 2.6 units, 5 to 10 %).
        SpawnRay(colour1, 3, 0.005f);
        SpawnRay(colour2, 1.6f, 0.05f);
        SpawnRay(colour3, 1.6f, 0.05f);
    }
    return t < duration;
}

}  // namespace efEffect

void AriaElementColours(int32_t element, uint32_t* c1, uint32_t* c2, uint32_t* c3) {
    static constexpr uint32_t kTable[7][3] = {{0xFF6446, 0xC83232, 0xC86432}, {0x6464C8, 0x3232C8, 0x643296},
                                              {0x64F064, 0x64F064, 0x32C832}, {0x969632, 0xC89664, 0x3C3C14},
                                              {0xC86496, 0x643296, 0x28143C}, {0xC86432, 0x502814, 0x502814},
                                              {0x5FBEFF, 0x6464C8, 0x3232C8}};
    // Elements count from 1, so element 1 reads row 0. The entries carry no alpha; CAria puts it
    // in when it spawns a piece.
    const bool known = element >= 1 && element <= 7;
    *c1 = known ? kTable[element - 1][0] : 0xFFFFFFu;
    *c2 = known ? kTable[element - 1][1] : 0xFFFFFFu;
    *c3 = known ? kTable[element - 1][2] : 0xFFFFFFu;
}

std::shared_ptr<efEffect::CAria> LaunchAria(const Vec3& position, float scale, int32_t element,
                                            double duration) {
    uint32_t c1, c2, c3;
    AriaElementColours(element, &c1, &c2, &c3);
    return NewEffect<efEffect::CAria>(position, scale, c1, c2, c3, duration);
}

std::shared_ptr<efEffect::CAria> LaunchAriaForRequest(const EffectRequest& request) {
    const double duration = request.param2 == 0 ? 1.2 : static_cast<double>(request.param2);
    return LaunchAria(request.position, request.power, float_to_i32(request.param1), duration);
}
