// Effect sounds.
//
// Effects play their sound effects through `PlayEffectSE` by name, with a volume in
// percent and an optional delay. The volume is scaled by the user's SE level and by
// the SE volume of the effect being updated, so a quiet effect makes quiet children;
// a delayed sound waits on the effect list as a `CSoundEffect` in its run group; and
// the same name does not start twice within 0.05 s. Sounds go out through an
// `IEffectSoundSink`: the sound layer's one-shot play, or a recording sink in tests.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "effects/runtime/effect.h"

class DSSound;

class IEffectSoundSink {
public:
    virtual ~IEffectSoundSink() = default;
    // Plays a file once at an attenuation (hundredths of a decibel, 0 full).
    virtual int32_t PlayOneShot(const char* path, int32_t attenuation, uint32_t flags) = 0;
};
// The installed sink, else the sound layer's.
IEffectSoundSink& EffectSoundSink();
void SetEffectSoundSink(IEffectSoundSink* sink);  // null: the sound layer's
// The game's start-up installs the sound layer's one-shot play.
void InstallSoundLayerEffectSink();

// Plays now (delay ≤ 0) or queues a delayed sound. 1 when queued or dropped, else the play's result.
int32_t PlayEffectSE(const char* name, int32_t percent, double delay);
// False when the name started within the last 0.05 s of frame time; else blocks it and true.
bool EffectSERepeatGuard_Check(const std::string& name);

class CSoundEffect : public CEffect {
public:
    CSoundEffect(std::string name, int32_t percent, double delay);
    bool Update(double dt) override;

    bool se = true;
    std::string name;
    int32_t percent = 100;
};

// A sound whose volume an effect fades in and out over a duration.
struct EffectSoundTask {
    std::shared_ptr<DSSound> sound;
    double duration = 0, elapsed = 0;
    int32_t target = 0, current = 0, start = 0, end = 0;
    double fade_in = 0, fade_out_start = 0;
    // False when the task has run its time.
    bool Step(double dt);
};

// Inside the runtime: ageing the guard and stepping the tasks (frame time ≠ 0), and
// emptying both at DestroyAll.
void EffectSoundFrame(double dt);
void EffectSoundReset();
