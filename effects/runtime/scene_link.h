// Connects the effect runtime to the scene cores' 3D layers: the layer steps, views and
// draws effects through the engine's effect services, which this installs.
#pragma once

#include "engine/effect_services.h"

namespace quenlow::effects {

// Installs the runtime as the engine's effect services; idempotent.
void InstallSceneLink();
// Removes it when it is the installed one.
void RemoveSceneLink();
// The effect lights live with the effect classes above the runtime: they install
// their per-frame upload here (null removes it), and the link calls it each frame.
using EffectLightStep = void (*)();
void SetEffectLightStep(EffectLightStep step);
// Runs the installed light step (nothing without one): for effects that set a camera
// of their own in the middle of a frame.
void RunEffectLightStep();

}  // namespace quenlow::effects
