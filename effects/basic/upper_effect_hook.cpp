/*
 * Keeps one plain function pointer and passes each request through it unchanged; while it is null,
 * requests are dropped.
 */
#include "effects/basic/upper_effect_hook.h"

namespace {
UpperEffectFn g_upper = nullptr;
}  // namespace

void SetUpperEffectHook(UpperEffectFn fn) {
    g_upper = fn;
}

void NewUpperEffect(const platform::d3d::Vector3& position, float scale, uint32_t colour, float factor,
                    bool sound, int32_t layer) {
    if (g_upper) g_upper(position, scale, colour, factor, sound, layer);
}
