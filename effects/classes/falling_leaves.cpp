/*
 * Turns each shower into single billboards and then leaves them to their channels. An emitter only
 * counts clock ticks and launches leaves; from then on the two tweens defined below move and
 * flutter a leaf, so the emitter can end well before its last leaf lands. Launch code and tweens
 * share a fixed layout of float arrays: ground height and sway phase travel in the second position
 * target, leaf size and turn in the size targets.
 */
#include "effects/classes/falling_leaves.h"

#include <algorithm>
#include <cmath>

#include "effects/classes/class_conventions.h"
#include "effects/classes/pillar_bursts.h"
#include "olib/float_utils.h"

namespace efEffect {

namespace ec = effect_classes;
using ec::U;
using ec::Vec3;

CSakura::CSakura(const char* picture_, const Vec3& centre_, uint32_t colour_, float spread_, int32_t count_,
                 float ground_, double leaf_life_, double start_delay, float leaf_size_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, -start_delay, ec::kListAdd),
      picture(picture_),
      leaf_life(leaf_life_),
      centre(centre_),
      leaf_size(leaf_size_),
      colour(colour_),
      spread(spread_),
      count(std::clamp(count_, 0, kMaxLeaves)),
      ground(ground_) {}

// Ten leaves go out per 0.01 s tick, so a count of 120 is used up after 12 ticks. `made` counts
// attempts, refused leaves included, so refusals cannot keep the shower alive.
bool CSakura::Update(double dt) {
    const int64_t n = 10 * ec::Ticks(time, dt, 0.01);
    for (int64_t i = 0; i < n; ++i) {
        Leaf();
        if (++made >= count) return false;
    }
    return true;
}

void CSakura::Leaf() {
    const double life = (0.9 + 0.2 * ec::R01()) * leaf_life;
    const float a = ec::kTwoPi * U(0, 1);
    const float e = ec::kTwoPi * U(0, 1);
    Vec3 w;
    // The level part has length 0.7 before normalising, so the vector is never zero, and the
    // absolute sine keeps a leaf from starting downwards.
    platform::d3d::Vec3Normalize(&w, {0.7f * std::cos(a), std::fabs(std::sin(e)), 0.7f * std::sin(a)});
    const Vec3 x0 = centre + w;
    const float size = U(0.75f, 1.25f) * leaf_size;
    BillboardDesc desc = spawn::Desc(x0, size, size, colour);
    desc.rotation = ec::kTwoPi * U(0, 1);
    auto leaf = spawn::AddPrimitive(picture.c_str(), life, desc, 2);
    if (!leaf) return;
    const float k = U(0.6f, 0.9f) * spread;
    // 0.91 is 0.7 of 1.3, so the burst covers 70 % of the level distance and the fall the rest:
    // with k = 8, 7.28 and then 10.4 times the direction.
    const float out[3] = {x0.x + 0.91f * k * w.x, x0.y + 0.7f * k * w.y, x0.z + 0.91f * k * w.z};
    const auto phase = static_cast<float>((xorshift128_next() & 0x7FFFFFFFu) % 100);
    const float rest[4] = {x0.x + 1.3f * k * w.x, ground, x0.z + 1.3f * k * w.z, phase};
    leaf->SetChannel(CBillboard::kPosition, ec::TweenVec3WobblePath, EaseLinear, out, rest);
    spawn::Fade(*leaf, 0, 0.9f);
    const float m = 16 * U(0, 1) - 8;
    const float d0 = (0.6f * U(0, 1) - 0.3f) * ec::kPi;
    const float from[2] = {0, size};
    const float turn[2] = {d0, m * ec::kPi};
    leaf->SetChannel(CBillboard::kSize, ec::TweenVec2PathSize, EaseLinear, from, turn);
}

}  // namespace efEffect

