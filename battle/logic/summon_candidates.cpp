/*
 * Merges the ids of a given set with the owned companions and shuffles the result, drawing from a
 * copy of the run's engine so that the shared one moves equally far whatever the list's length.
 */
#include "battle/logic/summon_candidates.h"

#include <algorithm>
#include <cstring>

#include "battle/logic/services.h"
#include "battle/logic/skill_reactions.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/record_tables.h"

namespace quenlow::battle::logic {

void collect_record_ids(std::set<int32_t>& ids, const uint8_t* record) {
    for (size_t at = 16; at < 32; at += 4) {
        int32_t id = 0;
        // Copied bytewise, so the record needs no alignment, but it must hold at least 32 bytes.
        std::memcpy(&id, record + at, sizeof id);
        if (id != 0) ids.insert(id);
    }
}

std::vector<summon_candidate_t> summon_candidates(const std::set<int32_t>& ids, int32_t excluded) {
    Xorshift::xorshift_t<32>& generator = logic_engine(run_engine::summon_shuffle);
    Xorshift::xorshift_t<32> copy = generator;
    generator();

    // Collected by id, a set member winning over an owned companion of the same id.
    std::map<int32_t, bool> by_id;
    for (const int32_t id : ids)
        if (id != 0 && id != excluded) by_id.emplace(id, true);
    for (const auto& [id, record] : data::game_data().dvalet.get()) {
        if (id == 0 || id == excluded) continue;
        const info::unitinf_t* unit = find_unitinf(id);
        if (unit == nullptr || (unit->raw[0x49] & 0x04) != 0) continue;
        // emplace leaves an existing entry alone, which keeps the true flag of an id already taken
        // from the set.
        by_id.emplace(id, false);
    }
    std::vector<summon_candidate_t> list;
    list.reserve(by_id.size());
    // The map yields ascending ids, so the shuffle starts from a reproducible order.
    for (const auto& [id, from_set] : by_id) list.push_back({id, from_set});
    Xorshift::shuffle_targets(list.begin(), list.end(), copy);
    return list;
}

}  // namespace quenlow::battle::logic
