// The rising-pillar effect of the hit and skill effects, as the flame effects start it.
//
// That effect class lives above the effect folders, so it is reached through this
// hook: the subsystem that owns it installs a function at start-up, tests install a
// recorder. While none is installed a request does nothing. Main thread only.
#pragma once

#include <cstdint>

#include "platform/d3d/math.h"

// (position, scale, colour, factor, sound flag, layer); the effect registers itself.
using UpperEffectFn = void (*)(const platform::d3d::Vector3& position, float scale, uint32_t colour,
                               float factor, bool sound, int32_t layer);
// Null uninstalls.
void SetUpperEffectHook(UpperEffectFn fn);
// Starts the effect through the installed hook.
void NewUpperEffect(const platform::d3d::Vector3& position, float scale, uint32_t colour, float factor,
                    bool sound, int32_t layer);
