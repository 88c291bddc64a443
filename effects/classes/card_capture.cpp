/*
 * Builds the talisman card and the capture effect from short-lived sprites that are given their
 * motion and delay once and then run by themselves. The card recipe chains two stages by delay: a
 * spinning card, then 0.7 s later a resting or falling one that takes over in the same pose. The
 * capture effect holds no sprites; it emits ground rings on a fixed period, each starting at the
 * angle its clock has reached. The gather recipe schedules all its sparks and streaks in a single
 * call, spread out by their delays.
 */
#include "effects/classes/card_capture.h"

#include <cmath>

#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"

namespace effect_classes::card_capture_local {

// A "fuda" card on layer 2 drawn over the scene, (0.5 s, s) at −π/4 unless told.
std::shared_ptr<CBillboard> Card(const Vec3& p, double life, float w, float h, float rotation,
                                 uint32_t colour, double delay) {
    BillboardDesc desc = spawn::Desc(p, w, h, colour);
    desc.rotation = rotation;
    auto card = spawn::AddBillboard("fuda", life, desc, 2);
    if (!card) return nullptr;
    card->depth_test = false;
    // The delay is set before the card is returned, so callers add motion and fades without
    // touching its start time.
    Delay(*card, delay);
    return card;
}

}  // namespace effect_classes::card_capture_local

namespace efEffect {

namespace ec = effect_classes;

CHokaku::CHokaku(const ec::Vec3& p, uint32_t c, float turn, double life, float s)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      duration(life),
      position(p),
      size(s),
      colour(c),
      spin(turn) {}

bool CHokaku::Update(double dt) {
    // Rings due in the same update share this angle, as it comes from the time after the step.
    const auto angle = static_cast<float>(time * spin);
    for (int64_t n = ec::Ticks(time, dt, 0.1); n > 0; --n) {
        // Raised 0.3 above the given position, which keeps the ring off the floor plane.
        BillboardDesc desc = spawn::Desc(position + ec::Vec3{0, 0.3f, 0}, size, size, colour);
        desc.rotation = angle;
        auto ring = spawn::AddPrimitive("s_ring0", 0.5, desc, 5);
        if (!ring) continue;
        // Over its 0.5 s each ring turns on by 0.2 × spin, in the same direction as the effect but
        // at 0.4 of its rate. With one ring every 0.1 s, about five overlap.
        spawn::RotationTo(*ring, angle + 0.2f * spin, EaseLinear);
        spawn::Fade(*ring, 0.1f, 0.7f);
    }
    return duration > time;
}

}  // namespace efEffect

