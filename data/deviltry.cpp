/*
 * Walks btDeviltry once and splits the usable records into a main group, which gets sorted, and a
 * second group put behind it. Skill values and running ranks of the main group become the steps.
 * Entries point into the table's own image, so changes made through them show in later lists, and
 * a table reset ends their validity.
 */
#include "data/deviltry.h"

#include <algorithm>
#include <cmath>

#include "data/record_tables.h"
#include "olib/float_utils.h"

namespace quenlow {

namespace {

// The runtime block lives in the table's loaded image, which the table allocated
// writable; the users of the lists change it in place.
deviltry_runtime_t* runtime_of(const info::deviltryinf_t& record) {
    auto* bytes = const_cast<uint8_t*>(record.raw) + 12;
    return reinterpret_cast<deviltry_runtime_t*>(bytes);
}

// Display order: by the btSkill record's file order, entries whose skill is gone last.
bool deviltry_entry_less(const deviltry_entry_t& a, const deviltry_entry_t& b) {
    // The id comes from the runtime block, so an entry whose id was changed there sorts by its
    // present skill.
    const info::skillinf_t* sa = find_skillinf_by_value(a.runtime->skill_id());
    const info::skillinf_t* sb = find_skillinf_by_value(b.runtime->skill_id());
    // Two missing skills compare as equal, which keeps the ordering strict as the sort requires.
    if (sa == nullptr || sb == nullptr) return sa != nullptr && sb == nullptr;
    return sa->file_order() < sb->file_order();
}

}  // namespace

deviltry_lists_t deviltry_lists_for_level(int32_t level) {
    deviltry_lists_t lists;
    std::vector<deviltry_entry_t> second;
    std::map<int32_t, uint32_t> ranks;
    uint32_t r = 0;
    for (const info::deviltryinf_t* record = btDeviltry.begin(); record != btDeviltry.end(); ++record) {
        if (static_cast<int32_t>(record->minimum_level()) > level) continue;
        const info::skillinf_t* skill = find_skillinf_by_value(record->skill_id());
        if (skill == nullptr) continue;
        deviltry_runtime_t* runtime = runtime_of(*record);
        if (runtime->marker() != 0) runtime->setup(record->skill_id());
        if ((skill->flag_byte80() & 0x20) != 0) {
            second.push_back({runtime, true});
            continue;
        }
        lists.entries.push_back({runtime, true});
        const int32_t v = skill->skill_value();
        lists.highest_value = std::max(lists.highest_value, v);
        // Records skipped above use up no rank. The r + 1 keeps ranks rising from 1, so no two
        // values share a rank and the division below has no zero divisor.
        r = std::max<uint32_t>(record->rank_value(), r + 1);
        uint32_t& rank = ranks[v];
        rank = std::max(rank, r);
    }

    int32_t previous_key = 0;
    uint32_t previous_rank = 0;
    for (const auto& [key, rank] : ranks) {
        // If value 10 ends at rank 2 and value 30 at rank 5, the quotients are 10 / 2 = 5 and 20 /
        // 3 = 6.67.
        const double step = (static_cast<double>(key) - previous_key) /
                            (static_cast<double>(rank) - static_cast<double>(previous_rank));
        lists.steps.emplace(key, next_float_up(static_cast<float>(step)));
        previous_key = key;
        previous_rank = rank;
    }

    std::stable_sort(lists.entries.begin(), lists.entries.end(), deviltry_entry_less);
    lists.entries.insert(lists.entries.end(), second.begin(), second.end());
    return lists;
}

}  // namespace quenlow
