/*
 * Composes hit bursts from shared pieces: rings, sprays, sparks, beams, cylinders and sounds. Most
 * recipes spawn everything at the call and stagger it with delays, while CReppa holds its burst
 * back until its first update. SpawnPowerBurstBig puts its own layer down and then runs
 * SpawnPowerBurst in the big form. Sizes scale with the size or power passed in, but the cells of
 * the cross keep a fixed spacing.
 */
#include "effects/classes/power_bursts.h"

#include "effects/basic/explode_emitters.h"
#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/impact_hits.h"
#include "effects/classes/knife_skills.h"
#include "effects/classes/slash_skills.h"
#include "effects/runtime/effect_sound.h"

namespace effect_classes::power_bursts_local {

// `count` billboards at P, each `step` seconds after the one before.
void StaggeredRings(const char* texture, const Vec3& p, double life, float size, uint32_t colour,
                    int32_t count, double step) {
    // The first ring has no delay: three rings with a step of 0.05 start at 0, 0.05 and 0.1 s. A
    // ring that could not be made is skipped and the others keep their times.
    for (int32_t i = 0; i < count; ++i)
        if (auto ring = SpawnBillboard(texture, p, life, size, colour, 5)) Delay(*ring, step * i);
}

// Gathering streaks of the power bursts (emitting 0.15 s, every 0.005 s).
void Gather(const Vec3& p, uint32_t colour, float height) {
    // Emitting every 0.005 s for 0.15 s comes to about thirty streaks. The long decimals are the
    // single-precision values of these two numbers, widened to double.
    NewEffect<efEffect::CConcentrate>(p, colour, 5, 0.15000000596046448, 0.004999999888241291, height, 0.2f);
}

}  // namespace effect_classes::power_bursts_local

namespace efEffect {

namespace ec = effect_classes;
namespace pbl = effect_classes::power_bursts_local;

CReppa::CReppa(const ec::Vec3& p, float s, double delay)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd), position(p), size(s) {
    // The wait lies wholly in this negative start time; Update does not test the time itself.
    time = -delay;
}

bool CReppa::Update(double) {
    const ec::Vec3& p = position;
    const float s = size;
    pbl::StaggeredRings("circle_11", p, 0.4, 2.2f * s, 0x50644BC8u, 3, 0.05);
    pbl::StaggeredRings("circle_04", p, 0.4, 2.6f * s, 0x50FFFFFFu, 2, 0.08);
    // The sounds are started here and not in the constructor, so that they wait for the delay
    // together with the picture.
    ec::PlayEach({"ef933", "ef044", "ef703", "sb020"});
    SpawnBallSpray(p, 0xC8C86432u, s, 0);
    pbl::StaggeredRings("circle_30", p, 0.3, 1.6f * s, 0x64C86496u, 3, 0.05);
    SpawnHitSparks(p, 0x646464C8u, 1.4f * s, 24, 1.0f, 1.2, 0);
    ec::SpawnMoteCloud(p, s, 0xC86464C8u);
    // The burst must end after this one update, since each further one would spawn it all again.
    return false;
}

}  // namespace efEffect

namespace effect_classes {

namespace pbl = power_bursts_local;

void SpawnPowerBurst(const Vec3& p, bool big, float s, bool upright) {
    // The big form doubles the rings, clouds and beams: 6, 2 and 6 instead of 3, 1 and 3. The
    // twins share place and delay and lie exactly on each other, which is why the big rings and
    // beams use a lower alpha, 0x4B for 0x64 and 0x5A for 0x78.
    const int32_t m = big ? 2 : 1;
    pbl::StaggeredRings("circle_04", p, 0.4, 5.2f * s, 0x50FFFFFFu, 2, 0.08);
    pbl::Gather(p, 0x78C85032u, 7 * s);
    SpawnBallSpray(p, 0xC8C86432u, s, 0);
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < m; ++j)
            if (auto ring = SpawnBillboard("circle_30", p, 0.3, 1.6f * s, big ? 0x4BC86496u : 0x64C86496u, 5))
                Delay(*ring, 0.05 * i);
    for (int32_t j = 0; j < m; ++j) SpawnMoteCloud(p, s, 0xC8C85032u);
    // Thin rays that shoot out both ways from P while they narrow.
    const float reach = big ? 10 * s : 7.5f * s;
    // The width follows the reach: with s = 2 a big ray is 20 long and starts 1 wide, a small one
    // 15 long and 0.75 wide.
    const float w = reach / 20;
    const uint32_t colour = big ? 0x5AC85032u : 0x78C85032u;
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < m; ++j) {
            // The long side starts at 0 and the short side at w, and SizeTo swaps the roles, so a
            // ray has no area at either end of its life. `upright` decides whether height or width
            // is the long side.
            BillboardDesc desc = upright ? spawn::Desc(p, w, 0, colour) : spawn::Desc(p, 0, w, colour);
            desc.rotation = -0.1f;
            auto beam = spawn::AddBillboard("ball_03", 0.2, desc, 5);
            if (!beam) continue;
            if (upright)
                spawn::SizeTo(*beam, 0, reach, EaseLinear);
            else
                spawn::SizeTo(*beam, reach, 0, EaseLinear);
            spawn::Fade(*beam, 0.1f, 0.7f);
            beam->depth_test = false;
            // The volleys start at 0.04, 0.08 and 0.12 s, so even the first comes just after the
            // rings.
            Delay(*beam, 0.04 * (i + 1));
        }
    PlayEach({"ef909", "ef933", "ef044", "ef703", "sb022"});
}

