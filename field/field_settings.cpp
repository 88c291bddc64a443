/*
 * Supplies the field settings from an installed source or, without one, from defaults based on the
 * device's shader versions, and derives the reduction divisors and the stencil test from settings
 * and device state.
 */
#include "field/field_settings.h"

#include "graphics/d3d_app.h"

namespace quenlow::field {

namespace field_settings_local {

field_settings_source_t& source() {
    static field_settings_source_t s;
    return s;
}

}  // namespace field_settings_local

void SetFieldSettingsSource(field_settings_source_t source) {
    field_settings_local::source() = std::move(source);
}

field_settings_t DefaultFieldSettings() {
    field_settings_t s;
    if (g_d3d_app) {
        s.pixel_shaders = g_d3d_app->caps.pixel_shader_version >= d3d::PixelShaderVersion(2, 0);
        s.vertex_shaders = g_d3d_app->caps.vertex_shader_version >= d3d::VertexShaderVersion(2, 0);
    }
    return s;
}

field_settings_t FieldSettings() {
    // The source is asked again on every call, so its answers may change between calls; installing
    // an empty one restores the defaults.
    const auto& s = field_settings_local::source();
    return s ? s() : DefaultFieldSettings();
}

bool DepthHasStencil() {
    if (!g_d3d_app || !g_d3d_app->present.enable_auto_depth_stencil) return false;
    const d3d::Format f = g_d3d_app->present.auto_depth_stencil_format;
    return f == d3d::Format::D15S1 || f == d3d::Format::D24S8 || f == d3d::Format::D24X4S4;
}

uint32_t FieldReduceDivisor(const field_settings_t& settings) {
    const int32_t r = settings.field_reduce;
    // The setting is a power of two: 3 gives 8, while 0, negatives and 9 give 1, meaning no
    // reduction.
    return r > 0 && r <= 8 ? 1u << r : 1u;
}

uint32_t CharReduceDivisor(const field_settings_t& settings) {
    field_settings_t as_field;
    as_field.field_reduce = settings.char_reduce;
    return FieldReduceDivisor(as_field);
}

}  // namespace quenlow::field
