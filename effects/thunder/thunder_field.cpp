/*
 * Scatters lightning strikes over a square field and builds single delayed strikes, with two
 * helpers for a ground ring and a ball of bolts. CThunder's Update turns elapsed time into ticks,
 * and a tick calls Strike, which claims a free cell and spawns its pieces there. CThunderVolt
 * spawns its pieces in the constructor and afterwards steps just its hit area, whose end is also
 * the end of the effect.
 */
#include "effects/thunder/thunder_field.h"

#include <cmath>

#include "battle/stratum/rogue_random.h"
#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/elements/element_pieces.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/lightning.h"
#include "effects/thunder/thunder_pieces.h"

using namespace spawn;
using elements::kTwoPi;
using elements::r;

namespace {

// The range starts at 0, so the remainder by kGrid is a valid grid index.
int32_t RandomInt() {
    return quenlow::ROGUE::global_uniform_int(0, 0x7FFFFFFF);
}

}  // namespace

bool SpawnThunderRing(const Vec3& position, double life, float size, uint32_t colour) {
    auto ring = AddBillboard("circle_11", life, Desc(position, 0, 0, colour), 5);
    if (!ring) return false;
    SizeTo(*ring, size, size, EaseSqrt);
    Fade(*ring, 0, 0.7f);
    ring->depth_test = false;
    return true;
}

void SpawnThunderBall(const Vec3& position, float size) {
    PlayEffectSE("ef153", 100, 0);
    CThunderBall::Create(position, 1.5f * size + 5.5f, 0.7f, true, 0.5);
}

namespace efEffect {

CThunder::CThunder(const Vec3& position_, float a, float b, float c)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      position(position_),
      bolt_scale(a),
      ring_scale(b),
      height(c) {
    // Marked as used from the start, which is why `strikes` starts at 1: both count 36 cells as
    // the full field.
    grid[3][3] = 1;
}

void CThunder::Strike() {
    float x = 0, z = 0;
    bool picked = false;
    // Draws cells until a free one turns up. The cap bounds the loop when few cells are left.
    for (int tries = 0; tries < 10000 && !picked; ++tries) {
        const int32_t row = RandomInt() % kGrid;
        const int32_t column = RandomInt() % kGrid;
        if (grid[row][column]) continue;
        grid[row][column] = 1;
        ++strikes;
        // Centre of the cell, 6 units wide: row 0 gives -15 and row 5 gives 15.
        x = (static_cast<float>(row) - 3 + 0.5f) * 6;
        z = (static_cast<float>(column) - 3 + 0.5f) * 6;
        picked = true;
    }
    if (!picked) {
        const float angle = r() * kTwoPi;
        // The square root spreads the points evenly over the disc of radius 18; without it they
        // would crowd the centre.
        const float distance = std::sqrt(r()) * 18;
        x = std::cos(angle) * distance;
        z = std::sin(angle) * distance;
    }
    const Vec3 g = position + Vec3{x, 0, z};
    const Vec3 s = g + Vec3{0, height, 0};
    const Vec3 m = (s + g) * 0.5f;
    for (int i = 0; i < 3; ++i) {
        auto bolt = NewEffect<::CLightningVolt>(s, m, g, (i == 0 ? 1.2f : 0.6f) * bolt_scale, 0.0f, 0, 1.0);
        bolt->tapered_ends = true;
    }
    if (strikes % 2 != 0) SpawnThunderRing(g, 0.7, 13 * ring_scale, 0x646464C8u);
    CThunderBall::Create(g, 6 * bolt_scale, 1.2f, true, 1.1);
}

bool CThunder::Update(double dt) {
    for (int64_t n = DueCount(time, dt, 0.01); n > 0; --n) {
        Strike();
        if (strikes >= 36) return false;
    }
    return true;
}

CThunderVolt::CThunderVolt(const Vec3& p, float s, bool blue_, double d, double start_time)
    : CEffect(5, kGroupWorld, 1, start_time, 1), position(p), size(s), blue(blue_), delay(d) {
    BillboardDesc desc = Desc(p, s / 2, 40, 0xFFFFFFFFu);
    desc.pivot[1] = 1;
    hit_area = elements::MakeTracker(1.0, desc, 5);
    // A negative clock holds a piece back until it has run up to 0.
    hit_area->time = -d;
    for (int i = 0; i < 3; ++i) {
        auto bolt = NewEffect<::CLightningVolt>(p + Vec3{0, 40, 0}, p + Vec3{0, 20, 0}, p,
                                                i == 0 ? s / 2 : s / 4, 0.0f, 0, 1.0);
        bolt->time = -d;
        bolt->tapered_ends = true;
        if (!blue) LoadEffectTexture(bolt->texture, "thunder_04");
    }
    if (auto ring = SpawnBillboard("circle_11", p, 0.7, 6.5f * s, blue ? 0x806464C8u : 0x50C8C88Cu, 5))
        ring->time = -d;
    if (auto ball = CThunderBall::Create(p, 4 * s, 0.35f * s, blue, 1.0)) ball->time = -d;
    if (d > 0) {
        auto glow =
            AddPrimitive("ball_02", d + 1.0, Desc(p, 2 * s, 2 * s, blue ? 0xFF6464C8u : 0xFFC86432u), 5);
        // Fade marks are fractions of the life: with d = 1 the life is 2 s and they are 0.5 and
        // 0.75, so 1 s and 1.5 s.
        if (glow) Fade(*glow, static_cast<float>(d / (d + 1)), static_cast<float>((d + 0.5) / (d + 1)));
    }
    PlayEffectSE("ef153", 100, d);
    PlayEffectSE("ef931", 100, d);
}

bool CThunderVolt::Update(double dt) {
    if (!hit_area) return false;
    // The hit area belongs to this effect, so its clock is advanced here, also during the delay.
    hit_area->time += dt;
    if (hit_area->time < 0) return true;
    return hit_area->Update(dt);
}

void CThunderVolt::AppendScreenRects(std::vector<ScreenRect>& rects) {
    if (hit_area && hit_area->time >= 0) thunder::AppendStretchedRect(hit_area.get(), true, rects);
}

}  // namespace efEffect
