/*
 * Translates an executor request into resolve_range's arguments and moves the result into the
 * executor's own records; install_range_service puts this function in the service slot.
 */
#include "battle/ai/range_service.h"

#include <utility>

#include "battle/ai/range_resolution.h"
#include "battle/unit/unit.h"

namespace quenlow::battle::logic {

namespace {

// The executor names the extension passives by record id; the counts come from the
// user's own passives.
range_key_t reach_key(const range_request_t& request) {
    range_key_t key;
    key.id = request.options.value;
    key.all_cells = request.options.flag != 0;
    // With no ids named the map stays empty, so find_range skips its extension step.
    if (!request.options.ids.empty())
        for (const auto& [record, count] : request.user->passive_effects_of(86))
            if (record != nullptr && request.options.ids.count(record->read_i32(0)) != 0)
                key.extensions.emplace(record, count);
    return key;
}

}  // namespace

resolved_range_t resolve_requested_range(const range_request_t& request) {
    resolved_range_t out;
    // Both pointers are dereferenced below, so this test has to come first.
    if (request.record == nullptr || request.user == nullptr) return out;
    range_effect_t effect;
    effect.id = request.key.weapon_item_id;
    // A seed of 0 leaves the engine as range_effect_t built it, on kRangeEffectSeed.
    if (request.key.seed != 0) effect.engine = Xorshift::xorshift_t<64>(request.key.seed);
    range_result_t found = resolve_range(*request.record, reach_key(request), request.range_flag != 0,
                                         *request.user, request.dir, request.committed != 0,
                                         request.flag_byte0 != 0, request.zero != 0, effect);
    out.groups.reserve(found.groups.size());
    // Groups keep their order; cells and units are moved out, so found.groups is spent afterwards.
    for (target_group_t& g : found.groups)
        out.groups.push_back(aimed_group_t{g.aim, std::move(g.cells), std::move(g.units)});
    out.cells = std::move(found.candidates);
    out.nearest_mode = found.nearest_mode;
    return out;
}

void install_range_service() {
    logic_services().resolve_range = resolve_requested_range;
}

}  // namespace quenlow::battle::logic
