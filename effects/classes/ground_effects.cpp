/*
 * Emits ground fire puffs and stacks of turning rings out of independent sprites. The fire is an
 * effect whose update turns elapsed time into puffs, with one stop flag that both of its setters
 * can raise. The ring functions make everything in a single call and use delays to let the column
 * build upwards, so they have no state to keep or clean up.
 */
#include "effects/classes/ground_effects.h"

#include <cmath>

#include "effects/basic/spawn_pieces.h"
#include "effects/classes/class_conventions.h"
#include "effects/dispatch/dispatch_blocks.h"
#include "effects/runtime/effect_sound.h"

namespace effect_classes {

void SpawnGroundFirePuff(const Vec3& p, uint32_t colour, float s, float h, double life, double start_age,
                         int32_t layer) {
    const float q = (0.6f + 0.29999995f * U(0, 1)) * s;
    const float rho = U(0, 1) * kTwoPi;
    const float a = U(0, 1) * kTwoPi;
    // A radius drawn evenly, without a square root, crowds the puffs towards the middle of the
    // fire.
    const float r = U(0, 1) * s;
    BillboardDesc desc = spawn::Desc(p + Vec3{r * std::cos(a), 0, r * std::sin(a)}, q, q, colour);
    desc.rotation = rho;
    auto puff = spawn::AddBillboard("smoke_00", life, desc, layer);
    if (!puff) return;
    const auto l = static_cast<float>(life);
    // Dividing by life squared makes the height gained independent of the life: 0.6 s gives 2.08
    // to 3.47 times h, 3 s only 0.083 to 0.139 times h. The life must therefore not be zero.
    const auto lift = static_cast<float>((0.75 + 0.5 * U(0, 1)) * h / (life * life));
    spawn::Ballistic(*puff, {0, s / l, 0}, {0, lift, 0}, EaseLinear);
    spawn::SizeTo(*puff, 2.4f * q, 2.4f * q, EaseLinear);
    spawn::Fade(*puff, 0.2f, 0.6f);
    // A start age above zero puts the puff part-way along its rise, growth and fade from the
    // start.
    puff->time = start_age;
}

// Ring i sits at i tenths of h, so the top one is at 0.9 h. It starts 0.06 s after the ring below
// and 0.06 radians further round, which makes the column climb with a slight twist.
void SpawnRingColumn(const Vec3& p, const char* texture, float s, float h) {
    for (int i = 0; i < 10; ++i) {
        const float r = 0.06f * static_cast<float>(i);
        BillboardDesc desc = spawn::Desc(p + Vec3{0, h * static_cast<float>(i) / 10, 0}, s, s, 0x502828C8u);
        desc.rotation = r;
        auto ring = spawn::AddPrimitive(texture, 1.4, desc, 5);
        if (!ring) continue;
        spawn::RotationTo(*ring, r + 0.4f, EaseLinear);
        spawn::Fade(*ring, 0.1f, 0.7f);
        Delay(*ring, 0.06 * i);
    }
}

void SpawnRisingMote(const Vec3& p, float s, float h, float m, double d) {
    const double life = 0.8 + 0.3999999999999999 * R01();
    const float theta = U(0, 1) * kTwoPi;
    const float k = 1 + 0.20000005f * U(0, 1);
    // The square root spreads the motes evenly over the disc's area; k lets some start up to a
    // fifth outside s.
    const float r = std::sqrt(U(0, 1)) * k * s;
    const Vec3 start = p + Vec3{r * std::cos(theta), h / 5, r * std::sin(theta)};
    auto mote = spawn::AddBillboard("ball_02", life, spawn::Desc(start, 0, 0, 0x646464C8u), 5);
    if (!mote) return;
    spawn::SizeTo(*mote, m, 4 * m, EaseLinear);
    // Starting at a fifth of h and rising 0.8 to 1.6 h, a mote ends between 1 and 1.8 h above p,
    // at or over the column's top.
    const float rise = (0.8f + 0.8f * U(0, 1)) * h;
    spawn::PositionTo(*mote, start + Vec3{0, rise, 0}, EaseLinear);
    spawn::Fade(*mote, 0.1f, 0.8f);
    Delay(*mote, d);
}

void SpawnRingColumnMotes2(const Vec3& p, float s) {
    SpawnRingColumn(p, "s_ring0", s, 9);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 2; ++j) SpawnRisingMote(p, s, 9, s / 6, 0.05 * i);
    for (const char* name : {"ef805", "ef071", "ef108"}) PlayEffectSE(name, 100, 0);
}

void SpawnRingColumnGroup(const Vec3& p, float s) {
    for (int i = 0; i < 5; ++i) {
        // The step is a fifth of a full turn, 72 degrees, which spaces the five small columns
        // evenly round the central one.
        const float angle = 1.2566371f * static_cast<float>(i);
        SpawnRingColumn(p + Vec3{std::sin(angle), 0, std::cos(angle)} * (0.6f * s), "s_ring0", 0.4f * s, 9);
    }
    SpawnRingColumn(p, "circle_04", s, 9);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 3; ++j) SpawnRisingMote(p, s, 9, s / 6, 0.05 * i);
    for (const char* name : {"ef805", "ef071", "ef108", "ef107"}) PlayEffectSE(name, 100, 0);
}

}  // namespace effect_classes

namespace efEffect {

CGroundFire::CGroundFire(const effect_classes::Vec3& at, uint32_t colour_, bool fire_, float size_,
                         float height_)
    : CEffect(5, kGroupWorld, 1, 0.0, 0),
      position(at),
      size(size_),
      height(height_),
      colour(colour_),
      fire(fire_) {}

void CGroundFire::SetColor(uint32_t argb) {
    // Everything below 0x01000000 has an alpha byte of 0: 0x00FFFFFF stops the fire, 0x01000000
    // does not.
    if (argb < 0x01000000u) stopped = true;
}

void CGroundFire::SetAlpha(int32_t alpha) {
    if (alpha == 0) stopped = true;
}

bool CGroundFire::Update(double dt) {
    const double life = fire ? 0.6 : 3.0;
    const int32_t layer = fire ? 5 : 2;
    // Read once per update, so all puffs of one update share the same start age.
    const auto start_age = static_cast<double>(dispatch::PreRunCountdown(*this));
    for (int64_t n = effect_classes::Ticks(time, dt, 0.06); n > 0; --n)
        effect_classes::SpawnGroundFirePuff(position, colour, size, height, life, start_age, layer);
    return !stopped;
}

}  // namespace efEffect
