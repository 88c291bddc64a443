/*
 * Lookup and clearing share one function-local static map; a pointer that find_race_reaction
 * returns stays good until its entry is erased or the table cleared.
 */
#include "data/race_reactions.h"

namespace quenlow::data {

race_reaction_table_t& race_reaction_table() {
    static race_reaction_table_t table;
    return table;
}

const race_reaction_t* find_race_reaction(int32_t race) {
    const race_reaction_table_t& table = race_reaction_table();
    const auto it = table.find(race);
    return it != table.end() ? &it->second : nullptr;
}

void clear_race_reactions() {
    race_reaction_table().clear();
}

}  // namespace quenlow::data
