// Starting effects by number.
//
// The battle screens, their actors and the puppets' effect parts ask for an effect by
// its number 1..711: they fill an `EffectRequest` and call `PlayEffect`, or one of the
// two wrappers for the common cases. The dispatcher runs the number's recipe, which
// builds effect objects, scatters billboards and plays sounds. For the returning
// numbers it hands back the recipe's main object as an owning handle: the caller keeps
// it to move, rescale and fade it, registers it when it is not registered yet, and
// unregisters it when it lets go; a handle the caller drops frees an object that was
// never registered. For every other number the result is null. Numbers outside 1..711,
// 106, 108, 109 and a number of the table whose recipe is missing show nothing.
//
// Callers that want interface effects set `InterfaceEffectFlag` around the call and
// restore their own value afterwards: some recipes clear it.
//
// The recipes sit in one dense table of 711 entries that the effect tables fill at
// start-up (`SetEffectRecipe`). Main thread only; the dispatcher keeps no state
// between calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "effects/basic/effect_request.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

inline constexpr int32_t kEffectNumberCount = 711;

// What a number shows; returns its main object, or null.
using EffectRecipe = std::function<std::shared_ptr<CEffect>(const EffectRequest&)>;

// ---- the table ------------------------------------------------------------------------
// Installs the recipe of a number; false (nothing installed) for numbers outside
// 1..711 and for 106, 108 and 109, which have none. An empty recipe removes one.
bool SetEffectRecipe(int32_t id, EffectRecipe recipe);
bool HasEffectRecipe(int32_t id);
void ClearEffectRecipes();
// The numbers whose main object comes back to the caller.
bool IsReturningEffectNumber(int32_t id);

// ---- starting effects ---------------------------------------------------------------------
std::shared_ptr<CEffect> PlayEffect(const EffectRequest& request);
// Start time 0, no rotation, element 0, parameters 0; a null target is the zero vector.
std::shared_ptr<CEffect> PlayEffectToward(int32_t id, const platform::d3d::Vector3& position,
                                          const platform::d3d::Vector3* target, float power);
// As PlayEffectToward with no target and power 1.
std::shared_ptr<CEffect> PlayEffectAt(int32_t id, const platform::d3d::Vector3& position);
