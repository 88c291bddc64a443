// "transition": the rule-image wipe of a scene layer, our GLSL 1.20 program registered
// as the effect of that shader file name. Its technique "universal" reads the layer's
// picture at stage 0 and the rule image at stage 1 (second coordinate set); the
// vertex alpha is how far the wipe has come, the float "Smooth" how wide its soft
// edge is (0 to 1 of the rule's range). The rule's brightest values show first.
// Installed at start-up.
#pragma once

#include "platform/d3d/glsl_effect.h"

namespace quenlow::scenario {

const platform::d3d::GlslProgram& TransitionProgram();
// Registers the program for "transition.fx" and "transition.fxo".
void RegisterTransitionProgram();

}  // namespace quenlow::scenario
