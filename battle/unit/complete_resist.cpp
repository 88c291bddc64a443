/*
 * Finds the resistance record that belongs to an NPC's data id and fills its slots from the
 * passive table on demand. The NPC owns its record through a shared pointer, while the cache holds
 * weak ones, so a record goes when its last owner does and the next request starts an empty one.
 */
#include "battle/unit/complete_resist.h"

#include <unordered_map>

#include "battle/unit/record_ranges.h"
#include "battle/unit/unit.h"
#include "data/record_tables.h"

namespace quenlow::battle::unit {

namespace {

// The group of an id of 110..199 or 310..399, -1 for any other.
int32_t group_of(int32_t id) {
    // Both id ranges fall into the same groups 1 to 9: 157 and 357 both give 5.
    if ((id >= 110 && id <= 199) || (id >= 310 && id <= 399)) return (id % 100) / 10;
    return -1;
}

}  // namespace

const complete_resist_passives_t::slot_t* complete_resist_passives_t::get(int32_t id) {
    if (group_of(id) != group) return nullptr;
    // Ids up to 199 take slots 10 to 19, the rest 0 to 9: 157 goes to slot 17, 357 to slot 7.
    const size_t slot = id <= 199 ? static_cast<size_t>(10 + id % 10) : static_cast<size_t>(id % 10);
    if (!built[slot]) {
        // Set before the scan, so an id that yields no sets keeps a null slot and is not scanned
        // again.
        built[slot] = true;
        auto sets = std::make_unique<slot_t>();
        bool any = false;
        for (const info::passiveinf_t& record : id_range(btPassive, id)) {
            const int32_t kind = record.effect_kind();
            if (kind != 3 && kind != 5) continue;
            const size_t first = kind == 3 ? 0 : 3;
            for (size_t i = 0; i < 3; ++i)
                if (record.read_f32(32 + 4 * i) >= 1.0f) {
                    (*sets)[first + i].insert(record.parameter(0));
                    any = true;
                }
        }
        if (any) slots[slot] = std::move(sets);
    }
    return slots[slot].get();
}

std::shared_ptr<complete_resist_passives_t> complete_resist_for_group(int32_t group) {
    static std::unordered_map<int32_t, std::weak_ptr<complete_resist_passives_t>> cache = [] {
        std::unordered_map<int32_t, std::weak_ptr<complete_resist_passives_t>> m;
        m.max_load_factor(1.0f);
        return m;
    }();
    if (auto alive = cache[group].lock()) return alive;
    auto record = std::make_shared<complete_resist_passives_t>(group);
    cache[group] = record;
    return record;
}

complete_resist_passives_t* npc_unit_t::complete_resist() {
    const int32_t group = group_of(data_id());
    if (group < 0) return nullptr;
    // The raw pointer is valid only while the shared pointer beside it is held, so both change
    // together with the group.
    if (!complete_resist_record || complete_resist_group != group) {
        complete_resist_record = complete_resist_for_group(group);
        complete_resist_group = group;
        complete_resist_raw = complete_resist_record.get();
    }
    return complete_resist_raw;
}

}  // namespace quenlow::battle::unit
