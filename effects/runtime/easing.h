// Easing curves and animation channels.
//
// A channel animates one value of a piece (position, size, colour ...): a channel
// function computes the current value from the start value, the piece's time and
// life and two parameters, shaped by an easing curve. Recipes pick plain function
// references from this library; nothing is looked up by name. A channel function
// returning false ends the channel, which matters only while a piece lingers past
// its life. Below, u = time / life.
#pragma once

#include <cstdint>

// t (usually 0..1) -> value.
using EaseFn = float (*)(double t);

// (output, start, time, life, easing, parameter A, parameter B) -> keep running. The
// values are arrays of 1 to 4 floats, by the channel's value type.
using ChannelFn = bool (*)(float* out, const float* start, double time, double life, EaseFn ease,
                           const float* a, const float* b);

// ---- easing curves ------------------------------------------------------------------
float EaseLinear(double t);
float EaseSineArch(double t);
float EaseSineArchAbs(double t);
float EaseSineBounce2(double t);
float EaseSineBounce4(double t);
float EaseSqrt(double t);
float EaseRoot4(double t);
float EaseRoot8(double t);
float EaseRoot16(double t);
float EaseSquare(double t);
float EaseCube(double t);
// Always 1: a channel with it stands at its target from the start.
float EaseOne(double t);
// √(4t) below 0.25, then 1: the whole way in the first quarter of the life.
float EaseSqrtFirstQuarter(double t);
// 0 when the next draw of the program-wide generator is odd, else t.
float EaseRandomFlicker(double t);

// ---- channel functions ----------------------------------------------------------------
// Does nothing and keeps running: every new channel's function.
bool TweenNone(float* out, const float* start, double time, double life, EaseFn ease, const float* a,
               const float* b);
bool TweenScalarLerp(float*, const float*, double, double, EaseFn, const float*, const float*);
bool TweenScalarVelocity(float*, const float*, double, double, EaseFn, const float*, const float*);
bool TweenScalarFadeInOut(float*, const float*, double, double, EaseFn, const float*, const float*);
bool TweenVec2Lerp(float*, const float*, double, double, EaseFn, const float*, const float*);
bool TweenVec3Lerp(float*, const float*, double, double, EaseFn, const float*, const float*);
bool TweenVec3Velocity(float*, const float*, double, double, EaseFn, const float*, const float*);
bool TweenVec3Ballistic(float*, const float*, double, double, EaseFn, const float*, const float*);
bool TweenVec4Lerp(float*, const float*, double, double, EaseFn, const float*, const float*);
bool TweenVec4Velocity(float*, const float*, double, double, EaseFn, const float*, const float*);
bool TweenOrbit(float*, const float*, double, double, EaseFn, const float*, const float*);
bool TweenVec3LerpSpin(float*, const float*, double, double, EaseFn, const float*, const float*);
// Returns output y > 0: a lingering piece ends when it reaches the ground.
bool TweenVec3ArcPath(float*, const float*, double, double, EaseFn, const float*, const float*);
bool TweenVec3DoubleHop(float*, const float*, double, double, EaseFn, const float*, const float*);
bool TweenVec2PopWobble(float*, const float*, double, double, EaseFn, const float*, const float*);

// A channel: function, easing curve and two parameters of up to 4 floats.
struct BillboardChannel {
    ChannelFn function = TweenNone;
    EaseFn ease = EaseLinear;
    float a[4] = {0, 0, 0, 0};
    float b[4] = {0, 0, 0, 0};
    bool is_set() const { return function != TweenNone; }
};

// Runs a scalar channel kept by an effect of its own (the screen fade does).
bool RunScalarChannel(const BillboardChannel& channel, float* out, const float* start, double time,
                      double life);

// a when a = b; otherwise a uniform value in [min, max) from two 32-bit draws of the
// program-wide generator (53 random bits).
double EffectRandomRange(double a, double b);
