/*
 * Emits sprites that play a short sheet while they grow or drift. The poison effect keeps a clock
 * and a rotation and turns elapsed ticks into bubbles, while the two blood functions create all
 * their sprites in one call and spread them out with delays. The sprites live on by themselves, so
 * bubbles already blown outlast the effect that made them.
 */
#include "effects/classes/blood_bubbles.h"

#include <cmath>

#include "effects/classes/class_conventions.h"
#include "effects/runtime/effect_sound.h"

namespace ec = effect_classes;

namespace effect_classes::blood_bubbles_local {

// Four frames over 0.7 s, holding the last: cells of a 2 × 2 or 4 × 4 sheet.
SpriteSheet HeldSheet(int32_t columns) {
    SpriteSheet sheet;
    sheet.end_mode = SpriteSheet::kHoldLast;
    sheet.duration = 0.7;
    // Cells are a fraction of the sheet: 4 columns give 0.25, and four of the 16 cells are played.
    sheet.cell_width = sheet.cell_height = 1.0f / static_cast<float>(columns);
    sheet.columns = sheet.rows = columns;
    sheet.frames = 4;
    sheet.first_frame = 0;
    sheet.ease = EaseLinear;
    return sheet;
}

// A blood sprite of size z at P growing to 2 z, fading out from 80 %.
std::shared_ptr<CBillboard> BloodSprite(const char* texture, const Vec3& p, float z) {
    // The life equals the sheet's 0.7 s, so the animation spans the sprite's whole life.
    auto blot = spawn::AddPiece(
        texture, std::make_shared<CBBSprite>(0.7, spawn::Desc(p, z, z, 0xFFFFFFFFu), 2, HeldSheet(4)));
    if (!blot) return nullptr;
    spawn::SizeTo(*blot, 2 * z, 2 * z, EaseLinear);
    spawn::Fade(*blot, 0.1f, 0.8f);
    blot->depth_test = false;
    return blot;
}

}  // namespace effect_classes::blood_bubbles_local

namespace efEffect {

CBubblePoison::CBubblePoison(const ec::Vec3& p, const ec::Vec3& d, uint32_t c, float s)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(p),
      direction(d),
      size(s),
      colour(c),
      turn(ec::RotationBetween({0, 1, 0}, d)) {
    ec::PlayEach({"ef807z", "ef703", "ef061"});
}

bool CBubblePoison::Update(double dt) {
    // A long frame covers several ticks and blows ten bubbles for each, which keeps the rate
    // independent of the frame rate.
    for (int64_t n = 10 * ec::Ticks(time, dt, 0.1); n > 0; --n) {
        const float z = 0.6f + 0.39999998f * ec::U(0, 1);
        auto bubble = spawn::AddPiece("bubble_00",
                                      std::make_shared<CBBSprite>(0.7, spawn::Desc(position, z, z, colour), 2,
                                                                  ec::blood_bubbles_local::HeldSheet(2)));
        if (!bubble) continue;
        const float phi = ec::U(0, 1) * ec::kTwoPi;
        ec::Vec3 e;
        d3d::Vec3TransformCoord(&e, {std::cos(phi), 0, std::sin(phi)}, turn);
        // The sideways part is up to 0.6 of the forward part, which makes a cone. With size 5 and
        // a unit direction a bubble travels 4 to 6 forward and up to 3.6 sideways; size changes
        // the reach, not the bubble itself.
        const float r = 0.6f * ec::U(0, 1);
        const float m = (0.40000004f * ec::U(0, 1) + 0.8f) * size;
        spawn::PositionTo(*bubble, position + (direction + e * r) * m, EaseSqrt);
        spawn::Fade(*bubble, 0.1f, 0.7f);
        bubble->depth_test = false;
    }
    return time < 1.0;
}

}  // namespace efEffect

namespace effect_classes {

namespace bbl = blood_bubbles_local;

void SpawnBloodSplash(const Vec3& p, float s) {
    const float q = s / 3;
    for (int i = 0; i < 24; ++i) {
        const float pitch = U(0, 1) * kTwoPi;
        const float yaw = U(0, 1) * kTwoPi;
        const Vec3 d = DirectionFromAngles(yaw, pitch);
        // For scale 3, q is 1: drops land up to 3.8 away with sizes from 0.5 to 1, and the square
        // root favours the outer part. The last one starts at about 0.74 s.
        const auto rho = static_cast<float>(std::sqrt(static_cast<double>(U(0, 1))) * 3.8 * q);
        const float z = (0.5f * U(0, 1) + 0.5f) * q;
        if (auto drop = bbl::BloodSprite("blood_00", p + d * rho, z))
            Delay(*drop, 0.27999999999999997 + 0.02 * i);
    }
    bbl::BloodSprite("blood_00", p, 2.8f * q);
    PlayEach({"ef098", "sb022", "sb023"});
}

void SpawnBloodBlot(const Vec3& p, float s) {
    bbl::BloodSprite("blood_01", p, 2.8f * s / 3);
    PlayEach({"se089"});
}

}  // namespace effect_classes
