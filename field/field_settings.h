// The settings the field passes read, and what the device can do for them.
//
// The shell owns the settings ("ShaderEnable", "ShadowEnable", "GlareEnable",
// "BumpEnable", "ReflectLevel", "FieldReduce", "CharReduce") and installs a source at start-up;
// without one the built-in defaults hold and shader use follows the device's
// capabilities. Tests install their own. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace quenlow::field {

struct field_settings_t {
    int32_t shadow_enable = 1;
    int32_t glare_enable = 1;
    int32_t bump_enable = 1;
    int32_t reflect_level = 1;    // 0: no reflection and no refraction
    int32_t field_reduce = 0;     // render targets and normal maps at 1 / 2^n
    int32_t char_reduce = 0;      // sprites of the field's characters at 1 / 2^n
    bool pixel_shaders = false;   // "ShaderEnable", shader support and version 2.0
    bool vertex_shaders = false;  // the same for vertex shaders
};

using field_settings_source_t = std::function<field_settings_t()>;

// Installs (or with an empty function removes) the source.
void SetFieldSettingsSource(field_settings_source_t source);
// The settings of the moment.
field_settings_t FieldSettings();
// The defaults, with shader use from the device's capabilities.
field_settings_t DefaultFieldSettings();
// True when the depth-stencil format of the device has a stencil.
bool DepthHasStencil();
// 2^"FieldReduce", at least 1 (a reduction level outside 0..8 counts as 0).
uint32_t FieldReduceDivisor(const field_settings_t& settings);
// 2^"CharReduce", at least 1 (a level outside 0..8 counts as 0).
uint32_t CharReduceDivisor(const field_settings_t& settings);

}  // namespace quenlow::field