namespace effect_classes {

namespace ccl = card_capture_local;

uint32_t TalismanCardColour(int32_t element) {
    static constexpr uint32_t kColours[7] = {0xFFFA5A32u, 0xFF5A5AFFu, 0xFF6EDC6Eu, 0xFFF0F032u,
                                             0xFF7832F0u, 0xFFFAA032u, 0xFF64B4FAu};
    // The range test comes before the lookup because the table is indexed from 0: element 3 reads
    // entry 2.
    return element >= 1 && element <= 7 ? kColours[element - 1] : 0xFFFFFFFFu;
}

double SpawnTalismanCard(const Vec3& p, int32_t element, float s, bool settle, double d) {
    const uint32_t c = TalismanCardColour(element);
    const uint32_t half = WithAlpha(c, 128);
    // The card shrinks to a third while it turns by 3π.
    if (auto spin = ccl::Card(p, 0.7, 1.5f * s, 3 * s, 8.63938f, c, d)) {
        // Size and angle end exactly where the second-stage card starts, at 0.7 + d, so the change
        // of sprites does not show as a jump.
        spawn::SizeTo(*spin, 0.5f * s, s, EaseLinear);
        spawn::RotationTo(*spin, -kPi / 4, EaseLinear);
        spawn::Fade(*spin, 0.1f, 1.0f);
    }
    if (settle) {
        if (auto rest = ccl::Card(p, 0.7, 0.5f * s, s, -kPi / 4, c, 0.7 + d)) spawn::Fade(*rest, 0, 0.7f);
        if (auto echo = ccl::Card(p, 0.7, 0.5f * s, s, -kPi / 4, half, 0.7 + d)) {
            spawn::SizeTo(*echo, 0.7f * s, 1.4f * s, EaseSqrt);
            spawn::Fade(*echo, 0, 0.7f);
        }
        for (int32_t i = 0; i < 2; ++i)
            if (auto sparkle = SpawnBillboard("cross_01", p, 0.4, 3 * s, half, 5))
                Delay(*sparkle, 0.7 + 0.08 * i + d);
    } else if (auto fall = ccl::Card(p, 0.8, 0.5f * s, s, -kPi / 4, c, 0.7 + d)) {
        // The falling card drops by one and a half card heights while it turns the last eighth of
        // a circle to −π/2.
        spawn::PositionTo(*fall, p - Vec3{0, 1.5f * s, 0}, EaseSquare);
        spawn::RotationTo(*fall, -kPi / 2, EaseLinear);
        spawn::Fade(*fall, 0, 0.7f);
    }
    // This is the moment of the change, not the end of the effect: with d = 0.2 it returns 0.9,
    // while the settled card stays until 1.6 s and the falling one until 1.7 s.
    return d + 0.7;
}

void SpawnHokakuGather(const Vec3& p, uint32_t colour, float s, double d) {
    // Takes 60 % of the colour's own alpha, so an alpha of 200 becomes 120. Sparks start with it
    // and reach the full colour as they land.
    const auto faint = WithAlpha(colour, static_cast<uint32_t>(0.6f * static_cast<float>(colour >> 24)));
    float full[4];
    spawn::ToFloats(colour, full);
    for (int32_t i = 0; i < 60; ++i) {
        // The last pair starts at d + 0.59 s and lives 0.7 s, so the gather is over at d + 1.29 s.
        const double wait = d + 0.01 * i;
        {
            // Each draw has a statement of its own, which fixes their order; C++ leaves the order
            // open between operands of one expression. The radius is drawn without a square root,
            // so sparks crowd toward the centre.
            const float phi = kTwoPi * U(0, 1);
            const float r = s * U(0, 1);
            const float h = 4 * s * (2 + 0.5f * U(0, 1));
            const float w = s * (0.2f + 0.2f * U(0, 1));
            const Vec3 ground = p + Vec3{r * std::cos(phi), 0, r * std::sin(phi)};
            if (auto spark = spawn::AddBillboard("ball_02", 0.7,
                                                 spawn::Desc(ground + Vec3{0, h, 0}, w, 2 * w, faint), 5)) {
                spawn::PositionTo(*spark, ground, EaseSqrt);
                spawn::SizeTo(*spark, 3 * w, 6 * w, EaseLinear);
                spawn::ColourTo(*spark, full, EaseLinear);
                spawn::Fade(*spark, 0.1f, 0.9f);
                Delay(*spark, wait);
            }
        }
        const float w2 = s * (0.2f + 0.2f * U(0, 1));
        const float k2 = 0.9f + 0.1f * U(0, 1);
        const float psi = kTwoPi * U(0, 1);
        const float lift = s * (1.8f + 0.9f * U(0, 1));
        const float reach = k2 * s;
        const Vec3 inner = p + Vec3{reach * std::cos(psi), 0, reach * std::sin(psi)};
        const Vec3 outer = p + Vec3{1.25f * reach * std::cos(psi), lift, 1.25f * reach * std::sin(psi)};
        // Extends the line from inner through outer to four times its length. With s = 1, reach
        // 0.92 and lift 2, the streak starts at radius 1.84 and height 8 and flies to radius 0.92
        // on the ground.
        const Vec3 from = outer + (outer - inner) * 3;
        Vec3 up;
        platform::d3d::Vec3Normalize(&up, from - inner);  // zero at scale 0: nothing to turn
        // The streak lies along its flight line and turns about it toward the camera.
        auto streak =
            spawn::AddPrimitive("ball_03", 0.7, spawn::Desc(from, 0.1f * w2, 2 * w2, faint), 5, true, up);
        // This pair's draws are all made by now, so a failed sprite does not shift the random
        // values of the next pair.
        if (!streak) continue;
        streak->face_camera = true;
        spawn::PositionTo(*streak, inner, EaseSqrt);
        spawn::Fade(*streak, 0.2f, 0.8f);
        Delay(*streak, wait);
    }
}

}  // namespace effect_classes
