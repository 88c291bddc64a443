// The floor tester's console of the dungeon screen.
//
// While the console key is held, words typed in the main window end the battle with
// a chosen result, jump to another floor, dump the battle into the log, change the
// player's gauges and level, place items and traps and toggle the radar's reveal
// flags or the save permission. It only changes the local game and is in every
// build. The controller runs it once per step (main_t::run_debug_command); words are
// read from the shell's typed-keys buffer, which a matching word empties.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

#include "battle/base/act_records.h"
#include "engine/debugdraw.h"

namespace quenlow::battle {

class battle_system_t;
class main_t;

// The key held while typing console words: the debug overlay's key.
inline constexpr uint32_t kConsoleKey = debugdraw::kApplicationKey;

// What the console needs of the subsystems above it; a slot not installed answers
// the neutral value (no orders).
struct console_services_t {
    // Defeats every enemy of the floor (common ones first, then bosses) and answers
    // the orders that show it.
    std::function<act::order_list_t(battle_system_t& system)> massacre_orders;
    // Writes the battle HUD's message history as text.
    std::function<void(std::ostream& out)> history_text;
};
console_services_t& console_services();

// True when the typed keys end with the word (case ignored); the keys are emptied
// then. No word: the keys are emptied and the answer is false.
bool typed_word_matches(const char* word);
// On a match of the word: the input is taken, "se001" plays and the battle's latest
// result is written by kind (1 escaped, 2 left the floor, 3 lost with the boss-alive
// byte, 4 through an exit with the value).
bool end_battle_by_word(battle_system_t& system, bool& input_free, const char* word, int32_t kind,
                        int32_t value);

// The floor's line: serial, number, level, type and its markers, after the prefix.
void debug_floor_line(std::ostream& out, const char* prefix, int32_t floor_id, int32_t floor_level,
                      const uint32_t* kind_word);
// The status line of the battle (the floor line, the dungeon style, tables, rank,
// difficulty and turn counters), written to the log stream as one line.
void debug_status_line(const battle_system_t& system, const char* prefix);
// The full dump of the battle into the log.
void write_battle_dump(battle_system_t& system);

}  // namespace quenlow::battle
