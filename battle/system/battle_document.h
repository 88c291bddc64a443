// The battle state document: everything a running battle needs to go on after the
// game was saved and loaded, as one tagged object (the saved game keeps its bytes
// under "battle").
//
// Keys in writing order: "turn", "general", then the optional global effects
// ("gacnd", "alert", "loss", "hi"), "radar", "result", "lyki", "lyriki", "dkfh",
// "stw", "seeds", the six generator states, "renemy", "stratum", "marker", "units"
// and "lowers". Optional keys are left out while their state is absent.
//
// The counters and the rule state are written from where the battle logic keeps
// them (the turn step's counters, the floor event's marker words, timed effects and
// sight) and read back into those and into the battle's own copies.
//
// The readers here take the plain sections (counters, rule state, effects, seed and
// generators) into a battle: a missing key or an element of the wrong type leaves
// the member at the format's default, a generator keeps its state unless a usable
// one is given. They never fail; rebuilding the floor, the objects and their actors
// is the restore's business (battle_backup.h). Main thread only.
#pragma once

#include <cstdint>
#include <set>

#include "olib/tagged_value.h"
#include "olib/tagged_writer.h"

namespace quenlow::battle {

class battle_system_t;
struct stratum_request_t;

// Writes the battle's keys into the open object scope, in the order above; true.
bool btl_backup_data(battle_system_t& system, tagged_writer_t& scope);

// The members of the "stratum" object (written into an open object scope).
void stratum_record_write(const stratum_request_t& request, tagged_writer_t& object);
// Missing keys read as 0, the name as empty; "x" and "z" as 16-bit integers.
stratum_request_t stratum_record_read(const tagged_node_t& object);

// Reads "turn", "general", "gacnd", "alert", "loss", "stw", "hi" (old ids, to be
// translated by the caller), "result", "lyki", "lyriki", "dkfh", "seeds", the
// generators and "renemy" into the battle, in that order.
void read_battle_state(battle_system_t& system, const tagged_node_t& root);

}  // namespace quenlow::battle
