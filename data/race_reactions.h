// The per-race hit reactions of the game data.
//
// A program-wide table keyed by race id: how long a race's own hit reaction plays and
// a flag that says the race plays it instead of the common one. The game data owns
// it; a new game (game_data_reset) empties it, and the battle presentation only reads
// it. Main thread.
#pragma once

#include <cstdint>
#include <map>

namespace quenlow::data {

// Plain data: the table value-initialises its entries (both fields 0).
struct race_reaction_t {
    double time;
    uint8_t flag;
};

using race_reaction_table_t = std::map<int32_t, race_reaction_t>;

// The table itself (created empty on first use).
race_reaction_table_t& race_reaction_table();
// The race's entry, or null.
const race_reaction_t* find_race_reaction(int32_t race);
// Empties the table (part of the new-game reset).
void clear_race_reactions();

}  // namespace quenlow::data
