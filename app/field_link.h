// The shell's part in the 3D field scenes: the field's shader programs, the
// field-model service of the puppets and effects with the placement of their
// models, and the settings the field passes read ("ShaderEnable" through the shader predicates,
// "ShadowEnable", "GlareEnable", "BumpEnable", "ReflectLevel", "FieldReduce"),
// installed at start-up. The settings are read at every field drawing, so a
// change in the settings dialog takes effect on the next frame.
#pragma once

namespace quenlow::app {

void InstallFieldServices();

}  // namespace quenlow::app
