/*
 * Builds an alternate-form record by drawing a race from the id ranges in a unit's kind-84
 * passives, and registers that draw with the skill logic.
 */
#include "battle/ai/alternate_form.h"

#include <vector>

#include "battle/logic/services.h"
#include "battle/unit/unit.h"
#include "data/record_tables.h"

namespace quenlow::battle::logic {

alternate_form_t pick_alternate_form(const unit::unit_t& unit) {
    alternate_form_t form;
    form.engine = unit.seeds;
    std::vector<int32_t> kept;
    for (const auto& [record, count] : unit.passive_effects_of(84)) {
        if (record == nullptr) continue;
        // Both bounds are included, so 5 to 7 tries three ids; an id named by two passives is
        // pushed twice and weighs double in the draw.
        for (int64_t id = record->parameter(0); id <= record->parameter(1); ++id)
            if (find_unitinf(static_cast<int32_t>(id)) != nullptr) kept.push_back(static_cast<int32_t>(id));
    }
    if (kept.empty()) return form;
    const uint32_t draw = form.engine();
    form.race_id = kept[draw % kept.size()];
    return form;
}

void install_alternate_form_service() {
    logic_services().enemy_disguise_pick = [](unit::unit_t& enemy) { return pick_alternate_form(enemy); };
}

}  // namespace quenlow::battle::logic
