// The building blocks the recipes of the effect table share: a changed copy of a
// request, staggering copies by delay, the ring pulse, interface effects, sounds in
// order, element colours, running an effect forward before it is handed back, a fixed
// random pattern that leaves the shared sequence untouched, directions and distances,
// and the camera's look-at place. Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "effects/basic/effect_request.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "olib/xorshift.h"
#include "platform/d3d/math.h"

namespace dispatch {

using Vec3 = platform::d3d::Vector3;

// A request parameter read as a count or kind: truncated; NaN and values out of range
// give 0, which every table treats as its default row.
int32_t ParamInt(float value);

// The request with new parameters (the rest copied).
EffectRequest ChangedCopy(const EffectRequest& request, float param1, float param2);

// Copies start one after another: a piece or an effect waits `delay` seconds.
void Stagger(CBillboard* piece, double delay);
void Stagger(CEffect* effect, double delay);

// Two "circle_11" of size s in the colour, the second 0.08 s later, and one
// "circle_04" of size 2·s in the rim colour, each 0.4 s on layer 5: billboards, or flat
// world quads when `world` is set. All wait `delay` first.
void RingPulse(const Vec3& position, uint32_t colour, float size, bool world, double delay = 0,
               uint32_t rim = 0x64FFFFFF);

// Effects built while it lives join the interface group; the flag is false afterwards
// (not the caller's value, which the caller restores).
class InterfaceEffects {
public:
    InterfaceEffects() { InterfaceEffectFlag = true; }
    ~InterfaceEffects() { InterfaceEffectFlag = false; }
    InterfaceEffects(const InterfaceEffects&) = delete;
    InterfaceEffects& operator=(const InterfaceEffects&) = delete;
};

// Plays each sound at 100 % without delay, in order.
void PlaySounds(std::initializer_list<const char*> names);

// The table's colour for element 1..6, else the neutral one.
uint32_t ElementColour(const uint32_t (&table)[6], uint32_t neutral, int32_t element);

// Runs an effect forward by `steps` frames of 1/60 s; in frame i (from 0) its pre-run
// countdown (the second base value, as a float) is `countdown` − i/60; 0 afterwards.
void PreRun(CEffect& effect, int32_t steps, double countdown);
float PreRunCountdown(const CEffect& effect);

// While it lives the program-wide generator runs a fixed sequence of its own; the
// interrupted sequence goes on afterwards.
class FixedRandomPattern {
public:
    explicit FixedRandomPattern(const xorshift128_state_t& seed);
    ~FixedRandomPattern();
    FixedRandomPattern(const FixedRandomPattern&) = delete;
    FixedRandomPattern& operator=(const FixedRandomPattern&) = delete;

private:
    xorshift128_state_t saved_;
};

// (sin angle, 0, cos angle).
Vec3 Facing(float angle);
// The quarter turn from the position toward the target about the vertical: ±π/2 when
// the x distance is at least the z distance (a tie goes to x), else 0 or π.
float AxisFacing(const Vec3& position, const Vec3& target);
float Distance(const Vec3& from, const Vec3& to);
// The camera's look-at x and y with the request's z lowered by 1.
Vec3 LookAtPlace(const EffectRequest& request);

}  // namespace dispatch
