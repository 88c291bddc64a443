/*
 * Builds short-lived pieces and gives each its size, motion and fade before letting go of it.
 * SpawnImpactBurst is the composite: after its column and ring it either calls SpawnDebrisBurst
 * and starts an emitter, or throws sparks of its own. A piece that could not be made is skipped
 * and the rest go on, without the return value telling. In the loops the random numbers are drawn
 * before the null test, so a failed piece does not shift the later draws.
 */
#include "effects/elements/sparkle_recipes.h"

#include <algorithm>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/elements/element_pieces.h"
#include "effects/runtime/billboard_variants.h"

using namespace spawn;
using elements::kTwoPi;
using elements::r;

void SpawnHealSparkle(const Vec3& position, uint32_t colour, double life, float size, float rotation,
                      double delay) {
    BillboardDesc cross = Desc(position, 0, 0, colour);
    cross.rotation = rotation;
    if (auto p = AddBillboard("cross_01", life, cross, 5)) {
        SizeTo(*p, size, size, EaseSineArch);
        Fade(*p, 0.1f, 0.6f);
        p->depth_test = false;
        p->time = -delay;
    }
    // A third of the cross's alpha, rounded down: 0xC8 (200) gives 66.
    const uint32_t halo_colour = WithAlpha(colour, (colour >> 24) / 3);
    if (auto p = AddBillboard("circle_01", life, Desc(position, 0.3f * size, 0.3f * size, halo_colour), 5)) {
        SizeTo(*p, 0.4f * size, 0.4f * size, EaseSineArch);
        Fade(*p, 0.1f, 0.6f);
        p->depth_test = false;
        p->time = -delay;
    }
}

bool SpawnExplosionSprite(const Vec3& position, bool depth_test, double life, float size, double start_time) {
    SpriteSheet sheet;
    sheet.end_mode = SpriteSheet::kHoldLast;
    // Sixteen frames share the life evenly: 0.64 s shows each for 0.04 s.
    sheet.duration = life;
    sheet.cell_width = sheet.cell_height = 0.25f;
    sheet.columns = sheet.rows = 4;
    sheet.frames = 16;
    sheet.first_frame = 0;
    sheet.ease = EaseLinear;
    struct Sprite {
        int32_t layer;
        float in_end, out_start;
    };
    // The layer 5 copy is at full strength at once and fades from half its life; the layer 2 copy
    // fades in over the first fifth and holds until 0.7.
    for (const Sprite& s : {Sprite{2, 0.2f, 0.7f}, Sprite{5, 0.0f, 0.5f}}) {
        auto p = AddPiece("explo_16", std::make_shared<CBBSprite>(
                                          life, Desc(position, size, size, 0xA0FFFFFFu), s.layer, sheet));
        if (!p) continue;
        Fade(*p, s.in_end, s.out_start);
        p->depth_test = depth_test;
        // Taken as it is, so a caller passes a negative value to delay. The other recipes here
        // take a positive delay and negate it.
        p->time = start_time;
    }
    return true;
}

bool SpawnDebrisBurst(const char* texture, const Vec3& position, float radius, float lift, float piece_size,
                      uint32_t colour, int32_t layer, int32_t count, bool depth_test, double delay) {
    for (int32_t i = 0; i < count; ++i) {
        const Vec3 direction = RandomUnitDirection();
        // Between 0.2 and 1 times the radius. No piece starts at the centre, where its offset,
        // which also gives its outward speed, would be zero.
        const float d = radius * (1 - 0.8f * r());
        const Vec3 offset = direction * d;
        const float s = 0.3f * piece_size + 1.2f * piece_size * r();
        const float rotation = r() * kTwoPi;
        const float scaled = (0.7f + 0.6f * r()) * static_cast<float>(colour >> 24);
        // The factor reaches 1.3, so an alpha of 200 can come to 260, more than the alpha byte
        // holds.
        const uint32_t alpha = std::min<uint32_t>(255, static_cast<uint32_t>(scaled));
        const double life = 0.8 + 0.4 * EffectRandomUnit();
        BillboardDesc desc = Desc(position + offset, s, s, WithAlpha(colour, alpha));
        desc.rotation = rotation;
        auto p = AddBillboard(texture, life, desc, layer);
        const float k = 1 + r();
        const float up = offset.y + (1 + r()) * lift;
        if (!p) continue;
        // Speed follows the offset, so pieces fly away from the centre and the outer ones fastest.
        // Gravity is tied to `lift`: a higher throw is also pulled down harder.
        Ballistic(*p, Vec3{offset.x * k, up, offset.z * k}, Vec3{0, -2 * lift, 0}, EaseLinear);
        Fade(*p, 0.0f, 0.7f);
        p->depth_test = depth_test;
        p->time = -delay;
    }
    return true;
}

bool SpawnImpactBurst(const Vec3& position, bool heavy, double life, float size, float height,
                      bool depth_test) {
    BillboardDesc column = Desc(position, 2 * size, 0, 0x64C86432u);
    column.pivot[1] = 1;
    if (auto p = AddBillboard("ball_05", life, column, 5)) {
        // The column narrows to nothing while it climbs to `height`.
        SizeTo(*p, 0, height, EaseRoot4);
        Fade(*p, 0.0f, 0.7f);
        p->depth_test = depth_test;
    }
    if (auto ring = SpawnPrimitive("circle_02", position, 2 * life, 1.7f * size, 0xFFC89664u, 5))
        ring->depth_test = depth_test;
    // Heavy impacts throw two lots of eight stones and return here, so they get neither the sparks
    // nor the second ring.
    if (heavy) {
        for (int i = 0; i < 2; ++i)
            SpawnDebrisBurst("stone_01", position, size, 2.5f * height, 0.1f * size, 0xFFC86432u, 2, 8,
                             depth_test, 0);
        NewEffect<efEffect::CExplode>(position, 3 * size, false, 0x00C85032u, -1, depth_test, 1.0,
                                      0.6f * size, 1.3f * size);
        return true;
    }
    const float h = height / 18;
    for (int i = 0; i < 8; ++i) {
        const float s = (0.1f + 0.4f * r()) * size;
        // 140 to 254, which fits the top byte after the shift.
        const uint32_t alpha = 140 + xorshift128_next() % 115;
        const double life_i = 0.8 + 0.4 * EffectRandomUnit();
        auto p = AddBillboard("ball_02", life_i, Desc(position, s, s, (alpha << 24) | 0xC86432u), 5);
        const Vec3 d = RandomUnitDirection();
        const float k = 5 - 4 * r();
        const float m = (1 + r()) * h;
        // Here gravity is fixed at 30, so a larger `height` means longer flights. A height of 18
        // gives h = 1, and a level direction with a draw of 0.5 rises at 30.
        const float rise = k * d.y + (20 + 20 * r()) * h;
        if (!p) continue;
        Ballistic(*p, Vec3{k * d.x * m, rise, k * d.z * m}, Vec3{0, -30, 0}, EaseLinear);
        Fade(*p, 0.0f, 0.7f);
        p->depth_test = depth_test;
    }
    if (auto ring = SpawnPrimitive("circle_10", position, 0.7, 2.2f * size, 0x64C89664u, 5))
        ring->depth_test = depth_test;
    return true;
}