namespace effect_classes {

namespace falling_leaves_local {

// A life of 0 or less counts as finished, which also avoids dividing by it.
float Progress(double time, double life) {
    return life > 0 ? static_cast<float>(time / life) : 1.0f;
}

struct Kind {
    const char* picture;
    uint32_t colour;
    float size;
};
// Power scales height, spread and leaf size but not the number: at power 2 the emitter sits 4
// above the ground with spread 20 and still makes 120 leaves.
void Shower(const Kind& kind, const Vec3& p, float power, double leaf_life, double start_delay) {
    const double life = leaf_life == 0 ? 2.0 : leaf_life;
    NewEffect<efEffect::CSakura>(kind.picture, p + Vec3{0, 2 * power, 0}, kind.colour, 10 * power, 120, p.y,
                                 life, start_delay, kind.size * power);
}

}  // namespace falling_leaves_local

// The passed curve is ignored: the square root slows the burst towards its end and the power of
// 1.5 speeds up the fall. The stages join without a jump, since f reaches 1 where g starts at 0.
bool TweenVec3WobblePath(float* out, const float* start, double time, double life, EaseFn, const float* a,
                         const float* b) {
    const float u = falling_leaves_local::Progress(time, life);
    if (u < 0.15f) {
        const float f = std::sqrt(u / 0.15f);
        for (int i = 0; i < 3; ++i) out[i] = start[i] + (a[i] - start[i]) * f;
    } else if (u < 0.6f) {
        const float g = std::pow((u - 0.15f) / 0.45f, 1.5f);
        for (int i = 0; i < 3; ++i) out[i] = a[i] + (b[i] - a[i]) * g;
    } else {
        for (int i = 0; i < 3; ++i) out[i] = b[i];
    }
    // Holding the time within the fall freezes the sway outside it, so a resting leaf does not
    // slide. For a life of 2 s the sway runs from 0.3 s to 1.2 s.
    const double tau = std::clamp(time, 0.15 * life, 0.6 * life);
    out[0] += 0.3f * static_cast<float>(std::sin(4 * (b[3] / 100 + tau)));
    return true;
}

bool TweenVec2PathSize(float* out, const float*, double time, double life, EaseFn, const float* a,
                       const float* b) {
    const float u = falling_leaves_local::Progress(time, life);
    const float w = a[1];
    out[1] = w;
    if (u >= 0.6f) {
        out[0] = w;
        return true;
    }
    // The starting angle holds through the burst. With b[0] = 0 and b[1] = 2π, 26.25 % of the life
    // gives d = π/2, so the leaf is edge-on with width 0.
    const float d = u < 0.15f ? b[0] : b[0] + b[1] * (u - 0.15f) / 0.45f;
    out[0] = w * (1 - std::fabs(std::sin(d)));
    return true;
}

void SpawnFallingSakura(const Vec3& p, float power, double leaf_life, double start_delay) {
    falling_leaves_local::Shower({"sakura", 0xD2FFFFFFu, 0.5f}, p, power, leaf_life, start_delay);
}
void SpawnFallingMaple(const Vec3& p, float power, double leaf_life, double start_delay) {
    falling_leaves_local::Shower({"maple", 0xE1FFFFFFu, 0.8f}, p, power, leaf_life, start_delay);
}
void SpawnFallingGinkgo(const Vec3& p, float power, double leaf_life, double start_delay) {
    falling_leaves_local::Shower({"ginkgo", 0xE1FFFFFFu, 0.7f}, p, power, leaf_life, start_delay);
}
void SpawnFallingPlume(const Vec3& p, float power, double leaf_life, double start_delay) {
    falling_leaves_local::Shower({"plume", 0xD2FFFFFFu, 0.8f}, p, power, leaf_life, start_delay);
}

std::shared_ptr<efEffect::CSakura> SpawnHealingLeaves(const Vec3& p, float k, float height) {
    // The count goes through the checked conversion: a huge or NaN power makes no wild count.
    const int32_t count = float_to_i32(10.0f * k);
    std::shared_ptr<efEffect::CSakura> first;
    for (int i = 0; i < 2; ++i) {
        auto shower = NewEffect<efEffect::CSakura>("leaf00", p + Vec3{0, height, 0}, 0xD2FFFFFFu, 1.4f * k,
                                                   count, p.y, 3.0, 0.2 * i, 0.5f);
        if (!first) first = shower;
    }
    return first;
}

// The picture sheet lasts as long as the bubble, 1.8 s, so its four frames spread over the whole
// life. At power 1 a middling draw swells the bubble from 0.1 to 0.5.
std::shared_ptr<CBBSprite> SpawnRisingBubble(const Vec3& p, float power) {
    const float w = U(0.4f, 0.6f) * power;
    SpriteSheet sheet;
    sheet.end_mode = SpriteSheet::kHoldLast;
    sheet.duration = 1.8;
    sheet.cell_width = sheet.cell_height = 0.5f;
    sheet.columns = sheet.rows = 2;
    sheet.frames = 4;
    sheet.ease = EaseCube;
    auto bubble = std::make_shared<CBBSprite>(1.8, spawn::Desc(p, 0.2f * w, 0.2f * w, 0xC8C86496u), 5, sheet);
    if (!spawn::AddPiece("bubble_00", bubble)) return nullptr;
    const float side = (xorshift128_next() & 0x7FFFFFFFu) % 2 == 0 ? -1.0f : 1.0f;
    const float rise[3] = {p.x, p.y + 4 * power, p.z};
    const float sway[3] = {(0.6f + 0.4f * U(0, 1)) * side * power, 0, 0};
    bubble->SetChannel(CBillboard::kPosition, TweenVec3LerpSway, EaseLinear, rise, sway);
    spawn::SizeTo(*bubble, w, w, EaseLinear);
    return bubble;
}

}  // namespace effect_classes
