// What the files of the effect table share: installing one recipe under every number
// of a shared row. Rows whose recipe builds nothing for the caller may return void.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>

#include "effects/dispatch/effect_dispatch.h"

namespace dispatch {

template <class F>
void PutRow(std::initializer_list<int32_t> ids, F row) {
    EffectRecipe recipe;
    if constexpr (std::is_void_v<std::invoke_result_t<F, const EffectRequest&>>) {
        recipe = [row](const EffectRequest& r) -> std::shared_ptr<CEffect> {
            row(r);
            return nullptr;
        };
    } else {
        recipe = [row](const EffectRequest& r) -> std::shared_ptr<CEffect> { return row(r); };
    }
    for (const int32_t id : ids) SetEffectRecipe(id, recipe);
}

// The rows of numbers 1 to 120 (and the later numbers that share them).
void InstallRowsFrom1();

}  // namespace dispatch
