/*
 * Small helpers that recipes combine, most of them free of state. Delays work by setting a piece's
 * clock below zero, and PreRun passes its countdown to the running effect through a base value
 * that PreRunCountdown reads back. FixedRandomPattern swaps the shared generator's state for as
 * long as it lives.
 */
#include "effects/dispatch/dispatch_blocks.h"

#include <bit>
#include <cmath>

#include "effects/basic/spawn_recipes.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_sound.h"
#include "olib/float_utils.h"

namespace dispatch {

int32_t ParamInt(float value) {
    return float_to_i32(value);
}

EffectRequest ChangedCopy(const EffectRequest& request, float param1, float param2) {
    EffectRequest copy = request;
    copy.param1 = param1;
    copy.param2 = param2;
    return copy;
}

void Stagger(CBillboard* piece, double delay) {
    // A delay of 0.08 starts the clock at -0.08, so it reaches zero 0.08 s later. Null, from a
    // failed spawn, is ignored.
    if (piece) piece->time = -delay;
}

void Stagger(CEffect* effect, double delay) {
    if (effect) effect->time = -delay;
}

void RingPulse(const Vec3& position, uint32_t colour, float size, bool world, double delay, uint32_t rim) {
    auto spawn = [&](const char* texture, float s, uint32_t c, double wait) {
        if (world)
            Stagger(SpawnPrimitiveMoving(texture, position, 0.4, s, c, nullptr).get(), wait);
        else
            Stagger(SpawnBillboard(texture, position, 0.4, s, c, 5).get(), wait);
    };
    spawn("circle_11", size, colour, delay);
    spawn("circle_11", size, colour, delay + 0.08);
    spawn("circle_04", 2 * size, rim, delay);
}

void PlaySounds(std::initializer_list<const char*> names) {
    for (const char* name : names) PlayEffectSE(name, 100, 0);
}

uint32_t ElementColour(const uint32_t (&table)[6], uint32_t neutral, int32_t element) {
    // The range test comes first and guards the index: element 6 reads table[5], while 0 or 7
    // gives the neutral colour.
    return element >= 1 && element <= 6 ? table[element - 1] : neutral;
}

void PreRun(CEffect& effect, int32_t steps, double countdown) {
    constexpr double kStep = 1.0 / 60;
    // What step i makes starts countdown − i/60 into its life: about the age it has when
    // the run ends.
    for (int32_t i = 0; i < steps; ++i) {
        // The clock moves before Update, which expects `time` to include the step already.
        effect.time += kStep;
        const auto left = static_cast<float>(countdown - i * kStep);
        // The slot holds integers, so the float goes in as its bit pattern and must be read back
        // the same way.
        effect.base_values[1] = std::bit_cast<uint32_t>(left);
        effect.Update(kStep);
    }
    effect.base_values[1] = 0;
}

float PreRunCountdown(const CEffect& effect) {
    return std::bit_cast<float>(effect.base_values[1]);
}

// The state is saved before the body overwrites it, so nested patterns unwind correctly.
FixedRandomPattern::FixedRandomPattern(const xorshift128_state_t& seed) : saved_(xorshift128_state()) {
    xorshift128_state() = seed;
}

FixedRandomPattern::~FixedRandomPattern() {
    xorshift128_state() = saved_;
}

Vec3 Facing(float angle) {
    return {std::sin(angle), 0, std::cos(angle)};
}

float AxisFacing(const Vec3& position, const Vec3& target) {
    const Vec3 d = target - position;
    constexpr float pi = platform::d3d::kPi;
    // An offset of x -3, z 2 gives -π/2; equal positions give π/2.
    if (std::fabs(d.x) >= std::fabs(d.z)) return d.x < 0 ? -pi / 2 : pi / 2;
    return d.z < 0 ? pi : 0.0f;
}

float Distance(const Vec3& from, const Vec3& to) {
    const Vec3 d = to - from;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

Vec3 LookAtPlace(const EffectRequest& request) {
    const EffectCameraRecord camera = EffectDevice().Camera();
    return {camera.at.x, camera.at.y, request.position.z - 1};
}

}  // namespace dispatch
