/*
 * Registers the field's shader programs and hands over the callbacks for its settings and for
 * placing field models.
 */
#include "app/field_link.h"

#include "app/frame.h"
#include "app/settings.h"
#include "effects/elements/special_fire.h"
#include "field/field_settings.h"
#include "field/normal_map_program.h"
#include "field/shadow_map.h"
#include "puppet/field_model_install.h"

namespace quenlow::app {

void InstallFieldServices() {
    field::RegisterNormalMapProgram();
    field::RegisterShadowMapProgram();
    field::SetFieldSettingsSource([] {
        field::field_settings_t s;
        s.shadow_enable = settings::ShadowEnable;
        s.glare_enable = settings::GlareEnable;
        s.bump_enable = settings::BumpEnable;
        s.reflect_level = settings::ReflectLevel;
        s.field_reduce = settings::FieldReduce;
        s.char_reduce = settings::CharReduce;
        // These two are computed, not copied: each is false when graphic::shader_switch is off,
        // g_d3d_app is null or its caps report a shader version below 2.0, even with ShaderEnable
        // set.
        s.pixel_shaders = PixelShadersUsable();
        s.vertex_shaders = VertexShadersUsable();
        return s;
    });
    // Meshes of the puppets and effects load as field maps and draw with the field.
    ::puppet::install_field_model_service();
    SetFieldMapPlacement(&::puppet::place_field_map);
}

}  // namespace quenlow::app
