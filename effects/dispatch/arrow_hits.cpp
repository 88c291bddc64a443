/*
 * Forwards the arrows' hit callbacks to the effect-classes service.
 */
#include "effects/dispatch/arrow_hits.h"

#include "effects/dispatch/effect_classes_service.h"
#include "effects/thunder/arrows.h"

namespace quenlow::effects {

void InstallArrowHits() {
    ArrowHitHooks hooks;
    hooks.slash_hit = [](const platform::d3d::Vector3& position, float size, float slash_angle, float facing,
                         float length, float lightning, bool ring, int32_t kind, double delay, bool sound) {
        // The service is looked up at each hit, so one set or cleared later takes effect without
        // installing the hooks again.
        EffectClasses().SpawnSlashHit(position, size, slash_angle, facing, length, lightning, ring, kind,
                                      delay, sound);
    };
    hooks.rotate_hit = [](const platform::d3d::Vector3& position, float size, uint32_t colour, double life) {
        // The returned handle is dropped; the arrows get nothing back.
        EffectClasses().NewCRotateHit(position, size, colour, life);
    };
    SetArrowHitHooks(&hooks);
}

}  // namespace quenlow::effects
