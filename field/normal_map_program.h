// "NormalMap": the field material shader, our GLSL 1.20 program registered as the
// effect of that shader file name. Its eight techniques are those of
// `field_technique_t`; the parameters are the ones `SetFieldShaderParameters` sets
// ("LightObj" and "Material" as uniform arrays). Installed at start-up.
#pragma once

#include "platform/d3d/glsl_effect.h"

namespace quenlow::field {

const platform::d3d::GlslProgram& NormalMapProgram();
// Registers the program for "NormalMap.fx" and "NormalMap.fxo".
void RegisterNormalMapProgram();

}  // namespace quenlow::field
