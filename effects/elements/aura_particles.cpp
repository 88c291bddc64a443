/*
 * Builds short-lived glows and wind rings from billboards, with random variation in size, angle
 * and motion. The coloured ring functions each pick a glow table, AuraRing scatters points on a
 * circle, and SpawnAuraParticle sets up the motion, growth and fade of each glow. SpawnWindSwirl
 * works alone on the same random source.
 */
#include "effects/elements/aura_particles.h"

#include <cmath>

#include "effects/elements/element_pieces.h"

using namespace spawn;
using elements::kTwoPi;
using elements::r;

std::shared_ptr<CBillboard> SpawnAuraParticle(const Vec3& position, float scale, uint32_t start_colour,
                                              uint32_t end_colour, int32_t layer, double life) {
    const float s = (0.8f + 0.2f * r()) * scale;
    BillboardDesc desc = Desc(position, s, s, start_colour);
    desc.rotation = r() * kTwoPi;
    auto p = AddBillboard("ball_02", life, desc, layer);
    if (!p) return nullptr;
    // Each draw has its own statement, which fixes the order of the random numbers. Merging them
    // into one expression could change that order.
    const float a = r() * kTwoPi;
    const float k = 5 * r();
    // Negative, so the sideways acceleration opposes the sideways velocity and bends the outward
    // drift back in.
    const float g = -1.3f - 0.3f * r();
    const float c = std::cos(a), sn = std::sin(a);
    const float rise = (7.5f + 4.5f * r()) * scale;
    const float l = static_cast<float>(life);
    const Vec3 v{k * c * scale, scale, k * sn * scale};
    const Vec3 w{g * k * c * scale, rise, g * k * sn * scale};
    // Dividing by life and by its square keeps the path the same length for any life: a life of 2
    // halves the velocity and quarters the acceleration. Life must not be zero.
    Ballistic(*p, v * (1 / l), w * (1 / (l * l)), EaseLinear);
    SizeTo(*p, 1.6f * s, 1.6f * s, EaseLinear);
    ColourTo(*p, end_colour);
    Fade(*p, 0.2f, 0.6f);
    return p;
}

namespace {

struct AuraParticle {
    uint32_t start, end;
    int32_t layer;
};

// Ten points at random angles on the circle, raised by h; one or two glows at each.
void AuraRing(const Vec3& centre, float radius, float scale, float h, const AuraParticle* glows, int count) {
    for (int i = 0; i < 10; ++i) {
        const float a = r() * kTwoPi;
        const Vec3 point = centre + Vec3{std::cos(a) * radius, h, std::sin(a) * radius};
        // Glows at one point share its position but draw their own drift. The count must not
        // exceed the table's length, which the pointer does not carry.
        for (int j = 0; j < count; ++j)
            SpawnAuraParticle(point, scale, glows[j].start, glows[j].end, glows[j].layer, 1.0);
    }
}

constexpr uint32_t kPulseColours[8] = {0x00000000u, 0xB43232C8u, 0x64C86432u, 0x78643296u,
                                       0x6432C832u, 0x64000000u, 0x64969632u, 0x78C85032u};

}  // namespace

void SpawnRedAuraParticle(const Vec3& centre, float radius, float scale) {
    static constexpr AuraParticle kGlows[] = {{0x3CC85032u, 0, 5}};
    AuraRing(centre, radius, scale, 0, kGlows, 1);
}

void SpawnSmokeAuraParticle(const Vec3& centre, float radius, float scale) {
    static constexpr AuraParticle kGlows[] = {{0x646464C8u, 0x32000000u, 2}, {0x1E6464C8u, 0, 5}};
    AuraRing(centre, radius, scale, 0.6f, kGlows, 2);
}

void SpawnWateryAuraParticle(const Vec3& centre, float radius, float scale) {
    static constexpr AuraParticle kGlows[] = {{0x506464C8u, 0, 5}};
    AuraRing(centre, radius, scale, 0, kGlows, 1);
}

void SpawnBlueAuraParticle(const Vec3& centre, float radius, float scale) {
    static constexpr AuraParticle kGlows[] = {{0x643232C8u, 0x32000000u, 2}, {0x1E3232C8u, 0, 5}};
    AuraRing(centre, radius, scale, 0.6f, kGlows, 2);
}

void SpawnPulseAuraParticle(const Vec3& centre, int32_t colour_index, float radius, float scale) {
    // The index comes straight from a request's parameter: outside the table is nothing.
    if (colour_index < 0 || colour_index > 7) return;
    const uint32_t colour = kPulseColours[colour_index];
    // Index 5 holds 0x64000000 and goes to layer 2; the other colours go to layer 5.
    const AuraParticle glow{colour, 0, colour == 0x64000000u ? 2 : 5};
    AuraRing(centre, radius, scale, 0, &glow, 1);
}

std::shared_ptr<CPrimitive> SpawnWindSwirl(const Vec3& position, uint32_t colour, double life,
                                           float start_size, float end_size, int32_t layer) {
    BillboardDesc desc = Desc(position, start_size, start_size, colour);
    desc.rotation = r() * kTwoPi;
    auto p = AddPrimitive("wind_00", life, desc, layer, true, Vec3{0, 1, 0});
    if (!p) return nullptr;
    SizeTo(*p, end_size, end_size, EaseSqrt);
    const float turn = 0.5f + 0.5f * r();
    // The low bit picks the direction and the draw the speed: a draw of 0.5 gives 0.75 or -0.75.
    const float speed = (elements::LowBit() ? 1.0f : -1.0f) * turn;
    p->SetChannel(CBillboard::kRotation, TweenScalarVelocity, EaseLinear, &speed, nullptr);
    Fade(*p, 0.2f, 0.6f);
    return p;
}
