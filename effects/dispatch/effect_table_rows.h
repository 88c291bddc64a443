// What the files of the effect table share: installing one recipe under every number
// of a shared row, and rows of the same shape kept as data (a number or up to three
// sharing numbers, the effect-classes operation, and one call shape per table).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>

#include "effects/dispatch/effect_classes_service.h"
#include "effects/dispatch/effect_dispatch.h"

namespace dispatch {

using Req = const EffectRequest&;
using Classes = EffectClassesService;

// Rows whose recipe builds nothing for the caller may return void.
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
    for (const int32_t id : ids)
        if (id != 0) SetEffectRecipe(id, recipe);
}

// One row of a table of same-shaped rows: its numbers (0 for none) and what it calls.
template <class What>
struct ShapedRow {
    int32_t ids[3];
    What what;
};

// Installs every row of the table; `call` runs a row's `what` for a request.
template <class What, size_t N, class Call>
void PutRows(const ShapedRow<What> (&rows)[N], Call call) {
    for (const ShapedRow<What>& row : rows)
        PutRow({row.ids[0], row.ids[1], row.ids[2]}, [&row, call](Req r) { return call(row.what, r); });
}

// Operations of the effect-classes service by the values they take.
using PowerOp = void (Classes::*)(const platform::d3d::Vector3&, float);
using PowerValueOp = void (Classes::*)(const platform::d3d::Vector3&, float, float);
using RequestOp = void (Classes::*)(const EffectRequest&);
using ParamAngleOp = void (Classes::*)(const platform::d3d::Vector3&, float, float, float);
using IntParamOp = void (Classes::*)(const platform::d3d::Vector3&, float, int32_t, float);

// The installed service.
inline Classes& S() {
    return EffectClasses();
}
inline double Seconds(Req r) {
    return static_cast<double>(r.param1);
}

// Shared call shapes.
inline void CallPower(PowerOp op, Req r) {
    (S().*op)(r.position, r.power);
}
inline void CallParam1(PowerValueOp op, Req r) {
    (S().*op)(r.position, r.power, r.param1);
}
inline void CallAngle(PowerValueOp op, Req r) {
    (S().*op)(r.position, r.power, r.angle());
}
inline void CallRequest(RequestOp op, Req r) {
    (S().*op)(r);
}
inline void CallParamAngle(ParamAngleOp op, Req r) {
    (S().*op)(r.position, r.power, r.param1, r.angle());
}

// The rows of numbers 1 to 120, 121 to 240, ... (each with the later numbers that share them).
void InstallRowsFrom1();
void InstallRowsFrom121();
void InstallRowsFrom241();
void InstallRowsFrom361();
void InstallRowsFrom481();
void InstallRowsFrom601();

}  // namespace dispatch
