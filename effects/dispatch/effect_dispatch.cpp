/*
 * Maps an effect number to a callable held in one static table and runs it on request. Installing,
 * testing and playing share one check of the number, so a bad number is refused before the table
 * is indexed. PlayEffect hands the request to the recipe and lets the result out only for numbers
 * in the returning ranges; the two wrappers fill a request and end in PlayEffect.
 */
#include "effects/dispatch/effect_dispatch.h"

#include <array>
#include <utility>

#include "effects/dispatch/effect_classes_service.h"

namespace {

// Built on the first call, with empty functions that test false until a recipe is installed.
std::array<EffectRecipe, kEffectNumberCount>& Table() {
    static std::array<EffectRecipe, kEffectNumberCount> table;
    return table;
}

// Valid numbers start at 1, so number 1 uses index 0 and 711 uses index 710.
bool HasNoRecipe(int32_t id) {
    return id < 1 || id > kEffectNumberCount || id == 106 || id == 108 || id == 109;
}

// Inclusive ranges of the numbers that hand their main object back.
constexpr std::pair<int32_t, int32_t> kReturning[] = {
    {96, 105},  {107, 107}, {110, 127}, {129, 129}, {131, 131}, {133, 133}, {136, 138},
    {142, 147}, {149, 149}, {153, 153}, {156, 156}, {158, 158}, {209, 210}, {213, 214},
    {278, 278}, {281, 283}, {332, 332}, {348, 349}, {372, 372}, {402, 402}, {469, 479},
    {644, 644}, {653, 653}, {665, 665}, {667, 667}, {691, 694}, {701, 701},
};

}  // namespace

bool SetEffectRecipe(int32_t id, EffectRecipe recipe) {
    if (HasNoRecipe(id)) return false;
    Table()[static_cast<size_t>(id - 1)] = std::move(recipe);
    return true;
}

bool HasEffectRecipe(int32_t id) {
    // The range check must come first, as it guards the index.
    return !HasNoRecipe(id) && static_cast<bool>(Table()[static_cast<size_t>(id - 1)]);
}

void ClearEffectRecipes() {
    for (auto& recipe : Table()) recipe = nullptr;
}

bool IsReturningEffectNumber(int32_t id) {
    for (const auto& [first, last] : kReturning)
        if (id >= first && id <= last) return true;
    return false;
}

std::shared_ptr<CEffect> PlayEffect(const EffectRequest& request) {
    // A number without a recipe shows and plays nothing: a puppet part that replays its
    // request at each reappearance must not leave anything behind.
    if (!HasEffectRecipe(request.id)) return nullptr;
    // The recipe runs in place, so it must not replace or clear its own table entry.
    std::shared_ptr<CEffect> main = Table()[static_cast<size_t>(request.id - 1)](request);
    return IsReturningEffectNumber(request.id) ? main : nullptr;
}

std::shared_ptr<CEffect> PlayEffectToward(int32_t id, const platform::d3d::Vector3& position,
                                          const platform::d3d::Vector3* target, float power) {
    EffectRequest request;
    request.id = id;
    request.position = position;
    if (target) request.target = *target;
    request.power = power;
    return PlayEffect(request);
}

std::shared_ptr<CEffect> PlayEffectAt(int32_t id, const platform::d3d::Vector3& position) {
    return PlayEffectToward(id, position, nullptr, 1.0f);
}