void SpawnPowerBurstBig(const Vec3& p, float s, bool upright) {
    // The default must be set before anything is scaled and before s is passed on, because
    // SpawnPowerBurst has none and would make everything zero-sized.
    if (s == 0) s = 7;
    pbl::StaggeredRings("circle_04", p, 0.4, 3.8f * s, 0x50FF6446u, 2, 0.08);
    pbl::Gather(p, 0x78FFFFFFu, 9 * s);
    SpawnHitSparksFlat(p, 0xF0502814u, 1.5f * s, 16, 0.7f, 0.8, 0);
    SpawnHitSparksFlat(p, 0xF0502814u, 2.1f * s, 16, 0.7f, 0.8, 0);
    SpawnPowerBurst(p, true, s, upright);
}

void SpawnCrossBursts(const Vec3& p, float s) {
    struct Cell {
        float x, z;
        double delay;
    };
    // Cells in steps of 5 units, nearest first: four at distance 5 at once, four diagonals at
    // about 7.1 after 0.1 s and four at 10 after 0.2 s, so the cross spreads outwards. The centre
    // has no cell.
    static constexpr Cell kCells[12] = {{1, 0, 0},    {-1, 0, 0},   {0, 1, 0},   {0, -1, 0},
                                        {1, -1, 0.1}, {-1, 1, 0.1}, {1, 1, 0.1}, {-1, -1, 0.1},
                                        {2, 0, 0.2},  {-2, 0, 0.2}, {0, 2, 0.2}, {0, -2, 0.2}};
    for (const Cell& cell : kCells) {
        const Vec3 q = p + Vec3{5 * cell.x, 0, 5 * cell.z};
        SpawnHitBurst(q, 0xA0C85032u, s, 3.92699099f, 0xDCC85032u, 1.2f, true, cell.delay);
        SpawnBallBurst3D(q, 0x8CC86432u, 0.15f, 1.1f * s, 8, 0.6, cell.delay);
        SpawnRingFlash(q, 0xDCC85032u, s, 1, 1.0f, cell.delay);
    }
    // Played once, outside the loop, so the twelve bursts do not stack twelve copies of each
    // sound.
    PlayEach({"ef044", "sb001", "sb022", "ef703"});
}

void SpawnSpinBurst(const Vec3& p, float h, float s) {
    // Only the streaks and rings sit at the raised point q, with the waves 0.1 above it; the
    // cylinders and swirls stay at p.
    const Vec3 q = p + Vec3{0, h, 0};
    pbl::Gather(q, 0x78FFFFFFu, 6 * s);
    pbl::Gather(q, 0x78C86432u, 6 * s);
    for (int32_t i = 0; i < 3; ++i)
        if (auto ring = SpawnPrimitiveMoving("circle_11", q, 0.4, 3.75f * s, 0x64C86432u, nullptr))
            Delay(*ring, 0.08 * i);
    for (int32_t i = 0; i < 2; ++i)
        if (auto ring = SpawnPrimitiveMoving("circle_04", q, 0.4, 7.5f * s, 0x64FFFFFFu, nullptr))
            Delay(*ring, 0.08 * i);
    for (int32_t i = 0; i < 3; ++i)
        if (auto wave =
                SpawnWaveCylinder(p + Vec3{0, h + 0.1f, 0}, 0x64DC4B4Bu, 0x64964B64u, 8 * s / 3, 0.3f, 0.5))
            wave->time = -0.05 * i;
    SpawnSpinningCylinders(p, 0xC8C83232u, s, 1.2f * s);
    // Static, so the pointer given to SpawnWindQuad stays valid after this function returns.
    static const Vec3 kUp{0, 1, 0};
    for (int32_t k = 0; k < 10; ++k) {
        // Each random value that sets the look is drawn in its own statement. Drawn inside the
        // call's arguments, their order would be left to the compiler and the same seed could give
        // another picture.
        const uint32_t g = xorshift128_next();
        const double life = 0.35 + 0.15 * R01();
        const float z = (U(0, 1) * 0.900000036f + 0.8f) * s;
        const float rho = U(0, kTwoPi);
        // The alpha lies between 100 and 149 and is moved into the top byte over white: g = 123
        // gives 123, so the colour is 0x7BFFFFFF.
        if (auto swirl = SpawnWindQuad(rho, (100 + g % 50) * 0x1000000u + 0xFFFFFFu, &kUp, life, p, 1, z))
            Delay(*swirl, 0.025 * k);
    }
    PlayEach({"ef044", "ef061", "ef703", "ef908", "ef933"});
}

void SpawnRotateHitSquare(const Vec3& p, float power) {
    SpawnKnifeFlurryHit(p, 0xDCC85032u, 0.6f * power, kPi / 2);
    // Neighbouring glow rings are 5u, half the power, apart: a power of 10 puts the nine at -5, 0
    // and 5 on each axis. Their rows start 0.18, 0.2 and 0.22 s in, around the rotate hit and the
    // sounds at 0.2 s.
    const float u = power / 10;
    for (int32_t a = -1; a <= 1; ++a)
        for (int32_t b = -1; b <= 1; ++b)
            SpawnGlowRings(p + Vec3{5.0f * b * u, 0, 5.0f * a * u}, false, 0.4f * power, 0.8f * power, 0.3,
                           -0.2 - 0.02 * a);
    NewEffect<efEffect::CRotateHit>(p, 0xF0C83232u, 0.3, 1.2f * power)->time = -0.2;
    PlayEach({"ef060", "ef061", "ef073", "ef810"}, 0.2);
}

}  // namespace effect_classes
