/*
 * Keeps the one installed service and falls back to a do-nothing one.
 */
#include "effects/dispatch/effect_classes_service.h"

#include "effects/dispatch/null_effect_classes.h"

namespace {

NullEffectClasses g_null;
// Not owned: nothing here deletes it.
EffectClassesService* g_service = nullptr;

}  // namespace

EffectClassesService& EffectClasses() {
    return g_service ? *g_service : g_null;
}

void SetEffectClasses(EffectClassesService* service) {
    g_service = service;
}
